/*
 * Runs a bonus stage as a chain of sequence steps: begin, a ten-frame wait, the start, which loads
 * the timetable and creates the first enemies, then one stage step per frame until the exit leads
 * to the result phase. A stage step judges the stage until a result stands, then walks through the
 * end sub-states, while the egg waves or the bridge keep running beside it. The steps share
 * g_bonus, which BonusStageBegin clears first, and the spawn order must be built before an enemy
 * can be created. BonusStageExit frees the timetable and restores the players' status.
 */
#include "framework/bonus_stage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cabinet/debug_start_menu.h"
#include "effect/cut_in.h"
#include "effect/hud.h"
#include "effect/world_icon.h"
#include "enemy/egg.h"
#include "enemy/kind_veloci.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_spawn.h"
#include "enemy/enemy_work.h"
#include "framework/bitset.h"
#include "framework/boot.h"
#include "framework/datafile.h"
#include "framework/enemy_param.h"
#include "framework/fade.h"
#include "framework/game_param.h"
#include "framework/game_start.h"
#include "framework/game_play.h"
#include "framework/game_work.h"
#include "framework/stage_end.h"
#include "framework/lua_runner.h"
#include "framework/param_reader.h"
#include "framework/player_walker.h"
#include "framework/sequence.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "framework/walker_query.h"
#include "framework/weapon.h"
#include "render/camera_object.h"
#include "render/world_props.h"
#include "screen/bonus_result.h"
#include "screen/phases.h"
#include "sound/game_sound.h"
#include "sound/sound_area.h"

namespace {

enum StageKind : int32_t { kKindNormal = 0, kKindEgg = 1, kKindHunt = 2, kKindBridge = 3 };
enum Result : uint8_t { kResultAllDown = 1, kResultFailed = 2, kResultCleared = 5 };
enum {
  kStartWaitFrames = 10,
  kFadeFrames = 30,
  kEndFadeFrames = 25,
  kAllDownWait = 240,
  kSpecialSpawn = 2,         // spawn type of the pool's placements
  kBridgeGround = 0x100,     // surface group of the bridge's planks
  kActionDying = 7,
  kVelociJump = 13,
  kVelociShake = 15,
  kFallDelayBase = 5,
  kFallDelayRange = 25,
  kNoLifeLoss = 5,           // the walker's DebugSwitches bit: no lives lost
  kCutInPresent = 2,         // cut-in flags of the end presentation
  kCutInLength = 240,
};
constexpr float kReachDistance = 7.0f;

BonusStageState g_bonus;

GamePlayStateHead& Head() { return gGameWork.play.head; }

int32_t StageKindNow() {
  const StageParams* s = CurrentStageParams();
  return s != nullptr ? s->stage_kind : kKindNormal;
}


bool Playing(int p) { return (gGameWork.player[p].flags & kPlayerPlaying) != 0; }


// The row's walk point for the egg stage: the timetable row before the
// current index, (0, 0) without one.
void SetWalkPoint(EnemyWork* e) {
  e->bonus_walk_x = 0.0f;
  e->bonus_walk_z = 0.0f;
  // The index already points past the row in force, so it may equal the length: with 3 rows and
  // index 3, row 2 is used.
  if (g_bonus.timetable == nullptr || g_bonus.timetable_index == 0 ||
      g_bonus.timetable_index > g_bonus.timetable_length)
    return;
  const BonusTimetableRow& row = g_bonus.timetable[g_bonus.timetable_index - 1];
  e->bonus_walk_x = row.x;
  e->bonus_walk_z = row.z;
}

void CreateEnemies(uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (BonusCreateNextEnemy() == nullptr) return;
}

uint32_t ClampCount(int32_t count, uint32_t row) {
  if (count >= 0 && count <= static_cast<int32_t>(kEnemyPoolSize)) return static_cast<uint32_t>(count);
  printf("BonusStageEnemies: timetable row %u: enemy count %d outside 0 to %u\n", row, count, kEnemyPoolSize);
  return count < 0 ? 0 : kEnemyPoolSize;
}

// Step 1 of the start: the stage kind's timetable (none when the file is
// missing or its first row is negative).
void LoadTimetable(int32_t kind) {
  char path[64];
  snprintf(path, sizeof path, "lua/stage/bonus_%02d/enemy_param.lua", kind);
  if (DataFileSize(path) <= 0) {
    printf("BonusStageEnemies: %s missing, no timetable\n", path);
    return;
  }
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, "lua/common_lua/common_def.lua") != 0) return;
  if (LuaRunDataFile(&L, 1, "%s", path) != 0) return;
  const uint32_t rows = LuaCountRows(L, "bonus_stage_enemy_num_list", kParamInt32, kLuaListMax);
  if (rows > 0) {
    g_bonus.timetable = static_cast<BonusTimetableRow*>(MemAlloc(sizeof(BonusTimetableRow) * rows));
    if (g_bonus.timetable == nullptr) printf("BonusStageEnemies: no memory for %u timetable rows\n", rows);
  }
  if (g_bonus.timetable != nullptr) {
    memset(g_bonus.timetable, 0, sizeof(BonusTimetableRow) * rows);
    for (uint32_t r = 0; r < rows; ++r) {
      BonusTimetableRow* row = &g_bonus.timetable[r];
      // The slots tell the reader which fields to fill. For kinds other than the egg stage the x
      // slot is turned into the end mark, so x and z keep the 0 from the memset.
      LuaFieldSlot slots[] = {{&row->frame, kParamInt32, 0},
                              {&row->enemy_count, kParamInt32, 0},
                              {&row->x, kParamFloat, 0},
                              {&row->z, kParamFloat, 0},
                              {nullptr, 0, 0}};
      // The walk point is the egg stage's only.
      if (kind != kKindEgg) slots[2] = LuaFieldSlot{nullptr, 0, 0};
      LuaReadRecordList(L, "bonus_stage_enemy_num_list", slots, static_cast<int>(r));
    }
    g_bonus.timetable_length = rows;
    // The first row applies at once, whatever its frame says, and index 1 makes BonusEggWaves wait
    // for the second.
    SetStageEnemyActiveCount(ClampCount(g_bonus.timetable[0].enemy_count, 0));
    g_bonus.timetable_index = 1;
  }
  LuaStateClose(&L);
}

