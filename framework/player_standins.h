// Stand-ins for the service of player entry that the player records call,
// until it lands. It keeps the name and the contract its callers rely on.
#pragma once
#include <cstdint>

#include "framework/task.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_types.h"

struct EnemyWork;
struct PlayerRecord;

// The kill marker's (effect/kill_marker.h).
void ResetKillMarkerSlots(int player);
// Takes a player out of play.
void ResetPlayerEntry(int player);
