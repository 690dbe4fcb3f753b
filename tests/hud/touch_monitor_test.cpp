// The touch-panel monitor: route dots, the view fan's rays, the dinosaur
// markers (a bounded scan, 32 entries, depth order) and the player marker's
// firing animation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cabinet/touch_panel.h"
#include "effect/touch_monitor.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_work.h"
#include "framework/enemy_param.h"
#include "framework/game_param.h"
#include "framework/player_walker.h"
#include "render/camera_object.h"
#include "render/draw2d.h"
#include "tests/hud/hud_fixture.h"
#include "tests/test_walker.h"

namespace {

class TouchMonitorTest : public OverlayTest {
 protected:
  // The normal stage with n placement rows.
  void Placements(int n) {
    std::string rows;
    for (int i = 0; i < n; ++i) {
      rows += "  { " + std::to_string(i) + ", 0, 5, 0, 0, 0, 0, 0, \"ai\"";
      for (int c = 10; c <= 27; ++c) rows += ", 0";
      rows += " },\n";
    }
    root_.Write("lua/stage/normal/enemy_param.lua", "enemy_param = {\n" + rows + "  { END_OF_LIST },\n}\n");
    StageDataInit();
  }
  TaskObject* MakeMap() {
    TaskObject* o = CreateTask(kGroupSceneTasks, 5);
    o->update(o);
    return o;
  }
  // An enemy of the walker's target group at stage z.
  static EnemyWork* Enemy(uint32_t id, float z) {
    EnemyWork* e = reinterpret_cast<EnemyWork*>(CreateTask(kGroupEnemies, 0));
    if (!e) return nullptr;
    e->task.visible = 1;
    e->task.position.z = z;
    e->id = static_cast<int32_t>(id);
    e->target_no = 1;
    return e;
  }
};

TEST_F(TouchMonitorTest, RouteDotsEvery4AndAHalfPixels) {
  struct Case {
    const char* name;
    float x1, y1;
    uint32_t dots;
  };
  const Case cases[] = {{"45 pixels", 45, 0, 11},  {"diagonal 45", 27, 36, 11}, {"4.4 pixels", 4.4f, 0, 1},
                        {"none", 0, 0, 1},         {"9 pixels", 0, 9, 3},       {"NaN end", NAN, 0, 1},
                        {"far off", 1e30f, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float out[16][2];
    uint32_t n = RouteSegmentDots(10, 20, 10 + c.x1, 20 + c.y1, out, 16);
    ASSERT_EQ(n, c.dots);
    EXPECT_EQ(out[0][0], 10.0f);
    EXPECT_EQ(out[0][1], 20.0f);
    if (n == 11) {
      float step = std::hypot(out[1][0] - out[0][0], out[1][1] - out[0][1]);
      EXPECT_NEAR(step, 45.0f / 11.0f, 1e-4f);
      EXPECT_NEAR(std::hypot(out[10][0] - 10, out[10][1] - 20), 450.0f / 11.0f, 1e-3f);
    }
  }
}

TEST_F(TouchMonitorTest, ViewFanHasAFifthOfTheFieldOfViewPlusOneRays) {
  const float fovs[] = {80.0f, 84.9f, 85.0f, 0.0f, 4.0f, -10.0f, NAN, 1e9f};
  const uint32_t rays[] = {17, 17, 18, 1, 1, 1, 1, 73};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(fovs[i]);
    EXPECT_EQ(ViewFanRays(fovs[i]), rays[i]);
  }
}

TEST_F(TouchMonitorTest, AMapWithoutASizeShowsEverythingAtItsCentre) {
  CommonStageParam* p = GetCommonStageParam();
  const CommonStageParam saved = *p;
  p->disp_stage_x = 100, p->disp_stage_y = 40, p->disp_stage_width = 440, p->disp_stage_height = 330;
  struct Case {
    float map_w, map_h, x, z, mx, my;
  };
  const Case cases[] = {{240, 180, 60, -45, 430, 122.5f}, {0, 180, 60, -45, 320, 122.5f},
                        {240, 0, 60, -45, 430, 205},      {-5, -1, 1e6f, 1e6f, 320, 205}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.map_w << " x " << c.map_h);
    p->stage_map_width = c.map_w;
    p->stage_map_height = c.map_h;
    EXPECT_FLOAT_EQ(StageToMapX(c.x), c.mx);
    EXPECT_FLOAT_EQ(StageToMapY(c.z), c.my);
  }
  *p = saved;
}

