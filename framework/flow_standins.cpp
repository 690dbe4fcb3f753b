// Stand-ins for the play flow until player entry and the bonus stage land:
// each step shows its name for a while and hands on, so that the whole
// phase chain runs.
#include "framework/flow_standins.h"

#include <cstring>

#include "cabinet/credit.h"
#include "cabinet/gun_input.h"
#include "effect/entry_links.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/sequence.h"
#include "screen/phases.h"

namespace {
struct StartHandler {
  int32_t phase;
  void (*handler)();
};
const StartHandler kStartHandlers[] = {
    {kPhaseLogo, LogoPlayerStart},         {kPhaseOpeningDemo, OpeningDemoPlayerStart},
    {kPhaseTitle, TitlePlayerStart},       {kPhasePlayDemo, PlayDemoPlayerStart},
    {kPhaseStillImage, StillImagePlayerStart}, {kPhaseRanking, RankingPlayerStart},
};
}  // namespace

void PlayerEntryStart(SequenceSlot*) {
  EntryOverlaysStart();
  SetSequenceStep(PlayerEntryUpdate);
}

void PlayerEntryUpdate(SequenceSlot*) {
  EntryOverlaysFrame();
  for (int p = 0; p < 2; ++p) {
    if ((GetGunInput(p)->pressed & kGunStart) == 0) continue;
    for (const StartHandler& h : kStartHandlers) {
      if (h.phase == gGameWork.current_phase && UseCreditStart()) {
        h.handler();
        // Until player entry lands, the starting player plays with the
        // operator's lives.
        PlayerRecord* r = GetPlayerRecord(p);
        r->flags |= kPlayerPlaying;
        ResetPlayerLives(p);
        break;
      }
    }
  }
}

void GoWeaponSelect() {
  gGameWork.stage_progress.stages_played = 0;
  gGameWork.stage_progress.last_stage = -1;
  gGameWork.stage_progress.current_stage = 0;
  SetSequenceStep(WeaponSelectPhase);
  gGameWork.previous_phase = gGameWork.current_phase;
  gGameWork.current_phase = kPhaseWeaponSelect;
}

void ClearPlayerFlags(int player, uint8_t bits) {
  PlayerRecord* r = GetPlayerRecord(player);
  if (r != nullptr) r->flags &= static_cast<uint8_t>(~bits);
}

void ClearPlayerItems() {
  for (PlayerRecord& r : gGameWork.player) memset(r.items, 0, sizeof r.items);
}

void BonusStageBegin(SequenceSlot*) { PhaseChange(BonusStageStartPhase, kPhaseBonusStageStart); }

void BonusStageStart(SequenceSlot*) { SetSequenceStep(BonusStageStep); }

void BonusStageStep(SequenceSlot* slot) {
  if (PlaceholderPhase(slot, "BONUS STAGE", false)) PhaseChange(BonusResultPhase, kPhaseBonusResult);
}
