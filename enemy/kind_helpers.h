// Small steps the kinds' own action tables share: turning by the turn step,
// the motion frame, stepping towards a point, the game camera's view test
// and playing one damage or die row of the kind's own.
#pragma once
#include <cstdint>

#include "enemy/enemy_actions.h"
#include "enemy/enemy_work.h"

// Turns the enemy about its own vertical axis by its turn step.
void KindTurnByStep(EnemyWork* enemy);
// The whole part of the current motion frame.
int32_t KindMotionFrame(const EnemyWork* enemy);
// The current motion frame is exactly n.
bool KindAtFrame(const EnemyWork* enemy, int32_t n);
// Next position := position + distance along the flat direction to the
// point; nothing when the point is where the enemy stands.
void KindStepTowards(EnemyWork* enemy, const zvVec& point, float distance);
// Next position := position + (dx, 0, dz).
void KindSlide(EnemyWork* enemy, float dx, float dz);
// The enemy's position lies within the game camera's view angle (no range);
// false without a camera.
bool KindInCameraView(const EnemyWork* enemy);
// One row played as the only (default) row of a damage or die list.
void KindPlayDamage(EnemyWork* enemy, int32_t next_phase, int32_t motion, float blend);
void KindPlayDie(EnemyWork* enemy, int32_t next_phase, int32_t motion, float blend);
// Flat squared distance between two points.
float KindFlatDistanceSq(const zvVec& a, const zvVec& b);
// The run's body: the move while in phase 0, then the idle once the stop
// motion has played out.
void KindMoveThenIdle(EnemyWork* enemy, const EnemyMoveParams& move, const MotionRequest& stop);
// The turn on the spot: the start motion up to the angle, the turn at the
// acceleration, then the end motion.
void KindRotateExec(EnemyWork* enemy, float start_angle, const MotionRequest turn[kSides], float acceleration,
                    const MotionRequest end[kSides]);
// The walk by damage level: the level's walk motion, the move at the
// acceleration with big turns beyond the threshold (degrees) turning the
// angle (degrees) a motion, the level's stop motion, then the idle once it
// has played out. Nothing for a level without a row.
void KindWalkByLevelEnter(EnemyWork* enemy, const MotionRequest* const walk_by_level[4]);
void KindWalkByLevelExec(EnemyWork* enemy, const MotionRequest* const walk_by_level[4],
                         const MotionRequest* const stop_by_level[4], float acceleration, float turn_threshold,
                         float turn_angle);
// Ground follow by the placement height: placed at height 0 it follows the
// ground (collision flag 0x2 on, the flag 1, snapped down); placed higher it
// stays where it was put (flag 0x2 off, the flag 0) until its first jump.
void KindGroundFollowByPlacement(EnemyWork* enemy, int32_t* ground_follow);
