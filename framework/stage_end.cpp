/*
 * Decides when a stage is over and carries out the stop, bonus and presentation that follow.
 * StageEndJudge finds the current stage kind in a table and runs either one check or an ordered
 * pair of tests over the clock, walker, enemies, props and kill lists. The egg test also advances
 * counters in g_judge, so the judgement has to run once per frame of play, with StageEndReset
 * called before the stage begins. Once the caller has stored a result in the game-play head, the
 * tests no longer run.
 */
#include "framework/stage_end.h"

#include <cstring>

#include "effect/cut_in.h"
#include "effect/entry_links.h"
#include "effect/hud.h"
#include "enemy/egg.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_spawn.h"
#include "framework/enemy_param.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/camera_object.h"
#include "render/world_props.h"
#include "sound/game_sound.h"
#include "sound/sound_manager.h"

namespace {
enum {
  kCueAllDownVoice = 1056,
  kCueAllDown = 1797,
  kHudFadeFrames = 25,
  kResultCutInFrames = 240,
  kCutInResultFlags = kCutInHold,
};

struct JudgeWork {
  uint32_t egg_carried[kPropPoolSize];
  BonusJudgeFlags bonus;
};
JudgeWork g_judge;

GamePlayStateHead& Head() { return gGameWork.play.head; }

// A missing walker counts as still having rounds, so its absence alone neither ends a hunt nor
// fails the bridge.
bool WalkerOutOfRounds() {
  const PlayerWalker* w = GetPlayerWalker();
  return w != nullptr && w->out_of_rounds != 0;
}

// Without stage parameters the target is 0, which any kill count meets.
int32_t HuntClearKills() {
  const StageParams* p = CurrentStageParams();
  return p != nullptr ? p->stage_tree_hunting_clear_kill_num : 0;
}

// Hunting goes on while time is left and someone still has rounds.
bool HuntStillRunning() { return IsTimeLeft() && !WalkerOutOfRounds(); }

// The order settles ties within a frame: all down beats a clear, and a clear beats empty guns or
// time over, so the last target felled with the last round still clears the stage.
uint8_t NormalStageCheck() {
  const PlayerWalker* w = GetPlayerWalker();
  if (w == nullptr || w->task.group_byte1 != 0) return kEndAllDown;
  if (Head().main_targets_left == 0) return kEndCleared;
  if (w->out_of_rounds != 0) return kEndOutOfRounds;
  if (!IsTimeLeft()) return kEndTimeOver;
  return kEndPlayOn;
}

// Counts one more frame for each active egg being carried. A counter is not reset when the egg is
// put down, so separate carries add up: 40 frames and later 21 make 61, which is over the limit of
// 60.
bool EggBonusFailed() {
  // The stage object count comes from the stage file: never past the pool.
  uint32_t n = StageObjCount();
  if (n > kPropPoolSize) n = kPropPoolSize;
  bool failed = false;
  for (uint32_t i = 0; i < n; ++i) {
    TaskObject* o = TaskGroupObject(kGroupProps, i);
    if (o == nullptr || !o->active || o->kind != 0) continue;
    const EggWork* egg = reinterpret_cast<const EggWork*>(o);
    if (egg->type != 0 || o->group_byte2 != kEggCarried) continue;
    g_judge.egg_carried[i] += 1;
    // The loop runs on after a failure so that the remaining eggs get their frame counted too.
    if (g_judge.egg_carried[i] > kEggCarryLimitFrames) failed = true;
  }
  return failed;
}

// Running out of time is a win here, as long as the eggs stayed untouched; 30 kills win sooner.
bool EggBonusCleared() {
  if (!g_judge.bonus.clearable) return false;
  return !IsTimeLeft() || StageKills() >= kEggStageClearKills;
}

// An empty field clears the hunt whatever the kill count. Otherwise the kills are compared with
// the target only once time or rounds have run out.
bool HuntBonusCleared() {
  if (EnemyCountActive() == 0) return true;
  if (HuntStillRunning()) return false;
  return static_cast<int64_t>(StageKills()) >= HuntClearKills();
}

bool HuntBonusFailed() {
  if (EnemyCountActive() == 0 || HuntStillRunning()) return false;
  return static_cast<int64_t>(StageKills()) < HuntClearKills();
}

bool BridgeBonusCleared() { return IsBridgeEndDone() != 0; }

bool BridgeBonusFailed() {
  // With the last rope cut the stage can no longer fail; it plays on until the bridge end is done.
  if (CountBridgeRopesLeft() == 0) return false;
  return g_judge.bonus.bridge_reached != 0 || !IsPlayerAlive(0) || !IsPlayerAlive(1) || WalkerOutOfRounds() ||
         !IsTimeLeft();
}

// A bonus kind's pair of tests, in the order the kind asks them.
struct BonusTest {
  bool (*test)();
  uint8_t result;
};
struct StageKindRow {
  int32_t kind;
  uint8_t (*check)();  // normal stages
  BonusTest tests[2];
};
// The first test that holds gives the result, so an egg failure wins over a clear in the same
// frame, while hunt and bridge ask for the clear first.
const StageKindRow kStageKinds[] = {
    {kStageNormal, NormalStageCheck, {}},
    {kStageEggBonus, nullptr, {{EggBonusFailed, kEndBonusFailed}, {EggBonusCleared, kEndCleared}}},
    {kStageHuntBonus, nullptr, {{HuntBonusCleared, kEndCleared}, {HuntBonusFailed, kEndBonusFailed}}},
    {kStageBridgeBonus, nullptr, {{BridgeBonusCleared, kEndCleared}, {BridgeBonusFailed, kEndBonusFailed}}},
};

// The -1 for missing parameters matches no table row, so the judgement stays at play on and no
// clear bonus is paid.
int32_t CurrentStageKind() {
  const StageParams* p = CurrentStageParams();
  return p != nullptr ? p->stage_kind : -1;
}
}  // namespace

