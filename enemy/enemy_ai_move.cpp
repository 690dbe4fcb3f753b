#include "enemy/enemy_ai_move.h"

#include <cmath>
#include <cstdlib>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "enemy/enemy_frame.h"
#include "enemy/enemy_player_link.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_script.h"
#include "enemy/enemy_spawn.h"
#include "framework/game_param.h"
#include "framework/walker_query.h"
#include "render/angle.h"
#include "renderlib/scene/zv_math.h"

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kTurnShare = 0.02f;      // of the heading error, each frame
constexpr float kOppositeArrive = 5.0f;  // walk_to_player_opposite
constexpr int kOppositeSpread = 40;      // degrees of random spread round the opposite heading
constexpr int32_t kFollowPlayer = 0x100, kFollowOffset = 0x200;
// The avoidance's distance-only first test: a margin of 1/1000 of the
// magnitudes involved, and the bound grown by as much again for the
// distance's own share of them.
constexpr float kAvoidMargin = 1e-3f;
constexpr float kAvoidGrow = 1.0f / (1.0f - kAvoidMargin);

EnemyWork* Me() { return EnemyScriptCurrent(); }
zvVec PlayerPos() { return GetWalkerPosition(); }

float Yaw(const zvVec& v) {
  const float d[3] = {v.x, v.y, v.z};
  return VecYawDeg(d);
}
zvVec Sub(const zvVec& a, const zvVec& b) { return zvVec{a.x - b.x, a.y - b.y, a.z - b.z}; }

float HalfWidth() { return 0.5f * GetCommonStageParam()->stage_map_width; }
float HalfHeight() { return 0.5f * GetCommonStageParam()->stage_map_height; }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

zvVec ArgPos(lua_State* L, int first, int n) {
  return zvVec{static_cast<float>(EnemyArg(L, first, n)), static_cast<float>(EnemyArg(L, first + 1, n)),
               static_cast<float>(EnemyArg(L, first + 2, n))};
}

void GoTo(EnemyWork* e, const zvVec& target, float arrive, int action) {
  e->move_target = target;
  e->arrive_distance = arrive;
  EnemyChangeAction(e, action);
}

// x, y, z, arrive.
int ToPos(lua_State* L, int action) {
  if (Me()) GoTo(Me(), ArgPos(L, 0, 4), static_cast<float>(EnemyArg(L, 3, 4)), action);
  return 0;
}
// angle, distance, arrive: a point at height 0.
int ToDir(lua_State* L, int action) {
  EnemyWork* e = Me();
  if (!e) return 0;
  const float h = EnemyFacingYaw(e) + static_cast<float>(EnemyArg(L, 0, 3));
  GoTo(e, PointAtHeading(e->task.position, h, static_cast<float>(EnemyArg(L, 1, 3)), 0.0f),
       static_cast<float>(EnemyArg(L, 2, 3)), action);
  return 0;
}
// angle, distance, arrive, frames.
int ToPlayerOffset(lua_State* L, int action) {
  EnemyWork* e = Me();
  if (!e) return 0;
  e->offset_angle = static_cast<float>(EnemyArg(L, 0, 4));
  e->offset_distance = static_cast<float>(EnemyArg(L, 1, 4));
  e->move_counter_limit = EnemyArgInt(L, 3, 4);
  e->move_counter = 0;
  e->action_option = kFollowOffset;
  GoTo(e, PlayerOffsetPoint(e->offset_angle, e->offset_distance), static_cast<float>(EnemyArg(L, 2, 4)), action);
  return 0;
}
// arrive, frames.
int LockToPlayer(lua_State* L, int action) {
  EnemyWork* e = Me();
  if (!e) return 0;
  e->move_counter_limit = EnemyArgInt(L, 1, 2);
  e->move_counter = 0;
  e->action_option = kFollowPlayer;
  GoTo(e, PlayerPos(), static_cast<float>(EnemyArg(L, 0, 2)), action);
  return 0;
}
// distance, arrive: the point behind the enemy at height 0.
int UTurn(lua_State* L, int action) {
  EnemyWork* e = Me();
  if (!e) return 0;
  float f[3];
  ObjGetAxisZ(&e->task, f);
  const float d = static_cast<float>(EnemyArg(L, 0, 2));
  GoTo(e, zvVec{e->task.position.x - f[0] * d, 0.0f, e->task.position.z - f[2] * d},
       static_cast<float>(EnemyArg(L, 1, 2)), action);
  return 0;
}
// distance.
int Opposite(lua_State* L, int action) {
  EnemyWork* e = Me();
  if (!e) return 0;
  const float away = Yaw(Sub(e->task.position, PlayerPos()));
  int32_t h = static_cast<int32_t>(away) + rand() % kOppositeSpread - kOppositeSpread / 2;
  h = ((h % 360) + 360) % 360;
  GoTo(e,
       PointAtHeading(e->task.position, static_cast<float>(h), static_cast<float>(EnemyArg(L, 0, 1)),
                      e->task.position.y),
       kOppositeArrive, action);
  return 0;
}
typedef float V4 __attribute__((vector_size(16)));
typedef int32_t V4i __attribute__((vector_size(16)));

