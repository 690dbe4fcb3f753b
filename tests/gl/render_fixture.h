// The render set-up on the demo data set, once per test process: every GL
// test that draws through the game render shares one render target, shadow
// maps, fonts and shader table, as the program does.
#pragma once
#include <cstring>

#include "framework/data_root.h"
#include "render/render_init.h"
#include "render/scene_render.h"

inline void RenderInitOnDemoData() {
  static bool done = false;
  if (done) return;
  DataRootSet(DINO_DEMO_ROOT);
  RenderInit();
  DataRootSet(kDefaultDataRoot);
  done = true;
}

// An up-vector camera at (0, 0, eye_z) looking down -z: 80 degrees, 4:3,
// near 0.01, far 10000.
inline CameraRecord FrontCamera(float eye_z) {
  CameraRecord c;
  memset(&c, 0, sizeof c);
  c.type = kZvCameraUpVector;
  c.data.fov = kDefaultCameraFov;
  c.data.aspect = 4.0f / 3.0f;
  c.data.near = 0.01f;
  c.data.far = 10000.0f;
  c.data.eye[2] = eye_z;
  c.data.look.up[1] = 1.0f;
  return c;
}
