// The Tyrannosaurus on the demo data's own model and motions: its script
// requests enter actions that play their motions, its events fire on their
// frames with the king's and the small form's cues, the charge's damage
// gate, the tail swing's hit cone, and the hunt that seizes, holds and eats
// a Parasaurolophus.
#include <cmath>
#include <string>
#include <vector>

#include "enemy/enemy_ai_move.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_query.h"
#include "enemy/kind_tyranno.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "tests/enemy/kind_fixture.h"

namespace enemy_test {
namespace {

class KindTRexTest : public KindTest {
 protected:
  void SetUp() override {
    KindTest::SetUp();
    LoadDemoKindArt(kEnemyTRex);
    LoadDemoKindArt(kEnemyParasauro);
    HearFromOrigin();
  }
  // A Tyrannosaurus at the origin facing +z, the player 30 ahead, the game
  // camera behind the player looking at it; a Parasaurolophus 10 ahead.
  EnemyWork* One(int32_t sub_kind = 0, float scale = 1.0f) {
    ClearTaskGroup(kGroupEnemies);
    Row r = Kind(1, kEnemyTRex);
    r.scale = scale;
    Row prey = Kind(2, kEnemyParasauro, 0.0f, 10.0f);
    Stage({r, prey});
    EnemyWork* e = Spawn(0);
    e->sub_kind = sub_kind;
    Spawn(1);
    EXPECT_FLOAT_EQ(ObjYawDeg(&e->task), 90.0f);  // facing +z
    Player(0.0f, 0.0f, 30.0f);
    Camera(zvVec{0.0f, 1.6f, 40.0f}, e->task.position);
    return e;
  }
  struct Play {
    int32_t cue;
    int frame;  // the motion frame it was played on
  };
  // The plays of n frames.
  static std::vector<Play> PlaysFor(EnemyWork* e, int n) {
    std::vector<Play> plays;
    for (int i = 0; i < n; ++i) {
      const uint32_t before = SoundLogCount();
      Frame();
      for (uint32_t k = before; k < SoundLogCount(); ++k)
        if (SoundLogAt(k).call == kSoundCallPlay)
          plays.push_back(Play{SoundLogAt(k).cue, static_cast<int>(e->task.model.frame)});
    }
    return plays;
  }
  static std::vector<int> FramesOf(const std::vector<Play>& plays, int32_t cue) {
    std::vector<int> at;
    for (const Play& p : plays)
      if (p.cue == cue) at.push_back(p.frame);
    return at;
  }
};

TEST_F(KindTRexTest, ScriptRequestsEnterActionsThatPlayTheirMotions) {
  struct Case {
    const char* call;
    int action;
    const char* motion;
  };
  const Case cases[] = {
      {"threat()", kTRexThreat, "TREX_THREAT"},
      {"eat_start()", kTRexEat, "TREX_HUNTING_EAT_START"},
      {"spot_bite_attack()", kActAttack, "TREX_SPOT_BITE_CHARGE"},
      {"charge_bite_attack(0, 0, 40, 2)", kActAttack, "TREX_CHARGE_BEFORE"},
      {"notice()", kActNotice, "TREX_NOTICE_L"},
      {"walk_to_target_pos(0, 0, 60, 1)", kActWalk, "TREX_WALK"},
      {"run_to_target_pos(0, 0, 60, 1)", kActRun, "TREX_RUN_1"},
      {"full_run_to_target_pos(0, 0, 60, 1)", kActFullRun, "TREX_RUN_2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EnemyWork* e = One();
    ASSERT_TRUE(Do(e, c.call));
    EXPECT_EQ(EnemyAction(e), c.action);
    EXPECT_EQ(MotionName(e), c.motion);
    Frame();
    EXPECT_EQ(EnemyAction(e), c.action);
  }
}

TEST_F(KindTRexTest, EventsFireOnTheirFramesWithTheFormsCues) {
  struct Case {
    const char* name;
    int32_t sub_kind;
    float scale;
    int32_t voice, step;  // THREAT's roar at 80, its foot falls at 98 and 256
  };
  const Case cases[] = {
      {"plain", 0, 1.0f, 2560, 2083},
      {"the king roars from sheet 20, steps as the others", 1, 1.0f, 5120, 2083},
      {"scale 0.5 steps lighter, roars the same", 0, 0.5f, 2560, 2068},
      {"scale 0.51 is not small", 0, 0.51f, 2560, 2083},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyWork* e = One(c.sub_kind, c.scale);
    ASSERT_TRUE(Do(e, "threat()"));
    SoundLogClear();
    const std::vector<Play> plays = PlaysFor(e, 270);
    EXPECT_EQ(FramesOf(plays, c.voice), std::vector<int>{80});
    EXPECT_EQ(FramesOf(plays, c.step), (std::vector<int>{98, 256}));
  }
  // The table of substitutions itself.
  EnemyWork* e = One();
  struct Cue {
    int32_t sub_kind;
    float scale;
    int32_t cue, want;
  };
  const Cue cues[] = {{1, 1.0f, 2568, 5128}, {1, 0.5f, 2560, 5120}, {0, 0.5f, 2095, 2080},
                      {0, 0.51f, 2095, 2095}, {0, 0.5f, 2560, 2560}, {1, 1.0f, 2083, 2083}};
  for (const Cue& q : cues) {
    e->sub_kind = q.sub_kind;
    e->scale = q.scale;
    EXPECT_EQ(TRexCue(e, q.cue), q.want) << q.cue << " sub " << q.sub_kind << " scale " << q.scale;
  }
}

TEST_F(KindTRexTest, TheKingTurnsFasterAndTheWalkStepsOnItsFrames) {
  EnemyWork* king = One(1);
  Frame();
  EXPECT_FLOAT_EQ(king->turn_rate_limit, 0.8f);
  EnemyWork* e = One(0);
  Frame();
  EXPECT_FLOAT_EQ(e->turn_rate_limit, 0.6f);
  ASSERT_TRUE(Do(e, "walk_to_target_pos(0, 0, 80, 1)"));
  e->task.model.drawn = 1;  // as the scene render leaves it: dust is raised
  ClearDust();
  SoundLogClear();
  EXPECT_EQ(FramesOf(PlaysFor(e, 80), 2083), (std::vector<int>{3, 73}));
  EXPECT_GT(DustSpawns(), 0u);
}

TEST_F(KindTRexTest, AChargeShrugsOffHitsByThePlayersInPlay) {
  struct Case {
    int players;
    int32_t gate;
  };
  const Case cases[] = {{1, 2}, {2, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    for (int p = 0; p < 2; ++p) GetPlayerRecord(p)->flags = p < c.players ? 1 : 0;
    EnemyWork* e = One();
    ASSERT_TRUE(Do(e, "charge_bite_attack(0, 0, 40, 2)"));
    EXPECT_EQ(e->damage_gate, c.gate);
  }
  for (int p = 0; p < 2; ++p) GetPlayerRecord(p)->flags = 0;
}

TEST_F(KindTRexTest, ATailSwingTurnsAndHitsWithinFortyEightDegreesOfTheRear) {
  struct Case {
    float off_rear;  // degrees of the player from the rear direction at the hit frame
    bool hit;
  };
  const Case cases[] = {{0.0f, true}, {30.0f, true}, {-30.0f, true}, {60.0f, false}, {-60.0f, false}};
  GetPlayerRecord(0)->flags = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.off_rear);
    EnemyWork* e = One();
    // Straight behind it (facing +z), within its reach.
    const float reach = e->attack_range - 1.0f;
    Player(0.0f, 0.0f, -reach);
    ASSERT_TRUE(Do(e, "tail_attack()"));
    EXPECT_EQ(MotionName(e), "TREX_SPOT_TAIL_ATK_L");
    EXPECT_FLOAT_EQ(e->turn_step, -0.5625f);
    for (int i = 0; i < 200 && e->task.model.frame < 104.0f; ++i) Frame();
    // 41 frames of turning from 50 to 90.
    EXPECT_NEAR(ObjYawDeg(&e->task), 90.0f - 41 * 0.5625f, 0.2f);
    const zvVec p = PointAtHeading(e->task.position, ObjYawDeg(&e->task) + 180.0f + c.off_rear, reach, 0.0f);
    Player(p.x, 0.0f, p.z);
    Camera(zvVec{0.0f, 1.6f, 40.0f}, e->task.position);
    TestWalker()->weapons[0].hit = 0;
    Frame();
    ASSERT_EQ(e->task.model.frame, 105.0f);
    EXPECT_EQ(TestWalker()->weapons[0].hit != 0, c.hit);
  }
  GetPlayerRecord(0)->flags = 0;
}

// The swing needs the T-rex inside the game camera's cone: its view angle,
// 80 degrees for a field of view of 60.
TEST_F(KindTRexTest, TheTailHitsOnlyWithinTheCamerasViewAngle) {
  struct Case {
    float off_axis;  // degrees of the T-rex from the camera's axis
    bool hit;
  };
  const Case cases[] = {{0.0f, true}, {35.0f, true}, {-39.0f, true}, {41.0f, false}, {-45.0f, false}};
  GetPlayerRecord(0)->flags = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.off_axis);
    EnemyWork* e = One();
    const float reach = e->attack_range - 1.0f;
    Player(0.0f, 0.0f, -reach);
    ASSERT_TRUE(Do(e, "tail_attack()"));
    for (int i = 0; i < 200 && e->task.model.frame < 104.0f; ++i) Frame();
    const zvVec p = PointAtHeading(e->task.position, ObjYawDeg(&e->task) + 180.0f, reach, 0.0f);
    Player(p.x, 0.0f, p.z);
    const zvVec eye = {0.0f, 1.6f, 40.0f};
    const float to_enemy = atan2f(e->task.position.z - eye.z, e->task.position.x - eye.x) * 57.29578f;
    Camera(eye, PointAtHeading(eye, to_enemy + c.off_axis, 10.0f, 1.6f), 60.0f);
    TestWalker()->weapons[0].hit = 0;
    Frame();
    ASSERT_EQ(e->task.model.frame, 105.0f);
    EXPECT_EQ(TestWalker()->weapons[0].hit != 0, c.hit);
  }
  GetPlayerRecord(0)->flags = 0;
}

