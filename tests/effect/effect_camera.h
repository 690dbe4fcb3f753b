// A camera record at an eye looking at a target (up +y, 80 degrees, 4:3)
// for the effect tests; making it current touches no GL.
#pragma once
#include <cstring>

#include "render/scene_render.h"

inline void LookCamera(CameraRecord* c, const float eye[3], const float target[3]) {
  memset(c, 0, sizeof *c);
  c->type = kZvCameraUpVector;
  c->data.fov = kDefaultCameraFov;
  c->data.aspect = 4.0f / 3.0f;
  c->data.near = 0.1f;
  c->data.far = 1000.0f;
  memcpy(c->data.eye, eye, 3 * sizeof(float));
  memcpy(c->data.look.target, target, 3 * sizeof(float));
  c->data.look.up[1] = 1.0f;
}
