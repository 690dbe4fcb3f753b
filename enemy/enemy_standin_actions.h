// Stand-in: the action table every kind shares until the kinds' own files
// land, built from the shared action library with the four common motions
// (idle, walk, damage, die): idle and fidget, walk, run and full run to the
// move target, turning, the attack (an approach when the attack kind asks
// for one, then the strike and its hit test), escape, notice and look-back;
// a kind's own action plays out its motion and goes back to idle.
#pragma once
#include <cstdint>

#include "enemy/enemy_work.h"

enum CommonMotion : int32_t { kMotIdle = 0, kMotWalk = 1, kMotDamage = 2, kMotDie = 3 };
extern const char* const kCommonMotionNames[];

// Twenty rows: the common actions 0 to 12, then the kinds' own.
constexpr uint32_t kStandinActionRows = 20;
extern const EnemyActionRow kStandinActions[kStandinActionRows];

// The attack's phases.
enum StandinAttackPhase : int32_t { kAttackApproach = 0, kAttackStrike = 1 };
