// The window's line over the picture (run/message_overlay.h), drawn on
// the window's pixels or, through a graphics card, as a texture of its own
// laid over the enlarged picture: the same pixels either way.
#pragma once

#include "hosts/hosts_side.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/run/message_overlay.h"
#include "machine/scanout/picture_fit.h"

namespace window {

class PictureMessage {
 public:
  PictureMessage() = default;
  PictureMessage(const PictureMessage&) = delete;
  PictureMessage& operator=(const PictureMessage&) = delete;
  ~PictureMessage();

  // The line to show from now on (empty: none); true when it changed.
  bool Set(std::string text);
  // Over a picture that stands in `box` of a 0x00RRGGBB image.
  void DrawOnto(uint32_t* image, int pitch, const scanout::Box& box) const;
  // Over a picture the renderer has drawn into `box`.
  void Render(SDL_Renderer* renderer, const scanout::Box& box);

 private:
  std::string text_;
  SDL_Texture* texture_ = nullptr;
  std::string textureText_;
  run::MessageArea textureArea_;
  std::vector<uint32_t> pixels_;
};

}  // namespace window
