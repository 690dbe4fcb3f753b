// What the players ask of and do to the enemies of task group 3: whether
// one can be hit, its hit parts, its life, a hit applied for a player, and
// the searches the walker and touch walking make. Every use from the player
// code goes through here, so that these few calls are all that follows the
// enemy framework's own fields.
#pragma once
#include <cstdint>

#include "framework/player_standins.h"
#include "renderlib/scene/zv_types.h"

struct EnemyWork;
struct ModelInstance;

constexpr uint32_t kEnemyPool = 128;
constexpr uint32_t kPropPool = 16;
constexpr int32_t kEnemyActionDying = 7;

// Enemy slots to walk: the stage's enemy count, never past the pool.
uint32_t EnemySlotsToWalk();
EnemyWork* EnemyAt(uint32_t slot);

// Active and marked hittable.
int EnemyHittable(const EnemyWork* enemy);
int EnemyIsDying(const EnemyWork* enemy);
int32_t EnemyLife(const EnemyWork* enemy);
void EnemySetLife(EnemyWork* enemy, int32_t life);
float EnemyRadius(const EnemyWork* enemy);
float EnemyScale(const EnemyWork* enemy);
// The enemy's per-player hit slot (null for a bad player or enemy).
EnemyHitSlot* EnemyPlayerHitSlot(EnemyWork* enemy, int player);
// The player credited with this frame's hit, -1 none.
int32_t* EnemyCreditedPlayer(EnemyWork* enemy);
void EnemySetRocketKill(EnemyWork* enemy);
// Hit-zone bits of node n of the enemy's model (0 past its nodes).
uint32_t EnemyPartBits(const EnemyWork* enemy, int32_t node);
int EnemyIsVitalPart(const EnemyWork* enemy, int32_t part);
uint32_t EnemyGetPartArmorFlag(const EnemyWork* enemy, int32_t part);

// A shot's damage for the player with weapon and part.
void EnemyDamage(EnemyWork* enemy, int32_t damage, int player, uint8_t weapon, int32_t part);
// The last hit took its life.
int IsEnemyFatallyHit(const EnemyWork* enemy);

// Searches of the walker and touch walking: null or -1 when none.
int EnemyCheckCautionWarning();
EnemyWork* EnemyFindTargetInRange(const zvVec* from, float range);
EnemyWork* EnemyFindNearest(const zvVec* from);
EnemyWork* EnemyFindLiveById(int32_t id);
int32_t EnemyId(const EnemyWork* enemy);
EnemyWork* EnemyTouchLock(float map_x, float map_y);
void EnemyClearTouchLock();
int32_t EnemyMainTargetNo();
int VelociIsAttacking(const EnemyWork* enemy);
