/*
 * Keeps the player's way through the stages and the clock of the current one. Bit sets in the
 * stage progress record which stages are cleared, selectable and offered, and stages_played
 * decides when new stages, a bonus stage or the final stage come up. The clock lives in the
 * game-play head: StartTimeLimit fills it, SetGamePlayFlag lets it run, and TimeLimitCountdown
 * takes off one frame per call.
 */
#include "framework/stage_progress.h"

#include <cstdlib>
#include <cstring>

#include "framework/bitset.h"
#include "framework/boot.h"
#include "framework/game_work.h"
#include "framework/task.h"
#include "framework/stage_table.h"
#include "sound/sound_manager.h"
#include "sound/sound_voices.h"

const int32_t kStageOrder[kStageOrderCount] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
const int32_t kBonusStages[kBonusStageCount] = {100, 101, 102};

namespace {
constexpr uint32_t kPlayedBeforeFinal = 12;
constexpr int32_t kCueTimeTick = 1798;

StageProgress& Progress() { return gGameWork.stage_progress; }

bool InSetRange(int32_t id) { return id >= 0 && id < kStageIdCount; }

// An id outside the set reads as not set, and On ignores it, so callers may pass an unchecked id.
uint32_t Test(const uint32_t* set, int32_t id) {
  return InSetRange(id) ? BitSetTest(set, static_cast<uint32_t>(id)) : 0;
}

void On(uint32_t* set, int32_t id) {
  if (InSetRange(id)) BitSetOn(set, static_cast<uint32_t>(id));
}

void MakeSelectableAndOffered(int32_t id) {
  On(Progress().selectable, id);
  On(Progress().offered, id);
}

// The order id with the smallest appearance point among the stages that
// exist, are fresh and neither cleared nor offered (the first on ties); with
// level_test only those whose point is not above the appearance level.
// -1 when there is none.
int32_t NextCandidate(bool level_test) {
  int32_t best = -1;
  int32_t best_point = 0;
  for (int32_t id : kStageOrder) {
    const StageRecord* r = StageFindById(id);
    if (r == nullptr || !IsStageFresh(id) || IsStageCleared(id) || IsStageOffered(id)) continue;
    int32_t point = r->params.stage_appearance_point;
    // Both sides are widened to 64 bits so that a difference in signedness can't upset the
    // comparison.
    if (level_test && static_cast<int64_t>(point) > static_cast<int64_t>(Progress().appearance_level)) continue;
    // The strict comparison keeps the earlier stage of kStageOrder when points are equal.
    if (best < 0 || point < best_point) {
      best = id;
      best_point = point;
    }
  }
  return best;
}
}  // namespace

int32_t StageProgressCurrentStage() { return Progress().current_stage; }

uint32_t IsStageCleared(int32_t id) { return Test(Progress().cleared, id); }
uint32_t IsStageSelectable(int32_t id) { return Test(Progress().selectable, id); }
uint32_t IsStageOffered(int32_t id) { return Test(Progress().offered, id); }

void MarkCurrentStageCleared() { On(Progress().cleared, Progress().current_stage); }

// The final stage is never fresh, so NextCandidate can't pick it; CheckAllStagesDone opens it
// instead. Stages in recent_offers are held back until OfferNextStages releases them after the
// ninth stage.
int IsStageFresh(int32_t id) {
  if (id == kFinalStageId) return 0;
  for (int32_t recent : Progress().recent_offers) {
    if (recent == id) return 0;
  }
  return 1;
}

uint32_t CountOfferedStages() {
  uint32_t n = 0;
  for (int32_t id : kStageOrder) n += IsStageOffered(id) ? 1 : 0;
  return n;
}

uint32_t CountSelectableStages() {
  uint32_t n = 0;
  for (int32_t id : kStageOrder) n += (StageFindById(id) != nullptr && IsStageSelectable(id)) ? 1 : 0;
  return n;
}

int AnySelectableStage() { return CountSelectableStages() != 0; }

void ClearSelectableStages() { memset(Progress().selectable, 0, sizeof Progress().selectable); }

