#include "hosts/window/screen.h"

#include <SDL_opengl.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "machine/pc/machine.h"

namespace window {
namespace {

constexpr int kIconSize = 64;

// True when the renderer's drawing is the processor's: SDL's own software
// renderer, or OpenGL drawn in software (as on a virtual display or in a
// virtual machine without a graphics card).
bool DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  if (info.name == nullptr || !std::string_view(info.name).starts_with("opengl")) return false;
  // The renderer's OpenGL context is the current one.
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = getString != nullptr ? getString(GL_RENDERER) : nullptr;
  if (name == nullptr) return false;
  const std::string_view rasterizer = reinterpret_cast<const char*>(name);
  for (std::string_view software :
       {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "GDI Generic", "Software Renderer"}) {
    if (rasterizer.find(software) != std::string_view::npos) return true;
  }
  return false;
}

// False when the X server offers a program no way to draw on a graphics
// card (no DRI3, DRI2 or NVIDIA's GLX, as on a virtual display): OpenGL
// could only be drawn by the processor there, and finding that out by
// making a context would load the system's software rasteriser (some
// 55 MB) for nothing. True when it does, or when the window is not on X
// (the renderer is then asked, as before). libX11 is SDL's own, already
// loaded.
bool MayHaveAGraphicsCard(SDL_Window* window) {
#ifndef SDL_VIDEO_DRIVER_X11
  (void)window;
  return true;  // an SDL without X (Windows)
#else
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return true;
  void* x11 = SDL_LoadObject("libX11.so.6");
  if (x11 == nullptr) return true;
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  const auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(x11, "XQueryExtension"));
  bool direct = query == nullptr;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (!direct && query(wm.info.x11.display, extension, &opcode, &event, &error)) direct = true;
  }
  SDL_UnloadObject(x11);
  return direct;
#endif
}

// 0x00RRGGBB words in memory order, as the scan-out gives them.
bool TakesScanOutWords(const SDL_PixelFormat& format) {
  return format.BytesPerPixel == 4 && format.Rmask == 0xFF0000u && format.Gmask == 0x00FF00u &&
         format.Bmask == 0x0000FFu;
}

}  // namespace

Screen::~Screen() {
  if (whole_ != nullptr) SDL_DestroyTexture(whole_);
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
  const scanout::Box size = scanout::WindowForScale(options.scale, maxWidth, maxHeight);
  // Made hidden, and shown once it has its way of drawing: SDL makes an
  // OpenGL renderer's window anew, which would flash on the screen.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("fudbal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
  if (window_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, scanout::kBaseWidth, scanout::kBaseHeight);
  if (!ChooseDrawing(error)) return false;
  SetIcon();
  // The mouse plays no part: no pointer over the picture.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_ShowWindow(window_);
  Show();
  return true;
}

bool Screen::ChooseDrawing(std::string& error) {
  // Without a graphics card the picture is enlarged by hand, unless a
  // renderer was chosen by name (SDL_RENDER_DRIVER). An X server that
  // plainly has none is believed without asking OpenGL.
  const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (!chosen && !MayHaveAGraphicsCard(window_) && OpenWindowSurface()) return true;
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if ((renderer_ == nullptr || DrawsInSoftware(renderer_)) && !chosen) {
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (OpenWindowSurface()) return true;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
  }
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) error = SDL_GetError();
  return renderer_ != nullptr;
}

// The footballer of the desktop entry's icon, made with the program.
void Screen::SetIcon() {
  static const uint8_t kIcon[] = {
#include "window_icon.inc"
  };
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(kIcon), kIconSize, kIconSize, 32,
                                                         kIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

void Screen::SetMessage(run::MessagePlace place, std::string text) {
  if (message_.Set(place, std::move(text))) messageChanged_ = true;
}

void Screen::Show() {
  const pc::VideoState& video = pc::Video();
  if (shown_.Stale()) {
    scanout::ScanOut(video, picture_, options_.hercules);
    const bool newSize = picture_.width != textureWidth_ || picture_.height != textureHeight_;
    if (renderer_ != nullptr && (texture_ == nullptr || newSize)) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      // 0x00RRGGBB words, as the scan-out gives them.
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, picture_.width,
                                   picture_.height);
      textureWidth_ = picture_.width;
      textureHeight_ = picture_.height;
    }
    if (renderer_ != nullptr && texture_ != nullptr) {
      SDL_UpdateTexture(texture_, nullptr, picture_.pixels.data(), picture_.width * static_cast<int>(sizeof(uint32_t)));
    }
    shown_.Shown();
  }
  Present();
}

void Screen::Redraw() {
  wholeWindow_ = true;
  if (shown_.ShownAny()) Present();
}

bool Screen::OpenWindowSurface() {
  // SDL's own window surface would be drawn through OpenGL again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  windowSurface_ = SDL_GetWindowSurface(window_) != nullptr;
  return windowSurface_;
}

void Screen::Present() {
  // The band spoils the scaled picture: the whole window while it shows,
  // and once more after it has gone.
  if (messageChanged_ || message_.Showing()) wholeWindow_ = true;
  messageChanged_ = false;
  if (windowSurface_) {
    PresentInWindowSurface();
  } else {
    PresentThroughRenderer();
  }
}

