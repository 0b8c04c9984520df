// The page's lines over the picture, as the window's (run/message_overlay.h):
// what the player's controls did at the foot, how the last match ended at
// the head. Each is drawn dot for dot in device pixels and laid over the
// canvas by the page, so the game's picture, its snapshots and screenshots
// never hold one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/hosts_side.h"
#include "hosts/run/message_overlay.h"
#include "machine/scanout/picture_fit.h"

namespace web {

class PageMessages {
 public:
  // The line at `place` from now on (empty: none).
  void Set(run::MessagePlace place, std::string text);
  // The picture stands in `box` of the game area now.
  void Place(const scanout::Box& box);

 private:
  struct Line {
    run::MessagePlace place;
    std::string text;
  };
  void Draw(const Line& line);

  Line lines_[2] = {{run::MessagePlace::Foot, {}}, {run::MessagePlace::Head, {}}};
  scanout::Box box_;
  std::vector<uint32_t> pixels_;
  std::vector<uint8_t> rgba_;
};

// The page's one set of lines, shown whether or not a run is going.
PageMessages& Messages();

}  // namespace web
