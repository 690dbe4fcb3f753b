/*
 * Moves the one walker that carries both players through a stage, a frame at a time. A frame turns
 * pending hits into damage, calls the weapon triggers, reads input and runs the current state's
 * handler, then corrects the position against enemies, walls, ground and map edge. Walking follows
 * the route's points; arriving, stopping and getting stuck all end in EndWalk, which empties the
 * route and enters the wait state. An enemy attack just marks a player's hit byte, which the next
 * Damage call picks up. Failed corrections fall back to the position saved at the start of the
 * frame, so it must be saved before anything moves.
 */
#include "framework/player_walker.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cabinet/settings.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_spawn.h"
#include "enemy/enemy_work.h"
#include "framework/bitset.h"
#include "framework/debug_input.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/player_services.h"
#include "framework/stage_table.h"
#include "framework/touch_walk.h"
#include "framework/weapon_model.h"
#include "render/angle.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_math.h"
#include "effect/damage_overlay.h"
#include "render/camera_object.h"
#include "sound/sound_voices.h"

namespace {

// These are bit numbers for BitSetTest, not masks.
enum DebugBit : uint32_t { kDebugNoLifeLoss = 5, kDebugWalk = 10 };

constexpr float kArriveRadius = 6.0f;  // a wall push this near the route point moves on to the next
constexpr float kFootstepRise = 0.8f;
constexpr uint32_t kFootstepSurfaces = 0x400 | 0x800;
constexpr float kPushRadius = 0.5f;
constexpr float kEnemyPushMargin = 0.5f;
constexpr float kSeenDepthLimit = 1000.0f;  // a dinosaur counts as seen this near the camera

bool Debug(uint32_t bit) { return BitSetTest(DebugSwitches, bit) != 0; }

bool PlayerPlays(int player) {
  const PlayerRecord* r = GetPlayerRecord(player);
  return r != nullptr && (r->flags & kPlayerPlaying) != 0;
}

int32_t StageKind() {
  const StageParams* p = CurrentStageParams();
  return p != nullptr ? p->stage_kind : 0;
}

StageWalkParams* Walk() { return CurrentStageWalkParams(); }

uint32_t GroundMask(int32_t kind) {
  const StageHitMask* m = GetStageHitMask(kind);
  return m != nullptr ? m->ground : 0;
}
uint32_t WallMask(int32_t kind) {
  const StageHitMask* m = GetStageHitMask(kind);
  return m != nullptr ? m->wall : 0;
}

float DistanceXZ(const zvVec& a, const zvVec& b) {
  float dx = a.x - b.x, dz = a.z - b.z;
  return sqrtf(dx * dx + dz * dz);
}
float Distance(const zvVec& a, const zvVec& b) {
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return sqrtf(dx * dx + dy * dy + dz * dz);
}

// Puts the walker at the ground height under it. Where there is no ground it goes back to
// previous_position, so that must be valid before the call; with any other result code the height
// becomes 0.
void GroundSnap(PlayerWalker* w) {
  float height = 0.0f;
  int code = StageGroundHeight(w->task.position.x, w->task.position.z, &height, nullptr, GroundMask(kHitKindPlayer));
  if (code == kStageHitFound) {
    w->task.position.y = height;
  } else if (code == kStageHitNone) {
    w->task.position = w->previous_position;
  } else {
    w->task.position.y = 0.0f;
  }
}

// The turn is relative to the present orientation. The walking direction is then read back from
// the turned Z axis and flattened, so body and direction agree.
void FaceAlong(PlayerWalker* w, float degrees) {
  ObjRotateLocalY(&w->task, degrees);
  float z[3];
  ObjGetAxisZ(&w->task, z);
  w->direction = {z[0], 0.0f, z[2]};
  NormalizeXZ(&w->direction, &w->direction);
}

// Turned by the stage's first angle, the turn taken as the walking
// direction, and put on the ground.
void FaceStartAndStand(PlayerWalker* w) {
  // Because FaceAlong adds to the present orientation, first_angle is an absolute heading only if
  // the orientation was reset beforehand, as WalkerReset does. The position is saved before
  // GroundSnap, which may restore it.
  const StageWalkParams* p = Walk();
  FaceAlong(w, p != nullptr ? p->first_angle : 0.0f);
  WalkerSavePrevious(w);
  GroundSnap(w);
}

// The walk's end without the camera-shake stop.
void EndWalk(PlayerWalker* w, bool through_statistics) {
  // Ring mode has to survive a stop, so neither the mode nor the free look is touched there.
  // Otherwise this gives back the free look that WalkExec switches off.
  if (w->touch_mode != kTouchRing) {
    SetCameraFreeLook(1);
    w->touch_mode = kTouchWalkEnded;
  }
  // The fraction is dropped: a route of 12.8 is booked as 12. It is the length of the whole route,
  // even when the walk is cut short.
  uint32_t length = static_cast<uint32_t>(w->route.length);
  w->route.count = 0;
  w->route_shown = 0;
  w->touch_lock_id = -1;
  EnemyClearTouchLock();
  SetWalkerState(w, kWalkerWait);
  if (through_statistics) {
    AddWalkDistance(length);
  } else if (StageKind() == 0) {
    for (int p = 0; p < 2; ++p) GetPlayerStageStats(p)->walk_distance += length;
  }
}

// The state table: {enter, exec} per WalkerState.
void Nothing(PlayerWalker*) {}

// Entering the wait state is also what drives the automatic walk: AutoWalkArm runs on each entry
// until the touch panel is on and has been used.
void WaitEnter(PlayerWalker* w) {
  bool touch_on = GetGameSettings()[kSettingTouchPanel] != 0;
  if (StageKind() == 0 && (!touch_on || w->touch_used == 0)) AutoWalkArm(w);
  w->footstep_counter = 0;
}

// Counts wait_frames down, marks the walk as due at 0 and starts it on the following call. With a
// count of 2, the first call leaves 1, the second sets auto_walk_due and the third walks. A touch
// cancels both values.
void WaitExec(PlayerWalker* w) {
  if (Debug(kDebugWalk)) return;
  if (w->touch_used != 0) {
    w->wait_frames = 0;
    w->auto_walk_due = 0;
  } else if (w->wait_frames != 0) {
    w->wait_frames -= 1;
    if (w->wait_frames == 0) w->auto_walk_due = 1;
  } else if (w->auto_walk_due != 0) {
    w->auto_walk_due = 0;
    AutoWalkToTarget(w);
  } else {
    // Nothing is pending, so the state is entered again. That reruns WaitEnter and lets
    // AutoWalkArm judge the situation anew each frame.
    SetWalkerState(w, kWalkerWait);
  }
}

void WalkEnter(PlayerWalker* w) {
  if (w->route.count > 0) w->route_shown = 1;
  WalkerSelectSpeed(w);
}

// Plays a step sound when the frame count reaches the interval for the present speed, or earlier
// on the marked surfaces after a large enough change of height. Without ground under the walker
// the counter stands still.
void Footsteps(PlayerWalker* w) {
  float height = 0.0f;
  RayHit hit;
  if (StageGroundHeight(w->task.position.x, w->task.position.z, &height, &hit, GroundMask(kHitKindPlayer)) !=
      kStageHitFound)
    return;
  bool forced = false;
  if (hit.surface & kFootstepSurfaces) {
    // First contact with a marked surface just records the height, so the change is not measured
    // from a step made elsewhere. After that a step is forced once the height differs by 0.8 from
    // the recorded one, but not within the first 12 frames after the last step.
    if (w->footstep_latch == 0) {
      w->footstep_height = height;
    } else if (fabsf(height - w->footstep_height) >= kFootstepRise && w->footstep_counter > 11) {
      forced = true;
    }
    w->footstep_latch = 1;
  } else {
    w->footstep_latch = 0;
  }
  const StageWalkParams* p = Walk();
  int32_t interval = p != nullptr ? FootstepInterval(w->speed, p->speed_fast, p->speed_slow) : 40;
  w->footstep_counter += 1;
  if (static_cast<int32_t>(w->footstep_counter) >= interval || forced) {
    PlaySurfaceSound(hit.surface);
    w->footstep_counter = 0;
    w->footstep_height = height;
  }
}

// Moves one step toward the current route point. Coming close to a locked enemy ends the walk
// before the route does, and an empty or finished route ends it at once.
void WalkExec(PlayerWalker* w) {
  SetCameraFreeLook(0);
  if (WalkerNearLockedEnemy(w)) {
    WalkerArrive(w);
  } else if (w->route.index < w->route.count) {
    const RoutePoint& target = w->route.points[w->route.index];
    zvVec d = {target.x - w->task.position.x, 0.0f, target.z - w->task.position.z};
    // Arrival is judged before the step. With 0.05 left and a speed of 0.1 the point counts as
    // reached, and WalkerStepLength cuts the step to 0.05, so the walker lands on the point
    // instead of passing it.
    bool arrived = (d.x == 0.0f && d.z == 0.0f) || sqrtf(d.x * d.x + d.z * d.z) < w->speed;
    // At zero distance there is no direction to normalize, so the old one is kept.
    if (d.x != 0.0f || d.z != 0.0f) NormalizeXZ(&w->direction, &d);
    float step = WalkerStepLength(w);
    w->task.position.x += w->direction.x * step;
    w->task.position.z += w->direction.z * step;
    if (arrived) {
      w->route.index += 1;
      if (w->route.index >= w->route.count) {
        // Whether a shoot point was set is read before WalkerArrive, and the turn toward it comes
        // after the walk has ended.
        bool shoot_point = w->shoot_point_id >= 0;
        WalkerArrive(w);
        if (shoot_point) WalkerFaceShootPoint(w);
      }
    }
  } else {
    WalkerArrive(w);
  }
  Footsteps(w);
}

// Setting group_byte1 marks the walker as halted: CanBeHit then refuses hits, Damage takes up no
// new ones and WalkerBusy reports 1. Hits and reactions still pending are dropped so that they
// cannot cost a life later.
void DownEnter(PlayerWalker* w) {
  w->task.group_byte1 = 1;
  for (int p = 0; p < 2; ++p) {
    w->weapons[p].hit = 0;
    w->damage_flag[p] = 0;
  }
  w->route.count = 0;
  w->route_shown = 0;
}

struct WalkerStateRow {
  void (*enter)(PlayerWalker*);
  void (*exec)(PlayerWalker*);
};
// Indexed by WalkerState, so the rows must keep the order of the enum. Halt and Damage have no
// handler of their own; the walker stays there until other code sets a new state.
const WalkerStateRow kStates[kWalkerStates] = {
    {WaitEnter, WaitExec}, {WalkEnter, WalkExec}, {Nothing, Nothing}, {Nothing, Nothing}, {DownEnter, Nothing},
};

// Works in two passes. The first turns a marked hit into a running reaction, the second finishes
// reactions whose overlay has reached its key and takes the life. A life is therefore lost some
// time after the hit, not with it.
void Damage(PlayerWalker* w) {
  if (w->task.group_byte1 == 0) {
    for (int p = 0; p < 2; ++p) {
      if (!PlayerPlays(p)) continue;
      PlayerWeapons& pw = w->weapons[p];
      // The guard loses one per frame and blocks new hits meanwhile. It starts at 300 when a hit
      // is taken up, so it covers the reaction as well.
      if (pw.damage_guard != 0) {
        pw.damage_guard -= 1;
      } else if (pw.hit != 0 && w->damage_flag[p] == 0) {
        w->damage_flag[p] = 1;
        pw.hit = 0;
        pw.damage_guard = kHitGuardFrames;
        SetWalkerState(w, kWalkerDamage);
      }
    }
  }
  int fell = 0;
  for (int p = 0; p < 2; ++p) {
    if (!PlayerPlays(p) || w->damage_flag[p] == 0 || !DamageOverlayKeyReached(p)) continue;
    w->damage_flag[p] = 0;
    PlayerWeapons& pw = w->weapons[p];
    if (!Debug(kDebugNoLifeLoss)) {
      pw.lives -= 1;
      // The player record holds a copy of the lives, which has to follow each change made here.
      GetPlayerRecord(p)->lives = pw.lives;
    }
    if (pw.lives < 1) {
      pw.dead = 1;
      fell += 1;
    }
    // The route was kept during the reaction, so an unfinished walk goes on from the same point.
    SetWalkerState(w, RouteHasNext(w) ? kWalkerWalk : kWalkerWait);
  }
  int playing = CountPlayingPlayers();
  // Runs after the loop because it must override the walk or wait state set there. If two play and
  // one falls in this pass, 1 differs from 2 and the walker goes on.
  if (fell > 0 && fell == playing) SetWalkerState(w, kWalkerDown);
}

// Ends a running route walk first, so that the route and the pad do not both move the walker. One
// key acts per frame, with up taking precedence, then down, left and right.
void DebugWalk(PlayerWalker* w) {
  if (w->route.count > 0 && GetWalkerState(w) == kWalkerWalk) EndWalk(w, true);
  const DebugPad* pad = GetDebugPad(1);
  uint32_t held = pad != nullptr ? pad->held : 0;
  float z[3];
  ObjGetAxisZ(&w->task, z);
  w->direction = {z[0], 0.0f, z[2]};
  NormalizeXZ(&w->direction, &w->direction);
  if (held & kPadUp) {
    w->task.position.x += w->direction.x * 0.2f;
    w->task.position.z += w->direction.z * 0.2f;
  } else if (held & kPadDown) {
    w->task.position.x -= w->direction.x * 0.2f;
    w->task.position.z -= w->direction.z * 0.2f;
  } else if (held & kPadLeft) {
    FaceAlong(w, -2.0f);
  } else if (held & kPadRight) {
    FaceAlong(w, 2.0f);
  }
}

struct StageKindInput {
  int32_t kind;
  void (*input)(PlayerWalker*);
};
// Kinds 1 and 3 take no input here; a null entry is skipped by the loop below.
const StageKindInput kInputs[] = {{0, TouchWalkUpdate}, {1, nullptr}, {2, RingViewUpdate}, {3, nullptr}};

void WalkerInputUpdate(PlayerWalker* w) {
  if (Debug(kDebugWalk)) DebugWalk(w);
  for (const StageKindInput& row : kInputs)
    if (row.kind == StageKind() && row.input != nullptr) row.input(w);
}

// Settles the final position of the frame: pushed out of walls, then set to the ground height
// there. The wall counter meanwhile decides when walking against a wall is given up.
void WallsAndGround(PlayerWalker* w) {
  zvVec p;
  StageWallPushOut(&p, w->task.position.x, w->task.position.z, kPushRadius, WallMask(kHitKindPlayer));
  float height = 0.0f;
  RayHit hit;
  // A push-out to a place without ground is discarded whole, and the camera's look direction is
  // set to straight up.
  if (StageGroundHeight(p.x, p.z, &height, &hit, GroundMask(kHitKindPlayer)) != kStageHitFound) {
    w->task.position = w->previous_position;
    const zvVec up = {0.0f, 1.0f, 0.0f};
    SetGameCameraLookDir(&up.x);
    return;
  }
  if (!Debug(kDebugWalk)) {
    // Any difference from the wanted position means a wall was touched. The first such frame
    // starts the counter at 360, and a frame without contact clears it.
    bool pushed = p.x != w->task.position.x || p.z != w->task.position.z;
    if (!pushed) {
      w->wall_counter = 0;
    } else if (w->wall_counter == 0) {
      w->wall_counter = kWallFrames;
    } else if (DistanceXZ(w->previous_position, p) <= w->speed / 3.0f) {
      WalkerArrive(w);
      // A route point close to a wall may be impossible to reach exactly. Within 6 units it counts
      // as passed and the counter starts afresh for the next point.
      w->wall_counter = 0;
    } else if (w->route.index < w->route.count &&
               DistanceXZ(w->task.position, {w->route.points[w->route.index].x, 0.0f,
                                             w->route.points[w->route.index].z}) < kArriveRadius) {
      w->route.index += 1;
      w->wall_counter = kWallFrames;
      if (w->route.index >= w->route.count) WalkerArrive(w);
    } else if (--w->wall_counter <= 0) {
      w->wall_counter = 0;
      WalkerArrive(w);
    }
  }
  w->task.position = {p.x, height, p.z};
  zvVec n;
  zvVecNormalize(&n, &hit.n);
  // The camera is told just when the normal changes, which keeps level ground from setting the
  // look direction every frame.
  if (n.x != w->ground_normal.x || n.y != w->ground_normal.y || n.z != w->ground_normal.z) {
    w->ground_normal = n;
    SetGameCameraLookDir(&n.x);
  }
}

// The common gate for all attacks. A hit still waiting for Damage, a halted or held walker and a
// running guard each refuse a new one, so hits do not stack up.
bool CanBeHit(const PlayerWalker* w, int p) {
  return PlayerPlays(p) && w->weapons[p].hit == 0 && w->task.group_byte1 == 0 && w->hold == 0 &&
         w->weapons[p].damage_guard == 0;
}

}  // namespace

