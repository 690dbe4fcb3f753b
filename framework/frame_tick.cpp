/*
 * Counts frame ticks and applies the input script's entries for each.
 */
#include "framework/frame_tick.h"

#include "platform/input_script.h"

namespace {
uint64_t g_tick;
}

uint64_t FrameTick() { return g_tick; }

void FrameTickAdvance() {
  g_tick += 1;
  InputScriptApply(g_tick);
}

void FrameTickReset() { g_tick = 0; }
