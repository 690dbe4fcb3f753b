/*
 * Starts kill markers for enemies and follows their flyers from launch to landing. StartKillMarker
 * depends on the current stage, the targets still asked for and the enemy's killer, and gives the
 * marker a flyer and one of that player's slots. The 45th step lands it and adds to the player's
 * kills. The stages come from small Lua files that must be written before the stage data is
 * loaded. ScreenToWorld is checked apart from the flights, by projecting its result back to the
 * screen.
 */
#include "effect/kill_marker.h"

#include <gtest/gtest.h>

#include <cmath>

#include "enemy/enemy_work.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "render/angle.h"
#include "tests/data/data_test_util.h"
#include "tests/effect/effect_fixture.h"

namespace {

// Both have to match the numbers in the stage_list that SetUp writes, where 10 leads to stage_kind
// 0 and 100 to stage_kind 1.
constexpr int32_t kNormalStage = 10;
constexpr int32_t kBonusStage = 100;

class KillMarkerTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    root_.Write("lua/common_lua/common_def.lua", "END_OF_LIST = -1\n");
    root_.Write("lua/stage/stage_list.lua",
                "stage_list = { { 10, \"normal\" }, { 100, \"bonus\" }, { -1, \"\" } }\n");
    root_.Write("lua/stage/normal/stage_param.lua", "stage_kind = 0\n");
    root_.Write("lua/stage/bonus/stage_param.lua", "stage_kind = 1\n");
    StageDataInit();
    StageContextBind(StageProgressCurrentStage, nullptr);
    gGameWork.stage_progress.current_stage = kNormalStage;
    gGameWork.play.head.main_targets_left = 5;
    for (int p = 0; p < 2; ++p) GetPlayerRecord(p)->lives = 3;
    MakeClass(kEffectKillMarker);
  }
  void TearDown() override {
    StageContextBind(nullptr, nullptr);
    StageDataRelease();
    EffectTest::TearDown();
  }
  // Step updates the effects group alone, so these enemies stay where they are placed. The cast
  // relies on the task sitting at the start of EnemyWork.
  static EnemyWork* Enemy(uint32_t id, int killer, float x) {
    EnemyWork* e = reinterpret_cast<EnemyWork*>(CreateTask(kGroupEnemies, 0));
    e->id = static_cast<int32_t>(id);
    e->killer = killer;
    e->task.position = zvVec{x, 2.0f, -10.0f};
    return e;
  }
  // Counts taken flyers, landed ones included, since in_use stays set after landing.
  static int Flying() {
    int n = 0;
    for (int i = 0; i < kMarkerFlyers; ++i) n += KillMarkerFlyers()[i].in_use != 0;
    return n;
  }
  TempDataRoot root_;
};

TEST_F(KillMarkerTest, ThirdMarkerOfPlayerTwoFliesToItsSlotAndCounts) {
  // All three start on the same frame, so they land together and the kill count goes from 0 to 3
  // in one step.
  for (uint32_t i = 0; i < 3; ++i) StartKillMarker(Enemy(i, 1, 0.0f));
  ASSERT_EQ(Flying(), 3);
  const KillMarkerFlyer& third = KillMarkerFlyers()[2];
  EXPECT_EQ(third.slot, 2u);
  float x, y;
  KillMarkerSlotPoint(1, third.slot, &x, &y);
  EXPECT_FLOAT_EQ(x, 442.5f);
  EXPECT_FLOAT_EQ(y, 429.5f);
  Step(44);
  EXPECT_EQ(EffectStandinHudKills(1), 0u);
  Step(1);
  EXPECT_EQ(EffectStandinHudKills(1), 3u);
  EXPECT_EQ(third.visible, 1u);
  Step(1);
  EXPECT_EQ(third.visible, 0u);
  EXPECT_EQ(third.in_use, 1u);  // the slot stays taken for the stage
  int bursts = 0;
  for (int i = 0; i < kMarkerBursts; ++i) bursts += KillMarkerBurstPool()[i].life != 0;
  EXPECT_EQ(bursts, 3);
}

