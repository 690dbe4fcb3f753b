// The weapon select and the bonus title drawn through the scene render on
// the demo data and read back: the weapons turn by their select motions
// inside their panels and a confirmed player's reserve shows under his tag;
// the bonus title's eggs and rope bridge load from its scene set and show
// over its picture; the still image covers both monitors; the tips and the
// stage select prompt the players not in the game. The 3D models' own pixels
// are told from the rest by drawing the same frame again with the models
// shrunk to nothing.
// FRONT_END_SHOT_DIR, when set, receives the pictures as PNG files.
#include "tests/gl/window_pixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "cabinet/gun_input.h"
#include "cabinet/touch_panel.h"
#include "framework/data_root.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/player_record.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "framework/weapon.h"
#include "render/credit_queue.h"
#include "render/model_manager.h"
#include "render/scene_list.h"
#include "render/scene_render.h"
#include "render/texture_list.h"
#include "screen/front_common.h"
#include "screen/interstitial.h"
#include "screen/tips.h"
#include "screen/weapon_select.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"
#include "tests/model_teardown.h"

namespace {

constexpr int kMain = 640;  // monitor 0 is the window's right half

void Save(const Pixels& p, const char* name) { SaveWindowShot(p, "FRONT_END_SHOT_DIR", name); }

// Where two pictures of monitor 0 differ: the count, and the box around it.
struct Change {
  int pixels = 0;
  int x0 = 640, y0 = 480, x1 = -1, y1 = -1;
};
Change Differ(const Pixels& a, const Pixels& b, int x0 = 0, int y0 = 0, int x1 = 640, int y1 = 480) {
  Change c;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t *p = a.At(kMain + x, y), *q = b.At(kMain + x, y);
      if (abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2]) <= 24) continue;
      ++c.pixels;
      c.x0 = std::min(c.x0, x), c.y0 = std::min(c.y0, y), c.x1 = std::max(c.x1, x), c.y1 = std::max(c.y1, y);
    }
  return c;
}

// Near-white pixels of monitor 0 in the rectangle.
int White(const Pixels& p, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* c = p.At(kMain + x, y);
      n += c[0] > 200 && c[1] > 200 && c[2] > 200;
    }
  return n;
}

class FrontEndScreenTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    DataRootSet(DINO_DEMO_ROOT);
    LoadSceneList();
    LoadStaticModels();
    LoadStaticMotions();
    WeaponParamLoad();
    StageDataInit();
    StageContextBind(StageProgressCurrentStage, nullptr);
    ResetTaskSystem();
    for (int p = 0; p < 2; ++p) {
      memset(GetPlayerRecord(p), 0, sizeof(PlayerRecord));
      *Gun(p) = GunInput{};
    }
    *const_cast<TouchInput*>(GetTouchInput()) = TouchInput{};
    SetScreenFadeColor(0, 0);
    SetScreenFadeColor(0, 1);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      ClearWeaponModels();
      ClearInterstitialModels();
      LeaveScreens();
      ResetTaskSystem();
      SetCamera(nullptr);
      ReleaseScene();
      FreeLoadedModels();
      for (int p = 0; p < 2; ++p) {
        memset(GetPlayerRecord(p), 0, sizeof(PlayerRecord));
        *Gun(p) = GunInput{};
      }
      gGameWork.stage_progress.current_stage = 0;
      StageContextBind(nullptr, nullptr);
      DataRootSet(kDefaultDataRoot);
    }
    GlTest::TearDown();
  }
  static GunInput* Gun(int p) { return const_cast<GunInput*>(GetGunInput(p)); }
  // The camera both screens set for their models: 60 degrees, eye at z.
  void Camera(float eye_z) {
    camera_ = FrontCamera(eye_z);
    camera_.data.fov = 10922;
    SetCamera(&camera_);
  }
  // The frame as drawn, and as drawn with the listed models shrunk to
  // nothing (count models, found by at).
  static void Render(Pixels* with, Pixels* without, uint32_t count, const std::function<TaskObject*(uint32_t)>& at) {
    SceneRender();
    *with = ReadWindow();
    std::vector<float> scales;
    for (uint32_t i = 0; i < count; ++i) {
      scales.push_back(at(i)->model.scale);
      at(i)->model.scale = 0.0f;
    }
    SceneRender();
    *without = ReadWindow();
    for (uint32_t i = 0; i < count; ++i) at(i)->model.scale = scales[i];
  }
  CameraRecord camera_;
};

