/*
 * Supplies the steps enemy actions are put together from: enter functions pick a motion and set
 * the speed, and exec functions are run frame by frame and go on to another motion or action when
 * their condition is met. In a move, EnemyTrackTarget renews the target, then EnemyMoveUpdate runs
 * the current sub-state; moving and turning alternate until the target is reached, and finishing
 * plays the motion out. The exec steps read the target_speed, turn_step and target_angle set
 * before them, so the matching enter function has to come first.
 */
#include "enemy/enemy_actions.h"

#include <cmath>
#include <cstdlib>

#include "enemy/enemy_frame.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_player_link.h"
#include "enemy/enemy_query.h"
#include "framework/player_walker.h"
#include "framework/walker_query.h"
#include "render/angle.h"
#include "render/model_instance.h"
#include "render/stage_hit.h"

namespace {
constexpr int32_t kIdleBase = 240, kIdleSpread = 300;
constexpr float kTurnDone = 5.0f;      // degrees left at which a big turn stops turning
constexpr float kTurnNoMore = 360.0f;  // a turn step that means "turned"
constexpr float kRotateDone = 1.0f;
constexpr uint32_t kCollWallPush = 0x1;  // EnemyCollisionBit
constexpr int32_t kFollowBits = 0x100 | 0x200;

bool PlayerNear(const EnemyWork* e) { return e->player_distance < e->body_length; }

float Flat(const zvVec& a, const zvVec& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return sqrtf(dx * dx + dz * dz);
}
float Dist3(const zvVec& a, const zvVec& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return sqrtf(dx * dx + dy * dy + dz * dz);
}
float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// Requests by the sign of a turn step: right, left or none.
const MotionRequest& BySign(float step, const MotionRequest requests[kSides]) {
  return step > 0.0f ? requests[kSideRight] : step < 0.0f ? requests[kSideLeft] : requests[kSideStraight];
}

// The speed is settled before EnemyClampToStage takes the step. Stopping for the player leaves
// target_speed alone, so the enemy can pick up speed again once the player is farther off than its
// body length.
void StraightStep(EnemyWork* e, float acceleration) {
  EnemySpeedChange(e, acceleration);
  if (PlayerNear(e)) e->speed = 0.0f;
  EnemyClampToStage(e);
}
}  // namespace

float EnemyPerMotionFrame(const EnemyWork* e, float x) {
  // A last frame of 31 spreads 90 degrees as 3 a frame. The length is that of the current motion,
  // so callers set the motion first.
  const int32_t frames = GetMotionLastFrame(&e->task.model) - 1;
  return x / static_cast<float>(frames < 1 ? 1 : frames);
}

void EnemyActionAtMotionEnd(EnemyWork* e, float margin, int action) {
  if (EnemyMotionDone(e, margin)) EnemyChangeAction(e, action);
}

void EnemyRequestAtMotionEnd(EnemyWork* e, float margin, const MotionRequest& r) {
  if (EnemyMotionDone(e, margin)) EnemyPlayRequest(e, r);
}

void EnemyTurnRequest(EnemyWork* e, float angle, float threshold, const MotionRequest requests[kSides]) {
  if (angle > threshold)
    EnemyPlayRequest(e, requests[kSideRight]);
  else if (angle < -threshold)
    EnemyPlayRequest(e, requests[kSideLeft]);
  else
    EnemyPlayRequest(e, requests[kSideStraight]);
}

const MotionRequest* EnemyDamageLevelRequestPtr(const EnemyWork* e, const MotionRequest* const table[4]) {
  int zone = 0;
  int32_t most = e->front_damage;
  if (e->back_damage > most) zone = 1, most = e->back_damage;
  // Sums of 10 front, 30 back and 30 body give zone 1, as body has to exceed the back's 30.
  if (e->body_damage > most) zone = 2;
  const int level = EnemyDamageLevel(e);
  // A level without a row gives null, which the caller has to check before playing it.
  return table[level] != nullptr ? &table[level][zone] : nullptr;
}

