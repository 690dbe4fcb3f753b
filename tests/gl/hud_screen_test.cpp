// The HUD and the touch-panel monitor drawn through the scene render on the
// demo art, read back as pixels: the timer's colour at its threshold, the
// HUD regions of one and of two players, the stage map with the player
// marker. HUD_SHOT_DIR, when set, receives the pictures as PNG files.
#include "tests/gl/window_pixels.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "effect/hud.h"
#include "effect/overlay_links.h"
#include "effect/script_sprite.h"
#include "effect/sprite_anim.h"
#include "effect/world_icon.h"
#include "framework/data_root.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_walker.h"
#include "framework/screenshot.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/draw2d.h"
#include "render/scene_render.h"
#include "render/text_buffer.h"
#include "render/credit_queue.h"
#include "render/texture_list.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"
#include "tests/test_walker.h"

namespace {

// Pixels that differ from the background (black) in the region.
int Lit(const Pixels& p, int x0, int y0, int x1, int y1) { return p.Bright(x0, y0, x1, y1, 60); }

void Save(const Pixels& p, const char* name) { SaveWindowShot(p, "HUD_SHOT_DIR", name); }

constexpr int kGame = 640;  // monitor 0 is the window's right half

class HudScreenTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    DataRootSet(DINO_DEMO_ROOT);
    static bool lists = false;
    if (!lists) {
      LoadStaticTextureList("lua/texture/texture_list_static.lua");
      LoadTextureList("lua/texture/texture_list_game_common.lua");
      LoadTextureList("lua/texture/stage/texture_list_jungle_a_01.lua");
      lists = true;
    }
    StageDataInit();
    ResetTaskSystem();
    ClearTestWalker();
    OverlayLinksClear();
    ClearTextBuffers();
    ClearCreditQueue();
    StageContextBind(StageProgressCurrentStage, nullptr);
    gGameWork.stage_progress.current_stage = 10;
    gGameWork.current_phase = kPhaseGamePlay;
    gGameWork.in_game = 1;
    SetScreenFadeColor(0, 0);
    SetScreenFadeColor(0, 1);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      StageContextBind(nullptr, nullptr);
      ResetTaskSystem();
      DataRootSet(kDefaultDataRoot);
    }
    GlTest::TearDown();
  }
  static void Join(int p) {
    PlayerRecord& r = gGameWork.player[p];
    r.flags |= kPlayerPlaying;
    r.entry_state = 3;
    r.lives = 3;
    // The gun of the player's choice with 6 of 8 rounds loaded and 24 in
    // reserve.
    WeaponSlot& gun = TestWalker()->weapons[p].slots[kSlotGun];
    gun = WeaponSlot{};
    gun.weapon = static_cast<uint8_t>(p);
    gun.magazine = 6;
    gun.magazine_size = 8;
    gun.rounds_ready = gun.rounds_per_pump = 1;
    gun.ready_frames = 10;
    gun.reserve = 24;
  }
  // The HUD and the map made and run for a few frames, then one render.
  static Pixels Frame(int updates) {
    if (!GetGameHud()) {
      CreateTask(kGroupSceneTasks, 4);
      CreateTask(kGroupSceneTasks, 5);
    }
    for (int i = 0; i < updates; ++i) UpdateTaskGroup(kGroupSceneTasks);
    SceneRender();
    return ReadWindow();
  }
};

