// The overlays' readings of the walker, its weapons, the enemies and the
// game camera; the game play's sub-state.
#include "effect/overlay_links.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "cabinet/credit.h"
#include "cabinet/touch_panel.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_spawn.h"
#include "framework/enemy_param.h"
#include "framework/game_work.h"
#include "framework/player_walker.h"
#include "framework/stage_table.h"
#include "framework/walker_query.h"
#include "framework/task.h"
#include "framework/weapon.h"
#include "render/angle.h"
#include "render/camera_object.h"
#include "render/render_init.h"
#include "render/scene_render.h"

namespace {
// What the overlays see without a walker: cleared, never written.
const PlayerWalker kNoWalker = {};
const PlayerWeapons kNoWeapons = {};
OverlayPlayFlags g_play;
}  // namespace

// Never null: missing weapons read as a cleared set. That set is shared and const, so callers may
// only read.
const PlayerWeapons* OverlayPlayerWeapons(int player) {
  const PlayerWeapons* w = GetPlayerWeapons(player);
  return w != nullptr ? w : &kNoWeapons;
}

const WeaponSlot* OverlayCurrentSlot(int player) {
  const PlayerWeapons* w = OverlayPlayerWeapons(player);
  // The mask keeps the index at 0 or 1 whatever current_slot holds.
  return &w->slots[w->current_slot & 1];
}

int32_t OverlayAmmoTotal(int player) { return WeaponAmmoTotal(OverlayPlayerWeapons(player)); }

const PlayerWalker* OverlayWalker() {
  const PlayerWalker* w = GetPlayerWalker();
  return w != nullptr ? w : &kNoWalker;
}

void OverlayTakeStopLatch() {
  if (PlayerWalker* w = GetPlayerWalker()) w->stop_latch = 0;
}

// Reads and clears in one go, so a touch is answered once; further calls get 0 until the walker's
// field is set again.
int OverlayTakeAcceptedTouch() {
  PlayerWalker* w = GetPlayerWalker();
  if (w == nullptr || w->accepted_touch == 0) return 0;
  w->accepted_touch = 0;
  return 1;
}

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
  // The walker's camera's view angle spans the view across; its record holds
  // the vertical field of view (the view angle over the 4:3 aspect).
  const PlayerWalker* w = GetPlayerWalker();
  // Sources are tried in order: the walker's linked object if it is an active camera, the game
  // camera, then the current record. The group check has to come before AsCamera, as a link need
  // not be a camera.
  TaskObject* link = w != nullptr ? w->task.link : nullptr;
  if (link != nullptr && link->active && link->group == kGroupCameras) return AsCamera(link)->view_angle;
  if (const CameraObject* c = GetGameCamera()) return c->view_angle;
  // Record angles count 65536 to a turn, so 8192 gives 45 degrees.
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
  // A null object stays null through the cast, which relies on the group's objects being the start
  // of an EnemyWork.
  return reinterpret_cast<EnemyWork*>(TaskGroupObject(kGroupEnemies, index));
}

// Takes the smallest of the group's count, kEnemyPoolSize and the stage's enemy count, so a scan
// stays inside the group; 0 without a group.
uint32_t OverlayEnemyScanCount() {
  const TaskGroup* g = GetTaskGroup(kGroupEnemies);
  uint32_t pool = g ? g->count : 0;
  if (pool > kEnemyPoolSize) pool = kEnemyPoolSize;
  uint32_t n = StageEnemyCount();
  return n < pool ? n : pool;
}

OverlayPlayFlags* GetOverlayPlayFlags() { return &g_play; }
uint32_t OverlayGamePlaySubstate() { return g_play.substate; }
int OverlayTouchFlag() { return static_cast<int>(GetTouchInput()->held & 1u); }

int32_t OverlayMainTargetSpecies() {
  const StageParams* s = CurrentStageParams();
  // -1 stands for no stage or no main targets, which leaves 0 free as a species.
  return s && s->main_target_num != 0 ? s->main_target_species : -1;
}

uint32_t OverlayStageTargetKills(int player) {
  return player == 0 || player == 1 ? gGameWork.player[player].play_log.main_target_count : 0;
}

// Under join_lock nothing shows, the credit text included. Otherwise only players in entry state 0
// get a prompt, and the credit text is shown once for both.
void ShowIdlePlayerPromptsC() {
  if (gGameWork.play.join_lock) return;
  for (int p = 0; p < 2; ++p)
    if (gGameWork.player[p].entry_state == 0) ShowIdleCreditPromptScreen0(p, 1);
  ShowCreditText(1);
}

uint32_t OverlayClearedStageCount() { return gGameWork.stage_progress.stages_played; }


// Overlays cover the scene in call order: every depth test passes and nothing is written to the
// depth buffer. GL keeps these settings until they are changed, so a later pass that needs depth
// must set its own.
void BeginOverlay2D(int viewport_row) {
  Begin2D();
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_FALSE);
  SetViewport(viewport_row);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void OverlayLinksClear() { memset(&g_play, 0, sizeof g_play); }
