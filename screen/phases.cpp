// Stand-ins for the front-end screens still to come (the demos, the ranking,
// the stage start and the result, name-entry, game-end and staff-roll
// phases): every one shows its name for a while and hands on along the
// attract and game chains.
#include "screen/phases.h"

#include <cstdio>
#include <cstring>

#include "cabinet/backup.h"
#include "cabinet/credit.h"
#include "framework/fade.h"
#include "framework/bonus_stage.h"
#include "framework/game_play.h"
#include "framework/game_start.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/sequence.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/text_overlay.h"
#include "screen/front_common.h"
#include "sound/sound_manager.h"

namespace {
struct PlaceholderWork {
  const char* name;
  uint32_t frames;
};

PlaceholderWork* Work(SequenceSlot* slot) { return reinterpret_cast<PlaceholderWork*>(slot->work); }

bool InAttract() {
  switch (gGameWork.current_phase) {
    case kPhaseLogo: case kPhaseOpeningDemo: case kPhaseTitle:
    case kPhasePlayDemo: case kPhaseStillImage: case kPhaseRanking:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool PlaceholderPhase(SequenceSlot* slot, const char* name, bool coin_to_title) {
  PlaceholderWork* w = Work(slot);
  if (w->name != name) {
    w->name = name;
    w->frames = 0;
    LogPhase(name);
  }
  w->frames += 1;
  for (int screen = 0; screen < 2; ++screen) {
    PrintText8(screen, 2, 2, "%s", name);
    if (InAttract()) PrintText8(screen, 2, 4, "PRESS START");
  }
  if (coin_to_title) {
    uint32_t coin = TakeCoinEvent();
    if (coin == 1 || coin == 2) {
      w->name = nullptr;
      PhaseChange(TitlePhase, kPhaseTitle);
      return false;
    }
  }
  if (w->frames < kPlaceholderPhaseFrames) return false;
  w->name = nullptr;
  return true;
}

void OpeningDemoPhase(SequenceSlot* s) {
  if (PlaceholderPhase(s, "OPENING DEMO", true)) PhaseChange(TitlePhase, kPhaseTitle);
}

void PlayDemoPhase(SequenceSlot* s) {
  if (PlaceholderPhase(s, "PLAY DEMO", true)) PhaseChange(RankingPhase, kPhaseRanking);
}