PlayerWalker* GetPlayerWalker() { return gGameWork.play.objects.walker; }

zvVec GetWalkerPosition() {
  const PlayerWalker* w = GetPlayerWalker();
  return w != nullptr ? w->task.position : zvVec{0.0f, 0.0f, 0.0f};
}

// The cast relies on TaskObject being the first member of PlayerWalker. The weapon model table is
// reset before WalkerInitFromStage sets up the weapons, and that in turn must precede
// FaceStartAndStand, which needs the position and first_angle. Returns null when no task can be
// had.
PlayerWalker* CreatePlayerWalker() {
  TaskObject* o = CreateTask(kGroupPlayer, 1);
  if (o == nullptr) {
    printf("CreatePlayerWalker: player group full\n");
    return nullptr;
  }
  PlayerWalker* w = reinterpret_cast<PlayerWalker*>(o);
  WeaponModelTableReset();
  gGameWork.play.objects.walker = w;
  WalkerInitFromStage(w);
  FaceStartAndStand(w);
  if (StageKind() == 2) RingViewInit(w);
  printf("CreatePlayerWalker: at (%.2f, %.2f, %.2f)\n", w->task.position.x, w->task.position.y, w->task.position.z);
  return w;
}

// The counters and touch_used are cleared before the wait state is entered, because WaitEnter
// reads touch_used and may already arm the automatic walk; clearing them later would undo that.
void PlayerWalkerCreate(TaskObject* o) {
  PlayerWalker* w = reinterpret_cast<PlayerWalker*>(o);
  w->wall_counter = w->slow_counter = 0;
  w->footstep_counter = 0;
  w->footstep_latch = 0;
  w->footstep_height = 0.0f;
  w->auto_walk_armed = w->wait_frames = w->auto_walk_due = 0;
  w->damage_flag[0] = w->damage_flag[1] = 0;
  o->visible = 0;
  w->danger = 0;
  w->touch_used = 0;
  SetWalkerState(w, kWalkerWait);
  SetTaskUpdate(o, PlayerWalkerDispatch);
  SetTaskDraw(o, PlayerWalkerDraw);
  w->ground_normal = {0.0f, 1.0f, 0.0f};
}

