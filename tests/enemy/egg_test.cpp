// Eggs: spawning from the stage objects, pick-up and drop over ten frames,
// held at the carrier's node, and a carrier without the node.
#include <cmath>

#include "enemy/egg.h"
#include "tests/enemy/enemy_fixture.h"

namespace enemy_test {
namespace {

class EggTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    root_.Write("lua/stage/field/stage_obj_param.lua",
                "stage_obj_param = {\n  { 0, 3, 5, 2, 0, 1 },\n  { 1, 8, 9, 9, 9, 1 },\n  { 0, 4, -5, 0, 0, 2 },\n}\n");
    // Ground of mask 8 only beyond x = 20: a drop elsewhere keeps the height.
    std::vector<CollisionTriangle> floor;
    AddFloor(&floor, -100, -100, 20, 100, 0.0f, 0x1);
    AddFloor(&floor, 20, -100, 100, 100, -1.0f, 0x8);
    InstallStageCollision(floor, {});
  }
  EggWork* Egg(int32_t number) { return EggFindByNo(number); }
  // A carrier of the model (with or without "_Egg_con") posed at x.
  EnemyWork* Carrier(int32_t kind, float x) {
    Row r = Plain(1, x, 0.0f);
    r.kind = kind;
    Stage({r});
    EggSpawnAll();
    UpdateTaskGroup(kGroupProps);  // the eggs' create functions
    EnemyWork* e = Spawn(0);
    Pose(&e->task);
    return e;
  }
  static float Dist(const zvVec& a, const zvVec& b) {
    return sqrtf((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  }
};

TEST_F(EggTest, RecordsOfOtherTypesHoldASlotButMakeNoEgg) {
  Carrier(kEnemyOvi, 0.0f);
  ASSERT_NE(Egg(3), nullptr);
  ASSERT_NE(Egg(4), nullptr);
  EXPECT_EQ(Egg(8), nullptr);
  EggWork* other = reinterpret_cast<EggWork*>(TaskGroupObject(kGroupProps, 1));
  EXPECT_EQ(other->task.active, 1);
  EXPECT_EQ(other->type, 1);
  EXPECT_EQ(other->task.visible, 0);
  EXPECT_EQ(other->task.model.flags, 0u);  // nothing drawn at the origin
  // Resting on the ground (any surface) raised by 0.15 x scale.
  EXPECT_FLOAT_EQ(Egg(3)->task.position.y, 0.15f);
  EXPECT_FLOAT_EQ(Egg(4)->task.position.y, 0.30f);
  EXPECT_EQ(EggFindNearest(zvVec{-4, 0, 0}), 4);
  EXPECT_EQ(EggFindNearest(zvVec{9, 9, 9}), 3);
}

TEST_F(EggTest, PickUpHoldAndDropOverTenFramesEach) {
  struct Case {
    const char* name;
    int32_t kind;  // OVI has "_Egg_con", TRICERA does not
    float carrier_x;
    float drop_y;  // the ground under the egg where it is let go, plus 0.15
  };
  const Case cases[] = {
      {"held at the node, dropped without mask-8 ground: the height stays", kEnemyOvi, 0.0f, -999},
      {"dropped onto mask-8 ground", kEnemyOvi, 25.0f, -1.0f + 0.15f},
      {"a carrier without the node: the egg stays put", kEnemyTricera, 0.0f, -999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTaskGroup(kGroupProps);
    ClearTaskGroup(kGroupEnemies);
    EnemyWork* e = Carrier(c.kind, c.carrier_x);
    EggWork* g = Egg(3);
    if (c.carrier_x > 20) g->task.position.x = c.carrier_x;
    const zvVec start = g->task.position;
    float node[3] = {start.x, start.y, start.z};
    const bool has_node = GetNodePosByName(&e->task.model, node, "_Egg_con") != 0;
    const zvVec target = {node[0], node[1], node[2]};
    ASSERT_EQ(EggCatch(e, 3), 1);
    EXPECT_EQ(EggCatch(e, 3), 0);  // already carried
    EXPECT_TRUE(EggIsCaught(3));
    EXPECT_TRUE(EggCheckAnyCaught());
    EXPECT_EQ(EggFindNearest(start), 4);  // a carried egg is never the nearest
    const float step = Dist(start, target) / 10.0f;
    for (int f = 1; f <= 10; ++f) {
      EggUpdate(&g->task);
      EXPECT_NEAR(Dist(start, g->task.position), step * static_cast<float>(f), 1e-3f) << f;
    }
    EXPECT_TRUE(EggIsAttached(e));
    EXPECT_NEAR(Dist(g->task.position, target), 0.0f, 1e-4f);
    if (!has_node) {
      EXPECT_NEAR(Dist(g->task.position, start), 0.0f, 1e-6f);
    }
    // The carrier moves; the held egg follows its node.
    e->task.position.z += 2.0f;
    Pose(&e->task);
    EggUpdate(&g->task);
    if (has_node) {
      EXPECT_NEAR(g->task.position.z, target.z + 2.0f, 1e-3f);
    }
    // Let go: ten frames down to the ground, then resting again.
    e->task.link = nullptr;
    const zvVec held = g->task.position;
    const float ground = c.drop_y == -999 ? held.y + 0.15f : c.drop_y;
    for (int f = 1; f <= 10; ++f) {
      EggUpdate(&g->task);
      EXPECT_NEAR(g->task.position.y, held.y + (ground - held.y) * static_cast<float>(f) / 10.0f, 1e-3f) << f;
      EXPECT_EQ(g->task.group_byte2, f < 10 ? kEggCarried : kEggResting) << f;
    }
    EXPECT_EQ(g->task.link, nullptr);
    EXPECT_FALSE(EggIsCaught(3));
  }
}

TEST_F(EggTest, ACarrierWhoseSlotIsFreedDropsTheEgg) {
  EnemyWork* e = Carrier(kEnemyOvi, 0.0f);
  ASSERT_EQ(EggCatch(e, 4), 1);
  DeleteTask(&e->task);
  EggWork* g = Egg(4);
  for (int f = 0; f < 10; ++f) EggUpdate(&g->task);
  EXPECT_EQ(g->task.group_byte2, kEggResting);
  EXPECT_EQ(g->carrier_id, -1);
}

}  // namespace
}  // namespace enemy_test
