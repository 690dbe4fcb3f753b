// What the enemies, effects, overlays and sound read of the player walker,
// without the walker's record and weapon types.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

// The walker's position; the origin without a walker.
zvVec GetWalkerPosition();
// The players' main-target number; 0 without a walker.
int32_t WalkerTargetNumber();
