// Stand-in records of the weapons, the walker and the play flags for the
// overlays (see the header).
#include "effect/overlay_links.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "cabinet/credit.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_spawn.h"
#include "framework/enemy_param.h"
#include "framework/game_work.h"
#include "framework/stage_table.h"
#include "framework/walker_query.h"
#include "framework/task.h"
#include "render/angle.h"
#include "render/camera_object.h"
#include "render/render_init.h"
#include "render/scene_render.h"

namespace {
struct LinkRecords {
  OverlayWeapons weapons[2];
  OverlayWalker walker;
  OverlayPlayFlags play;
};
LinkRecords g_links;
}  // namespace

OverlayWeapons* GetOverlayWeapons(int player) {
  return player == 0 || player == 1 ? &g_links.weapons[player] : nullptr;
}

const OverlayWeaponSlot* CurrentWeaponSlot(int player) {
  OverlayWeapons* w = GetOverlayWeapons(player);
  return w ? &w->slot[w->current != 0] : nullptr;
}

int32_t WeaponAmmoTotal(int player) {
  const OverlayWeaponSlot* s = CurrentWeaponSlot(player);
  return s ? s->rounds + s->reserve : 0;
}

OverlayWalker* GetOverlayWalker() { return &g_links.walker; }
zvVec OverlayWalkerPosition() { return GetWalkerPosition(); }
int32_t OverlayWalkerTarget() { return WalkerTargetNumber(); }

float OverlayCameraYawDeg() {
  const CameraRecord* c = GetCurrentCamera();
  if (c == nullptr) return 0.0f;
  const float* e = c->data.eye;
  const float* t = c->data.look.target;
  const float facing[3] = {t[0] - e[0], t[1] - e[1], t[2] - e[2]};
  return VecYawDeg(facing);
}

float OverlayCameraFovDeg() {
  return static_cast<float>(GetCameraFov(GetCurrentCamera())) * 360.0f / 65536.0f;
}

uint8_t OverlayCameraState() {
  const CameraObject* c = GetGameCamera();
  return c != nullptr ? c->task.group_byte2 : 0;
}

zvVec OverlayCameraEye() {
  const CameraRecord* c = GetCurrentCamera();
  if (c == nullptr) return zvVec{0.0f, 0.0f, 0.0f};
  return zvVec{c->data.eye[0], c->data.eye[1], c->data.eye[2]};
}

EnemyWork* OverlayEnemyAt(uint32_t index) {
  return reinterpret_cast<EnemyWork*>(TaskGroupObject(kGroupEnemies, index));
}

uint32_t OverlayEnemyScanCount() {
  const TaskGroup* g = GetTaskGroup(kGroupEnemies);
  uint32_t pool = g ? g->count : 0;
  if (pool > kEnemyPoolSize) pool = kEnemyPoolSize;
  uint32_t n = StageEnemyCount();
  return n < pool ? n : pool;
}

OverlayPlayFlags* GetOverlayPlayFlags() { return &g_links.play; }
uint32_t OverlayGamePlaySubstate() { return g_links.play.substate; }
int OverlayTouchFlag() { return g_links.play.touch_flag & 1; }

int32_t OverlayMainTargetSpecies() {
  const StageParams* s = CurrentStageParams();
  return s && s->main_target_num != 0 ? s->main_target_species : -1;
}

uint32_t OverlayStageTargetKills(int player) {
  return player == 0 || player == 1 ? gGameWork.player[player].play_log.main_target_count : 0;
}

void ShowIdlePlayerPromptsC() {
  for (int p = 0; p < 2; ++p)
    if (gGameWork.player[p].entry_state == 0) ShowIdleCreditPromptScreen0(p, 1);
  ShowCreditText(1);
}

uint32_t OverlayClearedStageCount() { return gGameWork.stage_progress.stages_played; }


void BeginOverlay2D(int viewport_row) {
  Begin2D();
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_FALSE);
  SetViewport(viewport_row);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void OverlayLinksClear() { memset(&g_links, 0, sizeof g_links); }
