#include "match_fixture.h"

#include "game/graphics/scoreboard.h"
#include "game/graphics/sprite_queue.h"
#include "game/match/match_loop.h"
#include "game/match/timer_tick.h"
#include "game/resources/graphics_startup.h"
#include "game/setup/pitch_files.h"

using namespace game;

void GraphicsMatchTest::SetUp() {
  MatchTest::SetUp();
  PostKey(0, 0x2F, true, 'v');
  PostKey(0, 0x2F, false);
  SelectAdapter();
  // The machine's heap was emptied with the reset: the panel is allocated
  // anew. No pitch file is read: the pitch image stays as the adapter left it.
  scoreboardPanel.image = nullptr;
  pitchList.chosen = pitchList.loaded;
  BuildMatchScreen();
  spriteQueue.count = 0;
  pc::SetVector(pc::kVectorUserTick, TimerTick);
  host.lines.clear();
  host.frames = 0;
}
