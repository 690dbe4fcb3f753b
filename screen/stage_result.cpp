// The stage result screen: the kill tally states, the skip, the decision,
// and the ratings and kill values they use.
#include "screen/stage_result.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "effect/world_icon.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/player_record.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "screen/game_end.h"
#include "screen/interstitial.h"
#include "screen/menu_background.h"
#include "screen/result_draw.h"
#include "screen/weapon_select.h"
#include "screen/result_items.h"
#include "sound/sound_manager.h"
#include "sound/sound_voices.h"

namespace {

enum { kSceneKindStageResult = 6 };
enum : int32_t {
  kCueCountTick = 1281, kCueOtherKill = 2311, kCueGradeRoll = 2308, kCueGradeShow = 2309,
  kCueGradeVoice = 1152, kCueWinnerP1 = 1191, kCueWinnerP2 = 1192, kCueNotice = 2305, kCueBonusVoice = 1062,
  kCueComplete12 = 1194, kCueComplete13 = 1195,
};
constexpr zvAngle kStageResultFov = 4095;  // 22.5 degrees
constexpr double kPoundsPerKg = 2.2046226218487757;
constexpr double kFeetPerMetre = 3.2808398950131235;

// The three value pops and the list pop share this pool. StageResultWork keeps slot numbers into
// it, so a slot must be given back before its number is overwritten.
SpriteAnimator g_value[kStageResultValueSlots];
SpriteAnimator g_mark_anim[kStageResultMarkAnimators];
KillMarkRow g_marks[kKillMarkRows];

// Value pops, the list pop and the four mark sprites (start frames 0, 20,
// 15 and 0 of a mark row).
const SpriteAnimKey kValuePopKeys[] = {
    {0, 0, 0, -24, 0.5f, 0.5f, 1.4f, 1.4f, 0, 0, 0xFFFFFFFFu, 0xFFFFFF00u, 30},
};
const SpriteAnimKey kListPopKeys[] = {
    {0, -12, 0, 0, 1.6f, 1.6f, 1, 1, 0, 0, 0xFFFFFF00u, 0xFFFFFFFFu, 10},
};
const SpriteAnimKey kMarkKeys[] = {
    {0, 0, 0, 0, 2.0f, 2.0f, 1, 1, 0, 0, 0xFFFFFF00u, 0xFFFFFFFFu, 10},
    {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 90},
};
const SpriteAnimDesc kValuePopRows[3] = {
    {0, kValuePopKeys, 0, 1, {0, 0, 0}, 0, kSpriteAnimStop},
    {0, kValuePopKeys, 1, 1, {0, 0, 0}, 0, kSpriteAnimStop},
    {0, kValuePopKeys, 2, 1, {0, 0, 0}, 0, kSpriteAnimStop},
};
const SpriteAnimDesc kListPopRow = {0, kListPopKeys, 0, 1, {0, 0, 0}, 0, kSpriteAnimHold};
// StepMarks compares the first field of row i with the age of a mark and starts sprite i when they
// match.
const SpriteAnimDesc kMarkRows[4] = {
    {0, kMarkKeys, 0, 2, {0, 0, 0}, 0, kSpriteAnimHold},
    {20, kMarkKeys, 1, 2, {0, 0, 0}, 0, kSpriteAnimHold},
    {15, kMarkKeys, 2, 2, {0, 0, 0}, 0, kSpriteAnimHold},
    {0, kMarkKeys, 3, 2, {0, 0, 0}, 0, kSpriteAnimHold},
};

// An idle entry of a pool started on the row, or -1 (pool full).
int32_t StartFrom(SpriteAnimator* pool, int count, const SpriteAnimDesc* desc) {
  for (int i = 0; i < count; ++i) {
    if (pool[i].active) continue;
    // A used animator still holds its last run, so it is cleared before the new start.
    memset(&pool[i], 0, sizeof pool[i]);
    SpriteAnimStart(&pool[i], desc);
    return i;
  }
  return -1;
}

// Takes the first idle row. Rows become idle again only through ClearMarks, so once all are in use
// a further kill silently gets no mark. In flags, bit 0 stands for a vital hit and bit 1 for a
// rare animal.
void AddMark(uint32_t kill_number, uint32_t entry, int player, uint8_t flags) {
  for (KillMarkRow& r : g_marks) {
    if (r.active) continue;
    memset(&r, 0, sizeof r);
    r.active = 1;
    r.kill_number = kill_number;
    r.entry_index = entry;
    for (int i = 0; i < 4; ++i) {
      // -1 means the sprite has not started; 0 would already name a real animator. StepMarks fills
      // the number in when the sprite's start frame comes.
      r.animator[i] = -1;
      r.enable[i] = 1;
    }
    r.length = kKillMarkLength;
    r.player = static_cast<uint8_t>(player);
    r.flags = flags;
    return;
  }
}

// Rows and animators are cleared together because the rows hold slot numbers into g_mark_anim.
// marks_made goes back to 0 so that the next mark is numbered from the start.
void ClearMarks(StageResultWork* w) {
  memset(g_marks, 0, sizeof g_marks);
  memset(g_mark_anim, 0, sizeof g_mark_anim);
  w->marks_made = 0;
}

bool Playing(const StageResultWork* w, int p) { return w->player[p].took_part != 0; }

KillOrderList* MainOrder() { return GetKillOrderList(0); }
uint32_t MainKillCount() {
  KillOrderList* order = MainOrder();
  if (order == nullptr) return 0;
  // The count is capped at kKillOrderSize, which bounds kill_index wherever it is used on
  // order->player.
  return order->count < kKillOrderSize ? order->count : static_cast<uint32_t>(kKillOrderSize);
}

// The entry of the current main-target kill, or null when the kill order
// names a player without it.
KillLogEntry* CurrentMainEntry(StageResultWork* w, int* player_out) {
  KillOrderList* order = MainOrder();
  if (order == nullptr || w->kill_index >= MainKillCount()) return nullptr;
  int p = order->player[w->kill_index];
  if (p != 0 && p != 1) return nullptr;
  *player_out = p;
  PlayerPlayLog& log = gGameWork.player[p].play_log;
  uint32_t n = log.main_target_count < kKillLogSize ? log.main_target_count : static_cast<uint32_t>(kKillLogSize);
  // The shared order tells whose kill is next, and that player's own main_index finds the entry in
  // the player's log. With the order 0, 1, 0 the third kill (kill_index 2) belongs to player 0,
  // whose main_index is 1 by then, so main_target_log[1] is returned.
  uint32_t i = w->player[p].main_index;
  return i < n ? &log.main_target_log[i] : nullptr;
}

uint32_t OtherCount(int p) {
  uint32_t n = gGameWork.player[p].play_log.other_count;
  return n < kKillLogSize ? n : static_cast<uint32_t>(kKillLogSize);
}

// Gives the three slots back to the pool. Setting them to -1 keeps a second call from stopping an
// animator that something else has started in the same slot since.
void ReleaseValuePops(StageResultWork* w) {
  for (int i = 0; i < 3; ++i) {
    if (w->value_slot[i] >= 0) g_value[w->value_slot[i]].active = 0;
    w->value_slot[i] = -1;
  }
}

// The first frame of a main-target step: values, sums, sound, pops, mark.
void TallyMainKill(StageResultWork* w, bool skipping) {
  // Adds the kill to stage_sum at once; the sum on screen follows later through CountUpShown.
  // During a skip the sound and the effect are left out, but the sums and the marks are still
  // made.
  int p = 0;
  KillLogEntry* e = CurrentMainEntry(w, &p);
  if (e == nullptr) return;
  StageResultPlayer& pl = w->player[p];
  pl.main_tallied += 1;
  pl.current = KillValuesOf(e);
  pl.current_species = e->species;
  pl.stage_sum += pl.current.Sum();
  w->species = e->species;
  if (!skipping) PlaySpeciesClassSound(e->species);
  ReleaseValuePops(w);
  for (int i = 0; i < 3; ++i) w->value_slot[i] = StartFrom(g_value, kStageResultValueSlots, &kValuePopRows[i]);
  if (e->vital) {
    AddMark(w->kill_index, pl.main_index, p, 1);
    if (!skipping) StartEffectSpawner(p);
  }
}

// The model of the kill at the index of the kill order (none past its end
// or for a kill whose entry is missing).
void CreateKillModel(StageResultWork* w) {
  int p = 0;
  KillLogEntry* e = CurrentMainEntry(w, &p);
  w->species = e != nullptr ? e->species : -1;
  if (e != nullptr) CreateInterstitialModel(e->species);
}

// One frame of the main-target tally.
void MainTallyStep(StageResultWork* w, bool skipping) {
  // A full countdown marks the first frame of a kill. The line below lowers it in the same call
  // and it is refilled only when the kill is done, so a kill is tallied once even if a skip
  // arrives halfway through.
  if (w->step_countdown == w->step_length) TallyMainKill(w, skipping);
  if (w->step_countdown > 0) w->step_countdown -= w->speed;
  int p = 0;
  bool have = CurrentMainEntry(w, &p) != nullptr;
  // The lead is the part of the step before the model starts to fly. With a length of 60 and a
  // lead of 20, closing is 40: the flight and the count-up run while the countdown goes from 40 to
  // 0.
  const int32_t closing = w->step_length - w->step_lead;
  if (have && w->step_countdown <= closing) {
    StageResultPlayer& pl = w->player[p];
    // The kill's model flies to its place over the closing frames and
    // arrives as the countdown reaches 0.
    int32_t t = w->step_countdown > 0 ? w->step_countdown : 0;
    MoveLastInterstitialModel(p, w->players_counted, KillFlightSlot(pl.main_index), t, closing);
    if (CountUpShown(&pl.shown_sum, pl.stage_sum, &pl.count_step, skipping) && !skipping)
      SoundPlayOnVoice(kVoicePlayer1, kCueCountTick, 1.0f);
  }
  if (w->step_countdown > 0) return;
  KillOrderList* order = MainOrder();
  if (order != nullptr && w->kill_index < MainKillCount()) {
    int q = order->player[w->kill_index];
    // The player's index moves on even when the log entry was missing. Otherwise the later kills
    // in the order would be matched with the wrong entries of that player.
    if (q == 0 || q == 1) w->player[q].main_index += 1;
  }
  w->kill_index += 1;
  w->step_countdown = w->step_length;
  // After the last kill no model is created; the wait set here is counted down by StateMainTally.
  if (w->kill_index >= MainKillCount()) {
    w->wait = kTallyWait;
  } else {
    CreateKillModel(w);  // the earlier models stay where they landed
  }
}

void StateSetUp(StageResultWork* w) {
  w->kill_index = 0;
  // The step lengths are chosen here once and kept in the work, since MainTallyStep and Skip both
  // measure against step_length.
  bool final_stage = gGameWork.stage_progress.game_complete == 2;
  w->step_length = final_stage ? kFinalStepLength : kMainStepLength;
  w->step_lead = final_stage ? kFinalStepLead : kMainStepLead;
  w->step_countdown = w->step_length;
  // An empty kill order has no kill to show and no tally to wait for.
  if (MainKillCount() == 0) w->wait = 0;
  w->state = kResultMainTally;
  StageResultUseCamera();
  CreateKillModel(w);
}

void StateMainTally(StageResultWork* w) {
  if (w->kill_index < MainKillCount()) {
    MainTallyStep(w, false);
    return;
  }
  // The wait is tested before it counts, so a wait of 0 ends at once.
  if (w->wait > 0) {
    w->wait -= 1;
    return;
  }
  // The models and value pops are removed only now, so the last kill stays in view during the
  // wait.
  w->state = kResultOtherSetUp;
  DeleteInterstitialModels();
  ReleaseValuePops(w);
}

void StateOtherSetUp(StageResultWork* w) {
  for (StageResultPlayer& pl : w->player) {
    // Skip rebuilds the whole sum from this copy, so it must be taken before the first other kill
    // is added.
    pl.sum_before_other = pl.stage_sum;
    pl.other_countdown = kOtherStepLength;
    pl.other_length = kOtherStepLength;
    pl.other_index = 0;
  }
  // The marks of the main targets go away here, and the other kills number theirs from 0 again.
  ClearMarks(w);
  // A skip of the main tally leaves speed at a whole step length, which would rush the list that
  // follows.
  w->speed = 1;
  w->state = kResultOtherTally;
  w->list_pop_slot = StartFrom(g_value, kStageResultValueSlots, &kListPopRow);
}

// Counts one entry of the player's other kills into stage_sum. It must run once per entry;
// StateOtherTally ensures that by calling it only while the countdown is full.
void OtherKill(StageResultWork* w, int p, uint32_t index, bool sound) {
  StageResultPlayer& pl = w->player[p];
  KillLogEntry* e = &gGameWork.player[p].play_log.other_log[index];
  pl.current = KillValuesOf(e);
  pl.current_species = e->species;
  pl.stage_sum += pl.current.Sum();
  if (sound) SoundPlay(kCueOtherKill, 1.0f);
  uint8_t flags = static_cast<uint8_t>((e->vital ? 1 : 0) | (e->rare ? 2 : 0));
  // marks_made counts marked kills, not all kills, so it serves as the running number of a mark.
  // Past kKillMarkRows the kill still scores but gets no mark.
  if (flags && w->marks_made < kKillMarkRows) {
    AddMark(w->marks_made, index, p, flags);
    w->marks_made += 1;
  }
  if (e->vital) StartEffectSpawner(p);
}

// Both players' lists run side by side here, while the main tally follows one shared order. The
// state ends on the first frame in which neither player has an entry left, which is at once when
// both lists are empty.
void StateOtherTally(StageResultWork* w) {
  bool any = false;
  for (int p = 0; p < 2; ++p) {
    StageResultPlayer& pl = w->player[p];
    if (!Playing(w, p) || pl.other_index >= OtherCount(p)) continue;
    any = true;
    if (pl.other_countdown >= pl.other_length) OtherKill(w, p, pl.other_index, true);
    // The move to the next entry takes a frame of its own. With a length of 3 and speed 1, the
    // countdown goes 3 to 2 (kill counted), 2 to 1, 1 to 0, and the fourth frame advances the
    // index and refills it.
    if (pl.other_countdown <= 0) {
      pl.other_index += 1;
      pl.other_countdown = pl.other_length;
      // There is one list pop for both players, so it restarts whenever either list moves on.
      if (w->list_pop_slot >= 0) g_value[w->list_pop_slot].active = 0;
      w->list_pop_slot = StartFrom(g_value, kStageResultValueSlots, &kListPopRow);
    } else {
      pl.other_countdown -= w->speed;
    }
    if (CountUpShown(&pl.shown_sum, pl.stage_sum, &pl.count_step, false))
      SoundPlayOnVoice(kVoicePlayer1, kCueCountTick, 1.0f);
  }
  if (any) return;
  w->state = kResultGrades;
  w->state_countdown = 40;
  SoundPlayOnVoice(kVoiceAnnouncer, kCueGradeVoice, 1.0f);
  SoundPlayOnVoice(kVoiceAmbience, kCueGradeRoll, 1.0f);
}

void StateGrades(StageResultWork* w) {
  // A skip of the other tally leaves speed at kOtherStepLength. It is put back on the first frame,
  // when the countdown is still 40, so that the grade roll runs its full time.
  if (w->state_countdown == 40 && w->speed == kOtherStepLength) w->speed = 1;
  if (w->state_countdown > 0) w->state_countdown -= w->speed;
  if (w->state_countdown > 0) return;
  SoundStopVoice(kVoiceAmbience);
  SoundPlay(kCueGradeShow, 1.0f);
  for (int p = 0; p < 2; ++p) {
    if (!Playing(w, p)) continue;
    // Two players get fixed columns; a single player's cell is centred on x 320, so a cell 60 wide
    // would start at 290.
    float x = w->players_counted >= 2 ? (p == 0 ? 134.0f : 440.0f) : 320.0f - ResultGradeCellWidth() / 2;
    ResultItemsStartGrade(x, 206, w->player[p].grade, p);
  }
  w->state_countdown = 60;
  w->state = kResultVersusCheck;
}

void StateVersusCheck(StageResultWork* w) {
  if (w->state_countdown > 0) w->state_countdown -= w->speed;
  if (w->state_countdown > 0) return;
  if (w->players_counted >= 2) {
    w->state = kResultVersus;
    // A tie still passes through the versus state, where it names no winner and just lets the
    // countdown run.
    if (w->player[0].stage_sum == w->player[1].stage_sum) w->tie = 1;
  } else {
    w->state = kResultTotals;
  }
  // Both possible next states start from this countdown.
  w->state_countdown = kTotalsFrames;
}

void StateVersus(StageResultWork* w) {
  // The test is for one exact value of a countdown that falls by 1 a frame, so the winner is
  // announced at most once.
  if (w->state_countdown == 60 && !w->tie) {
    int p = w->player[1].stage_sum > w->player[0].stage_sum ? 1 : 0;
    w->player[p].winner = 1;
    ResultItemsStartWinner(p);
    SoundPlayOnVoice(kVoiceAnnouncer, p == 0 ? kCueWinnerP1 : kCueWinnerP2, 1.0f);
    SoundPlay(kCueGradeShow, 1.0f);
  }
  if (w->state_countdown > 0) w->state_countdown -= 1;
  if (w->state_countdown > 0) return;
  w->state = kResultTotals;
  w->state_countdown = kTotalsFrames;
}

// Must run once per stage, as a second call would add stage_sum to running_total again. It leaves
// the countdown at 0, and both callers, StateTotals and Skip, call it only while the countdown has
// not yet reached 0.
void CompleteTotals(StageResultWork* w) {
  for (int p = 0; p < 2; ++p) {
    if (!Playing(w, p)) continue;
    w->player[p].running_total += w->player[p].stage_sum;
    // Sets the exact sum, because the count-up loses the remainder of its division.
    w->player[p].shown_score = w->player[p].stage_sum;
  }
  w->wait = kTallyWait;
  w->state_countdown = 0;
}

void FinishStage(StageResultWork* w) {
  StageProgress& progress = gGameWork.stage_progress;
  // Raised before the notice is chosen, so StateNotice compares a number that already includes
  // this stage.
  progress.stages_played += 1;
  int64_t both = 0;
  for (int p = 0; p < 2; ++p) {
    // Writes back the total that StageResultScreenInit read, now with this stage added by
    // CompleteTotals.
    if (Playing(w, p)) gGameWork.player_stats[p].total_score = static_cast<float>(w->player[p].running_total);
    both += w->player[p].stage_sum;
  }
  progress.appearance_level += static_cast<uint32_t>(both);
  // The order decides which notice wins: the end of the game comes before a bonus stage, and a
  // bonus stage before new stages. OfferNextStages is therefore not called in the first two cases.
  // With nothing to select, the notice and its pause are passed over.
  if (CheckAllStagesDone()) {
    w->state = kResultCompleteNotice;
  } else if (IsBonusStageDue()) {
    w->state = kResultBonusNotice;
    SoundPlayOnVoice(kVoiceAnnouncer, kCueBonusVoice, 1.0f);
    SoundPlay(kCueNotice, 1.0f);
  } else {
    OfferNextStages();
    if (AnySelectableStage()) {
      w->state = kResultNextNotice;
      SoundPlay(kCueNotice, 1.0f);
    } else {
      w->state = kResultDecision;
    }
  }
  w->state_countdown = kTotalsFrames;
}

void StateTotals(StageResultWork* w) {
  if (w->state_countdown > 0) {
    w->state_countdown -= 1;
    // The score counts only during the last kTotalsCountFrames frames; before that it stands
    // still.
    if (w->state_countdown >= 1 && w->state_countdown <= kTotalsCountFrames) {
      for (int p = 0; p < 2; ++p) {
        if (!Playing(w, p)) continue;
        // Whole-number division: if the count took 30 frames, a sum of 1000 would add 33 a frame
        // and reach 990, and CompleteTotals would then set 1000. A sum smaller than the frame
        // count adds 0 and makes no sound.
        int64_t inc = w->player[p].stage_sum / kTotalsCountFrames;
        w->player[p].shown_score += inc;
        if (inc != 0) SoundPlayOnVoice(kVoicePlayer1, kCueCountTick, 1.0f);
      }
    }
    if (w->state_countdown < 1) CompleteTotals(w);
    return;
  }
  if (w->wait > 0) {
    w->wait -= 1;
    return;
  }
  FinishStage(w);
}

void StateNotice(StageResultWork* w) {
  // FinishStage leaves the countdown at this value and it drops below in the same call, so the
  // notice is started once.
  if (w->state_countdown == kTotalsFrames) {
    if (w->state == kResultNextNotice) ResultItemsStartNotice(1);
    if (w->state == kResultBonusNotice) ResultItemsStartNotice(0);
    if (w->state == kResultCompleteNotice) {
      bool twelve = gGameWork.stage_progress.stages_played == 12;
      ResultItemsStartComplete(twelve ? 0 : 1);
      SoundPlayOnVoice(kVoiceAnnouncer, twelve ? kCueComplete12 : kCueComplete13, 1.0f);
    }
  }
  if (w->state_countdown > 0) w->state_countdown -= 1;
  if (w->state_countdown > 0) return;
  w->state = kResultPause;
  w->state_countdown = kTallyWait;
}

void StatePause(StageResultWork* w) {
  if (w->state_countdown > 0) w->state_countdown -= 1;
  if (w->state_countdown <= 0) w->state = kResultDecision;
}

void StateDecision(StageResultWork* w) {
  // The screen stays in this state, so the function runs again on later frames. Without this
  // return the stage would be counted into the stats again each time.
  if (w->decision >= 0) return;
  for (int p = 0; p < 2; ++p) {
    if (Playing(w, p)) CountStageForStats(p);
  }
  if (CheckAllStagesDone()) {
    w->decision = kDecisionStaffRoll;
  } else {
    w->decision = kDecisionStageSelect;
    // A bonus stage that is due replaces the stage select and also asks for the white fade.
    if (IsBonusStageDue()) {
      w->decision = kDecisionBonusTitle;
      w->white_fade = 1;
    }
  }
}

// Works on the state as this frame's step left it. States without a case, such as the versus
// display and the notices, run their full time.
void Skip(StageResultWork* w) {
  switch (w->state) {
    case kResultMainTally: {
      // During the wait after the last kill there is nothing left to tally, so the press does
      // nothing.
      if (w->kill_index >= MainKillCount()) break;
      // With a whole step as the speed, one MainTallyStep call finishes one kill, so the loop runs
      // once per remaining kill. A kill already begun is only completed, as its countdown is no
      // longer full.
      w->speed = w->step_length;
      while (w->kill_index < MainKillCount()) MainTallyStep(w, true);
      for (StageResultPlayer& pl : w->player) pl.shown_sum = pl.stage_sum;
      break;
    }
    case kResultOtherTally:
      for (int p = 0; p < 2; ++p) {
        StageResultPlayer& pl = w->player[p];
        if (!Playing(w, p)) continue;
        uint32_t n = OtherCount(p);
        // The sum is made again from the copy, so nothing counts twice.
        int64_t sum = pl.sum_before_other;
        // All entries are summed, including those already tallied. With 500 in the copy and kills
        // of 100 and 200, of which the first is done, stage_sum is 600 and the new sum is 800;
        // adding both kills to stage_sum would give 900.
        for (uint32_t i = 0; i < n; ++i) sum += KillValuesOf(&gGameWork.player[p].play_log.other_log[i]).Sum();
        // Marks of the entries not yet tallied.
        uint32_t first = pl.other_index < n && pl.other_countdown < pl.other_length ? pl.other_index + 1 : pl.other_index;
        // The entry in progress already has its mark. With other_index 3 the loop starts at 4 if
        // that entry's countdown has begun, and at 3 if it is still full.
        for (uint32_t i = first; i < n; ++i) {
          const KillLogEntry& e = gGameWork.player[p].play_log.other_log[i];
          uint8_t flags = static_cast<uint8_t>((e.vital ? 1 : 0) | (e.rare ? 2 : 0));
          if (flags && w->marks_made < kKillMarkRows) {
            AddMark(w->marks_made, i, p, flags);
            w->marks_made += 1;
          }
        }
        pl.stage_sum = sum;
        pl.other_countdown = kOtherStepLength;
        // An index at the end of the list makes StateOtherTally pass this player over, so the next
        // frame goes on to the grades.
        pl.other_index = n;
        pl.shown_sum = sum;
      }
      w->speed = kOtherStepLength;
      break;
    case kResultGrades:
      // StateGrades then finds nothing to wait for on the next frame, but still stops the roll and
      // starts the grades.
      w->state_countdown = 0;
      break;
    case kResultTotals:
      // A countdown of 0 means the totals are already complete, and a further press must not add
      // them again.
      if (w->state_countdown != 0) CompleteTotals(w);
      break;
    case kResultPause:
      w->state_countdown = 0;
      break;
    default:
      break;
  }
}

void StepMarks() {
  for (KillMarkRow& r : g_marks) {
    if (!r.active) continue;
    for (int i = 0; i < 4; ++i) {
      // Tested before the frame is raised, so sprites with start frame 0 begin on the mark's first
      // step. With a full pool the animator number stays -1.
      if (r.frame == kMarkRows[i].start_frame && r.enable[i])
        r.animator[i] = StartFrom(g_mark_anim, kStageResultMarkAnimators, &kMarkRows[i]);
    }
    if (r.frame < r.length) {
      r.frame += 1;
    } else {
      // The frame stays at length from here on. Clearing the switches keeps a sprite whose start
      // frame equals length from being started again on each later frame.
      for (uint32_t& e : r.enable) e = 0;
    }
  }
  for (SpriteAnimator& a : g_mark_anim) {
    if (a.active) SpriteAnimStep(&a);
  }
}

}  // namespace

