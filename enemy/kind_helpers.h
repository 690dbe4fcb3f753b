// Small steps the kinds' own action tables share: turning by the turn step,
// the motion frame, stepping towards a point, the game camera's view test
// and playing one damage or die row of the kind's own.
#pragma once
#include <cstdint>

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
