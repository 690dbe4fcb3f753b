// The Ankylosaurus on its demo model and motions: the tail set-up and its
// tolerances, the strike on a Tyrannosaurus and what must still hold when
// it lands, dust bathing with its hits and its dust, and the deaths by what
// it was doing.
#include "enemy/kind_ankylo.h"

#include <cmath>
#include <string>

#include "enemy/enemy_query.h"
#include "render/angle.h"
#include "tests/enemy/kind_art_fixture.h"

namespace enemy_test {
namespace {

constexpr float kFacing = 90.0f;  // +z

// Whether a Tyrannosaurus ran its struck action (14) since the last reset:
// the action's exec ran, not only its request.
bool g_trex_struck = false;
void SeeTRexStruck(EnemyWork* e, EnemyFrameStep step) {
  if (step == kStepExec && e->kind == kEnemyTRex && EnemyAction(e) == 14) g_trex_struck = true;
}

class KindAnkyloTest : public KindArtTest {
 protected:
  EnemyWork* Ankylo() {
    EnemyWork* e = Dino(kEnemyAnkylo);
    Face(e, kFacing);
    Player(0.0f, 0.0f, 40.0f);
    Frame(3);
    return e;
  }
  // A point at the rear angle (degrees from straight behind, as the tail
  // measures it) and distance from the enemy.
  static zvVec Behind(const EnemyWork* e, float rear_angle, float distance) {
    const float heading = (ObjYawDeg(&e->task) + 180.0f + rear_angle) * 3.14159265f / 180.0f;
    return zvVec{e->task.position.x + cosf(heading) * distance, 0.0f, e->task.position.z + sinf(heading) * distance};
  }
  // The game camera looks at the enemy from the player's side.
  void SeeIt(const EnemyWork* e, const zvVec& from) {
    Camera(zvVec{from.x * 3.0f, 5.0f, from.z * 3.0f - 10.0f}, e->task.position);
  }
};

TEST_F(KindAnkyloTest, TheTailTurnsTowardsThePlayerUnlessItAlreadyCoversHim) {
  struct Case {
    const char* name;
    const char* call;
    float rear_angle;
    const char* motion;
    int phase;
  };
  // Half the swing plus three degrees is covered: short 23, long 43.
  const Case cases[] = {
      {"short, covered", "tail_attack_S()", 22.0f, "ANKYLO_TAIL_ATK_L_CHARGE", kTailCharge},
      {"short, to the right", "tail_attack_S()", 24.0f, "ANKYLO_ATK_TURN_R", kTailTurn},
      {"short, to the left", "tail_attack_S()", -24.0f, "ANKYLO_ATK_TURN_L", kTailTurn},
      {"long, covered", "tail_attack_L()", -42.0f, "ANKYLO_TAIL_ATK_L_CHARGE", kTailCharge},
      {"long, to the left", "tail_attack_L()", -44.0f, "ANKYLO_ATK_TURN_L", kTailTurn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTaskGroup(kGroupEnemies);
    EnemyWork* e = Ankylo();
    SetTestWalkerPosition(Behind(e, c.rear_angle, 2.5f));
    ASSERT_TRUE(Do(e, c.call));
    EXPECT_EQ(EnemyAction(e), kActAttack);
    EXPECT_EQ(MotionName(e), c.motion);
    EXPECT_EQ(e->phase, c.phase);
    EXPECT_NEAR(e->target_angle, c.rear_angle, 0.01f);
  }
}

TEST_F(KindAnkyloTest, AfterItsTurnTheTailChargesOnlyAtAPlayerWithinTheSwingAndTheRange) {
  struct Case {
    float rear_angle;  // where the player stands when the turn ends
    float distance;
    bool charges;
  };
  // The long swing covers 80 degrees each way.
  const Case cases[] = {{79.0f, 2.5f, true}, {-79.0f, 2.5f, true}, {81.0f, 2.5f, false}, {0.0f, 3.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rear_angle << " degrees at " << c.distance);
    ClearTaskGroup(kGroupEnemies);
    EnemyWork* e = Ankylo();
    SetTestWalkerPosition(Behind(e, 90.0f, 2.5f));
    ASSERT_TRUE(Do(e, "tail_attack_L()"));
    ASSERT_EQ(e->phase, kTailTurn);
    for (int f = 0; f < 400 && !EnemyMotionDone(e, 1.0f); ++f) Frame();
    SetTestWalkerPosition(Behind(e, c.rear_angle, c.distance));
    Frame(2);
    EXPECT_EQ(EnemyAction(e) == kActAttack && e->phase == kTailCharge, c.charges);
    if (!c.charges) {
      EXPECT_EQ(EnemyAction(e), kActIdle);
    }
  }
}

TEST_F(KindAnkyloTest, ALongSwingHitsUpTo83DegreesFromBehindOnFrame35) {
  struct Case {
    float rear_angle;  // where the player stands when the swing reaches frame 35
    float distance;
    bool hit;
  };
  const Case cases[] = {
      {0.0f, 2.5f, true}, {82.5f, 2.5f, true}, {-82.5f, 2.5f, true}, {83.5f, 2.5f, false}, {0.0f, 3.5f, false}};
  PlayerOnePlays();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rear_angle << " degrees at " << c.distance);
    ClearTaskGroup(kGroupEnemies);
    EnemyWork* e = Ankylo();
    SetTestWalkerPosition(Behind(e, 0.0f, 2.5f));
    SeeIt(e, Behind(e, 0.0f, 2.5f));
    ASSERT_TRUE(Do(e, "tail_attack_L()"));
    UntilMotionChanges(e);
    ASSERT_EQ(e->phase, kTailSwing);
    const std::string swing = MotionName(e);
    EXPECT_TRUE(swing == "ANKYLO_TAIL_ATK_L_L" || swing == "ANKYLO_TAIL_ATK_L_R") << swing;
    UntilFrame(e, 34.0f);
    ASSERT_EQ(e->task.model.frame, 34.0f);
    SetTestWalkerPosition(Behind(e, c.rear_angle, c.distance));
    PlayerOneHit();
    Frame();
    EXPECT_EQ(PlayerOneHit(), c.hit);
    Frame(3);
    EXPECT_FALSE(PlayerOneHit());
  }
}

TEST_F(KindAnkyloTest, TheStrikeOnATyrannosaurusTakesItsPreyOnlyWhileItIsStillThatLiveTyrannosaurus) {
  struct Case {
    const char* name;
    int what;  // 0 plain, 1 dying, 2 slot reused by another enemy, 3 holding a carcass
    bool struck;
  };
  const Case cases[] = {
      {"plain", 0, true}, {"dying", 1, false}, {"slot reused", 2, false}, {"holding a carcass", 3, true}};
  // The Tyrannosaurus plays its own struck motion: without one the action
  // would end at once and its idle would let go of the prey.
  Dino(kEnemyAnkylo);
  ASSERT_TRUE(LoadKindArt(kEnemyTRex));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTaskGroup(kGroupEnemies);
    Dino(kEnemyAnkylo);  // the art
    Row ankylo = Kind(1, kEnemyAnkylo), trex = Kind(2, kEnemyTRex, 0.0f, -3.0f), tricera = Kind(3, kEnemyTricera, 5.0f);
    Row other = Kind(4, kEnemyTRex, 0.0f, -3.0f), carcass = Kind(5, kEnemyParasauro, 0.0f, -6.0f);
    ClearTaskGroup(kGroupEnemies);
    Stage({ankylo, trex, tricera, other, carcass});
    EnemyWork* e = Spawn(0);
    EnemyWork* t = Spawn(1);
    EnemyWork* tri = Spawn(2);
    EnemyWork* held = Spawn(4);
    Face(e, kFacing);
    Frame(3);
    // A Triceratops is no target.
    ASSERT_TRUE(Do(e, "tail_attack_to_trex(3)"));
    EXPECT_EQ(EnemyAction(e), kActIdle);
    (void)tri;
    if (c.what == 3) {
      held->die_flags = kDieHeldCorpse;
      t->prey = held;
    }
    ASSERT_TRUE(Do(e, "tail_attack_to_trex(2)"));
    ASSERT_EQ(EnemyAction(e), kAnkyloTailAtTRex);
    EXPECT_EQ(MotionName(e), "ANKYLO_TAIL_ATK_L_CHARGE");  // it stands straight ahead of the tail
    UntilMotionChanges(e);
    ASSERT_EQ(e->phase, kTailSwing);
    EXPECT_EQ(MotionName(e), "ANKYLO_TAIL_ATK_L_L");
    UntilFrame(e, 4.0f);
    if (c.what == 1) EnemyChangeAction(t, kActDie);
    if (c.what == 2) {
      DeleteTask(&t->task);
      ASSERT_EQ(Spawn(3), t);  // another Tyrannosaurus in the same slot
    }
    g_trex_struck = false;
    SetEnemyStepHook(SeeTRexStruck);
    Frame();
    SetEnemyStepHook(nullptr);
    ASSERT_EQ(e->task.model.frame, 5.0f);
    EXPECT_EQ(t->prey == e, c.struck);
    EXPECT_EQ(g_trex_struck, c.struck);
    if (c.what == 3) {
      EXPECT_NE(held->die_flags & kDieCorpseTimed, 0u);
    }
    UntilMotionChanges(e);
    EXPECT_EQ(EnemyAction(e), kActIdle);
  }
}

