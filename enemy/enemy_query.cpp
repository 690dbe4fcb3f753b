/*
 * Answers questions about the enemy pool by walking its slots with one helper, Scan, whose
 * callback either returns true to end at a match or returns false throughout, so that a count or a
 * best candidate builds up in captured variables. Most questions first pass a slot through
 * EnemyIsLive and then compare its fields or its distance to a point. The answers are pointers to
 * the slots themselves, not copies. The touch-lock and look-at functions also write flags into the
 * slots, which later queries or other code read back. The remaining functions work on one object:
 * node positions, the ground below it, and its heading towards a point.
 */
#include "enemy/enemy_query.h"

#include <cmath>

#include "enemy/enemy_spawn.h"
#include "enemy/enemy_player_link.h"
#include "framework/game_work.h"
#include "framework/stage_table.h"
#include "framework/touch_walk.h"
#include "framework/walker_query.h"
#include "render/angle.h"
#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/placement.h"
#include "render/scene_render.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_nodename.h"

namespace {
constexpr int kTouchMarker = 48;
constexpr float kRadToDeg = 57.29577951308232f;

// Squared distance, which callers compare with a squared range or with each other, so no root is
// needed.
float Dist2(const zvVec& a, const zvVec& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}
float Flat2(const zvVec& a, const zvVec& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}

bool CarriesPlayerTarget(const EnemyWork* e) { return e->target_no == WalkerTargetNumber(); }

// Both ends are set to height 0 before the wall test, so a difference in height between walker and
// enemy plays no part. Without a hit mask for the player nothing can block, and the answer is
// true.
bool WallFree(const TaskObject* walker, const EnemyWork* e) {
  const StageHitMask* m = GetStageHitMask(kHitKindPlayer);
  if (m == nullptr) return true;
  zvVec a = walker->position, b = e->task.position;
  a.y = b.y = 0.0f;
  return StageWallCrossed(&a, &b, m->wall) == 0;
}

// Runs fn on every slot a scan may visit, stopping when it returns true.
template <class F>
EnemyWork* Scan(F fn) {
  for (uint32_t i = 0; i < EnemyScanCount(); ++i) {
    EnemyWork* e = EnemySlot(i);
    if (fn(e)) return e;
  }
  return nullptr;
}

// The angle is the full opening: 90 accepts headings up to 45 degrees to either side. The flat
// choice affects the distance only, since the heading test works in the ground plane in both
// cases.
bool InCone(const TaskObject* o, const zvVec& p, float angle, float range, bool flat) {
  if (range >= 0.0f) {
    const float d2 = flat ? Flat2(o->position, p) : Dist2(o->position, p);
    // Written as a negated <= so that a distance that is not a number is rejected too.
    if (!(d2 <= range * range)) return false;
  }
  return fabsf(EnemyTargetAngle(o, p)) <= angle * 0.5f;
}
}  // namespace

bool EnemyIsLive(const EnemyWork* e) { return e != nullptr && e->task.active && !EnemyDead(e); }

EnemyWork* EnemyFindById(int32_t id) {
  // Asks only for an active slot, so an enemy that is already dead but still occupies its slot is
  // found; EnemyFindLiveById leaves those out.
  return Scan([id](EnemyWork* e) { return e->task.active && e->id == id; });
}

EnemyWork* EnemyFindLiveById(int32_t id) {
  return Scan([id](EnemyWork* e) { return EnemyIsLive(e) && e->id == id; });
}

EnemyWork* EnemyFindGroupMember(int32_t group, int32_t member) {
  return Scan([=](EnemyWork* e) { return EnemyIsLive(e) && e->group_no == group && e->member_no == member; });
}

int32_t EnemyCountGroupMembers(int32_t group) {
  int32_t n = 0;
  // Returning false each time keeps the scan going through every slot; the condition adds 0 or 1.
  Scan([&](EnemyWork* e) {
    n += EnemyIsLive(e) && e->group_no == group;
    return false;
  });
  return n;
}

int32_t EnemyCountAppearedGroupMembers(int32_t group) {
  int32_t n = 0;
  Scan([&](EnemyWork* e) {
    n += EnemyIsLive(e) && e->group_no == group && e->appeared;
    return false;
  });
  return n;
}

EnemyWork* EnemyFindNearest(const zvVec& point) {
  EnemyWork* best = nullptr;
  float best_d2 = 0.0f;
  Scan([&](EnemyWork* e) {
    if (!EnemyIsLive(e)) return false;
    const float d2 = Dist2(e->task.position, point);
    // The null test lets the first live enemy in whatever its distance, so the starting 0 in
    // best_d2 is never compared.
    if (best == nullptr || d2 < best_d2) best = e, best_d2 = d2;
    return false;
  });
  return best;
}

float EnemyPlayerDistance(const EnemyWork* e) {
  // A null enemy also gives 0, which a caller cannot tell from an enemy standing exactly at the
  // player.
  if (e == nullptr) return 0.0f;
  return sqrtf(Dist2(e->task.position, GetWalkerPosition()));
}

