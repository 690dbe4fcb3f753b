// Stand-in model manager and scene lists until the chunk-file loaders land:
// the lists have as many rows as a test asks for and loading a row only
// counts it.
#include "render/loader_standins.h"

#include "render/model_manager.h"
#include "render/scene_list.h"

namespace {
uint32_t g_static_models, g_static_motions, g_scenes;
uint32_t g_loaded_models, g_loaded_motions;
uint32_t g_model_count;
}  // namespace

void StandinSetListCounts(uint32_t models, uint32_t motions, uint32_t scenes) {
  g_static_models = models;
  g_static_motions = motions;
  g_scenes = scenes;
  g_loaded_models = g_loaded_motions = 0;
  g_model_count = 0;
}
uint32_t StandinLoadedModels() { return g_loaded_models; }
uint32_t StandinLoadedMotions() { return g_loaded_motions; }

uint32_t GetModelCount() { return g_model_count; }
uint32_t CountStaticModels() { return g_static_models; }
void LoadStaticModel(uint32_t n) {
  if (n < g_static_models) ++g_loaded_models;
}
void ResetModelsToStatic() { g_model_count = g_static_models; }
uint32_t CountStaticMotions() { return g_static_motions; }
void LoadStaticMotion(uint32_t n) {
  if (n < g_static_motions) ++g_loaded_motions;
}
void ResetMotionsToStatic() {}
void ReleaseScene() {}

void LoadSceneList() {}
uint32_t CountScenes() { return g_scenes; }