// Turns the play log counts into five ratios from 0 to 1: accuracy, kills, time, shooting distance
// and vital kills. A zero divisor gives 0 for that ratio.
StageRatings StageRatingsFrom(uint32_t shots, uint32_t hits, uint32_t kills, uint32_t vital_kills,
                              uint32_t enemy_count, int32_t time_limit_seconds, uint32_t clear_time,
                              float hit_distance_sum) {
  StageRatings r = {};
  auto clamp = [](double v) -> float {
    // v == v fails only for NaN, which becomes 0 like a negative value.
    if (!(v == v) || v < 0.0) return 0.0f;
    return v > 1.0 ? 1.0f : static_cast<float>(v);
  };
  r.value[0] = shots ? clamp(static_cast<double>(hits) / shots) : 0.0f;
  // A stage without countable enemies gives no kill ratio, not a division by 0.
  double kill_base = enemy_count * 0.8;
  r.value[1] = kill_base > 0.0 ? clamp(kills / kill_base) : 0.0f;
  int64_t limit = static_cast<int64_t>(time_limit_seconds) * 60;
  // A clear time of 0 counts as no time at all and keeps the rating at 0 instead of giving the
  // best one.
  if (limit > 0 && clear_time != 0) {
    double left = static_cast<double>(limit) - clear_time;
    // Full marks need 60 percent of the limit left. A limit of 100 seconds is 6000 frames with a
    // base of 3600: clearing at 3300 leaves 2700 and gives 0.75, clearing at 2400 or sooner gives
    // 1, and running past the limit gives 0.
    double base = std::trunc(limit * 0.6);
    r.value[2] = base > 0.0 ? clamp((left > 0.0 ? left : 0.0) / base) : 0.0f;
  }
  // The average distance of a hit measured against 30: an average of 15 gives 0.5, and 30 or more
  // gives 1.
  r.value[3] = hits ? clamp(static_cast<double>(hit_distance_sum) / hits / 30.0) : 0.0f;
  r.value[4] = kills ? clamp(static_cast<double>(vital_kills) / kills) : 0.0f;
  return r;
}

