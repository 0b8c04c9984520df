// What the page (web/fudbal-page.js) tells the game: C functions it calls
// from its event handlers, between the game's waits. Without a run going
// they reach no game (a key is still said to be the game's or not).
#pragma once

#include <cstdint>

#include "hosts/hosts_side.h"

extern "C" {
// Where the page writes a key event's names before it calls fudbal_key:
// the browser's name of the key's position (KeyboardEvent.code) at the
// start, the text the key typed (KeyboardEvent.key when that is one
// character, else "") 64 bytes in, each as UTF-8 ending in a 0 byte.
char* fudbal_key_names();
// A key went down or up, named in fudbal_key_names(); `command`: the left
// Alt, or Ctrl without AltGr, is held. Returns 1 when the game takes the
// key (the page then keeps the browser from acting on it), 0 when not.
int fudbal_key(int down, int repeat, int command);
// Where the page writes the line to show at the picture's foot (UTF-8,
// at most 255 bytes, ending in a 0 byte) before it calls fudbal_message;
// an empty line shows none.
char* fudbal_message_text();
void fudbal_message();
// The page lost the keyboard: the keys held are let go.
void fudbal_focus_lost();
// The page was hidden (0) or shown again (1): the game stops and goes on.
void fudbal_visible(int visible);
// The player's controls: pause (1) or go on (0); fast forward held (1) or
// let go (0); the sound's volume in per cent (0: off), for this run and
// those after it.
void fudbal_pause(int on);
void fudbal_fast_forward(int on);
void fudbal_volume(int percent);
// The game area is width x height device pixels: the canvas is placed.
void fudbal_fit(int width, int height);
// The page is about to paint: the screen is shown if it changed.
void fudbal_present();
// The page's audio has started and asks for blocks of `blockSamples`.
void fudbal_audio_started(int blockSamples);
// How many times as fast as real time the run's clock goes (0: stopped;
// 1 without a run), for tests of pause and fast forward.
int fudbal_clock_rate();
// The machine's present in milliseconds (0 without a run), for tests that
// watch the game stop and go on.
double fudbal_machine_ms();
// The next `count` samples (16-bit, 44100 a second); silence without a run.
const int16_t* fudbal_audio(int count);
}
