// The ranking screen's timing and touches: 300 counted frames a table, the
// slides between them, a touch moving on or back, the markers and the
// flash after a game; and the cell, slide and flash arithmetic.
#include <gtest/gtest.h>

#include <cstring>

#include "cabinet/io_thread.h"
#include "cabinet/settings.h"
#include "cabinet/touch_panel.h"
#include "framework/data_root.h"
#include "framework/fade.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/sequence.h"
#include "framework/task.h"
#include "screen/phases.h"
#include "screen/ranking.h"

namespace {

void Touch(uint32_t pressed) { const_cast<TouchInput*>(GetTouchInput())->pressed = pressed; }

class RankingScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTaskSystem();
    Touch(0);
    saved_touch_panel_ = GetGameSettings()[kSettingTouchPanel];
    GetGameSettings()[kSettingTouchPanel] = 1;
  }
  void TearDown() override {
    Touch(0);
    GetGameSettings()[kSettingTouchPanel] = saved_touch_panel_;
    ResetTaskSystem();
  }
  uint8_t saved_touch_panel_ = 0;
  static const RankingScreen* Step() {
    UpdateTaskGroup(kGroupSceneTasks);
    return CurrentRankingScreen();
  }
  // Updates until the state is reached and no slide runs (at most limit).
  static int RunTo(uint32_t state, int limit = 2000) {
    for (int n = 1; n <= limit; ++n) {
      const RankingScreen* w = Step();
      if (w->state == state && w->slide_step == 0 && !w->sliding_in && !w->sliding_out) return n;
    }
    return -1;
  }
};

TEST_F(RankingScreenTest, EachTableCountsThreeHundredFramesAndOnlyTheAllTimeTableEndsIt) {
  EXPECT_FALSE(RankingScreenDone());
  ASSERT_NE(CreateRankingScreen(0), nullptr);
  int counted[2] = {0, 0};
  int updates = 0;
  uint32_t last_timer = 0;
  uint32_t last_state = 0;
  while (!RankingScreenDone() && updates < 2000) {
    const RankingScreen* w = Step();
    ++updates;
    if (w->state == last_state && (w->state == kRankingTodayShown || w->state == kRankingAllTimeShown) &&
        w->display_timer + 1 == last_timer)
      ++counted[w->table];
    last_timer = w->display_timer;
    last_state = w->state;
  }
  EXPECT_EQ(counted[0], 300);
  EXPECT_EQ(counted[1], 300);
  // 20-frame slide in, 300, 20-frame slide out, 20 in, 300, with one
  // frame at each change of state.
  EXPECT_EQ(updates, 665);
  EXPECT_EQ(CurrentRankingScreen()->flash_timer, 0u);
}

TEST_F(RankingScreenTest, WithTheTouchPanelOffATouchSkipsNothing) {
  GetGameSettings()[kSettingTouchPanel] = 0;
  ASSERT_NE(CreateRankingScreen(0), nullptr);
  ASSERT_GT(RunTo(kRankingTodayShown), 0);
  Step();
  const uint32_t timer = CurrentRankingScreen()->display_timer;
  Touch(1);
  const RankingScreen* w = Step();
  Touch(0);
  EXPECT_EQ(w->display_timer, timer - 1);
  EXPECT_EQ(w->state, kRankingTodayShown);
}

TEST_F(RankingScreenTest, ATouchSkipsToTheAllTimeTableAndFromItBackToToday) {
  ASSERT_NE(CreateRankingScreen(0), nullptr);
  ASSERT_GT(RunTo(kRankingTodayShown), 0);
  Step();
  Touch(1);
  const RankingScreen* w = Step();
  Touch(0);
  EXPECT_EQ(w->display_timer, 0u);
  w = Step();
  EXPECT_EQ(w->state, kRankingAllTimeArrives);
  EXPECT_TRUE(w->sliding_out);
  ASSERT_GT(RunTo(kRankingAllTimeShown), 0);
  EXPECT_EQ(w->table, 1);
  for (int i = 0; i < 100; ++i) Step();
  Touch(1);
  w = Step();
  Touch(0);
  EXPECT_EQ(w->state, kRankingTodayArrives);
  EXPECT_TRUE(w->sliding_out);
  EXPECT_FALSE(RankingScreenDone());
  ASSERT_GT(RunTo(kRankingTodayShown), 0);
  EXPECT_EQ(w->table, 0);
  EXPECT_FALSE(RankingScreenDone());
}

TEST_F(RankingScreenTest, AfterAGameTheMarkersRunAndEachTableFlashesOnlyOnItsFirstArrival) {
  struct Case {
    const char* name;
    uint32_t after_game;
  };
  for (const Case& c : {Case{"attract", 0}, Case{"after a game", 1}}) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    gGameWork.player[0].ranking.made_today = 1;
    gGameWork.player[0].ranking.row[0] = 4;
    ASSERT_NE(CreateRankingScreen(c.after_game), nullptr);
    const RankingScreen* w = CurrentRankingScreen();
    EXPECT_GE(w->heading, 0);
    EXPECT_EQ(w->marker[0] >= 0, c.after_game == 1);
    EXPECT_EQ(w->marker[1] >= 0, c.after_game == 1);
    if (c.after_game) {
      EXPECT_NE(w->marker[0], w->marker[1]);
    }
    ASSERT_GT(RunTo(kRankingTodayShown), 0);
    EXPECT_EQ(w->flash_timer, c.after_game ? 30u : 0u);
    ASSERT_GT(RunTo(kRankingAllTimeShown), 0);
    EXPECT_EQ(w->flash_timer, c.after_game ? 30u : 0u);
    Touch(1);
    Step();
    Touch(0);
    ASSERT_GT(RunTo(kRankingTodayShown), 0);
    EXPECT_EQ(w->flash_timer, 0u) << "no flash on a return by touch";
    if (c.after_game) {
      // The marker's window runs from 4 towards 204 and starts again.
      const SpriteAnimator* m = RankingAnimator(w->marker[0]);
      EXPECT_TRUE(m->active);
      EXPECT_GE(m->x, 4.0f);
      EXPECT_LE(m->x, 204.0f);
    }
  }
  memset(&gGameWork.player[0].ranking, 0, sizeof gGameWork.player[0].ranking);
}