void PlayerWalkerDispatch(TaskObject* o) {
  PlayerWalker* w = reinterpret_cast<PlayerWalker*>(o);
  if (gGameWork.play.head.end_result == 0) {
    if (StageKind() == 0) CountSeenEnemies();
    PlayerWalkerUpdate(w);
  }
  // Runs even after the stage has a result, so the pointer does not keep an enemy that has stopped
  // attacking.
  if (w->seizing_enemy != nullptr && !VelociIsAttacking(w->seizing_enemy)) w->seizing_enemy = nullptr;
}

void PlayerWalkerDraw(TaskObject*) {}

// The order matters. Danger is set before the state handler picks a speed from it, input comes
// before the handler so that a new route is walked in the same frame, and walls come after the
// enemies' push so that a push cannot leave the walker inside one.
void PlayerWalkerUpdate(PlayerWalker* w) {
  WalkerSavePrevious(w);
  if (gGameWork.play.head.players_active != 0) {
    w->danger = EnemyCheckCautionWarning() != 0 ? 1 : 0;
    Damage(w);
    // A player in a damage reaction cannot use the weapon until the reaction has ended.
    for (int p = 0; p < 2; ++p)
      if (PlayerPlays(p) && w->damage_flag[p] == 0 && IsPlayerAlive(p)) WeaponTrigger(w, p);
    WalkerInputUpdate(w);
    kStates[GetWalkerState(w) % kWalkerStates].exec(w);
  } else if (gGameWork.current_phase == kPhasePlayDemo) {
    w->danger = EnemyCheckCautionWarning() != 0 ? 1 : 0;
  }
  if (gGameWork.current_phase != kPhaseBonusStage) WalkerPushFromEnemies();
  if (!Debug(kDebugWalk) && GetWalkerState(w) == kWalkerWalk) {
    // Catches a walker that is stuck without touching a wall. Frames with less than a third of a
    // step use up the 120; faster frames do not refill it, so the slow ones need not follow each
    // other.
    if (Distance(w->previous_position, w->task.position) < w->speed / 3.0f) {
      if (w->slow_counter == 0) {
        w->slow_counter = kSlowFrames;
      } else if (--w->slow_counter == 0) {
        WalkerArrive(w);
      }
    }
  }
  WallsAndGround(w);
  const CommonStageParam* c = GetCommonStageParam();
  // The map is centred on the origin: with a width of 200, x may run from -100 to 100. A step
  // beyond takes back the whole move, not just the axis that left the map.
  if (fabsf(w->task.position.x) > 0.5f * c->stage_map_width || fabsf(w->task.position.z) > 0.5f * c->stage_map_height)
    w->task.position = w->previous_position;
}

