// The Pteranodon: where it starts, the flight step's steering and stage
// edge, damage that resumes the flight, the swoop's abort and pick, and
// deaths over water (the splash frees the slot at once) and over ground.
#include <cmath>
#include <string>

#include "enemy/kind_ptera.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_kind_desc.h"
#include "render/model_manager.h"
#include "sound/sound_log.h"
#include "tests/enemy/placed_kind_fixture.h"

namespace enemy_test {
namespace {

class KindPteraTest : public PlacedKindTest {
 protected:
  void SetUp() override {
    PlacedKindTest::SetUp();
    Player(0.0f, 0.0f, -60.0f);
  }
  // Ground only (no water) at height y.
  static void DryGround(float y) {
    std::vector<CollisionTriangle> floor;
    AddFloor(&floor, -100, -100, 100, 100, y, 0xfdf);
    InstallStageCollision(floor, {});
  }
  EnemyWork* Flying(float y = 10.0f) { return Make(kEnemyPtera, 0.0f, y, 0.0f); }
};

TEST_F(KindPteraTest, PlacedOnTheGroundItStandsAndAboveItHovers) {
  EnemyWork* ground = Make(kEnemyPtera, 5.0f, 0.0f, 5.0f);
  EXPECT_EQ(EnemyAction(ground), kActIdle);
  EXPECT_FLOAT_EQ(ground->task.position.y, 0.0f);
  EXPECT_FALSE(Truth(ground, "check_now_flying()"));
  EXPECT_EQ(ground->collision & 2u, 0u);  // no ground follow

  EnemyWork* air = Flying(8.0f);
  EXPECT_EQ(EnemyAction(air), kPteraAerialIdle);
  EXPECT_EQ(air->motion_no, kPteraMotAerialIdle);
  EXPECT_FLOAT_EQ(air->task.position.y, 8.0f);
  EXPECT_TRUE(Truth(air, "check_now_flying()"));
  // 4 x the placement scale (1 here).
  EXPECT_FLOAT_EQ(static_cast<float>(Num(air, "get_wing_length()")), 4.0f);
}

// The motion of the first pose each enemy gets (the appear's update).
std::string& FirstPoseMotion() {
  static std::string name;
  return name;
}
void TakeFirstPose(EnemyWork* e, EnemyFrameStep step) {
  if (step != kStepPose || !FirstPoseMotion().empty()) return;
  const ModelManager* mm = GetModelManager();
  const int32_t m = e->task.model.motion;
  FirstPoseMotion() = m >= 0 && static_cast<uint32_t>(m) < mm->motionCount ? mm->motions[m].name : "(none)";
}

// The appear poses the model at once: an airborne one is never drawn
// standing, not even for its first frame.
TEST_F(KindPteraTest, ItsFirstPoseIsTheIdleOfWhereItWasPlaced) {
  struct Case {
    const char* name;
    float y;
    const char* motion;
  };
  const Case cases[] = {{"above the ground", 8.0f, "PTERA_AERIAL_IDLE"}, {"on the ground", 0.0f, "PTERA_LAND_IDLE_A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FirstPoseMotion().clear();
    SetEnemyStepHook(TakeFirstPose);
    EnemyWork* e = Make(kEnemyPtera, 0.0f, c.y, 0.0f);
    SetEnemyStepHook(nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(FirstPoseMotion(), c.motion);
  }
}

TEST_F(KindPteraTest, TheFlyingPredicateJudgesDamageByTheActionBefore) {
  struct Case {
    int action, phase, previous, previous_phase;
    bool flying;
  };
  const Case cases[] = {
      {kPteraFly, 0, 0, 0, true},          {kPteraSwoop, 3, 0, 0, true},       {kActIdle, 0, 0, 0, false},
      {kPteraPeck, 0, 0, 0, false},        {kPteraLanding, 1, 0, 0, true},     {kPteraLanding, 2, 0, 0, false},
      {kActDie, 2, 0, 0, true},            {kActDamage, 0, kPteraFly, 0, true}, {kActDamage, 0, kActIdle, 0, false},
      {kActDamage, 0, kPteraLanding, 2, false},
  };
  EnemyWork* e = Flying();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << "/" << c.phase << " after " << c.previous);
    e->task.group_byte2 = static_cast<uint8_t>(c.action);
    e->phase = c.phase;
    e->previous_action = c.previous;
    e->previous_phase = c.previous_phase;
    EXPECT_EQ(PteraIsFlying(e), c.flying);
  }
}

TEST_F(KindPteraTest, TheFlightStepSteersByItsGainsWithinItsRatesAndStaysOnTheStage) {
  struct Case {
    const char* name;
    float x, y, z;        // start
    float heading;        // start heading (atan2(z, x) degrees)
    zvVec target;
    float turn, pitch;    // expected heading and elevation change
    bool edge;
  };
  // The stage is 240 x 180: x within 120, z within 90. Turns go through
  // binary angles: two of their steps of slack.
  constexpr float kAngleStep = 2.0f * 360.0f / 65536.0f;
  const Case cases[] = {
      {"10 degrees off", 0, 10, 0, 90, {10.0f * sinf(0.1745329f), 10, 10.0f * cosf(0.1745329f)}, -0.3f, 0.0f, false},
      {"far off one way", 0, 10, 0, 90, {30, 10, 10}, -0.4f, 0.0f, false},
      {"far off the other", 0, 10, 0, 90, {-30, 10, 10}, 0.4f, 0.0f, false},
      {"a little above", 0, 10, 0, 90, {0, 10 + 10.0f * tanf(0.1745329f), 10}, 0.0f, 0.5f, false},
      {"far below", 0, 10, 0, 90, {0, 0, 5}, 0.0f, -0.8f, false},
      {"past the east edge", 119.5f, 10, 0, 0, {200, 10, 0}, 0.0f, 0.0f, true},
      {"past the north edge", 0, 10, 89.8f, 90, {0, 10, 150}, 0.0f, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyWork* e = Make(kEnemyPtera, c.x, c.y, c.z);
    Face(e, c.heading);
    e->move_target = c.target;
    e->speed = 1.0f;
    const float h0 = Heading(e), p0 = Elevation(e);
    const PteraStep r = PteraFlightStep(e);
    EXPECT_NEAR(AngleDiffDeg(Heading(e), h0), c.turn, kAngleStep) << h0 << " -> " << Heading(e);
    EXPECT_NEAR(Elevation(e) - p0, c.pitch, kAngleStep) << p0 << " -> " << Elevation(e);
    EXPECT_EQ(r.edge, c.edge);
    EXPECT_LE(fabsf(e->next_position.x), 120.0f);
    EXPECT_LE(fabsf(e->next_position.z), 90.0f);
    const float dx = e->next_position.x - c.target.x, dy = e->next_position.y - c.target.y,
                dz = e->next_position.z - c.target.z;
    EXPECT_NEAR(r.distance, sqrtf(dx * dx + dy * dy + dz * dz), 1e-3f);
  }
}

TEST_F(KindPteraTest, AFlightEndsInAerialIdleAndADamageReactionResumesWhatItInterrupted) {
  // A short flight without keep-flying: straight to aerial idle.
  EnemyWork* e = Flying();
  ASSERT_TRUE(Do(e, "fly_to_target_pos(0, 10, 0.5, 3, 0)"));
  EXPECT_EQ(EnemyAction(e), kPteraFly);
  EXPECT_GE(FramesUntil([&] { return EnemyAction(e) == kPteraAerialIdle; }, 200), 0);

  struct Case {
    const char* name;
    float y;
    const char* start;  // null: where it was placed
    int action;          // before the hit and after the reaction
  };
  const Case cases[] = {
      {"on the ground", 0.0f, nullptr, kActIdle},
      {"hovering", 10.0f, nullptr, kPteraAerialIdle},
      {"flying", 10.0f, "fly_to_target_pos(0, 10, 80, 1, 1)", kPteraFly},
      {"taking off", 0.0f, "fly_high_from_ground(30)", kPteraAerialIdle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyWork* p = Make(kEnemyPtera, 0.0f, c.y, 0.0f);
    if (c.start != nullptr) {
      ASSERT_TRUE(Do(p, c.start));
    }
    Frame(3);
    Shoot(p, 1, kNodeHip);
    Frame();
    ASSERT_EQ(EnemyAction(p), kActDamage);
    EXPECT_GE(FramesUntil([&] { return EnemyAction(p) != kActDamage; }, 200), 0);
    EXPECT_EQ(EnemyAction(p), c.action);
  }
}

TEST_F(KindPteraTest, ASwoopAbortsAtItsCounterLimitAndAPickNeverTurnsByANaN) {
  Camera(zvVec{0.0f, 1.6f, -60.0f}, zvVec{0.0f, 10.0f, 0.0f});
  struct Case {
    int limit;
    int frames;  // until it gives up
  };
  for (const Case& c : {Case{0, 0}, Case{1, 200}}) {
    SCOPED_TRACE(c.limit);
    EnemyWork* e = Flying();
    ASSERT_TRUE(Do(e, "lock_fly_rush_attack(2, " + std::to_string(c.limit) + ")"));
    if (c.frames == 0) {
      EXPECT_EQ(EnemyAction(e), kPteraAerialIdle);
      EXPECT_EQ(e->move_counter, 1);
      continue;
    }
    EXPECT_EQ(EnemyAction(e), kPteraSwoop);
    EXPECT_EQ(e->damage_gate, -1);
    EXPECT_GE(FramesUntil([&] { return EnemyAction(e) != kPteraSwoop; }, c.frames), 0);
    EXPECT_EQ(EnemyAction(e), kPteraAerialIdle);
    EXPECT_EQ(e->damage_gate, 0);  // open again once the swoop is over
  }

  // The pick closing in on its motion's last frame.
  EnemyWork* e = Flying(3.0f);
  ASSERT_TRUE(Do(e, "fly_pick_attack_to_target_pos(0, 1, -58, 1)"));
  EnemySetMotion(e, kPteraMotChargeEnd, 0.0f);
  e->phase = 2;
  e->task.model.frame = static_cast<float>(LastFrame(e) - 1);
  Exec(e);
  for (float q : {e->task.orientation.x, e->task.orientation.y, e->task.orientation.z, e->task.orientation.w})
    EXPECT_TRUE(std::isfinite(q));
  EXPECT_TRUE(std::isfinite(Ptera(e)->pick_heading_step));
  EXPECT_TRUE(std::isfinite(e->next_position.x) && std::isfinite(e->next_position.z));
}

TEST_F(KindPteraTest, DeadOverWaterItSplashesAndIsGoneInThatUpdate) {
  // Ground under 5 of water.
  std::vector<CollisionTriangle> floor;
  AddFloor(&floor, -100, -100, 100, 100, -5.0f, 0xfdf);
  AddFloor(&floor, -100, -100, 100, 100, 0.0f, 0x20);
  InstallStageCollision(floor, {});
  EnemyWork* e = Flying(3.0f);
  HearFromOrigin();
  SoundLogClear();
  Kill(e, kNodeHip);
  Frame();
  ASSERT_EQ(EnemyAction(e), kActDie);
  int frames = 0;
  float last_height = e->task.position.y;
  for (; frames < 600 && e->task.active; ++frames) {
    EXPECT_NE(e->phase, 2) << "it never lies on the bottom";
    last_height = e->task.position.y;
    Frame();
  }
  EXPECT_FALSE(e->task.active);
  EXPECT_GE(last_height, 0.0f);  // gone in the update that took it below the surface
  EXPECT_EQ(SoundPlays(13 * 256 + 14), 1u);
}

TEST_F(KindPteraTest, DeadOverGroundItLandsAtTheGroundOrTheFloor) {
  struct Case {
    const char* name;
    bool ground;
    float height;  // where it comes to rest
  };
  const Case cases[] = {{"over ground", true, -2.0f}, {"over nothing", false, -100.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ground)
      DryGround(-2.0f);
    else
      InstallStageCollision({}, {});
    EnemyWork* e = Flying(6.0f);
    Kill(e, kNodeHip);
    Frame();
    ASSERT_EQ(EnemyAction(e), kActDie);
    EXPECT_GE(FramesUntil([&] { return e->phase == 2; }, 2000), 0);
    EXPECT_FLOAT_EQ(e->task.position.y, c.height);
    EXPECT_EQ(e->motion_no, kPteraMotDieLanding);
  }
}

}  // namespace
}  // namespace enemy_test
