/*
 * Shared per-frame building blocks for the kinds' action tables. Some write the enemy's heading or
 * next position, the others play a motion or branch on e->phase and hand the work to the general
 * enemy steps. Nothing is kept here: the state that links one frame to the next is the phase and
 * the motion in the EnemyWork passed in, so a kind has to enter an action before it runs the
 * matching Exec.
 */
#include "enemy/kind_helpers.h"

#include <cmath>

#include "enemy/enemy_hit.h"
#include "enemy/enemy_player_link.h"
#include "enemy/enemy_spawn.h"
#include "render/angle.h"

void KindTurnByStep(EnemyWork* e) { ObjRotateLocalY(&e->task, e->turn_step); }

int32_t KindMotionFrame(const EnemyWork* e) { return static_cast<int32_t>(e->task.model.frame); }

// An exact float compare: a frame that steps from 29.5 to 30.5 never equals 30.
bool KindAtFrame(const EnemyWork* e, int32_t n) { return e->task.model.frame == static_cast<float>(n); }

void KindStepTowards(EnemyWork* e, const zvVec& p, float distance) {
  const float dx = p.x - e->task.position.x, dz = p.z - e->task.position.z;
  const float d = sqrtf(dx * dx + dz * dz);
  // Returns before the division by zero, and for a NaN distance too; next_position keeps its old
  // value.
  if (!(d > 0.0f)) return;
  // With the point at (3, 4) from the enemy, d is 5 and a distance of 10 gives a slide of (6, 8):
  // the step is not cut short at the point.
  KindSlide(e, dx / d * distance, dz / d * distance);
}

void KindSlide(EnemyWork* e, float dx, float dz) {
  e->next_position.x = e->task.position.x + dx;
  e->next_position.z = e->task.position.z + dz;
}

bool KindInCameraView(const EnemyWork* e) {
  zvVec eye, facing;
  float cone;
  if (!EnemyGameCameraView(&eye, &facing, &cone)) return false;
  const float to_enemy[3] = {e->task.position.x - eye.x, 0.0f, e->task.position.z - eye.z};
  const float look[3] = {facing.x, 0.0f, facing.z};
  // The cone is the full angle, so a cone of 60 passes enemies up to 30 degrees to either side.
  return fabsf(AngleDiffDeg(VecYawDeg(to_enemy), VecYawDeg(look))) <= cone * 0.5f;
}

void KindPlayDamage(EnemyWork* e, int32_t next_phase, int32_t motion, float blend) {
  const EnemyDamageRow row[1] = {{0, next_phase, motion, blend}};
  EnemyPlayDamageRow(e, row);
}

void KindPlayDie(EnemyWork* e, int32_t next_phase, int32_t motion, float blend) {
  const EnemyDamageRow row[1] = {{0, next_phase, motion, blend}};
  EnemyPlayDieRow(e, row);
}

float KindFlatDistanceSq(const zvVec& a, const zvVec& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}

void KindMoveThenIdle(EnemyWork* e, const EnemyMoveParams& move, const MotionRequest& stop) {
  if (e->phase == 0)
    EnemyMoveExec(e, move, stop);
  else
    EnemyActionAtMotionEnd(e, 0.0f, kActIdle);
}

void KindRotateExec(EnemyWork* e, float start_angle, const MotionRequest turn[kSides], float acceleration,
                    const MotionRequest end[kSides]) {
  if (e->phase == 0)
    EnemyRotateStartExec(e, start_angle, turn);
  else if (e->phase == 1)
    EnemyRotateTurnExec(e, acceleration, end);
  else
    EnemyRotateEndExec(e);
}

void KindWalkByLevelEnter(EnemyWork* e, const MotionRequest* const walk_by_level[4]) {
  const MotionRequest* r = EnemyDamageLevelRequestPtr(e, walk_by_level);
  if (r != nullptr) EnemyWalkEnter(e, *r);
}

void KindWalkByLevelExec(EnemyWork* e, const MotionRequest* const walk_by_level[4],
                         const MotionRequest* const stop_by_level[4], float acceleration, float turn_threshold,
                         float turn_angle) {
  if (e->phase != 0) {
    EnemyActionAtMotionEnd(e, 0.0f, kActIdle);
    return;
  }
  const MotionRequest* walk = EnemyDamageLevelRequestPtr(e, walk_by_level);
  const MotionRequest* stop = EnemyDamageLevelRequestPtr(e, stop_by_level);
  // Both rows are looked up before the move starts, as it needs the walk and the stop motion
  // together.
  if (walk == nullptr || stop == nullptr) return;
  const EnemyMoveParams p = {acceleration, turn_threshold, walk->motion, walk->motion, walk->motion, turn_angle};
  EnemyMoveExec(e, p, *stop);
}

void KindGroundFollowByPlacement(EnemyWork* e, int32_t* ground_follow) {
  constexpr uint32_t kCollGroundFollow = 0x2;
  if (e->default_position.y == 0.0f) {
    e->collision |= kCollGroundFollow;
    *ground_follow = 1;
    EnemySnapToGround(e);
  } else {
    e->collision &= ~kCollGroundFollow;
    *ground_follow = 0;
  }
}