void Screen::PresentInWindowSurface() {
  // A new surface after every change of the window's size.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->format == nullptr) return;
  if (surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_) {
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    wholeWindow_ = true;
  }
  if (wholeWindow_) scaler_.Forget();
  const scanout::Box box = scanout::FitPicture(surface->w, surface->h, options_.integerScale);
  if (wholeWindow_) FillBars(*surface, box);
  if (box.width > 0 && box.height > 0 && SDL_LockSurface(surface) == 0) {
    ScaleInto(*surface, box);
    SDL_UnlockSurface(surface);
  }
  HandOver(box);
}

void Screen::FillBars(SDL_Surface& surface, const scanout::Box& box) {
  const SDL_Rect bars[4] = {{0, 0, surface.w, box.y},
                            {0, box.y + box.height, surface.w, surface.h - box.y - box.height},
                            {0, box.y, box.x, box.height},
                            {box.x + box.width, box.y, surface.w - box.x - box.width, box.height}};
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(&surface, &bar, SDL_MapRGB(surface.format, 0, 0, 0));
  }
}

void Screen::ScaleInto(SDL_Surface& surface, const scanout::Box& box) {
  auto* pixels = static_cast<uint8_t*>(surface.pixels);
  if (TakesScanOutWords(*surface.format) && surface.pitch % 4 == 0) {
    scaler_.Scale(picture_, box, reinterpret_cast<uint32_t*>(pixels), surface.pitch / 4, !options_.integerScale);
    message_.DrawOnto(reinterpret_cast<uint32_t*>(pixels), surface.pitch / 4, box);
    return;
  }
  scaled_.resize(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height));
  scaler_.Scale(picture_, {0, 0, box.width, box.height}, scaled_.data(), box.width, !options_.integerScale);
  message_.DrawOnto(scaled_.data(), box.width, {0, 0, box.width, box.height});
  for (const PictureScaler::Rows& rows : scaler_.Written()) {
    uint8_t* at = pixels + static_cast<std::ptrdiff_t>(box.y + rows.top) * surface.pitch +
                  static_cast<std::ptrdiff_t>(box.x) * surface.format->BytesPerPixel;
    SDL_ConvertPixels(box.width, rows.bottom - rows.top, SDL_PIXELFORMAT_RGB888,
                      scaled_.data() + static_cast<std::size_t>(rows.top) * static_cast<std::size_t>(box.width),
                      box.width * 4, surface.format->format, at, surface.pitch);
  }
}

void Screen::HandOver(const scanout::Box& box) {
  if (wholeWindow_) {
    SDL_UpdateWindowSurface(window_);
    wholeWindow_ = false;
    return;
  }
  // Only the rows that changed go to the display: a whole window is some
  // 2.7 MB at 960 x 720, most of it the same as the last picture.
  changedRects_.clear();
  for (const PictureScaler::Rows& rows : scaler_.Written()) {
    changedRects_.push_back({box.x, box.y + rows.top, box.width, rows.bottom - rows.top});
  }
  if (!changedRects_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, changedRects_.data(), static_cast<int>(changedRects_.size()));
  }
}

void Screen::PresentThroughRenderer() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const scanout::Box box = scanout::FitPicture(width, height, options_.integerScale);
  // Made smaller (Hercules' 720 columns in a small window), dropped columns
  // would tear the letters: neighbours are blended. Enlarged, sharp blocks,
  // by whole numbers first and smoothly the rest of the way unless only
  // whole-number scaling is asked for.
  SDL_Texture* source = texture_;
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  if (texture_ != nullptr && (box.width < textureWidth_ || box.height < textureHeight_)) {
    mode = SDL_ScaleModeLinear;
  } else if (texture_ != nullptr && !options_.integerScale) {
    source = WholeMultiple(box, mode);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (source != nullptr) {
    SDL_SetTextureScaleMode(source, mode);
    const SDL_Rect to{box.x, box.y, box.width, box.height};
    SDL_RenderCopy(renderer_, source, nullptr, &to);
  }
  message_.Render(renderer_, box);
  SDL_RenderPresent(renderer_);
}

SDL_Texture* Screen::WholeMultiple(const scanout::Box& box, SDL_ScaleMode& mode) {
  const int w = std::max(1, box.width / textureWidth_) * textureWidth_;
  const int h = std::max(1, box.height / textureHeight_) * textureHeight_;
  if ((w == box.width && h == box.height) || !SDL_RenderTargetSupported(renderer_)) return texture_;
  if (whole_ == nullptr || wholeWidth_ != w || wholeHeight_ != h) {
    if (whole_ != nullptr) SDL_DestroyTexture(whole_);
    whole_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
    wholeWidth_ = w;
    wholeHeight_ = h;
  }
  if (whole_ == nullptr || SDL_SetRenderTarget(renderer_, whole_) != 0) return texture_;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  mode = SDL_ScaleModeLinear;
  return whole_;
}

void Screen::ToggleFullscreen() { SDL_SetWindowFullscreen(window_, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP); }

bool Screen::Fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Screen::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

}  // namespace window