// Steps 2 and 3: the special placements, then a permutation of them and
// random picks with repeats up to n entries. No special placement leaves
// the order empty.
void BuildSpawnOrder(uint32_t n) {
  int8_t pool[kBonusOrderSize];
  uint32_t size = 0;
  const uint32_t rows = StageEnemyRows();
  for (uint32_t i = 0; i < rows && size < n; ++i) {
    const EnemyPlacement* row = StageEnemyRow(i);
    if (row == nullptr || row->spawn_type != kSpecialSpawn) continue;
    // The order stores row numbers as int8_t, with -1 for an empty entry, so rows above 127 cannot
    // be kept.
    if (i > INT8_MAX) {
      printf("BonusStageEnemies: placement row %u beyond the spawn order's reach\n", i);
      break;
    }
    pool[size++] = static_cast<int8_t>(i);
  }
  g_bonus.pool_size = size;
  // Set to n even for an empty pool. The entries then keep the -1 from BonusStateClear, at which
  // BonusCreateNextEnemy stops.
  g_bonus.order_filled = n;
  if (size == 0) {
    printf("BonusStageEnemies: no placement of spawn type 2, no enemies\n");
    return;
  }
  // Draws until the pick is new. This ends because the pool's rows differ and fewer than size are
  // used up. Pool {3, 5, 9} with n = 5 may give 9, 3, 5 and then two free picks such as 5, 5.
  for (uint32_t k = 0; k < size; ++k) {
    for (;;) {
      const int8_t pick = pool[static_cast<uint32_t>(rand()) % size];
      bool used = false;
      for (uint32_t j = 0; j < k; ++j) used = used || g_bonus.spawn_order[j] == pick;
      if (used) continue;
      g_bonus.spawn_order[k] = pick;
      break;
    }
  }
  for (uint32_t k = size; k < n; ++k) g_bonus.spawn_order[k] = pool[static_cast<uint32_t>(rand()) % size];
}

bool IsVeloci(const EnemyWork* e) { return e->task.active && e->task.visible && e->kind == kEnemyVeloci; }

float DistanceToWalker(const EnemyWork* e) {
  const zvVec w = GetWalkerPosition();
  const float dx = e->task.position.x - w.x, dy = e->task.position.y - w.y, dz = e->task.position.z - w.z;
  return sqrtf(dx * dx + dy * dy + dz * dz);
}

