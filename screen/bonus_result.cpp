// The bonus result screen's states, skip, award and phase steps.
#include "screen/bonus_result.h"

#include <cstdio>
#include <cstring>

#include "effect/sprite_anim.h"
#include "effect/world_icon.h"
#include "framework/fade.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/player_record.h"
#include "framework/sequence.h"
#include "framework/shot.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/dds_texture.h"
#include "render/model_manager.h"
#include "render/scene_list.h"
#include "render/texture_list.h"
#include "screen/front_common.h"
#include "screen/interstitial.h"
#include "screen/menu_background.h"
#include "screen/phases.h"
#include "screen/result_draw.h"
#include "screen/result_items.h"
#include "screen/stage_result.h"
#include "sound/sound_manager.h"

namespace {

enum { kSceneKindBonusResult = 10, kEndSheet = 9 };
enum : int32_t {
  kCueEntry = 2314, kCueLastEntry = 1287, kCueCountTick = 1281, kCueWinnerP1 = 1191, kCueWinnerP2 = 1192,
  kCueGradeShow = 2309, kCueTie = 2310, kCueAward = 2304, kCueNotice = 2305, kCueOpen = 1067, kCueJingle = 5,
};
// Log weights are scaled by this, so they are taken as kilograms and the sums shown are whole
// pounds.
constexpr double kPoundsPerKg = 2.2046226218487757;
constexpr zvAngle kBridgeCameraFov = 10922;  // 60 degrees
const zvVec kBridgeModelAt = {-5.0f, 3.0f, 0.0f};
constexpr float kBridgeModelYaw = 310.0f;

struct RopeRow {
  uint8_t kind;  // the rope's letter
  float at[2];   // where its icon shows
};
const RopeRow kRopeTable[kBonusRopeCount] = {
    {'A', {200, 170}}, {'B', {280, 150}}, {'C', {360, 150}}, {'D', {440, 170}},
};

// g_rope_shown and g_rope_counted are indexed by the order in which ropes are presented,
// g_rope_used by the row in kRopeTable. Mixing the two would mark the wrong rope.
uint8_t g_rope_shown[kBonusRopeCount], g_rope_used[kBonusRopeCount], g_rope_counted[kBonusRopeCount];
// Slots 0 and 1 start together in StateAward; slot 2 starts when slot 0 has run out. The update
// and the draw skip inactive slots.
SpriteAnimator g_award[kBonusAwardAnimators];
SpriteAnimator g_pop;

const SpriteAnimKey kPopKeys[] = {{0, -10, 0, 0, 1.5f, 1.5f, 1, 1, 0, 0, 0xFFFFFF00u, 0xFFFFFFFFu, 10}};
const SpriteAnimKey kAwardKeys[] = {{320, 240, 320, 240, 0.2f, 0.2f, 1.2f, 1.2f, 0, 0, 0xFFFFFF00u, 0xFFFFFFFFu, 20}};
const SpriteAnimKey kAwardHoldKeys[] = {{320, 240, 320, 240, 1, 1, 1, 1, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 40}};
const SpriteAnimDesc kPopRow = {0, kPopKeys, 0, 1, {0, 0, 0}, 0, kSpriteAnimHold};
// Rows 0 and 2 use kSpriteAnimStop because the award states wait for those animators to go
// inactive; row 1 holds, so the mark stays on screen.
const SpriteAnimDesc kAwardRows[3] = {
    {0, kAwardKeys, kCellBonusGlow, 1, {0, 0, 0}, 0, kSpriteAnimStop},
    {0, kAwardHoldKeys, kCellBonusMark, 1, {0, 0, 0}, 0, kSpriteAnimHold},
    {0, kAwardHoldKeys, kCellBonusGlow, 1, {0, 0, 0}, 0, kSpriteAnimStop},
};

// Truncates per entry, so a sum must be built entry by entry: three weights of 100 kg give 220
// each and 660 together, while 300 kg at once would give 661.
int32_t Pounds(float kg) { return TruncToInt(kg * kPoundsPerKg); }

// The stored count is capped at the log's size, so loops over the log stay inside its array even
// if the count ran past it.
uint32_t OtherCount(int p) {
  uint32_t n = gGameWork.player[p].play_log.other_count;
  return n < kKillLogSize ? n : static_cast<uint32_t>(kKillLogSize);
}
uint32_t FallenCount() { return GetBridgeFallenLog()->count < kBonusLogSize ? GetBridgeFallenLog()->count : static_cast<uint32_t>(kBonusLogSize); }
uint32_t RopeCount() {
  RopeLog* log = GetRopeLog();
  if (log == nullptr) return 0;
  return log->count < kBonusRopeCount ? log->count : static_cast<uint32_t>(kBonusRopeCount);
}
bool Cleared() { return gGameWork.play.head.end_result == kStageEndCleared; }

// In the fallen state both players read the one shared bridge log; in other states each reads
// their own log. An index past the log weighs 0.
float EntryWeight(int state, int p, uint32_t i) {
  if (state == kBonusFallen) return i < FallenCount() ? GetBridgeFallenLog()->entry[i].weight : 0.0f;
  return i < OtherCount(p) ? gGameWork.player[p].play_log.other_log[i].weight : 0.0f;
}
// Number of entries the player has to count in the current state; for the fallen it is the share
// fixed by StateFallenSetUp.
uint32_t Due(const BonusResultWork* w, int p) {
  return w->state == kBonusFallen ? w->player[p].fallen_due : OtherCount(p);
}

void RestartPop() {
  memset(&g_pop, 0, sizeof g_pop);
  SpriteAnimStart(&g_pop, &kPopRow);
}

// The versus step needs two players; a single player goes straight to the totals.
int NextAfterCounting(const BonusResultWork* w) { return w->players_counted >= 2 ? kBonusVersus : kBonusTotalsSetUp; }

// Leaves either counting state. Kills on the bridge go on to the ropes; kills elsewhere and the
// fallen go on to the versus or the totals.
void EndCounting(BonusResultWork* w) {
  if (w->state == kBonusKills) {
    for (BonusResultPlayer& pl : w->player) pl.fallen_index = 0;
    for (int p = 0; p < 2; ++p) w->player[p].kills_shown = static_cast<float>(w->player[p].entries_counted);
    if (w->stage_kind == kBonusStageKindBridge) {
      w->state = kBonusRopes;
      w->state_countdown = kBonusRopeFrames;
      w->rope_index = 0;
    } else {
      w->state = NextAfterCounting(w);
    }
  } else {
    w->state = NextAfterCounting(w);
  }
}

// States 1 and 4.
void CountEntries(BonusResultWork* w) {
  // Second half of the end after a skip: the previous step cleared skip and set this flag, so the
  // state changes one step later.
  if (w->skip_ended) {
    w->skip_ended = 0;
    EndCounting(w);
    return;
  }
  bool running = false;
  for (int p = 0; p < 2; ++p) {
    BonusResultPlayer& pl = w->player[p];
    if (!pl.took_part) continue;
    uint32_t due = Due(w, p);
    // Finished players are passed over; the state ends only when no player who took part has
    // anything left to count.
    if (pl.index >= due && pl.countdown <= 0) continue;
    running = true;
    // The countdown equals its length only on a round's first step, so an entry is added once. The
    // second test keeps the closing round from counting past the due number.
    if (pl.countdown == pl.length && pl.entries_counted < due) {
      pl.bonus_sum += Pounds(EntryWeight(w->state, p, pl.entries_counted));
      pl.entries_counted += 1;
      SoundPlay(pl.entries_counted == due ? kCueLastEntry : kCueEntry, 1.0f);
    }
    if (pl.countdown <= 0) {
      pl.kills_shown = static_cast<float>(pl.entries_counted);
      if (pl.index < due) {
        pl.countdown = pl.length;
        pl.index += 1;
        RestartPop();
      }
    } else {
      pl.countdown -= w->speed;
    }
    if (CountUpShown(&pl.shown_sum, pl.bonus_sum, &pl.step, w->skip != 0))
      SoundPlayOnVoice(kVoicePlayer1, kCueCountTick, 1.0f);
  }
  if (running) return;
  if (w->skip) {
    w->skip = 0;
    w->skip_ended = 1;
    return;
  }
  EndCounting(w);
}

// Presents the ropes in log order, then the ones the log does not name, which take the first
// unused row and icon value 2. If the log holds C then A, indices 0 to 3 show C, A, B, D. Logged
// ropes must come first, or an unlogged one could take their row. The shown flag makes a repeated
// call harmless.
void ShowRope(BonusResultWork*, int index) {
  if (index < 0 || index >= kBonusRopeCount || g_rope_shown[index]) return;
  g_rope_shown[index] = 1;
  if (static_cast<uint32_t>(index) < RopeCount()) {
    const RopeLogEntry& e = GetRopeLog()->entry[index];
    for (int r = 0; r < kBonusRopeCount; ++r) {
      if (kRopeTable[r].kind != e.rope) continue;
      g_rope_used[r] = 1;
      SetWorldIcon(index, kRopeTable[r].at, 0.9f, e.player ? 1 : 0, 0);
      return;
    }
    printf("BonusResult: rope %d of kind %d matches no rope\n", index, e.rope);
    return;
  }
  for (int r = 0; r < kBonusRopeCount; ++r) {
    if (g_rope_used[r]) continue;
    g_rope_used[r] = 1;
    SetWorldIcon(index, kRopeTable[r].at, 0.9f, 2, 0);
    return;
  }
}

// Credits the shooter apart from showing the icon, since credit comes when the rope's time is up.
// The counted flag stops Skip and StateRopes from crediting one rope twice.
void CountRope(BonusResultWork* w, int index) {
  if (index < 0 || index >= kBonusRopeCount || g_rope_counted[index]) return;
  g_rope_counted[index] = 1;
  if (static_cast<uint32_t>(index) >= RopeCount()) return;
  uint8_t p = GetRopeLog()->entry[index].player;
  if (p <= 1) w->player[p].ropes_shot += 1;
}

// The fallen are counted only after a cleared stage; otherwise the screen goes on as if there were
// none.
void EndRopes(BonusResultWork* w) { w->state = Cleared() ? kBonusFallenSetUp : NextAfterCounting(w); }

void StateRopes(BonusResultWork* w) {
  // Skip can move rope_index to the end when all ropes are in the log, so the end is tested here
  // as well as after the increment.
  if (w->rope_index >= kBonusRopeCount) {
    EndRopes(w);
    return;
  }
  // The countdown has its full value only on the rope's first step, which is when the icon
  // appears; the credit follows on the last.
  if (w->state_countdown == kBonusRopeFrames) ShowRope(w, w->rope_index);
  w->state_countdown -= 1;
  if (w->state_countdown > 0) return;
  CountRope(w, w->rope_index);
  w->rope_index += 1;
  w->state_countdown = kBonusRopeFrames;
  if (w->rope_index >= kBonusRopeCount) EndRopes(w);
}

// Rearms the per-entry counters for CountEntries. The bonus sum is left alone, so the fallen are
// added on top of the kills.
void StateFallenSetUp(BonusResultWork* w) {
  for (BonusResultPlayer& pl : w->player) {
    pl.countdown = pl.length = kBonusEntryFrames;
    pl.entries_counted = 0;
    pl.fallen_index = 0;
    pl.index = 0;
    pl.kills_shown = 0;
    // Must come after the ropes are credited, since the share depends on how many each player
    // shot.
    pl.fallen_due = BonusFallenShare(pl.ropes_shot, FallenCount());
  }
  w->skip = 0;
  w->state = kBonusFallen;
  RestartPop();
}

// Compares the two bonus sums. On a tie neither won flag is set, so StateAward later finds no
// winner and gives no item.
void StateVersus(BonusResultWork* w) {
  BonusResultPlayer* pl = w->player;
  if (pl[0].bonus_sum == pl[1].bonus_sum) {
    w->tie_countdown = kBonusTieFrames;
    SoundPlay(kCueTie, 1.0f);
    w->state = kBonusTie;
    return;
  }
  int p = pl[1].bonus_sum > pl[0].bonus_sum ? 1 : 0;
  pl[p].won = 1;
  pl[1 - p].won = 0;
  SoundPlayOnVoice(kVoiceAnnouncer, p == 0 ? kCueWinnerP1 : kCueWinnerP2, 1.0f);
  SoundPlay(kCueGradeShow, 1.0f);
  ResultItemsStartWinner(p);
  w->state_countdown = 60;
  w->state = kBonusWinner;
}

// Ends the totals count-up, whether it ran out or was skipped. shown_total is set outright because
// the steps lose the remainder: a bonus of 1000 adds 9 a step, 945 over 105 steps, and the missing
// 55 are filled in here.
void CompleteTotals(BonusResultWork* w) {
  for (BonusResultPlayer& pl : w->player) {
    if (!pl.took_part) continue;
    pl.running_total += pl.bonus_sum;
    pl.shown_total = pl.bonus_sum;
  }
  w->state_countdown = 0;
  w->state = kBonusAward;
}

void StateTotals(BonusResultWork* w) {
  if (w->state_countdown > 0) w->state_countdown -= 1;
  // The countdown starts at 120 and is lowered first, so values 119 to 106 add nothing, 105 to 1
  // add one part each, and 0 completes the total.
  if (w->state_countdown >= 1 && w->state_countdown <= 105) {
    for (BonusResultPlayer& pl : w->player) {
      if (!pl.took_part) continue;
      // Integer division: a bonus below 105 adds 0 on each step, makes no tick and appears whole
      // at the end.
      int64_t inc = pl.bonus_sum / 105;
      pl.shown_total += inc;
      if (inc != 0) SoundPlayOnVoice(kVoicePlayer1, kCueCountTick, 1.0f);
    }
  }
  if (w->state_countdown <= 0) CompleteTotals(w);
}

int FirstWinner(const BonusResultWork* w) {
  for (int p = 0; p < 2; ++p) {
    if (w->player[p].won) return p;
  }
  return -1;
}

// Stores the new totals, raises the appearance level by both players' bonuses and decides on the
// item. A player who took no part has a bonus of 0 from the set-up, so adding both is harmless.
void StateAward(BonusResultWork* w) {
  int64_t both = 0;
  for (int p = 0; p < 2; ++p) {
    if (w->player[p].took_part)
      gGameWork.player_stats[p].total_score = static_cast<float>(w->player[p].running_total);
    both += w->player[p].bonus_sum;
  }
  gGameWork.stage_progress.appearance_level += static_cast<uint32_t>(both);
  OfferNextStages();
  const ItemParam* items = GetItemParam();
  bool award = false;
  if (Cleared() && items != nullptr) {
    // With two players the versus winner gets the item whatever the count; a single player has to
    // reach the count set for this kind of stage.
    if (w->players_counted >= 2) {
      award = FirstWinner(w) >= 0;
    } else {
      int p = w->player[0].took_part ? 0 : 1;
      for (const auto& row : items->item_get_condition) {
        if (static_cast<int32_t>(row.stage_kind) != w->stage_kind) continue;
        // Kills and counted fallen together must reach the row's count: 8 kills and 3 fallen meet
        // a count of 11 but not 12.
        int64_t have = static_cast<int64_t>(w->player[p].kills_counted) + w->player[p].fallen_index;
        if (row.count <= have) {
          w->player[p].won = 1;
          award = true;
        }
        // Only the first row of the matching stage kind is judged, whether or not its count was
        // reached.
        break;
      }
    }
  }
  // Exit raises this count after the screen, so it is 0 here in the first bonus round and serves
  // as the index into item_get_stage.
  uint32_t round = gGameWork.stage_progress.bonus_stage_count;
  if (award && round >= 3) {
    // A won flag alone gives no item: the end hands out only what was awarded.
    printf("BonusResult: bonus round %u has no item\n", round);
    award = false;
  }
  // award can only be true when items is not null, so the lookup below relies on this return.
  if (!award) {
    w->state = kBonusNotice;
    return;
  }
  w->item_kind = static_cast<uint8_t>(items->item_get_stage[round]);
  w->awarded = 1;
  memset(g_award, 0, sizeof g_award);
  SpriteAnimStart(&g_award[0], &kAwardRows[0]);
  SpriteAnimStart(&g_award[1], &kAwardRows[1]);
  SoundPlay(kCueAward, 1.0f);
  w->state = kBonusAwardShow;
}

// With no stage left to select there is nothing to announce, and the screen ends without the
// notice.
void StateNotice(BonusResultWork* w) {
  if (!AnySelectableStage()) {
    w->state = kBonusDone;
    return;
  }
  SoundPlay(kCueNotice, 1.0f);
  w->ninth_stage = IsNinthStageDone() ? 1 : 0;
  // kBonusNoticeShow compares against these same two numbers to find its first step; change them
  // in both places.
  w->state_countdown = w->ninth_stage ? 140 : 120;
  w->state = kBonusNoticeShow;
}

// Hands the item to the winner's record. The awarded flag is required as well as a won flag,
// because the versus sets won even when the round has no item.
void StateDone(BonusResultWork* w) {
  int p = FirstWinner(w);
  const ItemParam* items = GetItemParam();
  if (w->awarded && Cleared() && p >= 0 && items != nullptr) {
    PlayerRecord& r = gGameWork.player[p];
    // Item kind 2 goes to record 3; other kinds go to the record numbered by previous_status. The
    // record number also selects the item_table row the two values come from.
    uint32_t record = w->item_kind == 2 ? 3u : r.previous_status;
    if (record < 4) {
      PlayerItemRecord& item = r.items[record];
      item.owned = 1;
      item.kind = w->item_kind;
      item.value[0] = items->item_table[record][0];
      item.value[1] = items->item_table[record][1];
    } else {
      printf("BonusResult: weapon %u has no item record\n", record);
    }
  }
  // Set even when no item was given, because Run waits for it before it leaves the screen.
  w->done = 1;
}

// Brings the current count to its final figures but, except in the totals, leaves the state as it
// is; the state's own step then finds nothing left and moves on. States without a case ignore the
// press.
void Skip(BonusResultWork* w) {
  switch (w->state) {
    case kBonusKills:
      for (int p = 0; p < 2; ++p) {
        BonusResultPlayer& pl = w->player[p];
        if (!pl.took_part) continue;
        uint32_t n = OtherCount(p);
        // The sum as counting it entry by entry would make it.
        int64_t sum = 0;
        for (uint32_t i = 0; i < n; ++i) sum += Pounds(gGameWork.player[p].play_log.other_log[i].weight);
        // Index at the due number and countdown at 0 is the finished condition CountEntries tests.
        pl.entries_counted = pl.index = n;
        pl.countdown = 0;
        pl.bonus_sum = pl.shown_sum = sum;
        pl.kills_shown = static_cast<float>(n);
      }
      break;
    case kBonusRopes: {
      int n = static_cast<int>(RopeCount());
      // Starts with the rope now on display, which usually has its icon and lacks only its credit.
      // With 3 logged ropes and rope_index 1, ropes 1 and 2 are settled and rope 3 still gets its
      // normal time.
      for (int i = w->rope_index; i < n; ++i) {
        ShowRope(w, i);
        CountRope(w, i);
      }
      if (w->rope_index < n) {
        w->rope_index = n;
        w->state_countdown = kBonusRopeFrames;
      }
      break;
    }
    case kBonusFallen:
      for (int p = 0; p < 2; ++p) {
        BonusResultPlayer& pl = w->player[p];
        if (!pl.took_part) continue;
        // Adds only the entries not yet counted, because bonus_sum already holds the kills and any
        // fallen counted before the press.
        for (uint32_t i = pl.entries_counted; i < pl.fallen_due; ++i) pl.bonus_sum += Pounds(EntryWeight(kBonusFallen, p, i));
        pl.entries_counted = pl.index = pl.fallen_due;
        pl.countdown = 0;
        pl.shown_sum = pl.bonus_sum;
        pl.kills_shown = static_cast<float>(pl.fallen_due);
      }
      break;
    case kBonusTotals:
      if (w->state_countdown > 0) CompleteTotals(w);
      break;
    default:
      break;
  }
}

// Where entry i of a player's icon list sits: six to a row.
void IconAt(const BonusResultWork* w, int p, uint32_t i, float* x, float* y) {
  *x = w->players_counted >= 2 ? 320.0f * p + 1 + (i % 6) * 48.0f : 135.0f + (i % 6) * 58.0f;
  *y = 93.0f + (i / 6) * 34.0f;
}

// A species past the last one with an icon is drawn with icon 0.
uint32_t IconOf(const KillLogEntry& e) { return e.species <= kSpeciesKingTRex ? e.species : 0; }

// The player's counted kills, then on the bridge from the fallen count on
// the fallen dinosaurs the player counted, in the same rows after them; the
// entry being counted pops in with the pop animator.
void DrawKillIcons(const BonusResultWork* w, int p) {
  constexpr float kIconScale = 0.5f;
  const BonusResultPlayer& pl = w->player[p];
  // Ordered comparisons on the state here and below rely on the state values following the order
  // of the screen.
  const bool fallen = w->stage_kind == kBonusStageKindBridge && w->state >= kBonusFallen;
  // entries_counted is reused for the fallen, so once the kills are over their number comes from
  // the copy in kills_counted.
  uint32_t kills = w->state <= kBonusKills ? pl.entries_counted : pl.kills_counted;
  if (kills > OtherCount(p)) kills = OtherCount(p);
  for (uint32_t i = 0; i < kills; ++i) {
    float x, y;
    IconAt(w, p, i, &x, &y);
    // While an entry's round runs, index still points at it; it moves on when the round ends, so
    // the pop plays on the newest icon alone.
    const bool current = w->state == kBonusKills && i == pl.index;
    DrawResultIcon(IconOf(gGameWork.player[p].play_log.other_log[i]), x, y, kIconScale,
                   current && g_pop.active ? &g_pop : nullptr);
  }
  if (!fallen) return;
  uint32_t n = pl.fallen_index < FallenCount() ? pl.fallen_index : FallenCount();
  for (uint32_t j = 0; j < n; ++j) {
    float x, y;
    // Continues the kills' grid: after 4 kills the first fallen takes slot 4 in the first row, and
    // the third takes slot 6, which starts the second row at y 127.
    IconAt(w, p, kills + j, &x, &y);
    const bool current = w->state == kBonusFallen && j == pl.index;
    DrawResultIcon(IconOf(GetBridgeFallenLog()->entry[j]), x, y, kIconScale,
                   current && g_pop.active ? &g_pop : nullptr);
  }
}

// The score panel: the shown sum while counting, sliding into the total
// panel in the totals count-up, the total panel raised from then on.
void DrawScorePanel(const BonusResultWork* w, int p) {
  const BonusResultPlayer& pl = w->player[p];
  const float centred = 320.0f - kResultCellsPanels[kCellStagePanel].w / 2.0f;
  const float x = w->players_counted >= 2 ? (p == 0 ? 20.0f : 332.0f) : centred;
  ResultScorePanel v = {};
  v.totals = w->state >= kBonusTotals;
  v.slide = w->state == kBonusTotals ? ResultTotalsSlide(w->state_countdown) : 1.0f;
  v.sum = pl.shown_sum;
  v.sum_colour = 0xFFFFFFFFu;
  if (pl.won) {
    if (const SpriteAnimator* a = ResultItemsWinnerAnimator()) v.sum_colour = SpriteAnimColour(a);
  }
  // During the count-up the running total lacks the bonus, so the shown part is added;
  // CompleteTotals then folds the bonus in, and adding it again would count it twice. With 5000
  // before, a bonus of 1000 and 90 shown, the panel has 5090 and 910 left.
  v.total = pl.running_total + (w->state == kBonusTotals ? pl.shown_total : 0);
  v.left = pl.bonus_sum - pl.shown_total;
  DrawResultScorePanel(x, 335, v);
}

struct BonusResultPhaseWork {
  TaskObject* screen;
};
// The phase's data lies in the slot's own work area, which is how Run gets the screen that
// BonusResultPhase created.
BonusResultPhaseWork* PhaseWork(SequenceSlot* s) { return reinterpret_cast<BonusResultPhaseWork*>(s->work); }

// Holds everything until both fades are over, then takes down the tasks, models, camera, textures,
// scene and sound before the stage select.
void Exit(SequenceSlot*) {
  if (FadeIsBusy(0) || FadeIsBusy(1)) return;
  gGameWork.stage_progress.bonus_stage_count += 1;
  ClearTaskGroup(kGroupSceneTasks);
  ClearInterstitialModels();  // the list named tasks of the cleared group
  SetCamera(nullptr);
  FreeSceneTextures();
  ReleaseScene();
  SoundStopVoice(kVoiceMusic);
  SoundUnloadSheet(kEndSheet);
  PhaseChange(StageSelectPhase, kPhaseStageSelect);
}

void Run(SequenceSlot* s) {
  TaskObject* screen = PhaseWork(s)->screen;
  // If the screen could not be created the pointer is null, and the phase goes straight to the
  // fade-out instead of waiting forever.
  if (screen != nullptr && !BonusResultScreenDone(screen)) {
    UpdateTaskGroup(kGroupSceneTasks);
    return;
  }
  for (int m = 0; m < 2; ++m) {
    FadeSetColor(0x000000FFu, m);
    FadeOut(30, m);
  }
  SetSequenceStep(Exit);
  UpdateTaskGroup(kGroupSceneTasks);
}

// Begins the fade-in and hands over to Run on an odd frame count; an even one is waited out.
void StartWait(SequenceSlot*) {
  if ((gGameWork.FrameCounter & 1) == 0) return;
  SetSequenceStep(Run);
  FadeIn(25, 0);
  FadeIn(25, 1);
}

}  // namespace

