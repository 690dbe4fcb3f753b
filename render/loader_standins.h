// Test controls of the stand-in model, motion and scene lists.
#pragma once
#include <cstdint>

// The row counts the stand-in lists report (all 0 by default).
void StandinSetListCounts(uint32_t models, uint32_t motions, uint32_t scenes);
// Rows "loaded" so far.
uint32_t StandinLoadedModels();
uint32_t StandinLoadedMotions();
