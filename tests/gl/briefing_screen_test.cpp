// The target briefing and the bonus start's fade overlay drawn through the
// scene render on the demo art and read back: the briefing's name, panels,
// markers and icons where it draws them, over a stage that still shows
// through; the overlay darkening monitor 0 only. BRIEFING_SHOT_DIR, when
// set, receives the pictures as PNG files.
#include "tests/gl/window_pixels.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "effect/target_marker.h"
#include "framework/data_root.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "framework/weapon.h"
#include "render/scene_render.h"
#include "render/text_buffer.h"
#include "render/texture_list.h"
#include "screen/bonus_stage_start.h"
#include "screen/target_briefing.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"
#include "tools/lib/briefing_art.h"

namespace {

constexpr int kGame = 640;  // monitor 0 is the window's right half
constexpr uint32_t kStageGrey = 0x608060FFu;

class BriefingScreenTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    DataRootSet(DINO_DEMO_ROOT);
    // The game's own sheets first, as the game set-up loads them: the
    // briefing's numbers 5000 and 5001 are taken there too.
    LoadStaticTextureList("lua/texture/texture_list_static.lua");
    LoadTextureList("lua/texture/texture_list_game_common.lua");
    StageDataInit();
    ClearTextBuffers();
    StageContextBind(StageProgressCurrentStage, nullptr);
    EnterStageStart();
    for (int s = 0; s < 2; ++s) {
      SetScreenBgColor(kStageGrey, static_cast<uint8_t>(s));
      SetScreenFadeColor(0, static_cast<uint8_t>(s));
    }
  }
  void TearDown() override {
    if (!IsSkipped()) {
      StageContextBind(nullptr, nullptr);
      ResetTaskSystem();
      DataRootSet(kDefaultDataRoot);
    }
    GlTest::TearDown();
  }
  // No tasks, no markers, no players: the stage start of stage 10 in game.
  static void EnterStageStart() {
    ResetTaskSystem();
    ClearTargetMarkers();
    gGameWork.stage_progress.current_stage = 10;
    gGameWork.current_phase = kPhaseStageStart;
    gGameWork.in_game = 1;
  }
  static void Join(int p, int32_t reserve, uint32_t weapon) {
    WeaponParams* params = GetWeaponParams();
    if (params->count < 2) params->count = 2;
    params->rows[p].weapon_no = weapon;
    params->rows[p].base_reserve = reserve;
    gGameWork.player[p].entry_state = 3;
    gGameWork.player[p].status = static_cast<uint8_t>(p);
  }
  static void Save(const Pixels& p, const char* name) { SaveWindowShot(p, "BRIEFING_SHOT_DIR", name); }
  // Pixels of monitor 0's region that are not the stage's colour.
  static int Drawn(const Pixels& p, int x0, int y0, int x1, int y1, const uint8_t stage[3]) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = kGame + x0; x < kGame + x1; ++x) {
        const uint8_t* c = p.At(x, y);
        n += abs(c[0] - stage[0]) + abs(c[1] - stage[1]) + abs(c[2] - stage[2]) > 60;
      }
    return n;
  }
  // The rounds' brass.
  static int Brass(const Pixels& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = kGame + x0; x < kGame + x1; ++x) {
        const uint8_t* c = p.At(x, y);
        n += c[0] > 150 && c[1] > 120 && c[2] < 100;
      }
    return n;
  }
  static int Reddish(const Pixels& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = kGame + x0; x < kGame + x1; ++x) {
        const uint8_t* c = p.At(x, y);
        n += c[0] > 150 && c[1] < 110 && c[2] < 110;
      }
    return n;
  }
};