StageRatings StageRatingsCompute(int player) {
  const PlayerPlayLog& log = gGameWork.player[player ? 1 : 0].play_log;
  const StageTotals* totals = GetStageTotals();
  const StageParams* params = CurrentStageParams();
  // Where the stage totals or parameters are null, zeros are passed, and the kill or time rating
  // comes out as 0.
  return StageRatingsFrom(log.shots, log.hits, log.kills, log.vital_kills, totals ? totals->enemy_count : 0,
                          params ? params->stage_time_limit : 0, log.clear_time, log.hit_distance_sum);
}

KillValues KillValuesOf(KillLogEntry* e) {
  const GameScoreParam* s = GetDistanceScoreRate();
  KillValues v = {};
  v.vital = e->vital ? s->vital_bonus_point : 0;
  // The distance is scored in feet: 50 metres at a rate of 1 is 164.04 feet, which gives 164
  // points.
  long double feet = static_cast<long double>(e->distance) * kFeetPerMetre * s->distance_score_rate;
  v.distance = TruncToInt(static_cast<double>(feet));
  v.rare = e->rare ? s->rare_bonus_point : 0;
  if (e->species == kSpeciesKingTRex) {
    v.weight = s->king_t_rex_bonus_point;
    // Changes the log entry itself: its weight becomes the bonus points. Repeated calls still
    // agree, because this branch never reads the old weight.
    e->weight = static_cast<float>(s->king_t_rex_bonus_point);
  } else {
    // Weight is scored in pounds: 100 kg is 220.46 pounds, which gives 220 points.
    v.weight = TruncToInt(e->weight * kPoundsPerKg);
  }
  return v;
}

