// What the overlays read of the weapons, the player walker, the enemies and
// the game camera, each behind one small function so that it can
// be pointed at its owner's record when that lands.
//
// Stand-in: the weapon, walker and play-flag records below live here until
// PlayerWeapons, PlayerWalker and the game work carry them; the overlays
// only use the functions.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

struct EnemyWork;
struct TaskObject;

// PlayerWeapons flag bits, set for one frame.
enum OverlayWeaponFlag : uint32_t {
  kWeaponFired = 1,
  kWeaponReloaded = 2,
  kWeaponPumped = 4,
};
enum { kWeaponBowGun = 2, kWeaponLauncher = 3 };

struct OverlayWeaponSlot {
  uint32_t weapon;       // weapon number 0 to 3
  int32_t rounds;        // in the magazine
  int32_t magazine;      // magazine size
  int32_t chambered;     // rounds in the chamber
  int32_t per_pump;      // rounds a pump adds
  int32_t pump_frames;   // frames of a pump or reload
  int32_t pump_counter;  // frames of it left
  int32_t reserve;       // rounds outside the magazine
  uint8_t unlimited;     // unlimited reserve
};
struct OverlayWeapons {
  uint32_t flags;    // OverlayWeaponFlag
  uint32_t current;  // 0 the gun, 1 the launcher
  OverlayWeaponSlot slot[2];
};
// Player 0 or 1; null for any other.
OverlayWeapons* GetOverlayWeapons(int player);
const OverlayWeaponSlot* CurrentWeaponSlot(int player);
// Rounds in the magazine plus the reserve; 0 for an unknown player.
int32_t WeaponAmmoTotal(int player);

enum { kOverlayRoutePoints = 32 };
struct OverlayRoutePoint {
  uint16_t x, y;  // map pixels
};
// The walker fields the touch-panel monitor and the HUD read.
struct OverlayWalker {
  uint8_t state;  // 0 standing, 1 walking, 3 hit, 4 down
  uint8_t route_active;
  uint8_t drag_mode;     // 2 while dragging on the map
  uint8_t touch_walked;  // the player walked by touch
  uint8_t touching;      // a touch is held now
  uint8_t using_map;     // second header byte: 1 while the map steers
  uint8_t touch_event;   // 9, 12, 14, 15: ripple codes
  uint8_t walk_button;   // event byte, cleared by the taker
  uint8_t accepted_touch;  // event byte, cleared by the taker
  uint8_t weapon_switch[2];
  uint32_t route_count, route_index;
  OverlayRoutePoint route[kOverlayRoutePoints];
  float view_radius;  // stage units
  zvVec walk_direction;
  float box_x, box_y;  // slider box (bonus stages of kind 2)
};
OverlayWalker* GetOverlayWalker();
// Walker position (world) and its current target number.
zvVec OverlayWalkerPosition();
int32_t OverlayWalkerTarget();

// The game camera: its facing yaw in degrees (VecYawDeg of its Z axis), its
// field of view in degrees, its eye. Without a camera: 0, 80 and the origin.
float OverlayCameraYawDeg();
float OverlayCameraFovDeg();
// The game camera's state byte (its mode: 3 while the play demo walks); 0
// without a game camera.
uint8_t OverlayCameraState();
zvVec OverlayCameraEye();

EnemyWork* OverlayEnemyAt(uint32_t index);
// Enemies a scan visits: the stage's count, at most the pool.
uint32_t OverlayEnemyScanCount();

// The game-play sub-state (0 while playing) and the game work's touch flag.
struct OverlayPlayFlags {
  uint32_t substate;
  uint8_t touch_flag;
};
OverlayPlayFlags* GetOverlayPlayFlags();
uint32_t OverlayGamePlaySubstate();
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

void OverlayLinksClear();
