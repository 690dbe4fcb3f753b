// What the effects read of the rest of the game, each through one small
// function: the dinosaurs (identity, liveness, part positions, kind and
// killer), the players (lives, walker position), the camera, the VIOLENCE
// setting and the stage.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

struct EnemyWork;

enum EffectViolence : uint32_t {
  kViolenceRed = 0,
  kViolenceYellow = 1,
  kViolenceOff = 2,
};
// The VIOLENCE setting; a value past OFF reads as OFF.
uint32_t EffectViolence();

// The placement id of an enemy; 0 for a pointer outside the pool.
uint32_t EffectEnemyId(const EnemyWork* enemy);
// True while the enemy object is in use and carries that id: an effect that
// keeps a pointer to an enemy checks this every frame before reading it.
bool EffectEnemyStillIs(const EnemyWork* enemy, uint32_t id);
// World position of a collision part of the enemy's model; false (and
// nothing written) for a part the model does not have.
bool EffectEnemyPartWorld(const EnemyWork* enemy, int32_t part, float out[3]);
// World position of the first node whose hit-zone bits include mask; false
// without one.
bool EffectEnemyNodeWorld(const EnemyWork* enemy, uint32_t mask, float out[3]);
// 1 while the enemy plays its dying action.
bool EffectEnemyDying(const EnemyWork* enemy);
int32_t EffectEnemyLife(const EnemyWork* enemy);
// Kind, sub-kind and the player whose hit counted last (0 or 1).
void EffectEnemyKind(const EnemyWork* enemy, int32_t* kind, int32_t* sub_kind);
int EffectEnemyKiller(const EnemyWork* enemy);

// The player still has lives.
bool EffectPlayerHasLives(int player);
void EffectWalkerPosition(float out[3]);

// The current camera's eye in world space; zeros without a camera.
void EffectCameraEye(float out[3]);
// The current camera's view matrix and its inverse; identity without one.
void EffectViewMatrices(zvMatrix* view, zvMatrix* inverse);

// The current stage's shake time (frames of the damage shake); 0 without a
// stage.
float EffectStageShakeFrames();
// The current stage is a normal one (stage kind 0).
bool EffectNormalStage();
// The main targets the stage still asks for.
int32_t EffectMainTargetsLeft();
