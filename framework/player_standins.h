// Stand-ins for the services of the player walker, an instance's
// collision-part matrix and player entry that the player records call,
// until those land. Each keeps the name and the contract its callers rely
// on; the walker fields live beside the pools until PlayerWalker gets its
// own.
#pragma once
#include <cstdint>

#include "framework/task.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_types.h"

struct EnemyWork;
struct ModelInstance;
struct PlayerRecord;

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
// Takes a player out of play.
void ResetPlayerEntry(int player);
