#include "framework/touch_walk.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cabinet/touch_panel.h"
#include "cabinet/settings.h"
#include "enemy/enemy_work.h"
#include "framework/enemy_param.h"
#include "framework/bitset.h"
#include "framework/player_services.h"
#include "framework/player_walker.h"
#include "render/camera_object.h"
#include "render/scene_render.h"
#include "sound/sound_log.h"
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

// The ring stage's fixture: the walker on the ring, view angle 60 (a base
// field of view of 45 degrees), no ring move left from before.
class RingViewTest : public TouchWalkTest {
 protected:
  void Ring(bool touch_panel) {
    GetGameSettings()[kSettingTouchPanel] = touch_panel ? 1 : 0;
    ClearTaskGroup(kGroupEnemies);
    Fresh();
    RingViewInit(&walker_);
    Release();
    for (int f = 0; f < 20; ++f) RingViewUpdate(&walker_);  // a ring move left from before ends
    RingViewInit(&walker_);
  }
  void TearDown() override {
    GetGameSettings()[kSettingTouchPanel] = 1;
    TouchWalkTest::TearDown();
  }
  void Release() {
    TouchInput* t = Touch();
    t->held = t->pressed = 0;
  }
  void RingFrame(bool pressed, float x, float y) {
    TouchInput* t = Touch();
    t->held = 1;
    t->pressed = pressed ? 1 : 0;
    t->screen_x = static_cast<uint16_t>(x);
    t->screen_y = static_cast<uint16_t>(y);
    RingViewUpdate(&walker_);
  }
  // The camera's field of view for a knob position: 45 degrees at the
  // slider start down to a fifth of it at the end, in binary angle units.
  static int32_t FovAt(float knob) {
    return static_cast<int32_t>(45.0f * (1.0f - (knob - 118.0f) / 400.0f * 0.8f) * 65536.0f / 360.0f);
  }
  static int32_t Fov() { return GetCameraFov(GameCameraRecord()); }
  static uint32_t Plays(int32_t cue) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < SoundLogCount(); ++i)
      n += SoundLogAt(i).call == kSoundCallPlay && SoundLogAt(i).cue == cue;
    return n;
  }
};

