#include "render/placement.h"

#include <cmath>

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
// position changes when an enemy is settled.
struct Nearby {
  float x[kPlacementPoolSize], y[kPlacementPoolSize], z[kPlacementPoolSize];
  float size[kPlacementPoolSize];
  uint8_t live[kPlacementPoolSize];  // active, not dead, visible
};

void FillNearby(Nearby* n, const PlacementEnemy* all, uint32_t count) {
  for (uint32_t j = 0; j < count; j++) {
    const PlacementEnemy& o = all[j];
    n->x[j] = o.position.x;
    n->y[j] = o.position.y;
    n->z[j] = o.position.z;
    n->size[j] = o.size;
    n->live[j] = o.active && !o.dead && o.visible;
  }
}

// within[k] for k from j on: enemy k is live, not self, and its position
// lies within the two sizes of next (the test of Dist2 with the same
// operations; a NaN distance counts as within). No early exit, so that the
// loop runs in vector lanes.
void MarkWithin(const Nearby& n, uint32_t j, uint32_t count, uint32_t self, const zvVec& next, float size,
                uint8_t* within) {
  for (uint32_t k = j; k < count; k++) {
    const float reach = size + n.size[k];
    const float dx = next.x - n.x[k], dy = next.y - n.y[k], dz = next.z - n.z[k];
    const bool near = !(dx * dx + dy * dy + dz * dz >= reach * reach);
    within[k] = static_cast<uint8_t>(near & (n.live[k] != 0) & (k != self));
  }
}

// In slot order, each test with next as the pushes so far have left it: the
// marks are renewed whenever a push has moved it.
void Others(PlacementEnemy* e, uint32_t self, PlacementEnemy* all, uint32_t count, const Nearby& near) {
  uint8_t within[kPlacementPoolSize];
  MarkWithin(near, 0, count, self, e->next, e->size, within);
  for (uint32_t j = 0; j < count; j++) {
    if (!within[j]) continue;
    const PlacementEnemy& o = all[j];
    const zvVec before = e->next;
    PlacementComputeParts(e);
    for (uint32_t a = 0; a < Parts(*e); a++)
      for (uint32_t b = 0; b < Parts(o); b++)
        PlacementPushApart(&e->next, e->partCentre[a], e->partRadius[a], o.partCentre[b], o.partRadius[b], e->weight,
                           o.weight);
    PlacementComputeParts(e);
    if (e->next.x != before.x || e->next.y != before.y || e->next.z != before.z)
      MarkWithin(near, j + 1, count, self, e->next, e->size, within);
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
    near.x[i] = e->position.x;
    near.y[i] = e->position.y;
    near.z[i] = e->position.z;
  }
}