// Up to eight stages played, this fills the offer to four; at nine it releases the held-back
// stages, and later it adds nothing.
void OfferNextStages() {
  StageProgress& s = Progress();
  if (s.stages_played > 8) {
    if (s.stages_played != 9) return;
    for (int32_t id : s.recent_offers) {
      if (!IsStageCleared(id) && !IsStageOffered(id)) MakeSelectableAndOffered(id);
    }
    return;
  }
  uint32_t count = CountOfferedStages();
  for (int round = 0; round < 4; ++round) {
    // Each round searches afresh, since the stage just offered no longer qualifies. With one stage
    // offered, level 10 and candidates at points 5, 8 and 12, it adds the first two and stops at
    // three.
    int32_t id = NextCandidate(true);
    if (id < 0 || IsStageCleared(id) || count >= 4) continue;
    // Before the first stage has been played, these stages are offered without becoming
    // selectable.
    if (s.stages_played != 0) On(s.selectable, id);
    On(s.offered, id);
    count += 1;
  }
  // With nothing on offer the appearance level is dropped, so the player still gets the nearest
  // stage if one qualifies.
  if (count == 0) {
    int32_t id = NextCandidate(false);
    if (id >= 0) MakeSelectableAndOffered(id);
  }
}

// At exactly 12 played the final stage is opened and the answer is still 0; only from 13 on is
// everything done.
int CheckAllStagesDone() {
  uint32_t played = Progress().stages_played;
  if (played < kPlayedBeforeFinal) return 0;
  if (played > kPlayedBeforeFinal) return 1;
  MakeSelectableAndOffered(kFinalStageId);
  return 0;
}

int IsBonusStageDue() {
  uint32_t played = Progress().stages_played;
  return played == 3 || played == 6 || played == 9;
}

int IsNinthStageDone() { return Progress().stages_played == 9; }

// Picks at random among the bonus stages not yet played. If only the first was played, the
// candidates are 1 and 2, and a rand() of 7 picks index 2, stage 102.
void BonusStageChoice() {
  StageProgress& s = Progress();
  int candidates[kBonusStageCount];
  int count = 0;
  for (int i = 0; i < kBonusStageCount; ++i) {
    if (s.bonus_played[i] == 0) candidates[count++] = i;
  }
  // Leaves the current stage as it is and keeps the modulo below from dividing by zero.
  if (count == 0) return;
  SeedRandomNow();
  int pick = candidates[rand() % count];
  s.current_stage = kBonusStages[pick];
  s.bonus_played[pick] = 1;
}

int CheckFinalStageEnd() {
  if (Progress().stages_played != kPlayedBeforeFinal) return 0;
  Progress().game_complete = 2;
  return 1;
}

// Seconds become frames at 60 per second, so 90 gives 5400. Without stage parameters the time is
// already up.
void StartTimeLimit() {
  const StageParams* p = CurrentStageParams();
  int32_t seconds = p != nullptr ? p->stage_time_limit : 0;
  gGameWork.play.head.time_left = static_cast<uint32_t>(seconds) * 60u;
}

void SetGamePlayFlag(uint8_t running) { gGameWork.play.head.time_running = running; }

void TimeLimitCountdown() {
  GamePlayStateHead& head = gGameWork.play.head;
  if (!head.time_running || head.time_left == 0) return;
  uint32_t n = --head.time_left;
  // Sounds come only on whole seconds, from 11 down to 1: 660 frames left plays voice 1110, 60
  // frames left plays 1120, and reaching 0 is silent.
  if (n % 60 != 0) return;
  uint32_t seconds = n / 60;
  if (seconds < 1 || seconds > 11) return;
  PlayVoice(static_cast<int32_t>(1121 - seconds));
  SoundPlay(kCueTimeTick, 1.0f);
}

int IsTimeLeft() { return gGameWork.play.head.time_left != 0; }

// The 5 is kEndCleared of the stage-end results.
int IsStageClearResult() { return gGameWork.play.head.end_result == 5; }

// Both edges count as inside: x 10 with width 20 takes 10 to 30. The 64-bit sums keep a large
// rectangle from overflowing.
int PointInRectArgs(uint16_t x, uint16_t y, int32_t rx, int32_t ry, int32_t w, int32_t h) {
  int64_t px = x;
  int64_t py = y;
  return px >= rx && px <= static_cast<int64_t>(rx) + w && py >= ry && py <= static_cast<int64_t>(ry) + h;
}

int PointInRect(uint16_t x, uint16_t y, const TouchRect* rect) {
  return PointInRectArgs(x, y, rect->x, rect->y, rect->w, rect->h);
}
