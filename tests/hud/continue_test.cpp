// The continue countdown and the join-in choice as tables of frames and
// inputs: the count, the ticks, the digit schedule, coins, skips, paid
// continues and what the end of a countdown does; the CONTINUE-off ways.
#include <gtest/gtest.h>

#include <string>

#include "cabinet/credit.h"
#include "cabinet/gun_input.h"
#include "cabinet/io_thread.h"
#include "cabinet/ranking.h"
#include "cabinet/servicelib/tq_credit.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "effect/continue_overlay.h"
#include "effect/entry_links.h"
#include "effect/name_entry_overlay.h"
#include "framework/bitset.h"
#include "tests/hud/hud_fixture.h"

namespace {

// GetGunInput gives a const record; the tests write through it to play the part of the gun.
GunInput* Gun(int p) { return const_cast<GunInput*>(GetGunInput(p)); }

// Drives the overlay tasks one frame at a time. Lose puts a player in the game and starts the
// countdown, a test sets a button or a coin event, Frame runs the overlays once, and Block shows
// the count that results.
class ContinueTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    gGameWork.current_phase = kPhaseGamePlay;
    GetGameSettings()[kSettingContinue] = 1;
    GetGameSettings()[kSettingReloadType] = 0;
    EntryOverlaysStart();
    UpdateTaskGroup(kGroupOverlays);  // the set-up runs on the first update
    // No credit unless a test puts some in.
    BitSetOn(gGameWork.SettingsBits, kSettingCreditLibrary);
  }
  void TearDown() override {
    // The gun records are global, so held bits would otherwise reach the next test.
    for (int p = 0; p < 2; ++p) *Gun(p) = GunInput{};
    BitSetOff(gGameWork.SettingsBits, kSettingCreditLibrary);
    tqCreditExit();
    OverlayTest::TearDown();
  }
  // The credit library with n credits in the shared record.
  static void Credits(uint8_t n) {
    uint8_t image[TQ_SYSDATA_CREDIT_SIZE];
    tqSysDataDefaultCredit(image);
    TQ_CREDIT_CONFIG config;
    // Copied out, as a byte array need not be aligned for the struct. Free play is then switched
    // off, so that a continue has to be paid for from record 0, the one CreditsLeft reads.
    memcpy(&config, image + TQ_SYSDATA_CREDIT_CONFIG, sizeof config);
    config.free_play = 0;
    TQ_CREDIT_RECORD records[TQ_CREDIT_MAX_RECORDS] = {};
    records[0].credits = n;
    uint32_t meters[TQ_CREDIT_METERS] = {};
    tqCreditInit(&config, records, meters);
    BitSetOn(gGameWork.SettingsBits, kSettingCreditLibrary);
  }
  static uint8_t CreditsLeft() {
    TQ_CREDIT_RECORD records[TQ_CREDIT_MAX_RECORDS];
    tqCreditGetRecords(records);
    return records[0].credits;
  }
  static void Lose(int p) {
    Play(p);
    EnterContinueOrGameOver(p);
  }
  // A press lasts for one frame: pressed is cleared after the update, held is not. A test must
  // therefore set its input right before the Frame that should see it.
  static void Frame() {
    UpdateTaskGroup(kGroupOverlays);
    for (int p = 0; p < 2; ++p) Gun(p)->pressed = 0;
  }
  static const ContinueBlock& Block(int p) { return GetContinueWork()->block[p]; }
  // Frames until the block's count reaches n.
  static void RunTo(int p, int32_t n) {
    // The longest countdown starts at 1212, so 1300 frames are enough, and a count that stands
    // still fails the check below instead of looping for ever. The ASSERT leaves only this helper;
    // the test itself goes on.
    for (int i = 0; i < 1300 && Block(p).count != n; ++i) Frame();
    ASSERT_EQ(Block(p).count, n);
  }
};