TEST_F(KindTRexTest, AHuntSeizesThePreyHoldsItsCarcassAndLetsItGoAtTheEnd) {
  struct Case {
    const char* name;
    bool by_script;  // else a hit while it eats
  };
  const Case cases[] = {{"hunting_eat_end", true}, {"a hit while eating", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyWork* e = One();
    EnemyWork* prey = EnemyFindById(2);
    ASSERT_NE(prey, nullptr);
    e->attack_range = 12.0f;  // the lean-over reaches the prey from where it stands
    ASSERT_TRUE(Do(e, "hunting(2, 12)"));
    ASSERT_EQ(EnemyAction(e), kTRexHunting);
    EXPECT_EQ(e->phase, 3);  // close and in front: straight to the lean-over
    EXPECT_EQ(MotionName(e), "TREX_HUNTING_LEAN_OVER");
    EXPECT_TRUE(Truth(e, "check_hunting()"));
    ASSERT_TRUE(RunUntil(e, kTRexSeizePrey, 2, 1200));
    EXPECT_NE(prey->die_flags & kDieHeldCorpse, 0u);
    EXPECT_EQ(EnemyAction(prey), kActDie);
    EXPECT_EQ(e->prey, prey);
    EXPECT_EQ(MotionName(e), "TREX_HUNTING_EAT_DURING");
    // Held: no corpse time of its own while it is eaten.
    Frame(200);
    EXPECT_TRUE(prey->task.active);
    EXPECT_EQ(prey->die_flags & kDieCorpseTimed, 0u);
    if (c.by_script) {
      ASSERT_TRUE(Do(e, "hunting_eat_end()"));
      EXPECT_EQ(e->phase, 3);
    } else {
      e->damage_gate = 0;
      EnemyChangeAction(e, kActDamage);
    }
    EXPECT_EQ(e->prey, nullptr);
    EXPECT_NE(prey->die_flags & kDieCorpseTimed, 0u);
    EXPECT_NE(e->collision & 8u, 0u);
    ASSERT_TRUE(RunUntil(e, kActIdle, 0, 600));
    EXPECT_FALSE(Truth(e, "check_hunting()"));
  }
}

TEST_F(KindTRexTest, HuntingNoEatLetsTheCarcassGoWhenTheBiteEnds) {
  EnemyWork* e = One();
  EnemyWork* prey = EnemyFindById(2);
  e->attack_range = 12.0f;
  ASSERT_TRUE(Do(e, "hunting_no_eat(2, 12)"));
  ASSERT_TRUE(RunUntil(e, kActIdle, 0, 400));
  EXPECT_EQ(EnemyAction(prey), kActDie);
  EXPECT_NE(prey->die_flags & kDieCorpseTimed, 0u);
  EXPECT_EQ(e->prey, nullptr);
}

TEST_F(KindTRexTest, APreyAlreadyDyingEndsTheHuntInIdle) {
  EnemyWork* e = One();
  EnemyWork* prey = EnemyFindById(2);
  // Far off and out of the cone: it runs, then the prey dies of something else.
  prey->task.position = zvVec{0.0f, 0.0f, -60.0f};
  ASSERT_TRUE(Do(e, "hunting(2, 5)"));
  EXPECT_EQ(MotionName(e), "TREX_RUN_2");
  Frame(5);
  EnemyChangeAction(prey, kActDie);
  ASSERT_TRUE(RunUntil(e, kActIdle, 0, 400));
  EXPECT_EQ(prey->die_flags & kDieHeldCorpse, 0u);
}

}  // namespace
}  // namespace enemy_test