TEST_F(KindAnkyloTest, DustBathingAbsorbsHitsStandingAndStandsUpAfterAHitLying) {
  EnemyWork* e = Ankylo();
  ASSERT_TRUE(Do(e, "dust_bathing()"));
  EXPECT_EQ(MotionName(e), "ANKYLO_DUST_BATHING_LIE");
  EXPECT_EQ(AnkyloWorkOf(e).dust_bathing, 1);
  ASSERT_TRUE(Do(e, "dust_bathing()"));  // already bathing: goes on
  EXPECT_EQ(MotionName(e), "ANKYLO_DUST_BATHING_LIE");
  // Lying: the hit's own motion, then standing up into the bath's end.
  Frame(10);
  e->hit_zones = kHitChest;
  EnemyChangeAction(e, kActDamage);
  EXPECT_EQ(MotionName(e), "ANKYLO_DMG_S_DUST_BATHING");
  UntilMotionChanges(e);
  EXPECT_EQ(EnemyAction(e), kAnkyloDustBathing);
  EXPECT_EQ(MotionName(e), "ANKYLO_DMG_S_DUST_BATHING_STAND");
  EXPECT_EQ(e->phase, 1);
  // Standing: absorbed, the motion plays on.
  Frame(5);
  const float frame = e->task.model.frame;
  EnemyChangeAction(e, kActDamage);
  EXPECT_EQ(EnemyAction(e), kAnkyloDustBathing);
  EXPECT_EQ(e->phase, 1);
  EXPECT_EQ(MotionName(e), "ANKYLO_DMG_S_DUST_BATHING_STAND");
  Frame();
  EXPECT_EQ(e->task.model.frame, frame + 1.0f);
  UntilMotionChanges(e);
  EXPECT_EQ(EnemyAction(e), kActIdle);
  EXPECT_EQ(AnkyloWorkOf(e).dust_bathing, 0);
}

