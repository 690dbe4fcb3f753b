// Stand-ins for the walker, enemy, weapon, overlay and 3D-sound services the
// cameras call (see camera_links.h).
#include "render/camera_links.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "enemy/enemy_work.h"
#include "framework/enemy_param.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/angle.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "renderlib/scene/zv_math.h"
#include "sound/sound_manager.h"

namespace {
CameraWalkerView g_walker;
CameraEnemyFields g_enemies[kCameraEnemyPool];
constexpr int32_t kDebugFov = 10922;  // 60 degrees

int32_t SlotOf(const EnemyWork* enemy) {
  const TaskGroup* g = GetTaskGroup(kGroupEnemies);
  if (enemy == nullptr || g == nullptr) return -1;
  const uint8_t* base = static_cast<const uint8_t*>(g->first);
  const uint8_t* at = reinterpret_cast<const uint8_t*>(enemy);
  if (at < base) return -1;
  const size_t offset = static_cast<size_t>(at - base);
  if (offset % g->element_size != 0) return -1;
  const size_t slot = offset / g->element_size;
  return slot < g->count && slot < kCameraEnemyPool ? static_cast<int32_t>(slot) : -1;
}

const TaskObject* Task(const EnemyWork* e) { return reinterpret_cast<const TaskObject*>(e); }

bool Looking(const EnemyWork* e) {
  const CameraEnemyFields* f = CameraEnemy(e);
  return f != nullptr && (f->look_at != 0 || f->touch_lock != 0);
}
}  // namespace

CameraWalkerView* CameraWalker() { return &g_walker; }

void CameraWalkerReset() {
  memset(&g_walker, 0, sizeof g_walker);
  g_walker.shoot_point_id = -1;
  const StageWalkParams* w = CurrentStageWalkParams();
  if (w == nullptr) return;
  if (w->position_list != nullptr && w->position_count > 0) {
    const float* v = w->position_list[0].value;
    g_walker.position = {v[0], v[1], v[2]};
  }
  memcpy(g_walker.camera_pos, w->camera_pos, sizeof g_walker.camera_pos);
  g_walker.first_angle = w->first_angle;
  g_walker.view_angle = w->view_angle;
  g_walker.lookat_range = w->lookat_range;
  g_walker.walk_direction = {0.0f, 0.0f, 1.0f};
}

CameraEnemyFields* CameraEnemy(const EnemyWork* enemy) {
  const int32_t slot = SlotOf(enemy);
  return slot >= 0 ? &g_enemies[slot] : nullptr;
}

uint32_t CameraEnemyWalkCount() {
  const uint32_t n = StageEnemyCount();
  return n < static_cast<uint32_t>(kCameraEnemyPool) ? n : static_cast<uint32_t>(kCameraEnemyPool);
}

EnemyWork* CameraEnemyAt(uint32_t slot) {
  return reinterpret_cast<EnemyWork*>(TaskGroupObject(kGroupEnemies, slot));
}

bool CameraEnemyLive(const EnemyWork* e) { return e != nullptr && Task(e)->active && !Task(e)->group_byte1; }

void CameraEnemyClear() { memset(g_enemies, 0, sizeof g_enemies); }

EnemyWork* EnemyGetLookAt() {
  const uint32_t n = CameraEnemyWalkCount();
  for (uint32_t i = 0; i < n; ++i) {
    EnemyWork* e = CameraEnemyAt(i);
    if (CameraEnemyLive(e) && CameraEnemy(e)->look_at) return e;
  }
  return nullptr;
}

EnemyWork* EnemyFindDyingMainTarget() {
  const uint32_t n = CameraEnemyWalkCount();
  for (uint32_t i = 0; i < n; ++i) {
    EnemyWork* e = CameraEnemyAt(i);
    if (e != nullptr && Task(e)->active && CameraEnemy(e)->final_target) return e;
  }
  return nullptr;
}

EnemyWork* EnemyFindLiveById(int32_t id) {
  for (uint32_t i = 0; i < kCameraEnemyPool; ++i) {
    EnemyWork* e = CameraEnemyAt(i);
    if (CameraEnemyLive(e) && CameraEnemy(e)->id == id) return e;
  }
  return nullptr;
}

