/*
 * Keeps one line of text for the foot and one for the head of the picture and draws them in one of
 * two ways. DrawOnto writes straight into an image in memory; Render goes through a texture for
 * each line, kept between calls and redrawn only when its contents would differ.
 */
#include "hosts/window/picture_message.h"

#include <utility>

namespace window {

// The textures belong to the renderer passed to Render, and SDL frees them along with it, so this
// has to run before that renderer is destroyed.
PictureMessage::~PictureMessage() {
  for (Line& line : lines_) {
    if (line.texture != nullptr) SDL_DestroyTexture(line.texture);
  }
}

bool PictureMessage::Set(run::MessagePlace place, std::string text) {
  Line& line = lines_[place == run::MessagePlace::Foot ? 0 : 1];
  if (text == line.text) return false;
  line.text = std::move(text);
  return true;
}

void PictureMessage::DrawOnto(uint32_t* image, int pitch, const scanout::Box& box) const {
  for (const Line& line : lines_) {
    const run::MessageArea area = run::PlaceMessage(line.text, box, line.place);
    if (area.Empty()) continue;
    run::DrawMessage(line.text, area, image + static_cast<std::ptrdiff_t>(area.y) * pitch + area.x, pitch);
  }
}

void PictureMessage::Render(SDL_Renderer* renderer, const scanout::Box& box) {
  for (Line& line : lines_) RenderLine(renderer, box, line);
}

void PictureMessage::RenderLine(SDL_Renderer* renderer, const scanout::Box& box, Line& line) {
  const run::MessageArea area = run::PlaceMessage(line.text, box, line.place);
  if (area.Empty()) return;
  const bool sameSize =
      line.texture != nullptr && area.width == line.textureArea.width && area.height == line.textureArea.height;
  if (!sameSize) {
    if (line.texture != nullptr) SDL_DestroyTexture(line.texture);
    line.texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, area.width, area.height);
    // If creation fails, the texture stays null and the next Render tries again.
    line.textureText.clear();
  }
  if (line.texture == nullptr) return;
  // The scale is compared too, since an area of equal size could hold the text at another scale.
  if (!sameSize || line.textureText != line.text || line.textureArea.scale != area.scale) {
    pixels_.assign(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height), 0);
    run::DrawMessage(line.text, area, pixels_.data(), area.width);
    // SDL wants the pitch in bytes, DrawMessage in pixels: a width of 200 is 800 here.
    SDL_UpdateTexture(line.texture, nullptr, pixels_.data(), area.width * static_cast<int>(sizeof(uint32_t)));
    line.textureText = line.text;
  }
  line.textureArea = area;
  // Dot for dot: the texture is the size it is shown at.
  SDL_SetTextureScaleMode(line.texture, SDL_ScaleModeNearest);
  const SDL_Rect to{area.x, area.y, area.width, area.height};
  SDL_RenderCopy(renderer, line.texture, nullptr, &to);
}

}  // namespace window
