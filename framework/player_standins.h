// Stand-ins for the services of the enemies, the player walker, an
// instance's collision-part matrix, player entry and the announcer
// that the player records call, until those land. Each keeps the name and the
// contract its callers rely on; the enemy and walker fields live beside the
// pools until EnemyWork and PlayerWalker get their own.
#pragma once
#include <cstdint>

#include "framework/task.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_types.h"

struct EnemyWork;
struct ModelInstance;
struct PlayerRecord;

struct EnemyHitSlot {
  uint8_t flags;
  uint8_t vital;
  uint8_t weapon;
  int32_t part;  // -1 none
};

// The enemy fields the records read and write.
struct EnemyRecordFields {
  int32_t kind;
  int32_t sub_kind;
  int32_t spawn_type;
  int32_t target_no;
  float weight;  // kilograms
  int32_t killer;
  uint8_t counted;  // set once by CountEnemyDefeated
  uint8_t target;   // counts as a target enemy of the stage
  EnemyHitSlot hit[2];
};

// The fields of an enemy of the pool; null for any other pointer.
EnemyRecordFields* EnemyFields(const EnemyWork* enemy);
void EnemyFieldsClear();

int32_t EnemySpeciesIndex(int32_t kind, int32_t sub_kind);
// The player's hit on the enemy was flagged vital on a part.
int EnemyIsVitalHit(const EnemyWork* enemy, int player);
int32_t EnemyGetHitPart(const EnemyWork* enemy, int player);
// World units from the walker to the enemy.
float EnemyPlayerDistance(const EnemyWork* enemy);

// The walker's leading fields: the header, its start position and the copy
// taken at the start of every update.
struct PlayerWalkerHead {
  TaskObject task;
  zvVec start_position;
  zvVec previous_position;
  zvQuat previous_orientation;
  zvMatrix previous_matrix;
};

struct WalkerStandin {
  zvVec position;
  int32_t target_number;  // the players' main-target number
};
WalkerStandin* GetWalkerStandin();
int32_t WalkerTargetNumber();

// The node matrix (view space) of a collision part of the instance's model;
// null while no model data exists.
const zvMatrix* InstancePartMatrix(const ModelInstance* instance, int32_t part);
void StandinSetPartMatrix(int32_t part, const zvMatrix* matrix);

// The kill marker's (effect/kill_marker.h).
void ResetKillMarkerSlots(int player);
void NavigatorHitVoice(int player, EnemyWork* enemy);
// An announcer cue (the time-limit cues 1110 to 1120).
void PlayVoice(int32_t cue);
// Takes a player out of play.
void ResetPlayerEntry(int player);
