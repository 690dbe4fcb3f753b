// Pool queries and view cones, and the pool settled against the world.
#include "enemy/enemy_query.h"
#include "framework/player_walker.h"
#include "render/placement.h"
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

}  // namespace
}  // namespace enemy_test