// The avoidance's first test for slots first to first + 3 (those below
// count): bit k set when slot first + k has a radius and its centre lies
// within (reach_base + radius) grown by the margin of `at` (a NaN distance
// counts as within), the same sums in the same order as one slot at a time.
uint32_t MayReach(const EnemyWork* slots, uint32_t first, uint32_t count, const zvVec& at, float reach_base) {
  V4 x = {0, 0, 0, 0}, y = x, z = x, radius = x;
  const uint32_t n = count - first < 4 ? count - first : 4;
  for (uint32_t k = 0; k < n; ++k) {
    const EnemyWork* o = slots + first + k;
    x[k] = o->task.position.x;
    y[k] = o->task.position.y;
    z[k] = o->task.position.z;
    radius[k] = o->avoid_radius;
  }
  const V4 ax = {at.x, at.x, at.x, at.x}, ay = {at.y, at.y, at.y, at.y}, az = {at.z, at.z, at.z, at.z};
  const V4 base = {reach_base, reach_base, reach_base, reach_base};
  const V4 grow = {kAvoidGrow, kAvoidGrow, kAvoidGrow, kAvoidGrow}, zero = {0, 0, 0, 0};
  const V4 rx = x - ax, ry = y - ay, rz = z - az;
  const V4 bound = (base + radius) * grow;
  // Unset lanes have no radius.
  const V4i keep = (radius > zero) & ~(rx * rx + ry * ry + rz * rz > bound * bound);
#if defined(__SSE__)
  return static_cast<uint32_t>(_mm_movemask_ps(reinterpret_cast<__m128>(keep)));
#else
  return static_cast<uint32_t>((keep[0] & 1) | (keep[1] & 2) | (keep[2] & 4) | (keep[3] & 8));
#endif
}
}  // namespace

float EnemyFacingYaw(const EnemyWork* e) { return ObjYawDeg(&e->task); }

zvVec PointAtHeading(const zvVec& p, float heading, float distance, float y) {
  const zvAngle a = DegToAngle(heading);
  return zvVec{p.x + zvCos(a) * distance, y, p.z + zvSin(a) * distance};
}

float GameCameraYaw() {
  zvVec eye, facing;
  float fov;
  if (!EnemyGameCameraView(&eye, &facing, &fov)) return 0.0f;
  return Yaw(facing);
}

zvVec PlayerOffsetPoint(float angle, float distance) {
  const zvVec& p = PlayerPos();
  return PointAtHeading(p, GameCameraYaw() + angle, distance, p.y);
}

int CheckPosSide(const TaskObject* o, const zvVec& point) { return EnemyTargetAngle(o, point) >= 0.0f ? 1 : 0; }