// Marked first, so that BonusBridgeStep drops it only once. The sound count is reset before the
// falls start, which gives this fall its ten calls.
void DropBridge() {
  g_bonus.bridge_down = 1;
  SetGamePlayFlag(0);
  DisablePlayerTriggers();
  HideBridge();
  VelociResetSoundCount();
  const uint32_t n = EnemyScanCount();
  for (uint32_t i = 0; i < n; ++i) {
    EnemyWork* e = EnemySlot(i);
    if (e == nullptr || !IsVeloci(e)) continue;
    const uint8_t action = EnemyAction(e);
    bool log = action != kActionDying;
    // One in mid-jump is taken only when the planks are under it, and BridgeFall holds its fall
    // back until the jump is over. A dying one falls as well but isn't logged as a kill.
    if (action == kVelociJump) {
      if (!CheckGroundAttrUnder(&e->task, kBridgeGround)) continue;
      log = true;
    }
    if (log) LogBonusKill(GetBridgeFallenLog(), e);
    // Delays from 5 to 29 frames, so that the calls don't all come together.
    VelociStartBridgeFall(e, rand() % kFallDelayRange + kFallDelayBase);
  }
  WalkerHold(1);
}

// Called on each frame of the base's fall, so those already shaking are passed over and not
// restarted. The reset lets the first one of this frame start anywhere; the ones after it are
// drawn apart from each other.
void ShakeOnBridge() {
  VelociResetShakeFrame();
  const uint32_t n = EnemyScanCount();
  for (uint32_t i = 0; i < n; ++i) {
    EnemyWork* e = EnemySlot(i);
    if (e == nullptr || !IsVeloci(e)) continue;
    const uint8_t action = EnemyAction(e);
    if (action == kVelociJump || action == kVelociShake || action == kActionDying) continue;
    if (CheckGroundAttrUnder(&e->task, kBridgeGround)) EnemyChangeActionIfNew(e, kVelociShake);
  }
}

// Runs in two stages: the first live Velociraptor nearer than 7 locks the triggers and starts the
// countdown, and the countdown's end sets bridge_reached, which BonusStageStep hands to the judge
// on the next frame. An offset of (3, 2, 6) is exactly 7 long and does not count yet.
void ReachTimer() {
  if (g_bonus.bridge_reached) return;
  if (g_bonus.reach_timer > 0) {
    if (--g_bonus.reach_timer == 0) g_bonus.bridge_reached = 1;
    return;
  }
  const uint32_t n = EnemyScanCount();
  for (uint32_t i = 0; i < n; ++i) {
    EnemyWork* e = EnemySlot(i);
    if (e == nullptr || !IsVeloci(e) || EnemyDead(e)) continue;
    if (DistanceToWalker(e) >= kReachDistance) continue;
    DisablePlayerTriggers();
    g_bonus.reach_timer = kBonusReachFrames;
    return;
  }
}

// An end sub-state's wait on a jingle, a cut-in or a fade: true once it is
// over, or once the wait has lasted kBonusEndWaitBound frames (logged).
bool EndWaitOver(bool idle, const char* what) {
  // The counter goes back to 0 on both ways out, because the next sub-state shares it. The bound
  // keeps a jingle or fade that doesn't finish from holding up the stage.
  if (idle) {
    g_bonus.end_wait_frames = 0;
    return true;
  }
  if (++g_bonus.end_wait_frames < kBonusEndWaitBound) return false;
  printf("BonusStageStep: end sub-state %u gave up waiting for %s after %u frames\n", g_bonus.end_substate, what,
         g_bonus.end_wait_frames);
  g_bonus.end_wait_frames = 0;
  return true;
}

void FadeOutBoth() {
  FadeOut(kEndFadeFrames, 0);
  FadeOut(kEndFadeFrames, 1);
}

// Result 1 goes through sub-states 1, 2 and 4, the others through 3 and 4. The wait or the
// presentation is started here once, and the later handlers wait for it.
void EndFirst() {
  const uint8_t result = Head().end_result;
  StageEndStop();
  WalkerHold(1);
  // The result hooks of 2, 3 and 4 do nothing; the clear bonus is booked on
  // normal stages only.
  if (result == kResultAllDown) {
    Head().end_wait = kAllDownWait;
    g_bonus.end_substate = 1;
    return;
  }
  StageEndPresentation(result);
  g_bonus.end_substate = 3;
}

void EndAllDownWait() {
  if (Head().end_wait > 0) Head().end_wait -= 1;
  if (Head().end_wait == 0) g_bonus.end_substate = 2;
}

void EndJingleFade() {
  if (!EndWaitOver(JingleIsIdle(), "the jingle")) return;
  FadeOutBoth();
  g_bonus.end_substate = 4;
}

