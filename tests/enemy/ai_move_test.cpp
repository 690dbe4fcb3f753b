// Moving and turning through the scripts: the goals the functions store,
// the move step's turning, clamping and avoidance, and a walk that arrives.
#include <cstring>
#include <random>
#include <vector>

#include "enemy/enemy_actions.h"
#include "enemy/enemy_ai_move.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_spawn.h"
#include "framework/game_param.h"
#include "render/angle.h"
#include "tests/enemy/ai_fixture.h"

namespace enemy_test {
namespace {

class AiMoveTest : public AiTest {
 protected:
  EnemyWork* One(float x = 0.0f, float z = 0.0f) {
    Stage({Kind(1, kEnemyStego, x, z)});
    return Spawn(0);
  }
};

TEST_F(AiMoveTest, AWalkReachesItsTargetWithinTheArriveDistanceTurningNoFasterThanItsLimit) {
  EnemyWork* e = One();
  Player(0.0f, 0.0f, -80.0f);
  Face(e, 0.0f);
  // Well behind its left side, and beyond the circle its walk turns on (its
  // speed over its turn-rate limit, some 19 units): a point inside that
  // circle is circled for ever.
  ASSERT_TRUE(Do(e, "walk_to_target_pos(-15, 0, 45, 2)"));
  EXPECT_EQ(EnemyAction(e), kActWalk);
  const zvVec target = {-15.0f, 0.0f, 45.0f};
  float max_turn = 0.0f;
  int arrived_at = -1;
  for (int f = 0; f < 2000 && EnemyAction(e) == kActWalk; ++f) {
    const float before = ObjYawDeg(&e->task);
    const uint8_t sub = e->move_substate;
    Frame();
    if (sub == kMoveMoving) max_turn = fmaxf(max_turn, fabsf(AngleDiffDeg(ObjYawDeg(&e->task), before)));
    if (arrived_at < 0 && e->move_substate >= kMoveFinishing) {
      arrived_at = f;
      const float dx = e->task.position.x - target.x, dz = e->task.position.z - target.z;
      EXPECT_LT(sqrtf(dx * dx + dz * dz), 2.0f + e->speed);
    }
  }
  EXPECT_GE(arrived_at, 0);
  EXPECT_LE(max_turn, e->turn_rate_limit + 1e-3f);
  EXPECT_EQ(EnemyAction(e), kActIdle);
}

TEST_F(AiMoveTest, TheMoveStepTurnsByAShareOfTheErrorAndStaysInTheStage) {
  EnemyWork* e = One();
  const float hw = 0.5f * GetCommonStageParam()->stage_map_width;
  const float hh = 0.5f * GetCommonStageParam()->stage_map_height;
  struct Case {
    const char* name;
    zvVec at;
    float facing, offset;  // the target lies offset degrees from the facing
    float limit, speed;
    int allow_leave;
    float want_turn;
    int left;
    float want_x, want_z;  // NAN: not checked
  };
  const Case cases[] = {
      {"behind: the limit", {0, 0, 0}, 0.0f, 180.0f, 0.6f, 0.0f, 0, 0.6f, 0, NAN, NAN},
      {"10 degrees right: 0.2", {0, 0, 0}, 0.0f, 10.0f, 0.6f, 0.0f, 0, 0.2f, 0, NAN, NAN},
      {"10 degrees left: -0.2", {0, 0, 0}, 0.0f, -10.0f, 0.6f, 0.0f, 0, -0.2f, 0, NAN, NAN},
      {"past the edge: clamped", {hw - 0.5f, 0, 0}, 0.0f, 0.0f, 3.0f, 2.0f, 0, 0.0f, 1, hw, 0.0f},
      {"past the edge: allowed", {hw - 0.5f, 0, 0}, 0.0f, 0.0f, 3.0f, 2.0f, 1, 0.0f, 1, hw + 1.5f, 0.0f},
      {"past the top: clamped by the height", {0, 0, hh - 0.5f}, 90.0f, 0.0f, 3.0f, 2.0f, 0, 0.0f, 1, NAN, hh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e->task.position = c.at;
    Face(e, c.facing);
    const float facing = ObjYawDeg(&e->task);
    e->move_target = PointAtHeading(c.at, facing + c.offset, 50.0f, 0.0f);
    e->turn_rate_limit = c.limit;
    e->speed = c.speed;
    EnemyMoveRecord r;
    EnemyMoveStepDirect(e, &r, c.allow_leave);
    // Turns go through the binary angle: a grid of 0.0055 degrees.
    EXPECT_NEAR(AngleDiffDeg(ObjYawDeg(&e->task), facing), c.want_turn, 0.02f);
    EXPECT_EQ(r.left_stage, c.left);
    if (!std::isnan(c.want_x)) {
      EXPECT_NEAR(e->next_position.x, c.want_x, 1e-2f);
    }
    if (!std::isnan(c.want_z)) {
      EXPECT_NEAR(e->next_position.z, c.want_z, 1e-2f);
    }
  }
}

TEST_F(AiMoveTest, AvoidanceTakesTheCandidateThatTurnsAwayMost) {
  Row a = Kind(1, kEnemyStego), b = Kind(2, kEnemyStego, 4.0f, 0.5f), c = Kind(3, kEnemyStego, 2.0f, -0.8f);
  Stage({a, b, c});
  EnemyWork* e = Spawn(0);
  EnemyWork* eb = Spawn(1);
  EnemyWork* ec = Spawn(2);
  // Look-ahead 3 and radius 2 from the placement rows.
  ASSERT_FLOAT_EQ(e->avoid_look_ahead, 3.0f);
  const zvVec ahead = {20.0f, 0.0f, 0.0f};
  ec->task.visible = 0;
  const float one = EnemyAvoidYaw(e, ahead);
  // b's circle pushes the look-ahead point (3, 0, 0) out to the right of it.
  const zvVec off = {3.0f - 4.0f, 0.0f, -0.5f};
  const float d = sqrtf(off.x * off.x + off.z * off.z);
  const float px = 4.0f + off.x * 2.0f / d, pz = 0.5f + off.z * 2.0f / d;
  EXPECT_NEAR(one, 360.0f + atan2f(pz, px) * 57.29578f, 0.05f);
  ec->task.visible = 1;
  const float two = EnemyAvoidYaw(e, ahead);
  EXPECT_GT(fabsf(AngleDiffDeg(two, 0.0f)), fabsf(AngleDiffDeg(one, 0.0f)));
  // Nothing in the way.
  eb->task.visible = ec->task.visible = 0;
  EXPECT_EQ(EnemyAvoidYaw(e, ahead), 0.0f);
}

// An enemy counts when its circle (radius 2) holds the nearest point of the
// look-ahead segment (3 ahead); just inside and just outside the circle at
// the segment's end and at its side, near the origin and far from it.
TEST_F(AiMoveTest, AvoidanceCountsAnEnemyWhoseCircleJustReachesTheLookAhead) {
  struct Case {
    float along, side, base;
    bool avoided;
  };
  const Case cases[] = {
      // Beyond the end, half a unit aside: the circle reaches the end point
      // up to 3 + sqrt(4 - 0.25) = 4.9365 ahead.
      {4.9365f - 0.01f, 0.5f, 0.0f, true},      {4.9365f + 0.01f, 0.5f, 0.0f, false},
      {1.5f, 2.0f - 0.01f, 0.0f, true},         {1.5f, 2.0f + 0.01f, 0.0f, false},
      {3.0f + 1.4f, 1.4f, 0.0f, true},          {3.0f + 1.42f, 1.42f, 0.0f, false},
      {4.9365f - 0.01f, 0.5f, 1000.0f, true},   {4.9365f + 0.01f, 0.5f, 1000.0f, false},
      {1.5f, -(2.0f - 0.01f), -1000.0f, true},  {1.5f, -(2.0f + 0.01f), -1000.0f, false},
      {-1.9f, 0.5f, 0.0f, false},  // behind: what lies back is not avoided
  };
  Stage({Kind(1, kEnemyStego), Kind(2, kEnemyStego, 10.0f, 10.0f)});
  EnemyWork* e = Spawn(0);
  EnemyWork* o = Spawn(1);
  ASSERT_FLOAT_EQ(e->avoid_look_ahead, 3.0f);
  ASSERT_FLOAT_EQ(o->avoid_radius, 2.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.along << ", " << c.side << " from " << c.base);
    e->task.position = zvVec{c.base, 0.0f, c.base};
    o->task.position = zvVec{c.base + c.along, 0.0f, c.base + c.side};
    const float yaw = EnemyAvoidYaw(e, zvVec{20.0f, 0.0f, 0.0f});
    EXPECT_EQ(yaw != 0.0f, c.avoided);
  }
}

// The avoidance against the plain rule: every other live, visible enemy of
// the scan in slot order through the full test, with no first test on the
// distance, bit for bit, over herds with radii of 0 and below, the dead
// and the hidden, far coordinates and a herd that is not a whole number of
// fours.
float PlainAvoidYaw(const EnemyWork* e, const zvVec& direction) {
  const float len = sqrtf(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
  if (!(len > 0.0f)) return 0.0f;
  const float s = e->avoid_look_ahead / len;
  const zvVec look = {direction.x * s, direction.y * s, direction.z * s};
  const float look2 = look.x * look.x + look.y * look.y + look.z * look.z;
  if (!(look2 > 0.0f)) return 0.0f;
  const zvVec& at = e->task.position;
  const float d_look[3] = {look.x, look.y, look.z};
  const float look_yaw = VecYawDeg(d_look);
  float best = 0.0f, best_turn = -1.0f;
  for (uint32_t i = 0; i < EnemyScanCount(); ++i) {
    const EnemyWork* o = EnemySlot(i);
    if (o == e || !EnemyIsLive(o) || !o->task.visible) continue;
    const zvVec& q = o->task.position;
    const zvVec rel = {q.x - at.x, q.y - at.y, q.z - at.z};
    const float t = (look.x * rel.x + look.y * rel.y + look.z * rel.z) / look2;
    if (t < 0.0f) continue;
    const float k = t > 1.0f ? 1.0f : t;
    zvVec test = {at.x + look.x * k, at.y + look.y * k, at.z + look.z * k};
    const zvVec off = {test.x - q.x, test.y - q.y, test.z - q.z};
    const float d = sqrtf(off.x * off.x + off.y * off.y + off.z * off.z);
    if (!(o->avoid_radius > d)) continue;
    if (d > 0.0f) {
      const float r = o->avoid_radius / d;
      test = zvVec{q.x + off.x * r, q.y + off.y * r, q.z + off.z * r};
    }
    const float to[3] = {test.x - at.x, test.y - at.y, test.z - at.z};
    const float yaw = VecYawDeg(to);
    const float turn = fabsf(AngleDiffDeg(yaw, look_yaw));
    if (turn > best_turn) {
      best_turn = turn;
      best = yaw;
    }
  }
  return best_turn >= 0.0f ? best : 0.0f;
}

TEST_F(AiMoveTest, AvoidanceEqualsThePlainRuleOverAHerd) {
  struct Case {
    const char* name;
    uint32_t count;
    float spread, centre;  // positions within centre +- spread
  } cases[] = {
      {"a loose full pool", kEnemyPoolSize, 40.0f, 0.0f},
      {"a tight crowd", kEnemyPoolSize, 5.0f, 0.0f},
      {"far from the origin", kEnemyPoolSize, 20.0f, 1e5f},
      {"a herd of 37", 37, 8.0f, -50.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    gGameWork.stage_progress.current_stage = kStageId;
    std::vector<Row> rows;
    for (uint32_t i = 0; i < c.count; ++i) rows.push_back(Kind(static_cast<int32_t>(i + 1), kEnemyStego));
    Stage(rows);
    const int32_t list[] = {0, -1};
    EnemySpawnGroups(list);
    ASSERT_EQ(EnemyScanCount(), c.count);
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> at(-c.spread, c.spread), unit(0.0f, 1.0f);
    for (uint32_t i = 0; i < c.count; ++i) {
      EnemyWork* o = EnemySlot(i);
      ASSERT_TRUE(o->task.active);
      o->task.position = zvVec{c.centre + at(rng), at(rng) * 0.1f, c.centre + at(rng)};
      o->avoid_radius = i % 9 == 0 ? 0.0f : (i % 23 == 0 ? -1.0f : 0.5f + 4.0f * unit(rng));
      o->task.group_byte1 = i % 17 == 5;  // dead
      o->task.visible = i % 19 != 7;
    }
    for (uint32_t i = 0; i < c.count; ++i) {
      const EnemyWork* e = EnemySlot(i);
      for (int d = 0; d < 4; ++d) {
        const zvVec direction = {at(rng), 0.0f, at(rng)};
        const float got = EnemyAvoidYaw(e, direction), want = PlainAvoidYaw(e, direction);
        ASSERT_EQ(0, memcmp(&got, &want, sizeof got)) << "enemy " << i << ": " << got << " against " << want;
      }
    }
  }
}

TEST_F(AiMoveTest, TheGoalFunctionsStoreTheirGoalAndAction) {
  EnemyWork* e = One(10.0f, 5.0f);
  Player(10.0f, 0.0f, -20.0f);
  Camera(zvVec{10.0f, 1.6f, -20.0f}, zvVec{10.0f, 1.6f, 0.0f});  // facing +z: heading 90
  Face(e, 0.0f);
  struct Case {
    const char* call;
    int action;
    float x, y, z, arrive;
    int32_t option;
  };
  const Case cases[] = {
      {"walk_to_target_pos(1, 2, 3, 4)", kActWalk, 1, 2, 3, 4, 0},
      {"run_to_target_pos(1, 2, 3, 4)", kActRun, 1, 2, 3, 4, 0},
      {"full_run_to_target_pos(1, 2, 3, 4)", kActFullRun, 1, 2, 3, 4, 0},
      {"walk_to_target_dir(90, 10, 2)", kActWalk, 10, 0, 15, 2, 0},
      {"run_to_target_dir(0, 10, 2)", kActRun, 20, 0, 5, 2, 0},
      {"walk_to_player_offset(-90, 5, 1, 30)", kActWalk, 15, 0, -20, 1, 0x200},
      {"lock_run_to_player(3, 60)", kActRun, 10, 0, -20, 3, 0x100},
      {"lock_full_run_to_player(3, 60)", kActFullRun, 10, 0, -20, 3, 0x100},
      {"walk_u_turn(8, 2)", kActWalk, 2, 0, 5, 2, 0},
      {"run_u_turn(8, 2)", kActRun, 2, 0, 5, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    e->task.position = zvVec{10.0f, 0.0f, 5.0f};
    Face(e, 0.0f);
    e->task.group_byte2 = kActIdle;
    e->action_option = 0;
    ASSERT_TRUE(Do(e, c.call));
    EXPECT_EQ(EnemyAction(e), c.action);
    EXPECT_NEAR(e->move_target.x, c.x, 0.01f);
    EXPECT_NEAR(e->move_target.y, c.y, 0.01f);
    EXPECT_NEAR(e->move_target.z, c.z, 0.01f);
    EXPECT_FLOAT_EQ(e->arrive_distance, c.arrive);
    EXPECT_EQ(e->action_option, c.option);
  }
}

TEST_F(AiMoveTest, TurnsEscapesAndTheOtherActions) {
  EnemyWork* e = One();
  Player(0.0f, 0.0f, -30.0f);
  Face(e, 90.0f);
  ASSERT_TRUE(Do(e, "rotate_to_target_angle(-45)"));
  EXPECT_FLOAT_EQ(e->target_angle, -45.0f);
  EXPECT_EQ(EnemyAction(e), kActRotate);
  ASSERT_TRUE(Do(e, "rotate_to_target_pos(10, 0, 0)"));
  EXPECT_NEAR(e->target_angle, -90.0f, 0.05f);

  for (int i = 0; i < 8; ++i) {
    e->task.position = zvVec{0, 0, 0};
    ASSERT_TRUE(Do(e, "escape()"));
    EXPECT_EQ(EnemyAction(e), kActEscape);
    // The player lies at heading 270: the escape runs off at 0 or 180.
    EXPECT_TRUE(fabsf(e->target_angle - 0.0f) < 0.05f || fabsf(e->target_angle - 360.0f) < 0.05f ||
                fabsf(e->target_angle - 180.0f) < 0.05f)
        << e->target_angle;
    EXPECT_NEAR(fabsf(e->move_target.x), 2.0f * GetCommonStageParam()->stage_map_width, 0.5f);
    EXPECT_FALSE(e->main_target);
  }
  for (int i = 0; i < 8; ++i) {
    e->task.position = zvVec{0, 0, 0};
    ASSERT_TRUE(Do(e, "walk_to_player_opposite(10)"));
    EXPECT_EQ(EnemyAction(e), kActWalk);
    EXPECT_FLOAT_EQ(e->arrive_distance, 5.0f);
    // Away from the player, within 20 degrees of straight away (heading 90).
    const float h = atan2f(e->move_target.z, e->move_target.x) * 57.29578f;
    EXPECT_NEAR(h, 90.0f, 21.0f);
  }

  e->task.group_byte2 = kActIdle;
  ASSERT_TRUE(Do(e, "look_back_right_or_left(1)"));
  EXPECT_EQ(EnemyAction(e), kActLookBack);
  EXPECT_EQ(e->action_option, 1);
  ASSERT_TRUE(Do(e, "look_back()"));
  EXPECT_EQ(e->action_option, 2);
  ASSERT_TRUE(Do(e, "motion_loop()"));
  EXPECT_EQ(EnemyAction(e), kActMotionLoop);
  ASSERT_TRUE(Do(e, "notice()"));
  EXPECT_EQ(EnemyAction(e), kActNotice);

  ASSERT_TRUE(Do(e, "walk_to_target_pos(50, 0, 0, 1)"));
  e->move_substate = kMoveTurning;
  ASSERT_TRUE(Do(e, "enemy_move_stop()"));
  EXPECT_EQ(e->move_substate, kMoveFinishing);
  e->move_substate = kMoveStopped;
  ASSERT_TRUE(Do(e, "enemy_move_stop()"));
  EXPECT_EQ(e->move_substate, kMoveStopped);
}

TEST_F(AiMoveTest, CheckMoveThinkWaitsOutTheWaitWhileFree) {
  EnemyWork* e = One();
  e->task.group_byte2 = kActIdle;
  ASSERT_TRUE(Do(e, "set_wait(2)"));
  EXPECT_EQ(e->wait_counter, 120);
  for (int i = 0; i < 120; ++i) ASSERT_FALSE(Truth(e, "check_move_think()")) << i;
  EXPECT_TRUE(Truth(e, "check_move_think()"));
  // A busy action neither counts nor says yes.
  e->wait_counter = 5;
  e->task.group_byte2 = kActWalk;
  EXPECT_FALSE(Truth(e, "check_move_think()"));
  EXPECT_EQ(e->wait_counter, 5);
  ASSERT_TRUE(Do(e, "set_wait(1/0)"));
  EXPECT_EQ(e->wait_counter, INT32_MAX);
  ASSERT_TRUE(Do(e, "set_wait(0/0)"));
  EXPECT_EQ(e->wait_counter, 0);
}

}  // namespace
}  // namespace enemy_test