class WeaponSelectDraw : public FrontEndScreenTest {
 protected:
  void SetUp() override {
    FrontEndScreenTest::SetUp();
    if (IsSkipped()) return;
    GetPlayerRecord(0)->entry_state = kEntryJoined;
    LoadScene("weapon_select");
    LoadTextureList("lua/texture/texture_list_weapon_select.lua");
    ClearWeaponModels();
    screen_ = CreateTask(kGroupSceneTasks, kSceneWeaponSelect);
    Camera(2.15f);
    CreateWeaponModels(0, zvVec{-0.8f, -0.025f, 0.6f});
    CreateWeaponModels(1, zvVec{0.0f, -0.05f, 0.5f});
    CreateWeaponModels(2, zvVec{0.8f, -0.05f, 0.5f});
    ASSERT_EQ(WeaponModelCount(), 3u);
    Gun(0)->screen_x = 320;
    Gun(0)->screen_y = 100;  // above the panels
    UpdateTaskGroup(kGroupSceneTasks);  // the set-up
    UpdateTaskGroup(kGroupSceneTasks);
  }
  void Models(Pixels* with, Pixels* without) { Render(with, without, WeaponModelCount(), WeaponModelAt); }
  WeaponSelectScreenWork* Work() { return SceneTaskWork<WeaponSelectScreenWork>(screen_); }
  // Updates on until the panels' sweep has faded out at their right edge.
  void ToSweepEnd() {
    for (int i = 0; i < 61 && Work()->blink != 1; ++i) UpdateTaskGroup(kGroupSceneTasks);
  }
  TaskObject* screen_ = nullptr;
};

TEST_F(WeaponSelectDraw, EachWeaponTurnsByItsSelectMotionInsideItsPanel) {
  Pixels first, first_bare;
  Models(&first, &first_bare);
  Save(first, "weapon_select.png");
  for (int i = 0; i < 40; ++i) UpdateTaskGroup(kGroupSceneTasks);
  Pixels later, later_bare;
  Models(&later, &later_bare);
  for (int k = 0; k < kWeaponPanels; ++k) {
    SCOPED_TRACE(k);
    const TouchRect& r = kWeaponPanelRects[k];
    const Change shown = Differ(first, first_bare, r.x, 0, r.x + r.w, 480);
    EXPECT_GT(shown.pixels, 400) << "the weapon shows";
    EXPECT_GE(shown.x0, r.x + 4) << "it stays inside its panel";
    EXPECT_LE(shown.x1, r.x + r.w - 4);
    EXPECT_GE(shown.y0, r.y);
    EXPECT_LE(shown.y1, r.y + r.h - 50) << "above the name plate";
    // Both pictures' weapon pixels, against each other: the weapon turned.
    int moved = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) {
        const uint8_t *a = first.At(kMain + x, y), *b = first_bare.At(kMain + x, y);
        const uint8_t *c = later.At(kMain + x, y), *d = later_bare.At(kMain + x, y);
        const bool then = abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2]) > 24;
        const bool now = abs(c[0] - d[0]) + abs(c[1] - d[1]) + abs(c[2] - d[2]) > 24;
        moved += then != now;
      }
    EXPECT_GT(moved, shown.pixels / 4) << "the weapon turns";
  }
  const Change all = Differ(first, first_bare);
  EXPECT_GE(all.y0, kWeaponPanelRects[0].y) << "no weapon outside the panels";
}

