// The shared action library: speed changes, big turns while moving, the
// follow limit, turning on the spot, jumps, idle and the attack hit test.
#include "enemy/enemy_actions.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_query.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "render/model_instance.h"
#include "tests/enemy/ai_fixture.h"

namespace enemy_test {
namespace {

// The four motions of the test stage's rig.
enum RigMotion : int32_t { kMotIdle = 0, kMotWalk = 1, kMotDamage = 2, kMotDie = 3 };
// Indexed by RigMotion, so the order must match the enum; the closing entry "motion_end" is no
// motion of the rig.
const char* const kRigMotionNames[] = {"DINO_IDLE", "DINO_WALK", "DINO_DAMAGE", "DINO_DIE", "motion_end"};

class ActionsTest : public AiTest {
 protected:
  // The library steps on the motions the test stage's models carry.
  EnemyWork* One(int32_t kind = kEnemyStego) {
    Stage({Kind(1, kind)});
    EnemyWork* e = Spawn(0);
    if (e != nullptr) e->motion_names = kRigMotionNames;
    return e;
  }
};

// The acceleration is a share of target_speed, not a speed: 0.01 of 0.5 adds 0.005 a frame, so 99
// frames give 0.495 and 100 give 0.5. The longer cases show that the speed is held at the target
// and at 0 and does not run past either.
TEST_F(ActionsTest, SpeedChangesByItsShareOfTheTargetSpeedAndStopsAtTheEnds) {
  EnemyWork* e = One();
  struct Case {
    const char* name;
    float start, acceleration;
    int frames;
    float want;
  };
  const Case cases[] = {
      {"0.01 reaches the target speed in 100 frames", 0.0f, 0.01f, 100, 0.5f},
      {"not before", 0.0f, 0.01f, 99, 0.495f},
      {"and stays there", 0.0f, 0.01f, 150, 0.5f},
      {"-0.01 falls to 0", 0.5f, -0.01f, 100, 0.0f},
      {"and stays at 0", 0.5f, -0.01f, 180, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e->target_speed = 0.5f;
    e->speed = c.start;
    for (int i = 0; i < c.frames; ++i) EnemySpeedChange(e, c.acceleration);
    EXPECT_NEAR(e->speed, c.want, 1e-4f);
  }
}

TEST_F(ActionsTest, ABigTurnStepsTheTurnAngleOverItsMotionUntilFiveDegreesAreLeft) {
  EnemyWork* e = One();
  Face(e, 0.0f);
  e->speed = e->target_speed = 0.0f;
  e->arrive_distance = 1.0f;
  // 30 degrees to the left of the facing, 20 units away.
  e->move_target = PointAtHeading(e->task.position, -30.0f, 20.0f, 0.0f);
  EnemySetMotion(e, kMotIdle, 0.0f);
  e->task.model.frame = static_cast<float>(GetMotionLastFrame(&e->task.model));
  // The closing 45 is the angle spread over the turning motion, as the step worked out below
  // shows. It is not the angle to the target, which is 30.
  const EnemyMoveParams params = {0.0f, 10.0f, kMotWalk, kMotIdle, kMotWalk, 45.0f};
  e->move_substate = kMoveMoving;
  EnemyMoveMoving(e, params);
  // The loop below runs only while turning, so the test stops here if this one call did not begin
  // the turn.
  ASSERT_EQ(e->move_substate, kMoveTurning);
  // Read after EnemyMoveMoving, when the model already carries the turning motion. The sign is
  // negative because the target lies to the left; a motion whose last frame is 46 would give -45 /
  // 45 = -1 degree a frame.
  const float step = -45.0f / static_cast<float>(GetMotionLastFrame(&e->task.model) - 1);
  EXPECT_FLOAT_EQ(e->turn_step, step);
  int turning = 0;
  // The limit of 200 ends the loop even if the turn never finishes, so a failure shows in the
  // checks below and not as a hang.
  for (int i = 0; i < 200 && e->move_substate == kMoveTurning; ++i) {
    const float before = ObjYawDeg(&e->task);
    EnemyMoveTurning(e, params);
    const float turned = AngleDiffDeg(ObjYawDeg(&e->task), before);
    // Frames in which the yaw stays put are not counted; a frame that does turn must turn by the
    // whole step.
    if (turned != 0.0f) {
      EXPECT_NEAR(turned, step, 0.01f);
      ++turning;
    }
    // EnemyMoveTurning is called alone here, so the test has to advance the motion frame itself.
    StepMotion(&e->task.model);
  }
  // Turning stops once less than 5 degrees are left: 25 to 30 degrees turned.
  EXPECT_LT(fabsf(EnemyTargetAngle(&e->task, e->move_target)), 5.0f);
  // At least 25 of the 30 degrees must go. With a step of 2 degrees that is 25 / 2 rounded up, 13
  // frames, which turn 26 and leave 4.
  EXPECT_EQ(turning, static_cast<int>(ceilf(25.0f / -step)));
  EXPECT_EQ(e->move_substate, kMoveMoving);
}

TEST_F(ActionsTest, FollowingThePlayerEndsAfterTheCounterLimit) {
  EnemyWork* e = One();
  Player(30.0f, 0.0f, 0.0f);
  e->action_option = 0x100;
  e->move_counter = 0;
  e->move_counter_limit = 120;
  e->move_substate = kMoveMoving;
  // The limit itself still counts as moving: calls 1 to 120 keep the state and call 121 switches
  // to finishing. That last call still copies the player's position, which is why the target stays
  // at z 121 afterwards.
  for (int i = 1; i <= 121; ++i) {
    Player(30.0f, 0.0f, static_cast<float>(i));
    EnemyTrackTarget(e);
    EXPECT_FLOAT_EQ(e->move_target.z, static_cast<float>(i));
    EXPECT_EQ(e->move_substate, i <= 120 ? kMoveMoving : kMoveFinishing) << i;
  }
  // Finishing: the target is no longer followed.
  Player(30.0f, 0.0f, 500.0f);
  EnemyTrackTarget(e);
  EXPECT_FLOAT_EQ(e->move_target.z, 121.0f);
}

TEST_F(ActionsTest, TurningOnTheSpotWithinTheThresholdIdles) {
  EnemyWork* e = One();
  const MotionRequest sides[kSides] = {{1, kMotWalk, 0}, {1, kMotWalk, 0}, {1, kMotWalk, 0}};
  struct Case {
    float angle;
    bool idles;
    float step_sign;
  };
  // The threshold of 10 belongs to the idle side, for both signs: 10.0 and -10.0 idle, 10.5 turns.
  // For a turn the step takes the sign of the angle.
  const Case cases[] = {{3.0f, true, 0}, {10.0f, true, 0}, {-10.0f, true, 0}, {10.5f, false, 1}, {-40.0f, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    EnemyChangeAction(e, kActWalk);
    e->target_angle = c.angle;
    // Puts the enemy back into the rotate action with phase 0 for each case, since an earlier case
    // may have left it idle.
    e->task.group_byte2 = kActRotate;
    e->phase = 0;
    EnemyRotateEnter(e, 0.0f, 10.0f, 90.0f, sides);
    EXPECT_EQ(EnemyAction(e) == kActIdle, c.idles);
    if (!c.idles) {
      EXPECT_EQ(e->phase, 1);
      EXPECT_GT(e->turn_step * c.step_sign, 0.0f);
    }
  }
  // A turn ends on its target, whatever the step.
  Face(e, 0.0f);
  e->target_angle = 40.0f;
  // A step of 90 would overshoot the 40 degrees on the first call. The yaw must stop at 40 and
  // stay there for the calls that follow.
  e->turn_step = 90.0f;
  e->phase = 1;
  for (int i = 0; i < 3; ++i) EnemyRotateTurnExec(e, 0.0f, sides);
  EXPECT_NEAR(ObjYawDeg(&e->task), 40.0f, 0.05f);
}

TEST_F(ActionsTest, JumpsRiseFallAndLandOnTheKindsGround) {
  EnemyWork* e = One(kEnemyVeloci);
  struct Case {
    const char* name;
    float start_y, vs;
    int no_collision;
    int want;
    float want_y;
  };
  // The ground is at y 0. Gravity comes off the speed before the height changes, so rising from
  // 2.0 at 0.5 gives 2.0 + 0.5 - kJumpGravity, not 2.5. From -1.0 the same speed still ends below
  // 0, so the enemy is set on the ground. With no_collision the ground is not considered and the
  // height goes below 0.
  const Case cases[] = {
      {"ground above the start lands at once", -1.0f, 0.5f, 0, kJumpLanded, 0.0f},
      {"rising", 2.0f, 0.5f, 0, kJumpRising, 2.0f + 0.5f - kJumpGravity},
      {"falling", 2.0f, 0.0f, 0, kJumpFalling, 2.0f - kJumpGravity},
      {"no collision falls through", 0.0f, 0.0f, 1, kJumpFalling, -kJumpGravity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e->task.position.y = c.start_y;
    // EnemyJumpFly changes the speed through the pointer and sets it to 0 on landing, so each case
    // works on its own copy.
    float vs = c.vs;
    EXPECT_EQ(EnemyJumpFly(e, &vs, c.no_collision), c.want);
    EXPECT_NEAR(e->next_position.y, c.want_y, 1e-5f);
    if (c.want == kJumpLanded) {
      EXPECT_EQ(vs, 0.0f);
    }
  }
  e->collision = 0;
  e->task.group_byte2 = 13;
  // A frame far beyond any motion's end counts as a finished landing motion. EnemyJumpEndExec must
  // then turn bit 0 of collision back on and go to idle.
  e->task.model.frame = 1e6f;
  EnemyJumpEndExec(e);
  EXPECT_EQ(e->collision & 1u, 1u);
  EXPECT_EQ(EnemyAction(e), kActIdle);
}

TEST_F(ActionsTest, IdleCountsDownToAFidgetUnlessCautiousOrHurt) {
  EnemyWork* e = One();
  const MotionRequest level[4] = {{-1, kMotIdle, 0}, {-1, kMotIdle, 0}, {-1, kMotIdle, 0}, {-1, kMotIdle, 0}};
  EnemyIdleEnter(e, level);
  // A healthy enemy gets a countdown of 240 to 539 frames.
  EXPECT_GE(e->idle_timer, 240);
  EXPECT_LT(e->idle_timer, 540);
  e->idle_timer = 2;
  e->action_option = 0x100;
  EnemyIdleExec(e);
  // The first call clears the option; the countdown from 2 has run out by the third call, which is
  // where the fidget is checked.
  EXPECT_EQ(e->action_option, 0);
  EnemyIdleExec(e);
  EnemyIdleExec(e);
  EXPECT_EQ(EnemyAction(e), kActFidget);
  // Hurt: no fidgeting.
  e->life = e->max_life / 2;
  EnemyIdleEnter(e, level);
  EXPECT_EQ(e->idle_timer, -1);
}

TEST_F(ActionsTest, RequestsBySideAndByDamageZone) {
  EnemyWork* e = One();
  const MotionRequest sides[kSides] = {{1, -1, 0}, {2, -1, 0}, {3, -1, 0}};
  // The three entries serve angles above 10, below -10 and everything between, both limits
  // included. Exactly 10.0 and -10.0 therefore give phase 3.
  for (auto [angle, phase] : {std::pair{10.5f, 1}, {-10.5f, 2}, {10.0f, 3}, {-10.0f, 3}}) {
    EnemyTurnRequest(e, angle, 10.0f, sides);
    EXPECT_EQ(e->phase, phase) << angle;
  }
  const MotionRequest zones[3] = {{10, -1, 0}, {11, -1, 0}, {12, -1, 0}};
  // All four rows are the same, so the result depends on the damage zone alone, whichever row is
  // picked.
  const MotionRequest* const table[4] = {zones, zones, zones, zones};
  struct Case {
    int32_t front, back, body, want;
  };
  // The zone with the most damage wins, and a tie goes to the earlier of front, back, body: 5, 5,
  // 5 gives the front's 10, and 1, 5, 5 gives the back's 11.
  for (const Case& c : {Case{0, 0, 0, 10}, Case{5, 5, 5, 10}, Case{1, 5, 5, 11}, Case{1, 2, 5, 12}}) {
    e->front_damage = c.front, e->back_damage = c.back, e->body_damage = c.body;
    EXPECT_EQ(EnemyDamageLevelRequestPtr(e, table)->next_phase, c.want);
  }
}

TEST_F(ActionsTest, AnEnemyWithoutAMotionSpreadsATurnOverOneFrame) {
  EnemyWork* e = One();
  e->task.model.motion = -1;
  EXPECT_EQ(GetMotionLastFrame(&e->task.model), -1);
  // Dividing by the last frame less one, as the big turn does, would make this 45 / -2 = -22.5 and
  // turn the enemy the wrong way. The whole angle in one frame is expected instead.
  EXPECT_FLOAT_EQ(EnemyPerMotionFrame(e, 45.0f), 45.0f);
}

TEST_F(ActionsTest, TheAttackHitsAPlayerInItsConeThatTheCameraSees) {
  EnemyWork* e = One();
  Face(e, 90.0f);  // facing +z
  struct Case {
    const char* name;
    zvVec player;
    zvVec eye, look;
    float fov;
    bool hits;
  };
  // The eye is at the player's place at head height in all but one case. That one moves it 5 units
  // aside, so a field of view of 20 no longer takes in the enemy. In the last two the look point
  // is 10 units from the eye: 10 * sin 35 = 5.7358 across and 10 * cos 35 = 8.1915 ahead, so z is
  // 2.5 - 8.1915 = -5.6915.
  const Case cases[] = {
      {"in front, in range, seen", {0, 0, 2.5f}, {0, 1.6f, 2.5f}, {0, 0, 0}, 80, true},
      {"beside the cone", {2.5f, 0, 0.5f}, {2.5f, 1.6f, 0.5f}, {0, 0, 0}, 80, false},
      {"beyond the attack range", {0, 0, 3.5f}, {0, 1.6f, 3.5f}, {0, 0, 0}, 80, false},
      {"camera looks away", {0, 0, 2.5f}, {0, 1.6f, 2.5f}, {0, 1.6f, 10}, 80, false},
      {"enemy outside a narrow view", {0, 0, 2.5f}, {5, 1.6f, 2.5f}, {5, 1.6f, -10}, 20, false},
      // A field of view of 60 degrees comes from a view angle of 80: the
      // enemy seen 35 degrees off the camera's axis is in its cone, at 41
      // it is not.
      {"35 degrees off the axis", {0, 0, 2.5f}, {0, 1.6f, 2.5f}, {5.7358f, 1.6f, -5.6915f}, 60, true},
      {"41 degrees off the axis", {0, 0, 2.5f}, {0, 1.6f, 2.5f}, {6.5606f, 1.6f, -5.0472f}, 60, false},
  };
  // Player 0 plays alone: a hit that reaches the walker's damage code
  // marks his weapons as hit.
  gGameWork.player[0].flags |= kPlayerPlaying;
  PlayerWeapons* w = &TestWalker()->weapons[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A player already marked as hit takes no further hit, so a mark left by the case before would
    // make this one fail.
    w->hit = 0;
    Player(c.player.x, c.player.y, c.player.z);
    Camera(c.eye, c.look, c.fov);
    EXPECT_EQ(EnemyAttackHitPlayer(e), c.hits ? 1 : 0);
    EXPECT_EQ(w->hit, c.hits ? 1 : 0);
  }
  // A player already hit, or under his guard, takes nothing more.
  const Case& in_front = cases[0];
  Player(in_front.player.x, in_front.player.y, in_front.player.z);
  Camera(in_front.eye, in_front.look, in_front.fov);
  // With the mark cleared, the guard of 300 is the only thing left that can refuse the hit.
  w->hit = 0;
  w->damage_guard = 300;
  EXPECT_EQ(EnemyAttackHitPlayer(e), 0);
  EXPECT_EQ(w->hit, 0);
}

}  // namespace
}  // namespace enemy_test
