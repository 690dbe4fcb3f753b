#include "framework/touch_walk.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cabinet/touch_panel.h"
#include "cabinet/settings.h"
#include "enemy/enemy_work.h"
#include "framework/enemy_param.h"
#include "framework/player_walker.h"
#include "tests/player/player_fixture.h"

namespace {

// The stage map: 400 x 300 pixels at (100, 50) for 100 x 100 units, so the
// walker at the origin sits at (300, 200) and a unit is 4 pixels across and
// 3 down.
class TouchWalkTest : public PlayerBench {
 protected:
  void SetUp() override {
    PlayerBench::SetUp();
    CommonStageParam* c = GetCommonStageParam();
    *c = CommonStageParam{100.0f, 50.0f, 400.0f, 300.0f, 100.0f, 100.0f, 0};
    GetGameSettings()[kSettingTouchPanel] = 1;
    Fresh();
  }
  void TearDown() override {
    memset(Touch(), 0, sizeof(TouchInput));
    PlayerBench::TearDown();
  }
  static TouchInput* Touch() { return const_cast<TouchInput*>(GetTouchInput()); }
  void Frame(bool held, bool pressed, float x, float y) {
    TouchInput* t = Touch();
    t->held = held ? 1 : 0;
    t->pressed = pressed ? 1 : 0;
    t->screen_x = static_cast<uint16_t>(x);
    t->screen_y = static_cast<uint16_t>(y);
    TouchWalkUpdate(&walker_);
  }
  // A touch held for n frames at (x, y), moving by dx over the frames from
  // the second on, then released unless hold is set.
  void Press(int frames, float x, float y, float dx = 0.0f, bool hold = false) {
    for (int f = 0; f < frames; ++f) Frame(true, f == 0, x + (f > 0 ? dx : 0.0f), y);
    if (!hold) Frame(false, false, x + dx, y);
  }
  // The camera's view angle of 60 degrees (30 each side) and a fan_range
  // of 45: a touch can turn the view up to 90 units away.
  void Fresh() {
    Bind();
    walker_.direction = {0.0f, 0.0f, 1.0f};
    walker_.view[kWalkerViewAngle] = 60.0f;
    walker_.view[kWalkerFanRange] = 45.0f;
    walker_.drag_range = 500.0f;
  }
  // A map of one unit a pixel: the walker at the origin sits at (300, 200).
  static void UnitMap() { *GetCommonStageParam() = CommonStageParam{100.0f, 50.0f, 400.0f, 300.0f, 400.0f, 300.0f, 0}; }
  // The pixel of the ground point `distance` units from the origin,
  // `degrees` off the +z axis.
  static void UnitMapPoint(float degrees, float distance, float* x, float* y) {
    const float a = degrees * static_cast<float>(M_PI) / 180.0f;
    *x = 300.0f + std::round(distance * sinf(a));
    *y = 200.0f + std::round(distance * cosf(a));
  }
};

TEST_F(TouchWalkTest, TapHoldAndDragEachGiveTheirMode) {
  struct Case {
    const char* name;
    int frames;
    float x, y, dx;
    bool release;
    uint8_t state;      // the walker's state after
    uint8_t touch_mode;
    int32_t view_drag;
    uint32_t route_count;
    uint8_t accepted;  // the map flashes at the touch
  };
  // (400, 200): 25 units to the side, outside the view cone; (300, 275): 25
  // units ahead, inside it; (300, 200): the player's marker.
  const Case cases[] = {
      {"a tap of 1 frame walks", 1, 400, 200, 0, true, kWalkerWalk, kTouchIdle, 0, 2, 1},
      {"a tap of 29 frames walks", 29, 400, 200, 0, true, kWalkerWalk, kTouchIdle, 0, 2, 1},
      {"released after 30 frames is no tap", 30, 400, 200, 0, true, kWalkerWait, kTouchIdle, 0, 0, 0},
      // The hold counts the frames the touch lasted before this one.
      {"held while the count is exactly 30 walks", 31, 400, 200, 0, false, kWalkerWalk, kTouchIdle, 0, 2, 1},
      {"held while the count is 29 does not", 30, 400, 200, 0, false, kWalkerWait, kTouchIdle, 0, 0, 0},
      {"a drag in view turns the view", 5, 300, 275, 4, false, kWalkerWait, kTouchViewDrag, 1, 0, 0},
      {"a move of 3 pixels is no drag", 5, 300, 275, 3, false, kWalkerWait, kTouchIdle, 0, 0, 0},
      {"held in view past 30 frames walks", 32, 300, 275, 0, false, kWalkerWalk, kTouchIdle, 0, 2, 1},
      {"on the marker a route is drawn", 3, 300, 200, 0, false, kWalkerWait, kTouchDrawRoute, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Press(c.frames, c.x, c.y, c.dx, !c.release);
    EXPECT_EQ(GetWalkerState(&walker_), c.state);
    EXPECT_EQ(walker_.touch_mode, c.touch_mode);
    EXPECT_EQ(walker_.view_drag, c.view_drag);
    EXPECT_EQ(walker_.route.count, c.route_count);
    EXPECT_EQ(walker_.accepted_touch, c.accepted);
    Frame(false, false, c.x, c.y);
  }
}

// A touch turns the view when it starts within 30 degrees of the camera's
// axis and within 90 units of it; elsewhere on stage kind 0 it is a tap or
// a hold, on the ring stage a move round the ring.
TEST_F(TouchWalkTest, AViewDragStartsWithinTheViewAngleAndTwiceTheFanRange) {
  struct Case {
    const char* name;
    float degrees, distance;
    bool in_view;
  };
  const Case cases[] = {
      {"ahead at 40", 0, 40, true},         {"28 degrees off", 28, 40, true},
      {"-28 degrees off", -28, 40, true},   {"32 degrees off", 32, 40, false},
      {"40 degrees off", 40, 40, false},    {"ahead at 89", 0, 89, true},
      {"ahead at 92", 0, 92, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnitMap();
    float x, y;
    UnitMapPoint(c.degrees, c.distance, &x, &y);
    Fresh();
    Press(5, x, y, 5.0f, true);
    EXPECT_EQ(walker_.view_drag, c.in_view ? 1 : 0);
    EXPECT_EQ(walker_.touch_mode, c.in_view ? kTouchViewDrag : kTouchIdle);
    Frame(false, false, x, y);
    // The ring stage, the walker at the centre facing +z.
    Fresh();
    RingViewInit(&walker_);
    walker_.direction = {0.0f, 0.0f, 1.0f};
    walker_.task.position = {0.0f, 0.0f, 0.0f};
    TouchInput* t = Touch();
    t->held = t->pressed = 1;
    t->screen_x = static_cast<uint16_t>(x);
    t->screen_y = static_cast<uint16_t>(y);
    RingViewUpdate(&walker_);
    EXPECT_EQ(walker_.view_drag, c.in_view ? 1 : 0) << "ring stage";
    t->held = t->pressed = 0;
    for (int f = 0; f < 20; ++f) RingViewUpdate(&walker_);  // a ring move ends
  }
}

// With the touch panel off the ring view follows the enemy nearest the
// ring's centre, not the one nearest the walker.
TEST_F(TouchWalkTest, TheRingViewFollowsTheEnemyNearestTheCentre) {
  GetGameSettings()[kSettingTouchPanel] = 0;
  Fresh();
  RingViewInit(&walker_);
  for (int f = 0; f < 20; ++f) RingViewUpdate(&walker_);  // no ring move left from before
  ASSERT_NEAR(walker_.task.position.x, 1.5f, 1e-4f);  // first angle 0
  EnemyWork* near_walker = reinterpret_cast<EnemyWork*>(CreateTask(kGroupEnemies, 0));
  EnemyWork* near_centre = reinterpret_cast<EnemyWork*>(CreateTask(kGroupEnemies, 0));
  ASSERT_NE(near_centre, nullptr);
  near_walker->task.position = {4.0f, 0.0f, 0.0f};   // 2.5 from the walker, 4 from the centre
  near_centre->task.position = {-3.0f, 0.0f, 0.0f};  // 4.5 from the walker, 3 from the centre
  near_walker->life = near_centre->life = 10;
  StageEnemyList()->count = 2;
  RingViewUpdate(&walker_);
  EXPECT_EQ(walker_.ring.target, near_centre);
  GetGameSettings()[kSettingTouchPanel] = 1;
}

TEST_F(TouchWalkTest, AWalkToAPointNearTheWalkerOrAnEnemyInReach) {
  EnemyWork* e = reinterpret_cast<EnemyWork*>(CreateTask(kGroupEnemies, 0));
  ASSERT_NE(e, nullptr);
  e->avoid_radius = 1.0f;
  e->scale = 1.0f;
  e->task.position = {0.5f, 0.0f, 0.0f};  // within radius x scale + 1 of the walker
  struct Case {
    const char* name;
    float x, y;
    uint32_t count;
    float last_x;  // world x of the last route point
  };
  const Case cases[] = {
      // 2 units away: within 5.0 the point does not count, the route keeps
      // its start alone and nothing reads before it.
      {"a tap within 5 of the walker", 308, 200, 1, 0.0f},
      {"far: the last point moves halfway", 400, 200, 2, 12.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    WalkToMapPoint(&walker_, e, c.x, c.y);
    EXPECT_EQ(walker_.route.count, c.count);
    EXPECT_NEAR(walker_.route.points[walker_.route.count - 1].x, c.last_x, 1e-3f);
    EXPECT_EQ(walker_.touch_lock_id, -1);
  }
  // An enemy out of reach is locked on instead.
  e->task.position = {20.0f, 0.0f, 0.0f};
  WalkToMapPoint(&walker_, e, 400, 200);
  EXPECT_EQ(walker_.touch_lock_id, e->id);
}

TEST_F(TouchWalkTest, ADrawnRouteSpendsItsBudgetAndMergesClosePoints) {
  Fresh();
  walker_.drag_range = 30.0f;
  StartDrawnRoute(&walker_);
  walker_.touch_mode = kTouchDrawRoute;
  // Points 4 units apart merge (under 5.0); 8 units apart count.
  EXPECT_EQ(AppendDrawnPoint(&walker_, 316, 200), 1);
  EXPECT_EQ(walker_.route.count, 1u);
  EXPECT_EQ(AppendDrawnPoint(&walker_, 332, 200), 1);
  EXPECT_EQ(walker_.route.count, 2u);
  EXPECT_FLOAT_EQ(walker_.drag_budget, 22.0f);
  for (int k = 2; k <= 5; ++k) AppendDrawnPoint(&walker_, 300 + 32.0f * k, 200);
  EXPECT_EQ(walker_.route.count, 5u);  // the budget ran out after the fifth point
  EXPECT_EQ(AppendDrawnPoint(&walker_, 500, 200), 0);
  // The zoom never tries a field of view of 0.
  EXPECT_EQ(RingZoomFov(60.0f, 0), 0);
  EXPECT_GT(RingZoomFov(60.0f, 1), 0);
}

}  // namespace
