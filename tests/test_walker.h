// A walker record for tests that need one without a stage: it becomes the
// game's walker (again after a task-system reset) on every call. Kept apart
// from the walker's header so that tests of code with weapon stand-ins of
// its own can use it.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

struct PlayerWalker;

PlayerWalker* TestWalker();
void ClearTestWalker();
void SetTestWalkerPosition(const zvVec& position);
void SetTestWalkerTarget(int32_t target_number);