void EnemyIdleEnter(EnemyWork* e, const MotionRequest by_level[4]) {
  e->speed = 0.0f;
  e->idle_timer = rand() % kIdleSpread + kIdleBase;
  const int level = EnemyDamageLevel(e);
  EnemyPlayRequest(e, by_level[level]);
  // From damage level 1 up the timer is -1, which EnemyIdleExec takes as no countdown, so the
  // enemy does not fidget.
  if (level >= 1) e->idle_timer = -1;
}

void EnemyIdleExec(EnemyWork* e) {
  // The countdown rests while caution_type is not 0 and goes on from the same value afterwards.
  if (e->idle_timer >= 0 && e->caution_type == 0) {
    if (e->idle_timer == 0) {
      EnemyChangeAction(e, kActFidget);
      return;
    }
    e->idle_timer -= 1;
  }
  e->action_option = 0;
}

void EnemyFidgetEnter(EnemyWork* e, const MotionRequest requests[2]) {
  EnemyPlayRequest(e, requests[rand() % 2]);
  e->speed = 0.0f;
}

void EnemyNoticeEnter(EnemyWork* e, float threshold, const MotionRequest requests[kSides]) {
  EnemyTurnRequest(e, EnemyTargetAngle(&e->task, GetWalkerPosition()), threshold, requests);
}

void EnemyLookBackEnter(EnemyWork* e, float threshold, const MotionRequest requests[kSides]) {
  // Option 0 turns right, 1 left, and 2 lets the player's side decide; other values request no
  // motion.
  switch (e->action_option) {
    case 0:
      EnemyPlayRequest(e, requests[kSideRight]);
      break;
    case 1:
      EnemyPlayRequest(e, requests[kSideLeft]);
      break;
    case 2:
      EnemyNoticeEnter(e, threshold, requests);
      break;
    default:
      break;
  }
}

void EnemySpeedChange(EnemyWork* e, float acceleration) {
  // With a target speed of 0.2 an acceleration of 0.1 adds 0.02 a frame, ten frames from rest to
  // full speed.
  e->speed += acceleration * e->target_speed;
  if (acceleration >= 0.0f) {
    if (e->speed > e->target_speed) e->speed = e->target_speed;
  } else if (e->speed < 0.0f) {
    e->speed = 0.0f;
  }
}

namespace {
void MoveEnter(EnemyWork* e, const MotionRequest& r, float speed) {
  EnemySetMotion(e, r.motion, r.blend);
  e->move_substate = kMoveMoving;
  // The move starts at full speed; a positive acceleration then merely holds it.
  e->speed = e->target_speed = speed;
  if (r.next_phase >= 0) e->phase = r.next_phase;
}
}  // namespace

void EnemyWalkEnter(EnemyWork* e, const MotionRequest& r) { MoveEnter(e, r, e->walk_speed); }
void EnemyRunEnter(EnemyWork* e, const MotionRequest& r) { MoveEnter(e, r, e->run_speed); }
void EnemyFullRunEnter(EnemyWork* e, const MotionRequest& r) { MoveEnter(e, r, e->full_run_speed); }

void EnemyTrackTarget(EnemyWork* e) {
  // From finishing on, target and counter stay as they are, so a moving player cannot prolong the
  // move.
  if (e->move_substate >= kMoveFinishing || !(e->action_option & kFollowBits)) return;
  if (e->action_option & 0x100) e->move_target = GetWalkerPosition();
  // Comes second, so with both bits set the offset point wins.
  if (e->action_option & 0x200) e->move_target = PlayerOffsetPoint(e->offset_angle, e->offset_distance);
  e->move_counter += 1;
  // Counted from 0, a limit of 120 ends the move on the 121st tracked frame.
  if (e->move_counter > e->move_counter_limit) e->move_substate = kMoveFinishing;
}

void EnemyMoveUpdate(EnemyWork* e, const EnemyMoveParams& p) {
  switch (e->move_substate) {
    case kMoveMoving:
      EnemyMoveMoving(e, p);
      break;
    case kMoveTurning:
      EnemyMoveTurning(e, p);
      break;
    case kMoveFinishing:
      EnemyMoveFinishing(e, p);
      break;
    default:
      break;
  }
}

void EnemyMoveExec(EnemyWork* e, const EnemyMoveParams& p, const MotionRequest& stop) {
  // Tracking comes first so that the step aims at this frame's target, and the stop test last so
  // that the stop motion is requested in the frame the sub-state ends.
  EnemyTrackTarget(e);
  EnemyMoveUpdate(e, p);
  if (e->move_substate == kMoveStopped) EnemyPlayRequest(e, stop);
}