TEST_F(TouchMonitorTest, MarkersAreDepthSortedSoTheFarOneIsDrawnFirst) {
  MapEnemyMarker m[kMapEnemyMarkers] = {};
  const uint32_t depths[] = {900, 100, 10500, 500, 300};
  for (int i = 0; i < 5; ++i) {
    m[i * 2].used = 1;  // used entries with holes between them
    m[i * 2].depth = depths[i];
    m[i * 2].enemy_id = static_cast<uint32_t>(i);
  }
  SortMapEnemyMarkers(m, kMapEnemyMarkers);
  std::string order;
  for (const MapEnemyMarker& e : m)
    if (e.used) order += std::to_string(e.depth) + " ";
  // Higher on the map (smaller key) first, under the nearer ones; the
  // flyer's key carries 10000 and comes last.
  EXPECT_EQ(order, "100 300 500 900 10500 ");
}

TEST_F(TouchMonitorTest, TheScanIsBoundedAndTheMarkersToThirtyTwo) {
  SetTestWalkerTarget(1);
  Placements(300);  // a file count past the pool
  EXPECT_EQ(StageEnemyCount(), 300u);
  EXPECT_EQ(OverlayEnemyScanCount(), 128u);
  TaskObject* map = MakeMap();
  for (uint32_t i = 0; i < 40; ++i) ASSERT_NE(Enemy(100 + i, static_cast<float>(40 - i)), nullptr);
  map->update(map);
  int used = 0;
  float last = -1e9f;
  bool sorted = true;
  for (int i = 0; i < kMapEnemyMarkers; ++i) {
    const MapEnemyMarker* m = GetMapEnemyMarker(i);
    used += m->used;
    sorted = sorted && static_cast<float>(m->depth) >= last;
    last = static_cast<float>(m->depth);
  }
  EXPECT_EQ(used, 32);
  EXPECT_TRUE(sorted);
  // The 33rd enemy on has no map entry; the first 32 keep theirs when the
  // walker's target moves on, until they die.
  EnemyWork* first = reinterpret_cast<EnemyWork*>(TaskGroupObject(kGroupEnemies, 0));
  EXPECT_EQ(EnemyGetMarkerFlag(first), 1);
  EXPECT_EQ(EnemyGetMarkerFlag(reinterpret_cast<EnemyWork*>(TaskGroupObject(kGroupEnemies, 35))), 0);
  SetTestWalkerTarget(2);
  map->update(map);
  used = 0;
  for (int i = 0; i < kMapEnemyMarkers; ++i) used += GetMapEnemyMarker(i)->used;
  EXPECT_EQ(used, 32);
  EnemySetMarkerFlag(first, 1);
  first->task.group_byte2 = 7;  // dying
  map->update(map);
  used = 0;
  for (int i = 0; i < kMapEnemyMarkers; ++i) used += GetMapEnemyMarker(i)->used;
  EXPECT_EQ(used, 31);
  EXPECT_EQ(MapEnemyMarkerTimer(0), 20u);
  EXPECT_EQ(EnemyGetMarkerFlag(first), 0);
}

