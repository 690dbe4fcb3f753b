// Questions asked of the current scene's collision meshes (mesh 0 ground
// triangles, mesh 1 wall segments of the ModelManager): the first hit of a
// segment, the ground height under a point, what a screen point looks at,
// wall crossings and push-outs, and the per-stage table of which surfaces
// count for which kind of query. Triangles are reached through a 32 x 32
// cell grid built once a scene is loaded.
#pragma once
#include <cstdint>

#include "render/collision.h"
#include "renderlib/gl/zv_camera.h"
#include "renderlib/scene/zv_types.h"

// Return codes of the queries.
enum StageHitCode : int {
  kStageHitFound = 0,
  kStageHitNone = -1,
  kStageHitNoManager = -2,  // -ENOENT
};

// A copy of the triangle a segment query hit.
typedef CollisionTriangle RayHit;

// Query kinds of the hit-mask table besides the enemy kinds 0 to 9.
enum StageHitKind : int32_t {
  kHitKindPlayer = 100,  // player movement
  kHitKindCamera = 101,  // rays from the camera: shots, sound
};

struct StageHitMask {
  uint32_t wall;    // WallSegment surfaces
  uint32_t ground;  // CollisionTriangle surfaces
};

// The pair of the query kind in the current stage (GameWork). A stage
// without a row of its own gets the default pair {4, 0xfff}; a kind that is
// neither 0 to 9 nor 100 or 101 gives null.
const StageHitMask* GetStageHitMask(int32_t kind);

// Lists every triangle of mesh 0 in the cells its masks cover: 1 done, 0
// when the manager is missing or a list could not be allocated (the grid is
// then empty).
int BuildCollisionGrid();
void FreeCollisionGrid();
// Triangles listed in cell (column, row); 0 outside the grid.
uint32_t CollisionGridCount(int column, int row);

// One-sided test of the segment from -> to against the triangle's front:
// 1 and the point on a hit (from on the plane or to on it both count).
int RayTriangleHit(const CollisionTriangle* t, const zvVec* from, const zvVec* to, zvVec* out);

// The nearest hit of from -> to on triangles whose surface flags meet the
// mask; out and hit (either may be null) are written only on kStageHitFound.
int StageRayHit(zvVec* out, const zvVec* from, const zvVec* to, RayHit* hit, uint32_t mask);
int StageRayHitPoint(zvVec* out, const zvVec* from, const zvVec* to, uint32_t mask);
// The same, every triangle of mesh 0 in order without the grid.
int StageRayHitScan(zvVec* out, const zvVec* from, const zvVec* to, RayHit* hit, uint32_t mask);

// The up-facing surface under (x, z); height is written only when found.
int StageGroundHeight(float x, float z, float* height, RayHit* hit, uint32_t mask);
int StageGroundHeightAny(float x, float z, float* height, RayHit* hit);

// What the camera sees at a point of its 640 x 480 screen, within 10000
// units (StageRayHit of the ray from the eye, so floor that reaches out of
// the grid's square is found as the other queries find it); a camera of an
// unknown type or without data finds nothing (-1).
int ScreenPointRay(zvVec* out, float sx, float sy, const zvCamera* camera, RayHit* hit, uint32_t mask);

// The centre of a circle moved out of the walls whose flags meet the mask;
// y is 0. Without walls the centre stays.
void StageWallPushOut(zvVec* out, float x, float z, float radius, uint32_t mask);
// 1 when the ground-plane move from -> to strictly crosses a wall; touching
// a wall line is no crossing.
int StageWallCrossed(const zvVec* from, const zvVec* to, uint32_t mask);

// The point of the triangle nearest to p.
void ClosestPointOnTriangle(zvVec* out, const zvVec* p, const CollisionTriangle* t);
