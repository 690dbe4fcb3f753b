/*
 * Answers camera questions from the game camera while there is one, and otherwise from a stand-by
 * record built at the walker's eye, or 1.5 above the origin without a walker. Position and forward
 * direction both go through GameCameraRecord, so they follow the same choice. The stand-by record
 * is a single static rewritten at each request, so a kept pointer sees its contents change.
 */
#include "framework/player_services.h"

#include <cstring>

#include "framework/player_walker.h"
#include "render/camera_object.h"
#include "render/scene_render.h"
#include "renderlib/scene/zv_math.h"

namespace {
struct WalkerEyeCamera {
  CameraRecord record;
  zvAngle fov;
};
WalkerEyeCamera g_eye = {{kZvCameraUpVector, {}}, kDefaultCameraFov};

const CameraRecord* WalkerEyeRecord() {
  const PlayerWalker* w = GetPlayerWalker();
  zvCameraData& d = g_eye.record.data;
  d.fov = g_eye.fov;
  d.aspect = 640.0f / 480.0f;
  d.near = 0.01f;
  d.far = 10000.0f;
  zvVec eye = {0.0f, 1.5f, 0.0f}, dir = {0.0f, 0.0f, 1.0f};
  if (w != nullptr) {
    eye = {w->task.position.x + w->camera_offset[0], w->task.position.y + w->camera_offset[1],
           w->task.position.z + w->camera_offset[2]};
    // A direction without a horizontal part would be zero or parallel to the up vector, which
    // gives no usable view, so +z stays.
    if (w->direction.x != 0.0f || w->direction.z != 0.0f) dir = w->direction;
  }
  d.eye[0] = eye.x, d.eye[1] = eye.y, d.eye[2] = eye.z;
  d.look.target[0] = eye.x + dir.x, d.look.target[1] = eye.y + dir.y, d.look.target[2] = eye.z + dir.z;
  d.look.up[0] = 0.0f, d.look.up[1] = 1.0f, d.look.up[2] = 0.0f;
  return &g_eye.record;
}
}  // namespace

const CameraRecord* GameCameraRecord() {
  if (const CameraObject* c = GetGameCamera()) return &c->record;
  return WalkerEyeRecord();
}

void GameCameraPosition(float out[3]) { memcpy(out, GameCameraRecord()->data.eye, sizeof(float) * 3); }

void GameCameraForward(float out[3]) {
  const zvCameraData& d = GameCameraRecord()->data;
  zvVec f = {d.look.target[0] - d.eye[0], d.look.target[1] - d.eye[1], d.look.target[2] - d.eye[2]};
  zvVecNormalize(&f, &f);
  out[0] = f.x, out[1] = f.y, out[2] = f.z;
}

// Without a camera this is the walker's own view angle, not the stand-by fov.
float GameCameraViewAngle() {
  if (const CameraObject* c = GetGameCamera()) return c->view_angle;
  const PlayerWalker* w = GetPlayerWalker();
  return w != nullptr ? w->view[kWalkerViewAngle] : 0.0f;
}

// Stored for the stand-by record too, so the angle still holds when no game camera exists.
void SetGameCameraFov(int32_t fov) {
  g_eye.fov = static_cast<zvAngle>(fov);
  if (CameraObject* c = GetGameCamera()) c->record.data.fov = static_cast<zvAngle>(fov);
}

void SetGameCameraLookDir(const float direction[3]) {
  if (CameraObject* c = GetGameCamera()) SetCameraLookDir(c, direction);
}
void StopGameCameraShake() {
  if (CameraObject* c = GetGameCamera()) StopCameraShake(c);
}
void StartGameCameraShake(float strength, int frames) { StartCameraShake(GetGameCamera(), strength, frames); }

