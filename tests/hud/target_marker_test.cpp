// Target markers by spawn type, the aim points' occlusion and fades, and the
// size factor's guard.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>

#include "effect/target_marker.h"
#include "enemy/enemy_work.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/scene_render.h"
#include "tests/data/mini_root.h"
#include "tests/hud/hud_fixture.h"

namespace {

// Starts every test with no markers, inside the game and with a main target still alive; the tests
// then spawn enemies and look at the marker and aim-point tables.
class TargetMarkerTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    ClearTargetMarkers();
    gGameWork.in_game = 1;
    gGameWork.play.head.main_targets_left = 1;  // all killed hides every aim point
  }
  static EnemyWork* Enemy() { return reinterpret_cast<EnemyWork*>(CreateTask(kGroupEnemies, 0)); }
  static int CountKind(uint32_t kind) {
    int n = 0;
    // Each used marker of the wanted kind adds 1, since the comparison is a bool.
    for (int i = 0; i < kTargetMarkers; ++i) n += GetTargetMarker(i)->used && GetTargetMarker(i)->kind == kind;
    return n;
  }
};

TEST_F(TargetMarkerTest, SpawnTypesReplaceEachOther) {
  struct Step {
    const char* name;
    uint32_t kind;
    int spawns;
    int type0, type2, rare6;  // markers left of each kind
  };
  // The table carries over from step to step. Types 0, 2 and 3 displace one another, while the
  // rare kind 6 is added beside the 2 markers of type 0. Type 3 clears these and the rare ones but
  // is not counted here itself. Of the last 70 spawns 64 find a place.
  const Step steps[] = {
      {"type 2", 2, 3, 0, 3, 0},   {"type 0 removes type 2", 0, 2, 2, 0, 0},
      {"rare keeps the rest", 6, 2, 2, 0, 2}, {"type 3 leaves none", 3, 1, 0, 0, 0},
      {"the 65th is not recorded", 0, 70, 64, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    for (int i = 0; i < s.spawns; ++i) SetEnemyMarker(Enemy(), s.kind);
    EXPECT_EQ(CountKind(0), s.type0);
    EXPECT_EQ(CountKind(2), s.type2);
    EXPECT_EQ(CountKind(6), s.rare6);
  }
  gGameWork.in_game = 0;
  ClearTargetMarkers();
  SetEnemyMarker(Enemy(), 0);
  EXPECT_EQ(CountKind(0), 0);  // only in the game
}

TEST_F(TargetMarkerTest, ANodeInFrontOfTheWeakPointHidesIt) {
  // Camera at the walker (origin, eye height 0) looking down -z, 80 degrees.
  CameraRecord camera = {};
  camera.type = kZvCameraUpVector;
  camera.data.fov = kDefaultCameraFov;
  camera.data.aspect = 4.0f / 3.0f;
  camera.data.near = 0.1f;
  camera.data.far = 1000.0f;
  camera.data.look.target[2] = -1.0f;
  camera.data.look.up[1] = 1.0f;
  const float walker[3] = {0, 0, 0};
  const float aim[3] = {0, 0, -20};
  struct Case {
    const char* name;
    float node[3];
    float radius;
    bool hidden;
  };
  // The aim point lies 20 ahead, so a node at 10 can cover it and one at 30 cannot. Sideways the
  // radius decides: at an offset of 3 a radius of 1 leaves the line of sight clear and a radius of
  // 4 blocks it. A node behind the camera is ignored even with a radius of 50.
  const Case cases[] = {
      {"nearer, on the line of sight", {0, 0, -10}, 1.0f, true},
      {"nearer, beside it but within its radius", {0.8f, 0, -10}, 1.0f, true},
      {"nearer, clear to the side", {3.0f, 0, -10}, 1.0f, false},
      {"farther, on the line of sight", {0, 0, -30}, 1.0f, false},
      {"behind the camera", {0, 0, 10}, 50.0f, false},
      {"nearer, a large node to the side", {3.0f, 0, -10}, 4.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AimPointBehindNode(aim, c.node, c.radius, 1.0f, walker, &camera), c.hidden);
  }
}

TEST_F(TargetMarkerTest, HiddenAimPointsFadeOutOverTenFramesAndBackIn) {
  gGameWork.play.head.banner_done = 1;
  gGameWork.stage_progress.stages_played = 0;
  EnemyWork* enemy = Enemy();
  enemy->life = 10;
  enemy->flags |= kEnemyFlagDrawn;
  // Run before the aim point is set up by hand, so that this first collection cannot overwrite the
  // slot the test fills next.
  MarkerUpdate(nullptr);  // collects nothing: no marker yet
  AimPoint* a = GetAimPoint(0);
  a->used = 1;
  a->enemy = enemy;
  struct Step {
    const char* name;
    uint8_t drawn;  // an enemy not drawn last frame is out of sight
    int updates;
    uint32_t level;
  };
  // The level moves by one per update between 0 and 10 and holds at either end. Nine updates in
  // sight give 9 and three more give 10, not 12; five hidden ones bring it to 5 and five more to
  // 0.
  const Step steps[] = {{"comes into sight", 1, 9, 9}, {"full", 1, 3, 10}, {"hidden", 0, 5, 5},
                        {"gone after 10", 0, 5, 0},     {"stays at 0", 0, 3, 0}, {"back", 1, 10, 10}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // The flags are rewritten for each step, since the aim point counts as hidden when its enemy
    // was not drawn.
    enemy->flags = s.drawn ? kEnemyFlagDrawn : 0u;
    for (int i = 0; i < s.updates; ++i) MarkerUpdate(nullptr);
    EXPECT_EQ(a->level, s.level);
    EXPECT_EQ(a->hidden, s.drawn ? 0 : 1);
  }
  // Dead and faded: freed. In a later stage nothing more happens.
  enemy->life = 0;
  // Ten updates take the level from 10 down to 0, and the eleventh leaves time for the point to be
  // freed.
  for (int i = 0; i < 11; ++i) MarkerUpdate(nullptr);
  EXPECT_FALSE(a->used);
}

// The weak points shown are the main targets' only: a lesser dinosaur of the
// same spawn type with weak-point nodes of its own gets no markers.
TEST_F(TargetMarkerTest, OnlyTheMainTargetsWeakPointsAreCollected) {
  ModelManager* m = GetModelManager();
  ASSERT_NE(m, nullptr);
  zvObject object;
  memset(&object, 0, sizeof object);
  object.nodeCount = 4;
  // Nodes 1 and 3 carry kHitVdisp and nodes 0 and 2 carry nothing, so this model has two weak
  // points.
  uint32_t zones[4] = {0, kHitColl | kHitVdisp, 0, kHitVdisp};
  // The manager now points at locals of this test, so the pointers have to be taken out again
  // before it returns.
  m->models[0].object = &object;
  m->models[0].hitZones = zones;
  snprintf(m->models[0].name, sizeof m->models[0].name, "weak");
  m->modelCount = 1;
  // Two placements, so that the enemy scans visit both slots.
  root_.Write("lua/stage/normal/enemy_param.lua", "enemy_param = {\n" + PlacementRow(1, 0, 0, 0, 1, "ai_t_rex") +
                                                      PlacementRow(2, 0, 0, 0, 2, "ai_t_rex") + "  { END_OF_LIST },\n}\n");
  StageDataRelease();
  StageDataInit();
  gGameWork.play.head.banner_done = 1;
  gGameWork.stage_progress.stages_played = 0;
  // The lesser enemy is made first and so comes first in the scan; taking the first enemy found
  // would pick the wrong one.
  EnemyWork* lesser = Enemy();
  EnemyWork* main = Enemy();
  int32_t target_no = 1;
  for (EnemyWork* e : {lesser, main}) {
    SetModel(&e->task.model, "weak");
    e->life = 10;
    e->spawn_type = 0;
    // Model, life and spawn type are the same for both, so the target number, 1 for the lesser and
    // 2 for the main one, is what sets them apart.
    e->target_no = target_no++;
    SetEnemyMarker(e, 0);
  }
  MarkerUpdate(nullptr);
  int collected = 0;
  for (int i = 0; i < kAimPoints; ++i) {
    const AimPoint* a = GetAimPoint(i);
    if (!a->used) continue;
    ++collected;
    EXPECT_EQ(a->enemy, main) << "aim point " << i;
  }
  EXPECT_EQ(collected, 2) << "the main target's two weak points";
  // The count goes back to 0 and the pointers to null, because the object and zones they refer to
  // end with this test.
  m->modelCount = 0;
  m->models[0].object = nullptr;
  m->models[0].hitZones = nullptr;
}

TEST_F(TargetMarkerTest, SizeFactorByDistanceWithAGuardedFarFade) {
  struct Case {
    float d, far_fade, factor;
  };
  // The factor is 1 up to a distance of 30 and falls evenly to 0.375 at far_fade: 65 is halfway
  // from 30 to 100, so 1 - 0.5 * 0.625 = 0.6875. A far_fade of 30 or less leaves no range to
  // divide by, and the factor is then 0.375 beyond 30.
  const Case cases[] = {{10, 100, 1.0f}, {30, 100, 1.0f},   {65, 100, 0.6875f}, {100, 100, 0.375f},
                        {500, 100, 0.375f}, {40, 30, 0.375f}, {40, 0, 0.375f},   {40, -5, 0.375f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d << " of " << c.far_fade);
    float f = AimPointSizeFactor(c.d, c.far_fade);
    EXPECT_TRUE(std::isfinite(f));
    EXPECT_NEAR(f, c.factor, 1e-5f);
  }
}

}  // namespace
