// The touch-panel monitor: route dots, the view fan's rays, the dinosaur
// markers (a bounded scan, 32 entries, depth order, their texture numbers
// and the demo art under them) and the player marker's firing animation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "cabinet/touch_panel.h"
#include "effect/overlay_links.h"
#include "effect/touch_monitor.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_spawn.h"
#include "enemy/enemy_work.h"
#include "framework/data_root.h"
#include "framework/datafile.h"
#include "framework/enemy_param.h"
#include "framework/game_param.h"
#include "framework/lua_runner.h"
#include "framework/param_reader.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "render/camera_object.h"
#include "render/draw2d.h"
#include "render/scene_render.h"
#include "render/texture_list.h"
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

// The map's fan spans the walker's camera's view angle, the full angle across
// the view, not its record's vertical field of view (80 / (4/3) = 60).
TEST_F(TouchMonitorTest, TheViewFanSpansTheCamerasViewAngle) {
  struct Case {
    const char* name;
    bool game_camera, linked;
    float fov;
  };
  const Case cases[] = {{"the walker's camera", true, true, 80.0f},
                        {"the game camera, unlinked", true, false, 80.0f},
                        {"no camera: the default record", false, false, 80.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    OverlayLinksClear();
    ClearTestWalker();
    TestWalker()->view[kWalkerViewAngle] = 80.0f;
    if (c.game_camera) {
      CameraObject* camera = CreateGameCamera();
      ASSERT_NE(camera, nullptr);
      ASSERT_EQ(camera->record.data.fov, CameraFovOf(80.0f));
      SetCamera(&camera->record);
      if (c.linked) TestWalker()->task.link = &camera->task;
    }
    EXPECT_NEAR(OverlayCameraFovDeg(), c.fov, 0.01f);
    if (c.game_camera) {
      EXPECT_EQ(ViewFanRays(OverlayCameraFovDeg()), 17u) << "yaw - 40 to yaw + 40";
    }
    TestWalker()->task.link = nullptr;
    SetCamera(nullptr);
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

// The static textures the play screens draw under fixed numbers.
struct FixedRange {
  const char* name;
  int32_t first, last;
};
const FixedRange kFixedStatics[] = {
    {"HUD frame and cursor", 1, 2},        {"target markers' diamonds, flash and label bars", 614, 618},
    {"world icons", 800, 803},             {"player marker's sets", 1100, 1127},
    {"menu bands", 2000, 2000},            {"join-in panels", 3000, 3002},
    {"overlay labels", 4000, 4000},
};

// Every facing of every species' two sets names a texture of its own: none
// lands on a fixed texture or on another set's number, and the king shows
// the Tyrannosaurus's sets.
TEST(MapEnemyMarkerTexture, EverySetHasNumbersOfItsOwnAndTheKingShowsTheTyrannosaurus) {
  std::map<int32_t, std::string> taken;
  for (uint32_t species = 0; species <= kSpeciesKingTRex; ++species)
    for (int moving = 0; moving < 2; ++moving)
      for (uint32_t d = 0; d < 8; ++d) {
        const std::string what = "species " + std::to_string(species) + (moving ? " moving" : " standing") +
                                 " facing " + std::to_string(d);
        SCOPED_TRACE(what);
        const int32_t n = MapEnemyMarkerTexture(species, d, moving != 0);
        for (const FixedRange& f : kFixedStatics) EXPECT_FALSE(n >= f.first && n <= f.last) << n << " " << f.name;
        if (species == kSpeciesKingTRex) {
          EXPECT_EQ(n, MapEnemyMarkerTexture(kEnemyTRex, d, moving != 0));
          continue;
        }
        auto at = taken.emplace(n, what);
        EXPECT_TRUE(at.second) << n << " is also " << at.first->second;
      }
}

// The sets keep the formula's numbers and order, (species x 100 + 100) - d
// + 7 standing or + 17 moving, except the two moved ones.
TEST(MapEnemyMarkerTexture, NumbersByFacing) {
  struct Case {
    uint32_t species, d;
    bool moving;
    int32_t number;
  };
  const Case cases[] = {
      {kEnemyTRex, 0, false, 107},     {kEnemyTRex, 7, true, 110},      {kEnemyVeloci, 0, false, 607},
      {kEnemyVeloci, 7, false, 600},   {kEnemyVeloci, 0, true, 1517},   {kEnemyVeloci, 7, true, 1510},
      {kEnemyAnkylo, 0, false, 1607},  {kEnemyAnkylo, 4, false, 1603},  {kEnemyAnkylo, 3, true, 814},
      {kEnemyParasauro, 0, true, 1017}, {kSpeciesKingTRex, 2, true, 115}, {kSpeciesKingTRex, 5, false, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.species) + (c.moving ? " moving " : " standing ") + std::to_string(c.d));
    EXPECT_EQ(MapEnemyMarkerTexture(c.species, c.d, c.moving), c.number);
  }
}

// The demo data: every marker texture the species placed on the demo stages
// can show is in the static texture list, and the row the loader takes for
// it (the first of its number) is that species' marker strip for that set
// and facing, not a briefing or HUD image. The strip has the proportions of
// the sheet the drawing addresses its cells in (1024 x 128 standing,
// 1024 x 256 moving), or the cells would cut the markers apart.
class MapEnemyMarkerArt : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(DataRootSet(DINO_DEMO_ROOT)); }
  void TearDown() override {
    if (L_) LuaStateClose(&L_);
    StageDataRelease();
    DataRootSet(kDefaultDataRoot);
  }
  lua_State* L_ = nullptr;
};