// The state is stored before its enter handler runs, and setting the present state again runs that
// handler again. An out-of-range value is ignored.
void SetWalkerState(PlayerWalker* w, uint8_t state) {
  if (w == nullptr || state >= kWalkerStates) return;
  w->task.group_byte2 = state;
  kStates[state].enter(w);
}

uint8_t GetWalkerState(const PlayerWalker* w) { return w != nullptr ? w->task.group_byte2 : static_cast<uint8_t>(kWalkerWait); }

void WalkerArrive(PlayerWalker* w) {
  if (w != nullptr) EndWalk(w, false);
}

// Unlike WalkerArrive, this also stops the camera shake and books the distance through
// AddWalkDistance.
void WalkerStop() {
  PlayerWalker* w = GetPlayerWalker();
  if (w == nullptr) return;
  StopGameCameraShake();
  EndWalk(w, true);
}

// The walk is ended first, while its length can still be booked. The orientation then returns to
// identity, since the start angle is added to whatever is there.
void WalkerReset() {
  PlayerWalker* w = GetPlayerWalker();
  if (w == nullptr) return;
  WalkerStop();
  WalkerInitFromStage(w);
  zvMatIdentity(&w->task.orientation_matrix);
  w->task.orientation = {0.0f, 0.0f, 0.0f, 1.0f};
  FaceStartAndStand(w);
}

