/*
 * Turns the strip lists of a scene object into flat arrays for collision tests: triangles with
 * edges, normal and slope, or wall segments seen from above. Both builders first have
 * CheckCollisionObject vet the indices and positions, then size the array with CountTriangles,
 * then fill it in a second ForEachStripTriangle pass. The check must come first, because the later
 * steps index the vertices without testing. Counting and filling skip the same degenerate
 * triangles, so the fill cannot outrun the allocation.
 */
#include "render/collision.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

struct SurfaceColour {
  float red, green, blue;
  uint32_t flag;
};

// Every component is 0, 0.5 or 1, which floats hold exactly, so the lookup can compare with ==. A
// near miss such as 128/255 counts as kSurfaceOther.
const SurfaceColour kSurfaceColourTable[] = {
    {1.0f, 1.0f, 1.0f, kSurfaceWhite},   {1.0f, 0.0f, 0.0f, kSurfaceRed},
    {0.0f, 0.0f, 1.0f, kSurfaceBlue},    {0.0f, 1.0f, 0.0f, kSurfaceGreen},
    {0.5f, 0.5f, 1.0f, kSurfaceWater},   {0.0f, 1.0f, 1.0f, kSurfaceCyan},
    {1.0f, 0.0f, 1.0f, kSurfaceBonus},   {1.0f, 0.5f, 0.0f, kSurfaceOrange},
    {0.0f, 0.5f, 0.0f, kSurfaceDark},    {0.5f, 1.0f, 1.0f, kSurfaceStepA},
    {1.0f, 0.5f, 1.0f, kSurfaceStepB},
};

// Binary angles divide a full turn into 65536 steps, so this is 65536 / (2 pi).
constexpr float kRadiansToBinary = 10430.378f;
constexpr float kBinaryToDegrees = 360.0f / 65536.0f;
constexpr uint32_t kBytesPerPosition = 12;

// indexSize is in bytes, two per index. A missing list or index array gives a count of 0, so the
// returned pointer may be null only when there is nothing to read.
const uint16_t* ListIndices(const zvObject* o, int32_t p, uint32_t* count) {
  const zvPrimList* list = o->primLists[p].list;
  *count = list != nullptr && list->indices != nullptr ? list->indexSize / 2 : 0;
  return list != nullptr ? static_cast<const uint16_t*>(list->indices) : nullptr;
}

// Triangles of a list of n indices: k runs while k < n - 2.
uint32_t StripTriangles(uint32_t n) { return n > 2 ? n - 2 : 0; }

// Compares indices, not positions: distinct vertices at the same place still pass and yield a zero
// normal.
bool Degenerate(const uint16_t* I, uint32_t k) { return I[k] == I[k + 1] || I[k + 1] == I[k + 2] || I[k] == I[k + 2]; }

// Corners farther out than this (or not numbers) refuse the mesh: the
// stages span a few hundred units, and edge and normal products of such
// corners would overflow a float.
constexpr float kMaxPosition = 1.0e6f;

// A mesh is read only when every strip index names a vertex of the packed
// position array, every such vertex is a position within kMaxPosition, and
// no list is too short to hold a strip.

bool CheckCollisionObject(const zvObject* o, const char* who) {
  if (o->primListCount <= 0) return true;
  if (o->primLists == nullptr) {
    printf("%s: %d primitive lists without a table; mesh refused\n", who, o->primListCount);
    return false;
  }
  // Stays 0 when the first vertex list is missing, so any index is then refused. Leftover bytes do
  // not count: 100 bytes hold 8 positions.
  uint32_t vertices = 0;
  if (o->vertexListCount > 0 && o->vertexLists != nullptr && o->vertexLists[0].list != nullptr &&
      o->vertexLists[0].list->data != nullptr)
    vertices = o->vertexLists[0].list->dataSize / kBytesPerPosition;
  for (int32_t p = 0; p < o->primListCount; p++) {
    uint32_t n = 0;
    const uint16_t* I = ListIndices(o, p, &n);
    if (n < 2) {
      printf("%s: primitive list %d holds %u indices, fewer than 2; mesh refused\n", who, p, n);
      return false;
    }
    for (uint32_t i = 0; i < n; i++) {
      if (I[i] >= vertices) {
        printf("%s: primitive list %d index %u is %u, past the %u vertices; mesh refused\n", who, p, i, I[i],
               vertices);
        return false;
      }
      const zvVec& v = static_cast<const zvVec*>(o->vertexLists[0].list->data)[I[i]];
      // Written as a negated <= so that a NaN, for which every comparison is false, is refused
      // too.
      if (!(fabsf(v.x) <= kMaxPosition && fabsf(v.y) <= kMaxPosition && fabsf(v.z) <= kMaxPosition)) {
        printf("%s: vertex %u (%g, %g, %g) is not a position within %g; mesh refused\n", who, I[i], v.x, v.y,
               v.z, kMaxPosition);
        return false;
      }
    }
  }
  return true;
}