BonusKillLog* GetBridgeFallenLog() { return &gGameWork.play.fallen; }

// Each rope is worth a quarter of the fallen, rounded down: 3 ropes and 7 fallen give 5.25, so 5.
// Four ropes or more give all of them.
uint32_t BonusFallenShare(uint32_t ropes_shot, uint32_t fallen_count) {
  double share = ropes_shot * 0.25 * fallen_count;
  // Compared before the conversion, which a share beyond 32 bits would break.
  if (share >= fallen_count) return fallen_count;
  return static_cast<uint32_t>(share);
}

BonusResultWork* GetBonusResultWork(TaskObject* task) { return SceneTaskWork<BonusResultWork>(task); }
bool BonusResultScreenDone(TaskObject* task) { return task && GetBonusResultWork(task)->done; }

// Only the init is installed here; it runs as the task's first update, and a null return means the
// task group was full.
TaskObject* CreateBonusResultScreen() {
  TaskObject* t = CreateTask(kGroupSceneTasks, kSceneKindBonusResult);
  if (t == nullptr) {
    printf("CreateBonusResultScreen: scene task group full\n");
    return nullptr;
  }
  SetTaskUpdate(t, BonusResultScreenInit);
  return t;
}

void BonusResultScreenInit(TaskObject* task) {
  BonusResultWork* w = GetBonusResultWork(task);
  memset(w, 0, sizeof *w);
  // These arrays and animators outlive the task, so they are cleared by hand or the last bonus
  // round's ropes and sprites would carry over.
  memset(g_rope_shown, 0, sizeof g_rope_shown);
  memset(g_rope_used, 0, sizeof g_rope_used);
  memset(g_rope_counted, 0, sizeof g_rope_counted);
  memset(g_award, 0, sizeof g_award);
  memset(&g_pop, 0, sizeof g_pop);
  for (int p = 0; p < 2; ++p) {
    // Players whose stage was not counted stay zeroed with took_part 0, and the counting, totals
    // and drawing pass them by.
    if (!gGameWork.play.head.stage_counted[p]) continue;
    w->player[p].took_part = 1;
    w->player[p].running_total = TruncToInt(gGameWork.player_stats[p].total_score);
    w->players_counted += 1;
  }
  const StageParams* params = CurrentStageParams();
  w->stage_kind = params != nullptr ? params->stage_kind : 0;
  ClearWorldIcons();
  ClearInterstitialModels();
  if (w->stage_kind == kBonusStageKindBridge) {
    // Static so that the record outlives this call; Exit sets the camera back to null.
    static CameraRecord camera;
    ResultUseModelCamera(&camera, kBridgeCameraFov, 2.0f, 40.0f);
    CreateBridgeModel(kBridgeModelAt, kBridgeModelYaw, 1.0f);
  }
  w->speed = 1;
  w->state = kBonusSetUp;
  MenuBackgroundInit();
  ResultItemsStartShine();
  task->visible = 1;
  SoundPlayOnVoice(kVoiceAnnouncer, kCueOpen, 1.0f);
  // Replaces this init as the task's update, so the set-up runs once.
  SetTaskUpdate(task, BonusResultScreenUpdate);
  SetTaskDraw(task, BonusResultScreenDraw);
}

