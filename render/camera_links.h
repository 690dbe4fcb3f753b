// What the cameras, camera scripts and world props need of the player
// walker, the enemies, the weapons and the staff roll, each behind one call
// of ours.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

struct EnemyWork;
struct PlayerWalker;
struct TaskObject;

// The walker the cameras follow and the camera scripts steer: the stage's
// walker, or while there is none (attract phases, tests) an idle record of
// its own that holds the stage's walking values.
PlayerWalker* CameraWalker();
// Takes the current stage's walking values (its first start place, camera
// offset, angles, look-at range) into the idle walker; zeroes it without a
// stage.
void CameraWalkerReset();

// The enemy pool slots walked: the stage's enemy count, at most the pool.
uint32_t CameraEnemyWalkCount();
EnemyWork* CameraEnemyAt(uint32_t slot);
bool CameraEnemyLive(const EnemyWork* enemy);

// The weapons of players 0 and 1 in the stage's walker (other player
// numbers are ignored): one shot without input checks at the gun's aim,
// which the script has set (FireWeapon); a pump or reload (ReloadWeapon);
// the gun (0) or the launcher (1) selected (SelectWeapon) with the
// camera walker's weapon latch set, so that the change sequence runs.
// Without a walker only the latch of the idle walker is set.
void CameraFireWeapon(int player);
void CameraReloadWeapon(int player);
void CameraSelectWeapon(int player, int weapon);

void CameraStaffRollStart();