void EnemyStopToIdle(EnemyWork* e) { EnemyActionAtMotionEnd(e, 0.0f, kActIdle); }

void EnemyMoveStart(EnemyWork* e, int32_t motion, float blend) {
  EnemySetMotion(e, motion, blend);
  e->move_substate = kMoveMoving;
}

void EnemyMoveMoving(EnemyWork* e, const EnemyMoveParams& p) {
  EnemySpeedChange(e, p.acceleration);
  EnemyMoveRecord r;
  EnemyMoveStepAvoid(e, &r, 0);
  if (r.distance < e->arrive_distance) {
    e->move_substate = kMoveFinishing;
    return;
  }
  if (!EnemyMotionDone(e, 0.0f)) return;
  e->target_angle = EnemyTargetAngle(&e->task, e->move_target);
  if (!(fabsf(e->target_angle) > p.turn_threshold)) return;
  e->move_substate = kMoveTurning;
  const bool left = e->target_angle < 0.0f;
  // Set before EnemyPerMotionFrame, which would otherwise measure the motion that was playing
  // before the turn.
  EnemySetMotion(e, left ? p.turn_left_motion : p.turn_right_motion, 0.0f);
  const float step = EnemyPerMotionFrame(e, p.turn_angle);
  e->turn_step = left ? -step : step;
}

void EnemyMoveTurning(EnemyWork* e, const EnemyMoveParams& p) {
  float turned = 0.0f;
  if (fabsf(e->turn_step) < kTurnNoMore) {
    ObjRotateLocalY(&e->task, e->turn_step);
    turned = e->turn_step;
    e->target_angle = EnemyTargetAngle(&e->task, e->move_target);
    // Within 5 degrees of the target the step becomes 360, a mark that ends the rotation while the
    // turn motion plays out.
    if (fabsf(e->target_angle) < kTurnDone) e->turn_step = kTurnNoMore;
  }
  // The big turn keeps its speed unless the point lies inside the circle it
  // draws: then it slows so as to pass through the point.
  EnemySpeedChange(e, p.acceleration);
  const float most = EnemySpeedToReach(e, e->move_target, turned);
  if (e->speed > most) e->speed = most;
  if (PlayerNear(e)) e->speed = 0.0f;
  // Has to precede the arrival test, which reads the next position.
  EnemyClampToStage(e);
  // A step that reaches the point ends the move there, before the turn
  // motion's end: running on to that end passed the point by, and what
  // was left was a turn back at it, and again.
  const bool arrived = Flat(e->next_position, e->move_target) <= e->arrive_distance;
  if (!arrived && !EnemyMotionDone(e, 0.0f)) return;
  e->move_substate = arrived ? kMoveFinishing : kMoveMoving;
  EnemySetMotion(e, p.move_motion, 0.0f);
}

// The last stretch runs straight, without a new aim or avoidance, until the motion ends.
void EnemyMoveFinishing(EnemyWork* e, const EnemyMoveParams& p) {
  StraightStep(e, p.acceleration);
  if (EnemyMotionDone(e, 0.0f)) e->move_substate = kMoveStopped;
}

void EnemySpeedUpStep(EnemyWork* e, float acceleration, EnemyMoveRecord* r) {
  if (r != nullptr) {
    EnemySpeedChange(e, acceleration);
    EnemyMoveStepAvoid(e, r, 0);
  } else {
    StraightStep(e, acceleration);
  }
}

void EnemySpeedUpStepDirect(EnemyWork* e, float acceleration, EnemyMoveRecord* r) {
  EnemySpeedChange(e, acceleration);
  if (r != nullptr) {
    EnemyMoveStepDirect(e, r, 0);
    return;
  }
  if (Dist3(e->move_target, e->task.position) < e->body_length) e->speed = 0.0f;
  EnemyClampToStage(e);
}