TEST_F(TouchMonitorTest, APlayerShotPlaysTheFiringAnimationFor24Frames) {
  struct Case {
    const char* name;
    uint8_t walker_state;
    uint8_t mode_after;
  };
  const Case cases[] = {{"standing", 0, 0}, {"walking", 1, 1}, {"down", 4, 0}, {"hit", 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    OverlayLinksClear();
    TaskObject* map = MakeMap();
    ClearTestWalker();
    TestWalker()->task.group_byte2 = c.walker_state;
    map->update(map);
    Weapons(1)->flags = kWeaponFired;
    map->update(map);
    Weapons(1)->flags = 0;
    for (int i = 1; i < 23; ++i) {  // the shot's own update is the first of 24
      map->update(map);
      ASSERT_EQ(GetMapPlayerMarker()->mode, 2) << "frame " << i;
    }
    map->update(map);
    EXPECT_EQ(GetMapPlayerMarker()->mode, c.mode_after);
  }
}

// The map takes the walker's events: the stop button's latch lights the
// walk button for 60 frames and is then taken, so that the next walk can be
// stopped; a weapon switch flashes that player's panel; a first touch ends
// the hint; an end button of the ring view's slider leaves a ripple there;
// an accepted tap flashes at the touch for 40 frames and is taken.
TEST_F(TouchMonitorTest, TheWalkersEventsLightTheButtonsAndPanels) {
  TaskObject* map = MakeMap();
  const TouchMapWork* t = SceneTaskWork<TouchMapWork>(map);
  PlayerWalker* w = TestWalker();
  TouchInput* touch = const_cast<TouchInput*>(GetTouchInput());
  touch->screen_x = 210;
  touch->screen_y = 150;
  w->stop_latch = 1;
  w->weapon_latch[1] = 1;
  w->ring.control_mode = 14;
  w->accepted_touch = 1;
  map->update(map);
  w->ring.control_mode = 0;
  touch->screen_x = touch->screen_y = 0;
  EXPECT_EQ(w->accepted_touch, 0) << "taken";
  EXPECT_EQ(t->flash_x, 210.0f);
  EXPECT_EQ(t->flash_y, 150.0f);
  EXPECT_EQ(t->flash_timer, 39u) << "40, less this frame's step";
  EXPECT_EQ(t->walk_glow, 60u);
  EXPECT_EQ(t->panel_flash[1].counter, 40u);
  EXPECT_EQ(t->panel_flash[0].counter, 0u);
  EXPECT_EQ(t->touched, 0u);
  ASSERT_TRUE(GetTouchRipple(0)->used);
  EXPECT_EQ(GetTouchRipple(0)->x, 567.0f);
  EXPECT_FALSE(GetTouchRipple(1)->used);
  for (int i = 1; i < 60; ++i) map->update(map);
  EXPECT_EQ(w->stop_latch, 1) << "still glowing";
  map->update(map);
  EXPECT_EQ(w->stop_latch, 0) << "taken when the glow has run";
  EXPECT_EQ(t->flash_timer, 0u);
  w->touch_used = 1;
  map->update(map);
  EXPECT_EQ(t->touched, 1u);
}

// In the play demo the player marker walks while the game camera walks
// ahead (its state byte 3), whatever the walker's own state says.
TEST_F(TouchMonitorTest, InThePlayDemoTheGameCameraSaysWhetherTheMarkerWalks) {
  struct Case {
    const char* name;
    bool camera;
    uint8_t camera_state, walker_state;
    uint8_t mode;
  };
  const Case cases[] = {{"camera walks ahead", true, kCameraModeAhead, 0, 1},
                        {"camera follows", true, kCameraModeFollow, 1, 0},
                        {"no game camera", false, 0, 1, 0}};
  const uint32_t phase = gGameWork.current_phase;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    OverlayLinksClear();
    gGameWork.current_phase = kPhasePlayDemo;
    if (c.camera) CreateGameCamera()->task.group_byte2 = c.camera_state;
    TaskObject* map = MakeMap();
    ClearTestWalker();
    TestWalker()->task.group_byte2 = c.walker_state;
    map->update(map);
    EXPECT_EQ(GetMapPlayerMarker()->mode, c.mode);
  }
  gGameWork.current_phase = phase;
}

}  // namespace
