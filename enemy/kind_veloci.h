// The Velociraptor (kind 5): its row of the kind table, its actions (the
// pounce that holds the player, the jump, eating, shaking on the rope
// bridge), its update with the fall off the bridge, and what the bonus
// stage calls.
#pragma once
#include <cstdint>

#include "enemy/enemy_kind_desc.h"
#include "enemy/enemy_kinds.h"
#include "enemy/enemy_work.h"

extern const DinoKind kVelociKindRow;

enum VelociAction : int32_t {
  kVelociJump = 13,
  kVelociEat = 14,
  kVelociShake = 15,
  kVelociActions = 16,
};

enum VelociPouncePhase : int32_t {
  kPounceApproach = 0,
  kPounceRunOut = 1,
  kPounceLeap = 2,
  kPounceClaw = 3,
  kPounceLetGo = 4,
  kPounceBack = 5,
};

// The kind's fields in the enemy's kind work area.
struct VelociWork {
  zvVec leap_offset;  // from the player during the pounce
  zvVec leap_offset_step;
  float leap_heading_step;
  int32_t pounce_side;  // 1: 20 degrees to one side of the camera's line of sight, 0 the other
  int32_t ground_follow;
  int32_t bridge_fall;
  int32_t splashed;
  int32_t call_delay;  // frames before its falling call
  int32_t called;
};
static_assert(sizeof(VelociWork) <= sizeof(EnemyWork::kind_work), "Velociraptor work fits the kind area");
inline VelociWork* Veloci(EnemyWork* e) { return reinterpret_cast<VelociWork*>(e->kind_work); }
inline const VelociWork* Veloci(const EnemyWork* e) { return reinterpret_cast<const VelociWork*>(e->kind_work); }

// Most Velociraptors that call out while one bridge fall lasts.
constexpr int32_t kVelociMaxFallCalls = 10;

// The falling calls started since the last reset; the bonus stage resets
// the count before each bridge fall.
void VelociResetSoundCount();
// The kind's own end functions and actions (the others do nothing for it).
EnemyKindDesc VelociKindDesc();
int32_t VelociSoundCount();
// Forgets the last shake start frame, so that the next shake starts anywhere.
void VelociResetShakeFrame();
// The bonus stage's bridge fall for one Velociraptor: from now on it falls
// while it stands over the bridge (ground attribute 0x100) of a stage of
// kind 3, and calls out once its delay has run down.
void VelociStartBridgeFall(EnemyWork* enemy, int32_t call_delay);
