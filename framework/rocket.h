// The rocket of the launcher (task group 2, kind 0): it flies from the
// shooter's lower screen corner toward the shot's aim point with the speed,
// gravity and life of rocket_param, trails smoke and flame, explodes on the
// stage and hits enemies by touching their collision spheres.
#pragma once
#include <cstdint>

#include "framework/task.h"

struct EnemyWork;
struct CameraRecord;

struct RocketWork {
  TaskObject task;
  zvVec velocity;
  zvVec previous_position;
  uint8_t player;
  int32_t life;             // frames left
  int32_t straight_frames;  // frames without gravity
  float gravity;
  zvVec direction;
  int32_t trail_limit;  // while life is above it the trail is doubled
  uint32_t slot;        // index in its group: the sound source
  uint32_t flight_cue;
  int32_t flight_voice;
};

constexpr float kRocketStartDepth = -0.3f;
constexpr float kRocketFarDepth = -10000.0f;
// Beyond this distance from the walker an explosion shakes nothing.
constexpr float kShakeRange = 259.599f;

void RocketFire(int has_point, const zvVec* point, int player);
void RocketCreate(TaskObject* rocket);
void RocketUpdate(TaskObject* rocket);
void RocketDraw(TaskObject* rocket);
EnemyWork* RocketHitTest(RocketWork* rocket);
int RocketPlayer(const RocketWork* rocket);
void RocketStopSound(RocketWork* rocket);
// The world point at view depth under a screen point.
void RocketScreenPoint(zvVec* out, float x, float y, float depth, const CameraRecord* camera);
// The camera shake of an explosion at distance d from the walker; 0 (none)
// from 259.6 on.
float RocketShakeStrength(float distance);
// The game frame's rocket step: each active rocket that touched an enemy
// explodes there and is removed.
void RocketHitsUpdate();
