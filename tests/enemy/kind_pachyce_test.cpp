// The Pachycephalosaurus on its demo model and motions: the head-butt's
// phases and its end on reaching the player, the full run that stands, the
// run's flinch and fall, and the escape that gives up the main target.
#include "enemy/kind_pachyce.h"

#include <string>

#include "enemy/enemy_player_link.h"
#include "render/model_instance.h"
#include "tests/enemy/kind_art_fixture.h"

namespace enemy_test {
namespace {

class KindPachyceTest : public KindArtTest {
 protected:
  // Facing +z, the player `ahead` in front of it and the game camera
  // behind him looking at it.
  EnemyWork* Pachyce(float ahead) {
    EnemyWork* e = Dino(kEnemyPachyce);
    Face(e, 90.0f);
    Player(0.0f, 0.0f, ahead);
    Camera(zvVec{0.0f, 1.6f, ahead + 5.0f}, e->task.position);
    Frame(3);
    return e;
  }
};

TEST_F(KindPachyceTest, AHeadButtThatReachesThePlayerEndsTheChargeAndReturnsToIdle) {
  PlayerOnePlays();
  EnemyWork* e = Pachyce(12.0f);
  ASSERT_TRUE(Do(e, "lock_attack_to_target_pos(1, 240)"));
  EXPECT_EQ(EnemyAction(e), kActAttack);
  EXPECT_EQ(MotionName(e), "PACHYCE_ATK_START");
  EXPECT_FLOAT_EQ(e->speed, e->full_run_speed);
  UntilMotionChanges(e);
  EXPECT_EQ(MotionName(e), "PACHYCE_ATK");
  EXPECT_EQ(e->phase, kButtCharge);
  const float start_z = e->task.position.z;
  for (int f = 0; f < 300 && e->phase == kButtCharge; ++f) Frame();
  EXPECT_EQ(e->phase, kButtRunOut);
  EXPECT_EQ(TestWalker()->weapons[0].hit, 1);
  EXPECT_GT(e->task.position.z, start_z + 5.0f);
  // Running out: no second hit, then the end and the return.
  UntilMotionChanges(e);
  EXPECT_EQ(MotionName(e), "PACHYCE_ATK_END");
  EXPECT_EQ(e->phase, kButtEnd);
  UntilMotionChanges(e);
  EXPECT_EQ(MotionName(e), "PACHYCE_ATK_RETURN");
  UntilMotionChanges(e);
  EXPECT_EQ(EnemyAction(e), kActIdle);
  EXPECT_EQ(TestWalker()->weapons[0].hit, 1);
}

TEST_F(KindPachyceTest, TheFullRunStandsAndNoticeReturnsToIdleInTheSameFrame) {
  EnemyWork* e = Pachyce(40.0f);
  ASSERT_TRUE(Do(e, "full_run_to_target_pos(0, 0, 30, 2)"));
  EXPECT_EQ(EnemyAction(e), kActFullRun);
  const zvVec at = e->task.position;
  Frame(120);
  EXPECT_EQ(EnemyAction(e), kActFullRun);
  EXPECT_EQ(MotionName(e), "PACHYCE_IDLE_A");
  EXPECT_FLOAT_EQ(e->task.position.z, at.z);
  ASSERT_TRUE(Do(e, "notice()"));
  EXPECT_EQ(EnemyAction(e), kActNotice);
  Frame();
  EXPECT_EQ(EnemyAction(e), kActIdle);
}

TEST_F(KindPachyceTest, AHitWhileRunningFlinchesAndRunsOnADeathWhileRunningFallsRunning) {
  EnemyWork* e = Pachyce(40.0f);
  ASSERT_TRUE(Do(e, "run_to_target_pos(0, 0, 80, 2)"));
  Frame(5);
  e->hit_zones = kHitHead;
  EnemyChangeAction(e, kActDamage);
  EXPECT_EQ(MotionName(e), "PACHYCE_RUN_DMG");
  UntilMotionChanges(e);
  EXPECT_EQ(EnemyAction(e), kActRun);
  EXPECT_EQ(MotionName(e), "PACHYCE_RUN");
  // Standing, the zone picks the flinch.
  EnemyChangeAction(e, kActIdle);
  EnemyChangeAction(e, kActDamage);
  EXPECT_EQ(MotionName(e), "PACHYCE_DMG_HEAD");
  UntilMotionChanges(e);
  EXPECT_EQ(EnemyAction(e), kActIdle);

  struct Case {
    const char* name;
    int before;
    int rocket;
    const char* motion;
  };
  const Case cases[] = {
      {"running", kActRun, 0, "PACHYCE_DIE_RUN"},
      {"fully running", kActFullRun, 0, "PACHYCE_DIE_RUN"},
      {"rocket", kActIdle, 1, "PACHYCE_DIE_RUN"},
      {"standing", kActIdle, 0, "PACHYCE_DIE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTaskGroup(kGroupEnemies);
    EnemyWork* d = Pachyce(40.0f);
    d->move_target = zvVec{0.0f, 0.0f, 80.0f};
    d->arrive_distance = 1.0f;
    EnemyChangeAction(d, c.before);
    d->rocket_kill = c.rocket;
    EnemyChangeAction(d, kActDie);
    EXPECT_EQ(MotionName(d), c.motion);
  }
}

TEST_F(KindPachyceTest, EscapingGivesUpTheMainTargetAndRunsOff) {
  EnemyWork* e = Pachyce(5.0f);
  e->main_target = 1;
  ASSERT_TRUE(Do(e, "escape()"));
  EXPECT_EQ(EnemyAction(e), kActEscape);
  EXPECT_EQ(e->main_target, 0);
  EXPECT_EQ(MotionName(e), "PACHYCE_RUN");
  EXPECT_FLOAT_EQ(e->target_speed, e->full_run_speed);
  const zvVec at = e->task.position;
  Frame(60);
  const float dx = e->task.position.x - at.x, dz = e->task.position.z - at.z;
  EXPECT_GT(dx * dx + dz * dz, 4.0f);
}

TEST_F(KindPachyceTest, EatingEndsWithItsOwnMotion) {
  EnemyWork* e = Pachyce(40.0f);
  ASSERT_TRUE(Do(e, "eat_start()"));
  EXPECT_EQ(MotionName(e), "PACHYCE_EAT_START");
  UntilMotionChanges(e);
  EXPECT_EQ(MotionName(e), "PACHYCE_EAT_DURING");
  ASSERT_TRUE(Do(e, "eat_end()"));
  EXPECT_EQ(MotionName(e), "PACHYCE_EAT_END");
  UntilMotionChanges(e);
  EXPECT_EQ(EnemyAction(e), kActIdle);
}

// The turn on the spot ends once a degree is left, not at the end of the
// turn motion: the Velociraptor goes back to idle as the Pachycephalosaurus
// does. A turn of 60 degrees takes a motion and a third for the one (45
// degrees a motion) and six sevenths of one for the other (70).
class TurnOnTheSpotTest : public KindArtTest {
 protected:
  void EndsOnceADegreeIsLeft(int32_t kind, float motions) {
    EnemyWork* e = Dino(kind);
    Face(e, 90.0f);
    Player(0.0f, 0.0f, -60.0f);
    Frame(3);
    ASSERT_TRUE(Do(e, "rotate_to_target_angle(60)"));
    ASSERT_EQ(EnemyAction(e), kActRotate);
    const float length = static_cast<float>(GetMotionLastFrame(&e->task.model) - 1);
    ASSERT_GT(length, 10.0f);
    int frames = 0;
    for (; frames < 600 && EnemyAction(e) == kActRotate; ++frames) Frame();
    EXPECT_NE(EnemyAction(e), kActRotate);
    EXPECT_NEAR(static_cast<float>(frames), motions * length, 3.0f) << "turn motion of " << length << " frames";
  }
};

TEST_F(TurnOnTheSpotTest, AVelociraptorsTurnEndsOnceADegreeIsLeft) { EndsOnceADegreeIsLeft(kEnemyVeloci, 60.0f / 45.0f); }

TEST_F(TurnOnTheSpotTest, APachycephalosaurussTurnEndsOnceADegreeIsLeft) {
  EndsOnceADegreeIsLeft(kEnemyPachyce, 60.0f / 70.0f);
}

}  // namespace
}  // namespace enemy_test
