// Perception through the scripts: view cones and the camera's view, walls
// and ground obstacles on a stage with one wall, the crossing of a circle,
// caution levels, the blackboard and group slots across two enemies,
// look-at claims and the player's state.
#include <string>

#include "effect/hud.h"
#include "enemy/enemy_ai_sense.h"
#include "enemy/enemy_frame.h"
#include "framework/game_work.h"
#include "framework/player_walker.h"
#include "framework/walker_query.h"
#include "render/camera_object.h"
#include "render/model_manager.h"
#include "tests/enemy/ai_fixture.h"

namespace enemy_test {
namespace {

class AiSenseTest : public AiTest {
 protected:
  // Two Stegosauruses of group 0 (members 1 and 2), the first at the
  // origin facing +x, the second at (20, 0, 0).
  void Two() {
    Stage({Kind(1, kEnemyStego), Kind(2, kEnemyStego, 20.0f, 0.0f)});
    a_ = Spawn(0);
    b_ = Spawn(1);
    Face(a_, 0.0f);
  }
  // A floor of the given surface and a wall across x = 5 from z -10 to 10.
  static void WalledFloor(uint32_t floor_surface) {
    std::vector<CollisionTriangle> floor;
    AddFloor(&floor, -100, -100, 100, 100, 0.0f, floor_surface);
    InstallStageCollision(floor, {MakeWallSegment(5, -10, 5, 10, -1, 0, kSurfaceRed)});
  }
  EnemyWork* a_ = nullptr;
  EnemyWork* b_ = nullptr;
};

TEST_F(AiSenseTest, ViewConesOfTheEnemyAndOfTheCamera) {
  Two();
  Player(0.0f, 0.0f, -20.0f);
  Camera(zvVec{0, 1.6f, -20}, zvVec{0, 1.6f, 0});  // looking along +z, 80 degrees
  struct Case {
    const char* call;
    bool want;
  };
  // The placement gives a view angle of 90 and a range of 50.
  const Case cases[] = {
      {"check_target_in_view_range(10, 0, 0)", true},
      {"check_target_in_view_range(10, 0, 9.9)", true},
      {"check_target_in_view_range(10, 0, 11)", false},
      {"check_target_in_view_range(49, 0, 0)", true},
      {"check_target_in_view_range(51, 0, 0)", false},
      {"check_target_in_view_range(-10, 0, 0)", false},
      {"check_in_player_view()", true},
      {"check_view_point_in_player_view()", true},
      {"check_in_range_from_player(10, 25)", true},
      {"check_in_range_from_player(10, 15)", false},
      {"check_in_range_from_player(10, -1)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Truth(a_, c.call), c.want);
  }
  // The second enemy lies 45 degrees off the camera's axis: the camera's
  // cone is its view angle, outside 80 degrees (a field of view of 60),
  // inside 93.3 (70) though that field of view is narrower than 90.
  Camera(zvVec{0, 1.6f, -20}, zvVec{0, 1.6f, 0}, 60.0f);
  EXPECT_FALSE(Truth(b_, "check_in_player_view()"));
  Camera(zvVec{0, 1.6f, -20}, zvVec{0, 1.6f, 0}, 70.0f);
  EXPECT_TRUE(Truth(b_, "check_in_player_view()"));
  Camera(zvVec{0, 1.6f, -20}, zvVec{0, 1.6f, 0}, 70.0f, false);
  GetModelManager()->camera = nullptr;
  EXPECT_FALSE(Truth(a_, "check_in_player_view()")) << "no camera at all";
}

TEST_F(AiSenseTest, WallsGroundObstaclesAndWaterOnTheStage) {
  Two();
  Player(0.0f, 0.0f, -20.0f);
  Camera(zvVec{0, 1.6f, -20}, zvVec{0, 1.6f, 0});
  struct Case {
    const char* call;
    bool want;
  };
  const Case cases[] = {
      {"check_wall_to_pos(10, 0, 0)", true},
      {"check_wall_to_pos(4, 0, 0)", false},
      {"check_wall_to_pos(10, 0, 30)", false},  // past the wall's end
      {"check_wall_to_dir(0, 10)", true},
      {"check_wall_to_dir(180, 10)", false},
      {"check_grand_obstacle_to_pos(10, -1, 0)", true},
      {"check_grand_obstacle_to_pos(10, 0.5, 0)", false},
      {"check_grand_obstacle_to_dir(0, 10)", false},
      {"check_obstacle_to_pos_from_player(0, -1, 0)", true},
      {"check_obstacle_to_dir_from_player(0, 10)", false},
      {"check_obstacle_to_player_from_lock_pos()", false},
      {"check_pos_coll_water()", false},
  };
  WalledFloor(kSurfaceWhite);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Truth(a_, c.call), c.want);
  }
  WalledFloor(kSurfaceWater);
  EXPECT_TRUE(Truth(a_, "check_pos_coll_water()"));
}

TEST_F(AiSenseTest, TheWayAlongADirectionEntersACircle) {
  Two();
  struct Case {
    const char* args;
    double want;  // -1: false
  };
  const Case cases[] = {
      {"0, 10, 1, 0, 2", 1},    // standing in the circle: the distance to its centre
      {"0, 10, 5, 0, 1", 4},    // straight through
      {"0, 10, 5, 1, 1", 5},    // touching
      {"0, 10, 5, 3, 1", -1},   // passing by
      {"0, 10, -5, 0, 1", -1},  // behind
      {"0, 10, 11, 0, 2", 9},   // beyond the end, which lies in the circle
      {"0, 10, 13, 0, 2", -1},  // beyond the end, which lies outside
      {"90, 10, 0, 5, 1", 4},   // to the right
      {"0, 0, 5, 0, 1", -1},    // no way to go
      {"0, 1/0, 5, 0, 1", -1},  // nor an endless one
      {"0, 10, 0/0, 0, 1", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string call = std::string("check_division_to_dir(") + c.args + ")";
    if (c.want < 0) {
      EXPECT_EQ(TypeOf(a_, call), "boolean");
      EXPECT_FALSE(Truth(a_, call));
    } else {
      EXPECT_NEAR(Num(a_, call), c.want, 0.02);
    }
  }
}

TEST_F(AiSenseTest, CautionLevels) {
  Two();
  // Near 5, shot factor 1 and far 30 from the placement row.
  struct Case {
    const char* name;
    float distance;
    int32_t firing, percent;
    int32_t hit_part;
    bool want[5];
  };
  const Case cases[] = {
      {"far", 40.0f, -1, 0, -1, {true, false, false, false, false}},
      {"at the far distance", 30.0f, -1, 0, -1, {true, false, false, false, false}},
      {"between", 10.0f, -1, 0, -1, {false, false, false, false, false}},
      {"near", 5.0f, -1, 0, -1, {false, true, false, false, false}},
      {"hit this frame", 10.0f, -1, 0, 3, {false, false, true, false, false}},
      {"shot at within 7.5", 7.0f, 0, 750, -1, {false, false, false, true, false}},
      {"shot at from beyond 6.5", 7.0f, 1, 650, -1, {false, false, false, false, false}},
      {"exactly p / 100", 6.5f, 0, 650, -1, {false, false, false, true, false}},
  };
  // The firing player's weapons say it: his fired flag of this frame and
  // the alert rate of his current weapon.
  PlayerWalker* w = TestWalker();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a_->player_distance = c.distance;
    for (int p = 0; p < 2; ++p) {
      w->weapons[p].flags = p == c.firing ? uint32_t{kWeaponFired} : 0u;
      w->weapons[p].current_slot = kSlotLauncher;
      w->weapons[p].slots[kSlotLauncher].alert_rate = p == c.firing ? c.percent : 0;
    }
    a_->hit[1].part = c.hit_part;
    for (int n = 0; n < 5; ++n) EXPECT_EQ(EnemyCheckCaution(a_, n), c.want[n]) << n;
  }
  ASSERT_TRUE(Do(a_, "set_effective_caution(3)"));
  EXPECT_EQ(Num(a_, "get_caution_type()"), 3);
  ASSERT_TRUE(Do(a_, "set_invalid_caution()"));
  EXPECT_EQ(Num(a_, "get_caution_type()"), 0);
}

TEST_F(AiSenseTest, TheBlackboardAndTheGroupSlotsAreSharedAcrossEnemies) {
  Two();
  memset(ScriptBlackboard(), 0, sizeof(int32_t) * kBlackboardSlots);
  ASSERT_TRUE(Do(a_, "set_enemy_reference_info(3, 7.9)"));
  EXPECT_EQ(Num(b_, "get_enemy_reference_info(3)"), 7);
  ASSERT_TRUE(Do(b_, "set_enemy_reference_info(19, -2)"));
  EXPECT_EQ(Num(a_, "get_enemy_reference_info(19)"), -2);
  // a writes b's slot 2; b reads it as member 2 of its group.
  ASSERT_TRUE(Do(a_, "set_group_member_reference_info(2, 2, 41)"));
  EXPECT_EQ(b_->reference[2], 41);
  EXPECT_EQ(Num(b_, "get_group_member_reference_info(2, 2)"), 41);
  EXPECT_EQ(TypeOf(a_, "set_group_member_reference_info(2, 5, 1)"), "nil");
  EXPECT_EQ(TypeOf(a_, "set_group_member_reference_info(7, 0, 1)"), "nil");
  EXPECT_EQ(Num(a_, "get_group_member_num()"), 2);
  EXPECT_EQ(Num(a_, "get_group_member_enemy_id(2)"), 2);
  EXPECT_EQ(Num(a_, "select(1, get_group_member_pos(2))"), 20);
  EXPECT_EQ(Num(a_, "get_group_member_life(2)"), 100);
}

TEST_F(AiSenseTest, OneEnemyAtATimeHoldsTheLookAt) {
  Two();
  ASSERT_TRUE(Do(a_, "set_effective_look_at()"));
  EXPECT_TRUE(Truth(a_, "check_effective_look_at()"));
  ASSERT_TRUE(Do(b_, "set_effective_look_at()"));
  EXPECT_FALSE(Truth(b_, "check_effective_look_at()"));
  EXPECT_TRUE(Truth(b_, "check_other_enemy_effective_look_at()"));
  EXPECT_FALSE(Truth(a_, "check_other_enemy_effective_look_at()"));
  // The look-at enemy is the game camera's: without one there is none.
  EnemySetCameraLookAtId(a_->id);
  EXPECT_EQ(EnemyCameraLookAtId(), -1);
  a_->target_no = WalkerTargetNumber();
  EXPECT_FALSE(Truth(b_, "check_look_at_main_enemy()"));
  CameraObject* camera = CreateGameCamera();
  ASSERT_NE(camera, nullptr);
  EnemySetCameraLookAtId(a_->id);
  EXPECT_EQ(camera->lock_on_id, a_->id);
  EXPECT_TRUE(Truth(b_, "check_look_at_main_enemy()"));
  ASSERT_TRUE(Do(a_, "set_disable_effective_look_at()"));
  EXPECT_FALSE(a_->look_at);
  EXPECT_EQ(EnemyCameraLookAtId(), -1);
  EXPECT_FALSE(Truth(b_, "check_look_at_main_enemy()"));
  a_->look_at = b_->look_at = 1;
  ASSERT_TRUE(Do(a_, "clear_look_at_flag()"));
  EXPECT_FALSE(a_->look_at || b_->look_at);
}

TEST_F(AiSenseTest, OtherEnemiesThePlayerAndTheLog) {
  Two();
  EXPECT_EQ(Num(a_, "check_vital_die_enemy(2)"), 0);
  b_->task.group_byte2 = kActDie;
  EXPECT_EQ(Num(a_, "check_vital_die_enemy(2)"), 1);
  EXPECT_FALSE(Truth(a_, "get_vital_die_enemy_id()"));
  b_->hit_zones = kHitVital;
  EXPECT_EQ(Num(a_, "check_vital_die_enemy(2)"), 2);
  EXPECT_EQ(Num(a_, "get_vital_die_enemy_id()"), 2);
  b_->task.group_byte2 = kActDamage;
  EXPECT_TRUE(Truth(a_, "check_now_status_damage(2)"));
  EXPECT_FALSE(Truth(a_, "check_now_status_damage()"));
  EXPECT_TRUE(Truth(b_, "check_now_status_damage('me')"));  // not a number: itself

  struct Case {
    uint32_t entry[2];
    int want;
  };
  for (const Case& c : {Case{{0, 0}, 0}, Case{{3, 0}, 1}, Case{{4, 3}, 2}, Case{{3, 3}, 3}}) {
    gGameWork.player[0].entry_state = c.entry[0];
    gGameWork.player[1].entry_state = c.entry[1];
    EXPECT_EQ(Num(a_, "get_now_player()"), c.want);
  }
  const int kEnd[][2] = {{0, 0}, {1, 1}, {2, 5}, {3, 3}, {4, 2}, {5, 4}, {6, 0}, {-1, 0}};
  for (const auto& m : kEnd) {
    gGameWork.play.head.end_result = static_cast<uint8_t>(m[0]);
    EXPECT_EQ(Num(a_, "get_player_end_status()"), m[1]) << m[0];
  }
  gGameWork.play.head.end_result = 0;
  // The walker's state byte is its header's second byte.
  TestWalker()->task.group_byte2 = kWalkerWalk;
  EXPECT_TRUE(Truth(a_, "check_palyer_now_move()"));
  EXPECT_FALSE(Truth(a_, "check_player_damage()"));
  TestWalker()->task.group_byte2 = kWalkerDamage;
  EXPECT_TRUE(Truth(a_, "check_player_damage()"));
  EXPECT_FALSE(Truth(a_, "check_palyer_now_move()"));
  gGameWork.play.objects.walker = nullptr;
  EXPECT_FALSE(Truth(a_, "check_player_damage()")) << "no walker: waiting";

  for (int i = 0; i < 50; ++i) {
    const double r = Num(a_, "get_rand_num(10, 1)");
    EXPECT_TRUE(r >= 1 && r <= 10) << r;
  }
  EXPECT_EQ(Num(a_, "get_rand_num(3, 3)"), 3);
  ASSERT_TRUE(Do(a_, "debug_log_print(string.rep('x', 500))"));
  const HudDebugLog& log = GetHudStatic()->log;
  EXPECT_EQ(strlen(log.lines[log.order[0]].text), static_cast<size_t>(kHudLogText - 1));
}

}  // namespace
}  // namespace enemy_test
