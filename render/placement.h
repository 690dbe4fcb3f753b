// Settling enemies against the world once a frame: onto the ground, out of
// the game camera, apart from each other by weight and out of the walls, at
// 5 percent of an overlap a frame so that overlaps melt away. Works on
// PlacementEnemy records that the enemy pool fills from its objects.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

enum EnemyCollisionBit : uint32_t {
  kEnemyCollideWalls = 1,
  kEnemyCollideGround = 2,
  kEnemyCollideCamera = 4,
  kEnemyCollideEnemies = 8,
};

constexpr uint32_t kPlacementMaxParts = 32;
constexpr uint32_t kPlacementPoolSize = 128;  // the enemy pool
constexpr float kPlacementPushRate = 0.05f;    // of an overlap, a frame
constexpr float kPlacementCameraMargin = 0.5f;
constexpr float kPlacementWallRadius = 0.7f;  // of the size

struct PlacementEnemy {
  uint8_t active, dead, visible;
  int32_t kind;        // EnemyKind: selects the hit masks
  uint32_t collision;  // EnemyCollisionBit
  float size;          // radius in world units
  float weight;
  zvVec position;  // where it was drawn last
  zvVec next;      // where its behaviour wants it
  // The waist node ("west_root") relative to the model's translation; none: the next position.
  uint8_t hasWaist;
  zvVec waistOffset;
  // Body parts (nodes with _Coll or _Vital): offsets from the translation,
  // radii already scaled, and their world centres as last computed.
  uint32_t partCount;
  zvVec partOffset[kPlacementMaxParts];
  float partRadius[kPlacementMaxParts];
  zvVec partCentre[kPlacementMaxParts];
};

// The world centres of the parts at the next position.
void PlacementComputeParts(PlacementEnemy* e);
// Moves next away from a part of another body: R = r + q, overlap R - d,
// scaled by the other's share of the two weights (an even split when both
// weigh nothing).
void PlacementPushApart(zvVec* next, const zvVec& p, float r, const zvVec& q, float rq, float weight, float otherWeight);
// Moves next away from the camera position when a part comes within 0.5 of it.
void PlacementCameraPush(zvVec* next, const zvVec& p, float r, const zvVec& camera);

// Settles the first count enemies (at most the pool) in order against the
// ground, the camera at camera, each other and the walls, then makes next
// their position. Enemies earlier in the array are settled first; later
// ones see them through their part centres as last computed.
void ResolvePlacements(PlacementEnemy* enemies, uint32_t count, const zvVec& camera);

struct TaskObject;

// The object's node world matrices: its orientation with the translation,
// scaled by the instance scale, in the instance pose while a motion is set,
// else the rest pose. Written into the instance's work (second matrices)
// and returned; null without a bound model.
const zvMatrix* CalcObjectNodeMatrices(const TaskObject* object, const zvVec* translation);

// Settles the enemy pool once a frame (after the enemy group's update):
// every enemy of the first StageEnemyRows() slots (at most the pool) in
// slot order, each against the ground, the game camera, the others and the
// walls by its collision flags; then its next position becomes its position.
void ResolveEnemyCollisions();