TEST_F(ContinueTest, LeadInThenTwentySecondsWithATickEverySecond) {
  Play(0);
  Frame();  // one player in the game
  EnterContinueOrGameOver(0);
  EXPECT_EQ(gGameWork.player[0].entry_state, kEntryCountdown);
  // Twenty seconds of 60 frames are 1200, and the lead-in adds 12.
  EXPECT_EQ(Block(0).count, 1212);
  EXPECT_EQ(gGameWork.player[0].game_end_count, 1u);
  std::string dim;
  // The level is read before each frame and rounded to twelfths. Thirteen frames take the count
  // from 1212 to 1199, one past the end of the lead-in.
  for (int f = 0; f < 13; ++f) {
    dim += std::to_string(static_cast<int>(ContinueDimLevel() * 12 + 0.5f)) + " ";
    Frame();
  }
  EXPECT_EQ(dim, "12 11 10 9 8 7 6 5 4 3 2 1 0 ") << "the big panel fades in over the lead-in";
  EXPECT_EQ(Block(0).count, 1199);
  SoundLogClear();
  std::string ticks;
  // A tick comes on the frame that starts at a whole second: 1140 counts down to 1139 and 1080 to
  // 1079. The run ends at 1069, before the next one at 1020.
  for (int f = 0; f < 130; ++f) {
    Frame();
    if (CuePlays(1838)) ticks += std::to_string(Block(0).count) + " ";
    SoundLogClear();
  }
  EXPECT_EQ(ticks, "1139 1079 ");
}

