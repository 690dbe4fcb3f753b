// The enemies' readings of the walker, the weapons, the game camera and the
// game-play block's stage-end state.
#include "enemy/enemy_player_link.h"

#include "framework/game_work.h"
#include "framework/player_walker.h"
#include "framework/weapon.h"
#include "render/camera_object.h"
#include "render/scene_render.h"


uint8_t EnemyWalkerStateByte() { return GetWalkerState(GetPlayerWalker()); }

zvVec EnemyPlayerEyePoint() {
  const PlayerWalker* w = GetPlayerWalker();
  if (w == nullptr) return zvVec{0.0f, 0.0f, 0.0f};
  const zvVec& p = w->task.position;
  return zvVec{p.x + w->camera_offset[0], p.y + w->camera_offset[1], p.z + w->camera_offset[2]};
}

float EnemyWalkerLookAtRange() {
  const PlayerWalker* w = GetPlayerWalker();
  return w != nullptr ? w->view[kWalkerLookatRange] : 0.0f;
}

int32_t EnemyFiringPlayer(int32_t* percent) {
  const int player = FindFiringPlayer();
  if (player < 0) return -1;
  if (percent != nullptr) *percent = GetCurrentWeaponSlot(GetPlayerWeapons(player))->alert_rate;
  return player;
}

int32_t EnemyStageEndState() { return gGameWork.play.head.end_result; }

int32_t EnemyCameraLookAtId() {
  const CameraObject* c = GetGameCamera();
  return c != nullptr ? c->lock_on_id : -1;
}

void EnemySetCameraLookAtId(int32_t id) {
  if (CameraObject* c = GetGameCamera()) c->lock_on_id = id;
}

void CameraClearLookAt() { EnemySetCameraLookAtId(-1); }

bool EnemyGameCameraEye(zvVec* out) {
  const CameraObject* c = GetGameCamera();
  if (c == nullptr) return false;
  *out = zvVec{c->record.data.eye[0], c->record.data.eye[1], c->record.data.eye[2]};
  return true;
}

bool EnemyGameCameraView(zvVec* eye, zvVec* facing, float* cone_degrees) {
  // The game camera's view angle is the enemies' view cone of it, wider
  // than its record's vertical field of view; without a game camera the
  // current camera's field of view stands in.
  const CameraObject* game = GetGameCamera();
  const CameraRecord* c = game != nullptr ? &game->record : GetCurrentCamera();
  if (c == nullptr) return false;
  *eye = zvVec{c->data.eye[0], c->data.eye[1], c->data.eye[2]};
  *facing = zvVec{c->data.look.target[0] - eye->x, c->data.look.target[1] - eye->y, c->data.look.target[2] - eye->z};
  *cone_degrees = game != nullptr ? game->view_angle : static_cast<float>(GetCameraFov(c)) * (360.0f / 65536.0f);
  return true;
}
