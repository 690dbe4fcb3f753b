// The Pteranodon (kind 3): its row of the kind table, its own update (no
// camera shakes, the splash of a death over water), the ground, damage and
// death actions, and the flight of kind_ptera_flight.cpp: the flight step
// that steers in heading and pitch, the cruise-and-turn machine, the fly,
// high-speed fly and flutter actions and the rush and pick swoops.
#pragma once
#include <cstdint>

#include "enemy/enemy_kind_desc.h"
#include "enemy/enemy_kinds.h"
#include "enemy/enemy_work.h"

extern const DinoKind kPteraKindRow;

// The kind's actions beyond the common ones.
enum PteraAction : int32_t {
  kPteraFly = 2,
  kPteraHighSpeedFly = 3,
  kPteraFlutter = 4,
  kPteraAerialTurn = 5,
  kPteraSwoop = 6,
  kPteraAerialIdle = 13,
  kPteraTakeOff = 14,
  kPteraLanding = 15,
  kPteraGroundTurn = 16,
  kPteraSlowAerialTurn = 17,
  kPteraPeck = 18,
  kPteraWarmEggs = 19,
  kPteraActions = 20,
};

// Motion numbers of the kind's motion-name table that the code names.
enum PteraMotion : int32_t {
  kPteraMotLandIdleA = 0,
  kPteraMotFlyC = 3,
  kPteraMotFlyA = 4,
  kPteraMotFlyB = 5,
  kPteraMotFlyEnd = 6,
  kPteraMotFlyHigh = 9,
  kPteraMotHighSpeedB = 16,
  kPteraMotHighSpeedA = 17,
  kPteraMotTurnRStart = 22,
  kPteraMotTurnREnd = 24,
  kPteraMotTurnLStart = 25,
  kPteraMotTurnLEnd = 27,
  kPteraMotChargeBefore = 30,
  kPteraMotCharge = 31,
  kPteraMotChargeEnd = 32,
  kPteraMotAerialIdle = 33,
  kPteraMotChargeReturn = 34,
  kPteraMotPeck = 35,
  kPteraMotDieFallDown = 53,
  kPteraMotDieLanding = 54,
};

// The kind's fields in the enemy's kind work area.
struct PteraWork {
  float pitch_rate_limit;  // degrees a frame
  float wing_length;
  zvVec return_point;  // the swoop's
  zvVec pick_offset;
  zvVec pick_offset_step;
  float pick_heading_step;
  float water_height;  // under a dying Pteranodon, 10000 none
  float pitch_step;    // degrees a frame of a FLY_END levelling
  float height_step;   // a frame of a take-off or landing
  int32_t flutter_motion;
};
static_assert(sizeof(PteraWork) <= sizeof(EnemyWork::kind_work), "Pteranodon work fits the kind area");
inline PteraWork* Ptera(EnemyWork* e) { return reinterpret_cast<PteraWork*>(e->kind_work); }
inline const PteraWork* Ptera(const EnemyWork* e) { return reinterpret_cast<const PteraWork*>(e->kind_work); }

// The flying predicate: the damage action is judged by the action before
// it, landing counts as flying until its last phase, dying always.
bool PteraIsFlying(const EnemyWork* enemy);
// The kind's own end functions and actions (the others do nothing for it).
EnemyKindDesc PteraKindDesc();
// The motion the create starts: the aerial idle for a placement above the
// ground (its y nonzero), else the ground idle.
int32_t PteraStartMotion(const EnemyWork* enemy);
// Drops pitch and roll and keeps the heading of the forward axis.
void PteraLevelHeading(EnemyWork* enemy);

// What one flight step leaves: distance from the next position to the move
// target, signed degrees from the new facing to it, and whether the stage
// edge held the step.
struct PteraStep {
  float distance;
  float angle;
  bool edge;
};
// Turns towards the move target in heading (0.03 of the error, at most the
// turn-rate limit) and pitch (0.05, at most the pitch-rate limit), then
// moves along the new facing at the speed into the next position, held
// inside half the stage's width and depth.
PteraStep PteraFlightStep(EnemyWork* enemy);

// The flight actions (kind_ptera_flight.cpp).
void PteraFlyEnter(EnemyWork* enemy);
void PteraHighSpeedFlyEnter(EnemyWork* enemy);
void PteraFlyExec(EnemyWork* enemy);
void PteraFlutterEnter(EnemyWork* enemy);
void PteraFlutterExec(EnemyWork* enemy);
void PteraSwoopEnter(EnemyWork* enemy);
void PteraSwoopExec(EnemyWork* enemy);