// Moves the shown number towards the target and answers whether it counted, so that the caller can
// play the tick. The step is kept by the caller between frames.
bool CountUpShown(int64_t* shown, int64_t target, int64_t* step, bool skip) {
  if (skip) {
    *shown = target;
    return false;
  }
  bool tick = false;
  if (*shown < target) {
    int64_t s = (target - *shown) / 10;
    // The step may grow but not shrink. From 0 to 1000 it becomes 100 and stays there although a
    // tenth of the gap falls to 90, so the count arrives in ten frames instead of slowing down
    // near the end.
    if (s > *step) *step = s;
    *shown += *step;
    tick = *step != 0;
  }
  if (*shown > target) *shown = target;
  return tick;
}

int32_t KillFlightSlot(uint32_t kill_index) {
  // Kills beyond the last flight point share that point, so the index stays in range.
  return kill_index < kKillFlightPoints ? static_cast<int32_t>(kill_index) : kKillFlightPoints - 1;
}

StageResultWork* GetStageResultWork(TaskObject* task) { return SceneTaskWork<StageResultWork>(task); }
int32_t StageResultDecision(TaskObject* task) { return task ? GetStageResultWork(task)->decision : kDecisionNone; }
bool StageResultWhiteFade(TaskObject* task) { return task && GetStageResultWork(task)->white_fade; }
const KillMarkRow* GetKillMarkRows() { return g_marks; }

