// The front-end screens' rules: the stage select's choice from hover, shot
// and touch inputs and its time-out, the offered buttons, the weapon
// select's time-out, the title's timeline and credit prompt, the still
// image's way on, the tips' lengths, the bonus kind guard and the
// interstitial models' flight, draw order and circle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cabinet/gun_input.h"
#include "cabinet/settings.h"
#include "cabinet/touch_panel.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/player_record.h"
#include "framework/stage_progress.h"
#include "framework/task.h"
#include "screen/attract.h"
#include "screen/interstitial.h"
#include "screen/logo_title.h"
#include "screen/phases.h"
#include "screen/stage_select.h"
#include "screen/tips.h"
#include "screen/weapon_select.h"

namespace {

// Three buttons offering stages 10, 11 and 12.
StageChoice ThreeButtons(int32_t chosen, uint8_t hover_started) {
  StageChoice c = {};
  c.buttons = 3;
  c.button_stage[0] = 10;
  c.button_stage[1] = 11;
  c.button_stage[2] = 12;
  c.chosen = chosen;
  c.hover_started = hover_started;
  return c;
}

// Builds one frame's input from the button index each gun is on now and was on the frame before,
// -1 for none. No trigger is set, and touch_button has to be -1 because a zero would name the
// first button.
StageChoiceInput Guns(int32_t now1, int32_t before1, int32_t now2, int32_t before2, uint8_t two_players = 1) {
  StageChoiceInput in = {};
  in.playing[0] = 1;
  in.playing[1] = two_players;
  in.button_now[0] = now1;
  in.button_before[0] = before1;
  in.button_now[1] = now2;
  in.button_before[1] = before2;
  in.touch_button = -1;
  return in;
}

// Each row runs a single step on a fresh choice, so rows don't depend on each other. Between them
// they fix the order in which inputs are read: a touch press comes before a shot, a shot before
// hovering, and among hovering guns one that has just moved beats one that stayed.
TEST(StageSelectChoice, HoverShotAndTouchFromTwoPlayers) {
  struct Case {
    const char* name;
    int32_t chosen;
    uint8_t hover_started;
    StageChoiceInput in;
    uint8_t trigger1, trigger2;
    StageChoiceEvent event;
    int32_t chosen_after;
    uint8_t decided;
  };
  StageChoiceInput touch = Guns(-1, -1, -1, -1);
  touch.touch_pressed = 1;
  touch.touch_button = 2;
  // touch_button stays at -1 from Guns. Gun 1 rests on button 0, so its shot would decide stage 10
  // if the touch press did not keep the shot from being read.
  StageChoiceInput touch_outside = Guns(0, 0, -1, -1);
  touch_outside.touch_pressed = 1;
  // Buttons are indexes from 0 while the chosen values are stage ids. Guns(-1, -1, 2, 0), for
  // example, moves player 2 from button 0 to button 2, so stage 12 replaces stage 10.
  const Case cases[] = {
      {"first hover selects even when the gun stayed", -1, 0, Guns(1, 1, -1, -1), 0, 0, kChoiceSelected, 11, 0},
      {"a gun moving onto a new button selects it", 10, 1, Guns(-1, -1, 2, 0), 0, 0, kChoiceSelected, 12, 0},
      {"player 1 moving wins over player 2 staying", 12, 1, Guns(0, 1, 2, 2), 0, 0, kChoiceSelected, 10, 0},
      {"the last mover keeps it while both stay", 10, 1, Guns(0, 0, 1, 1), 0, 0, kChoiceNothing, 10, 0},
      {"one gun on a button, the other off: its button", 10, 1, Guns(-1, -1, 1, 1), 0, 0, kChoiceSelected, 11,
       0},
      {"both hovering, nobody moved: nothing", 12, 1, Guns(0, 0, 1, 1), 0, 0, kChoiceNothing, 12, 0},
      {"no gun on any button clears the choice", 11, 1, Guns(-1, 1, -1, -1), 0, 0, kChoiceCleared, -1, 0},
      {"a player not playing is not read", 11, 1, Guns(-1, -1, 2, 0, 0), 0, 0, kChoiceCleared, -1, 0},
      {"a shot on a button decides with a chosen stage", 11, 1, Guns(1, 1, -1, -1), 1, 0, kChoiceDecided, 11,
       kDecideShot},
      {"the shot takes the button under the gun", 11, 1, Guns(2, 2, 1, 1), 1, 0, kChoiceDecided, 12, kDecideShot},
      {"without a chosen stage a shot decides nothing", -1, 1, Guns(-1, -1, -1, -1), 1, 0, kChoiceNothing, -1, 0},
      {"only the first shooter counts: off the buttons", 11, 1, Guns(-1, -1, 1, 1), 1, 1, kChoiceNothing, 11, 0},
      {"a touch on a button decides for it", -1, 0, touch, 0, 0, kChoiceDecided, 12, kDecideTouch},
      {"a touch outside every button skips the shot", 10, 1, touch_outside, 1, 0, kChoiceNothing, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageChoice s = ThreeButtons(c.chosen, c.hover_started);
    StageChoiceInput in = c.in;
    in.trigger[0] = c.trigger1;
    in.trigger[1] = c.trigger2;
    EXPECT_EQ(StageChoiceStep(&s, in), c.event);
    EXPECT_EQ(s.chosen, c.chosen_after);
    EXPECT_EQ(s.decided, c.decided);
  }
}

TEST(StageSelectChoice, AShotDecidesForTheShooter) {
  StageChoice s = ThreeButtons(10, 1);
  StageChoiceInput in = Guns(-1, -1, 0, 0);
  in.trigger[1] = 1;
  ASSERT_EQ(StageChoiceStep(&s, in), kChoiceDecided);
  EXPECT_EQ(s.shooter, 1);
  // Decided: later frames change nothing.
  EXPECT_EQ(StageChoiceStep(&s, Guns(2, 1, -1, -1)), kChoiceNothing);
  EXPECT_EQ(s.chosen, 10);
}

// The points are indexed by button. With {5, 1, 9} button 1 has the smallest, giving stage 11;
// with {3, 7, 3} buttons 0 and 2 are equal and the earlier one wins, giving stage 10.
TEST(StageSelectChoice, TimeOutKeepsThePointedStageElseTheSmallestAppearancePoint) {
  struct Case {
    const char* name;
    int32_t chosen;
    int32_t points[3];
    int32_t expected;
  };
  const Case cases[] = {
      {"pointed at", 11, {5, 1, 9}, 11},
      {"nothing pointed: the smallest point", -1, {5, 1, 9}, 11},
      {"equals: the first of them", -1, {3, 7, 3}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageChoice s = ThreeButtons(c.chosen, 1);
    StageChoiceTimeOut(&s, c.points);
    EXPECT_EQ(s.chosen, c.expected);
    EXPECT_EQ(s.decided, kDecideTimeOut);
  }
}

class StageSelectOffer : public testing::Test {
 protected:
  void SetUp() override { memset(&gGameWork.stage_progress, 0, sizeof gGameWork.stage_progress); }
  void TearDown() override { memset(&gGameWork.stage_progress, 0, sizeof gGameWork.stage_progress); }
  // Stage sets are bit arrays of 32-bit words: id 22 is bit 22 of word 0, and an id of 32 would be
  // bit 0 of word 1. The caller has to pass an id that is not negative and lies within the array.
  static void Set(uint32_t* set, int32_t id) { set[id / 32] |= 1u << (id % 32); }
};

TEST_F(StageSelectOffer, AtMostFourButtonsAndNeverNone) {
  int32_t b[kStageSelectButtons];
  // Nothing offered: the first stage not cleared yet.
  Set(gGameWork.stage_progress.cleared, 10);
  ASSERT_EQ(StageSelectOfferedButtons(b), 1);
  EXPECT_EQ(b[0], 11);
  // Six offered: the first four in stage order.
  for (int32_t id : {22, 16, 12, 13, 14, 15}) Set(gGameWork.stage_progress.offered, id);
  // The ids go in unsorted, but a bit set keeps no order: 12 to 15 fill the four buttons, and 16
  // and 22 are left out.
  ASSERT_EQ(StageSelectOfferedButtons(b), 4);
  EXPECT_EQ(b[0], 12);
  EXPECT_EQ(b[3], 15);
  // All cleared and nothing offered: still a stage, the last of the order.
  memset(&gGameWork.stage_progress, 0, sizeof gGameWork.stage_progress);
  for (int32_t id : kStageOrder) Set(gGameWork.stage_progress.cleared, id);
  ASSERT_EQ(StageSelectOfferedButtons(b), 1);
  EXPECT_EQ(b[0], kStageOrder[kStageOrderCount - 1]);
}

// The screen reads a touch on a stage button only with the TOUCH PANEL
// setting on.
TEST_F(StageSelectOffer, ATouchOnAButtonDecidesOnlyWithTheTouchPanelOn) {
  uint8_t* settings = GetGameSettings();
  const uint8_t saved = settings[kSettingTouchPanel];
  // The getter hands out a read-only view of the shared touch state; the cast lets the test write
  // the same object the screen reads.
  TouchInput* touch = const_cast<TouchInput*>(GetTouchInput());
  for (uint8_t on : {1, 0}) {
    SCOPED_TRACE(on ? "TOUCH PANEL on" : "TOUCH PANEL off");
    settings[kSettingTouchPanel] = on;
    gGameWork.stage_progress.last_stage = -1;
    SceneTaskObject object;
    memset(&object, 0, sizeof object);
    StageSelectScreenInit(&object.task);
    const StageSelectScreenWork* w = SceneTaskWork<StageSelectScreenWork>(&object.task);
    for (int i = 0; i < 600 && w->state < 3; ++i) object.task.update(&object.task);
    ASSERT_GE(w->state, 3u);
    // Row n - 1 of kStageButtons is the layout for n buttons, so [0][0] is the lone button. The
    // fixture zeroed the progress, so the fallback offers a single stage.
    const TouchRect& b = kStageButtons[0][0];  // one stage offered
    touch->held = touch->pressed = 1;
    touch->screen_x = static_cast<uint16_t>(b.x + b.w / 2);
    touch->screen_y = static_cast<uint16_t>(b.y + b.h / 2);
    object.task.update(&object.task);
    touch->held = touch->pressed = 0;
    EXPECT_EQ(StageSelectDecided(&object.task), on != 0);
  }
  settings[kSettingTouchPanel] = saved;
}

TEST(StageSelectTable, ThirteenStagesInStageOrderWithButtonsInsideTheScreen) {
  for (int i = 0; i < kStageSelectStages; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kStageSelectTable[i].id, kStageOrder[i]);
    EXPECT_EQ(kStageSelectTable[i].highlight, static_cast<uint32_t>(7 + i));
  }
  // kStageButtons has a row for each button count, so only the first n rectangles of row n - 1 are
  // looked at. A right edge of exactly 640 or a bottom edge of exactly 480 still passes.
  for (int n = 1; n <= kStageSelectButtons; ++n)
    for (int b = 0; b < n; ++b) {
      const TouchRect& r = kStageButtons[n - 1][b];
      EXPECT_LE(r.x + r.w, 640);
      EXPECT_LE(r.y + r.h, 480);
      EXPECT_GT(r.y, 100) << "below the top bar";
    }
}

// A panel of -1 means the gun is on none, and a result of -1 means the time-out gives that player
// nothing. Lending goes one way: with panels {1, -1} player 2 takes panel 1, while with {-1, 2}
// player 1 gets weapon 0 and player 2 keeps 2.
TEST(WeaponSelectTimeOut, LendsTheFirstTimedOutPlayersPanelOrTheShotGun) {
  struct Case {
    const char* name;
    uint8_t playing[2], confirmed[2];
    int32_t panel[2];
    int32_t expected[2];
  };
  const Case cases[] = {
      {"both off the panels: shot guns", {1, 1}, {0, 0}, {-1, -1}, {0, 0}},
      {"each on his panel", {1, 1}, {0, 0}, {2, 1}, {2, 1}},
      {"player 2 off takes player 1's panel", {1, 1}, {0, 0}, {1, -1}, {1, 1}},
      {"player 1 confirmed earlier lends nothing", {1, 1}, {1, 0}, {2, -1}, {-1, 0}},
      {"player 1 off, player 2 on: no lending back", {1, 1}, {0, 0}, {-1, 2}, {0, 2}},
      {"a player not playing gets nothing", {0, 1}, {0, 0}, {1, -1}, {-1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Not initialised, so WeaponTimeOutChoice has to write both entries, including the -1 of a
    // player it gives nothing.
    int32_t out[2];
    WeaponTimeOutChoice(c.playing, c.confirmed, c.panel, out);
    EXPECT_EQ(out[0], c.expected[0]);
    EXPECT_EQ(out[1], c.expected[1]);
  }
}

// Each step stays its own duration (0 as 1), then the next; after the last
// the first comes again. An empty sequence stays put.
TEST(WeaponSelectFramePlayer, StepsThroughItsSequenceByDurationAndWraps) {
  const WeaponFrameStep steps[3] = {{{0, 0, 8, 8}, 3}, {{8, 0, 8, 8}, 0}, {{16, 0, 8, 8}, 2}};
  WeaponFramePlayer f;
  StartWeaponFramePlayer(&f, steps, 3);
  // The step shown after each of eight frames.
  const uint32_t expected[8] = {0, 0, 1, 2, 2, 0, 0, 0};
  // The start already shows step 0, so the third advance leaves it after its 3 frames. The fourth
  // leaves step 1, whose 0 counts as 1, and the sixth leaves step 2 and wraps to step 0, which
  // then lasts through the eighth.
  for (int frame = 0; frame < 8; ++frame) {
    AdvanceWeaponFramePlayer(&f);
    EXPECT_EQ(f.index, expected[frame]) << "frame " << frame + 1;
    EXPECT_EQ(f.cell.x, steps[f.index].cell.x);
  }
  WeaponFramePlayer empty;
  // The pointer is null while the count is 4, so neither the start nor the advance may read a
  // step; the index stays at 0.
  StartWeaponFramePlayer(&empty, nullptr, 4);
  AdvanceWeaponFramePlayer(&empty);
  EXPECT_EQ(empty.index, 0u);
}

TEST(WeaponSelectPanels, APointFindsItsPanel) {
  EXPECT_EQ(WeaponPanelAt(20, 122), 0);
  EXPECT_EQ(WeaponPanelAt(319, 262), 1);
  EXPECT_EQ(WeaponPanelAt(618, 401), 2);
  EXPECT_EQ(WeaponPanelAt(215, 262), -1) << "between the panels";
  EXPECT_EQ(WeaponPanelAt(319, 100), -1) << "above them";
}

// The weapon select screen on a scene task of its own, with the frame's
// gun and touch inputs written by the test.
class WeaponSelectScreen : public testing::Test {
 protected:
  // The player records and the gun and touch inputs are globals shared with other tests, so they
  // are cleared along with the screen object. A test can call this again to begin a second run
  // from nothing.
  void SetUp() override {
    for (int p = 0; p < 2; ++p) {
      memset(GetPlayerRecord(p), 0, sizeof(PlayerRecord));
      *Gun(p) = GunInput{};
    }
    *Touch() = TouchInput{};
    memset(&object_, 0, sizeof object_);
  }
  void TearDown() override {
    for (int p = 0; p < 2; ++p) {
      memset(GetPlayerRecord(p), 0, sizeof(PlayerRecord));
      *Gun(p) = GunInput{};
    }
    *Touch() = TouchInput{};
  }
  static GunInput* Gun(int p) { return const_cast<GunInput*>(GetGunInput(p)); }
  static TouchInput* Touch() { return const_cast<TouchInput*>(GetTouchInput()); }
  // The players started in the attract loop (joined, not yet playing).
  void Start(int players) {
    for (int p = 0; p < players; ++p) GetPlayerRecord(p)->entry_state = kEntryJoined;
    WeaponSelectScreenInit(&object_.task);
  }
  // One frame with gun p at (x, y), its trigger newly pressed when shoot.
  void Frame(int p, int x, int y, bool shoot) {
    // Only gun p is rewritten; the other gun keeps its last position. The pressed switch is set
    // for this update and cleared after it, so a shot is seen once and does not repeat on the next
    // frame.
    Gun(p)->screen_x = static_cast<uint16_t>(x);
    Gun(p)->screen_y = static_cast<uint16_t>(y);
    Gun(p)->pressed = shoot ? kGunTrigger : 0;
    object_.task.update(&object_.task);
    Gun(p)->pressed = 0;
  }
  WeaponSelectScreenWork* Work() { return SceneTaskWork<WeaponSelectScreenWork>(&object_.task); }
  SceneTaskObject object_;
};

TEST_F(WeaponSelectScreen, AShotOnAPanelConfirmsThatWeaponAndTheScreenEndsAfterTheFlash) {
  Start(1);
  // prompted is the index of the player whose choice is awaited, and turns to -1 once nobody is
  // left to choose.
  EXPECT_EQ(Work()->prompted, 0);
  Frame(0, 300, 100, true);  // above the panels: nothing
  EXPECT_FALSE(Work()->player[0].confirmed);
  Frame(0, 525, 260, true);  // the bow gun's panel
  ASSERT_TRUE(Work()->player[0].confirmed);
  EXPECT_EQ(Work()->player[0].method, kMethodShot);
  EXPECT_EQ(GetPlayerStatus(0), 2);
  EXPECT_EQ(Work()->prompted, -1);
  Frame(0, 113, 260, true);  // confirmed: a later shot changes nothing
  EXPECT_EQ(GetPlayerStatus(0), 2);
  for (int f = 0; f < kWeaponFlashFrames + 2 && !WeaponSelectScreenDone(&object_.task); ++f) Frame(0, 0, 0, false);
  EXPECT_TRUE(WeaponSelectScreenDone(&object_.task));
}

TEST_F(WeaponSelectScreen, ATouchConfirmsForThePromptedPlayerOnlyWithTheTouchPanelOn) {
  uint8_t* settings = GetGameSettings();
  const uint8_t saved = settings[kSettingTouchPanel];
  for (uint8_t on : {1, 0}) {
    SCOPED_TRACE(on ? "TOUCH PANEL on" : "TOUCH PANEL off");
    settings[kSettingTouchPanel] = on;
    // Both passes share one test, so the fixture is reset by hand; otherwise the second pass would
    // begin with the first pass's records and with its touch still held.
    SetUp();
    Start(2);
    Frame(0, 113, 260, true);  // player 1 takes the shot gun
    ASSERT_TRUE(Work()->player[0].confirmed);
    EXPECT_EQ(Work()->prompted, 1) << "player 2's turn";
    Touch()->pressed = 1;
    Touch()->held = 1;
    // The point lies in panel 1, so the touch gives player 2 weapon 1. Gun 1 still rests on panel
    // 0 without a shot, and player 1's weapon 0 has to stay as it was.
    Touch()->screen_x = 320;
    Touch()->screen_y = 260;
    Frame(0, 113, 260, false);
    Touch()->pressed = 0;
    EXPECT_EQ(Work()->player[1].confirmed != 0, on != 0);
    EXPECT_EQ(GetPlayerStatus(0), 0);
    if (!on) continue;
    EXPECT_EQ(Work()->player[1].method, kMethodTouch);
    EXPECT_EQ(GetPlayerStatus(1), 1);
  }
  settings[kSettingTouchPanel] = saved;
}

TEST_F(WeaponSelectScreen, TheTimeOutGivesPlayerOneTheShotGunWithHisGunOffThePanels) {
  Start(1);
  Frame(0, 300, 100, false);
  Work()->timer = 1;  // the last frame of the choice
  Frame(0, 300, 100, false);
  ASSERT_TRUE(Work()->player[0].confirmed);
  EXPECT_EQ(Work()->player[0].method, kMethodTimeOut);
  EXPECT_EQ(GetPlayerStatus(0), 0);
}

// The title screen's update on a scene task of its own.
class TitleTimeline : public testing::Test {
 protected:
  void SetUp() override {
    memset(&object_, 0, sizeof object_);
    TitleScreenInit(&object_.task);
  }
  // The row an active animator plays, -1 none.
  static int RowOf(const SpriteAnimator* a) {
    // An inactive animator is ruled out first, so a row that has ended does not count. An active
    // one is matched by the address of its timeline entry, not by contents, so the animator has to
    // point into kTitleTimeline.
    if (!a->active) return -1;
    for (int r = 0; r < kTitleRows; ++r)
      if (a->desc == &kTitleTimeline[r]) return r;
    return -1;
  }
  bool RowActive(int row) const {
    for (int s = 0; s < kTitleAnimators; ++s)
      if (RowOf(TitleAnimator(s)) == row) return true;
    return false;
  }
  SceneTaskObject object_;
};

TEST_F(TitleTimeline, EachRowStartsOnItsStartFrameAndRowThreeTakesOverRowOne) {
  bool started[kTitleRows] = {};
  // The count starts at 0 with the first update, so a row whose start_frame is 0 must be active
  // after one update.
  for (uint32_t frame = 0; frame < 120; ++frame) {
    TitleScreenUpdate(&object_.task);
    for (int r = 0; r < kTitleRows; ++r) {
      if (started[r] || !RowActive(r)) continue;
      started[r] = true;
      EXPECT_EQ(frame, kTitleTimeline[r].start_frame) << "row " << r;
    }
    if (frame == 49) {
      EXPECT_TRUE(RowActive(1)) << "row 1 still runs on frame 49";
    }
    if (frame == 50) {
      EXPECT_FALSE(RowActive(1)) << "row 1 ends on frame 50";
      EXPECT_TRUE(RowActive(3));
    }
  }
  for (int r = 0; r < kTitleRows; ++r) EXPECT_TRUE(started[r]) << r;
  EXPECT_FALSE(RowActive(2)) << "row 2 stops after its one key";
  EXPECT_TRUE(RowActive(0)) << "row 0 holds";
}

TEST_F(TitleTimeline, RowZeroZoomsFromTwiceTheSizeIntoPlace) {
  TitleScreenUpdate(&object_.task);
  const SpriteAnimator* a = TitleAnimator(0);
  ASSERT_EQ(RowOf(a), 0);
  // Together with the update above this makes 15, where the zoom has reached full size. Five more
  // reach the bounce at width 1.1, and 200 more show that the row settles at 1.0 and stays in
  // place.
  for (int f = 1; f < 15; ++f) TitleScreenUpdate(&object_.task);
  EXPECT_NEAR(a->x, 0.0f, 1e-3);
  EXPECT_NEAR(a->width, 1.0f, 1e-4);
  for (int f = 0; f < 5; ++f) TitleScreenUpdate(&object_.task);
  EXPECT_NEAR(a->width, 1.1f, 1e-4) << "the bounce";
  for (int f = 0; f < 200; ++f) TitleScreenUpdate(&object_.task);
  EXPECT_NEAR(a->x, 0.0f, 1e-3);
  EXPECT_NEAR(a->width, 1.0f, 1e-4);
  EXPECT_EQ(SceneTaskWork<TitleScreenWork>(&object_.task)->frame, 220u);
}

TEST(TitleCreditPrompt, StatusBeforeAnyStartThenTextUnlessTheOtherPlayerCanStart) {
  struct Case {
    const char* name;
    uint8_t state;
    int credit;
    uint8_t entry1, entry2;
    bool status;
  };
  // State 1 shows the status even without credit. In state 2 somebody must still be able to start:
  // with one player in, 2 credits keep the status and 1 does not, and with both in the 2 credits
  // make no difference.
  const Case cases[] = {
      {"before any start", 1, 0, 0, 0, true},
      {"player 1 started, credit left", 2, 2, 1, 0, true},
      {"player 1 started, not enough credit", 2, 1, 1, 0, false},
      {"both started", 2, 2, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TitleShowsCreditStatus(c.state, c.credit, c.entry1, c.entry2), c.status);
  }
}

TEST(StillImage, GoesOnByThePreviousPhase) {
  struct Case {
    const char* name;
    int32_t previous, decision;
    SequenceStep next;
    int32_t id;
  };
  // A decision of 1 leads to the title whichever phase came before; with 0 the previous phase
  // picks the way. The step and its id come from two functions that have to agree, so both are
  // checked.
  const Case cases[] = {
      {"done after the title", kPhaseTitle, 0, PlayDemoPhase, kPhasePlayDemo},
      {"done after the game end", kPhaseGameEnd, 0, RankingPhase, kPhaseRanking},
      {"a coin after the title", kPhaseTitle, 1, TitlePhase, kPhaseTitle},
      {"a coin after the game end", kPhaseGameEnd, 1, TitlePhase, kPhaseTitle},
      {"done after any other phase: as after the title", kPhaseRanking, 0, PlayDemoPhase, kPhasePlayDemo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StillImageNext(c.previous, c.decision), c.next);
    EXPECT_EQ(StillImageNextId(c.previous, c.decision), c.id);
  }
}

TEST(Tips, TheFourthIsLongerAndTheFirstCannotBeSkipped) {
  EXPECT_EQ(TipFrames(0), 240u);
  EXPECT_EQ(TipFrames(2), 240u);
  EXPECT_EQ(TipFrames(3), 360u);
  EXPECT_FALSE(TipSkippable(0));
  EXPECT_TRUE(TipSkippable(1));
}

// A later tip ends on a new trigger or start of a player in the game
// (entry state 3), whatever his playing flag says; the first runs its time.
TEST(Tips, APressEndsALaterTipOnlyFromAPlayerInTheGame) {
  struct Case {
    const char* name;
    uint32_t played;
    uint32_t entry;
    uint8_t flags;
    uint32_t button;
    bool done;
  };
  // The stages played pick the tip, and 0 brings the first one, which ignores the press. The two
  // flagged rows show that entry_state decides: the playing flag is set and the press still does
  // nothing.
  const Case cases[] = {
      {"in the game, trigger", 1, kEntryPlaying, 0, kGunTrigger, true},
      {"in the game, start", 2, kEntryPlaying, kPlayerPlaying, kGunStart, true},
      {"flagged playing but idle", 1, kEntryIdle, kPlayerPlaying, kGunTrigger, false},
      {"flagged playing but continuing", 3, kEntryCountdown, kPlayerPlaying, kGunStart, false},
      {"the first tip", 0, kEntryPlaying, kPlayerPlaying, kGunTrigger, false},
  };
  const uint32_t saved_played = gGameWork.stage_progress.stages_played;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    gGameWork.stage_progress.stages_played = c.played;
    PlayerRecord* record = GetPlayerRecord(1);
    record->entry_state = c.entry;
    record->flags = c.flags;
    GunInput* gun = const_cast<GunInput*>(GetGunInput(1));
    CreateTipsScreen();
    UpdateTaskGroup(kGroupSceneTasks);  // the set-up
    UpdateTaskGroup(kGroupSceneTasks);
    ASSERT_FALSE(TipsScreenDone());
    gun->pressed = c.button;
    UpdateTaskGroup(kGroupSceneTasks);
    gun->pressed = 0;
    EXPECT_EQ(TipsScreenDone(), c.done);
    record->entry_state = kEntryIdle;
    record->flags = 0;
  }
  ResetTaskSystem();
  gGameWork.stage_progress.stages_played = saved_played;
}

// A touch ends the bonus title only with the TOUCH PANEL setting on.
TEST(BonusTitle, ATouchEndsItOnlyWithTheTouchPanelOn) {
  uint8_t* settings = GetGameSettings();
  const uint8_t saved = settings[kSettingTouchPanel];
  TouchInput* touch = const_cast<TouchInput*>(GetTouchInput());
  for (uint8_t on : {1, 0}) {
    SCOPED_TRACE(on ? "TOUCH PANEL on" : "TOUCH PANEL off");
    settings[kSettingTouchPanel] = on;
    ResetTaskSystem();
    CreateBonusTitleScreen();
    // Five updates without a touch come first; as the screen is not done after them, it is the
    // touch on the sixth that ends it.
    for (int i = 0; i < 5; ++i) UpdateTaskGroup(kGroupSceneTasks);
    ASSERT_FALSE(BonusTitleScreenDone());
    touch->held = touch->pressed = 1;
    UpdateTaskGroup(kGroupSceneTasks);
    touch->held = touch->pressed = 0;
    EXPECT_EQ(BonusTitleScreenDone(), on != 0);
  }
  ResetTaskSystem();
  settings[kSettingTouchPanel] = saved;
}

TEST(BonusTitle, AKindOutsideOneToThreeIsShownAsKindOne) {
  // Each pair is the kind asked for and the kind shown. Values outside the range are not clamped
  // to the nearest end: 4 gives 1, not 3.
  const int32_t kinds[][2] = {{1, 1}, {2, 2}, {3, 3}, {0, 1}, {4, 1}, {-7, 1}};
  for (const auto& k : kinds) EXPECT_EQ(BonusTitleKind(k[0]), k[1]) << k[0];
}

class Interstitial : public testing::Test {
 protected:
  void SetUp() override {
    ClearTaskGroup(kGroupSceneTasks);
    ClearInterstitialModels();
  }
  void TearDown() override {
    ClearInterstitialModels();
    ClearTaskGroup(kGroupSceneTasks);
  }
};

TEST_F(Interstitial, AFlightLeavesItsStartIsHalfwayAtSixtyAndArrivesAtZero) {
  TaskObject* o = CreateInterstitialModel(0);
  ASSERT_NE(o, nullptr);
  const zvVec start = kInterstitialSpecies[0].position, target = kFlightPlayer[1][7];
  // The fourth and fifth arguments are the steps left and the total, so 120 of 120 is the start,
  // 60 the midpoint and 0 the target. The call moves the model created last, here the only one.
  MoveLastInterstitialModel(1, 2, 7, 120, 120);
  EXPECT_FLOAT_EQ(o->position.x, start.x);
  EXPECT_FALSE(InterstitialModelArrived(0));
  MoveLastInterstitialModel(1, 2, 7, 60, 120);
  EXPECT_FLOAT_EQ(o->position.x, (start.x + target.x) / 2);
  EXPECT_FLOAT_EQ(o->position.z, (start.z + target.z) / 2);
  MoveLastInterstitialModel(1, 2, 7, 0, 120);
  EXPECT_TRUE(InterstitialModelArrived(0));
  EXPECT_FLOAT_EQ(o->position.y, target.y);
  EXPECT_FALSE(InterstitialModelArrived(1)) << "past the count";
  EXPECT_EQ(InterstitialModelAt(1), nullptr);
}

TEST_F(Interstitial, DrawingFromTheFirstArrivedOrTheFirstFlyingModel) {
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(CreateInterstitialModel(i), nullptr);
    // The move acts on the model created last, so it has to follow each creation before the next
    // one. With 0 steps left A and B have arrived; C with 50 of 100 is still flying.
    MoveLastInterstitialModel(0, 0, i, i < 2 ? 0 : 50, 100);  // A and B arrive, C flies
  }
  // The argument 1 starts the drawing at the first model still flying, index 2; 0 starts it at the
  // first arrived one, index 0.
  EXPECT_EQ(InterstitialDrawStart(1), 2u) << "C only";
  EXPECT_EQ(InterstitialDrawStart(0), 0u) << "A, B and C";
}

TEST_F(Interstitial, FiveModelsCircleSeventyTwoDegreesApart) {
  for (int i = 0; i < 5; ++i) ASSERT_NE(CreateInterstitialModel(4), nullptr);
  const zvVec centre = {-2.5f, 0.0f, 0.0f};
  CircleInterstitialModels(centre, 30.0f, 0.3f, 0, 5);
  for (uint32_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const TaskObject* o = InterstitialModelAt(k);
    // Model k stands at 30 - 72k degrees, so the angle falls as k grows: 30, -42, -114, -186 and
    // -258. The factor turns degrees into radians for cos and sin.
    const float a = (30.0f - 72.0f * k) * 3.14159265f / 180.0f;
    EXPECT_NEAR(o->position.x, centre.x + std::cos(a) * 0.3f, 1e-5);
    EXPECT_NEAR(o->position.z, centre.z + std::sin(a) * 0.3f, 1e-5);
  }
}

TEST_F(Interstitial, TheListHoldsAtMostThirtyTwoAndBadKindsMakeNothing) {
  EXPECT_EQ(CreateInterstitialModel(11), nullptr);
  EXPECT_EQ(CreateInterstitialModel(-1), nullptr);
  // The remainder keeps the kind between 0 and 10 while the list fills. All 32 creations succeed,
  // which also shows that the two refused kinds took no place.
  for (int i = 0; i < kMaxInterstitialModels; ++i) ASSERT_NE(CreateInterstitialModel(i % 11), nullptr) << i;
  EXPECT_EQ(CreateInterstitialModel(0), nullptr);
  EXPECT_EQ(InterstitialModelCount(), static_cast<uint32_t>(kMaxInterstitialModels));
  DeleteInterstitialModels();
  EXPECT_EQ(InterstitialModelCount(), 0u);
}

}  // namespace