TEST_F(ContinueTest, FramesAndInputsAgainstTheCountAndTheDigits) {
  struct Case {
    const char* name;
    int32_t at;        // count when the input comes
    uint32_t coin;     // HUD coin event of that frame
    uint32_t pressed;  // gun buttons of that frame
    int32_t after;     // count after that frame
    bool tick;
  };
  // A skip takes 60 off and the frame's own step still follows: 1000 becomes 940, then 939, with a
  // tick although 1000 is no whole second. Presses skip only below 1020; at 1020 itself the tick
  // is the usual one of a whole second. A coin sets 1200 with no step in that frame.
  const Case cases[] = {
      {"coin at 500 restarts", 500, 1, 0, 1200, false},
      {"completed credit at 300 restarts", 300, 2, 0, 1200, false},
      {"trigger at 1000 takes 60 off", 1000, 0, kGunTrigger, 939, true},
      {"start below 1020 as well", 1019, 0, kGunStart, 958, true},
      {"trigger at 1100 counts as usual", 1100, 0, kGunTrigger, 1099, false},
      {"trigger at 1020 counts as usual", 1020, 0, kGunTrigger, 1019, true},
      {"pump does not skip", 900, 0, kGunPump, 899, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before left its countdown running, so the tasks are built anew.
    ResetTaskSystem();
    gGameWork.current_phase = kPhaseGamePlay;
    BitSetOn(gGameWork.SettingsBits, kSettingCreditLibrary);
    EntryOverlaysStart();
    Frame();
    Lose(0);
    RunTo(0, c.at);
    // Set after RunTo, whose frames would have used up the input.
    CoinLatchHud = c.coin;
    Gun(0)->pressed = c.pressed;
    SoundLogClear();
    Frame();
    EXPECT_EQ(Block(0).count, c.after);
    EXPECT_EQ(CuePlays(1838) > 0, c.tick);
    EXPECT_EQ(gGameWork.player[0].entry_state, kEntryCountdown);
  }
}

TEST_F(ContinueTest, DigitsStartEveryHalfCycleAndTurnRedFromTenSeconds) {
  Lose(0);
  RunTo(0, 660);
  Frame();  // 11 seconds: the digits are scheduled from the count before the decrement
  // A reference to the live block, so the slots read below follow each later frame.
  const ContinueBlock& b = Block(0);
  ASSERT_GE(b.digit_slot[4], 0);
  EXPECT_EQ(ContinueAnimator(b.digit_slot[4])->desc->keys[0].colour_to, 0xFFFFFFFFu);
  RunTo(0, 600);
  Frame();  // ten seconds: red
  ASSERT_GE(b.digit_slot[6], 0);
  const SpriteAnimator* red = ContinueAnimator(b.digit_slot[6]);
  EXPECT_EQ(red->desc->keys[0].colour_to, 0xFF0000FFu);
  EXPECT_TRUE(red->active);
  // The coin sets digit_slot[6] to -1, so the number is kept to look up the same animator
  // afterwards.
  const int red_slot = b.digit_slot[6];
  RunTo(0, 300);
  CoinLatchHud = 1;
  Frame();
  EXPECT_EQ(b.count, 1200);
  EXPECT_EQ(b.digit_slot[6], -1) << "the red digits vanish with the coin";
  EXPECT_FALSE(ContinueAnimator(red_slot)->active);
  Frame();
  ASSERT_GE(b.digit_slot[2], 0) << "white again at 20 seconds";
}

TEST_F(ContinueTest, APaidContinueTakesOneCreditAndRestartsTheStage) {
  MakeHud();
  // Two credits, so that one left shows that exactly one was taken.
  Credits(2);
  Lose(0);
  gGameWork.play.head.end_result = 3;  // time over
  // At 1100 a press is too early to skip, so what the start button does here comes from the
  // credit.
  RunTo(0, 1100);
  Gun(0)->pressed = kGunStart;
  Frame();
  EXPECT_EQ(CreditsLeft(), 1);
  EXPECT_EQ(gGameWork.player[0].entry_state, kEntryPlaying);
  EXPECT_EQ(Block(0).count, 0);
  EXPECT_EQ(ContinueIsRunning(0), 0);
  EXPECT_EQ(gGameWork.play.head.end_result, 0) << "a failed stage goes on";
  EXPECT_EQ(GetGameHud()->fade_state, kHudFadeIn);
  EXPECT_EQ(gGameWork.play.head.time_running, 1);
}

// The developer's no-time-limit switch is the one the stage's own start
// reads: a paid continue restarts the time limit but leaves it stopped.
TEST_F(ContinueTest, UnderTheNoTimeLimitSwitchAPaidContinueLeavesTheTimeStopped) {
  MakeHud();
  Credits(1);
  Lose(0);
  gGameWork.play.head.end_result = 3;
  // Stopped beforehand: without the switch the same continue sets time_running to 1, as the test
  // above expects.
  gGameWork.play.head.time_running = 0;
  BitSetOn(DebugSwitches, kDebugNoTimeLimit);
  RunTo(0, 1100);
  Gun(0)->pressed = kGunStart;
  Frame();
  // The switch is global and is cleared as soon as the frame under test has run.
  BitSetOff(DebugSwitches, kDebugNoTimeLimit);
  EXPECT_EQ(gGameWork.player[0].entry_state, kEntryPlaying);
  EXPECT_EQ(gGameWork.play.head.time_left, 90u * 60u) << "the time limit from full";
  EXPECT_EQ(gGameWork.play.head.time_running, 0);
}

// The end state depends on the score and on whether the other player is still in. A ranked player
// alone moves the game to substate 5; with the other playing, the name entry overlay runs while
// the substate stays 0.
TEST_F(ContinueTest, WithoutCreditsTheCountdownEndsTheGameOrTheRound) {
  struct Case {
    const char* name;
    bool other_plays;
    float score;  // 0 makes no ranking row
    uint32_t state;
    uint32_t substate;
    bool name_entry;
  };
  const Case cases[] = {
      {"alone, ranked", false, 500000.0f, kEntryNameEntry, 5, false},
      {"other plays, ranked", true, 500000.0f, kEntryNameEntry, 0, true},
      {"other plays, unranked", true, 0.0f, kEntryGameOver, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    OverlayLinksClear();
    // Default tables for each case, so that a score is ranked against the same rows.
    RankingFillDefaults(RankingTable(0), 0, 0);
    RankingFillDefaults(RankingTable(1), 0, 0);
    Credits(0);
    EntryOverlaysStart();
    gGameWork.current_phase = kPhaseGamePlay;
    if (c.other_plays) Play(1);
    GetPlayerStageStats(0)->total_score = c.score;
    Lose(0);
    // With the library running but empty, start must not continue the game; the countdown has to
    // go on to 0.
    Gun(0)->pressed = kGunStart;
    Frame();
    for (int f = 0; f < 1300 && Block(0).count != 0; ++f) Frame();
    EXPECT_EQ(Block(0).count, 0);
    EXPECT_EQ(gGameWork.player[0].entry_state, c.state);
    EXPECT_EQ(OverlayGamePlaySubstate(), c.substate);
    EXPECT_EQ(NameEntryIsRunning(0), c.name_entry);
    if (c.state == kEntryGameOver) {
      EXPECT_EQ(GetGameOverWork()->record[0].running, 1u);
    }
    EXPECT_EQ(gGameWork.play.head.name_entry_candidate[0], c.score > 0);
  }
}

TEST_F(ContinueTest, ContinueOffOrNoCountdownTaskTakesTheGameOverWay) {
  struct Case {
    const char* name;
    uint8_t continue_setting;
    bool delete_task;
  };
  const Case cases[] = {{"CONTINUE off", 0, false}, {"CONTINUE on without a countdown task", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    gGameWork.current_phase = kPhaseGamePlay;
    EntryOverlaysStart();
    Frame();
    // Relies on the countdown task being the first object of the overlay group, as
    // EntryOverlaysStart creates it.
    if (c.delete_task) DeleteTask(TaskGroupObject(kGroupOverlays, 0));
    GetGameSettings()[kSettingContinue] = c.continue_setting;
    Play(0);
    Play(1);
    GetPlayerStageStats(0)->total_score = 0.0f;
    // Set to 1 so that the check below shows the call clearing it.
    gGameWork.player[0].game_over = 1;
    EnterContinueOrGameOver(0);
    EXPECT_EQ(gGameWork.player[0].game_over, 0u);
    EXPECT_EQ(gGameWork.player[0].entry_state, kEntryGameOver) << "not left in play";
  }
}

TEST_F(ContinueTest, TwoPlayersCountDownCompactAndTheLastGrowsToTheBigPanel) {
  Play(0);
  Play(1);
  Frame();
  EnterContinueOrGameOver(0);
  EXPECT_EQ(GetContinueWork()->fade_direction, 0) << "the other still plays: compact";
  Frame();
  EnterContinueOrGameOver(1);
  Frame();
  // Players in their countdown still count as in the game.
  EXPECT_EQ(GetContinueWork()->players_in_game, 2u);
  // With one countdown left the panel starts to grow: direction 2, with the counter at 12 on the
  // frame that notices the change.
  SetPlayerEntryState(1, kEntryGameOver);  // player 1 leaves
  Frame();
  EXPECT_EQ(GetContinueWork()->fade_direction, 2);
  EXPECT_EQ(GetContinueWork()->fade_counter, 12u);
}

TEST_F(ContinueTest, JoinInChoiceMovesWithThePumpAndDecides) {
  struct Case {
    const char* name;
    uint8_t reload_type;
    std::vector<uint32_t> presses;  // one frame each
    uint32_t held;                  // held bits during the presses
    int32_t weapon;                 // -1 still choosing
  };
  // The cursor starts at weapon 0 and each pump moves it by one, so two pumps give 2 and a third
  // wraps to 0. With the gun off screen, the trigger decides under reload type 1 but only moves
  // the cursor under type 0.
  const Case cases[] = {
      {"pump twice, trigger", 1, {kGunPump, kGunPump, kGunTrigger}, 0, 2},
      {"pump wraps", 1, {kGunPump, kGunPump, kGunPump, kGunTrigger}, 0, 0},
      {"reload type 1: off-screen trigger decides", 1, {kGunPump, kGunTrigger}, kGunOffScreen, 1},
      {"off-screen trigger moves", 0, {kGunTrigger, kGunTrigger}, kGunOffScreen, -1},
      {"no input", 1, {}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetGameSettings()[kSettingReloadType] = c.reload_type;
    SetPlayerEntryState(0, kEntryJoining);
    // Starting again puts the cursor back on weapon 0, whatever the case before chose.
    StartJoinInChoice(0);
    SoundLogClear();
    for (uint32_t p : c.presses) {
      Gun(0)->pressed = p;
      Gun(0)->held = c.held;
      Frame();
    }
    // Frame leaves held alone, so it is cleared here for the next case.
    Gun(0)->held = 0;
    EXPECT_EQ(JoinInChoiceResult(0), c.weapon);
    if (c.weapon >= 0) {
      EXPECT_EQ(CuePlays(1282), 1);
    }
  }
  StartJoinInChoice(0);
  // No input at all: after 600 frames the choice is still open, and the next frame decides it.
  for (int f = 0; f < 600; ++f) Frame();
  EXPECT_EQ(JoinInChoiceResult(0), -1);
  Frame();
  EXPECT_EQ(JoinInChoiceResult(0), 0) << "the weapon under the cursor 601 frames after the start";
}

}  // namespace