const SpriteAnimator* StageResultValueAnimator(int32_t slot) {
  // A slot of -1 or an idle animator gives null, so the slot numbers kept in the work can be
  // passed in unchecked.
  if (slot < 0 || slot >= kStageResultValueSlots || !g_value[slot].active) return nullptr;
  return &g_value[slot];
}

const SpriteAnimator* StageResultMarkAnimator(int32_t slot) {
  if (slot < 0 || slot >= kStageResultMarkAnimators || !g_mark_anim[slot].active) return nullptr;
  return &g_mark_anim[slot];
}

void StageResultUseCamera() {
  static CameraRecord camera;
  ResultUseModelCamera(&camera, kStageResultFov, 0.0f, 5.0f);
}

TaskObject* CreateStageResultScreen() {
  TaskObject* t = CreateTask(kGroupSceneTasks, kSceneKindStageResult);
  if (t == nullptr) {
    printf("CreateStageResultScreen: scene task group full\n");
    return nullptr;
  }
  // The first update does the set-up, and StageResultScreenInit then puts StageResultUpdate in its
  // place.
  SetTaskUpdate(t, StageResultScreenInit);
  // StageResultDecision may be asked before the first update has run, so the field gets its "none"
  // value already here.
  GetStageResultWork(t)->decision = kDecisionNone;
  return t;
}

