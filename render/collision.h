// Collision elements of a stage and their builders: the ground object's
// triangle strips become CollisionTriangles (everything a ray or a walker can
// hit), the wall object's become WallSegments in the ground plane. Every
// per-triangle quantity the queries need is worked out here, once, when the
// scene loads.
#pragma once
#include <cstdint>

#include "render/model_manager.h"
#include "renderlib/scene/zv_object.h"
#include "renderlib/scene/zv_types.h"

// The collision square: x and z from -128 to 128 in 32 x 32 cells of 8 units.
constexpr float kCollisionOrigin = -128.0f;
constexpr float kCollisionCellSize = 8.0f;
constexpr int kCollisionCells = 32;

enum CollisionMeshKind : uint32_t { kCollisionTriangles = 0, kCollisionWalls = 1 };

// Surface flags, painted into the model as the material's diffuse colour.
enum SurfaceFlag : uint32_t {
  kSurfaceOther = 0x001,   // any colour not in the table
  kSurfaceWhite = 0x002,   // (1, 1, 1)
  kSurfaceRed = 0x004,     // (1, 0, 0): walls every walker respects
  kSurfaceBlue = 0x008,    // (0, 0, 1)
  kSurfaceGreen = 0x010,   // (0, 1, 0)
  kSurfaceWater = 0x020,   // (0.5, 0.5, 1)
  kSurfaceCyan = 0x040,    // (0, 1, 1)
  kSurfaceBonus = 0x080,   // (1, 0, 1): the bonus stage's player floor
  kSurfaceOrange = 0x100,  // (1, 0.5, 0)
  kSurfaceDark = 0x200,    // (0, 0.5, 0)
  kSurfaceStepA = 0x400,   // (0.5, 1, 1): footstep sound A
  kSurfaceStepB = 0x800,   // (1, 0.5, 1): footstep sound B
};

// 25 words.
struct CollisionTriangle {
  zvVec v0, v1, v2;  // winding facing out of the surface
  zvVec e1;          // v1 - v0
  zvVec e2;          // v2 - v0
  zvVec e3;          // v2 - v1
  zvVec n;           // e1 x e2, not normalised: the front face
  float slope;       // degrees from the up axis, on the binary-angle grid
  uint32_t xCells;   // bit i: meets cell column i
  uint32_t zCells;   // bit j: meets cell row j
  uint32_t surface;  // SurfaceFlag bits
};
static_assert(sizeof(CollisionTriangle) == 25 * 4, "CollisionTriangle");

// 13 words.
struct WallSegment {
  float x0, z0;  // start
  float x1, z1;  // end
  float dx, dz;  // end - start
  float nx, ny, nz;  // unit normal in the ground plane (ny 0): the side walkers go to
  float length;
  uint32_t xCells;
  uint32_t zCells;
  uint32_t surface;
};
static_assert(sizeof(WallSegment) == 13 * 4, "WallSegment");

// The flag of a diffuse colour, compared exactly.
uint32_t SurfaceFlagOfColour(float red, float green, float blue);
// The flag of primitive list p's material (0x001 without one).
uint32_t SurfaceFlagOfList(const zvObject* object, int32_t p);
// Cell bits of the range [lo, hi] along one axis (0 outside the square).
uint32_t CollisionCellMask(float lo, float hi);

// Corners of strip triangle k of list p; odd triangles have b and c swapped
// so that every triangle keeps the winding of the first.
void GetStripTriangleCorners(const zvObject* object, int32_t k, int32_t p, zvVec* a, zvVec* b, zvVec* c);

// Both builders replace the mesh's elements (freeing nothing: the mesh comes
// in empty) and leave kind and name to the caller. An object whose strips
// hold fewer than three indices contributes nothing; an object whose index
// refers past its vertex data, whose first vertex list is not packed
// positions, or whose corner lies beyond 1e6 on an axis (or is not a
// number), is refused with one line and gives an empty mesh.
void BuildCollisionTriangles(CollisionMesh* mesh, const zvObject* object);
// Upright wall quads project onto one segment: the second triangle of each is
// dropped.
void BuildWallSegments(CollisionMesh* mesh, const zvObject* object);
