// Stand-in records of the walker, weapons and play flow (see the header).
#include "enemy/enemy_player_link.h"

#include "enemy/enemy_work.h"
#include "framework/walker_query.h"
#include "render/scene_render.h"

namespace {
constexpr float kDefaultEyeHeight = 1.6f;
EnemyPlayerLinkStandin g_link = {kWalkerStanding, kDefaultEyeHeight, -1, 0, 0, -1, 0};
}  // namespace

EnemyPlayerLinkStandin* GetEnemyPlayerLinkStandin() { return &g_link; }
void ResetEnemyPlayerLinkStandin() {
  g_link = EnemyPlayerLinkStandin{kWalkerStanding, kDefaultEyeHeight, -1, 0, 0, -1, 0};
}

uint8_t EnemyWalkerStateByte() { return g_link.walker_state; }

zvVec EnemyPlayerEyePoint() {
  zvVec p = GetWalkerPosition();
  p.y += g_link.eye_height;
  return p;
}

int32_t EnemyFiringPlayer(int32_t* percent) {
  if (percent != nullptr) *percent = g_link.fire_percent;
  return g_link.firing_player;
}

int32_t EnemyStageEndState() { return g_link.stage_end; }
int32_t EnemyCameraLookAtId() { return g_link.look_at_id; }
void EnemySetCameraLookAtId(int32_t id) { g_link.look_at_id = id; }

bool EnemyGameCameraView(zvVec* eye, zvVec* facing, float* fov_degrees) {
  const CameraRecord* c = GetCurrentCamera();
  if (c == nullptr) return false;
  *eye = zvVec{c->data.eye[0], c->data.eye[1], c->data.eye[2]};
  *facing = zvVec{c->data.look.target[0] - eye->x, c->data.look.target[1] - eye->y, c->data.look.target[2] - eye->z};
  *fov_degrees = static_cast<float>(GetCameraFov(c)) * (360.0f / 65536.0f);
  return true;
}