void EndCutInFade() {
  TaskObject* cut_in = StageCutInTask();
  // No cut-in counts as finished, so only the jingle is left to wait for.
  const bool near_end = cut_in == nullptr || CutInNearEnd(cut_in) != 0;
  if (!EndWaitOver(near_end && JingleIsIdle(), "the cut-in and the jingle")) return;
  FadeSetColor(0xffffffffu, 0);
  FadeSetColor(0xffffffffu, 1);
  FadeOutBoth();
  g_bonus.end_substate = 4;
}

void EndLeave() {
  if (!EndWaitOver(!FadeIsBusy(0) && !FadeIsBusy(1), "the fades")) return;
  SetSequenceStep(BonusStageExit);
}

using EndHandler = void (*)();
// Indexed by end_substate, so the order here is what the numbers set in the handlers mean.
const EndHandler kEndHandlers[] = {EndFirst, EndAllDownWait, EndJingleFade, EndCutInFade, EndLeave};

}  // namespace

void BonusLoadTimetable(int32_t kind) { LoadTimetable(kind); }

const BonusStageState* GetBonusStageState() { return &g_bonus; }

// The timetable is freed before the memset wipes its pointer. Filling the order with -1 marks each
// entry empty until BuildSpawnOrder writes it.
void BonusStateClear() {
  MemFree(g_bonus.timetable);
  memset(&g_bonus, 0, sizeof g_bonus);
  g_bonus.clearable = 1;
  memset(g_bonus.spawn_order, -1, sizeof g_bonus.spawn_order);
}

void BonusStageBegin(SequenceSlot*) {
  SeedRandomNow();
  memset(&gGameWork.play, 0, sizeof gGameWork.play);
  const int32_t weapon = BonusWeaponForStage();
  if (weapon < 0) printf("BonusStageBegin: no bonus weapon for stage %d\n", gGameWork.stage_progress.current_stage);
  for (int p = 0; p < 2; ++p)
    if (Playing(p) && weapon >= 0) PushPlayerStatus(&gGameWork.player[p], static_cast<uint8_t>(weapon));
  BonusStateClear();
  GameSetup();
  if (StageKindNow() == kKindBridge) {
    // Held for the whole bridge stage; BonusStageExit takes the bit back.
    BitSetOn(DebugSwitches, kNoLifeLoss);
    CreateRopeBridge();
    ClearWorldIcons();
  }
  SetSequenceStep(BonusStartWait);
}

void BonusStartWait(SequenceSlot*) {
  Head().frames += 1;
  // Tested for equality, so the phase change and fades are asked for once, on the tenth frame.
  if (Head().frames != kStartWaitFrames) return;
  PhaseChange(BonusStageStartPhase, kPhaseBonusStageStart);
  FadeIn(kFadeFrames, 0);
  FadeIn(kFadeFrames, 1);
}

void BonusStageStart(SequenceSlot*) {
  const int32_t kind = StageKindNow();
  if (kind >= kKindEgg && kind <= kKindBridge) BonusStageEnemies(kBonusOrderFilled);
  FadeIn(kFadeFrames, 0);
  FadeIn(kFadeFrames, 1);
  SetSequenceStep(BonusStageStep);
}

void BonusStageEnemies(uint32_t order_size) {
  const uint32_t cap = kBonusOrderSize;
  const uint32_t n = order_size < cap ? order_size : cap;
  const int32_t kind = StageKindNow();
  // Order matters: the timetable's first row may set the enemy count that CreateEnemies is given,
  // and creating takes its rows from the spawn order.
  if (kind >= kKindEgg && kind <= kKindBridge) LoadTimetable(kind);
  BuildSpawnOrder(n);
  CreateEnemies(StageEnemyCount());
  WalkerSetTargetNumber();
  ResetStageLogs();
}

EnemyWork* BonusCreateNextEnemy() {
  if (g_bonus.next_order >= g_bonus.order_filled || g_bonus.next_order >= kBonusOrderSize) return nullptr;
  const int8_t index = g_bonus.spawn_order[g_bonus.next_order];
  if (index < 0) return nullptr;
  // Advanced before the creation, so an entry is used up even when the pool is full.
  g_bonus.next_order += 1;
  EnemyWork* e = EnemyCreate(StageEnemyRow(static_cast<uint32_t>(index)));
  if (e == nullptr) {
    printf("BonusCreateNextEnemy: enemy pool full (placement row %d)\n", index);
    return nullptr;
  }
  if (StageKindNow() == kKindEgg) SetWalkPoint(e);
  return e;
}

