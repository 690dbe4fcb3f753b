// A test's tear-down after loading demo models: every model and motion the
// model manager holds is freed and the scene lists go.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "render/model_manager.h"
#include "render/scene_list.h"

inline void FreeLoadedModels() {
  ModelManager* m = GetModelManager();
  for (uint32_t i = 0; i < kMaxModels; i++) ReleaseModel(&m->models[i]);
  for (MotionEntry& e : m->motions) free(e.motion);
  ClearModelManager();
  FreeSceneLists();
}
