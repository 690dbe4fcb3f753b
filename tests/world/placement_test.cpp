// Enemies settled against the ground, the camera, each other and the walls.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/game_work.h"
#include "render/placement.h"
#include "tests/world/stage_collision_fixture.h"

namespace {

PlacementEnemy Enemy(zvVec at, uint32_t collision) {
  PlacementEnemy e;
  memset(&e, 0, sizeof e);
  e.active = e.visible = 1;
  e.kind = 5;
  e.collision = collision;
  e.size = 2.0f;
  e.weight = 50.0f;
  e.position = e.next = at;
  e.partCount = 1;
  e.partRadius[0] = 1.0f;
  PlacementComputeParts(&e);
  return e;
}

class PlacementTest : public testing::Test {
 protected:
  void SetUp() override { gGameWork.stage_progress.current_stage = 10; }
  void TearDown() override { ClearStageCollision(); }
  const zvVec kFarCamera = {500, 0, 500};
};

TEST_F(PlacementTest, PushApartByWeight) {
  struct Case {
    const char* name;
    float weight, other, moved;
  };
  const Case cases[] = {
      {"equal weights", 50, 50, 0.025f},
      {"against three times its weight", 10, 30, 0.0375f},
      {"three times heavier", 30, 10, 0.0125f},
      {"both weightless: an even split", 0, 0, 0.025f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Parts of radius 1 whose centres lie 1 apart: one unit of overlap.
    zvVec next = {0, 0, 0};
    PlacementPushApart(&next, {0, 0, 0}, 1.0f, {1, 0, 0}, 1.0f, c.weight, c.other);
    EXPECT_NEAR(next.x, -c.moved, 1e-6f);
    EXPECT_EQ(next.z, 0.0f);
  }
  zvVec next = {0, 0, 0};
  PlacementPushApart(&next, {0, 0, 0}, 1.0f, {2.5f, 0, 0}, 1.0f, 1, 1);
  EXPECT_EQ(next.x, 0.0f);
  PlacementCameraPush(&next, {0.3f, 0, 0}, 0.0f, {0, 0, 0});  // 0.2 inside the margin
  EXPECT_NEAR(next.x, 0.01f, 1e-6f);
}

TEST_F(PlacementTest, OneFrameOfSettling) {
  std::vector<CollisionTriangle> floor;
  AddFloor(&floor, -20, -20, 20, 20, 1.5f, 0x400);
  InstallStageCollision(floor, {MakeWallSegment(-20, 10, 20, 10, 0, -1, 4)});
  struct Case {
    const char* name;
    PlacementEnemy e;
    zvVec camera;
    zvVec expect;
  };
  PlacementEnemy hole = Enemy({30, 0, 0}, kEnemyCollideGround);
  hole.next = {31, 0, 0};
  PlacementEnemy waist = Enemy({0, 0, 0}, kEnemyCollideGround);
  waist.hasWaist = 1;
  waist.waistOffset = {25, 0, 0};  // the waist hangs over the hole
  waist.next = {1, 0, 0};
  PlacementEnemy dead = Enemy({0, 0, 0}, kEnemyCollideGround | kEnemyCollideWalls);
  dead.dead = 1;
  dead.next = {0, 0, 9.9f};
  PlacementEnemy hidden = Enemy({0, 0, 0}, kEnemyCollideGround);
  hidden.visible = 0;
  hidden.next = {3, 0, 3};
  PlacementEnemy camera = Enemy({0, 0, 0}, kEnemyCollideCamera);
  camera.partRadius[0] = 0.0f;
  const Case cases[] = {
      {"ground under it", Enemy({2, 0, 3}, kEnemyCollideGround), kFarCamera, {2, 1.5f, 3}},
      {"over a hole: stays", hole, kFarCamera, {30, 0, 0}},
      {"waist over a hole: stays", waist, kFarCamera, {0, 0, 0}},
      {"dead: not pushed, next kept", dead, kFarCamera, {0, 0, 9.9f}},
      {"invisible: keeps its position", hidden, kFarCamera, {0, 0, 0}},
      {"0.2 inside the camera margin", camera, {-0.3f, 0, 0}, {0.01f, 0, 0}},
      // The wall at z = 10 faces -z; a circle of 1.4 at 9.9 is pushed 1.3 back.
      {"into the wall", Enemy({0, 0, 9.9f}, kEnemyCollideWalls), kFarCamera, {0, 0, 8.6f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlacementEnemy e = c.e;
    ResolvePlacements(&e, 1, c.camera);
    // The wall distance comes from a difference of squares over the wall's length.
    EXPECT_NEAR(e.position.x, c.expect.x, 1e-4f);
    EXPECT_NEAR(e.position.y, c.expect.y, 1e-4f);
    EXPECT_NEAR(e.position.z, c.expect.z, 1e-4f);
  }
}

TEST_F(PlacementTest, EnemiesPushEachOtherInPoolOrder) {
  std::vector<PlacementEnemy> pool(kPlacementPoolSize, Enemy({100, 0, 100}, 0));
  for (PlacementEnemy& e : pool) e.active = 0;
  pool[0] = Enemy({0, 0, 0}, kEnemyCollideEnemies);
  pool[1] = Enemy({1, 0, 0}, kEnemyCollideEnemies);
  pool[1].weight = 150.0f;  // three times heavier
  // A placement count from a file past the pool stops at the pool.
  ResolvePlacements(pool.data(), 1000, kFarCamera);
  EXPECT_NEAR(pool[0].position.x, -0.0375f, 1e-6f);
  // The heavy one sees the light one where it now stands: 1.0375 apart.
  EXPECT_NEAR(pool[1].position.x, 1.0f + (2.0f - 1.0375f) * 0.25f * 0.05f, 1e-6f);
}

}  // namespace
