// The model manager: resident models and motions, and the scene's.
#pragma once
#include <cstdint>

uint32_t GetModelCount();
uint32_t CountStaticModels();
void LoadStaticModel(uint32_t n);
void ResetModelsToStatic();
uint32_t CountStaticMotions();
void LoadStaticMotion(uint32_t n);
void ResetMotionsToStatic();
// Releases everything a scene brought.
void ReleaseScene();