float EnemyAvoidYaw(const EnemyWork* e, const zvVec& direction) {
  const float len = sqrtf(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
  if (!(len > 0.0f)) return 0.0f;
  const float s = e->avoid_look_ahead / len;
  const zvVec look = {direction.x * s, direction.y * s, direction.z * s};
  const float look2 = look.x * look.x + look.y * look.y + look.z * look.z;
  if (!(look2 > 0.0f)) return 0.0f;
  const zvVec& at = e->task.position;
  const float look_yaw = Yaw(look);
  // The first test, on the distance alone: an enemy whose centre lies
  // farther than the look-ahead plus its radius (and a margin far beyond any
  // rounding at these magnitudes) cannot reach the look-ahead segment, and
  // is passed over before the division and the root below. Every test only
  // skips, so the answer is the one of the full test of every enemy.
  const float at_extent = fmaxf(fmaxf(fabsf(at.x), fabsf(at.y)), fabsf(at.z));
  const float look_len = sqrtf(look2);
  const float reach_base = look_len + kAvoidMargin * (1.0f + at_extent + look_len);
  float best = 0.0f, best_turn = -1.0f;
  const uint32_t count = EnemyScanCount();  // the scan changes no stage data
  // The pool is one array of records: walked by address, four at a time
  // through the first test, without a call per slot.
  const EnemyWork* slots = EnemySlot(0);
  for (uint32_t first = 0; first < count; first += 4) {
    for (uint32_t near = MayReach(slots, first, count, at, reach_base); near != 0; near &= near - 1) {
      const EnemyWork* o = slots + first + static_cast<uint32_t>(__builtin_ctz(near));
      if (o == e) continue;
      if (!EnemyIsLive(o) || !o->task.visible) continue;
      const zvVec rel = Sub(o->task.position, at);
      const float t = (look.x * rel.x + look.y * rel.y + look.z * rel.z) / look2;
      if (t < 0.0f) continue;
      const float k = t > 1.0f ? 1.0f : t;
      zvVec test = {at.x + look.x * k, at.y + look.y * k, at.z + look.z * k};
      const zvVec off = Sub(test, o->task.position);
      const float d = sqrtf(off.x * off.x + off.y * off.y + off.z * off.z);
      if (!(o->avoid_radius > d)) continue;
      if (d > 0.0f) {
        const float r = o->avoid_radius / d;
        test = zvVec{o->task.position.x + off.x * r, o->task.position.y + off.y * r, o->task.position.z + off.z * r};
      }
      const float yaw = Yaw(Sub(test, at));
      const float turn = fabsf(AngleDiffDeg(yaw, look_yaw));
      if (turn > best_turn) {
        best_turn = turn;
        best = yaw;
      }
    }
  }
  return best_turn >= 0.0f ? best : 0.0f;
}

float EnemySpeedToReach(const EnemyWork* e, const zvVec& point, float turn_degrees) {
  const float dx = point.x - e->task.position.x, dz = point.z - e->task.position.z;
  const float distance = sqrtf(dx * dx + dz * dz);
  const float off = sinf(fabsf(EnemyTargetAngle(&e->task, point)) * kDegToRad);
  const float turn = fabsf(turn_degrees) * kDegToRad;
  if (!(off > 1e-3f) || !(turn > 0.0f)) return INFINITY;
  // The circle through the point that leaves along the facing.
  return distance / (2.0f * off) * turn;
}

void EnemyMoveStep(EnemyWork* e, EnemyMoveRecord* record, int allow_leave, int avoid) {
  const zvVec to_target = Sub(e->move_target, e->task.position);
  float wanted = avoid ? EnemyAvoidYaw(e, to_target) : 0.0f;
  if (wanted == 0.0f) wanted = Yaw(to_target);
  const float limit = e->turn_rate_limit;
  const float turn = Clamp(AngleDiffDeg(wanted, EnemyFacingYaw(e)) * kTurnShare, -limit, limit);
  // A target inside the circle the fastest turn draws at this speed cannot
  // be reached by turning towards it and was circled for ever: slowed, that
  // circle passes through it.
  const float most = EnemySpeedToReach(e, e->move_target, limit);
  if (e->speed > most) e->speed = most;
  ObjRotateLocalY(&e->task, turn);
  float f[3];
  ObjGetAxisZ(&e->task, f);
  float nx = e->task.position.x + f[0] * e->speed;
  float nz = e->task.position.z + f[2] * e->speed;
  const float hw = HalfWidth(), hh = HalfHeight();
  const bool out = nx < -hw || nx > hw || nz < -hh || nz > hh;
  if (out && !allow_leave) {
    nx = Clamp(nx, -hw, hw);
    nz = Clamp(nz, -hh, hh);
  }
  e->next_position.x = nx;
  e->next_position.z = nz;
  if (record != nullptr) {
    const float dx = e->move_target.x - nx, dy = e->move_target.y, dz = e->move_target.z - nz;
    record->distance = sqrtf(dx * dx + dy * dy + dz * dz);
    record->remaining_angle = AngleDiffDeg(wanted, EnemyFacingYaw(e));
    record->left_stage = out ? 1 : 0;
  }
}

void EnemyClampToStage(EnemyWork* e) {
  float f[3];
  ObjGetAxisZ(&e->task, f);
  // The width bounds both coordinates, as the stage rectangle always has.
  const float hw = HalfWidth();
  e->next_position.x = Clamp(e->task.position.x + f[0] * e->speed, -hw, hw);
  e->next_position.z = Clamp(e->task.position.z + f[2] * e->speed, -hw, hw);
}

int Ai_walk_to_target_pos(lua_State* L) { return ToPos(L, kActWalk); }
int Ai_run_to_target_pos(lua_State* L) { return ToPos(L, kActRun); }
int Ai_full_run_to_target_pos(lua_State* L) { return ToPos(L, kActFullRun); }
int Ai_walk_to_target_dir(lua_State* L) { return ToDir(L, kActWalk); }
int Ai_run_to_target_dir(lua_State* L) { return ToDir(L, kActRun); }
int Ai_full_run_to_target_dir(lua_State* L) { return ToDir(L, kActFullRun); }
int Ai_walk_to_player_offset(lua_State* L) { return ToPlayerOffset(L, kActWalk); }
int Ai_run_to_player_offset(lua_State* L) { return ToPlayerOffset(L, kActRun); }
int Ai_full_run_to_player_offset(lua_State* L) { return ToPlayerOffset(L, kActFullRun); }
int Ai_lock_run_to_player(lua_State* L) { return LockToPlayer(L, kActRun); }
int Ai_lock_full_run_to_player(lua_State* L) { return LockToPlayer(L, kActFullRun); }
int Ai_walk_u_turn(lua_State* L) { return UTurn(L, kActWalk); }
int Ai_run_u_turn(lua_State* L) { return UTurn(L, kActRun); }
int Ai_walk_to_player_opposite(lua_State* L) { return Opposite(L, kActWalk); }
int Ai_run_to_player_opposite(lua_State* L) { return Opposite(L, kActRun); }

int Ai_enemy_move_stop(lua_State*) {
  EnemyWork* e = Me();
  if (!e) return 0;
  const uint8_t a = EnemyAction(e);
  if ((a == kActWalk || a == kActRun || a == kActFullRun) && e->move_substate < 2) e->move_substate = 2;
  return 0;
}

int Ai_rotate_to_target_angle(lua_State* L) {
  EnemyWork* e = Me();
  if (!e) return 0;
  e->target_angle = static_cast<float>(EnemyArg(L, 0, 1));
  EnemyChangeAction(e, kActRotate);
  return 0;
}

int Ai_rotate_to_target_pos(lua_State* L) {
  EnemyWork* e = Me();
  if (!e) return 0;
  e->target_angle = EnemyTargetAngle(&e->task, ArgPos(L, 0, 3));
  EnemyChangeAction(e, kActRotate);
  return 0;
}

int Ai_escape(lua_State*) {
  EnemyWork* e = Me();
  if (!e) return 0;
  float h = Yaw(Sub(PlayerPos(), e->task.position)) + ((rand() & 1) ? 90.0f : -90.0f);
  if (h < 0.0f) h += 360.0f;
  if (h > 360.0f) h -= 360.0f;
  e->target_angle = h;
  const CommonStageParam* s = GetCommonStageParam();
  const zvAngle a = DegToAngle(h);
  e->move_target = zvVec{e->task.position.x + 2.0f * s->stage_map_width * zvCos(a), e->task.position.y,
                         e->task.position.z + 2.0f * s->stage_map_height * zvSin(a)};
  EnemyChangeAction(e, kActEscape);
  return 0;
}

int Ai_notice(lua_State*) {
  if (Me()) EnemyChangeActionIfNew(Me(), kActNotice);
  return 0;
}

int Ai_look_back(lua_State*) {
  EnemyWork* e = Me();
  if (!e) return 0;
  e->action_option = 2;
  EnemyChangeActionIfNew(e, kActLookBack);
  return 0;
}

int Ai_look_back_right_or_left(lua_State* L) {
  EnemyWork* e = Me();
  if (!e) return 0;
  e->action_option = EnemyArgInt(L, 0, 1);
  EnemyChangeActionIfNew(e, kActLookBack);
  return 0;
}

int Ai_motion_loop(lua_State*) {
  if (Me()) EnemyChangeAction(Me(), kActMotionLoop);
  return 0;
}

int Ai_set_wait(lua_State* L) {
  if (Me()) Me()->wait_counter = EnemyClampInt(EnemyArg(L, 0, 1) * 60.0);
  return 0;
}

int Ai_check_move_think(lua_State* L) {
  EnemyWork* e = Me();
  bool ready = false;
  if (e != nullptr && !EnemyIsActionBusy(e)) {
    if (e->wait_counter >= 1)
      e->wait_counter -= 1;
    else
      ready = true;
  }
  lua_pushboolean(L, ready);
  return 1;
}

int Ai_get_target_direction(lua_State* L) {
  if (!Me()) return 0;
  lua_pushnumber(L, EnemyTargetAngle(&Me()->task, ArgPos(L, 0, 3)));
  return 1;
}

int Ai_get_target_direction_ab(lua_State* L) {
  if (!Me()) return 0;
  lua_pushnumber(L, Yaw(Sub(ArgPos(L, 0, 3), Me()->task.position)));
  return 1;
}

int Ai_get_taget_dir_dis_pos(lua_State* L) {
  EnemyWork* e = Me();
  if (!e) return 0;
  const zvVec p = PointAtHeading(e->task.position, EnemyFacingYaw(e) + static_cast<float>(EnemyArg(L, 0, 2)),
                                 static_cast<float>(EnemyArg(L, 1, 2)), e->task.position.y);
  lua_pushnumber(L, p.x);
  lua_pushnumber(L, p.y);
  lua_pushnumber(L, p.z);
  return 3;
}
