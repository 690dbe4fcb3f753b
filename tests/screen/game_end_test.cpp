// The game end: the time line's skips, the titles' reveal after the first
// draw past frame 80, the tie, and the session statistics.
#include <gtest/gtest.h>

#include "screen/game_end.h"

#include "cabinet/arcade_init.h"
#include "cabinet/gun_input.h"
#include "cabinet/io_thread.h"
#include "cabinet/settings.h"
#include "cabinet/touch_panel.h"
#include "framework/bitset.h"
#include "framework/data_root.h"
#include "framework/fade.h"
#include "framework/lua_runner.h"
#include "framework/sequence.h"
#include "screen/front_common.h"
#include "tests/screen/result_fixture.h"

namespace {

class GameEndTest : public ResultTest {
 protected:
  // Clears away the screen of an earlier start, so the group holds one game end, and creates the
  // sprite items before the screen. The one update runs the set-up and leaves frame at 0, so a
  // test's steps count from there.
  TaskObject* Start() {
    ClearTaskGroup(kGroupSceneTasks);
    CreateResultSpriteItems();
    TaskObject* t = CreateGameEndScreen();
    t->update(t);
    return t;
  }
};

// The phase's fade-in, which holds the screen's updates back, fades the
// screen in from the game's white: its set-up has run, so it draws, while
// its time line waits at 0.
TEST_F(GameEndTest, TheFadeInShowsTheScreenWhileItsTimeLineWaits) {
  DataRootSet("/nonexistent/");  // no texture list: nothing to upload without GL
  ResetTaskSystem();
  gGameWork.previous_phase = kPhaseGamePlay;
  ClearSequenceSlots();
  // Slot 1 runs the fade and slot 0 the phase, side by side, both stepped by RunSequenceSlots. No
  // main loop runs here, so the test advances FrameCounter itself before each pass.
  StartSequenceSlot(FadeTaskStart, 1);
  StartSequenceSlot(GameEndPhase, 0);
  testing::internal::CaptureStdout();
  int fading = 0;
  for (int f = 0; f < 40; ++f) {
    ++gGameWork.FrameCounter;
    RunSequenceSlots();
    // Only the frames of the fade are checked. Forty passes are more than its 25 frames, and the
    // count compared at the end keeps the test from passing if the fade never ran.
    if (!FadeIsBusy(0)) continue;
    TaskObject* screen = nullptr;
    for (uint32_t i = 0; i < GetTaskGroup(kGroupSceneTasks)->count; ++i) {
      TaskObject* t = TaskGroupObject(kGroupSceneTasks, i);
      if (t != nullptr && t->active && t->kind == kSceneGameEnd) screen = t;
    }
    ASSERT_NE(screen, nullptr);
    SCOPED_TRACE(f);
    ++fading;
    EXPECT_EQ(screen->visible, 1);
    EXPECT_EQ(screen->draw, GameEndScreenDraw);
    EXPECT_EQ(GetGameEndWork(screen)->frame, 0);
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(fading, 25) << "the fade-in's frames";
  ClearSequenceSlots();
  ScriptErrorClearForTest();
  DataRootSet(kDefaultDataRoot);
}

TEST_F(GameEndTest, SkipsLandOnTheMilestones) {
  gGameWork.player[0].ranking.title = 3;
  gGameWork.player[1].ranking.title = kTitleCount;  // none
  TaskObject* t = Start();
  GameEndWork* w = GetGameEndWork(t);
  for (int i = 0; i < 10; ++i) GameEndStep(t, false);
  EXPECT_EQ(w->frame, 10);
  // From frame 10 the skips go to 80, 140 and 420, each to the next milestone. None of them ends
  // the screen.
  const int32_t landings[] = {80, 140, 420};
  for (int32_t want : landings) {
    GameEndStep(t, true);
    EXPECT_EQ(w->frame, want);
    EXPECT_EQ(w->done, 0u);
    if (want == 80) {
      EXPECT_EQ(w->title[0].active, 1u) << "the first skip shows the titles at once";
      EXPECT_EQ(w->title[0].countdown, 0);
      EXPECT_EQ(w->title[1].active, 0u) << "player 1 has no title";
      EXPECT_NE(ResultItemAnimator(kItemGradeLetter0), nullptr) << "grades start at 80";
    }
  }
  // No milestone is left after 420, so this skip moves on by a single frame to 421, where the
  // screen is done.
  GameEndStep(t, true);
  EXPECT_EQ(w->frame, 421);
  EXPECT_EQ(w->done, 1u);
  // From 100 the next milestone is 140.
  t = Start();
  w = GetGameEndWork(t);
  for (int i = 0; i < 100; ++i) GameEndStep(t, false);
  GameEndStep(t, true);
  EXPECT_EQ(w->frame, 140);
}

// The skip read by the screen's own update from the frame's inputs: the
// guns' switches come through the JVS node record, its snapshot and edges
// and the gun input; the touch as the panel's reader leaves it.
TEST_F(GameEndTest, ATouchOrAJoinedPlayersStartOrTriggerSkips) {
  struct Case {
    const char* name;
    bool touch, touch_panel_on;
    int player;  // whose switches, -1 none
    uint8_t switches;
    bool counted;  // the player took part in the stage
    bool skips;
  };
  constexpr uint8_t kTrigger = 0x02, kStart = 0x80;  // JVS switch byte 0
  const Case cases[] = {
      {"a touch with TOUCH PANEL on", true, true, -1, 0, true, true},
      {"a touch with TOUCH PANEL off", true, false, -1, 0, true, false},
      {"player 1's start", false, true, 0, kStart, true, true},
      {"player 2's trigger", false, true, 1, kTrigger, true, true},
      {"the trigger of a player not in the game", false, true, 1, kTrigger, false, false},
      {"nothing", false, true, -1, 0, true, false},
  };
  uint8_t* settings = GetGameSettings();
  const uint8_t saved_touch = settings[kSettingTouchPanel];
  BitSetOn(gGameWork.SettingsBits, kSettingJvsGuns);
  gArcade.node_count = 1;
  // The order matters: the switches are copied into the snapshot, the edges are worked out from
  // it, the gun input takes them up, and only then does the screen's update read them. Another
  // order would show the screen the switches late. Player -1 releases both guns.
  auto frame = [](TaskObject* t, int player, uint8_t switches, bool touch) {
    for (int p = 0; p < 2; ++p) gArcade.node[0].player[p][0].current = p == player ? switches : 0;
    IoSnapshotInputs();
    IoUpdateInputEdges();
    GunInputUpdate(0);
    GunInputUpdate(1);
    TouchInput* panel = const_cast<TouchInput*>(GetTouchInput());
    panel->held = panel->pressed = touch ? 1 : 0;
    t->update(t);
    panel->held = panel->pressed = 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings[kSettingTouchPanel] = c.touch_panel_on ? 1 : 0;
    // Only player 2's flag changes, so the two rows with his trigger differ in nothing but his
    // having taken part.
    gGameWork.play.head.stage_counted[1] = c.counted ? 1 : 0;
    GunInputClear();
    TaskObject* t = Start();
    GameEndWork* w = GetGameEndWork(t);
    // Ten frames with nothing pressed bring the time line to 10 and leave the switches released,
    // so the next press is a new edge. A skip then lands on 80, while an ordinary update gives 11.
    for (int i = 0; i < 10; ++i) frame(t, -1, 0, false);
    frame(t, c.player, c.switches, c.touch);
    EXPECT_EQ(w->frame, c.skips ? 80 : 11);
  }
  gGameWork.play.head.stage_counted[1] = 1;
  for (int p = 0; p < 2; ++p) gArcade.node[0].player[p][0].current = 0;
  memset(&gArcade, 0, sizeof gArcade);
  BitSetOff(gGameWork.SettingsBits, kSettingJvsGuns);
  GunInputClear();
  settings[kSettingTouchPanel] = saved_touch;
}

TEST_F(GameEndTest, TitlesAppearThirtyFramesAfterTheFirstDrawPastEighty) {
  struct Case {
    const char* name;
    uint32_t title[2];
    bool shows[2];
  };
  const Case cases[] = {
      {"both titled", {2, 7}, {true, true}},
      {"player 1 untitled", {0, kTitleCount}, {true, false}},
      {"index out of range", {40, 1}, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int p = 0; p < 2; ++p) gGameWork.player[p].ranking.title = c.title[p];
    TaskObject* t = Start();
    GameEndWork* w = GetGameEndWork(t);
    int first_draw = -1, active_at[2] = {-1, -1};
    // The draw comes after the step, so the first draw past 80 happens at frame 81, and the titles
    // turn active 30 frames later, at 111. Both frames are noted the first time only.
    while (!w->done) {
      GameEndStep(t, false);
      for (int p = 0; p < 2; ++p) {
        if (w->title[p].active && active_at[p] < 0) active_at[p] = w->frame;
      }
      GameEndDrawTick(t);
      if (first_draw < 0 && w->frame > kGameEndGradeFrame) first_draw = w->frame;
    }
    EXPECT_EQ(first_draw, 81);
    for (int p = 0; p < 2; ++p) {
      EXPECT_EQ(active_at[p], c.shows[p] ? first_draw + 30 : -1) << "player " << p;
      EXPECT_EQ(w->title_started[p] != 0, c.shows[p]);
      if (c.shows[p]) {
        EXPECT_EQ(w->title[p].index, c.title[p]);
        EXPECT_EQ(w->title[p].countdown, 0) << "fully shown 60 frames later";
      }
    }
  }
}

TEST_F(GameEndTest, VersusAtFrame140) {
  struct Case {
    float total[2];
    int32_t tie;
    uint8_t winner[2];
  };
  // On equal totals tie is 1, neither player wins and a countdown of 60 starts; otherwise tie is
  // -1, the higher total wins and the countdown stays 0. The result is there once the time line
  // reaches 140.
  const Case cases[] = {{{5000, 5000}, 1, {0, 0}}, {{5000, 7000}, -1, {0, 1}}, {{9000, 7000}, -1, {1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total[1]);
    for (int p = 0; p < 2; ++p) gGameWork.player_stats[p].total_score = c.total[p];
    TaskObject* t = Start();
    GameEndWork* w = GetGameEndWork(t);
    for (int i = 0; i < 140; ++i) GameEndStep(t, false);
    EXPECT_EQ(w->tie, c.tie);
    EXPECT_EQ(w->winner[0], c.winner[0]);
    EXPECT_EQ(w->winner[1], c.winner[1]);
    EXPECT_EQ(w->tie_countdown, c.tie == 1 ? 60 : 0);
  }
}

// A skip seen on the update that reaches a milestone jumps past it: the
// milestone's grades or winner still come, once.
TEST_F(GameEndTest, ASkipOnTheUpdateThatReachesAMilestoneStillRunsIt) {
  struct Case {
    int32_t reached;
    int32_t lands;
  };
  const Case cases[] = {{80, 140}, {140, 420}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reached);
    gGameWork.player_stats[0].total_score = 9000;
    gGameWork.player_stats[1].total_score = 7000;
    TaskObject* t = Start();
    GameEndWork* w = GetGameEndWork(t);
    // Stops one step short, at 79 or 139, so the step with the skip is the one that reaches the
    // milestone. From 79 it reaches 80, brings the grades and goes on to 140, where the winner is
    // settled too.
    for (int32_t i = 0; i < c.reached - 1; ++i) GameEndStep(t, false);
    // The grades start at 80, so at 79 there are none yet and at 139 they are already out.
    EXPECT_EQ(ResultItemAnimator(kItemGradeLetter0) != nullptr, c.reached > 80);
    GameEndStep(t, true);
    EXPECT_EQ(w->frame, c.lands);
    EXPECT_NE(ResultItemAnimator(kItemGradeLetter0), nullptr) << "the grades are shown";
    EXPECT_NE(ResultItemAnimator(kItemGradeLetter0 + 2), nullptr) << "player 2's too";
    EXPECT_EQ(w->tie, -1) << "the winner is told";
    EXPECT_EQ(w->winner[0], 1);
    EXPECT_EQ(w->winner[1], 0);
  }
}

TEST_F(GameEndTest, SessionStatisticsAndTheFullGameDivisor) {
  ResetPlayerStageStats();
  const float a[5] = {0.5f, 0.25f, 1.0f, 0.0f, 0.75f};
  // Adding 0.5 and 0.75 twice gives the sums 1.0 and 1.5. The calls with player 7 and player -1
  // must change nothing. Adding ratings does not count a stage; that is left to
  // CountStageForStats, so stages_counted ends at 1.
  AddStageRatings(a, 1);
  AddStageRatings(a, 1);
  AddStageRatings(a, 7);  // no such player
  CountStageForStats(1);
  CountStageForStats(-1);
  EXPECT_FLOAT_EQ(gGameWork.player_stats[1].rating_sums[0], 1.0f);
  EXPECT_FLOAT_EQ(gGameWork.player_stats[1].rating_sums[4], 1.5f);
  EXPECT_FLOAT_EQ(gGameWork.player_stats[0].rating_sums[0], 0.0f);
  EXPECT_EQ(gGameWork.player_stats[1].stages_counted, 1u);
  // A game_complete of 1 gives a divisor of 12, while both 2 and 0 give 13.
  gGameWork.stage_progress.game_complete = 1;
  EXPECT_EQ(FullGameStageCount(), 12u);
  gGameWork.stage_progress.game_complete = 2;
  EXPECT_EQ(FullGameStageCount(), 13u);
  gGameWork.stage_progress.game_complete = 0;
  EXPECT_EQ(FullGameStageCount(), 13u);
  ResetPlayerStageStats();
  EXPECT_FLOAT_EQ(gGameWork.player_stats[1].rating_sums[4], 0.0f);
}

}  // namespace