TEST_F(BriefingScreenTest, BriefingShowsNamePanelsMarkersAndIconsOverTheStage) {
  Join(0, 24, kWeaponShotGun);
  Join(1, 12, kWeaponRifle);
  StageParams* stage = CurrentStageParams();
  ASSERT_NE(stage, nullptr);
  stage->main_target_species = 0;
  stage->stage_clear_main_target_kill_num = 3;
  TaskObject* markers = CreateMarkerTask();
  ASSERT_NE(markers, nullptr);
  TaskObject* o = CreateTask(kGroupSceneTasks, kSceneTaskTargetBriefing);
  ASSERT_NE(o, nullptr);
  TargetBriefingScreenInit(o);
  TargetBriefingLoadTextures(o);
  const TargetBriefingScreen* w = TargetBriefingWork(o);
  for (int s = 0; s < 3; ++s) EXPECT_NE(w->sheet[s == 2 ? 1 : s], 0u) << "sheet " << s;
  EXPECT_EQ(w->sheet[2], 0u) << "kind 0 has no name sheet of its own";
  // During the count-up (period 3 for 24 rounds) the rounds still to come
  // stand in rows of 15 above each panel, player 1's on the left.
  while (w->frame < 130) UpdateTaskGroup(kGroupSceneTasks);
  ASSERT_EQ(w->shown[0], 10);
  SceneRender();
  Pixels counting = ReadWindow();
  Save(counting, "briefing_countup.png");
  // 14 of player 1's rounds are left (one row, short of its last column),
  // 2 of player 2's.
  EXPECT_GT(Brass(counting, 20, 106, 244, 194), 14 * 600);
  EXPECT_LT(Brass(counting, 244, 106, 262, 194), 100) << "the last column is counted";
  EXPECT_LT(Brass(counting, 20, 196, 262, 282), 100) << "the second row is counted";
  EXPECT_GT(Brass(counting, 378, 106, 412, 194), 2 * 600);
  EXPECT_LT(Brass(counting, 412, 106, 620, 194), 100);
  // Past the count-up every icon has popped.
  while (w->frame < 360) UpdateTaskGroup(kGroupSceneTasks);
  ASSERT_EQ(w->shown[1], 12);
  ASSERT_EQ(w->shown[0], 24);
  SceneRender();
  Pixels p = ReadWindow();
  Save(p, "briefing.png");

  // The stage seen through the shade: darker, not black.
  const uint8_t* far = p.At(kGame + 600, 200);
  const uint8_t stage_under[3] = {far[0], far[1], far[2]};
  EXPECT_GT(far[0] + far[1] + far[2], 30);
  EXPECT_LT(far[1], 0x80) << "the shade darkens the stage";
  struct Region {
    const char* name;
    int x0, y0, x1, y1, min_drawn;
  };
  const Region regions[] = {
      {"target name", 160, 52, 480, 84, 1500},
      {"heading", 272, 22, 368, 46, 400},
      {"player 1 panel", 0, 392, 320, 464, 3000},
      {"player 2 panel", 320, 392, 640, 464, 3000},
      {"silhouette", 380, 240, 420, 300, 1500},
      {"icons", 262, 352, 378, 388, 2000},
  };
  for (const Region& r : regions) {
    SCOPED_TRACE(r.name);
    EXPECT_GT(Drawn(p, r.x0, r.y0, r.x1, r.y1, stage_under), r.min_drawn);
  }
  // The markers' red lines at kind 0's two points.
  EXPECT_GT(Reddish(p, 360, 100, 500, 200), 60);
  EXPECT_GT(Reddish(p, 300, 250, 440, 350), 60);
  // Monitor 1 is not drawn on.
  const uint8_t* touch = p.At(320, 240);
  EXPECT_EQ(touch[1], 0x80);
}

// The panels fade in at their places while the slide still holds the items
// on them off the screen, and stay there as the items slide in.
TEST_F(BriefingScreenTest, ThePanelsFadeInInPlaceWhileTheirItemsSlide) {
  Join(0, 24, kWeaponShotGun);
  Join(1, 12, kWeaponRifle);
  TaskObject* o = CreateTask(kGroupSceneTasks, kSceneTaskTargetBriefing);
  ASSERT_NE(o, nullptr);
  TargetBriefingScreenInit(o);
  TargetBriefingLoadTextures(o);
  const TargetBriefingScreen* w = TargetBriefingWork(o);
  // The panels are told by their borders: red for player 1, blue for 2.
  const auto bluish = [](const Pixels& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = kGame + x0; x < kGame + x1; ++x) {
        const uint8_t* c = p.At(x, y);
        n += c[2] > 150 && c[0] < 110 && c[1] < 150;
      }
    return n;
  };
  const int kPanelFrames[] = {25, 36};  // fading in at 320 pixels of slide; at 128 with the panels opaque
  for (int frames : kPanelFrames) {
    SCOPED_TRACE(frames);
    while (w->panel_counter < static_cast<uint32_t>(frames)) UpdateTaskGroup(kGroupSceneTasks);
    ASSERT_GT(w->slide, 100.0f);
    SceneRender();
    const Pixels p = ReadWindow();
    if (frames == kPanelFrames[0]) Save(p, "briefing_panels_fading.png");
    EXPECT_GT(Reddish(p, 0, 390, 320, 466), 600) << "player 1's panel";
    EXPECT_GT(bluish(p, 320, 390, 640, 466), 600) << "player 2's panel";
    // Their inner ends, where a panel moved by the slide would not reach.
    EXPECT_GT(Reddish(p, 200, 390, 320, 466), 200) << "player 1's panel's right end";
    EXPECT_GT(bluish(p, 320, 390, 440, 466), 200) << "player 2's panel's left end";
  }
}

