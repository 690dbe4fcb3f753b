// The walker, weapon and staff-roll services the cameras call.
#include "render/camera_links.h"

#include <cmath>
#include <cstring>

#include "enemy/enemy_query.h"
#include "enemy/enemy_spawn.h"
#include "enemy/enemy_work.h"
#include "framework/enemy_param.h"
#include "framework/player_walker.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "framework/weapon.h"
#include "render/angle.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "renderlib/scene/zv_math.h"
#include "screen/staff_roll.h"

namespace {
PlayerWalker g_idle_walker;
}  // namespace

// The result is never null, so callers use it without a test.
PlayerWalker* CameraWalker() {
  PlayerWalker* w = GetPlayerWalker();
  return w != nullptr ? w : &g_idle_walker;
}

void CameraWalkerReset() {
  PlayerWalker& idle = g_idle_walker;
  // Clearing comes first, so nothing of an earlier stage survives when there is no stage or it has
  // no start place.
  memset(&idle, 0, sizeof idle);
  // Both ids must be -1, not 0, for "none"; they are set before the early return so that this also
  // holds without a stage.
  idle.shoot_point_id = -1;
  idle.touch_lock_id = -1;
  const StageWalkParams* w = CurrentStageWalkParams();
  if (w == nullptr) return;
  if (w->position_list != nullptr && w->position_count > 0) {
    const float* v = w->position_list[0].value;
    idle.task.position = {v[0], v[1], v[2]};
  }
  memcpy(idle.camera_offset, w->camera_pos, sizeof idle.camera_offset);
  idle.view[kWalkerFirstAngle] = w->first_angle;
  idle.view[kWalkerViewAngle] = w->view_angle;
  idle.view[kWalkerLookatRange] = w->lookat_range;
  // EnterFollow adds this direction to the camera position, so it must not stay zero.
  idle.direction = {0.0f, 0.0f, 1.0f};
}

uint32_t CameraEnemyWalkCount() {
  const uint32_t n = StageEnemyCount();
  // Capped so that a walk over the count stays inside the enemy pool.
  return n < kEnemyPoolSize ? n : kEnemyPoolSize;
}

EnemyWork* CameraEnemyAt(uint32_t slot) {
  // The cast holds only while the task object is the first member of EnemyWork.
  return reinterpret_cast<EnemyWork*>(TaskGroupObject(kGroupEnemies, slot));
}

bool CameraEnemyLive(const EnemyWork* e) { return EnemyIsLive(e); }

void CameraFireWeapon(int player) { FireWeapon(GetPlayerWeapons(player), player); }
void CameraReloadWeapon(int player) { ReloadWeapon(GetPlayerWeapons(player), player); }
void CameraSelectWeapon(int player, int weapon) {
  // player indexes weapon_latch below, so it is checked before anything is touched.
  if (player < 0 || player > 1 || weapon < 0 || weapon > 1) return;
  SelectWeapon(GetPlayerWalker(), player, static_cast<uint8_t>(weapon));
  CameraWalker()->weapon_latch[player] = 1;
}

void CameraStaffRollStart() { StaffRollStart(); }
