#include "hosts/window/picture_message.h"

#include <utility>

namespace window {

PictureMessage::~PictureMessage() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
}

bool PictureMessage::Set(std::string text) {
  if (text == text_) return false;
  text_ = std::move(text);
  return true;
}

void PictureMessage::DrawOnto(uint32_t* image, int pitch, const scanout::Box& box) const {
  const run::MessageArea area = run::PlaceMessage(text_, box);
  if (area.Empty()) return;
  run::DrawMessage(text_, area, image + static_cast<std::ptrdiff_t>(area.y) * pitch + area.x, pitch);
}

void PictureMessage::Render(SDL_Renderer* renderer, const scanout::Box& box) {
  const run::MessageArea area = run::PlaceMessage(text_, box);
  if (area.Empty()) return;
  const bool sameSize = texture_ != nullptr && area.width == textureArea_.width && area.height == textureArea_.height;
  if (!sameSize) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, area.width,
                                 area.height);
    textureText_.clear();
  }
  if (texture_ == nullptr) return;
  if (!sameSize || textureText_ != text_ || textureArea_.scale != area.scale) {
    pixels_.assign(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height), 0);
    run::DrawMessage(text_, area, pixels_.data(), area.width);
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), area.width * static_cast<int>(sizeof(uint32_t)));
    textureText_ = text_;
  }
  textureArea_ = area;
  // Dot for dot: the texture is the size it is shown at.
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  const SDL_Rect to{area.x, area.y, area.width, area.height};
  SDL_RenderCopy(renderer, texture_, nullptr, &to);
}

}  // namespace window
