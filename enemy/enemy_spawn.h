// Enemies from the stage's placement rows: spawning by type lists, filling
// from a row, the common create steps, appear and erase, and the ground snap.
#pragma once
#include <cstdint>

#include "enemy/enemy_work.h"

struct EnemyPlacement;

constexpr int kSpawnListMax = 9;
constexpr uint32_t kEnemyPoolSize = 128;

// Up to nine spawn types ended by a negative one: types 0 to 4 create every
// row of the type in row order, types above 4 one row of the type drawn by
// rand() % count.
void EnemySpawnGroups(const int32_t* types);
// The new enemy, or null when the pool is full.
EnemyWork* EnemyCreate(const EnemyPlacement* row);
void EnemyInitFromPlacement(EnemyWork* enemy, const EnemyPlacement* row);

// 1 appear, 0 erase, through the kind's row.
void EnemySetAppear(EnemyWork* enemy, int appear);
void EnemyAppearCommon(EnemyWork* enemy, TaskFunc update, TaskFunc draw, TaskFunc shadow);
// update null: the enemy stops being updated until something shows it.
void EnemyEraseCommon(EnemyWork* enemy, TaskFunc update);

// Flags 4 and 8 when the model has a _Coll part; 1 and 2 for every kind
// but the Pteranodon.
void EnemySetupCollisionFlags(EnemyWork* enemy);
// Onto the ground under x, z over every surface; no stage collision gives
// y 0, no ground keeps the position. Next and default position follow.
void EnemySnapToGround(EnemyWork* enemy);

// Occupied slots among the first StageEnemyCount() (at most the pool).
uint32_t EnemyCountActive();
// The kind, or 10 for the king Tyrannosaurus (kind 0, sub-kind 1).
int32_t EnemySpeciesIndex(int32_t kind, int32_t sub_kind);
void EnemySetVisibleFlag(EnemyWork* enemy, int on);

// The enemy slots a scan may visit: min(StageEnemyCount(), 128).
uint32_t EnemyScanCount();
EnemyWork* EnemySlot(uint32_t index);
// The highest target number among live spawn-type-0 enemies, 0 for none.
int32_t EnemyMainTargetNo();