TEST_F(WeaponSelectDraw, AConfirmedPlayersReserveShowsUnderHisTag) {
  // Player 1's column on the rifle's panel: the tag at the top, below it the
  // label and the two digits.
  const TouchRect& r = kWeaponPanelRects[1];
  const int x = r.x + 8, y = r.y + 8;
  ToSweepEnd();
  Pixels before, before_bare;
  Models(&before, &before_bare);
  EXPECT_LT(White(before_bare, x + 15, y + 58, x + 65, y + 88), 20) << "nothing there before the choice";
  Gun(0)->screen_x = 320;
  Gun(0)->screen_y = 260;
  Gun(0)->pressed = kGunTrigger;
  UpdateTaskGroup(kGroupSceneTasks);
  Gun(0)->pressed = 0;
  ASSERT_TRUE(Work()->player[0].confirmed);
  for (int i = 0; i < kWeaponFlashFrames + 1; ++i) UpdateTaskGroup(kGroupSceneTasks);
  ToSweepEnd();
  Pixels after, after_bare;
  Models(&after, &after_bare);
  Save(after, "weapon_select_confirmed.png");
  const WeaponParam* rifle = GetWeaponParamForPlayer(1, 0);
  ASSERT_NE(rifle, nullptr);
  ASSERT_GT(rifle->reserve, 9) << "two digits to see";
  EXPECT_GT(White(after_bare, x + 15, y + 58, x + 40, y + 88), 60) << "the tens digit";
  EXPECT_GT(White(after_bare, x + 41, y + 58, x + 65, y + 88), 60) << "the units digit";
  EXPECT_GT(Differ(before_bare, after_bare, x, y + 36, x + 80, y + 56).pixels, 100) << "the label";
  EXPECT_GT(Differ(before_bare, after_bare, x, y, x + 80, y + 32).pixels, 800) << "the tag";
  EXPECT_LT(Differ(before_bare, after_bare, kWeaponPanelRects[0].x, r.y, kWeaponPanelRects[0].x + 187, r.y + 100)
                .pixels,
            20)
      << "nothing on the shot gun's panel";
}

// The start prompt of a player who has not started, with the credit text on
// both monitors, until the screen is done; then none.
TEST_F(WeaponSelectDraw, IdlePlayersArePromptedWithTheCreditsUntilTheScreenIsDone) {
  GetPlayerRecord(1)->entry_state = kEntryIdle;
  gGameWork.FrameCounter = 60;  // the prompt's lit half
  auto queued = [] {
    std::vector<std::pair<int, int>> out;  // {kind, screen mask}
    const CreditDisplayQueue* q = GetCreditDisplayQueue();
    for (uint32_t at = 0; at < q->used;) {
      const uint8_t* r = q->data + at;
      out.emplace_back(r[0], r[2]);
      at += CreditQueueEntrySize(static_cast<uint32_t>(strlen(reinterpret_cast<const char*>(r + 3))));
    }
    return out;
  };
  ClearCreditQueue();
  screen_->draw(screen_);
  const std::vector<std::pair<int, int>> want = {{kCreditKindTopRight, 3}, {kCreditKindLine, 3}};
  EXPECT_EQ(queued(), want) << "player 2's prompt, then the credit text";
  Work()->done = 1;
  ClearCreditQueue();
  screen_->draw(screen_);
  EXPECT_TRUE(queued().empty()) << "nothing once the screen is done";
}

// The bonus title of a bonus stage, run to the given elapsed frame.
class BonusTitleDraw : public FrontEndScreenTest {
 protected:
  void Start(int32_t stage, uint32_t elapsed) {
    gGameWork.stage_progress.current_stage = stage;
    LoadScene("bonus_title");
    LoadTextureList("lua/texture/texture_list_bonus_title.lua");
    ClearWeaponModels();
    CreateTask(kGroupSceneTasks, kSceneBonusTitle);
    UpdateTaskGroup(kGroupSceneTasks);  // the set-up
    for (uint32_t i = 0; i < elapsed; ++i) UpdateTaskGroup(kGroupSceneTasks);
  }
};