BonusJudgeFlags* GetBonusJudgeFlags() { return &g_judge.bonus; }

// This leaves clearable at 0, so the egg stage can only be cleared if the flag is set after the
// reset.
void StageEndReset() { memset(&g_judge, 0, sizeof g_judge); }

uint32_t EggCarriedFrames(uint32_t slot) { return slot < kPropPoolSize ? g_judge.egg_carried[slot] : 0; }

uint32_t StageKills() {
  uint32_t n = 0;
  for (int list = 0; list < 2; ++list) {
    const KillOrderList* k = GetKillOrderList(list);
    if (k != nullptr) n += k->count;
  }
  return n;
}

uint8_t StageEndJudge() {
  if (Head().end_result != kEndPlayOn) return Head().end_result;
  const int32_t kind = CurrentStageKind();
  for (const StageKindRow& row : kStageKinds) {
    if (row.kind != kind) continue;
    if (row.check != nullptr) return row.check();
    for (const BonusTest& t : row.tests)
      if (t.test()) return t.result;
    return kEndPlayOn;
  }
  return kEndPlayOn;
}

void StageEndStop() {
  // Time stops before the walker is looked up, so it stops even when there is none.
  SetGamePlayFlag(0);
  PlayerWalker* w = GetPlayerWalker();
  if (w == nullptr) return;
  if (w->touch_mode != kTouchRing) {
    SetCameraFreeLook(1);
    w->touch_mode = kTouchWalkEnded;
  }
  const float length = w->route.length;
  w->route.count = 0;
  w->route_shown = 0;
  w->touch_lock_id = -1;
  EnemyClearTouchLock();
  SetWalkerState(w, kWalkerWait);
  AddWalkDistance(static_cast<uint32_t>(length));
}

void AddClearBonus() {
  if (CurrentStageKind() != kStageNormal) return;
  // With the banner ending at frame 300 and the clear at frame 2100, each counted player gets
  // 1800.
  const uint32_t frames = Head().frames - Head().banner_end_frame;
  for (int p = 0; p < 2; ++p) {
    const uint32_t state = gGameWork.player[p].entry_state;
    if ((state == kEntryPlaying || state == kEntryCountdown) && Head().stage_counted[p]) AddPlayerBonus(p, frames);
  }
}

void StageEndPresentation(uint8_t result) {
  TaskObject* cut_in = gGameWork.play.objects.cut_in;
  switch (result) {
    case kEndAllDown:
      HudFadeOut(kHudFadeFrames);
      SoundPlayOnVoice(kVoiceAnnouncer, kCueAllDownVoice, 1.0f);
      SoundPlay(kCueAllDown, 1.0f);
      break;
    case kEndBonusFailed: CutInStart(cut_in, 2, kCutInResultFlags, kResultCutInFrames); break;
    case kEndTimeOver: CutInStart(cut_in, 4, kCutInResultFlags, kResultCutInFrames); break;
    case kEndOutOfRounds: CutInStart(cut_in, 3, kCutInResultFlags, kResultCutInFrames); break;
    case kEndCleared: {
      const int32_t kind = CurrentStageKind();
      if (kind == kStageNormal) CutInStart(cut_in, 1, kCutInResultFlags, kResultCutInFrames);
      else if (kind >= kStageEggBonus && kind <= kStageBridgeBonus)
        CutInStart(cut_in, 7, kCutInResultFlags, kResultCutInFrames);
      break;
    }
    default: break;
  }
  // The request is skipped while a jingle is busy, so a running one is not asked for again.
  if (JingleIsIdle()) JingleRequest();
}

void StageEndHookBonusFailed() {}
void StageEndHookTimeOver() {}
void StageEndHookOutOfRounds() {}
