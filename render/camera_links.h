// What the cameras, camera scripts and world props need of the player
// walker, the enemies, the weapons, the staff roll and the debug menus, each
// behind one call of ours.
// Stand-in: the walker, weapon, staff-roll and debug-menu services are not
// in the program yet; these calls keep their contracts on blocks of their
// own (a walker view) so that each is re-pointed at the real service in one
// place when it lands.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

struct EnemyWork;

// The walker fields the cameras read and the camera scripts steer.
struct CameraWalkerView {
  zvVec position;
  float camera_pos[3];  // camera offset over the walker
  float first_angle;
  float view_angle;
  float lookat_range;
  zvVec walk_direction;
  zvVec look_target;
  zvVec direction;  // set by the play demo's moves
  int32_t touch_mode;  // 4 view drag, 7 ring view
  int32_t shoot_point_id;
  uint8_t halted;
  uint8_t face_shoot_point;
  uint8_t route_shown;
  int32_t route_count;
  int32_t route_index;
  int16_t route_map[2];  // map x, y of route point 1
  uint8_t weapon_latch[2];
};
CameraWalkerView* CameraWalker();
// Takes the current stage's walking values (its first start place, camera
// offset, angles, look-at range) into the walker view; zeroes it without a
// stage.
void CameraWalkerReset();

// The enemy pool slots walked: the stage's enemy count, at most the pool.
uint32_t CameraEnemyWalkCount();
EnemyWork* CameraEnemyAt(uint32_t slot);
bool CameraEnemyLive(const EnemyWork* enemy);

// Weapons of players 0 and 1; other player numbers are ignored.
void CameraFireWeapon(int player, float x, float y);
void CameraReloadWeapon(int player);
void CameraSelectWeapon(int player, int weapon);

void CameraStaffRollStart();

// Debug camera values (the debug menus are not in the program).
int32_t CameraDebugFov();
float CameraDebugEyeOffset();