TEST_F(BonusTitleDraw, TheEggsCircleLeftOfThePictureAndTheBridgeSpansIt) {
  struct Case {
    int32_t stage;
    const char* shot;
    uint32_t models;      // interstitial models by elapsed 100: eggs and the Oviraptor, or the bridge
    int x0, y0, x1, y1;   // where the set models lie on monitor 0
  };
  const Case cases[] = {
      {100, "bonus_title_eggs.png", 6, 50, 180, 180, 290},
      {102, "bonus_title_bridge.png", 1, 130, 180, 360, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    LeaveScreens();
    ResetTaskSystem();
    ClearInterstitialModels();
    Start(c.stage, 100);
    ASSERT_EQ(InterstitialModelCount(), c.models);
    Pixels with, without;
    // The set models alone (the Oviraptor, model 5, kept in both).
    Render(&with, &without, c.models == 6 ? 5 : 1, InterstitialModelAt);
    Save(with, c.shot);
    const Change set = Differ(with, without);
    EXPECT_GT(set.pixels, 300) << "the models show";
    EXPECT_GE(set.x0, c.x0);
    EXPECT_GE(set.y0, c.y0);
    EXPECT_LE(set.x1, c.x1);
    EXPECT_LE(set.y1, c.y1);
  }
}

// The tips and the stage select prompt every player not in the game (entry
// state 0), whatever his playing flag, with the credit text on both monitors.
TEST_F(FrontEndScreenTest, TheTipsAndTheStageSelectPromptThePlayersNotInTheGame) {
  struct Case {
    const char* name;
    const char* textures;
    int32_t kind;
  };
  const Case cases[] = {
      {"tips", "lua/texture/texture_list_tips.lua", kSceneTips},
      {"stage select", "lua/texture/texture_list_stage_select.lua", kSceneStageSelect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LeaveScreens();
    GetPlayerRecord(0)->entry_state = kEntryIdle;
    GetPlayerRecord(0)->flags = kPlayerPlaying;
    GetPlayerRecord(1)->entry_state = kEntryPlaying;
    GetPlayerRecord(1)->flags = 0;
    gGameWork.FrameCounter = 60;  // the prompt's lit half
    LoadTextureList(c.textures);
    CreateTask(kGroupSceneTasks, c.kind);
    UpdateTaskGroup(kGroupSceneTasks);  // the set-up
    ClearCreditQueue();
    SceneRender();
    std::vector<std::pair<int, int>> queued;  // {kind, screen mask}
    const CreditDisplayQueue* q = GetCreditDisplayQueue();
    for (uint32_t at = 0; at < q->used;) {
      const uint8_t* r = q->data + at;
      queued.emplace_back(r[0], r[2]);
      at += CreditQueueEntrySize(static_cast<uint32_t>(strlen(reinterpret_cast<const char*>(r + 3))));
    }
    const std::vector<std::pair<int, int>> want = {{kCreditKindTopLeft, 3}, {kCreditKindLine, 3}};
    EXPECT_EQ(queued, want) << "player 1's prompt, then the credit text";
  }
}

TEST_F(FrontEndScreenTest, TheStillImageFillsBothMonitorsWithItsPictureAndCaption) {
  LoadTextureList("lua/texture/texture_list_rading.lua");
  CreateTask(kGroupSceneTasks, kSceneStillImage);
  UpdateTaskGroup(kGroupSceneTasks);  // the set-up; its first update starts the fade-in
  SceneRender();
  const Pixels p = ReadWindow();
  Save(p, "still_image.png");
  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE(m);
    const int x = 640 * (1 - m);  // monitor 1 is the window's left half
    EXPECT_GT(p.Count(x, 0, x + 640, 480), 640 * 480 * 3 / 4) << "the picture covers the monitor";
    int gold = 0;
    for (int y = 40; y < 84; ++y)
      for (int i = 70; i < 570; ++i) {
        const uint8_t* c = p.At(x + i, y);
        gold += c[0] > 200 && c[1] > 150 && c[2] < 120;
      }
    EXPECT_GT(gold, 1500) << "the caption's heading";
  }
}

}  // namespace
