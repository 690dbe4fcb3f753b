/*
 * Answers ray, ground, screen and wall queries against the current collision meshes. Ground
 * queries end in RayTriangleHit: StageRayHit reaches the triangles through the cell lists of
 * g_grid, and the ground height and screen point queries only build a segment and pass it on. The
 * lists hold indices into mesh 0, so BuildCollisionGrid has to run again whenever that mesh
 * changes, and before the first grid query. Wall queries go through mesh 1 in order instead and
 * use the cell masks just to skip distant walls. Surface masks, such as those from
 * GetStageHitMask, choose what counts.
 */
#include "render/stage_hit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "framework/game_work.h"
#include "render/model_manager.h"
#include "renderlib/scene/zv_math.h"

namespace {

constexpr float kRayHeight = 10000.0f;  // ground rays run from +10000 down to -10000
constexpr float kScreenRayLength = 10000.0f;
constexpr float kScreenWidth = 640.0f, kScreenHeight = 480.0f;
constexpr float kBinaryToRadians = 6.283185307f / 65536.0f;
constexpr int kGridCells = kCollisionCells * kCollisionCells;

// The grid owns its lists, which come from malloc. A null list means the grid is not built, and
// queries then find nothing in that cell.
struct CollisionGrid {
  uint32_t* lists[kGridCells];  // triangle indices into mesh 0, column * 32 + row
  uint32_t counts[kGridCells];
};
CollisionGrid g_grid;

// Query kinds in the order of a stage's pairs.
const int32_t kHitKindOrder[] = {kHitKindPlayer, kHitKindCamera, 0, 7, 8, 4, 6, 9, 3, 1, 2, 5};
constexpr int kHitKinds = sizeof kHitKindOrder / sizeof kHitKindOrder[0];
constexpr StageHitMask kDefaultPair = {4, 0xfff};
#define D kDefaultPair
const StageHitMask kPairsDefault[kHitKinds] = {D, D, D, D, D, D, D, D, D, D, D, D};
// Stage 15: only the camera's rays and the long-necked APATO see the low walls.
const StageHitMask kPairs15[kHitKinds] = {{6, 0xfff}, D, {6, 0xfff}, {6, 0xfff}, D, {6, 0xfff},
                                          {6, 0xfff}, {6, 0xfff}, {6, 0xfff}, {6, 0xfff}, {6, 0xfff}, {6, 0xfff}};
// Entries go by position in kHitKindOrder, not by kind number. Here the player meets wall flags
// 0x4 and 0x8, while kinds 0 and 2, at positions 2 and 10, meet 0x2 and 0x4.
const StageHitMask kPairs17[kHitKinds] = {{0xc, 0xfff}, D, {6, 0xfff}, D, D, D, D, D, D, D, {6, 0xfff}, D};
// The bonus stage's player walks only on its own floor.
const StageHitMask kPairs101[kHitKinds] = {{4, 0x80}, D, D, D, D, D, D, D, D, D, D, D};
#undef D

struct StageHitMaskRow {
  int32_t stage;
  const StageHitMask* pairs;
};
const StageHitMaskRow kStageHitMaskTable[] = {
    {0, kPairsDefault},   {1, kPairsDefault},   {2, kPairsDefault},   {10, kPairsDefault},
    {11, kPairsDefault},  {12, kPairsDefault},  {13, kPairsDefault},  {14, kPairsDefault},
    {15, kPairs15},       {16, kPairsDefault},  {17, kPairs17},       {18, kPairsDefault},
    {19, kPairsDefault},  {20, kPairsDefault},  {21, kPairsDefault},  {22, kPairsDefault},
    {100, kPairsDefault}, {101, kPairs101},     {102, kPairsDefault}, {200, kPairsDefault},
    {300, kPairsDefault}, {400, kPairsDefault}, {401, kPairsDefault}, {500, kPairsDefault},
    {501, kPairsDefault},
};
static_assert(sizeof kStageHitMaskTable / sizeof kStageHitMaskTable[0] == 25, "25 stage rows");

// The kind check is what makes the casts in Triangles and Walls valid: a slot holding another
// element type counts as no mesh.
const CollisionMesh* Mesh(uint32_t index, uint32_t kind) {
  ModelManager* m = GetModelManager();
  if (m == nullptr || index >= m->collisionCount) return nullptr;
  const CollisionMesh* mesh = &m->collision[index];
  return mesh->kind == kind && mesh->elements != nullptr ? mesh : nullptr;
}
const CollisionTriangle* Triangles(uint32_t* count) {
  const CollisionMesh* mesh = Mesh(0, kCollisionTriangles);
  *count = mesh != nullptr ? mesh->elementCount : 0;
  return mesh != nullptr ? static_cast<const CollisionTriangle*>(mesh->elements) : nullptr;
}
const WallSegment* Walls(uint32_t* count) {
  const CollisionMesh* mesh = Mesh(1, kCollisionWalls);
  *count = mesh != nullptr ? mesh->elementCount : 0;
  return mesh != nullptr ? static_cast<const WallSegment*>(mesh->elements) : nullptr;
}

zvVec Sub(const zvVec& a, const zvVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const zvVec& a, const zvVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
zvVec Cross(const zvVec& a, const zvVec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
zvVec Mad(const zvVec& a, const zvVec& d, float s) { return {a.x + d.x * s, a.y + d.y * s, a.z + d.z * s}; }

// The cell of one end of a segment's extent, before clamping to the grid.
int CellOf(float v) {
  // Far values and NaN (no cell at all) are kept out of the cast below.
  if (!(v >= -1024.0f)) v = -1024.0f;
  if (v > 1024.0f) v = 1024.0f;
  // Cells are 8 units wide and start at -128, so 0 gives 16 and 127 gives 31. Division truncates
  // towards zero, so values down to just above -136 still fall in cell 0; 128 gives 32, which is
  // outside.
  return static_cast<int>(v + 128.0f) / 8;
}

// Tests every triangle listed in one cell, shortening the segment at each hit.
void TestCell(int cell, const CollisionTriangle* tris, const zvVec* from, zvVec* end,
              const CollisionTriangle** found, uint32_t mask) {
  const uint32_t* list = g_grid.lists[cell];
  if (list == nullptr) return;
  for (uint32_t i = 0; i < g_grid.counts[cell]; i++) {
    // Once a hit has shortened the segment, later triangles must lie at or before that point. One
    // at the same distance still counts, so the last tested wins a tie. A triangle listed in
    // several cells may be tested again, which leaves the result in place.
    const CollisionTriangle* t = &tris[list[i]];
    zvVec point;
    if ((t->surface & mask) != 0 && RayTriangleHit(t, from, end, &point)) {
      *found = t;
      *end = point;
    }
  }
}

int Finish(zvVec* out, RayHit* hit, const CollisionTriangle* found, const zvVec& end) {
  if (found == nullptr) return kStageHitNone;
  if (out != nullptr) *out = end;
  if (hit != nullptr) *hit = *found;
  return kStageHitFound;
}

float PushDistance2(float ex, float ez) { return ex * ex + ez * ez; }

}  // namespace

// The kind's position in kHitKindOrder picks the entry in the stage's row: kind 7 is at position
// 3. The result points into constant tables, so the caller must not free it.
const StageHitMask* GetStageHitMask(int32_t kind) {
  int k = 0;
  while (k < kHitKinds && kHitKindOrder[k] != kind) k++;
  if (k == kHitKinds) return nullptr;
  int32_t stage = gGameWork.stage_progress.current_stage;
  for (const StageHitMaskRow& row : kStageHitMaskTable)
    if (row.stage == stage) return &row.pairs[k];
  return &kPairsDefault[k];
}

void FreeCollisionGrid() {
  for (int i = 0; i < kGridCells; i++) {
    free(g_grid.lists[i]);
    g_grid.lists[i] = nullptr;
    g_grid.counts[i] = 0;
  }
}

// Two rounds over the triangles for each cell: one to size the list, one to fill it.
// FreeCollisionGrid has set the counts to zero, which lets them serve as write positions in the
// second round. Without mesh 0 the build still succeeds, with empty lists.
int BuildCollisionGrid() {
  FreeCollisionGrid();
  if (GetModelManager() == nullptr) return 0;
  uint32_t count = 0;
  const CollisionTriangle* tris = Triangles(&count);
  for (int column = 0; column < kCollisionCells; column++) {
    for (int row = 0; row < kCollisionCells; row++) {
      int cell = column * kCollisionCells + row;
      uint32_t n = 0;
      for (uint32_t t = 0; t < count; t++)
        if ((tris[t].xCells >> column & 1) && (tris[t].zCells >> row & 1)) n++;
      // Even an empty cell gets its (one-word) list, so a missing list means a failed build.
      g_grid.lists[cell] = static_cast<uint32_t*>(malloc((n > 0 ? n : 1) * sizeof(uint32_t)));
      if (g_grid.lists[cell] == nullptr) {
        FreeCollisionGrid();
        return 0;
      }
      for (uint32_t t = 0; t < count; t++)
        if ((tris[t].xCells >> column & 1) && (tris[t].zCells >> row & 1)) g_grid.lists[cell][g_grid.counts[cell]++] = t;
    }
  }
  return 1;
}

uint32_t CollisionGridCount(int column, int row) {
  if (column < 0 || column >= kCollisionCells || row < 0 || row >= kCollisionCells) return 0;
  return g_grid.counts[column * kCollisionCells + row];
}

// d, v and w share one scale, so the division can wait until a hit is certain; this needs n to be
// the cross product e1 x e2, not normalised. Corners (0,0,0), (0,0,4), (4,0,0) give n (0,16,0).
// From (1,10,1) to (1,-10,1), d is 320, t 160, v and w 80, so both weights are 0.25 and the point
// is (1,0,1).
int RayTriangleHit(const CollisionTriangle* T, const zvVec* P, const zvVec* Q, zvVec* out) {
  zvVec qp = Sub(*P, *Q);
  float d = Dot(qp, T->n);
  // Rejects segments that run parallel to the plane or come from behind, as well as zero length
  // and NaN.
  if (!(d > 0.0f)) return 0;
  zvVec ap = Sub(*P, T->v0);
  float t = Dot(ap, T->n);
  if (t < 0.0f || t > d) return 0;
  zvVec e = Cross(qp, ap);
  float v = Dot(T->e2, e);
  if (v < 0.0f || v > d) return 0;
  float w = -Dot(T->e1, e);
  if (w < 0.0f || v + w > d) return 0;
  v /= d;
  w /= d;
  float u = 1.0f - v - w;
  out->x = T->v0.x * u + T->v1.x * v + T->v2.x * w;
  out->y = T->v0.y * u + T->v1.y * v + T->v2.y * w;
  out->z = T->v0.z * u + T->v1.z * v + T->v2.z * w;
  return 1;
}

int StageRayHit(zvVec* out, const zvVec* P, const zvVec* Q, RayHit* hit, uint32_t mask) {
  if (GetModelManager() == nullptr) return kStageHitNoManager;
  int c0 = CellOf(fminf(P->x, Q->x)), c1 = CellOf(fmaxf(P->x, Q->x));
  int r0 = CellOf(fminf(P->z, Q->z)), r1 = CellOf(fmaxf(P->z, Q->z));
  // Only the low end is raised and only the high end lowered, so a segment wholly outside leaves
  // an empty range: cells 40 to 45 become 40 to 31. The range is the rectangle around the segment,
  // so a long diagonal visits many cells it does not touch.
  c0 = c0 < 0 ? 0 : c0;
  r0 = r0 < 0 ? 0 : r0;
  c1 = c1 > kCollisionCells - 1 ? kCollisionCells - 1 : c1;
  r1 = r1 > kCollisionCells - 1 ? kCollisionCells - 1 : r1;
  if (c0 > c1 || r0 > r1) return kStageHitNone;
  uint32_t count = 0;
  const CollisionTriangle* tris = Triangles(&count);
  if (tris == nullptr) return kStageHitNone;
  zvVec end = *Q;
  const CollisionTriangle* found = nullptr;
  for (int column = c0; column <= c1; column++)
    for (int row = r0; row <= r1; row++) TestCell(column * kCollisionCells + row, tris, P, &end, &found, mask);
  return Finish(out, hit, found, end);
}

int StageRayHitPoint(zvVec* out, const zvVec* P, const zvVec* Q, uint32_t mask) {
  return StageRayHit(out, P, Q, nullptr, mask);
}

int StageRayHitScan(zvVec* out, const zvVec* P, const zvVec* Q, RayHit* hit, uint32_t mask) {
  if (GetModelManager() == nullptr) return kStageHitNoManager;
  uint32_t count = 0;
  // A missing mesh gives a count of 0, so the null pointer is not read.
  const CollisionTriangle* tris = Triangles(&count);
  zvVec end = *Q;
  const CollisionTriangle* found = nullptr;
  for (uint32_t i = 0; i < count; i++) {
    zvVec point;
    if ((tris[i].surface & mask) != 0 && RayTriangleHit(&tris[i], P, &end, &point)) {
      found = &tris[i];
      end = point;
    }
  }
  return Finish(out, hit, found, end);
}

int StageGroundHeight(float x, float z, float* height, RayHit* hit, uint32_t mask) {
  // The segment runs downwards and the triangle test is one-sided, so floors count and ceilings do
  // not. Of several floors the highest is found, being nearest to the start. Both ends share x and
  // z, so a single cell is searched.
  zvVec from = {x, kRayHeight, z}, to = {x, -kRayHeight, z}, point;
  int code = StageRayHit(&point, &from, &to, hit, mask);
  if (code == kStageHitFound && height != nullptr) *height = point.y;
  return code;
}

int StageGroundHeightAny(float x, float z, float* height, RayHit* hit) {
  return StageGroundHeight(x, z, height, hit, 0xffffffffu);
}

int ScreenPointRay(zvVec* out, float sx, float sy, const zvCamera* camera, RayHit* hit, uint32_t mask) {
  if (camera == nullptr || camera->data == nullptr) return kStageHitNone;
  zvMatrix view, inverse;
  memset(&view, 0, sizeof view);
  view.m[0] = view.m[5] = view.m[10] = view.m[15] = 1.0f;
  switch (camera->type) {
    case 255: case 383: case 639: case 3135: zvCalcViewMatrix(&view, camera); break;
    default: return kStageHitNone;
  }
  zvMatInverse(&inverse, &view);
  const zvCameraData* c = camera->data;
  // Screen y grows downwards, hence the negative divisor: (320, 240) gives (0, 0) and sy = 0 gives
  // ny = 1. The field of view is vertical and the aspect widens x. With fov 8192, or 45 degrees,
  // the top edge lies about 4142 up at depth 10000.
  float nx = (2.0f * sx - kScreenWidth) / kScreenWidth;
  float ny = (2.0f * sy - kScreenHeight) / -kScreenHeight;
  float t = tanf(static_cast<float>(c->fov / 2) * kBinaryToRadians);
  zvVec farCam = {t * kScreenRayLength * c->aspect * nx, t * kScreenRayLength * ny, -kScreenRayLength};
  zvVec farWorld;
  zvVecTransformPoint(&farWorld, &inverse, &farCam);
  zvVec eye = {c->eye[0], c->eye[1], c->eye[2]};
  return StageRayHit(out, &eye, &farWorld, hit, mask);
}

void StageWallPushOut(zvVec* out, float x, float z, float r, uint32_t mask) {
  uint32_t count = 0;
  const WallSegment* walls = Walls(&count);
  float px = x, pz = z;
  uint32_t cx = CollisionCellMask(px - r, px + r), cz = CollisionCellMask(pz - r, pz + r);
  // Walls are handled once, in mesh order, and each one sees the centre as the walls before it
  // left it. That is why the cell masks are worked out again after a push.
  for (uint32_t i = 0; i < count; i++) {
    const WallSegment& w = walls[i];
    if ((w.xCells & cx) == 0 || (w.zCells & cz) == 0 || (w.surface & mask) == 0) continue;
    float len2 = w.dx * w.dx + w.dz * w.dz;
    float s = (px - w.x0) * w.dx + (pz - w.z0) * w.dz;
    bool pushed = false;
    // A wall of zero length has s = 0 and is treated as an end point, so the division by len2
    // below cannot meet zero.
    if (s <= 0.0f || s >= len2) {
      // Past an end the circle is pushed straight away from the end point.
      float ex = s <= 0.0f ? px - w.x0 : px - w.x1;
      float ez = s <= 0.0f ? pz - w.z0 : pz - w.z1;
      float dist = sqrtf(PushDistance2(ex, ez));
      if (dist < r) {
        px += ex * (r - dist) / r;
        pz += ez * (r - dist) / r;
        pushed = true;
      }
    } else {
      // Squared distance to the start minus the squared part along the wall leaves the squared
      // distance to its line. Wall (0,0) to (10,0) with normal (0,1), centre (4,1) and r 3: s is
      // 40, len2 100, dist 1, and the push of 2 puts the centre at z 3. The normal must have unit
      // length.
      float along = PushDistance2(px - w.x0, pz - w.z0) - s * s / len2;
      float dist = sqrtf(along > 0.0f ? along : 0.0f);  // rounding can dip below 0 on the line
      if (dist < r) {
        px += w.nx * (r - dist);
        pz += w.nz * (r - dist);
        pushed = true;
      }
    }
    if (pushed) {
      cx = CollisionCellMask(px - r, px + r);
      cz = CollisionCellMask(pz - r, pz + r);
    }
  }
  out->x = px;
  out->y = 0.0f;
  out->z = pz;
}

int StageWallCrossed(const zvVec* P, const zvVec* Q, uint32_t mask) {
  uint32_t count = 0;
  const WallSegment* walls = Walls(&count);
  uint32_t cx = CollisionCellMask(fminf(P->x, Q->x), fmaxf(P->x, Q->x));
  uint32_t cz = CollisionCellMask(fminf(P->z, Q->z), fmaxf(P->z, Q->z));
  float mx = Q->x - P->x, mz = Q->z - P->z;
  for (uint32_t i = 0; i < count; i++) {
    const WallSegment& w = walls[i];
    if ((w.xCells & cx) == 0 || (w.zCells & cz) == 0 || (w.surface & mask) == 0) continue;
    // a0 and a1 tell on which side of the move the wall's ends lie, b0 and b1 on which side of the
    // wall the move's ends lie. Both pairs must differ in sign. A move (0,0) to (0,4) across a
    // wall (-1,2) to (1,2) gives 4, -4 and -4, 4. A move of zero length crosses nothing.
    float a0 = mx * (w.z0 - P->z) - mz * (w.x0 - P->x);
    float a1 = mx * (w.z1 - P->z) - mz * (w.x1 - P->x);
    float b0 = w.dx * (P->z - w.z0) - w.dz * (P->x - w.x0);
    float b1 = w.dx * (Q->z - w.z0) - w.dz * (Q->x - w.x0);
    if (a0 * a1 < 0.0f && b0 * b1 < 0.0f) return 1;
  }
  return 0;
}

void ClosestPointOnTriangle(zvVec* out, const zvVec* p, const CollisionTriangle* t) {
  const zvVec &a = t->v0, &b = t->v1, &c = t->v2;
  zvVec ab = t->e1, ac = t->e2, ap = Sub(*p, a);
  float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0.0f && d2 <= 0.0f) { *out = a; return; }
  zvVec bp = Sub(*p, b);
  float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0.0f && d4 <= d3) { *out = b; return; }
  float vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) { *out = Mad(a, ab, d1 / (d1 - d3)); return; }
  zvVec cp = Sub(*p, c);
  float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0.0f && d5 <= d6) { *out = c; return; }
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) { *out = Mad(a, ac, d2 / (d2 - d6)); return; }
  float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
    *out = Mad(b, t->e3, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    return;
  }
  float denom = 1.0f / (va + vb + vc);
  *out = Mad(Mad(a, ab, vb * denom), ac, vc * denom);
}