int EnemyGetPosById(zvVec* out, int32_t id) {
  // -1 is taken by the camera before the pool is searched, so an enemy with that ID cannot be
  // reached here.
  if (id == -1) return EnemyGameCameraEye(out) ? 1 : 0;
  const EnemyWork* e = EnemyFindLiveById(id);
  if (e == nullptr) return 0;
  *out = e->task.position;
  return 1;
}

int32_t EnemyMaxTargetNoOfType(int32_t type) {
  // Starting at 0 makes 0 the answer both for no match and for matches whose numbers are 0 or
  // lower.
  int32_t best = 0;
  Scan([&](EnemyWork* e) {
    if (EnemyIsLive(e) && e->spawn_type == type && e->target_no > best) best = e->target_no;
    return false;
  });
  return best;
}

EnemyWork* EnemyGetMainTarget() {
  EnemyWork* best = nullptr;
  Scan([&](EnemyWork* e) {
    if (EnemyIsLive(e) && e->spawn_type == kSpawnNormal && (best == nullptr || e->target_no >= best->target_no))
      best = e;
    return false;
  });
  return best;
}

int32_t StageTargetsLeft() {
  const StageParams* p = CurrentStageParams();
  if (p == nullptr || p->stage_kind != 0) return -1;
  return gGameWork.play.head.main_targets_left;
}

EnemyWork* EnemyFindDyingMainTarget() {
  // EnemyIsLive is left out on purpose of the result: a dying target counts as dead, yet its slot
  // is still active.
  return Scan([](EnemyWork* e) { return e->task.active && e->final_target; });
}

void EnemyFindNearestTargets(const TaskObject* walker, EnemyWork** nearest_clear, EnemyWork** nearest) {
  EnemyWork *clear = nullptr, *any = nullptr;
  float clear_d2 = 0.0f, any_d2 = 0.0f;
  if (walker != nullptr) {
    // One pass gives both answers. With enemy A 10 units away behind a wall and enemy B 20 away in
    // the open, nearest is A and nearest_clear is B. A null walker skips the scan, and both
    // outputs become null.
    Scan([&](EnemyWork* e) {
      if (!EnemyIsLive(e) || !e->task.visible || !CarriesPlayerTarget(e)) return false;
      const float d2 = Dist2(e->task.position, walker->position);
      if (any == nullptr || d2 < any_d2) any = e, any_d2 = d2;
      if (WallFree(walker, e) && (clear == nullptr || d2 < clear_d2)) clear = e, clear_d2 = d2;
      return false;
    });
  }
  if (nearest_clear != nullptr) *nearest_clear = clear;
  if (nearest != nullptr) *nearest = any;
}

EnemyWork* EnemyFindTargetInRange(const TaskObject* walker, float range) {
  if (walker == nullptr || !walker->visible) return nullptr;
  // Returns the first match in slot order, which need not be the closest one. The range is
  // squared, so its sign has no effect.
  return Scan([&](EnemyWork* e) {
    return EnemyIsLive(e) && e->task.model.drawn && CarriesPlayerTarget(e) && WallFree(walker, e) &&
           Dist2(e->task.position, walker->position) <= range * range;
  });
}

bool EnemyCheckCautionWarning() {
  return Scan([](EnemyWork* e) { return EnemyIsLive(e) && e->task.visible && e->caution_type == 5; }) != nullptr;
}

EnemyWork* EnemyTouchLock(const TaskObject*, float x, float y) {
  EnemyWork* locked = nullptr;
  // The scan goes on after a hit, because each later live normal enemy must have its old lock
  // cleared. Among the enemies visited this way at most one ends with touch_lock set: the earliest
  // slot under the touch.
  Scan([&](EnemyWork* e) {
    if (!EnemyIsLive(e) || e->spawn_type != kSpawnNormal) return false;
    const bool hit = locked == nullptr && CarriesPlayerTarget(e) &&
                     MapPointInMarker(x, y, e->task.position.x, e->task.position.z, kTouchMarker, kTouchMarker);
    e->touch_lock = hit ? 1 : 0;
    if (hit) locked = e;
    return false;
  });
  return locked;
}

void EnemyClearTouchLock() {
  Scan([](EnemyWork* e) {
    if (EnemyIsLive(e) && e->spawn_type == kSpawnNormal) e->touch_lock = 0;
    return false;
  });
}

void EnemySetMarkerFlag(EnemyWork* e, uint8_t value) {
  if (e != nullptr) e->marker = value;
}
uint8_t EnemyGetMarkerFlag(const EnemyWork* e) { return e != nullptr ? e->marker : 0; }

EnemyWork* EnemyGetLookAt() {
  return Scan([](EnemyWork* e) { return EnemyIsLive(e) && e->look_at; });
}
bool EnemyAnyLookAt() { return EnemyGetLookAt() != nullptr; }

