// What the overlays read of the weapons, the player walker, the enemies and
// the game camera, each behind one small function.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

struct EnemyWork;
struct PlayerWalker;
struct PlayerWeapons;
struct TaskObject;
struct WeaponSlot;

// The player's weapons in the stage's walker; without a walker, or for a
// player other than 0 and 1, an empty block (no flags, no rounds, the gun
// current). Never null.
const PlayerWeapons* OverlayPlayerWeapons(int player);
const WeaponSlot* OverlayCurrentSlot(int player);
// The ammunition count the HUD shows (WeaponAmmoTotal); 0 without a walker.
int32_t OverlayAmmoTotal(int player);

// The stage's walker; without one, a walker standing still with no route,
// no touch and no events. Never null: the overlays only read it.
const PlayerWalker* OverlayWalker();
// The walker's stop-button latch, taken (cleared) by the touch-panel map
// once its glow has run; nothing without a walker.
void OverlayTakeStopLatch();
// The walker's accepted-touch byte (a tap on the map taken as a walk),
// taken (cleared) by the touch-panel map for its flash; 0 without a walker.
int OverlayTakeAcceptedTouch();

// Walker position (world) and its current target number.
zvVec OverlayWalkerPosition();
int32_t OverlayWalkerTarget();

// The game camera: its facing yaw in degrees (VecYawDeg of its Z axis), its
// view angle in degrees (that of the walker's camera, the full angle across
// the view, not the record's vertical field of view), its eye. Without a
// camera: 0, 80 and the origin.
float OverlayCameraYawDeg();
float OverlayCameraFovDeg();
// The game camera's state byte (its mode: 3 while the play demo walks); 0
// without a game camera.
uint8_t OverlayCameraState();
zvVec OverlayCameraEye();

EnemyWork* OverlayEnemyAt(uint32_t index);
// Enemies a scan visits: the stage's count, at most the pool.
uint32_t OverlayEnemyScanCount();

// The game-play sub-state (0 while playing) as the game play hands it on
// each time it changes (its own header clashes with the weapons' names).
struct OverlayPlayFlags {
  uint32_t substate;
};
OverlayPlayFlags* GetOverlayPlayFlags();
uint32_t OverlayGamePlaySubstate();
// The touch flag: bit 0 while the touch panel is touched this frame.
int OverlayTouchFlag();

// The species of the stage's main target (EnemyGetMainTarget), -1 without
// one; the player's entries in the stage's main-target kill list.
int32_t OverlayMainTargetSpecies();
uint32_t OverlayStageTargetKills(int player);
// The start prompts of players not in the game and the credit text on the
// main monitor.
void ShowIdlePlayerPromptsC();

// The cleared-stage count of the game work (0 in a game's first stage).
uint32_t OverlayClearedStageCount();
// The stage's main targets are all down (the walker's, player_walker.h).
int AllMainTargetsKilled();

// The 2D state every overlay draws in: Begin2D, depth test always passing
// without writes, the monitor's viewport row, blending source alpha / one
// minus source alpha.
void BeginOverlay2D(int viewport_row);

// Clears the play flags (a new game, and the tests).
void OverlayLinksClear();
