// Stand-ins until the player walker lands (see the header).
#include "enemy/enemy_standins.h"

#include <cmath>

#include "render/draw2d.h"
#include "render/scene_render.h"

namespace {
constexpr float kLookAtDistance = 100.0f;
}  // namespace

bool GameCameraPosition(zvVec* out) {
  const CameraRecord* c = GetCurrentCamera();
  if (c == nullptr) return false;
  *out = zvVec{c->data.eye[0], c->data.eye[1], c->data.eye[2]};
  return true;
}

float WalkerLookAtDistance() { return kLookAtDistance; }

bool MapPointInMarker(float x, float y, float world_x, float world_z, float width, float height) {
  return fabsf(x - StageToMapX(world_x)) <= width * 0.5f && fabsf(y - StageToMapY(world_z)) <= height * 0.5f;
}