void EnemyClearOtherLookAt(int32_t id) {
  Scan([id](EnemyWork* e) {
    // The enemy with the given ID keeps its flags; each other live enemy loses both, so neither
    // EnemyGetLookAt nor EnemyFindNearestLookAt picks it afterwards.
    if (EnemyIsLive(e) && (e->look_at || e->look_at_taken) && e->id != id) e->look_at = e->look_at_taken = 0;
    return false;
  });
}

EnemyWork* EnemyFindNearestLookAt(const CameraRecord*) {
  // A full circle round the camera takes in every direction: only the
  // walker's look-at distance limits the choice.
  const zvVec w = GetWalkerPosition();
  const float reach = EnemyWalkerLookAtRange();
  EnemyWork* best = nullptr;
  float best_d2 = 0.0f;
  Scan([&](EnemyWork* e) {
    if (!EnemyIsLive(e) || !(e->look_at || e->look_at_taken)) return false;
    // Measured in the ground plane, so an enemy high above the walker can still be within reach.
    const float d2 = Flat2(e->task.position, w);
    if (!(d2 <= reach * reach)) return false;
    if (best == nullptr || d2 < best_d2) best = e, best_d2 = d2;
    return false;
  });
  return best;
}

int EnemyGetLockPos(const TaskObject* o, zvVec* out) {
  float p[3];
  // Without a motion set, or without a node carrying the flag, the object's own position is used.
  // out is filled in both cases; the return value tells which one it was.
  if ((o->model.flags & kInstanceMotionSet) && GetNodePosByFlag(&o->model, p, kHitCdisp)) {
    *out = zvVec{p[0], p[1], p[2]};
    return 1;
  }
  *out = o->position;
  return 0;
}

int32_t GetBoneWorldPos(const TaskObject* o, zvVec* out, const char* name) {
  const ModelEntry* m = GetInstanceModel(&o->model);
  if (m == nullptr || m->nodeNames == nullptr || name == nullptr) return -1;
  const int32_t n = zvFindNodeByName(m->nodeNames, name);
  // The index comes from the name table, so it is checked against the model's node count before it
  // is used on the matrices.
  if (n < 0 || n >= m->object->nodeCount) return -1;
  const zvMatrix* nodes = CalcObjectNodeMatrices(o, &o->position);
  if (nodes == nullptr) return -1;
  *out = zvVec{nodes[n].m[12], nodes[n].m[13], nodes[n].m[14]};
  return n;
}

int GetPartWorldPosByAttr(const TaskObject* o, zvVec* out, uint32_t mask) {
  const ModelEntry* m = GetInstanceModel(&o->model);
  if (m == nullptr || m->hitZones == nullptr) return 0;
  for (int32_t n = 0; n < m->object->nodeCount; ++n) {
    // A node must be a collision part and also share a bit with mask, so a mask of 0 matches
    // nothing. The first such node wins, and the matrices are calculated only once it is found.
    if (!(m->hitZones[n] & kHitColl) || !(m->hitZones[n] & mask)) continue;
    const zvMatrix* nodes = CalcObjectNodeMatrices(o, &o->position);
    if (nodes == nullptr) return 0;
    *out = zvVec{nodes[n].m[12], nodes[n].m[13], nodes[n].m[14]};
    return 1;
  }
  return 0;
}

bool CheckGroundAttrUnder(const TaskObject* o, uint32_t mask) {
  float h;
  // The height is required by the call but dropped; only whether a surface with these attributes
  // lies under x, z matters.
  return StageGroundHeight(o->position.x, o->position.z, &h, nullptr, mask) == kStageHitFound;
}

float EnemyTargetAngle(const TaskObject* o, const zvVec& p) {
  float facing[3];
  ObjGetAxisZ(o, facing);
  const float dx = p.x - o->position.x, dz = p.z - o->position.z;
  // Heading of the facing and of the point in the ground plane; positive
  // when the point lies to the object's right.
  const float a = atan2f(facing[2], facing[0]) * kRadToDeg;
  // With the object facing along +x, a is 0, and a point at dx 1, dz 1 gives b = 45. Height is
  // ignored.
  const float b = atan2f(dz, dx) * kRadToDeg;
  return AngleDiffDeg(b, a);
}

bool CheckPosInViewCone(const TaskObject* o, const zvVec& p, float angle, float range) {
  return InCone(o, p, angle, range, true);
}
bool CheckPosInViewCone3D(const TaskObject* o, const zvVec& p, float angle, float range) {
  return InCone(o, p, angle, range, false);
}

bool EnemyIsHittable(const EnemyWork* e) {
  // Death is not tested, unlike in EnemyIsLive: a dead enemy can still be hit while its drawn flag
  // is set.
  return e != nullptr && e->task.active && (e->flags & kEnemyFlagDrawn) != 0;
}
bool VelociIsAttacking(const EnemyWork* e) {
  // An erased one holds nobody, whatever its action still says.
  return e != nullptr && e->task.active && e->appeared && e->kind == kEnemyVeloci && EnemyAction(e) == kActAttack &&
         e->phase >= 2 && e->phase <= 4;
}