EnemyWork* EnemyFindById(int32_t id) {
  for (uint32_t i = 0; i < kCameraEnemyPool; ++i) {
    EnemyWork* e = CameraEnemyAt(i);
    if (e != nullptr && Task(e)->active && CameraEnemy(e)->id == id) return e;
  }
  return nullptr;
}

void EnemyClearOtherLookAt(int32_t id) {
  for (uint32_t i = 0; i < kCameraEnemyPool; ++i) {
    EnemyWork* e = CameraEnemyAt(i);
    if (!CameraEnemyLive(e) || !Looking(e)) continue;
    CameraEnemyFields* f = CameraEnemy(e);
    if (id == -1 || f->id != id) f->look_at = f->touch_lock = 0;
  }
}

EnemyWork* EnemyFindNearestLookAt(const TaskObject* camera) {
  EnemyWork* best = nullptr;
  float best_d = 0.0f;
  for (uint32_t i = 0; i < kCameraEnemyPool; ++i) {
    EnemyWork* e = CameraEnemyAt(i);
    if (!CameraEnemyLive(e) || !Looking(e)) continue;
    const zvVec& p = Task(e)->position;
    const float pt[3] = {p.x, p.y, p.z};
    if (!CheckPosInViewCone(camera, pt, 360.0f, g_walker.lookat_range)) continue;
    const float d = zvVecDistance(&p, &g_walker.position);
    if (best == nullptr || d < best_d) best = e, best_d = d;
  }
  return best;
}

void EnemyGetLockPos(const EnemyWork* e, float out[3]) {
  const TaskObject* t = Task(e);
  if ((t->model.flags & (kInstanceBound | kInstanceMotionSet)) == (kInstanceBound | kInstanceMotionSet) &&
      GetNodePosByFlag(&t->model, out, kHitCdisp))
    return;
  out[0] = t->position.x, out[1] = t->position.y, out[2] = t->position.z;
}

void EnemySetAppear(EnemyWork* e, int flag) {
  if (CameraEnemyFields* f = CameraEnemy(e)) f->appeared = flag != 0;
}

bool CheckPosInViewCone(const TaskObject* o, const float point[3], float angle, float range) {
  const float d[3] = {point[0] - o->position.x, 0.0f, point[2] - o->position.z};
  if (range >= 0.0f && sqrtf(d[0] * d[0] + d[2] * d[2]) > range) return false;
  float z[3];
  ObjGetAxisZ(o, z);
  return fabsf(AngleDiffDeg(VecYawDeg(d), VecYawDeg(z))) <= angle * 0.5f;
}

void CameraFireWeapon(int player, float x, float y) {
  if (player < 0 || player > 1) return;
  printf("CameraFireWeapon: player %d at (%.0f, %.0f)\n", player, x, y);
}
void CameraReloadWeapon(int player) {
  if (player < 0 || player > 1) return;
  printf("CameraReloadWeapon: player %d\n", player);
}
void CameraSelectWeapon(int player, int weapon) {
  if (player < 0 || player > 1 || weapon < 0 || weapon > 1) return;
  g_walker.weapon_latch[player] = 1;
}

int32_t CameraAddScriptSprite(int32_t, float, float, float, float, uint32_t, int32_t, uint32_t, int32_t) {
  return -1;
}
void CameraClearScriptSprites() {}
void CameraStartDinoNamePanel(int32_t, int32_t, int32_t) {}
void CameraHideWorldIcons(const TaskObject*) {}
void CameraStaffRollStart() {}

void CameraSoundPlay3D(int32_t cue, float volume, const float p[3], float range) {
  printf("SoundPlay3D: cue %d at (%.3f, %.3f, %.3f) range %.0f\n", cue, p[0], p[1], p[2], range);
  SoundPlay(cue, volume);
}

void CameraSoundFadeVoice(uint32_t voice, float, int32_t, int stop) {
  if (stop) SoundStopVoice(voice);
}

int32_t CameraDebugFov() { return kDebugFov; }
float CameraDebugEyeOffset() { return 0.0f; }
