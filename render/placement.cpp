#include "render/placement.h"

#include <cmath>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "render/stage_hit.h"

namespace {

float Dist2(const zvVec& a, const zvVec& b) {
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// Adds a push of size push along the direction from `from` to p, in the ground plane only.
void PushAway(zvVec* next, const zvVec& p, const zvVec& from, float push, float share) {
  float dx = p.x - from.x, dy = p.y - from.y, dz = p.z - from.z;
  float len = sqrtf(dx * dx + dy * dy + dz * dz);
  if (len <= 0.0f) return;  // coincident centres: no direction to push in
  next->x += dx / len * push * share * kPlacementPushRate;
  next->z += dz / len * push * share * kPlacementPushRate;
}

zvVec Waist(const PlacementEnemy& e) {
  if (!e.hasWaist) return e.next;
  return {e.next.x + e.waistOffset.x, e.next.y + e.waistOffset.y, e.next.z + e.waistOffset.z};
}

uint32_t Parts(const PlacementEnemy& e) { return e.partCount < kPlacementMaxParts ? e.partCount : kPlacementMaxParts; }

const StageHitMask kNoMask = {0, 0};
const StageHitMask& MaskOf(int32_t kind) {
  const StageHitMask* m = GetStageHitMask(kind);
  return m != nullptr ? *m : kNoMask;
}

void Ground(PlacementEnemy* e) {
  zvVec p = Waist(*e);
  float h = 0.0f;
  if (StageGroundHeight(p.x, p.z, &h, nullptr, MaskOf(e->kind).ground) == kStageHitFound)
    e->next.y = h;
  else
    e->next = e->position;  // over a hole: stay put this frame
}

void Camera(PlacementEnemy* e, const zvVec& camera) {
  PlacementComputeParts(e);
  for (uint32_t i = 0; i < Parts(*e); i++) PlacementCameraPush(&e->next, e->partCentre[i], e->partRadius[i], camera);
}

// What the others' test reads of every enemy, packed: the enemies are large
// records, and reading each one's head for each enemy settled made the pass
// miss the cache in proportion to the herd. Kept equal to the records:
// position changes when an enemy is settled. extent bounds the magnitude of
// every position (NaN aside).
struct Nearby {
  float x[kPlacementPoolSize], y[kPlacementPoolSize], z[kPlacementPoolSize];
  float size[kPlacementPoolSize];
  uint8_t live[kPlacementPoolSize];  // active, not dead, visible
  float extent;
};

float Extent(const zvVec& p) { return fmaxf(fmaxf(fabsf(p.x), fabsf(p.y)), fabsf(p.z)); }

void SetNearby(Nearby* n, uint32_t j, const zvVec& p) {
  n->x[j] = p.x;
  n->y[j] = p.y;
  n->z[j] = p.z;
  n->extent = fmaxf(n->extent, Extent(p));
}

// The arrays are read in groups of four: the rest of the last group is zero.
void FillNearby(Nearby* n, const PlacementEnemy* all, uint32_t count) {
  memset(n, 0, sizeof *n);
  for (uint32_t j = 0; j < count; j++) {
    const PlacementEnemy& o = all[j];
    SetNearby(n, j, o.position);
    n->size[j] = o.size;
    n->live[j] = o.active && !o.dead && o.visible;
  }
}

// The margin of the marks around `at`: far larger than any rounding of the
// distances at these magnitudes.
float Margin(const Nearby& n, const zvVec& at) { return 1.0f + 1e-3f * fmaxf(n.extent, Extent(at)); }

static_assert(kPlacementPoolSize % 4 == 0, "the packed arrays are read in groups of four");

typedef float V4 __attribute__((vector_size(16)));
typedef int32_t V4i __attribute__((vector_size(16)));

// Bit k set for each lane k of a comparison's result that holds all ones.
uint32_t LaneBits(V4i lanes) {
#if defined(__SSE__)
  return static_cast<uint32_t>(_mm_movemask_ps(reinterpret_cast<__m128>(lanes)));
#else
  return static_cast<uint32_t>((lanes[0] & 1) | (lanes[1] & 2) | (lanes[2] & 4) | (lanes[3] & 8));
#endif
}

V4 Load4(const float* p) {
  V4 v;
  memcpy(&v, p, 16);
  return v;
}

// One bit per enemy: the marks of the others' search, read a word at a time
// so that the unmarked majority of a large herd costs no test of its own.
constexpr uint32_t kMarkWords = (kPlacementPoolSize + 63) / 64;
struct Marks {
  uint64_t word[kMarkWords];
};

// Bits k from j on (in whole groups of four, up to count rounded up): set
// when enemy k's position may lie within the two sizes (taken as positive)
// plus margin of `at` (a NaN distance counts as within), else clear. Every
// enemy within the two sizes of any point within margin / 2 of `at` is
// marked.
void MarkNear(const Nearby& n, uint32_t j, uint32_t count, const zvVec& at, float size, float margin, Marks* near) {
  const V4 ax = {at.x, at.x, at.x, at.x}, ay = {at.y, at.y, at.y, at.y}, az = {at.z, at.z, at.z, at.z};
  const V4 own = {size, size, size, size}, more = {margin, margin, margin, margin};
  const V4i sign = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
  const uint32_t from = j & ~3u;
  // Each word is built in a register and stored once.
  for (uint32_t w = from / 64; w * 64 < count; w++) {
    const uint32_t start = w * 64 > from ? w * 64 : from, end = w * 64 + 64 < count ? w * 64 + 64 : count;
    uint64_t bits = near->word[w] & ((uint64_t{1} << (start % 64)) - 1);  // below the first group: kept
    for (uint32_t k = start; k < end; k += 4) {
      const V4 sum = own + Load4(n.size + k);
      const V4 reach = reinterpret_cast<V4>(reinterpret_cast<V4i>(sum) & sign) + more;
      const V4 dx = ax - Load4(n.x + k), dy = ay - Load4(n.y + k), dz = az - Load4(n.z + k);
      const V4i far = dx * dx + dy * dy + dz * dz >= reach * reach;
      bits |= static_cast<uint64_t>(LaneBits(~far)) << (k % 64);
    }
    near->word[w] = bits;
  }
}

// The first marked enemy from j on, or count when none is left.
uint32_t NextMarked(const Marks& near, uint32_t j, uint32_t count) {
  for (uint32_t w = j / 64; w * 64 < count; w++) {
    const uint64_t left = w == j / 64 ? near.word[w] & (~uint64_t{0} << (j % 64)) : near.word[w];
    if (left != 0) {
      const uint32_t k = w * 64 + static_cast<uint32_t>(__builtin_ctzll(left));
      return k < count ? k : count;
    }
  }
  return count;
}

// In slot order, each live other whose position lies within the two sizes
// of next as the pushes so far have left it (a NaN distance counts as
// within). Only marked enemies are tested; the marks are renewed once next
// has moved half the margin.
void Others(PlacementEnemy* e, uint32_t self, PlacementEnemy* all, uint32_t count, const Nearby& n) {
  Marks near = {};
  zvVec marked = e->next;
  float margin = Margin(n, marked);
  MarkNear(n, 0, count, marked, e->size, margin, &near);
  for (uint32_t j = NextMarked(near, 0, count); j < count; j = NextMarked(near, j + 1, count)) {
    if (j == self || !n.live[j]) continue;
    const float reach = e->size + n.size[j];
    if (Dist2(e->next, zvVec{n.x[j], n.y[j], n.z[j]}) >= reach * reach) continue;
    const PlacementEnemy& o = all[j];
    PlacementComputeParts(e);
    for (uint32_t a = 0; a < Parts(*e); a++)
      for (uint32_t b = 0; b < Parts(o); b++)
        PlacementPushApart(&e->next, e->partCentre[a], e->partRadius[a], o.partCentre[b], o.partRadius[b], e->weight,
                           o.weight);
    PlacementComputeParts(e);
    const float half = 0.5f * margin;
    if (!(Dist2(e->next, marked) <= half * half)) {
      marked = e->next;
      margin = Margin(n, marked);
      MarkNear(n, j + 1, count, marked, e->size, margin, &near);
    }
  }
}

void Walls(PlacementEnemy* e) {
  zvVec p = Waist(*e), out;
  StageWallPushOut(&out, p.x, p.z, e->size * kPlacementWallRadius, MaskOf(e->kind).wall);
  e->next.x += out.x - p.x;
  e->next.z += out.z - p.z;
}

}  // namespace

void PlacementComputeParts(PlacementEnemy* e) {
  for (uint32_t i = 0; i < Parts(*e); i++)
    e->partCentre[i] = {e->next.x + e->partOffset[i].x, e->next.y + e->partOffset[i].y, e->next.z + e->partOffset[i].z};
}

void PlacementPushApart(zvVec* next, const zvVec& p, float r, const zvVec& q, float rq, float weight,
                        float otherWeight) {
  float R = r + rq;
  float d2 = Dist2(p, q);
  if (!(d2 < R * R)) return;
  float total = weight + otherWeight;
  float share = total > 0.0f ? otherWeight / total : 0.5f;  // two weightless bodies share evenly
  PushAway(next, p, q, R - sqrtf(d2), share);
}

void PlacementCameraPush(zvVec* next, const zvVec& p, float r, const zvVec& camera) {
  float R = r + kPlacementCameraMargin;
  float d2 = Dist2(p, camera);
  if (!(d2 < R * R)) return;
  PushAway(next, p, camera, R - sqrtf(d2), 1.0f);
}

void ResolvePlacements(PlacementEnemy* enemies, uint32_t count, const zvVec& camera) {
  // Counts come from stage files; the pool is the bound.
  if (count > kPlacementPoolSize) count = kPlacementPoolSize;
  Nearby near;
  FillNearby(&near, enemies, count);
  for (uint32_t i = 0; i < count; i++) {
    PlacementEnemy* e = &enemies[i];
    if (!e->active && !e->dead) continue;
    if (e->active && !e->dead && !e->visible) continue;
    if (!e->dead) {
      if (e->collision & kEnemyCollideGround) Ground(e);
      if (e->collision & kEnemyCollideCamera) Camera(e, camera);
      if (e->collision & kEnemyCollideEnemies) Others(e, i, enemies, count, near);
      if (e->collision & kEnemyCollideWalls) Walls(e);
    }
    e->position = e->next;
    SetNearby(&near, i, e->position);
  }
}