TEST_F(MapEnemyMarkerArt, EveryMarkerOfThePlacedSpeciesIsItsOwnStripInTheStaticList) {
  StageDataInit();
  std::set<uint32_t> species;
  for (uint32_t s = 0; s < StageCount(); ++s) {
    const StageRecord* r = StageRecordAt(s);
    for (uint32_t i = 0; i < r->enemies.count; ++i)
      species.insert(static_cast<uint32_t>(EnemySpeciesIndex(r->enemies.rows[i].kind, r->enemies.rows[i].sub_kind)));
  }
  StageDataRelease();
  std::map<int32_t, std::string> files;  // first row of each number
  char full[256];
  ASSERT_TRUE(DataPath(full, sizeof full, "lua/texture/texture_list_static.lua"));
  ASSERT_EQ(LuaRunFile(&L_, full), 0);
  for (int row = 0;; ++row) {
    char number[256] = "", file[256] = "";
    LuaReadCellString(L_, number, sizeof number, "texture_list", row, 0);
    ASSERT_NE(number[0], '\0') << "no end row";
    if (std::string(number) == "end") break;
    LuaReadCellString(L_, file, sizeof file, "texture_list", row, 1);
    files.emplace(static_cast<int32_t>(TextureNumberOf(number)), file);
  }
  // The Velociraptor and the Ankylosaurus, whose sets moved, are among them.
  EXPECT_EQ(species.count(kEnemyVeloci), 1u);
  EXPECT_EQ(species.count(kEnemyAnkylo), 1u);
  for (uint32_t s : species) {
    ASSERT_LE(s, static_cast<uint32_t>(kSpeciesKingTRex));
    const uint32_t art = s == kSpeciesKingTRex ? static_cast<uint32_t>(kEnemyTRex) : s;
    for (int moving = 0; moving < 2; ++moving)
      for (uint32_t d = 0; d < 8; ++d) {
        const int32_t n = MapEnemyMarkerTexture(s, d, moving != 0);
        SCOPED_TRACE("species " + std::to_string(s) + " texture " + std::to_string(n));
        auto f = files.find(n);
        ASSERT_NE(f, files.end());
        EXPECT_EQ(f->second, "texture/static/map_dino_" + std::to_string(art) + "_" + std::to_string(moving) + "_" +
                                 std::to_string(d) + ".dds");
        uint32_t size = 0;
        auto* dds = static_cast<uint8_t*>(DataFileLoad(f->second.c_str(), &size));
        ASSERT_NE(dds, nullptr);
        uint32_t height = 0, width = 0;  // the DDS header's
        if (size >= 20) {
          memcpy(&height, dds + 12, 4);
          memcpy(&width, dds + 16, 4);
        }
        MemFree(dds);
        EXPECT_GT(width, 0u);
        EXPECT_EQ(width * (moving ? 256u : 128u), height * 1024u) << width << " x " << height;
      }
  }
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
