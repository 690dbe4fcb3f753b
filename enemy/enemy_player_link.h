// What the enemy scripts and the shared actions read of the player walker,
// the weapons and the game camera beyond the walker's position: the walker's
// state byte and eye point, the firing player of this frame, the stage-end
// state, the camera's look-at enemy and the player damage code.
//
// Stand-in: the walker, weapon and play-flow records that carry these live
// here until the players land; the enemies only use the functions below,
// and the record is written by the tests.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

struct EnemyWork;

enum EnemyWalkerState : uint8_t {
  kWalkerStanding = 0,
  kWalkerWalking = 1,
  kWalkerDamaged = 3,
};

struct EnemyPlayerLinkStandin {
  uint8_t walker_state;   // EnemyWalkerState
  float eye_height;       // the walker's eye above its position
  int32_t firing_player;  // the first player that fired in this frame, -1 none
  int32_t fire_percent;   // the 15th word of that player's current weapon slot
  int32_t stage_end;      // the game-play block's stage-end state
  int32_t look_at_id;     // the game camera's look-at enemy, -1 none
  uint32_t attacks;       // attacks that reached the player damage code
};
EnemyPlayerLinkStandin* GetEnemyPlayerLinkStandin();
void ResetEnemyPlayerLinkStandin();

uint8_t EnemyWalkerStateByte();
// The player's position plus the walker's eye offset.
zvVec EnemyPlayerEyePoint();
// The first player that fired in this frame with his weapon's percentage,
// or -1.
int32_t EnemyFiringPlayer(int32_t* percent);
int32_t EnemyStageEndState();
int32_t EnemyCameraLookAtId();
void EnemySetCameraLookAtId(int32_t id);
// The player damage code (the walker's): nonzero when a player was damaged.
int EnemyAttackHitsPlayer(EnemyWork* enemy);

// The game camera's eye, facing (target - eye) and vertical field of view
// in degrees; false without a camera.
bool EnemyGameCameraView(zvVec* eye, zvVec* facing, float* fov_degrees);
