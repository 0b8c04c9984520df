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

  // The line to show at `place` from now on (empty: none); true when it
  // changed.
  bool Set(run::MessagePlace place, std::string text);
  // Some line is shown.
  bool Showing() const { return !lines_[0].text.empty() || !lines_[1].text.empty(); }
  // Over a picture that stands in `box` of a 0x00RRGGBB image.
  void DrawOnto(uint32_t* image, int pitch, const scanout::Box& box) const;
  // Over a picture the renderer has drawn into `box`.
  void Render(SDL_Renderer* renderer, const scanout::Box& box);

 private:
  // One place's line and the texture it was last drawn in.
  struct Line {
    run::MessagePlace place = run::MessagePlace::Foot;
    std::string text;
    SDL_Texture* texture = nullptr;
    std::string textureText;
    run::MessageArea textureArea;
  };
  void RenderLine(SDL_Renderer* renderer, const scanout::Box& box, Line& line);

  Line lines_[2] = {{run::MessagePlace::Foot, {}, nullptr, {}, {}}, {run::MessagePlace::Head, {}, nullptr, {}, {}}};
  std::vector<uint32_t> pixels_;
};

}  // namespace window
