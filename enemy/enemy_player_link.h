// What the enemy scripts and the shared actions read of the player walker,
// the weapons and the game camera beyond the walker's position: the
// walker's state byte, eye point and look-at range, the firing player of
// this frame, the stage-end state, and the game camera's eye, view and
// look-at enemy.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

// The walker's state byte (WalkerState: 1 walking, 3 a player's damage
// reaction); 0 (waiting) without a walker.
uint8_t EnemyWalkerStateByte();
// The walker's position plus its camera offset (the players' eye); the
// origin without a walker.
zvVec EnemyPlayerEyePoint();
// The walker's look-at range (horizontal); 0 without a walker.
float EnemyWalkerLookAtRange();
// The first player whose weapon fired in this frame, with the alert rate
// (percent) of that player's current weapon; -1 (percent untouched) when
// nobody fired.
int32_t EnemyFiringPlayer(int32_t* percent);

// The game-play block's stage-end state (0 while the stage goes on).
int32_t EnemyStageEndState();

// The game camera's look-at (lock-on) enemy ID; -1 without a game camera.
// Setting it does nothing without one.
int32_t EnemyCameraLookAtId();
void EnemySetCameraLookAtId(int32_t id);
// The game camera looks at no enemy (ID -1).
void CameraClearLookAt();
// The game camera's eye; false (out untouched) without a game camera.
bool EnemyGameCameraEye(zvVec* out);

// The game camera's eye, facing (target - eye) and view angle, the full
// angle in degrees of its view cone; without a game camera the current
// camera's, with its vertical field of view. False without either.
bool EnemyGameCameraView(zvVec* eye, zvVec* facing, float* cone_degrees);
