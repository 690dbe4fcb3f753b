// Stand-ins for the services of the player walker, an instance's
// collision-part matrix, the HUD, player entry and the announcer that the
// player records call, until those land. Each keeps the name and the
// contract its callers rely on; the walker fields live beside the pools
// until PlayerWalker gets its own.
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

void ResetKillMarkerSlots(int player);
void HudResetKillCounter(int player);
void NavigatorHitVoice(int player, EnemyWork* enemy);
// An announcer cue (the time-limit cues 1110 to 1120).
void PlayVoice(int32_t cue);
// Takes a player out of play.
void ResetPlayerEntry(int player);
