// The cut-ins, the continue countdown (big panel, compact form, red
// digits), the name entry and the game-over label drawn through the scene
// render on the demo art and read back. OVERLAY_SHOT_DIR, when set,
// receives the pictures as PNG files.
#include "tests/gl/window_pixels.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "cabinet/gun_input.h"
#include "cabinet/ranking.h"
#include "cabinet/settings.h"
#include "effect/continue_overlay.h"
#include "effect/cut_in.h"
#include "effect/entry_links.h"
#include "effect/name_entry_overlay.h"
#include "effect/overlay_links.h"
#include "framework/bitset.h"
#include "framework/data_root.h"
#include "framework/game_work.h"
#include "framework/screenshot.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/credit_queue.h"
#include "render/scene_render.h"
#include "render/text_buffer.h"
#include "render/texture_list.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"

namespace {

// Puts players into the playing, continue, name-entry, join-in or game-over state, steps the
// overlays, renders once and counts lit pixels in the box where each picture belongs. SetUp binds
// the stage, resets tasks, overlays and text, starts the entry overlays and runs one frame, so
// each test begins from a running scene. Update is one tick without drawing; Frame renders after a
// number of ticks, and FrameAt first steps to a chosen phase of the frame counter, for pictures
// that depend on it. Thresholds are minimum counts of lit pixels, not exact images.
constexpr int kGame = 640;  // monitor 0 is the window's right half

void Save(const Pixels& p, const char* name) { SaveWindowShot(p, "OVERLAY_SHOT_DIR", name); }

class PlayerOverlayTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    DataRootSet(DINO_DEMO_ROOT);
    // Static because the lists are loaded once per process and shared by all tests of this
    // fixture.
    static bool lists = false;
    if (!lists) {
      LoadStaticTextureList("lua/texture/texture_list_static.lua");
      LoadTextureList("lua/texture/texture_list_game_common.lua");
      lists = true;
    }
    StageDataInit();
    ResetTaskSystem();
    OverlayLinksClear();
    ClearTextBuffers();
    ClearCreditQueue();
    StageContextBind(StageProgressCurrentStage, nullptr);
    gGameWork.current_phase = kPhaseGamePlay;
    gGameWork.in_game = 1;
    GetGameSettings()[kSettingContinue] = 1;
    GetGameSettings()[kSettingReloadType] = 1;
    BitSetOn(gGameWork.SettingsBits, kSettingCreditLibrary);  // no credits: no paid continue
    SetScreenFadeColor(0, 0);
    SetScreenFadeColor(0, 1);
    cut_in_ = CreateTask(kGroupSceneTasks, 15);
    EntryOverlaysStart();
    Frame(1);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      *const_cast<GunInput*>(GetGunInput(0)) = GunInput{};
      StageContextBind(nullptr, nullptr);
      ResetTaskSystem();
      DataRootSet(kDefaultDataRoot);
    }
    GlTest::TearDown();
  }
  static void Play(int p) {
    // Flag and state are set together and directly, so a test needs no coin or join sequence to
    // have a player in the game.
    gGameWork.player[p].flags |= kPlayerPlaying;
    gGameWork.player[p].entry_state = kEntryPlaying;
  }
  // Updates of the scene tasks and the overlays, then one render.
  static Pixels Frame(int updates) {
    for (int i = 0; i < updates; ++i) Update();
    SceneRender();
    return ReadWindow();
  }
  // Updates until FrameCounter mod m lies in [from, to), then a render.
  static Pixels FrameAt(int m, int from, int to) {
    // At most m steps, which visit each remainder once, so the loop ends even if the range is
    // never met.
    for (int i = 0; i < m; ++i) {
      // Looks one ahead because the closing Frame(1) makes one more update. For m 60 and the range
      // 10 to 30, a counter of 9 stops the loop, and the render then sees 10.
      const int at = static_cast<int>((gGameWork.FrameCounter + 1) % static_cast<uint64_t>(m));
      if (at >= from && at < to) break;
      Update();
    }
    return Frame(1);
  }
  static void Update() {
    // Cleared on each update, so the render shows only the text printed by the last one.
    ClearTextBuffers();
    UpdateTaskGroup(kGroupSceneTasks);
    EntryOverlaysFrame();
    // Raised last, so the scene tasks and the overlays of one update see the same value.
    gGameWork.FrameCounter++;
  }
  TaskObject* cut_in_ = nullptr;
};

TEST_F(PlayerOverlayTest, StageIntroShowsTheWordAndTwoDigits) {
  CutInStartWithStage(nullptr, 0, kCutInPlain, 210, 12);
  Pixels p = Frame(45);
  Save(p, "cutin_stage_intro.png");
  EXPECT_GT(p.Count(kGame + 90, 206, kGame + 330, 300), 1500) << "STAGE";
  EXPECT_GT(p.Count(kGame + 351, 206, kGame + 480, 300), 800) << "1 and 2";
  EXPECT_EQ(p.Count(kGame + 0, 420, kGame + 640, 480), 0) << "nothing below the band";
}

