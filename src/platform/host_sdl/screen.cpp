#include "platform/host_sdl/screen.h"

#include "platform/pc/machine.h"

namespace host_sdl {

Screen::~Screen() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool Screen::Open(const ScreenOptions& options, std::string& error) {
  options_ = options;
  // Presenting must not wait for the display's refresh: that would hold up
  // the game's thread and with it the keyboard.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // A full-screen game stays on the screen when the user looks elsewhere.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

  SDL_Rect usable{};
  int maxWidth = 0, maxHeight = 0;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    maxWidth = usable.w;
    maxHeight = usable.h;
  }
  const Box size = WindowForScale(options.scale, maxWidth, maxHeight);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("fudbal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
  if (window_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kBaseWidth, kBaseHeight);
  windowId_ = SDL_GetWindowID(window_);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  Show();
  return true;
}

bool Screen::Stale() const { return !shownAny_ || pc::Video().generation != shownGeneration_; }

void Screen::Show() {
  const pc::VideoState& video = pc::Video();
  if (Stale()) {
    scanout::ScanOut(video, picture_, options_.hercules);
    if (texture_ == nullptr || picture_.width != textureWidth_ || picture_.height != textureHeight_) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      // 0x00RRGGBB words, as the scan-out gives them.
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, picture_.width,
                                   picture_.height);
      textureWidth_ = picture_.width;
      textureHeight_ = picture_.height;
    }
    if (texture_ != nullptr) {
      SDL_UpdateTexture(texture_, nullptr, picture_.pixels.data(), picture_.width * static_cast<int>(sizeof(uint32_t)));
    }
    shownGeneration_ = video.generation;
    shownAny_ = true;
  }
  Present();
}

void Screen::Redraw() {
  if (shownAny_) Present();
}

void Screen::Present() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const Box box = FitPicture(width, height, options_.integerScale);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_ != nullptr) {
    // Sharp blocks when the picture is enlarged; when it is made smaller
    // (Hercules' 720 columns in a small window) dropped columns would tear
    // the letters, so neighbours are blended instead.
    const bool smaller = box.width < textureWidth_ || box.height < textureHeight_;
    SDL_SetTextureScaleMode(texture_, smaller ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    const SDL_Rect to{box.x, box.y, box.width, box.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &to);
  }
  SDL_RenderPresent(renderer_);
}

void Screen::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace host_sdl
