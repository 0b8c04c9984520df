#include "match_fixture.h"

#include "graphics/replay.h"
#include "graphics/scoreboard.h"
#include "graphics/sprite_queue.h"
#include "match/timer_tick.h"
#include "resources/graphics_startup.h"
#include "resources/sprites.h"

void GraphicsMatchTest::SetUp() {
  MatchTest::SetUp();
  PostKey(0, 0x2F, true, 'v');
  PostKey(0, 0x2F, false);
  SelectAdapter();
  // The machine's heap was emptied with the reset: the panel is allocated anew.
  PanelImage = nullptr;
  BuildPanel();
  BuildSprites();
  ResetReplay();
  spriteCount = 0;
  pc::SetVector(pc::kVectorUserTick, TimerTick);
  host.lines.clear();
  host.frames = 0;
}