void StageResultScreenInit(TaskObject* task) {
  ClearEffectSprites();
  StageResultWork* w = GetStageResultWork(task);
  memset(w, 0, sizeof *w);
  w->decision = kDecisionNone;
  memset(g_value, 0, sizeof g_value);
  gGameWork.stage_progress.last_stage = gGameWork.stage_progress.current_stage;
  for (int p = 0; p < 2; ++p) {
    if (!gGameWork.play.head.stage_counted[p]) continue;
    w->player[p].took_part = 1;
    w->player[p].running_total = TruncToInt(gGameWork.player_stats[p].total_score);
    w->players_counted += 1;
  }
  // 0 is a valid slot, so the cleared work would otherwise claim an animator it never started.
  for (int32_t& s : w->value_slot) s = -1;
  w->list_pop_slot = -1;
  ClearInterstitialModels();
  // With fewer than two players, two copies of the player's weapon model stand left and right;
  // StageResultStep turns them under the same condition.
  if (w->players_counted < 2) {
    int first = w->player[0].took_part ? 0 : 1;
    int kind = gGameWork.player[first].status;
    ClearWeaponModels();
    CreateWeaponModels(kind, zvVec{-0.8f, -0.1f, 0.5f});
    CreateWeaponModels(kind, zvVec{0.8f, -0.1f, 0.5f});
  }
  w->state = kResultSetUp;
  w->stage_number = GetStageNumber();
  w->speed = 1;
  for (int p = 0; p < 2; ++p) {
    if (!w->player[p].took_part) continue;
    StageRatings r = StageRatingsCompute(p);
    AddStageRatings(r.value, p);
    // The grade is worked out at the start, though StateGrades shows it only after both tallies.
    w->player[p].grade = static_cast<uint8_t>(RankFromAverage(r.value, 1));
  }
  MenuBackgroundInit();
  ResultItemsStartShine();
  ClearMarks(w);
  task->visible = 1;
  SetTaskUpdate(task, StageResultUpdate);
  SetTaskDraw(task, StageResultDraw);
}