TEST_F(KillMarkerTest, MarkersStartOnlyWhenTheStageStillAsksForThem) {
  struct Case {
    const char* name;
    int32_t stage;
    int32_t targets_left;
    int kills;
    bool same_enemy;
    int flying;
  };
  const Case cases[] = {
      {"normal stage", kNormalStage, 5, 3, false, 3},
      {"same enemy twice", kNormalStage, 5, 2, true, 1},
      {"bonus stage", kBonusStage, 5, 2, false, 0},
      {"as many as asked for", kNormalStage, 2, 4, false, 2},
      {"seven flyers at most", kNormalStage, 20, 9, false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    MakeClass(kEffectKillMarker);
    gGameWork.stage_progress.current_stage = c.stage;
    gGameWork.play.head.main_targets_left = c.targets_left;
    EnemyWork* first = Enemy(1, 0, 0.0f);
    // Killers alternate, which shows that the limits hold for both players together: of nine kills
    // the first seven start, four for player 0 and three for player 1.
    for (int i = 0; i < c.kills; ++i) StartKillMarker(c.same_enemy ? first : Enemy(10 + i, i & 1, 0.0f));
    EXPECT_EQ(Flying(), c.flying);
    EXPECT_EQ(static_cast<int>(KillMarkerLaunchCount(0) + KillMarkerLaunchCount(1)), c.flying);
  }
}

// Without a camera the slot's world point is the origin, so the straight
// path runs from the start point to the origin.
TEST_F(KillMarkerTest, FlightArcsFourUnitsAboveItsPathAndFadesWithoutLives) {
  StartKillMarker(Enemy(1, 0, 6.0f));
  const KillMarkerFlyer& f = KillMarkerFlyers()[0];
  const float start[3] = {f.start[0], f.start[1], f.start[2]};
  EXPECT_FLOAT_EQ(start[0], 6.0f);  // no chest node: the enemy's position
  // Set after the launch, so the marker is already under way when the lives are gone; fade then
  // goes from 10 on the first step to 0 at landing.
  GetPlayerRecord(0)->lives = 0;
  int seen_fade = -2;
  for (int step = 1; step <= 45; ++step) {
    Step(1);
    // The share of the path still ahead. At step 15 it is 30 / 45, so x is 6 * 2/3 = 4 and the arc
    // adds 4 * sin(120 degrees), about 3.46.
    const float u = (45 - step) / 45.0f;
    SCOPED_TRACE(step);
    EXPECT_NEAR(f.current[0], start[0] * u, 1e-4);
    EXPECT_NEAR(f.current[1], start[1] * u + 4.0f * sinf(u * 3.14159265f), 1e-4);
    if (step == 1) {
      EXPECT_EQ(f.fade, 10);
    }
    seen_fade = f.fade;
  }
  EXPECT_EQ(seen_fade, 0);
  EXPECT_EQ(EffectStandinHudKills(0), 1u);  // a fading marker still counts
}

TEST_F(KillMarkerTest, ScreenToWorldUndoesTheProjection) {
  struct Case {
    float eye[3], target[3];
    float sx, sy, depth;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, -1}, 320, 240, 1.0f},
      {{0, 0, 0}, {0, 0, -1}, 442.5f, 429.5f, 1.0f},
      {{5, 2, 3}, {0, 1, -8}, 122.5f, 429.5f, 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sx);
    PlaceCamera(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2]);
    float world[3], screen[3], view_z = 0.0f;
    ScreenToWorld(world, c.sx, c.sy, c.depth, &camera_);
    ASSERT_TRUE(ProjectToScreen(screen, &view_z, world, &camera_));
    EXPECT_NEAR(screen[0], c.sx, 1e-2);
    EXPECT_NEAR(screen[1], c.sy, 1e-2);
    // Depth is a positive distance ahead of the eye, while view space looks along -z, hence the
    // sign.
    EXPECT_NEAR(view_z, -c.depth, 1e-4);
  }
  float world[3] = {1, 1, 1};
  ScreenToWorld(world, 0, 0, 1, nullptr);
  EXPECT_EQ(world[0], 0.0f);
}

TEST_F(KillMarkerTest, ResetSlotsStartsThePlayersCountAgain) {
  StartKillMarker(Enemy(1, 0, 0.0f));
  StartKillMarker(Enemy(2, 0, 0.0f));
  EXPECT_EQ(KillMarkerLaunchCount(0), 2u);
  ResetKillMarkerSlots(0);
  EXPECT_EQ(KillMarkerLaunchCount(0), 0u);
  StartKillMarker(Enemy(3, 0, 0.0f));
  // The first two flyers stay taken, so the new marker is flyer 2, yet its slot number starts at 0
  // again.
  EXPECT_EQ(KillMarkerFlyers()[2].slot, 0u);
}

}  // namespace