void WalkerHold(uint8_t on) {
  if (PlayerWalker* w = GetPlayerWalker()) w->hold = on ? 1 : 0;
}

uint8_t WalkerBusy() {
  const PlayerWalker* w = GetPlayerWalker();
  return w != nullptr ? w->task.group_byte1 : 1;
}

void WalkerSetTargetNumber() {
  if (PlayerWalker* w = GetPlayerWalker()) w->target_number = EnemyMainTargetNo();
}

int32_t WalkerTargetNumber() {
  const PlayerWalker* w = GetPlayerWalker();
  return w != nullptr ? w->target_number : 0;
}

uint8_t GetTouchMode() {
  const PlayerWalker* w = GetPlayerWalker();
  return w != nullptr ? w->touch_mode : static_cast<uint8_t>(kTouchIdle);
}

void SetPlayerHitState(int player, uint8_t value) {
  if (PlayerWeapons* w = GetPlayerWeapons(player)) w->hit = value;
}

uint8_t GetPlayerHitState(int player) {
  const PlayerWeapons* w = GetPlayerWeapons(player);
  return w != nullptr ? w->hit : 0;
}

// Damage passes over a player whose flag is 0, so clearing it early saves the life. The walker's
// state is left as it is.
void ClearPlayerDamageFlag(PlayerWalker* w, int player) {
  if (w != nullptr && player >= 0 && player < 2) w->damage_flag[player] = 0;
}

