// The page around the game (web/fudbal-page.js): what the host asks of it.
// The page in turn hands its events to the host through the functions of
// page_events.h.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/hosts_side.h"

namespace web {

// Puts an RGBA picture (4 bytes a pixel, rows from the top) on the canvas,
// whose pixels are the picture's own.
void PagePutPicture(const uint8_t* rgba, int width, int height);
// Lays line `which` (0 the foot's, 1 the head's) over the canvas: an RGBA
// picture of width x height at (x, y) in device pixels of the game area;
// none when `width` is 0.
void PagePutMessage(int which, const uint8_t* rgba, int x, int y, int width, int height);
// Places the canvas: a box in device pixels of the page's game area.
void PagePlaceCanvas(int x, int y, int width, int height);
// The two game controllers the page sees first, 5 floats each: plugged in
// (0 or 1), the x and y deflection (-1..1), the first two buttons (0 or 1).
void PageReadGamepads(float* state);
// Gives the page the processor for `ms` milliseconds, or until the page
// has something for the game (a key, a button, the page shown again):
// whichever comes first. kUntilWoken: no time limit.
constexpr int kUntilWoken = -1;
void PageWait(int ms);
// The picture has changed: the page is to paint at its next frame.
void PageAskPaint();
// The page's audio rests (false: the speaker has been silent a while, and
// the browser need not ask for blocks of silence) or runs again (true).
void PageAudioRuns(bool runs);
// The game's screen `name` has begun ("joystick", "adapter", "setup",
// "match"): the page offers that screen's keys.
void PageScreen(const std::string& name);
// A line of the run's trace that says who plays a match or who scored (its
// "screen" and "goal" lines), for the page's list of kept games.
void PageTraceLine(const std::string& line);
// A network game's status line (what it waits for, the delay and round
// trip), in words on the page; empty: none.
void PageNetworkStatus(const std::string& text);
// Stores the canvas as it stands as the snapshot `name`.
void PageTakeSnapshot(const std::string& name);
// The run has ended with `code`.
void PageFinished(int code);

}  // namespace web
