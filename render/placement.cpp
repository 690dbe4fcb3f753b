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

void Others(PlacementEnemy* e, PlacementEnemy* all, uint32_t count) {
  for (uint32_t j = 0; j < count; j++) {
    const PlacementEnemy& o = all[j];
    if (&o == e || !o.active || o.dead || !o.visible) continue;
    float reach = e->size + o.size;
    if (Dist2(e->next, o.position) >= reach * reach) continue;
    PlacementComputeParts(e);
    for (uint32_t a = 0; a < Parts(*e); a++)
      for (uint32_t b = 0; b < Parts(o); b++)
        PlacementPushApart(&e->next, e->partCentre[a], e->partRadius[a], o.partCentre[b], o.partRadius[b], e->weight,
                           o.weight);
    PlacementComputeParts(e);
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
  for (uint32_t i = 0; i < count; i++) {
    PlacementEnemy* e = &enemies[i];
    if (!e->active && !e->dead) continue;
    if (e->active && !e->dead && !e->visible) continue;
    if (!e->dead) {
      if (e->collision & kEnemyCollideGround) Ground(e);
      if (e->collision & kEnemyCollideCamera) Camera(e, camera);
      if (e->collision & kEnemyCollideEnemies) Others(e, enemies, count);
      if (e->collision & kEnemyCollideWalls) Walls(e);
    }
    e->position = e->next;
  }
}
