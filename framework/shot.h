// Shot resolution: at the start of a game frame each firing player's shot
// is a ray through the gun's screen point, tested against the stage, the 3D
// props and the hit parts of every enemy; the nearest takes the hit. The
// shot gun fires six pellets, each resolved alone; the launcher hands its
// aim point to the rocket. Then the frame's hits are credited.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

struct CameraRecord;
struct EnemyWork;
struct ModelInstance;
struct TaskObject;

constexpr float kShotNoDepth = -10000.0f;  // best depth before anything is hit
constexpr float kPartRadiusRate = 1.1f;
constexpr int kPellets = 6;
constexpr float kPelletSeparation = 10.0f;  // pixels between pellets
constexpr int kPelletDraws = 5;

// Impact flags handed to the shot impact.
enum ShotImpactFlag : uint32_t {
  kImpactNothing = 0,
  kImpactStage = 1,
  kImpactSoftStage = 9,  // a surface without bit 5, and any prop
  kImpactHardPart = 0x29,
  kImpactPart = 0x0b,
  kImpactKillEmitter = 0x10,
};

struct ShotLog {
  EnemyWork* enemy;
  TaskObject* prop;
  float screen_x, screen_y;
  zvVec point;
  int32_t part;  // -1 none
  uint32_t surface;
  uint8_t extra_impact_suppressed;  // the rocket's vital kill: no second impact
};

ShotLog* GetShotLog(int player);
struct RopeLog;
// The bridge ropes cut by shots this stage (at most its capacity).
RopeLog* GetRopeLog();

// The screen point of a view-space point, and the screen radius of r there,
// through a camera of field of view fov (binary angle units).
void ShotProject(float out[2], const zvVec* view, zvAngle fov);
float ShotProjectRadius(float r, float view_z, zvAngle fov);

// The hit part of the instance under the gun point, nearer than best depth
// (updated), or -1; world receives the part's world position.
int32_t EnemyHitPartTest(const ModelInstance* instance, float gun_x, float gun_y, float radius_rate,
                         float* best_depth, zvVec* world);
void ScreenPointAtDistance(zvVec* out, float x, float y, float distance, const CameraRecord* camera);

// The six pellet points around (x, y) for a spread (pellet 0 at the point).
void ShotGunPellets(float out[kPellets][2], float x, float y, float spread);

void PlayerShotProcess(int player);
void PropHitReactions();
void EnemyHitReactions();
