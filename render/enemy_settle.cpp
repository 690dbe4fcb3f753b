// The enemy pool against the world: the enemies' models give the waist and
// body parts, the settling steps of placement.cpp move them.
#include <cstring>

#include "enemy/enemy_player_link.h"
#include "enemy/enemy_work.h"
#include "framework/enemy_param.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/placement.h"
#include "renderlib/scene/zv_hierarchy.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_nodename.h"

namespace {
constexpr uint32_t kBodyBits = kHitColl | kHitVital;
PlacementEnemy g_settle[kPlacementPoolSize];

// The node matrices of the enemy being gathered: one buffer for the whole
// pass. Written into each enemy's own work instead, every enemy's lines
// would be fetched each frame only to be overwritten, and a large herd
// would push its other data out of the cache.
constexpr int32_t kGatherNodes = 64;
zvMatrix g_gather[kGatherNodes];

zvVec Trans(const zvMatrix& m) { return zvVec{m.m[12], m.m[13], m.m[14]}; }
zvVec Sub(const zvVec& a, const zvVec& b) { return zvVec{a.x - b.x, a.y - b.y, a.z - b.z}; }

// The object's node matrices at translation into dst (room for every node):
// its orientation with the translation, scaled by the instance scale, in
// the instance pose while a motion is set, else the rest pose.
void NodeMatricesInto(zvMatrix* dst, const TaskObject* o, const ModelEntry* m, const InstanceWork* w,
                      const zvVec* translation) {
  zvMatrix base;
  zvMatCopy(&base, &o->orientation_matrix);
  zvMatSetTrans(&base, translation);
  const float s = o->model.scale;
  zvMatMulScale(&base, &base, s, s, s);
  if (o->model.flags & kInstanceMotionSet)
    zvCalcNodeMatricesPose(dst, m->object, w->currentPose, &base);
  else
    zvCalcNodeMatrices(dst, m->object, &base);
}

// True when the pose loop writes every node of the object (at most
// kGatherNodes): a node left to a constraint node above it, with none
// there, keeps what the buffer held, which in the instance's own work is
// its last result and in the shared buffer another enemy's.
bool PoseWritesEveryNode(const zvObject* obj) {
  const int32_t count = obj->nodeCount;
  if (count < 0 || count > kGatherNodes) return false;
  uint64_t written = 0;
  for (int32_t i = 0; i < count; ++i) {
    const zvNode& n = obj->nodes[i];
    // Links past the nodes are left to the instance's own work, as before.
    if (n.flags & kZvNodeTwoBone) {
      const uint16_t c = n.firstChild;
      if (c >= count || obj->nodes[c].firstChild >= count) return false;
      written |= uint64_t{1} << i | uint64_t{1} << c | uint64_t{1} << obj->nodes[c].firstChild;
    } else if (n.flags & kZvNodeAim) {
      if (n.firstChild >= count) return false;
      written |= uint64_t{1} << i | uint64_t{1} << n.firstChild;
    } else if (!(n.flags & (kZvNodeAbsTrans | kZvNodeRollOnly))) {
      written |= uint64_t{1} << i;
    }
  }
  const uint64_t all = count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
  return written == all;
}

// The node matrices the settling reads: in the shared buffer when that
// gives the same matrices, else in the instance's work; null without a
// bound model.
const zvMatrix* GatherNodeMatrices(const TaskObject* o, const zvVec* translation) {
  const ModelEntry* m = GetInstanceModel(&o->model);
  const InstanceWork* w = GetInstanceWork(&o->model);
  if (m == nullptr || w == nullptr || w->secondMatrices == nullptr) return nullptr;
  const bool posed = (o->model.flags & kInstanceMotionSet) != 0;
  const int32_t count = m->object->nodeCount;
  if (posed ? !PoseWritesEveryNode(m->object) : count > kGatherNodes) return CalcObjectNodeMatrices(o, translation);
  NodeMatricesInto(g_gather, o, m, w, translation);
  return g_gather;
}

// The waist and the body parts relative to the next position.
void FillFromModel(PlacementEnemy* p, const EnemyWork* e) {
  p->hasWaist = 0;
  p->partCount = 0;
  const ModelEntry* m = GetInstanceModel(&e->task.model);
  if (m == nullptr) return;
  const zvMatrix* nodes = GatherNodeMatrices(&e->task, &e->next_position);
  if (nodes == nullptr) return;
  const int32_t count = m->object->nodeCount;
  if (m->nodeNames != nullptr) {
    const int32_t w = zvFindNodeByName(m->nodeNames, "west_root");
    if (w >= 0 && w < count) {
      p->hasWaist = 1;
      p->waistOffset = Sub(Trans(nodes[w]), e->next_position);
    }
  }
  for (int32_t n = 0; m->hitZones != nullptr && n < count && p->partCount < kPlacementMaxParts; ++n) {
    if (!(m->hitZones[n] & kBodyBits)) continue;
    p->partOffset[p->partCount] = Sub(Trans(nodes[n]), e->next_position);
    p->partRadius[p->partCount] = m->object->nodes[n].boundRadius * e->task.model.scale;
    p->partCount += 1;
  }
}
}  // namespace

const zvMatrix* CalcObjectNodeMatrices(const TaskObject* o, const zvVec* translation) {
  const ModelEntry* m = GetInstanceModel(&o->model);
  InstanceWork* w = GetInstanceWork(&o->model);
  if (m == nullptr || w == nullptr || w->secondMatrices == nullptr) return nullptr;
  NodeMatricesInto(w->secondMatrices, o, m, w, translation);
  return w->secondMatrices;
}

void ResolveEnemyCollisions() {
  uint32_t n = StageEnemyRows();
  if (n > kPlacementPoolSize) n = kPlacementPoolSize;
  for (uint32_t i = 0; i < n; ++i) {
    const EnemyWork* e = AsEnemy(TaskGroupObject(kGroupEnemies, i));
    PlacementEnemy* p = &g_settle[i];
    p->active = e->task.active;
    p->dead = e->task.group_byte1;
    p->visible = e->task.visible;
    p->kind = e->kind;
    p->collision = e->collision;
    p->size = e->body_length;
    p->weight = e->weight;
    p->position = e->task.position;
    p->next = e->next_position;
    if (p->active && !p->dead && p->visible) FillFromModel(p, e);
    else p->partCount = 0, p->hasWaist = 0;
    PlacementComputeParts(p);
  }
  zvVec camera = {0.0f, 0.0f, 0.0f};
  const bool has_camera = EnemyGameCameraEye(&camera);
  for (uint32_t i = 0; i < n; ++i) {
    // Without a camera nothing is pushed away from one.
    if (!has_camera) g_settle[i].collision &= ~static_cast<uint32_t>(kEnemyCollideCamera);
  }
  ResolvePlacements(g_settle, n, camera);
  for (uint32_t i = 0; i < n; ++i) {
    EnemyWork* e = AsEnemy(TaskGroupObject(kGroupEnemies, i));
    const PlacementEnemy& p = g_settle[i];
    if (!p.active && !p.dead) continue;
    if (p.active && !p.dead && !p.visible) continue;
    e->next_position = p.next;
    e->task.position = p.position;
  }
}
