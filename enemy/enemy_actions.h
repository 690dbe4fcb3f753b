// The shared action library the kinds build their action tables from:
// motion requests, idle and fidget, notice and look-back, the walk and run
// move with its sub-states and big turns, turning on the spot, escaping,
// jumping, and the attack hit test. Each call is one step of an action and
// keeps no state besides the EnemyWork fields it names; speeds are per-frame
// distances, and the steps write the next position, which the enemy
// collision resolution commits.
#pragma once
#include <cstdint>

#include "enemy/enemy_ai_move.h"
#include "enemy/enemy_work.h"

// The parameters of a walk, run or attack move.
struct EnemyMoveParams {
  float acceleration;    // share of the target speed added a frame; negative brakes
  float turn_threshold;  // degrees beyond which a big turn starts
  int32_t move_motion;
  int32_t turn_right_motion;
  int32_t turn_left_motion;
  float turn_angle;  // degrees one turn motion turns
};

// Requests by side: right (a positive angle), left, straight.
enum { kSideRight = 0, kSideLeft = 1, kSideStraight = 2, kSides = 3 };
enum EnemyMoveSubstate : uint8_t {
  kMoveMoving = 0,
  kMoveTurning = 1,
  kMoveFinishing = 2,
  kMoveStopped = 3,
};
// EnemyJumpFly results.
enum EnemyJumpResult : int { kJumpRising = 0, kJumpFalling = 1, kJumpLanded = 2 };
constexpr float kJumpGravity = 0.012f;

// x / (the current motion's last frame - 1), the divisor at least 1, so that
// a one-frame or missing motion spreads x over one frame.
float EnemyPerMotionFrame(const EnemyWork* enemy, float x);

void EnemyActionAtMotionEnd(EnemyWork* enemy, float margin, int action);
void EnemyRequestAtMotionEnd(EnemyWork* enemy, float margin, const MotionRequest& request);
// Above the threshold [0], below -threshold [1], else [2].
void EnemyTurnRequest(EnemyWork* enemy, float angle, float threshold, const MotionRequest requests[kSides]);
// table[damage level][zone] with the zone of the largest damage sum: front,
// back, body (ties to the earlier).
const MotionRequest* EnemyDamageLevelRequestPtr(const EnemyWork* enemy, const MotionRequest* const table[4]);

void EnemyIdleEnter(EnemyWork* enemy, const MotionRequest by_level[4]);
void EnemyIdleExec(EnemyWork* enemy);
void EnemyFidgetEnter(EnemyWork* enemy, const MotionRequest requests[2]);
void EnemyNoticeEnter(EnemyWork* enemy, float threshold, const MotionRequest requests[kSides]);
void EnemyLookBackEnter(EnemyWork* enemy, float threshold, const MotionRequest requests[kSides]);

// Speed += acceleration x target speed, capped at the target speed (or
// floored at 0 for a negative acceleration).
void EnemySpeedChange(EnemyWork* enemy, float acceleration);
void EnemyWalkEnter(EnemyWork* enemy, const MotionRequest& request);
void EnemyRunEnter(EnemyWork* enemy, const MotionRequest& request);
void EnemyFullRunEnter(EnemyWork* enemy, const MotionRequest& request);
void EnemyMoveExec(EnemyWork* enemy, const EnemyMoveParams& params, const MotionRequest& stop);
void EnemyTrackTarget(EnemyWork* enemy);
void EnemyStopToIdle(EnemyWork* enemy);
void EnemyMoveStart(EnemyWork* enemy, int32_t motion, float blend);
// The current sub-state's step without tracking.
void EnemyMoveUpdate(EnemyWork* enemy, const EnemyMoveParams& params);
void EnemyMoveMoving(EnemyWork* enemy, const EnemyMoveParams& params);
void EnemyMoveTurning(EnemyWork* enemy, const EnemyMoveParams& params);
void EnemyMoveFinishing(EnemyWork* enemy, const EnemyMoveParams& params);

// With a record one move step (with or without avoidance); without, one
// straight clamped step, speed 0 when the player (Direct: the move target)
// is within the body length.
void EnemySpeedUpStep(EnemyWork* enemy, float acceleration, EnemyMoveRecord* record);
void EnemySpeedUpStepDirect(EnemyWork* enemy, float acceleration, EnemyMoveRecord* record);
void EnemySpeedDownStep(EnemyWork* enemy, float rate, EnemyMoveRecord* record);

void EnemyRotateEnter(EnemyWork* enemy, float target_speed, float threshold, float turn_angle,
                      const MotionRequest requests[kSides]);
void EnemyRotateStartExec(EnemyWork* enemy, float turn_angle, const MotionRequest requests[kSides]);
void EnemyRotateTurnExec(EnemyWork* enemy, float acceleration, const MotionRequest requests[kSides]);
void EnemyRotateEndExec(EnemyWork* enemy);
// Turns (phase 0) while more than a degree is left, then at once goes back
// to what it was doing (phase 1, EnemyResumeAfterDamage), not waiting for
// the turn motion's end: the Velociraptor's and Pachycephalosaurus' turn.
void EnemyRotateThenResume(EnemyWork* enemy, float acceleration);

void EnemyEscapeEnter(EnemyWork* enemy, float threshold, const MotionRequest requests[kSides]);
void EnemyEscapeRunExec(EnemyWork* enemy, float acceleration, const MotionRequest& request);
void EnemyEscapeBorderExec(EnemyWork* enemy, float acceleration, const MotionRequest& request);
void EnemyEscapeSlowExec(EnemyWork* enemy, float acceleration, const MotionRequest& request);

void EnemyJumpEnter(EnemyWork* enemy, const MotionRequest& request);
// Gravity, the step along the facing and the landing on the kind's ground.
int EnemyJumpFly(EnemyWork* enemy, float* vertical_speed, int no_collision);
// [0] while falling, [1] on landing.
void EnemyJumpAirExec(EnemyWork* enemy, float* vertical_speed, int no_collision, const MotionRequest requests[2]);
void EnemyJumpLandExec(EnemyWork* enemy, float* vertical_speed, int no_collision, const MotionRequest& request);
void EnemyJumpEndExec(EnemyWork* enemy);

// Signed degrees from the enemy's rear to the point.
float EnemyAngleFromBack(const EnemyWork* enemy, const zvVec& point);
// The player within the attack cone (angle, 3D range) while the enemy lies
// within the game camera's field of view: the player damage code's result;
// else 0.
int EnemyAttackHitPlayer(EnemyWork* enemy);