// Each kind in turn, its list loaded after the earlier kinds' lists with the
// same sheet numbers: before the markers come, the frame shows that kind's
// own body where its picture has it.
TEST_F(BriefingScreenTest, EachKindShowsItsOwnBodyInTheFrame) {
  constexpr uint8_t kBodyAlpha = 0xE0;  // the body's fill in the picture
  for (int kind = 0; kind < kBriefingKindCount; ++kind) {
    SCOPED_TRACE(kind);
    EnterStageStart();  // no players: no panels, no rounds
    StageParams* stage = CurrentStageParams();
    ASSERT_NE(stage, nullptr);
    stage->main_target_species = kind;
    stage->stage_clear_main_target_kill_num = 2;
    ASSERT_NE(CreateMarkerTask(), nullptr);
    TaskObject* o = CreateTask(kGroupSceneTasks, kSceneTaskTargetBriefing);
    ASSERT_NE(o, nullptr);
    TargetBriefingScreenInit(o);
    TargetBriefingLoadTextures(o);
    const TargetBriefingScreen* w = TargetBriefingWork(o);
    while (w->frame < kBriefingFrameMarkers - 20) UpdateTaskGroup(kGroupSceneTasks);
    SceneRender();
    const Pixels p = ReadWindow();
    const std::vector<BriefingArtFile> art = BriefingArtFiles(kind);
    ASSERT_GE(art.size(), 2u);
    const DdsImage& back = art[1].image;
    int body = 0, shown = 0;
    for (int y = 92; y < 392; ++y)
      for (int x = 0; x < kGame; ++x) {
        const uint8_t* a = back.At(x, y);
        if (a[3] != kBodyAlpha) continue;
        const uint8_t* c = p.At(kGame + x, y);
        body += 1;
        shown += abs(c[0] - a[0]) + abs(c[1] - a[1]) + abs(c[2] - a[2]) < 60;
      }
    EXPECT_GT(body, 10000);
    EXPECT_GT(shown, body * 95 / 100) << "the body is not this kind's";
    while (w->frame < kBriefingFrameIcons + 40) UpdateTaskGroup(kGroupSceneTasks);
    SceneRender();
    Save(ReadWindow(), ("briefing_kind_" + std::to_string(kind) + ".png").c_str());
  }
}

TEST_F(BriefingScreenTest, BonusFadeOverlayDarkensMonitorZeroOnly) {
  TaskObject* o = CreateTask(kGroupSceneTasks, kSceneTaskFadeOverlay);
  ASSERT_NE(o, nullptr);
  FadeOverlayScreen(o);
  SceneRender();
  Pixels before = ReadWindow();
  EXPECT_EQ(before.At(kGame + 320, 240)[1], 0x80) << "nothing drawn before the start";
  FadeOverlayStart(o, 30);
  for (int i = 0; i < 15; ++i) UpdateTaskGroup(kGroupSceneTasks);
  SceneRender();
  Pixels half = ReadWindow();
  Save(half, "bonus_start.png");
  const uint8_t* g = half.At(kGame + 320, 240);
  EXPECT_NEAR(g[1], 0x40, 4) << "half way to black";
  EXPECT_EQ(half.At(320, 240)[1], 0x80) << "monitor 1 fades through the screen fade";
  for (int i = 0; i < 15; ++i) UpdateTaskGroup(kGroupSceneTasks);
  EXPECT_TRUE(FadeOverlayDone(o));
  SceneRender();
  EXPECT_LT(ReadWindow().At(kGame + 320, 240)[1], 3);
}

}  // namespace