// Calls visit(list, k) for every triangle k of every strip list that is
// not degenerate, in list and strip order.
template <class Visit>
void ForEachStripTriangle(const zvObject* o, Visit visit) {
  for (int32_t p = 0; p < o->primListCount; p++) {
    uint32_t n = 0;
    const uint16_t* I = ListIndices(o, p, &n);
    // k also advances over skipped triangles, which keeps its parity right for the winding swap in
    // GetStripTriangleCorners.
    for (uint32_t k = 0; k < StripTriangles(n); k++)
      if (!Degenerate(I, k)) visit(p, k);
  }
}

uint32_t CountTriangles(const zvObject* o) {
  uint32_t count = 0;
  ForEachStripTriangle(o, [&](int32_t, uint32_t) { count++; });
  return count;
}

zvVec Sub(const zvVec& a, const zvVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
zvVec Cross(const zvVec& a, const zvVec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Gives 0 for a normal pointing straight up. The cast truncates, so other angles drop to a step of
// about 0.0055 degrees.
float QuantisedSlope(const zvVec& n) {
  float len = sqrtf(n.x * n.x + n.y * n.y + n.z * n.z);
  if (len == 0.0f) return 0.0f;  // collinear corners: no face to tilt
  float up = n.y / len;
  // Rounding can push the quotient just past 1, where acosf returns NaN and the integer cast would
  // be undefined.
  up = up > 1.0f ? 1.0f : up < -1.0f ? -1.0f : up;
  int32_t binary = static_cast<int32_t>(acosf(up) * kRadiansToBinary);
  return static_cast<float>(binary) * kBinaryToDegrees;
}

// Uses the bounding rectangle in x and z, so a cell may be marked that the triangle itself does
// not touch.
void TriangleCells(const zvVec& a, const zvVec& b, const zvVec& c, uint32_t* x, uint32_t* z) {
  *x = CollisionCellMask(fminf(a.x, fminf(b.x, c.x)), fmaxf(a.x, fmaxf(b.x, c.x)));
  *z = CollisionCellMask(fminf(a.z, fminf(b.z, c.z)), fmaxf(a.z, fmaxf(b.z, c.z)));
}

float FlatLength2(const zvVec& p, const zvVec& q) {
  float dx = q.x - p.x, dz = q.z - p.z;
  return dx * dx + dz * dz;
}

}  // namespace

uint32_t SurfaceFlagOfColour(float red, float green, float blue) {
  for (const SurfaceColour& s : kSurfaceColourTable)
    if (s.red == red && s.green == green && s.blue == blue) return s.flag;
  return kSurfaceOther;
}

// The list's own number serves as the material index: with three lists and two materials, list 2
// gets kSurfaceOther.
uint32_t SurfaceFlagOfList(const zvObject* o, int32_t p) {
  if (p < 0 || p >= o->materialCount || o->materials == nullptr) return kSurfaceOther;
  const zvMaterial& m = o->materials[p];
  const zvColorBlock* colour = nullptr;
  switch (zvMaterialKindOf(m.kind)) {
    case 1: colour = m.kind1 != nullptr ? m.kind1->color : nullptr; break;
    case 2: colour = m.kind2 != nullptr ? m.kind2->color : nullptr; break;
    default: break;
  }
  if (colour == nullptr) return kSurfaceOther;
  return SurfaceFlagOfColour(colour->diffuse[0], colour->diffuse[1], colour->diffuse[2]);
}

uint32_t CollisionCellMask(float lo, float hi) {
  uint32_t mask = 0;
  for (int j = 0; j < kCollisionCells; j++) {
    float start = kCollisionOrigin + kCollisionCellSize * static_cast<float>(j);
    // Both ends are inclusive, so a point on a cell border marks both neighbours: lo = hi = 0 sets
    // bits 15 and 16, giving 0x18000.
    if (start <= hi && lo <= start + kCollisionCellSize) mask |= 1u << j;
  }
  return mask;
}

// Takes k before p, the reverse of the visitor's order. For indices 10, 11, 12, 13, triangle 0 is
// (10, 11, 12) and triangle 1 is (11, 13, 12).
void GetStripTriangleCorners(const zvObject* o, int32_t k, int32_t p, zvVec* a, zvVec* b, zvVec* c) {
  const uint16_t* I = static_cast<const uint16_t*>(o->primLists[p].list->indices);
  const zvVec* X = static_cast<const zvVec*>(o->vertexLists[0].list->data);
  *a = X[I[k]];
  if (k % 2 == 0) {
    *b = X[I[k + 1]];
    *c = X[I[k + 2]];
  } else {
    *b = X[I[k + 2]];
    *c = X[I[k + 1]];
  }
}

void BuildCollisionTriangles(CollisionMesh* mesh, const zvObject* o) {
  mesh->elements = nullptr;
  mesh->elementCount = 0;
  if (!CheckCollisionObject(o, "BuildCollisionTriangles")) return;
  uint32_t count = CountTriangles(o);
  // Leaves early because calloc may return null for zero elements, which would be reported as lack
  // of memory.
  if (count == 0) return;
  CollisionTriangle* tris = static_cast<CollisionTriangle*>(calloc(count, sizeof(CollisionTriangle)));
  if (tris == nullptr) {
    printf("BuildCollisionTriangles: no memory for %u triangles\n", count);
    return;
  }
  uint32_t t = 0;
  ForEachStripTriangle(o, [&](int32_t p, uint32_t k) {
    CollisionTriangle& T = tris[t++];
    GetStripTriangleCorners(o, static_cast<int32_t>(k), p, &T.v0, &T.v1, &T.v2);
    T.e1 = Sub(T.v1, T.v0);
    T.e2 = Sub(T.v2, T.v0);
    T.e3 = Sub(T.v2, T.v1);
    T.n = Cross(T.e1, T.e2);
    T.slope = QuantisedSlope(T.n);
    TriangleCells(T.v0, T.v1, T.v2, &T.xCells, &T.zCells);
    T.surface = SurfaceFlagOfList(o, p);
  });
  mesh->elements = tris;
  mesh->elementCount = count;
}

// The capacity is an upper bound; dropped halves leave unused slots at the end, and elementCount
// covers only the segments made.
void BuildWallSegments(CollisionMesh* mesh, const zvObject* o) {
  mesh->elements = nullptr;
  mesh->elementCount = 0;
  if (!CheckCollisionObject(o, "BuildWallSegments")) return;
  uint32_t capacity = CountTriangles(o);
  if (capacity == 0) return;
  WallSegment* segs = static_cast<WallSegment*>(calloc(capacity, sizeof(WallSegment)));
  if (segs == nullptr) {
    printf("BuildWallSegments: no memory for %u segments\n", capacity);
    return;
  }
  uint32_t made = 0;
  ForEachStripTriangle(o, [&](int32_t p, uint32_t k) {
    zvVec a, b, c;
    GetStripTriangleCorners(o, static_cast<int32_t>(k), p, &a, &b, &c);
    const zvVec* ends[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    // Squared lengths are enough for comparing; only the winner gets a square root. On a tie the
    // earlier edge stays.
    float lengths[3] = {FlatLength2(a, b), FlatLength2(b, c), FlatLength2(c, a)};
    int longest = 0;
    for (int e = 1; e < 3; e++)
      if (lengths[e] > lengths[longest]) longest = e;
    const zvVec& P = *ends[longest][0];
    const zvVec& Q = *ends[longest][1];
    // The halves of a quad often run in opposite directions, so both are compared. With corners
    // (0,0,0), (4,0,0), (0,3,0), (4,3,0), triangle 0 gives (0,0) to (4,0) and triangle 1 gives
    // (4,0) to (0,0), which is dropped. The first segment keeps its normal and surface.
    for (uint32_t s = 0; s < made; s++) {
      const WallSegment& w = segs[s];
      if ((w.x0 == P.x && w.z0 == P.z && w.x1 == Q.x && w.z1 == Q.z) ||
          (w.x0 == Q.x && w.z0 == Q.z && w.x1 == P.x && w.z1 == P.z))
        return;  // the other half of an upright quad
    }
    WallSegment& w = segs[made++];
    w.x0 = P.x;
    w.z0 = P.z;
    w.x1 = Q.x;
    w.z1 = Q.z;
    w.dx = Q.x - P.x;
    w.dz = Q.z - P.z;
    zvVec nrm = Cross(Sub(b, a), Sub(c, a));
    // Leaving y out of the length makes the normal of a leaning wall a unit vector in the ground
    // plane.
    float flat = sqrtf(nrm.x * nrm.x + nrm.z * nrm.z);
    // A triangle lying flat has no side to push towards.
    w.nx = flat > 0.0f ? nrm.x / flat : 0.0f;
    w.ny = 0.0f;
    w.nz = flat > 0.0f ? nrm.z / flat : 0.0f;
    w.length = sqrtf(lengths[longest]);
    TriangleCells(a, b, c, &w.xCells, &w.zCells);
    w.surface = SurfaceFlagOfList(o, p);
  });
  mesh->elements = segs;
  mesh->elementCount = made;
}