void EnemySpeedDownStep(EnemyWork* e, float rate, EnemyMoveRecord* r) {
  // A negative rate would speed up past the target: taken as 0.
  const float k = rate > 0.0f ? rate : 0.0f;
  // The target speed is a ceiling: from 0.5 with target 0.2 and rate 0.1 the result is 0.2, not
  // 0.48.
  e->speed = fminf(e->speed - k * e->target_speed, e->target_speed);
  if (r != nullptr) {
    EnemyMoveStepAvoid(e, r, 0);
    return;
  }
  if (PlayerNear(e)) e->speed = 0.0f;
  EnemyClampToStage(e);
}

void EnemyRotateEnter(EnemyWork* e, float target_speed, float threshold, float turn_angle,
                      const MotionRequest requests[kSides]) {
  e->target_speed = target_speed;
  // The caller leaves the signed degrees to turn in target_angle. At exactly the threshold the
  // enemy still goes to idle.
  const float a = e->target_angle;
  if (a >= -threshold && a <= threshold) {
    EnemyChangeAction(e, kActIdle);
    return;
  }
  EnemyPlayRequest(e, a > threshold ? requests[kSideRight] : requests[kSideLeft]);
  // Without a turn angle the enemy turns one degree a frame.
  const float step = turn_angle > 0.0f ? EnemyPerMotionFrame(e, turn_angle) : 1.0f;
  e->turn_step = Sign(a) * step;
}

void EnemyRotateStartExec(EnemyWork* e, float turn_angle, const MotionRequest requests[kSides]) {
  if (!EnemyMotionDone(e, 0.0f)) return;
  // The direction is kept from the starting motion; the size is worked out anew for the motion
  // just requested. A step of 0 stays 0 and picks the straight request.
  const float previous = e->turn_step;
  EnemyPlayRequest(e, BySign(previous, requests));
  const float step = turn_angle > 0.0f ? EnemyPerMotionFrame(e, turn_angle) : 1.0f;
  e->turn_step = previous < 0.0f ? -step : (previous > 0.0f ? step : 0.0f);
}

void EnemyRotateTurnExec(EnemyWork* e, float acceleration, const MotionRequest requests[kSides]) {
  if (fabsf(e->target_angle) >= kRotateDone) {
    EnemySpeedChange(e, acceleration);
    if (PlayerNear(e)) e->speed = 0.0f;
    // The last step turns only what is left: a short or missing turn motion
    // gives big steps, which would swing past the target and back.
    const float left = fabsf(e->target_angle);
    const float step = fabsf(e->turn_step) > left ? Sign(e->turn_step) * left : e->turn_step;
    ObjRotateLocalY(&e->task, step);
    EnemyClampToStage(e);
    // Counts down what is left without aiming again: 4 degrees at a step of 3 go as 3, then 1, and
    // the next call waits for the motion's end.
    e->target_angle -= step;
    return;
  }
  if (EnemyMotionDone(e, 0.0f)) EnemyPlayRequest(e, BySign(e->turn_step, requests));
}

void EnemyRotateThenResume(EnemyWork* e, float acceleration) {
  // EnemyRotateTurnExec is called here only with more than a degree left, where it plays no
  // request, so these entries just fill the parameter.
  static const MotionRequest kKeep[kSides] = {{-1, -1, 0.0f}, {-1, -1, 0.0f}, {-1, -1, 0.0f}};
  if (e->phase != 0) {
    EnemyResumeAfterDamage(e);
    return;
  }
  // The call that finds the turn done just sets phase 1; the resume follows on the next call.
  if (fabsf(e->target_angle) > kRotateDone)
    EnemyRotateTurnExec(e, acceleration, kKeep);
  else
    e->phase = 1;
}

void EnemyRotateEndExec(EnemyWork* e) {
  if (!EnemyMotionDone(e, 0.0f)) return;
  const int back = e->previous_action;
  EnemyChangeAction(e, back == kActWalk || back == kActRun ? back : kActIdle);
}

void EnemyEscapeEnter(EnemyWork* e, float threshold, const MotionRequest requests[kSides]) {
  // For an escape target_angle is a heading in the world, so it is compared with the facing to get
  // the turn; the rotate steps use the same field for degrees left.
  EnemyTurnRequest(e, AngleDiffDeg(e->target_angle, EnemyFacingYaw(e)), threshold, requests);
  e->main_target = 0;
  e->speed = 0.0f;
  e->target_speed = e->full_run_speed;
}