void StageResultUpdate(TaskObject* task) { StageResultStep(task, AnyStartPressed()); }

// Animators and marks are stepped before the state runs, so what a state starts this frame takes
// its first step on the next one. The skip comes last and can therefore act on a state entered in
// this same frame.
void StageResultStep(TaskObject* task, bool skip_pressed) {
  StageResultWork* w = GetStageResultWork(task);
  UpdateEffectSpawners();
  for (SpriteAnimator& a : g_value) {
    if (a.active) SpriteAnimStep(&a);
  }
  StepMarks();
  MenuBackgroundUpdate();
  switch (w->state) {
    case kResultSetUp: StateSetUp(w); break;
    case kResultMainTally: StateMainTally(w); break;
    case kResultOtherSetUp: StateOtherSetUp(w); break;
    case kResultOtherTally: StateOtherTally(w); break;
    case kResultGrades: StateGrades(w); break;
    case kResultVersusCheck: StateVersusCheck(w); break;
    case kResultVersus: StateVersus(w); break;
    case kResultTotals: StateTotals(w); break;
    case kResultNextNotice: case kResultBonusNotice: case kResultCompleteNotice: StateNotice(w); break;
    case kResultPause: StatePause(w); break;
    case kResultDecision: StateDecision(w); break;
    default: break;
  }
  if (w->players_counted < 2) {
    TurnWeaponModel(0, w->weapon_angle);
    // The opposite sign makes the two models turn against each other, 2 units a frame.
    TurnWeaponModel(1, -w->weapon_angle);
    w->weapon_angle += 2.0f;
  }
  if (skip_pressed) {
    w->skip = 1;
    Skip(w);
  }
  w->skip = 0;
}