// The zoom buttons step the knob's target to the next slider notch (118 +
// 100 a notch) from where the knob is; the knob follows and stops at the
// slider's ends even when a button asks for 618.
TEST_F(RingViewTest, ZoomButtonsStepByNotchesAndTheKnobStopsAtTheSliderEnd) {
  struct Case {
    const char* name;
    float knob;
    float x, y;  // the press
    int32_t step;
    float target;
    uint8_t mode;
    float settles;  // knob x after the release
  };
  const Case cases[] = {
      {"in from 118", 118, 600, 420, 1, 218, kRingZoomIn, 218},
      {"in from 300", 300, 600, 420, 3, 418, kRingZoomIn, 418},
      {"in from the notch at 418", 418, 600, 420, 4, 518, kRingZoomIn, 518},
      {"in at 518 asks for 618", 518, 600, 420, 5, 618, kRingZoomIn, 518},
      {"in from 217.5, just short of a notch", 217.5f, 567, 406, 2, 318, kRingZoomIn, 318},
      {"out from 518", 518, 50, 420, 3, 418, kRingZoomOut, 418},
      {"out from 420", 420, 50, 420, 2, 318, kRingZoomOut, 318},
      {"out from 300", 300, 86, 406, 0, 118, kRingZoomOut, 118},
      {"out at 118 stays", 118, 11, 420, 0, 118, kRingZoomOut, 118},
      // Above y 406 the buttons do not answer; the bar still does.
      {"zoom-in area at y 405", 300, 600, 405, 0, 300, kRingIdle, 300},
      {"the bar at y 402", 300, 450, 402, 0, 450, kRingBarTapped, 450},
      {"nothing above y 400", 300, 450, 399, 0, 300, kRingIdle, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ring(true);
    walker_.ring.knob_x = walker_.ring.zoom_target = c.knob;
    walker_.ring.zoom_step = 0;
    RingFrame(true, c.x, c.y);
    EXPECT_EQ(walker_.ring.zoom_step, c.step);
    EXPECT_FLOAT_EQ(walker_.ring.zoom_target, c.target);
    EXPECT_EQ(walker_.ring.control_mode, c.mode);
    // The knob moves a tenth of the way each frame.
    const float first = c.knob - (c.knob - c.target) * 0.1f;
    EXPECT_NEAR(walker_.ring.knob_x, first < 518.0f ? first : 518.0f, 1e-3f);
    EXPECT_FLOAT_EQ(walker_.ring.knob_y, 413.0f);
    Release();
    for (int f = 0; f < 300; ++f) RingViewUpdate(&walker_);
    EXPECT_NEAR(walker_.ring.knob_x, c.settles, 1e-3f);
    EXPECT_NEAR(Fov(), FovAt(c.settles), 1);
    EXPECT_EQ(walker_.ring.control_mode, kRingIdle);
  }
  EXPECT_EQ(FovAt(118.0f), 8192) << "45 degrees";
  EXPECT_EQ(FovAt(518.0f), 1638) << "9 degrees";
}

// The knob is an 84 x 64 box hanging from (knob x - 42, 413): grabbed, it
// follows the touch; released after a drag the mode says so once.
TEST_F(RingViewTest, TheKnobIsGrabbedOnlyInItsBoxAndFollowsTheDrag) {
  Ring(true);
  SoundLogClear();
  RingFrame(true, 130, 420);
  EXPECT_EQ(walker_.ring.control_mode, kRingKnobGrabbed);
  RingFrame(false, 130, 420);
  EXPECT_EQ(walker_.ring.control_mode, kRingKnobDragged);
  EXPECT_EQ(Plays(0x505), 1u);
  RingFrame(false, 318, 420);
  EXPECT_FLOAT_EQ(walker_.ring.knob_x, 318.0f);
  EXPECT_FLOAT_EQ(walker_.ring.zoom_target, 318.0f);
  EXPECT_EQ(Fov(), FovAt(318.0f)) << "27 degrees";
  Release();
  RingViewUpdate(&walker_);
  EXPECT_EQ(walker_.ring.control_mode, kRingKnobReleased);
  RingViewUpdate(&walker_);
  EXPECT_EQ(walker_.ring.control_mode, kRingIdle);

  struct Case {
    const char* name;
    float x, y;
    uint8_t pressed_mode, held_mode;
  };
  // The knob at 118: its box spans x 76 to 160 and y 413 to 477.
  const Case cases[] = {
      {"in the box", 150, 470, kRingKnobGrabbed, kRingKnobDragged},
      {"right of the box", 165, 420, kRingBarTapped, kRingIdle},
      // Above the box the bar is tapped at the knob's own place: the knob
      // has reached its target, but the touch is still not on it.
      {"over the knob, above its box", 118, 405, kRingBarTapped, kRingIdle},
      // The zoom-out button reaches into the box: at notch 0 the knob is
      // already where the button sends it, and the held touch takes it.
      {"zoom-out over the knob at notch 0", 80, 420, kRingZoomOut, kRingKnobGrabbed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ring(true);
    RingFrame(true, c.x, c.y);
    EXPECT_EQ(walker_.ring.control_mode, c.pressed_mode);
    RingFrame(false, c.x, c.y);
    EXPECT_EQ(walker_.ring.control_mode, c.held_mode);
    Release();
    RingViewUpdate(&walker_);
  }
}

// With the touch panel off the walker turns round the ring toward the
// target in eighteenths of the angle between, one a frame for 17 frames.
TEST_F(RingViewTest, WithoutTheTouchPanelTheRingTurnsTowardTheTargetInEighteenths) {
  Ring(false);
  ASSERT_NEAR(walker_.task.position.x, 1.5f, 1e-4f);  // first angle 0
  EnemyWork* e = reinterpret_cast<EnemyWork*>(CreateTask(kGroupEnemies, 0));
  ASSERT_NE(e, nullptr);
  e->task.position = {0.0f, 0.0f, 10.0f};  // at 90 degrees
  e->life = 10;
  StageEnemyList()->count = 1;
  auto at_degrees = [&](float degrees) {
    const float a = degrees * static_cast<float>(M_PI) / 180.0f;
    EXPECT_NEAR(walker_.task.position.x, cosf(a) * 1.5f, 1e-3f) << degrees;
    EXPECT_NEAR(walker_.task.position.z, sinf(a) * 1.5f, 1e-3f) << degrees;
  };
  RingViewUpdate(&walker_);
  EXPECT_EQ(walker_.ring.target, e);
  EXPECT_EQ(walker_.ring.control_mode, kRingIdle);
  at_degrees(5.0f);
  for (int f = 1; f < 17; ++f) RingViewUpdate(&walker_);
  at_degrees(85.0f);
  RingViewUpdate(&walker_);  // the move's end: no step
  at_degrees(85.0f);
  RingViewUpdate(&walker_);  // a new move over the 5 degrees left
  at_degrees(85.0f + 5.0f / 18.0f);
}

// A touch on the map turns the ring stage's walker: out of the camera's
// view it walks round the ring toward the touch in eighteenths of the
// angle; in view it drags, the walker standing where the ring meets the
// line to the touch and looking at it.
TEST_F(RingViewTest, ATouchOnTheMapMovesTheWalkerRoundTheRing) {
  Ring(true);
  walker_.view[5] = 1.0f;    // touch_in_limit_distance
  walker_.view[6] = 100.0f;  // touch_out_limit_distance
  ASSERT_NEAR(walker_.task.position.x, 1.5f, 1e-4f);
  auto at_degrees = [&](float degrees) {
    const float a = degrees * static_cast<float>(M_PI) / 180.0f;
    EXPECT_NEAR(walker_.task.position.x, cosf(a) * 1.5f, 1e-3f) << degrees;
    EXPECT_NEAR(walker_.task.position.z, sinf(a) * 1.5f, 1e-3f) << degrees;
  };
  // (300, 140) is the ground point (0, -20), behind the eye: 90 degrees
  // the other way round the ring.
  SoundLogClear();
  RingFrame(true, 300, 140);
  EXPECT_EQ(walker_.view_drag, 0);
  EXPECT_EQ(Plays(0x504), 1u);
  at_degrees(-5.0f);
  for (int f = 1; f < 17; ++f) RingFrame(false, 300, 140);
  at_degrees(-85.0f);
  EXPECT_EQ(walker_.touch_used, 1);
  Release();
  for (int f = 0; f < 5; ++f) RingViewUpdate(&walker_);
  at_degrees(-85.0f);

  // (300, 260) is (0, 20), ahead of the eye from the ring's start: a drag.
  Ring(true);
  walker_.view[5] = 1.0f;
  walker_.view[6] = 100.0f;
  SoundLogClear();
  RingFrame(true, 300, 260);
  EXPECT_EQ(walker_.view_drag, 1);
  EXPECT_EQ(Plays(0x505), 1u);
  at_degrees(0.0f);
  // Held at (220, 215), the point (-20, 5).
  RingFrame(false, 220, 215);
  const float n = sqrtf(20.0f * 20.0f + 5.0f * 5.0f);
  EXPECT_NEAR(walker_.task.position.x, -20.0f / n * 1.5f, 1e-4f);
  EXPECT_NEAR(walker_.task.position.z, 5.0f / n * 1.5f, 1e-4f);
  const float lx = -20.0f - walker_.task.position.x, lz = 5.0f - walker_.task.position.z;
  const float ln = sqrtf(lx * lx + lz * lz);
  EXPECT_NEAR(walker_.look_target.x, lx / ln, 1e-4f);
  EXPECT_NEAR(walker_.look_target.z, lz / ln, 1e-4f);
  Release();
  RingViewUpdate(&walker_);
  EXPECT_EQ(walker_.view_drag, 0);
}

// Facing the target, the automatic zoom widens the view a tenth at a time
// until the aim point lies in the frame but outside its middle, and the
// slider's target takes that step.
TEST_F(RingViewTest, FacingTheTargetTheAutomaticZoomStopsWhereTheAimLeavesTheMiddle) {
  struct Case {
    const char* name;
    float aim_y;  // 98.5 units ahead of the eye
    float target;
  };
  const Case cases[] = {
      {"stops at 0.5", 12.0f, 318.0f},
      {"stops at 0.7", 20.0f, 238.0f},
      {"stops at 0.9", 25.0f, 158.0f},
      {"always in the middle: up to 1.0", 0.0f, 118.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ring(false);
    // The walker on the ring at 90 degrees, its eye looking along +z.
    walker_.task.position = {0.0f, 0.0f, 1.5f};
    walker_.direction = {0.0f, 0.0f, 1.0f};
    EnemyWork* e = reinterpret_cast<EnemyWork*>(CreateTask(kGroupEnemies, 0));
    ASSERT_NE(e, nullptr);
    e->task.position = {0.0f, c.aim_y, 100.0f};
    e->life = 10;
    StageEnemyList()->count = 1;
    walker_.ring.target = nullptr;
    RingViewUpdate(&walker_);
    EXPECT_EQ(walker_.ring.control_mode, kRingAutoZoomDone);
    EXPECT_NEAR(walker_.ring.zoom_target, c.target, 1e-3f);
    for (int f = 0; f < 300; ++f) RingViewUpdate(&walker_);
    EXPECT_NEAR(walker_.ring.knob_x, c.target, 1e-3f) << "no second zoom while facing it";
  }
}

// Walking toward the targets by itself: the nearest target that no wall
// hides, walked to and locked on from afar, the camera locked on it from
// within its reach (radius x scale + 1).
TEST_F(TouchWalkTest, AutoWalkWalksToTheNearestTargetOrLocksTheCameraWithinReach) {
  CameraObject* camera = CreateGameCamera();
  ASSERT_NE(camera, nullptr);
  struct Case {
    const char* name;
    float x;  // the enemy's, on the z = 0 line
    float scale;
    int32_t target_no;
    bool visible;
    bool walks, locks_camera;
    uint32_t route_count;
  };
  const Case cases[] = {
      {"20 units off: walks there", 20.0f, 1.0f, 0, true, true, false, 2},
      {"at its reach of 2: still walks", 2.0f, 1.0f, 0, true, true, false, 1},
      {"within its reach: the camera locks", 1.5f, 1.0f, 0, true, false, true, 0},
      {"scale 2, reach 3: the camera locks at 2.5", 2.5f, 2.0f, 0, true, false, true, 0},
      {"scale 2: walks from 3", -3.0f, 2.0f, 0, true, true, false, 1},
      {"another target number: nothing", 20.0f, 1.0f, 4, true, false, false, 0},
      {"hidden: nothing", 20.0f, 1.0f, 0, false, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    ClearTaskGroup(kGroupEnemies);
    camera->lock_on_id = -1;
    EnemyWork* e = reinterpret_cast<EnemyWork*>(CreateTask(kGroupEnemies, 0));
    ASSERT_NE(e, nullptr);
    e->id = 7;
    e->life = 10;
    e->avoid_radius = 1.0f;
    e->scale = c.scale;
    e->target_no = c.target_no;
    e->task.visible = c.visible ? 1 : 0;
    e->task.position = {c.x, 0.0f, 0.0f};
    StageEnemyList()->count = 1;
    walker_.touch_lock_id = -1;
    AutoWalkToTarget(&walker_);
    EXPECT_EQ(GetWalkerState(&walker_), c.walks ? kWalkerWalk : kWalkerWait);
    EXPECT_EQ(walker_.touch_lock_id, c.walks ? 7 : -1);
    EXPECT_EQ(walker_.route.count, c.route_count);
    if (c.route_count == 2) {
      EXPECT_NEAR(walker_.route.points[1].x, c.x, 1e-3f);
    }
    EXPECT_EQ(camera->lock_on_id, c.locks_camera ? 7 : -1);
  }
}

// The weapon buttons under the map: a new touch in a player's button
// switches that player between the gun and the launcher, once per latch,
// only while the switch may act.
TEST_F(TouchWalkTest, AWeaponButtonSwitchesItsPlayerOnlyWhenTheSwitchMayAct) {
  struct Case {
    const char* name;
    float x, y;
    bool pressed;
    bool latched, launcher_empty, on_launcher, cooling, endless, second_out;
    uint8_t slot[2];  // current slots after
  };
  const Case cases[] = {
      {"player 1's button", 100, 440, true, false, false, false, false, false, false, {kSlotLauncher, kSlotGun}},
      {"player 2's button", 500, 440, true, false, false, false, false, false, false, {kSlotGun, kSlotLauncher}},
      {"its top left corner", 14, 417, true, false, false, false, false, false, false, {kSlotLauncher, kSlotGun}},
      {"its bottom right corner", 276, 467, true, false, false, false, false, false, false, {kSlotLauncher, kSlotGun}},
      {"right of it", 277, 440, true, false, false, false, false, false, false, {kSlotGun, kSlotGun}},
      {"below it", 100, 468, true, false, false, false, false, false, false, {kSlotGun, kSlotGun}},
      {"player 2's right edge", 627, 440, true, false, false, false, false, false, false, {kSlotGun, kSlotLauncher}},
      {"held, not new", 100, 440, false, false, false, false, false, false, false, {kSlotGun, kSlotGun}},
      {"the latch still set", 100, 440, true, true, false, false, false, false, false, {kSlotGun, kSlotGun}},
      {"no launcher round", 100, 440, true, false, true, false, false, false, false, {kSlotGun, kSlotGun}},
      {"no launcher round, endless rounds", 100, 440, true, false, true, false, false, true, false,
       {kSlotLauncher, kSlotGun}},
      {"back from an empty launcher", 100, 440, true, false, true, true, false, false, false, {kSlotGun, kSlotGun}},
      {"the current weapon cooling down", 100, 440, true, false, false, false, true, false, false,
       {kSlotGun, kSlotGun}},
      {"player 2 not playing", 500, 440, true, false, false, false, false, false, true, {kSlotGun, kSlotGun}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    GetPlayerRecord(1)->flags = c.second_out ? 0 : kPlayerPlaying;
    for (int p = 0; p < 2; ++p) SetupPlayerWeapons(&walker_, CurrentStageWalkParams(), p);
    PlayerWeapons& w = walker_.weapons[0];
    if (c.launcher_empty) w.slots[kSlotLauncher].magazine = w.slots[kSlotLauncher].reserve = 0;
    if (c.on_launcher) SelectWeapon(&walker_, 0, kSlotLauncher);
    if (c.cooling) w.slots[w.current_slot].cool_down_counter = 5;
    walker_.weapon_latch[0] = c.latched ? 1 : 0;
    if (c.endless) BitSetOn(DebugSwitches, 9);
    const uint8_t before = w.current_slot;
    Frame(true, c.pressed, c.x, c.y);
    BitSetOff(DebugSwitches, 9);
    for (int p = 0; p < 2; ++p) EXPECT_EQ(walker_.weapons[p].current_slot, c.slot[p]) << p;
    const bool switched = w.current_slot != before;
    EXPECT_EQ(walker_.weapon_latch[0], switched || c.latched ? 1 : 0);
    if (switched) {
      EXPECT_EQ(w.previous_slot, before);
    }
    EXPECT_EQ(walker_.touch_used, c.pressed ? 1 : 0);
    Frame(false, false, c.x, c.y);
    GetPlayerRecord(1)->flags = kPlayerPlaying;
  }
}

// The stop button ends a walk on a new touch, once per latch.
TEST_F(TouchWalkTest, TheStopButtonEndsAWalkOnANewTouchInsideIt) {
  struct Case {
    const char* name;
    float x, y;
    bool pressed, walking, latched;
    bool stops;
  };
  const Case cases[] = {
      {"in the middle", 320, 440, true, true, false, true},
      {"its top left corner", 287, 408, true, true, false, true},
      {"its bottom right corner", 352, 473, true, true, false, true},
      {"left of it", 286, 440, true, true, false, false},
      {"above it", 320, 407, true, true, false, false},
      {"held, not new", 320, 440, false, true, false, false},
      {"not walking", 320, 440, true, false, false, false},
      {"the latch still set", 320, 440, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.walking) {
      WalkToMapPoint(&walker_, nullptr, 400, 200);
      ASSERT_EQ(GetWalkerState(&walker_), kWalkerWalk);
    }
    walker_.touch_mode = kTouchRouteReleased;
    walker_.stop_latch = c.latched ? 1 : 0;
    walker_.view_drag = 1;
    const uint32_t count = walker_.route.count;
    Frame(true, c.pressed, c.x, c.y);
    EXPECT_EQ(GetWalkerState(&walker_), c.stops || !c.walking ? kWalkerWait : kWalkerWalk);
    EXPECT_EQ(walker_.route.count, c.stops ? 0u : count);
    EXPECT_EQ(walker_.stop_latch, c.stops || c.latched ? 1 : 0);
    // A touch off the map ends a released route's drawing, not its walk.
    EXPECT_EQ(walker_.touch_mode, c.stops ? kTouchIdle : kTouchRouteReleased);
    EXPECT_EQ(walker_.view_drag, c.stops ? 0 : 1);
    Frame(false, false, c.x, c.y);
  }
}

}  // namespace