int DamageAllPlayers() {
  PlayerWalker* w = GetPlayerWalker();
  if (w == nullptr) return 0;
  int hit = 0;
  int playing = CountPlayingPlayers();
  for (int p = 0; p < 2; ++p) {
    if (!CanBeHit(w, p)) continue;
    w->weapons[p].hit = 1;
    StartDamageOverlay(2, p, playing);
    hit = 1;
  }
  return hit;
}

// Chooses which player an attack strikes, then marks the hit and starts overlay and sound. With
// one player the choice is fixed; with two it follows from where the enemy stands on screen.
// Returns 0 if the chosen player cannot be hit, without trying the other.
int DamagePlayerFromEnemy(EnemyWork* enemy, int side_mode, int overlay_kind) {
  PlayerWalker* w = GetPlayerWalker();
  if (w == nullptr || enemy == nullptr) return 0;
  int playing = CountPlayingPlayers();
  int p = PlayerPlays(1) && !PlayerPlays(0) ? 1 : 0;
  if (playing == 2) {
    // Preset to the enemy's own position, so the projection has a usable point before the node
    // lookup.
    float node[3] = {enemy->task.position.x, enemy->task.position.y, enemy->task.position.z};
    GetNodePosByFlag(&enemy->task.model, node, kHitCdisp);
    float screen[3], view_z = 0.0f;
    ProjectToScreen(screen, &view_z, node, GameCameraRecord());
    float eye[3], forward[3];
    GameCameraPosition(eye);
    GameCameraForward(forward);
    float to_enemy[3] = {enemy->task.position.x - eye[0], 0.0f, enemy->task.position.z - eye[2]};
    // Near the left or right edge of the picture, the side of the viewing direction on which the
    // enemy stands decides.
    if (screen[0] <= 213.33333f || screen[0] >= 426.66669f) {
      p = AngleDiffDeg(VecYawDeg(to_enemy), VecYawDeg(forward)) > 0.0f ? 1 : 0;
    } else {
      // In the middle band the side says little, so the enemy's own facing is compared with the
      // line from it to the camera. side_mode 1 swaps the players; an angle of exactly 0 gives
      // player 1 in both modes.
      float back[3] = {-to_enemy[0], 0.0f, -to_enemy[2]};
      float a = AngleDiffDeg(VecYawDeg(back), ObjYawDeg(&enemy->task));
      p = (side_mode == 0 ? a >= 0.0f : a <= 0.0f) ? 1 : 0;
    }
  }
  if (!CanBeHit(w, p)) return 0;
  w->weapons[p].hit = 1;
  StartDamageOverlay(overlay_kind, p, playing);
  PlayAttackHitSound(enemy, side_mode, overlay_kind);
  return 1;
}

int EnemyAttackHitsPlayer(EnemyWork* enemy) {
  int32_t kind = enemy != nullptr ? EnemySpeciesIndex(enemy->kind, enemy->sub_kind) : -1;
  // A null enemy has kind -1 and falls through to overlay 2, but DamagePlayerFromEnemy then
  // refuses it.
  int overlay = (kind == 0 || kind == 10) ? 1 : (kind == 4 || kind == 5) ? 0 : 2;
  return DamagePlayerFromEnemy(enemy, 0, overlay);
}

int EnemyAttackHitsPlayerAlt(EnemyWork* enemy) { return DamagePlayerFromEnemy(enemy, 1, 2); }

int IsPlayerAlive(int player) {
  const PlayerWeapons* w = GetPlayerWeapons(player);
  return w != nullptr && w->dead == 0 ? 1 : 0;
}

int32_t MainTargetsLeft() { return gGameWork.play.head.main_targets_left; }
int AllMainTargetsKilled() { return MainTargetsLeft() == 0 ? 1 : 0; }

int RouteHasNext(const PlayerWalker* w) { return w != nullptr && w->route.index < w->route.count ? 1 : 0; }