TEST_F(RankingScreenTest, ThePhaseFadesInRunsBothTablesAndHandsOverToTheLogo) {
  struct Case {
    const char* name;
    int32_t previous;
    uint32_t after_game;
  };
  const Case cases[] = {{"from the play demo", kPhasePlayDemo, 0}, {"from the game end", kPhaseGameEnd, 1},
                        {"from the still image", kPhaseStillImage, 1}};
  DataRootSet("/nonexistent/");  // no texture list: nothing to upload without GL
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    gGameWork.previous_phase = c.previous;
    ClearSequenceSlots();
    StartSequenceSlot(FadeTaskStart, 1);
    StartSequenceSlot(RankingPhase, 0);
    testing::internal::CaptureStdout();
    int frames = 0;
    uint32_t after_game = 99;
    while (gGameWork.current_phase != kPhaseLogo && frames < 1000) {
      ++gGameWork.FrameCounter;
      RunSequenceSlots();
      ++frames;
      if (frames == 2) after_game = CurrentRankingScreen()->after_game;
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(after_game, c.after_game);
    EXPECT_EQ(gGameWork.current_phase, kPhaseLogo);
    // 665 screen updates and the 10-frame fade-out, plus the init, the
    // odd-frame wait, the exit and the frame the phase change takes.
    EXPECT_GE(frames, 665 + 10);
    EXPECT_LE(frames, 665 + 10 + 6);
    EXPECT_EQ(CurrentRankingScreen(), nullptr);
  }
  ClearSequenceSlots();
  ScriptErrorClearForTest();
  DataRootSet(kDefaultDataRoot);
  memset(&gGameWork, 0, sizeof gGameWork);
}

// A coin during the ranking ends it with the 10-frame fade and leads to the
// title, not the logo.
TEST_F(RankingScreenTest, ACoinEndsThePhaseAndLeadsToTheTitle) {
  DataRootSet("/nonexistent/");  // no texture list: nothing to upload without GL
  gGameWork.previous_phase = kPhasePlayDemo;
  ClearSequenceSlots();
  StartSequenceSlot(FadeTaskStart, 1);
  StartSequenceSlot(RankingPhase, 0);
  testing::internal::CaptureStdout();
  int frames = 0, coin_at = 100;
  while (gGameWork.current_phase != kPhaseTitle && gGameWork.current_phase != kPhaseLogo && frames < 1000) {
    ++gGameWork.FrameCounter;
    if (++frames == coin_at) CoinLatchScreens = 1;
    RunSequenceSlots();
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(gGameWork.current_phase, kPhaseTitle);
  // The coin's frame, the 10-frame fade-out, the exit and the phase change.
  EXPECT_GE(frames, coin_at + 10);
  EXPECT_LE(frames, coin_at + 10 + 3);
  ClearSequenceSlots();
  ScriptErrorClearForTest();
  DataRootSet(kDefaultDataRoot);
  memset(&gGameWork, 0, sizeof gGameWork);
}

TEST(RankingArithmetic, SlidesCellsGradesAndFlash) {
  struct Slide {
    int table, monitor, f;
    float x, y;
  };
  const Slide slides[] = {{0, 0, 0, -720, 73}, {0, 1, 0, 720, 73}, {1, 0, 0, 20, 560},
                          {1, 1, 0, 20, -560}, {0, 0, 10, -350, 73}, {1, 1, 20, 20, 73}};
  for (const Slide& s : slides) {
    float x, y;
    RankingTablePosition(s.table, s.monitor, s.f, &x, &y);
    EXPECT_FLOAT_EQ(x, s.x) << s.table << s.monitor << s.f;
    EXPECT_FLOAT_EQ(y, s.y) << s.table << s.monitor << s.f;
  }
  EXPECT_EQ(RankingSheetCell(3).y, 4);
  EXPECT_EQ(RankingSheetCell(22).y, 4 + 32 * 19);
  EXPECT_EQ(RankingSheetCell(31).y, 4 + 32 * 8);
  EXPECT_EQ(RankingSheetCell(39).y, 948);
  EXPECT_EQ(RankingSheetCell(40).w, 556);  // out of range: the heading
  EXPECT_STREQ(RankingGradeText(0), "A+");
  EXPECT_STREQ(RankingGradeText(12), "F");
  EXPECT_STREQ(RankingGradeText(99), "F");
  // c = 30 .. 1: rises to full at u = 15 (c 15), falls back after.
  EXPECT_EQ(RankingFlashAlpha(30), 0u);
  EXPECT_EQ(RankingFlashAlpha(16), 238u);  // u 14
  EXPECT_EQ(RankingFlashAlpha(15), 255u);  // u 15: 15 - 0
  EXPECT_EQ(RankingFlashAlpha(1), 17u);    // u 29: 15 - 14
  EXPECT_EQ(RankingFlashAlpha(0), 0u);
  EXPECT_FLOAT_EQ(RankingFrameGlow(15), 1.0f);
  EXPECT_FLOAT_EQ(RankingFrameGlow(0), 0.0f);
}

}  // namespace