void BonusEggWaves() {
  if (EggCheckAnyCaught()) {
    ClearPlayersActive();
    g_bonus.clearable = 0;
    return;
  }
  const uint32_t kills = StageKills();
  const uint32_t r = kills < kBonusKillsToClear ? kBonusKillsToClear - kills : 0;
  const uint32_t a = EnemyCountActive();
  const GamePlayStateHead& head = Head();
  if (g_bonus.timetable != nullptr && g_bonus.timetable_index < g_bonus.timetable_length) {
    const BonusTimetableRow& row = g_bonus.timetable[g_bonus.timetable_index];
    // Only the next row is compared, and for equality, so the rows need rising frames. The
    // difference is taken in signed 64 bits, so it turns negative and not huge when the start
    // frame lies ahead.
    if (static_cast<int64_t>(head.frames) - head.play_start_frame == row.frame) {
      SetStageEnemyActiveCount(ClampCount(row.enemy_count, g_bonus.timetable_index));
      g_bonus.timetable_index += 1;
    }
  }
  const uint32_t c = StageEnemyCount();
  // Tops up to the smaller of the kills still needed and the wanted count. With 3 needed, a count
  // of 5 and 1 active, 2 are made; with 10 needed and 3 active, the count decides and 2 are made.
  if (r < c) {
    if (a < r) CreateEnemies(r - a);
  } else if (a < c) {
    CreateEnemies(c - a);
  }
}

uint8_t BridgeRopeKind(const PropObject* part) {
  int n = GetBridgePartNumber(part);
  if (part == nullptr || n < kBridgeRopeA || n > kBridgeRopeD) return 0;
  return static_cast<uint8_t>('A' + (n - kBridgeRopeA));
}

void BonusBridgeStep() {
  if (Head().banner_done && !g_bonus.rope_icons_placed) {
    PlaceBridgeRopeIcons();
    g_bonus.rope_icons_placed = 1;
  }
  if (Head().end_result != 0) HideAllWorldIcons();
  AgeWorldIcons();
  if (AllBridgeRopesDone() && !g_bonus.bridge_down) DropBridge();
  if (IsBridgeBaseFalling()) ShakeOnBridge();
  ReachTimer();
}

void BonusStageStep(SequenceSlot*) {
  GamePlayStateHead& head = Head();
  // The result found here is acted on from the next frame, and the stage's own step goes on during
  // the end. The judge sees bridge_reached as the last frame left it.
  if (head.end_result == 0) {
    BonusJudgeFlags* flags = GetBonusJudgeFlags();
    flags->clearable = static_cast<uint8_t>(g_bonus.clearable);
    flags->bridge_reached = g_bonus.bridge_reached;
    head.end_result = StageEndJudge();
    if (head.end_result != 0) {
      printf("BonusStageStep: stage %d ends with result %u after %u play frames\n",
             gGameWork.stage_progress.current_stage, head.end_result, head.frames - head.play_start_frame);
    }
  } else {
    BonusEndStep();
  }
  const int32_t kind = StageKindNow();
  if (kind == kKindEgg) BonusEggWaves();
  if (kind == kKindBridge) BonusBridgeStep();
  GameFrameUpdate();
}

void BonusEndStep() {
  if (g_bonus.end_substate < sizeof kEndHandlers / sizeof kEndHandlers[0]) kEndHandlers[g_bonus.end_substate]();
}

void BonusStageExit(SequenceSlot*) {
  MemFree(g_bonus.timetable);
  // Cleared so that the next BonusStateClear doesn't free the table a second time.
  g_bonus.timetable = nullptr;
  g_bonus.timetable_length = 0;
  g_bonus.timetable_index = 0;
  for (int p = 0; p < 2; ++p)
    if (Playing(p)) RestorePlayerStatus(&gGameWork.player[p]);
  if (StageKindNow() == kKindBridge) BitSetOff(DebugSwitches, kNoLifeLoss);
  GameEndCleanup();
  PhaseChange(BonusResultPhase, kPhaseBonusResult);
}

void DisablePlayerTriggers() {
  for (int p = 0; p < 2; ++p) {
    if (!Playing(p)) continue;
    PlayerWeapons* w = GetPlayerWeapons(p);
    if (w != nullptr) w->trigger_enabled = 0;
  }
}

uint32_t BonusStageClearable() { return g_bonus.clearable; }
uint8_t BonusBridgeReached() { return g_bonus.bridge_reached; }