TEST_F(PlayerOverlayTest, TimeOverBannerHoldsAndDimsUnderTheBigPanel) {
  Play(0);
  Frame(1);
  CutInStart(nullptr, 4, kCutInHold, 240);
  // As many updates as the 240 given to CutInStart, so the banner is still there only because of
  // the hold mode.
  Pixels p = Frame(240);
  Save(p, "cutin_time_over.png");
  const int banner = p.Count(kGame + 87, 152, kGame + 87 + 468, 152 + 84);
  EXPECT_GT(banner, 5000) << "held on its last picture";
  EnterContinueOrGameOver(0);
  p = Frame(13);
  // Left of the panel (from x 132) the banner would show.
  EXPECT_GT(banner, 0);
  EXPECT_EQ(p.Count(kGame + 87, 152, kGame + 131, 236), 0) << "the banner is dimmed away";
}

TEST_F(PlayerOverlayTest, CountdownBigPanelWhiteThenRed) {
  Play(0);
  Frame(1);
  EnterContinueOrGameOver(0);
  Pixels p = Frame(12 + 30);
  Save(p, "continue_big.png");
  EXPECT_GT(p.Count(kGame + 132, 90, kGame + 132 + 376, 90 + 280), 20000) << "the panel";
  // The digits 1 and 9 (19 s) over the panel, white.
  const float r = p.Mean(0, kGame + 306, 184, kGame + 420, 316), b = p.Mean(2, kGame + 306, 184, kGame + 420, 316);
  // White has red and blue alike: a clear blue mean with red less than 30 above it rules out red
  // digits.
  EXPECT_GT(b, 60.0f);
  EXPECT_LT(r - b, 30.0f);
  ContinueWork* w = GetContinueWork();
  // On to ten seconds; 11 frames after 9 s drops in, the white digits of
  // the seconds before have gone and the new ones are red.
  w->block[0].count = 601;
  p = Frame(72);
  Save(p, "continue_red.png");
  const float r2 = p.Mean(0, kGame + 306, 184, kGame + 420, 316), g2 = p.Mean(1, kGame + 306, 184, kGame + 420, 316);
  // White digits would give red and green nearly equal means, so the lead of 40 shows a change of
  // colour and not of brightness.
  EXPECT_GT(r2, g2 + 40.0f) << "red from ten seconds";
}

TEST_F(PlayerOverlayTest, CountdownCompactWhileTheOtherPlays) {
  Play(0);
  Play(1);
  Frame(1);
  // Player index 1 goes to the countdown while index 0 plays on, which is what selects the compact
  // form.
  EnterContinueOrGameOver(1);
  // SetUp does not zero FrameCounter, so the phase is pinned here instead of depending on the
  // tests run before.
  Pixels p = FrameAt(60, 10, 30);
  Save(p, "continue_compact.png");
  EXPECT_GT(p.Count(kGame + 416, 14, kGame + 536, 42), 300) << "the compact label";
  EXPECT_GT(p.Count(kGame + 588, 14, kGame + 636, 42), 100) << "its seconds";
  EXPECT_LT(p.Count(kGame + 132, 90, kGame + 508, 370), 100) << "no big panel";
}

TEST_F(PlayerOverlayTest, NameEntryShowsHeaderRankLineAndCursor) {
  Play(1);
  // Freshly filled tables make the rank predictable: 900000 must come first, which the returned 1
  // and the drawn "1st" rest on.
  RankingFillDefaults(RankingTable(0), 0, 0);
  RankingFillDefaults(RankingTable(1), 0, 0);
  ASSERT_EQ(RankingSubmitResult(0, 900000.0f), 1);
  SetPlayerEntryState(0, kEntryNameEntry);
  StartNameEntryOverlay(0);
  // Written after StartNameEntryOverlay so that this record is the one drawn. At 60 to the second,
  // 1799 is 29 whole seconds, the figure expected in the header.
  GetNameEntryWork()->record[0] = NameEntryRecord{1799, 16, 2, {'D', 'N', 0, 0}, 0, 0, 1, 0};
  Pixels p = FrameAt(20, 11, 20);
  Save(p, "name_entry.png");
  EXPECT_GT(p.Count(kGame + 0, 14, kGame + 320, 30), 100) << "NAME ENTRY   29";
  EXPECT_GT(p.Count(kGame + 60, 32, kGame + 300, 56), 200) << "1st DN and the cursor";
}

TEST_F(PlayerOverlayTest, JoinInShowsThePanelOfTheWeaponUnderTheCursor) {
  Play(0);
  SetPlayerEntryState(1, kEntryJoining);
  StartJoinInChoice(1);
  GunInput* gun = const_cast<GunInput*>(GetGunInput(1));
  gun->pressed = kGunPump;  // to the rifle
  Update();
  // The press lasts a single update; left set, it could move the cursor on past the rifle.
  gun->pressed = 0;
  Pixels p = Frame(1);
  Save(p, "join_in.png");
  EXPECT_GT(p.Count(kGame + 404, 6, kGame + 640, 54), 1000) << "the rifle panel at player 2's corner";
  EXPECT_LT(p.Count(kGame + 4, 6, kGame + 240, 54), 50) << "nothing at player 1's";
}

TEST_F(PlayerOverlayTest, GameOverLabelBlinks) {
  Play(1);
  StartGameOverTimer(0);
  Pixels on = FrameAt(100, 60, 90);
  Save(on, "game_over.png");
  EXPECT_GT(on.Count(kGame + 19, 14, kGame + 139, 42), 300);
  // The first render leaves the counter at 60 to 89 of its cycle of 100, so this steps over the
  // wrap to phase 5, in the dark part of the next blink.
  Pixels off = FrameAt(100, 5, 40);
  EXPECT_EQ(off.Count(kGame + 19, 14, kGame + 139, 42), 0);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
