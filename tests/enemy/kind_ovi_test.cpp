// The Oviraptor: catching a demo egg (run, pick-up on frame 100, carry
// dash), dropping it onto the ground, the reach without the egg holder,
// hits and kills in mid-jump, and the corpse of a special one that fades
// on its own time.
#include <cmath>
#include <string>

#include "enemy/egg.h"
#include "enemy/kind_ovi.h"
#include "tests/enemy/placed_kind_fixture.h"

namespace enemy_test {
namespace {

class KindOviTest : public PlacedKindTest {
 protected:
  void SetUp() override {
    PlacedKindTest::SetUp();
    Player(0.0f, 0.0f, -60.0f);
    // Egg 1 far ahead of the Oviraptor, egg 2 at its feet.
    root_.Write("lua/stage/field/stage_obj_param.lua",
                "stage_obj_param = {\n  { 0, 1, 0, 0, 12, 1 },\n  { 0, 2, 0, 0, 0.3, 1 },\n}\n");
  }
  EnemyWork* WithEggs(int32_t spawn_type = 0) {
    EnemyWork* e = Make(kEnemyOvi, 0.0f, 0.0f, 0.0f, spawn_type);
    EggSpawnAll();
    UpdateTaskGroup(kGroupProps);  // the eggs' create functions
    Pose(&e->task);
    return e;
  }
  static void World(int n = 1) {
    for (int i = 0; i < n; ++i) {
      Frame();
      UpdateTaskGroup(kGroupProps);
    }
  }
};

TEST_F(KindOviTest, ItRunsToAnEggPicksItUpOnFrame100AndRunsWithIt) {
  EnemyWork* e = WithEggs();
  ASSERT_TRUE(Do(e, "catch_egg(1)"));
  EXPECT_EQ(EnemyAction(e), kOviCatchEgg);
  EXPECT_EQ(e->motion_no, kOviMotRun);  // too far: it runs first
  float caught_at = -1.0f;
  for (int i = 0; i < 600 && EnemyAction(e) == kOviCatchEgg; ++i) {
    World();
    if (caught_at < 0.0f && EggIsCaught(1)) {
      caught_at = e->task.model.frame;
      EXPECT_EQ(e->motion_no, kOviMotPickUpEgg);
    }
  }
  EXPECT_EQ(static_cast<int>(caught_at), 100);
  EXPECT_EQ(EnemyAction(e), kActIdle);
  EXPECT_TRUE(EggIsAttached(e));
  EXPECT_TRUE(Truth(e, "check_my_egg_catch()"));
  EXPECT_EQ(Ovi(e)->carrying, 1);
  // Carrying, the run is the carry dash, and no second egg is taken.
  ASSERT_TRUE(Do(e, "run_to_target_pos(0, 0, -40, 2)"));
  EXPECT_EQ(e->motion_no, kOviMotCarryDash);
  ASSERT_TRUE(Do(e, "catch_egg(2)"));
  EXPECT_EQ(EnemyAction(e), kActRun);
}

TEST_F(KindOviTest, AnEggAtItsFeetIsPickedUpWhereItStandsAndDroppedOntoTheGround) {
  EnemyWork* e = WithEggs();
  ASSERT_TRUE(Do(e, "catch_egg(2)"));
  EXPECT_EQ(e->motion_no, kOviMotPickUpEgg);
  EXPECT_EQ(FramesUntil([&] { return EggIsCaught(2); }, 200) >= 0, true);
  // Let go before the pick-up ends: the egg falls back onto the ground.
  World(20);
  ASSERT_EQ(EnemyAction(e), kOviCatchEgg);
  ASSERT_TRUE(Do(e, "catch_egg_end()"));
  EXPECT_EQ(EnemyAction(e), kActIdle);
  EXPECT_EQ(Ovi(e)->carrying, 0);
  World(kEggMoveFrames + 1);
  EXPECT_FALSE(EggIsCaught(2));
  const EggWork* g = EggFindByNo(2);
  ASSERT_NE(g, nullptr);
  EXPECT_NEAR(g->task.position.y, 0.15f, 1e-4f);  // its lift above the ground
  EXPECT_EQ(e->task.link, nullptr);
  // Outside the catch, the end does nothing.
  ASSERT_TRUE(Do(e, "catch_egg_end()"));
  EXPECT_EQ(EnemyAction(e), kActIdle);
}

TEST_F(KindOviTest, WithoutTheEggHolderItReachesOneBodyLength) {
  // A rare one has no model on this stage, so no "_Egg_con" either.
  EnemyWork* e = WithEggs(kSpawnRareFirst);
  ASSERT_TRUE(Do(e, "catch_egg(1)"));
  EXPECT_FLOAT_EQ(Ovi(e)->egg_reach, e->body_length * e->body_length);
  EXPECT_EQ(e->phase, 0);  // egg 1 lies beyond: it runs
}

TEST_F(KindOviTest, AHitOrAKillInMidJumpFallsOnToTheGround) {
  struct Case {
    const char* name;
    bool kill;
    int motion_after_hit;
  };
  const Case cases[] = {{"hit", false, 62}, {"killed", true, 62}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyWork* e = Make(kEnemyOvi, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(Do(e, "jump(70, 0.3)"));
    EXPECT_EQ(EnemyAction(e), kOviJump);
    Frame(5);
    ASSERT_GT(e->task.position.y, 0.0f);
    if (c.kill)
      Kill(e, kNodeHip);
    else
      Shoot(e, 1, kNodeHip);
    Frame();
    EXPECT_EQ(e->motion_no, c.motion_after_hit);
    EXPECT_EQ(e->collision & 2u, 0u);  // no ground follow while airborne
    if (c.kill) {
      EXPECT_GE(FramesUntil([&] { return e->motion_no == 39 || !e->task.active; }, 600), 0);
      EXPECT_FLOAT_EQ(e->task.position.y, 0.0f);
    } else {
      EXPECT_GE(FramesUntil([&] { return EnemyAction(e) == kActIdle; }, 600), 0);
      EXPECT_FLOAT_EQ(e->task.position.y, 0.0f);
      EXPECT_EQ(e->collision & 3u, 3u);  // wall push-out and ground follow back
    }
  }
}

TEST_F(KindOviTest, ASpecialCorpseOnAnEggStageFadesOnItsOwnTimeAndFreesItsSlotOnce) {
  ClearTaskGroup(kGroupEnemies);
  Row r = Kind(1, kEnemyOvi);
  r.spawn_type = kSpawnSpecial;
  PlaceAt({{r, 0.0f}}, 1);
  EnemyWork* e = Spawn(0);
  Kill(e, kNodeHip);
  Frame();
  ASSERT_EQ(EnemyAction(e), kActDie);
  // Its corpse time ends within 300 frames of lying dead: the fade starts.
  EXPECT_GE(FramesUntil([&] { return e->task.model.far_fade_distance <= 0.001f; }, 400), 0);
  ASSERT_TRUE(e->task.active);
  e->task.model.alpha = 0.0f;  // as the draw leaves a faded model
  Frame();
  EXPECT_FALSE(e->task.active);
  EXPECT_EQ(e->lua, nullptr);
  Frame(3);  // nothing runs on the freed slot
  EXPECT_FALSE(e->task.active);
}

// After the scratch the Oviraptor steps back as far with the player right
// in front of it as with the player farther off.
TEST_F(KindOviTest, ItStepsBackAfterTheScratchWhereverThePlayerStands) {
  float back[2] = {0.0f, 0.0f};
  const float distances[2] = {1.2f, 6.0f};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(distances[i]);
    Player(0.0f, 0.0f, distances[i]);
    EnemyWork* e = Make(kEnemyOvi, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(Do(e, "scratch_attack(0, " + std::to_string(distances[i]) + ", 10)"));
    bool stepping = false;
    float from = 0.0f;
    for (int f = 0; f < 600 && EnemyAction(e) == kActAttack; ++f) {
      if (!stepping && e->phase == 3) {
        stepping = true;
        from = e->task.position.z;
      }
      World();
    }
    ASSERT_TRUE(stepping) << "the scratch ran to its step back";
    back[i] = from - e->task.position.z;
  }
  EXPECT_GT(back[1], 1.0f);
  EXPECT_NEAR(back[0], back[1], 0.5f) << "near " << back[0] << ", farther " << back[1];
}

}  // namespace
}  // namespace enemy_test
