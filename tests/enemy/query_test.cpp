// Pool queries and view cones, and the pool settled against the world.
#include <algorithm>

#include "enemy/enemy_player_link.h"
#include "enemy/enemy_query.h"
#include "framework/player_walker.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/placement.h"
#include "renderlib/scene/zv_hierarchy.h"
#include "renderlib/scene/zv_nodename.h"
#include "tests/enemy/enemy_fixture.h"
#include "tests/test_walker.h"

namespace enemy_test {
namespace {

TEST_F(EnemyTest, ViewConesByHalfTheirAngleAndRange) {
  Stage({Plain(1)});
  EnemyWork* e = Spawn(0);  // at the origin facing +z
  struct Case {
    const char* name;
    float degrees, distance, angle, range;
    bool in, in3d;
    float y;
  };
  const Case cases[] = {
      {"45 to the side of a 90 cone, no range", 45, 1000, 90, -1, true, true, 0},
      {"46 to the side", 46, 1000, 90, -1, false, false, 0},
      {"45 on the other side", -45, 10, 90, -1, true, true, 0},
      {"inside the range", 0, 9.9f, 30, 10, true, true, 0},
      {"beyond it", 0, 10.1f, 30, 10, false, false, 0},
      {"high above: flat range holds, 3D range not", 0, 9, 30, 10, true, false, 8},
      {"behind", 180, 5, 350, -1, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float r = c.degrees * 3.14159265f / 180.0f;
    const zvVec p = {sinf(r) * c.distance, c.y, cosf(r) * c.distance};
    EXPECT_EQ(CheckPosInViewCone(&e->task, p, c.angle, c.range), c.in);
    EXPECT_EQ(CheckPosInViewCone3D(&e->task, p, c.angle, c.range), c.in3d);
  }
}

TEST_F(EnemyTest, TargetsLeftTouchLockAndLookAt) {
  Row a = Plain(1, 0, 0), b = Plain(2, 0, 0), c = Plain(3, 0, 0), far = Plain(4, 90, 90);
  a.target_no = 2;
  b.target_no = c.target_no = far.target_no = 5;
  Stage({a, b, c, far});
  const int32_t list[] = {0, -1};
  EnemySpawnGroups(list);
  UpdatePool(1);
  SetTestWalkerTarget(5);
  gGameWork.play.head.main_targets_left = 2;
  EXPECT_EQ(StageTargetsLeft(), 2);
  CurrentStageParams()->stage_kind = 1;
  EXPECT_EQ(StageTargetsLeft(), -1);
  CurrentStageParams()->stage_kind = 0;

  // Three icons on one map point: only the first carrying the target number locks.
  const float x = StageToMapX(0.0f), y = StageToMapY(0.0f);
  EnemyFindById(1)->touch_lock = 1;
  EXPECT_EQ(EnemyTouchLock(nullptr, x, y), EnemyFindById(2));
  EXPECT_EQ(EnemyFindById(1)->touch_lock, 0);
  EXPECT_EQ(EnemyFindById(2)->touch_lock, 1);
  EXPECT_EQ(EnemyFindById(3)->touch_lock, 0);
  EnemyClearTouchLock();
  EXPECT_EQ(EnemyFindById(2)->touch_lock, 0);

  EnemyFindById(3)->look_at = 1;
  EnemyFindById(4)->look_at_taken = 1;
  EXPECT_EQ(EnemyGetLookAt(), EnemyFindById(3));
  // The walker's look-at range bounds the choice (horizontally): 3 stands
  // 30 away, 4 about 127.
  EnemyFindById(3)->task.position = zvVec{0.0f, 50.0f, 30.0f};
  struct Range {
    float range;
    int32_t id;  // 0: none
  };
  for (const Range& r : {Range{0.0f, 0}, Range{29.9f, 0}, Range{30.0f, 3}, Range{200.0f, 3}}) {
    SCOPED_TRACE(r.range);
    TestWalker()->view[kWalkerLookatRange] = r.range;
    EXPECT_EQ(EnemyFindNearestLookAt(nullptr), r.id ? EnemyFindById(r.id) : nullptr);
  }
  EnemyClearOtherLookAt(4);
  EXPECT_FALSE(EnemyAnyLookAt());
  EXPECT_EQ(EnemyFindById(4)->look_at_taken, 1);
}

TEST_F(EnemyTest, SettlingFollowsTheGroundAndLeavesHiddenEnemiesWhereTheyAre) {
  Row a = Plain(1, 0, 0), hidden = Plain(2, 30, 0), dead = Plain(3, -30, 0), off = Plain(4, 50, 50);
  hidden.appear_mode = -1;
  Stage({a, hidden, dead, off});
  const int32_t list[] = {0, -1};
  EnemySpawnGroups(list);
  UpdatePool(1);
  std::vector<CollisionTriangle> floor;
  AddFloor(&floor, -100, -100, 40, 100, 2.0f, 0xfff);  // a raised floor that stops short of x = 40
  InstallStageCollision(floor, {});
  struct Case {
    int32_t id;
    zvVec next;
    bool dead;
    zvVec want;
  };
  const Case cases[] = {
      {1, {1, 9, 0}, false, {1, 2, 0}},       // onto the ground at its new place
      {2, {31, 9, 0}, false, {30, 0, 0}},     // hidden and alive: stays
      {3, {-31, 9, 0}, true, {-31, 9, 0}},    // dead: not pushed, but its next position is taken
      {4, {51, 9, 50}, false, {50, 0, 50}},   // over a hole: stays this frame
  };
  for (const Case& c : cases) {
    EnemyWork* e = EnemyFindById(c.id);
    e->next_position = c.next;
    e->task.group_byte1 = c.dead ? 1 : 0;
  }
  ResolveEnemyCollisions();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const zvVec& p = EnemyFindById(c.id)->task.position;
    EXPECT_NEAR(p.x, c.want.x, 1e-4f);
    EXPECT_NEAR(p.y, c.want.y, 1e-4f);
    EXPECT_NEAR(p.z, c.want.z, 1e-4f);
  }
}

TEST_F(EnemyTest, NodeMatricesFollowTheNextPositionAndTheScale) {
  Stage({Plain(1)});
  EnemyWork* e = Spawn(0);
  e->task.model.scale = 2.0f;
  zvVec rest, moved;
  const zvVec origin = {0, 0, 0}, there = {4, 1, -3};
  const zvMatrix* m = CalcObjectNodeMatrices(&e->task, &origin);
  ASSERT_NE(m, nullptr);
  rest = zvVec{m[kNodeHead].m[12], m[kNodeHead].m[13], m[kNodeHead].m[14]};
  m = CalcObjectNodeMatrices(&e->task, &there);
  moved = zvVec{m[kNodeHead].m[12], m[kNodeHead].m[13], m[kNodeHead].m[14]};
  EXPECT_NEAR(moved.x - rest.x, 4.0f, 1e-4f);
  EXPECT_NEAR(moved.y - rest.y, 1.0f, 1e-4f);
  EXPECT_NEAR(moved.z - rest.z, -3.0f, 1e-4f);
  zvVec bone;
  e->task.position = there;
  EXPECT_EQ(GetBoneWorldPos(&e->task, &bone, "head_aim_Coll_Head"), kNodeHead);
  EXPECT_NEAR(bone.x, moved.x, 1e-4f);
  EXPECT_EQ(GetBoneWorldPos(&e->task, &bone, "no_such_node"), -1);
  ClearModelInstance(&e->task.model);
  EXPECT_EQ(CalcObjectNodeMatrices(&e->task, &origin), nullptr);
}

// The pool's settling against the plain rule: every enemy's waist and body
// parts read from its own node matrices (CalcObjectNodeMatrices), then
// ResolvePlacements, bit for bit, over a crowded herd running the demo
// script for many frames. The second case leaves a body part to a
// constraint node that is not there, so that the pose loop never writes
// its matrix: what was there before must be what the settling reads.
struct PlainSettled {
  uint32_t count;
  PlacementEnemy p[kPlacementPoolSize];
};

void PlainSettle(PlainSettled* out) {
  out->count = std::min(StageEnemyRows(), kPlacementPoolSize);
  for (uint32_t i = 0; i < out->count; ++i) {
    const EnemyWork* e = EnemySlot(i);
    PlacementEnemy* p = &out->p[i];
    memset(p, 0, sizeof *p);
    p->active = e->task.active;
    p->dead = e->task.group_byte1;
    p->visible = e->task.visible;
    p->kind = e->kind;
    p->collision = e->collision;
    p->size = e->body_length;
    p->weight = e->weight;
    p->position = e->task.position;
    p->next = e->next_position;
    const ModelEntry* m = GetInstanceModel(&e->task.model);
    const zvMatrix* nodes = p->active && !p->dead && p->visible && m != nullptr
                                ? CalcObjectNodeMatrices(&e->task, &e->next_position)
                                : nullptr;
    if (nodes != nullptr) {
      const int32_t w = m->nodeNames != nullptr ? zvFindNodeByName(m->nodeNames, "west_root") : -1;
      if (w >= 0 && w < m->object->nodeCount) {
        p->hasWaist = 1;
        p->waistOffset = {nodes[w].m[12] - p->next.x, nodes[w].m[13] - p->next.y, nodes[w].m[14] - p->next.z};
      }
      for (int32_t n = 0; m->hitZones != nullptr && n < m->object->nodeCount; ++n) {
        if (!(m->hitZones[n] & (kHitColl | kHitVital)) || p->partCount >= kPlacementMaxParts) continue;
        p->partOffset[p->partCount] = {nodes[n].m[12] - p->next.x, nodes[n].m[13] - p->next.y,
                                       nodes[n].m[14] - p->next.z};
        p->partRadius[p->partCount] = m->object->nodes[n].boundRadius * e->task.model.scale;
        p->partCount += 1;
      }
    }
    PlacementComputeParts(p);
  }
  zvVec camera = {0, 0, 0};
  if (!EnemyGameCameraEye(&camera))
    for (uint32_t i = 0; i < out->count; ++i) out->p[i].collision &= ~static_cast<uint32_t>(kEnemyCollideCamera);
  ResolvePlacements(out->p, out->count, camera);
}

TEST_F(EnemyTest, SettlingReadsTheSameNodeMatricesAsEachEnemysOwn) {
  ASSERT_TRUE(CopyDemoScript(root_, DINO_DEMO_ROOT));
  struct Case {
    const char* name;
    uint32_t unplaced;  // node flags added to the hip, a body part
  } cases[] = {
      {"the demo rig", 0},
      {"a body part left to a constraint node that is not there", kZvNodeAbsTrans},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    gGameWork.stage_progress.current_stage = kStageId;
    std::vector<Row> rows;
    // Rows of 16, 3 apart: every enemy overlaps its neighbours.
    for (int i = 0; i < static_cast<int>(kEnemyPoolSize); ++i) {
      Row r = Plain(i + 1, static_cast<float>(i % 16) * 3.0f - 24.0f, static_cast<float>(i / 16) * 3.0f - 12.0f);
      r.script = kDemoScript;
      rows.push_back(r);
    }
    Stage(rows);
    const int32_t list[] = {0, -1};
    EnemySpawnGroups(list);
    SetTestWalkerPosition(zvVec{0, 0, 0});
    zvNode* hip = nullptr;
    uint32_t hip_flags = 0;
    static PlainSettled plain;
    for (int f = 0; f < 240; ++f) {
      // A few frames as the rig is, so that every buffer holds matrices.
      if (f == 10) {
        ModelEntry* model = GetInstanceModel(&EnemySlot(0)->task.model);
        ASSERT_NE(model, nullptr);
        hip = &model->object->nodes[kNodeHip];
        hip_flags = hip->flags;
        hip->flags |= c.unplaced;
      }
      gGameWork.play.head.frames += 1;
      UpdateTaskGroup(kGroupEnemies);
      PlainSettle(&plain);
      ResolveEnemyCollisions();
      for (uint32_t i = 0; i < plain.count; ++i) {
        const EnemyWork* e = EnemySlot(i);
        const PlacementEnemy& p = plain.p[i];
        if (!p.active && !p.dead) continue;
        if (p.active && !p.dead && !p.visible) continue;
        ASSERT_EQ(0, memcmp(&e->task.position, &p.position, sizeof(zvVec))) << "frame " << f << ", enemy " << i;
        ASSERT_EQ(0, memcmp(&e->next_position, &p.next, sizeof(zvVec))) << "frame " << f << ", enemy " << i;
      }
    }
    hip->flags = hip_flags;
    EXPECT_EQ(ScriptErrorText(), nullptr) << ScriptErrorText();
  }
}

}  // namespace
}  // namespace enemy_test
