// The player walker: the one task object (group 1, kind 1) that stands for
// both players in the world. It carries their weapons, follows routes,
// stops at walls and when stuck, takes the enemies' attacks, sounds its
// footsteps and keeps out of the enemies' bodies. The game camera rides on
// it. Every accessor answers for a missing walker.
#pragma once
#include <cstdint>

#include "framework/route_search.h"
#include "framework/task.h"
#include "framework/walker_query.h"
#include "framework/weapon.h"

struct EnemyWork;
struct StageWalkParams;

enum WalkerState : uint8_t {
  kWalkerWait = 0,
  kWalkerWalk = 1,
  kWalkerHalt = 2,
  kWalkerDamage = 3,  // halted for a player's damage reaction
  kWalkerDown = 4,    // every player is down
  kWalkerStates = 5,
};

enum TouchMode : uint8_t {
  kTouchIdle = 0,
  kTouchDrawRoute = 2,
  kTouchRouteReleased = 3,
  kTouchViewDrag = 4,
  kTouchWalkEnded = 5,
  kTouchDragRefused = 6,
  kTouchRing = 7,  // stage kind 2; never changed by the stop operations
};

constexpr int32_t kWallFrames = 360;  // pushing against a wall before giving up
constexpr int32_t kSlowFrames = 120;  // barely moving before giving up
constexpr int32_t kHitGuardFrames = 300;
constexpr int32_t kContinueGuardFrames = 600;

enum WalkerViewField { kWalkerFirstAngle = 0, kWalkerViewAngle = 1, kWalkerFanRange = 2, kWalkerLookatRange = 3 };

// Zoom and target state of the ring view (stage kind 2).
struct RingView {
  float zoom_target;
  float knob_x, knob_y;
  int32_t zoom_step;
  uint8_t control_mode;
  EnemyWork* target;
  float target_point[3];
  float aim_point[3];
  float aim_screen[2];
};

// The header's first group byte is the halted byte, the second the state;
// its link holds the game camera.
struct PlayerWalker {
  TaskObject task;
  zvVec start_position;
  zvVec previous_position;
  zvQuat previous_orientation;
  zvMatrix previous_matrix;
  PlayerWeapons weapons[2];
  WalkerRoute route;  // its length selects the walking speed
  float drag_range;
  float drag_budget;  // route length still allowed while a route is drawn
  zvVec look_target;
  float camera_offset[3];
  // first_angle, view_angle, fan_range, lookat_range, angle_of_depression,
  // touch_in_limit_distance, touch_out_limit_distance (WalkerViewField)
  float view[7];
  RingView ring;
  uint8_t hold;  // a cut-in or event holds the walker; no damage meanwhile
  zvVec direction;  // unit, y 0
  float speed;      // units a frame
  zvVec ground_normal;
  EnemyWork* seizing_enemy;
  uint8_t face_shoot_point;
  int32_t shoot_point_id;  // -1 none
  int32_t touch_lock_id;   // -1 none
  uint8_t weapon_latch[2];  // the weapons were switched: the change sequence runs
  uint8_t stop_latch;
  uint8_t fallback_route;
  uint8_t touch_used;
  // A tap on the map was taken as a walk or lock-on; the touch-panel map
  // flashes at the touch and clears it.
  uint8_t accepted_touch;
  uint32_t touch_frames;
  int32_t view_drag;
  int32_t hold_walk_done;
  int32_t route_shown;
  uint8_t danger;
  int32_t target_number;
  uint8_t touch_mode;  // TouchMode
  uint8_t out_of_rounds;
  // The ten counter words, cleared by the set-up.
  int32_t wall_counter;
  int32_t slow_counter;
  uint32_t footstep_counter;
  int32_t footstep_latch;
  float footstep_height;
  int32_t auto_walk_armed;
  int32_t wait_frames;
  int32_t auto_walk_due;
  int32_t damage_flag[2];
};

// The walker of the running stage (GamePlayState), or null.
PlayerWalker* GetPlayerWalker();

PlayerWalker* CreatePlayerWalker();
void PlayerWalkerCreate(TaskObject* walker);
void PlayerWalkerDispatch(TaskObject* walker);
void PlayerWalkerDraw(TaskObject* walker);

void SetWalkerState(PlayerWalker* walker, uint8_t state);
uint8_t GetWalkerState(const PlayerWalker* walker);
void WalkerStop();
void WalkerReset();
void WalkerArrive(PlayerWalker* walker);
void WalkerHold(uint8_t on);
// The halted byte; 1 without a walker.
uint8_t WalkerBusy();
void WalkerSetTargetNumber();
uint8_t GetTouchMode();
void SetPlayerHitState(int player, uint8_t value);
uint8_t GetPlayerHitState(int player);
void ClearPlayerDamageFlag(PlayerWalker* walker, int player);

// Enemy attacks reaching the players: 1 when a player was hit.
int DamageAllPlayers();
int DamagePlayerFromEnemy(EnemyWork* enemy, int side_mode, int overlay_kind);
int EnemyAttackHitsPlayer(EnemyWork* enemy);
int EnemyAttackHitsPlayerAlt(EnemyWork* enemy);
int IsPlayerAlive(int player);
int32_t MainTargetsLeft();
int AllMainTargetsKilled();

int RouteHasNext(const PlayerWalker* walker);
void WalkerSelectSpeed(PlayerWalker* walker);
// The speed chosen again, limited to the distance left to the route point.
float WalkerStepLength(PlayerWalker* walker);
// v in the XZ plane, unit length (zero stays zero).
void NormalizeXZ(zvVec* out, const zvVec* v);
// Frames between footsteps at speed s, from the truncating formula.
int32_t FootstepInterval(float s, float fast, float slow);
void WalkerFaceShootPoint(PlayerWalker* walker);
void WalkerSavePrevious(PlayerWalker* walker);
void WalkerInitFromStage(PlayerWalker* walker);
void WalkerPushFromEnemies();
void CountSeenEnemies();
int WalkerNearLockedEnemy(PlayerWalker* walker);
void AutoWalkArm(PlayerWalker* walker);
// The per-frame walk of every stage kind.
void PlayerWalkerUpdate(PlayerWalker* walker);