// The button test is kept out of BonusResultStep, which takes the press as an argument.
void BonusResultScreenUpdate(TaskObject* task) { BonusResultStep(task, AnyStartPressed()); }

// One frame of the screen: the animators advance, then the state, and a skip press comes last, so
// it acts on the state just entered.
void BonusResultStep(TaskObject* task, bool skip_pressed) {
  BonusResultWork* w = GetBonusResultWork(task);
  if (w->stage_kind == kBonusStageKindBridge) AgeWorldIcons();
  MenuBackgroundUpdate();
  for (SpriteAnimator& a : g_award) {
    if (a.active) SpriteAnimStep(&a);
  }
  if (g_pop.active) SpriteAnimStep(&g_pop);
  switch (w->state) {
    case kBonusSetUp:
      for (BonusResultPlayer& pl : w->player) {
        pl.countdown = pl.length = kBonusEntryFrames;
        pl.index = 0;
      }
      RestartPop();
      w->state = kBonusKills;
      break;
    case kBonusKills: {
      CountEntries(w);
      if (w->state != kBonusKills)
        for (BonusResultPlayer& pl : w->player) pl.kills_counted = pl.entries_counted;
      break;
    }
    case kBonusRopes: StateRopes(w); break;
    case kBonusFallenSetUp: StateFallenSetUp(w); break;
    case kBonusFallen: {
      CountEntries(w);
      // Keeps the fallen icons and the award's count in step with the counting, including on the
      // step that leaves this state.
      for (BonusResultPlayer& pl : w->player) pl.fallen_index = pl.entries_counted;
      break;
    }
    case kBonusVersus: StateVersus(w); break;
    case kBonusWinner:
      if (--w->state_countdown <= 0) w->state = kBonusTotalsSetUp;
      break;
    case kBonusTie:
      if (w->tie_countdown > 0) w->tie_countdown -= 1;
      if (w->tie_countdown <= 0) w->state = kBonusTotalsSetUp;
      break;
    case kBonusTotalsSetUp:
      w->state_countdown = 120;
      w->skip = 0;
      w->state = kBonusTotals;
      break;
    case kBonusTotals: StateTotals(w); break;
    case kBonusAward: StateAward(w); break;
    case kBonusAwardShow:
      if (!g_award[0].active) {
        SpriteAnimStart(&g_award[2], &kAwardRows[2]);
        w->state = kBonusAwardEnd;
      }
      break;
    case kBonusAwardEnd:
      if (!g_award[2].active) w->state = kBonusNotice;
      break;
    case kBonusNotice: StateNotice(w); break;
    case kBonusNoticeShow:
      // True only on the state's first step, before the countdown is lowered, so the notice starts
      // once.
      if (w->state_countdown == (w->ninth_stage ? 140 : 120)) ResultItemsStartNotice(1);
      if (w->state_countdown > 0) w->state_countdown -= 1;
      if (w->state_countdown <= 0) w->state = kBonusDone;
      break;
    case kBonusDone:
      // The state is never left, so the done flag keeps the item from being handed out again while
      // the screen lingers.
      if (!w->done) StateDone(w);
      break;
    default:
      break;
  }
  // The flag blocks further presses until the counting ends or a set-up state clears it.
  if (skip_pressed && !w->skip) {
    w->skip = 1;
    Skip(w);
  }
}