// Danger outranks the route length. Otherwise the length of the whole route counts, not what is
// left, so a long route stays fast up to its end. Without stage parameters the old speed stays.
void WalkerSelectSpeed(PlayerWalker* w) {
  const StageWalkParams* p = Walk();
  if (p == nullptr) return;
  if (w->danger != 0) {
    w->speed = p->danger_speed_rate * p->speed_slow;
  } else if (w->route.length > p->change_speed_distance) {
    w->speed = p->speed_fast;
  } else {
    w->speed = p->speed_slow;
  }
}

// Picks the speed anew each step, so a change of danger takes effect in the middle of a route.
float WalkerStepLength(PlayerWalker* w) {
  WalkerSelectSpeed(w);
  if (w->route.index >= w->route.count) return w->speed;
  const RoutePoint& r = w->route.points[w->route.index];
  float left = DistanceXZ({w->task.position.x, 0.0f, w->task.position.z}, {r.x, 0.0f, r.z});
  return left < w->speed ? left : w->speed;
}

void NormalizeXZ(zvVec* out, const zvVec* v) {
  zvVec flat = {v->x, 0.0f, v->z};
  zvVecNormalize(out, &flat);
}

int32_t FootstepInterval(float s, float fast, float slow) {
  float span = fast - slow;
  if (span == 0.0f) return 40;
  // The frames per unit of speed are a whole number first, divided in
  // double: 10 / 0.1f comes to 99, so 0.15 between 0.1 and 0.2 gives 36.
  int32_t per_unit = static_cast<int32_t>(10.0 / static_cast<double>(span));
  // Between slow and fast the interval falls from 40 toward 30; above fast it goes on down to 20
  // at the least. With 0.1 and 0.2, a speed of 0.25 gives 30 - 4 = 26, and 0.35 would give 16 and
  // is held at 20.
  if (s >= fast) {
    int32_t n = 30 - static_cast<int32_t>((s - fast) * static_cast<float>(per_unit));
    return n < 20 ? 20 : n;
  }
  if (s > slow) return 40 - static_cast<int32_t>((s - slow) * static_cast<float>(per_unit));
  // Below slow the steps spread out, to 80 frames at most: with the same limits a speed of 0.05
  // gives 40 + 4 = 44.
  int32_t n = 40 + static_cast<int32_t>((slow - s) * static_cast<float>(per_unit));
  return n > 80 ? 80 : n;
}

void WalkerFaceShootPoint(PlayerWalker* w) {
  const ShootPoint* s = ShootPointFind(w->shoot_point_id);
  if (s == nullptr) return;
  // Aims along the line from the shoot point's first position to its second. If both share the
  // same x and z there is no heading and nothing changes.
  zvVec d = {s->value[3] - s->value[0], 0.0f, s->value[5] - s->value[2]};
  if (d.x == 0.0f && d.z == 0.0f) return;
  NormalizeXZ(&w->direction, &d);
  w->face_shoot_point = 1;
}

void WalkerSavePrevious(PlayerWalker* w) {
  w->previous_position = w->task.position;
  w->previous_orientation = w->task.orientation;
  w->previous_matrix = w->task.orientation_matrix;
}

// Takes a random row of the stage's start list, or the common start if there is none. The angle is
// written back into the stage parameters, where FaceStartAndStand reads it afterwards.
void WalkerInitFromStage(PlayerWalker* w) {
  StageWalkParams* p = Walk();
  const CommonPlayerParam* common = GetCommonPlayerParam();
  if (p != nullptr && p->position_count > 0 && p->position_list != nullptr) {
    const StagePosition& row = p->position_list[static_cast<uint32_t>(rand()) % p->position_count];
    w->task.position = {row.value[0], row.value[1], row.value[2]};
    p->first_angle = row.value[3];
  } else {
    w->task.position = {common->position[0], common->position[1], common->position[2]};
    if (p != nullptr) p->first_angle = common->first_angle;
  }
  w->shoot_point_id = -1;
  w->touch_lock_id = -1;
  w->start_position = w->task.position;
  if (p != nullptr) {
    w->drag_range = p->drag_move_range;
    memcpy(w->camera_offset, p->camera_pos, sizeof w->camera_offset);
    // The order must match WalkerViewField and the field list at view, because the values are
    // copied as one block.
    const float view[7] = {p->first_angle,  p->view_angle,          p->fan_range,
                           p->lookat_range, p->angle_of_depression, p->touch_in_limit_distance,
                           p->touch_out_limit_distance};
    memcpy(w->view, view, sizeof view);
  }
  for (int player = 0; player < 2; ++player)
    if (PlayerPlays(player)) SetupPlayerWeapons(w, p, player);
}

