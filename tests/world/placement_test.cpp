// Enemies settled against the ground, the camera, each other and the walls.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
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

// The others' search against the plain rule (every other live enemy in
// slot order, tested with next as the pushes so far have left it), bit for
// bit, over crowded herds: overlaps deep enough that one enemy's pushes
// carry it far during its own turn, sizes of 0, far coordinates, the dead
// and the hidden, a herd short of the pool.
void PlainOthers(std::vector<PlacementEnemy>& all, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    PlacementEnemy* e = &all[i];
    if (!e->active && !e->dead) continue;
    if (e->active && !e->dead && !e->visible) continue;
    if (!e->dead)
      for (uint32_t j = 0; j < count; j++) {
        const PlacementEnemy& o = all[j];
        if (j == i || !o.active || o.dead || !o.visible) continue;
        const float reach = e->size + o.size;
        const float dx = e->next.x - o.position.x, dy = e->next.y - o.position.y, dz = e->next.z - o.position.z;
        if (dx * dx + dy * dy + dz * dz >= reach * reach) continue;
        PlacementComputeParts(e);
        for (uint32_t a = 0; a < e->partCount; a++)
          for (uint32_t b = 0; b < o.partCount; b++)
            PlacementPushApart(&e->next, e->partCentre[a], e->partRadius[a], o.partCentre[b], o.partRadius[b],
                               e->weight, o.weight);
        PlacementComputeParts(e);
      }
    e->position = e->next;
  }
}

TEST_F(PlacementTest, OthersSearchEqualsThePlainRule) {
  struct Case {
    const char* name;
    uint32_t count;
    float spread, centre, radius;  // positions within centre +- spread; part radii up to radius
  } cases[] = {
      {"a loose herd", kPlacementPoolSize, 40.0f, 0.0f, 1.0f},
      {"a tight crowd, deep overlaps", kPlacementPoolSize, 3.0f, 0.0f, 30.0f},
      {"far from the origin", kPlacementPoolSize, 20.0f, 1e5f, 3.0f},
      {"a herd of 37", 37, 6.0f, -50.0f, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> at(-c.spread, c.spread), unit(0.0f, 1.0f);
    std::vector<PlacementEnemy> pool(kPlacementPoolSize, Enemy({0, 0, 0}, 0));
    for (uint32_t i = 0; i < c.count; i++) {
      PlacementEnemy& e = pool[i];
      e = Enemy({c.centre + at(rng), at(rng) * 0.1f, c.centre + at(rng)}, kEnemyCollideEnemies);
      e.size = i % 11 == 0 ? 0.0f : 0.5f + 4.0f * unit(rng);
      e.weight = i % 13 == 0 ? 0.0f : 10.0f + 100.0f * unit(rng);
      e.dead = i % 17 == 5;
      e.visible = i % 19 != 7;
      e.partCount = 1 + i % 4;
      for (uint32_t k = 0; k < e.partCount; k++) {
        e.partOffset[k] = {at(rng) * 0.2f, unit(rng), at(rng) * 0.2f};
        e.partRadius[k] = c.radius * unit(rng);
      }
      PlacementComputeParts(&e);
    }
    std::vector<PlacementEnemy> plain = pool;
    for (int frame = 0; frame < 5; frame++) {
      ResolvePlacements(pool.data(), c.count, kFarCamera);
      PlainOthers(plain, c.count);
      for (uint32_t i = 0; i < c.count; i++) {
        // The next frame starts where this one left them.
        ASSERT_EQ(0, memcmp(&pool[i].position, &plain[i].position, sizeof(zvVec))) << "frame " << frame << ", enemy " << i;
        ASSERT_EQ(0, memcmp(&pool[i].next, &plain[i].next, sizeof(zvVec))) << "frame " << frame << ", enemy " << i;
      }
    }
  }
}

}  // namespace