// Draws the whole picture once for each of the two screens. On the bridge the models go between
// two 2D passes, over the background and under the frame and panels.
void BonusResultScreenDraw(TaskObject* task) {
  const BonusResultWork* w = GetBonusResultWork(task);
  for (int m = 0; m < 2; ++m) {
    ResultBegin2D(m);
    MenuBackgroundDraw();
    if (w->stage_kind == kBonusStageKindBridge) {
      ResultBegin3D();
      DrawBridgeModels(m);
      ResultBegin2D(m);
    }
    DrawResultCell(kAtlasPanels, kCellScreenFrame, 0, 0, 0xFFFFFFFFu, kScreenFrameScale, kScreenFrameScale);
    ResultItemsDrawShine();
    if (w->stage_kind == kBonusStageKindBridge) DrawWorldIcons();
    DrawResultCell(kAtlasPanels, kCellTopBand, 0, 43, 0xFFFFFFFFu, 1.0f, 0.5f);
    for (int p = 0; p < 2; ++p) {
      if (!w->player[p].took_part) continue;
      DrawKillIcons(w, p);
      DrawScorePanel(w, p);
    }
    for (const SpriteAnimator& a : g_award) {
      if (!a.active || a.desc == nullptr) continue;
      DrawResultCellCentred(kAtlasResult, a.cell, a.x, a.y, SpriteAnimColour(&a));
    }
    if (w->state == kBonusTie) {
      float c = static_cast<float>(w->tie_countdown);
      // The countdown falls, so high values are the fade-in and low ones the fade-out: 110 and 10
      // both give an alpha of 0.5, and 20 to 100 is fully opaque.
      float alpha = c < 20 ? c / 20.0f : c > 100 ? 1.0f - (c - 100) / 20.0f : 1.0f;
      DrawResultCell(kAtlasTie, kCellTie, 166, 186, ResultAlpha(alpha));
    }
    ResultItemsDrawWinner();
    ResultItemsDraw(1);
  }
  ShowIdlePlayerPromptsB();
}

void BonusResultPhase(SequenceSlot* s) {
  LoadScene("bonus_title");
  // Old scene tasks have to go before the result screen is created in the same group.
  ClearTaskGroup(kGroupSceneTasks);
  SetBothBgColours(0x808080FFu);
  for (int m = 0; m < 2; ++m) FadeSetColor(0xFFFFFFFFu, m);
  CreateResultSpriteItems();
  PhaseWork(s)->screen = CreateBonusResultScreen();
  SoundLoadSheet(kEndSheet, "sound/end.csf");
  LoadTextureList("lua/texture/texture_list_result.lua");
  SoundPlayOnVoice(kVoiceMusic, kCueJingle, 1.0f);
  SetSequenceStep(StartWait);
}