TEST_F(KindAnkyloTest, DustBathingThrowsDustBetweenArmAndLegAtItsHeightOnlyWhenDrawn) {
  EnemyWork* e = Ankylo();
  ASSERT_TRUE(Do(e, "dust_bathing()"));
  for (bool drawn : {true, false}) {
    SCOPED_TRACE(drawn);
    UntilFrame(e, 143.0f);
    ASSERT_EQ(e->task.model.frame, 143.0f);
    e->task.model.drawn = drawn ? 1 : 0;
    ClearDust();
    Frame();  // 144: a throw from the right arm
    EXPECT_EQ(DustSpawns(), drawn ? 1u : 0u);
    for (int i = 0; drawn && i < kDustPoolSize; ++i)
      if (DustPool()[i].in_use) {
        EXPECT_NEAR(DustPool()[i].y, e->task.position.y, 1.0f);
      }
    EnemyChangeAction(e, kActIdle);
    ASSERT_TRUE(Do(e, "dust_bathing()"));
  }
}

TEST_F(KindAnkyloTest, ADeathPicksItsMotionByWhatItWasDoing) {
  struct Case {
    const char* name;
    int before;
    float frame;  // of the action before, -1 any
    int rocket;
    const char* motion;
  };
  const Case cases[] = {
      {"lying flat", kAnkyloLieFlat, -1.0f, 0, "ANKYLO_DMG_L_FLAT_FALL"},
      {"running", kActRun, -1.0f, 0, "ANKYLO_DMG_L_RUN_INST"},
      {"late in the bath", kAnkyloDustBathing, 130.0f, 0, "ANKYLO_DMG_L_DUST_BATHING"},
      {"early in the bath", kAnkyloDustBathing, 50.0f, 0, "ANKYLO_DMG_L_BRAIN_FALL"},
      {"rocket", kActIdle, -1.0f, 1, "ANKYLO_DMG_L_BRAIN_FALL"},
      {"head shot", kActIdle, -1.0f, 0, "ANKYLO_DMG_L_BRAIN_FALL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTaskGroup(kGroupEnemies);
    EnemyWork* e = Ankylo();
    e->move_target = zvVec{0.0f, 0.0f, 80.0f};
    e->arrive_distance = 1.0f;
    EnemyChangeAction(e, c.before);
    if (c.frame >= 0.0f) UntilFrame(e, c.frame);
    e->hit_zones = kHitHead;
    e->rocket_kill = c.rocket;
    EnemyChangeAction(e, kActDie);
    EXPECT_EQ(MotionName(e), c.motion);
  }
  // Killed by a hit while bathing: it stands up, then falls by the zone.
  ClearTaskGroup(kGroupEnemies);
  EnemyWork* e = Ankylo();
  ASSERT_TRUE(Do(e, "dust_bathing()"));
  e->hit_zones = kHitChest;
  EnemyChangeAction(e, kActDamage);
  EnemyChangeAction(e, kActDie);
  EXPECT_EQ(MotionName(e), "ANKYLO_DMG_S_DUST_BATHING_STAND");
  UntilMotionChanges(e);
  EXPECT_EQ(MotionName(e), "ANKYLO_DMG_L_HEART_FALL");
  EXPECT_EQ(e->phase, 1);
}

TEST_F(KindAnkyloTest, LyingFlatHoldsUntilTheScriptEndsItAndAFlinchLiesDownAgain) {
  EnemyWork* e = Ankylo();
  ASSERT_TRUE(Do(e, "lie_flat_start()"));
  EXPECT_EQ(MotionName(e), "ANKYLO_LIE_FLAT_START");
  UntilMotionChanges(e);
  EXPECT_EQ(MotionName(e), "ANKYLO_LIE_FLAT");
  EnemyChangeAction(e, kActDamage);
  EXPECT_EQ(MotionName(e), "ANKYLO_DMG_SS_LIE_FLAT");
  UntilMotionChanges(e);
  EXPECT_EQ(EnemyAction(e), kAnkyloLieFlat);
  EXPECT_EQ(MotionName(e), "ANKYLO_LIE_FLAT");
  EXPECT_EQ(e->phase, 1);
  ASSERT_TRUE(Do(e, "lie_flat_end()"));
  EXPECT_EQ(MotionName(e), "ANKYLO_LIE_FLAT_END1");
  UntilMotionChanges(e);
  EXPECT_EQ(EnemyAction(e), kActIdle);
}

TEST_F(KindAnkyloTest, TheDemoScriptStrikesATyrannosaurusWithinReachOfItsTail) {
  ASSERT_TRUE(UseDemoScript("ai_ankylo"));
  Dino(kEnemyAnkylo);  // the art
  for (float behind : {3.0f, 30.0f}) {
    SCOPED_TRACE(behind);
    ClearTaskGroup(kGroupEnemies);
    Row ankylo = Kind(1, kEnemyAnkylo), trex = Kind(2, kEnemyTRex, 0.0f, -behind);
    ankylo.script = "ai_ankylo";
    Stage({ankylo, trex});
    EnemyWork* e = Spawn(0);
    ASSERT_NE(e->lua, nullptr) << (ScriptErrorText() ? ScriptErrorText() : "");
    Spawn(1);
    Face(e, kFacing);
    Player(0.0f, 0.0f, 85.0f);
    bool struck = false;
    for (int f = 0; f < 10; ++f) {
      Frame();
      ASSERT_EQ(ScriptErrorText(), nullptr) << ScriptErrorText();
      struck = struck || EnemyAction(e) == kAnkyloTailAtTRex;
    }
    EXPECT_EQ(struck, behind < 4.0f);
  }
}

}  // namespace
}  // namespace enemy_test