// Tests the walker's place at the camera's height against a sphere around each marked node of the
// visible enemies. The first overlap moves the walker and ends the search, so one node acts per
// frame.
void WalkerPushFromEnemies() {
  PlayerWalker* w = GetPlayerWalker();
  if (w == nullptr) return;
  float eye[3];
  GameCameraPosition(eye);
  const zvVec at = {w->task.position.x, eye[1], w->task.position.z};
  for (uint32_t i = 0; i < EnemyScanCount(); ++i) {
    EnemyWork* e = EnemySlot(i);
    if (e == nullptr || e->task.active == 0 || e->task.visible == 0) continue;
    const ModelEntry* m = GetInstanceModel(&e->task.model);
    if (m == nullptr || m->hitZones == nullptr) continue;
    for (int32_t n = 0; n < m->object->nodeCount; ++n) {
      if ((m->hitZones[n] & (kHitColl | kHitVital)) == 0) continue;
      float world[3];
      if (!GetNodePosByIndex(&e->task.model, world, n)) continue;
      float r = e->task.model.scale * m->object->nodes[n].boundRadius + kEnemyPushMargin;
      zvVec d = {at.x - world[0], at.y - world[1], at.z - world[2]};
      float distance = zvVecLength(&d);
      if (distance >= r) continue;
      // The push is the depth of the overlap: a radius of 2 and a distance of 1.5 give 0.5. The
      // lower limit keeps a bare touch from giving almost no push.
      float push = r - distance > 0.001f ? r - distance : 0.001f;
      zvVec away = {eye[0] - world[0], eye[1] - world[1], eye[2] - world[2]};
      zvVecNormalize(&away, &away);
      // The new place is measured from the camera, not from the walker's old position, and the
      // height is left to WallsAndGround.
      w->task.position.x = eye[0] + push * away.x;
      w->task.position.z = eye[2] + push * away.z;
      return;
    }
  }
}

// Counts an enemy once, when it is first drawn, in view and nearer than its fade distance.
// seen_counted prevents a second count, and both players get the credit whether they play or not.
void CountSeenEnemies() {
  float eye[3];
  GameCameraPosition(eye);
  for (uint32_t i = 0; i < EnemyScanCount(); ++i) {
    EnemyWork* e = EnemySlot(i);
    if (e == nullptr || e->task.active == 0 || EnemyDead(e) || e->task.visible == 0 || e->task.model.drawn == 0 ||
        e->seen_counted != 0)
      continue;
    float dx = e->task.position.x - eye[0], dy = e->task.position.y - eye[1], dz = e->task.position.z - eye[2];
    float far = e->task.model.far_fade_distance;
    float depth = kSeenDepthLimit;
    if (dx * dx + dy * dy + dz * dz >= far * far || !SoundObjectInView(e, &depth)) continue;
    e->seen_counted = 1;
    for (int p = 0; p < 2; ++p) GetPlayerStageStats(p)->enemies_sighted += 1;
  }
}

// A wall between the two keeps the walk going even inside the radius, so the walker does not stop
// on the wrong side of it.
int WalkerNearLockedEnemy(PlayerWalker* w) {
  if (w->touch_lock_id < 0) return 0;
  EnemyWork* e = EnemyFindLiveById(w->touch_lock_id);
  if (e == nullptr || StageWallCrossed(&w->task.position, &e->task.position, WallMask(kHitKindPlayer))) return 0;
  return Distance(w->task.position, e->task.position) < e->avoid_radius * e->scale ? 1 : 0;
}

// The first successful call, once the banner is done, just arms: the walk is due at once with the
// touch panel off, or after 1200 frames with it on. Later calls decide by the nearest target.
void AutoWalkArm(PlayerWalker* w) {
  const StageWalkParams* p = Walk();
  if (w->auto_walk_armed == 0) {
    if (gGameWork.play.head.banner_done != 0) {
      w->auto_walk_armed = 1;
      w->auto_walk_due = 1;
      w->wait_frames = GetGameSettings()[kSettingTouchPanel] != 0 ? 1200 : 0;
    } else {
      w->auto_walk_due = 0;
    }
    return;
  }
  if (p == nullptr) return;
  // With no target in range the walk is due at once. A distant target delays it: a time of 3 gives
  // 180 frames. A close one gets the camera lock and no walk, and WaitExec asks again on the next
  // frame.
  EnemyWork* e = EnemyFindTargetInRange(&w->task, p->touch_off_auto_walk_range);
  if (e == nullptr) {
    w->wait_frames = 0;
    w->auto_walk_due = 1;
  } else if (Distance(w->task.position, e->task.position) > p->touch_off_auto_time_range) {
    w->wait_frames = p->touch_off_auto_walk_time * 60;
    w->auto_walk_due = 0;
  } else {
    CameraLockOnTarget(e);
    w->wait_frames = 0;
    w->auto_walk_due = 0;
  }
}
