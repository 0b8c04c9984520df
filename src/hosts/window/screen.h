// The monitor: a resizable window that shows the scan-out of the adapter's
// memory at 4:3 with black bars, full screen on F11. A graphics card
// enlarges the picture when there is one; otherwise the picture is enlarged
// by hand and put straight into the window.
#pragma once

#include "hosts/hosts_side.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/scanout/picture_fit.h"
#include "hosts/run/shown_picture.h"
#include "hosts/window/picture_message.h"
#include "hosts/window/picture_scaler.h"
#include "machine/scanout/scanout.h"

namespace window {

struct ScreenOptions {
  int scale = 3;
  bool fullscreen = false;
  bool integerScale = false;
  scanout::HerculesTint hercules = scanout::HerculesTint::White;
};

class Screen {
 public:
  Screen() = default;
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  ~Screen();

  // Opens the window (SDL's video must be up). False with `error` when no
  // window can be had.
  bool Open(const ScreenOptions& options, std::string& error);
  // True when the adapter's memory or the message over it has changed
  // since the picture was last shown.
  bool Stale() const { return shown_.Stale() || messageChanged_; }
  // The host's line at `place` over the picture from the next Show
  // (empty: none).
  void SetMessage(run::MessagePlace place, std::string text);
  // Scans the memory out (when it changed) and puts the picture on the glass.
  void Show();
  // The window's size or exposure changed: the same picture again.
  void Redraw();
  void ToggleFullscreen();
  bool Fullscreen() const;
  void SetTitle(const std::string& title);
  SDL_Window* Window() const { return window_; }

 private:
  void Present();
  void PresentThroughRenderer();
  // The picture enlarged sharp by whole numbers into a texture of its own,
  // for the rest of the way to be blended (`mode` becomes linear); the
  // picture's own texture when the box is a whole multiple already.
  SDL_Texture* WholeMultiple(const scanout::Box& box, SDL_ScaleMode& mode);
  void PresentInWindowSurface();
  void FillBars(SDL_Surface& surface, const scanout::Box& box);
  // The picture scaled into the surface's box, the rows that changed.
  void ScaleInto(SDL_Surface& surface, const scanout::Box& box);
  // What was written goes to the display: the window whole when the
  // surface is new or was spoilt, else the rows the scaler wrote. Whatever
  // draws over the scaled picture spoils it: it sets wholeWindow_ while it
  // shows and once after, so that its rows are handed over and, once it is
  // gone, scaled again.
  void HandOver(const scanout::Box& box);
  bool OpenWindowSurface();
  // The renderer a graphics card scales with, or the window surface.
  bool ChooseDrawing(std::string& error);
  void SetIcon();

  ScreenOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* whole_ = nullptr;
  int wholeWidth_ = 0, wholeHeight_ = 0;
  bool windowSurface_ = false;
  PictureScaler scaler_;
  std::vector<uint32_t> scaled_;  // for a window whose pixels are not 0x00RRGGBB
  SDL_Surface* surface_ = nullptr;
  int surfaceWidth_ = 0, surfaceHeight_ = 0;
  bool wholeWindow_ = true;
  std::vector<SDL_Rect> changedRects_;
  int textureWidth_ = 0, textureHeight_ = 0;
  scanout::Picture picture_;
  run::ShownPicture shown_;
  PictureMessage message_;
  bool messageChanged_ = false;
};

}  // namespace window
