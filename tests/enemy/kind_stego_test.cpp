// The Stegosaurus on the demo data's own model and motions: its requests
// enter actions that play their motions, the tail forms' turn and hit
// tolerances, the run to the target first, and its damage and death motions
// by zone and by what it was doing.
#include <string>

#include "enemy/enemy_ai_move.h"
#include "enemy/enemy_hit.h"
#include "enemy/kind_stego.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "render/model_manager.h"
#include "tests/enemy/kind_fixture.h"

namespace enemy_test {
namespace {

// Within the test stage's attack range of 3.
constexpr float kNear = 2.0f;

class KindStegoTest : public KindTest {
 protected:
  void SetUp() override {
    KindTest::SetUp();
    LoadDemoKindArt(kEnemyStego);
    GetPlayerRecord(0)->flags = 1;
  }
  void TearDown() override {
    GetPlayerRecord(0)->flags = 0;
    KindTest::TearDown();
  }
  // A Stegosaurus at the origin facing +z (its rear towards -z), the player
  // off its rear by the angle at the distance, the camera behind him.
  EnemyWork* One(float off_rear = 0.0f, float distance = kNear) {
    ClearTaskGroup(kGroupEnemies);
    Stage({Kind(1, kEnemyStego)});
    EnemyWork* e = Spawn(0);
    EXPECT_FLOAT_EQ(ObjYawDeg(&e->task), 90.0f);
    PlaceBehind(e, off_rear, distance);
    return e;
  }
  void PlaceBehind(EnemyWork* e, float off_rear, float distance) {
    zvVec p = PointAtHeading(e->task.position, ObjYawDeg(&e->task) + 180.0f + off_rear, distance, 0.0f);
    if (off_rear == 0.0f) {
      // Exactly behind: along the facing axis, so that the angle is 0.
      float f[3];
      ObjGetAxisZ(&e->task, f);
      p = zvVec{e->task.position.x - f[0] * distance, 0.0f, e->task.position.z - f[2] * distance};
    }
    Player(p.x, 0.0f, p.z);
    const zvVec eye = PointAtHeading(e->task.position, ObjYawDeg(&e->task) + 180.0f + off_rear, distance + 20.0f,
                                     0.0f);
    Camera(zvVec{eye.x, 1.6f, eye.z}, e->task.position);
  }
};

TEST_F(KindStegoTest, RequestsEnterActionsThatPlayTheirMotions) {
  struct Case {
    const char* call;
    float off_rear;
    int action, phase;
    const char* motion;
  };
  const Case cases[] = {
      {"tail_attack_S()", 0.0f, kActAttack, 2, "STEGO_TAIL_ATK_L_CHARGE"},
      {"tail_attack_L()", 50.0f, kActAttack, 1, "STEGO_ATK_TURN_L"},
      {"tail_strike_attack()", -60.0f, kActAttack, 1, "STEGO_ATK_TURN_R"},
      {"move_tail_attack_S(0, 0, -60, 3)", 0.0f, kActAttack, 0, "STEGO_RUN_2"},
      {"agitate()", 0.0f, kStegoAgitation, 0, "STEGO_AGITATION"},
      {"eat_start()", 0.0f, kStegoEat, 0, "STEGO_EAT_START"},
      {"sleep_start()", 0.0f, kStegoSleep, 0, "STEGO_SLEEP_START"},
      {"walk_to_target_pos(0, 0, 60, 1)", 0.0f, kActWalk, 0, "STEGO_WALK"},
      {"run_to_target_pos(0, 0, 60, 1)", 0.0f, kActRun, 0, "STEGO_RUN_1"},
      {"full_run_to_target_pos(0, 0, 60, 1)", 0.0f, kActFullRun, 0, "STEGO_RUN_2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EnemyWork* e = One(c.off_rear);
    ASSERT_TRUE(Do(e, c.call));
    EXPECT_EQ(EnemyAction(e), c.action);
    EXPECT_EQ(e->phase, c.phase);
    EXPECT_EQ(MotionName(e), c.motion);
  }
  // The long swing's turn: (50 - 40) / 80 degrees a frame.
  EnemyWork* e = One(50.0f);
  ASSERT_TRUE(Do(e, "tail_attack_L()"));
  EXPECT_NEAR(e->turn_step, 0.125f, 1e-4f);
}

TEST_F(KindStegoTest, ASwingHitsWithinItsAngleAndThreeDegreesAtItsFrame) {
  struct Case {
    const char* call;
    float off_rear_at_hit;  // where the player stands at the hit frame
    bool hit;
  };
  // Short swing {40, frame 20}: within 43 degrees; the tail strike {45, 35}: 48.
  const Case cases[] = {{"tail_attack_S()", 0.0f, true},       {"tail_attack_S()", 42.0f, true},
                        {"tail_attack_S()", -44.0f, false},   {"tail_strike_attack()", 47.0f, true},
                        {"tail_strike_attack()", -49.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.off_rear_at_hit));
    EnemyWork* e = One();
    ASSERT_TRUE(Do(e, c.call));
    ASSERT_TRUE(RunUntil(e, kActAttack, 3, 200));
    if (std::string(c.call) == "tail_attack_S()") {
      EXPECT_EQ(MotionName(e), "STEGO_TAIL_ATK_S_L");
      EXPECT_NEAR(e->turn_step, -1.0f, 1e-3f);  // (0 - 20) / 20
    }
    const float hit_frame = kStegoTails[e->attack_kind & 0xff].hit_frame;
    for (int i = 0; i < 100 && e->task.model.frame < hit_frame - 1.0f; ++i) Frame();
    PlaceBehind(e, c.off_rear_at_hit, kNear);
    TestWalker()->weapons[0].hit = 0;
    Frame();
    ASSERT_EQ(e->task.model.frame, hit_frame);
    EXPECT_EQ(TestWalker()->weapons[0].hit != 0, c.hit);
    ASSERT_TRUE(RunUntil(e, kActIdle, 0, 300));
  }
}

TEST_F(KindStegoTest, AfterTheTurnTheFullSwingAngleAndTheRangeDecide) {
  struct Case {
    float off_rear_after_turn, distance;
    bool swings;
  };
  const Case cases[] = {{60.0f, kNear, true}, {-82.0f, kNear, true}, {60.0f, 30.0f, false}, {85.0f, kNear, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.off_rear_after_turn) + " at " + std::to_string(c.distance));
    EnemyWork* e = One(50.0f);
    ASSERT_TRUE(Do(e, "tail_attack_L()"));
    ASSERT_EQ(e->phase, 1);
    while (!EnemyMotionDone(e, 1.0f)) Frame();
    PlaceBehind(e, c.off_rear_after_turn, c.distance);
    Frame();
    if (c.swings) {
      EXPECT_EQ(EnemyAction(e), kActAttack);
      EXPECT_EQ(e->phase, 2);
      EXPECT_EQ(MotionName(e), "STEGO_TAIL_ATK_L_CHARGE");
    } else {
      EXPECT_EQ(EnemyAction(e), kActIdle);
    }
  }
}

TEST_F(KindStegoTest, TheRunToTheTargetIsSkippedWhenCloseAndEndsAtItsFollowLimit) {
  // The target within the arrive distance in front: straight to the opening.
  EnemyWork* e = One();
  ASSERT_TRUE(Do(e, "move_tail_attack_S(0, 0, 3, 6)"));
  EXPECT_EQ(e->phase, 2);
  // Following the player, past its frame limit: the run stops, no swing.
  e = One(0.0f, 40.0f);
  ASSERT_TRUE(Do(e, "lock_move_tail_attack_S(1, 30)"));
  EXPECT_EQ(e->phase, 0);
  bool swung = false, stopped = false;
  for (int i = 0; i < 400 && EnemyAction(e) == kActAttack; ++i) {
    Frame();
    swung = swung || e->phase == 3;
    stopped = stopped || MotionName(e) == "STEGO_RUN_2_STOP";
  }
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(swung);
  EXPECT_EQ(EnemyAction(e), kActIdle);
}

TEST_F(KindStegoTest, DamageAndDeathMotionsFollowTheZoneAndWhatItWasDoing) {
  struct Case {
    const char* name;
    const char* before;  // the request it was in, "" idle
    int frames;          // run before the hit
    int action;          // damage or die
    uint32_t zones;
    const char* motion;
  };
  const Case cases[] = {
      {"plates", "", 1, kActDamage, kHitFin, "STEGO_DMG_DORSAL_FIN"},
      {"head", "", 1, kActDamage, kHitHead, "STEGO_DMG_S_HEAD"},
      {"eating", "eat_start()", 1, kActDamage, kHitHead, "STEGO_DMG_S_EATTING"},
      {"running", "run_to_target_pos(0, 0, 60, 1)", 1, kActDamage, kHitHead, "STEGO_RUN_1_DMG"},
      {"killed asleep", "sleep_start()", 200, kActDie, kHitHead, "STEGO_DIE_SLEEPING"},
      {"killed lying down: head", "sleep_start()", 1, kActDie, kHitHead, "STEGO_DMG_L_BRAIN_FALL"},
      {"killed lying down: other", "sleep_start()", 1, kActDie, kHitTail, "STEGO_DMG_ACCUM_DIE"},
      {"killed running", "full_run_to_target_pos(0, 0, 60, 1)", 1, kActDie, kHitHead, "STEGO_DMG_L_RUN_INST"},
      {"killed: chest", "", 1, kActDie, kHitChest, "STEGO_DMG_L_HEART_FALL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyWork* e = One();
    if (c.before[0] != '\0') {
      ASSERT_TRUE(Do(e, c.before));
    }
    Frame(c.frames);
    e->hit_zones = c.zones;
    EnemyChangeAction(e, c.action);
    EXPECT_EQ(MotionName(e), c.motion);
    if (c.action == kActDie) {
      EXPECT_EQ(e->phase, 1);
    }
  }
}

TEST_F(KindStegoTest, EatingAndSleepingLastUntilTheScriptEndsThem) {
  struct Case {
    const char* start;
    const char* end;
    int action;
    const char* loop;
    const char* ending;
  };
  const Case cases[] = {{"eat_start()", "eat_end()", kStegoEat, "STEGO_EAT_DURING", "STEGO_EAT_END"},
                        {"sleep_start()", "sleep_end()", kStegoSleep, "STEGO_SLEEP_DURING", "STEGO_SLEEP_END"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    EnemyWork* e = One();
    ASSERT_TRUE(Do(e, c.end));  // too early: nothing
    ASSERT_TRUE(Do(e, c.start));
    ASSERT_TRUE(Do(e, c.end));
    EXPECT_EQ(e->phase, 0);
    ASSERT_TRUE(RunUntil(e, c.action, 1, 300));
    Frame(600);
    EXPECT_EQ(EnemyAction(e), c.action);
    EXPECT_EQ(MotionName(e), c.loop);
    ASSERT_TRUE(Do(e, c.end));
    EXPECT_EQ(e->phase, 2);
    EXPECT_EQ(MotionName(e), c.ending);
    ASSERT_TRUE(RunUntil(e, kActIdle, 0, 300));
  }
}

}  // namespace
}  // namespace enemy_test