void EnemyEscapeRunExec(EnemyWork* e, float acceleration, const MotionRequest& r) {
  EnemyMoveRecord rec;
  EnemySpeedUpStep(e, acceleration, &rec);
  EnemyRequestAtMotionEnd(e, 0.0f, r);
}

void EnemyEscapeBorderExec(EnemyWork* e, float acceleration, const MotionRequest& r) {
  EnemyMoveRecord rec;
  EnemySpeedUpStep(e, acceleration, &rec);
  if (rec.left_stage) EnemyPlayRequest(e, r);
}

void EnemyEscapeSlowExec(EnemyWork* e, float acceleration, const MotionRequest& r) {
  StraightStep(e, acceleration);
  EnemyRequestAtMotionEnd(e, 0.0f, r);
}

void EnemyJumpEnter(EnemyWork* e, const MotionRequest& r) {
  EnemyPlayRequest(e, r);
  // EnemyJumpFly does not accelerate, so the jump gets its full speed here.
  e->speed = e->target_speed;
}

// Gravity is taken off before the step: a vertical speed of 0.03 rises by 0.018, then 0.006, then
// falls by 0.006. With no_collision set, or no hit mask for the kind, it never reports a landing.
int EnemyJumpFly(EnemyWork* e, float* vs, int no_collision) {
  *vs -= kJumpGravity;
  float f[3];
  ObjGetAxisZ(&e->task, f);
  e->next_position.x = e->task.position.x + f[0] * e->speed;
  e->next_position.z = e->task.position.z + f[2] * e->speed;
  e->next_position.y = e->task.position.y + *vs;
  if (!no_collision) {
    const StageHitMask* m = GetStageHitMask(e->kind);
    float ground = 0.0f;
    if (m != nullptr &&
        StageGroundHeight(e->next_position.x, e->next_position.z, &ground, nullptr, m->ground) == kStageHitFound &&
        ground >= e->next_position.y) {
      e->next_position.y = ground;
      *vs = 0.0f;
      return kJumpLanded;
    }
  }
  return *vs <= 0.0f ? kJumpFalling : kJumpRising;
}

// Nothing is requested while rising, and ground met on the way up counts as a landing too.
void EnemyJumpAirExec(EnemyWork* e, float* vs, int no_collision, const MotionRequest requests[2]) {
  const int r = EnemyJumpFly(e, vs, no_collision);
  if (r == kJumpLanded)
    EnemyPlayRequest(e, requests[1]);
  else if (r == kJumpFalling)
    EnemyPlayRequest(e, requests[0]);
}

void EnemyJumpLandExec(EnemyWork* e, float* vs, int no_collision, const MotionRequest& r) {
  if (EnemyJumpFly(e, vs, no_collision) == kJumpLanded) EnemyPlayRequest(e, r);
}

void EnemyJumpEndExec(EnemyWork* e) {
  if (!EnemyMotionDone(e, 0.0f)) return;
  e->collision |= kCollWallPush;
  EnemyChangeAction(e, kActIdle);
}

float EnemyAngleFromBack(const EnemyWork* e, const zvVec& p) {
  const float d[3] = {p.x - e->task.position.x, p.y - e->task.position.y, p.z - e->task.position.z};
  // Turning the facing by 180 makes a point straight behind read 0.
  return AngleDiffDeg(VecYawDeg(d), EnemyFacingYaw(e) + 180.0f);
}

int EnemyAttackHitPlayer(EnemyWork* e) {
  const zvVec player = GetWalkerPosition();
  if (!CheckPosInViewCone3D(&e->task, player, e->attack_angle, e->attack_range)) return 0;
  zvVec eye, facing;
  float cone;
  if (!EnemyGameCameraView(&eye, &facing, &cone)) return 0;
  const float to_enemy[3] = {e->task.position.x - eye.x, 0.0f, e->task.position.z - eye.z};
  const float look[3] = {facing.x, 0.0f, facing.z};
  // The cone is the full angle: 60 allows 30 to either side. Heights were zeroed above, so looking
  // up or down does not matter here.
  if (!(fabsf(AngleDiffDeg(VecYawDeg(to_enemy), VecYawDeg(look))) <= cone * 0.5f)) return 0;
  return EnemyAttackHitsPlayer(e);
}
