// The render set-up on the demo data set, once per test process: every GL
// test that draws through the game render shares one render target, shadow
// maps, fonts and shader table, as the program does.
#pragma once
#include "framework/data_root.h"
#include "render/render_init.h"

inline void RenderInitOnDemoData() {
  static bool done = false;
  if (done) return;
  DataRootSet(DINO_DEMO_ROOT);
  RenderInit();
  DataRootSet(kDefaultDataRoot);
  done = true;
}