TEST_F(HudScreenTest, TimerTurnsRedAtThirtySeconds) {
  Join(0);
  struct Case {
    const char* name;
    uint32_t frames;
    bool red;
  };
  const Case cases[] = {{"0:31", 31 * 60, false}, {"0:30", 30 * 60 + 50, true}, {"0:05", 5 * 60, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gGameWork.play.head.time_left = c.frames;
    Pixels p = Frame(3);
    // The seconds' digits: at half size from x 312, grown towards 304 and 348.
    float r = p.Mean(0, kGame + 312, 20, kGame + 360, 50), g = p.Mean(1, kGame + 312, 20, kGame + 360, 50);
    if (c.red) {
      EXPECT_GT(r, g + 10) << r << " " << g;
    } else {
      EXPECT_GT(g, r + 10) << r << " " << g;
    }
    if (c.frames == 5 * 60) Save(p, "hud_timer_red.png");
  }
}

TEST_F(HudScreenTest, OneAndTwoPlayersShowRoundsLivesTimerAndTheMap) {
  gGameWork.play.head.time_left = 75 * 60;
  struct Region {
    const char* name;
    int x0, y0, x1, y1;
    bool two_players_only;
  };
  const Region regions[] = {
      {"player 1 rounds", kGame + 12, 330, kGame + 140, 380, false},
      {"player 1 lives", kGame + 16, 18, kGame + 120, 46, false},
      {"timer", kGame + 276, 16, kGame + 360, 56, false},
      {"player 1 ammo count", kGame + 12, 391, kGame + 100, 451, false},
      {"player 2 rounds", kGame + 500, 330, kGame + 628, 380, true},
      {"player 2 lives", kGame + 520, 18, kGame + 624, 46, true},
      {"stage map", 110, 50, 530, 360, false},
  };
  for (int players = 1; players <= 2; ++players) {
    SCOPED_TRACE(players);
    Join(players - 1);
    Pixels p = Frame(3);
    Save(p, players == 1 ? "hud_one_player.png" : "hud_two_players.png");
    for (const Region& r : regions) {
      SCOPED_TRACE(r.name);
      int lit = Lit(p, r.x0, r.y0, r.x1, r.y1);
      if (r.two_players_only && players == 1) {
        EXPECT_EQ(lit, 0);
      } else {
        EXPECT_GT(lit, 50);
      }
    }
  }
  // The player marker sits 12 pixels above the walker's map point.
  float mx = StageToMapX(0), my = StageToMapY(0) - 12;
  Pixels p = Frame(1);
  EXPECT_GT(p.Mean(0, static_cast<int>(mx) - 3, static_cast<int>(my) - 3, static_cast<int>(mx) + 3,
                   static_cast<int>(my) + 3),
            150.0f);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The touch-panel map draws the walker's own route: dots from the player's
// marker to the route point being walked, in the map positions the route
// keeps, and the cursor at its end.
TEST_F(HudScreenTest, TheWalkersRouteShowsAsDotsOnTheMap) {
  Join(0);
  PlayerWalker* w = TestWalker();
  const float mx = StageToMapX(0), my = StageToMapY(0);
  w->route.count = 2;
  w->route.index = 1;
  w->route.points[0] = RoutePoint{0, 0, 0, 1, static_cast<int16_t>(mx), static_cast<int16_t>(my)};
  w->route.points[1] = RoutePoint{60, 0, 0, 1, static_cast<int16_t>(mx + 120), static_cast<int16_t>(my)};
  struct Case {
    const char* name;
    int32_t shown;
  };
  float mean[2] = {};
  for (const Case& c : {Case{"hidden", 0}, Case{"shown", 1}}) {
    SCOPED_TRACE(c.name);
    w->route_shown = c.shown;
    Pixels p = Frame(1);
    // Halfway along, below the player marker and above the cursor.
    mean[c.shown] = p.Mean(1, static_cast<int>(mx) + 55, static_cast<int>(my) - 4, static_cast<int>(mx) + 65,
                           static_cast<int>(my) + 4);
    if (c.shown) Save(p, "hud_route.png");
  }
  EXPECT_GT(mean[1], mean[0] + 40.0f) << mean[0] << " " << mean[1];
}

// A vital kill's flourish: the panel the spawner chose (texture 100, cell
// 0) is drawn in its place on the game monitor, with light letters on a
// dark plate, so its flashing tints leave it readable.
TEST_F(HudScreenTest, TheVitalKillPanelHasLightLettersOnADarkPlate) {
  Join(0);
  Frame(1);
  ClearEffectSprites();
  StartEffectSpawnerVariant(0, 0);
  // The panel grows in from frame 8 to 13 and flashes until frame 41; the
  // glow over it has nearly faded by frame 36.
  for (int f = 0; f < 36; ++f) UpdateEffectSpawners();
  const SpriteAnimator* panel = nullptr;
  for (int i = 0; i < kEffectSprites; ++i) {
    const SpriteAnimator* a = GetEffectSprite(i);
    if (a->active && a->desc->owner_words[1] == 100 && a->cell == 0) panel = a;
  }
  ASSERT_NE(panel, nullptr) << "the flourish's panel";
  const int px = kGame + static_cast<int>(panel->x), py = static_cast<int>(panel->y);
  Pixels p = Frame(0);
  Save(p, "vital_kill_panel.png");
  // The plate shows in the gap between the caption's two words (about 176
  // to 186 pixels in); the letters fill the inside of the 320 x 60 panel.
  int light = 0, all = 0;
  for (int y = py + 8; y < py + 52; ++y)
    for (int x = px + 8; x < px + 312; ++x) {
      const uint8_t* c = p.At(x, y);
      light += c[0] + c[1] + c[2] > 3 * 200;
      ++all;
    }
  const float plate = (p.Mean(0, px + 176, py + 12, px + 186, py + 48) + p.Mean(1, px + 176, py + 12, px + 186, py + 48) +
                       p.Mean(2, px + 176, py + 12, px + 186, py + 48)) / 3.0f;
  EXPECT_LT(plate, 110.0f) << "the plate is dark";
  EXPECT_GT(light, all / 20) << "the letters are light";
  ClearEffectSprites();
}

}  // namespace
