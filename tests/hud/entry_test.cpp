// Player entry: starts, joins and game overs as tables of phases, entry
// states, credits and presses; the join during play; the game over of a
// player without credit; the new game's first offers.
#include <gtest/gtest.h>

#include <cstring>

#include "cabinet/gun_input.h"
#include "cabinet/ranking.h"
#include "cabinet/servicelib/tq_credit.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "effect/continue_overlay.h"
#include "effect/entry_links.h"
#include "effect/name_entry_overlay.h"
#include "effect/overlay_links.h"
#include "framework/bitset.h"
#include "framework/player_entry.h"
#include "framework/sequence.h"
#include "tests/hud/hud_fixture.h"

namespace {

GunInput* Gun(int p) { return const_cast<GunInput*>(GetGunInput(p)); }

class EntryTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    ClearSequenceSlots();
    memset(gGameWork.player, 0, sizeof gGameWork.player);
    GamePlayNewGame();
    GetGameSettings()[kSettingContinue] = 1;
    GetGameSettings()[kSettingLives] = 3;
    GetGameSettings()[kSettingReloadType] = 0;
    RankingFillDefaults(RankingTable(0), 0, 0);
    RankingFillDefaults(RankingTable(1), 0, 0);
    EntryOverlaysStart();
    UpdateTaskGroup(kGroupOverlays);  // the overlays' set-up
    Credits(0);
  }
  void TearDown() override {
    for (int p = 0; p < 2; ++p) *Gun(p) = GunInput{};
    BitSetOff(gGameWork.SettingsBits, kSettingCreditLibrary);
    tqCreditExit();
    OverlayTest::TearDown();
  }
  static void Credits(uint8_t n) {
    uint8_t image[TQ_SYSDATA_CREDIT_SIZE];
    tqSysDataDefaultCredit(image);
    TQ_CREDIT_CONFIG config;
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
  // One frame of the player entry with these newly pressed buttons.
  static void Frame(uint32_t pressed0 = 0, uint32_t pressed1 = 0) {
    Gun(0)->pressed = pressed0;
    Gun(1)->pressed = pressed1;
    PlayerEntryUpdate(nullptr);
    Gun(0)->pressed = Gun(1)->pressed = 0;
  }
};

TEST_F(EntryTest, StartsByPhaseStateAndCredit) {
  struct Case {
    const char* name;
    int32_t phase;
    uint32_t state;
    uint8_t credits;
    uint32_t pressed;
    uint8_t finished;  // the game-finished byte
    uint32_t want_state;
    uint8_t want_credits;
    bool want_playing;
  };
  const Case cases[] = {
      {"logo: a start without credit does nothing", kPhaseLogo, 0, 0, kGunStart, 0, 0, 0, false},
      {"title: a paid start joins before the game", kPhaseTitle, 0, 1, kGunStart, 0, 1, 0, false},
      {"ranking: a trigger is no start", kPhaseRanking, 0, 1, kGunTrigger, 0, 0, 1, false},
      {"play demo: joined already, nothing more is paid", kPhasePlayDemo, 1, 1, kGunStart, 0, 1, 1, false},
      {"weapon select: a paid start plays at once", kPhaseWeaponSelect, 0, 1, kGunStart, 0, 3, 0, true},
      {"weapon select: without credit nothing", kPhaseWeaponSelect, 0, 0, kGunStart, 0, 0, 0, false},
      {"game play: a paid join starts the weapon choice", kPhaseGamePlay, 0, 2, kGunStart, 0, 2, 1, false},
      {"stage result: joins as in play", kPhaseStageResult, 0, 1, kGunStart, 0, 2, 0, false},
      {"bonus stage: joins as in play", kPhaseBonusStage, 0, 1, kGunStart, 0, 2, 0, false},
      {"game play: no join once the game is finished", kPhaseGamePlay, 0, 1, kGunStart, 1, 0, 1, false},
      {"game play: a playing player's start pays nothing", kPhaseGamePlay, 3, 1, kGunStart, 0, 3, 1, true},
      {"name entry: no entry handling", kPhaseNameEntry, 0, 1, kGunStart, 0, 0, 1, false},
      {"game end: no entry handling", kPhaseGameEnd, 0, 1, kGunStart, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memset(gGameWork.player, 0, sizeof gGameWork.player);
    // The other player plays, so no case ends the game for everyone.
    gGameWork.player[1].entry_state = kEntryPlaying;
    gGameWork.player[1].flags = kPlayerPlaying;
    gGameWork.player[0].entry_state = c.state;
    gGameWork.player[0].flags = c.state == kEntryPlaying ? kPlayerPlaying : 0;
    gGameWork.play.head.game_finished = c.finished;
    gGameWork.current_phase = c.phase;
    Credits(c.credits);
    Frame(c.pressed);
    EXPECT_EQ(gGameWork.player[0].entry_state, c.want_state);
    EXPECT_EQ(CreditsLeft(), c.want_credits);
    EXPECT_EQ((gGameWork.player[0].flags & kPlayerPlaying) != 0, c.want_playing);
    if (c.want_state == kEntryPlaying && c.state != kEntryPlaying) {
      EXPECT_EQ(gGameWork.player[0].lives, 3);
    }
  }
}

TEST_F(EntryTest, WeaponSelectStartsTheJoinedAndDropsTheRest) {
  gGameWork.player[0].entry_state = kEntryJoined;
  gGameWork.player[1].entry_state = kEntryIdle;
  gGameWork.player[1].flags = kPlayerPlaying;  // left over
  StartJoinedPlayers();
  EXPECT_EQ(gGameWork.player[0].entry_state, kEntryPlaying);
  EXPECT_EQ(gGameWork.player[0].flags & kPlayerPlaying, kPlayerPlaying);
  EXPECT_EQ(gGameWork.player[0].lives, 3);
  EXPECT_EQ(gGameWork.player[1].entry_state, kEntryIdle);
  EXPECT_EQ(gGameWork.player[1].flags & kPlayerPlaying, 0);
}

// Player 2 joins a stage that had ended for want of players (time over):
// one credit, the weapon chosen, the time limit full again and play resumed.
TEST_F(EntryTest, AJoinDuringPlayAddsPlayerTwoAndTakesACredit) {
  gGameWork.current_phase = kPhaseGamePlay;
  gGameWork.player[0].entry_state = kEntryPlaying;
  gGameWork.player[0].flags = kPlayerPlaying;
  gGameWork.play.head.time_left = 5;
  gGameWork.play.head.end_result = 3;
  GetOverlayPlayFlags()->substate = 4;
  Credits(2);
  Frame(0, kGunStart);
  ASSERT_EQ(gGameWork.player[1].entry_state, kEntryJoining);
  EXPECT_EQ(CreditsLeft(), 1);
  EXPECT_EQ(gGameWork.player[1].flags & kPlayerPlaying, 0) << "not in play while choosing";
  Frame(0, kGunStart);  // a second start while choosing pays nothing
  EXPECT_EQ(CreditsLeft(), 1);
  Frame(0, kGunTrigger);  // the choice: the first weapon
  EXPECT_EQ(gGameWork.player[1].entry_state, kEntryPlaying);
  EXPECT_EQ(gGameWork.player[1].flags & kPlayerPlaying, kPlayerPlaying);
  EXPECT_EQ(gGameWork.player[1].lives, 3);
  EXPECT_EQ(gGameWork.player[1].status, 0);
  EXPECT_EQ(gGameWork.play.head.time_left, 90u * 60u) << "the stage's time limit from full";
  EXPECT_EQ(gGameWork.play.head.time_running, 1);
  EXPECT_EQ(gGameWork.play.head.end_result, 0) << "play resumes";
  EXPECT_EQ(OverlayGamePlaySubstate(), 0u);
  EXPECT_EQ(CreditsLeft(), 1);
}

// Under the join lock (the staff roll) a start takes no credit and nobody
// joins.
TEST_F(EntryTest, TheJoinLockKeepsEveryoneOut) {
  gGameWork.current_phase = kPhaseGamePlay;
  gGameWork.player[0].entry_state = kEntryPlaying;
  gGameWork.player[0].flags = kPlayerPlaying;
  gGameWork.play.join_lock = 1;
  Credits(2);
  Frame(0, kGunStart);
  EXPECT_EQ(gGameWork.player[1].entry_state, kEntryIdle);
  EXPECT_EQ(CreditsLeft(), 2);
}

// A cleared stage stays cleared when a player joins during its end.
TEST_F(EntryTest, AJoinAfterAClearLeavesTheResult) {
  gGameWork.current_phase = kPhaseGamePlay;
  gGameWork.player[0].entry_state = kEntryPlaying;
  gGameWork.player[0].flags = kPlayerPlaying;
  gGameWork.play.head.end_result = 5;
  Credits(1);
  Frame(0, kGunStart);
  Frame(0, kGunTrigger);
  EXPECT_EQ(gGameWork.player[1].entry_state, kEntryPlaying);
  EXPECT_EQ(gGameWork.play.head.end_result, 5);
}

// Lives gone and no credit while the other player plays on: the entry
// leaves the game-over word to the game play, whose call starts the
// countdown; the countdown runs out, the player is game over and its timer
// returns it to idle; once the other is game over too the game-over fade
// starts, once.
TEST_F(EntryTest, GameOverAtZeroLivesWithNoCredit) {
  gGameWork.current_phase = kPhaseGamePlay;
  for (int p = 0; p < 2; ++p) {
    gGameWork.player[p].entry_state = kEntryPlaying;
    gGameWork.player[p].flags = kPlayerPlaying;
    gGameWork.player[p].chances = 2;
  }
  gGameWork.player[0].lives = 0;
  gGameWork.player[0].game_over = 1;  // what the game-play step sets
  Frame();
  EXPECT_EQ(gGameWork.player[0].entry_state, kEntryPlaying) << "the entry starts no continue";
  EXPECT_EQ(gGameWork.player[0].game_over, 1u);
  EXPECT_EQ(ContinueIsRunning(0), 0);
  EnterContinueOrGameOver(0);  // the game-play step's call
  Frame();
  ASSERT_EQ(gGameWork.player[0].entry_state, kEntryCountdown);
  int frames = 0;
  while (gGameWork.player[0].entry_state == kEntryCountdown && frames < 2000) {
    Frame(kGunStart);  // starts without credit do not continue
    ++frames;
  }
  ASSERT_EQ(gGameWork.player[0].entry_state, kEntryGameOver);
  EXPECT_EQ(gGameWork.player[0].flags & kPlayerPlaying, 0);
  EXPECT_FALSE(GamePlaySubstate5Flag()) << "the other plays on";
  for (frames = 0; gGameWork.player[0].entry_state == kEntryGameOver && frames < 1000; ++frames) Frame();
  EXPECT_EQ(gGameWork.player[0].entry_state, kEntryIdle);
  EXPECT_EQ(gGameWork.player[0].chances, 0);
  EXPECT_EQ(OverlayGamePlaySubstate(), 0u);

  PlayerGameOverStart(&gGameWork.player[1]);
  Frame();
  EXPECT_TRUE(GamePlaySubstate5Flag());
  EXPECT_EQ(OverlayGamePlaySubstate(), 5u) << "the game-over fade";
  GetOverlayPlayFlags()->substate = 7;  // the game play moves on
  Frame();
  EXPECT_EQ(OverlayGamePlaySubstate(), 7u) << "entered once";
}

TEST_F(EntryTest, TheNewGameOffersOnlyStagesThatExist) {
  struct Case {
    const char* name;
    const char* list;
    int32_t want[3];
  };
  // Stage 10 exists in the fixture's list; 11, 12 and 13 have points 7, 7, 3.
  const Case cases[] = {
      {"one stage", nullptr, {10, -1, -1}},
      {"highest first, the first of equals", "{ 10, \"normal\" }, { 11, \"s11\" }, { 12, \"s12\" }, { 13, \"s13\" },",
       {11, 12, 13}},
  };
  root_.Write("lua/stage/s11/stage_param.lua", "stage_kind = 0\nstage_appearance_point = 7\n");
  root_.Write("lua/stage/s12/stage_param.lua", "stage_kind = 0\nstage_appearance_point = 7\n");
  root_.Write("lua/stage/s13/stage_param.lua", "stage_kind = 0\nstage_appearance_point = 3\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.list != nullptr) {
      root_.Write("lua/stage/stage_list.lua", std::string("stage_list = { ") + c.list + " { -1, \"\" } }\n");
      StageDataRelease();
      StageDataInit();
    }
    gGameWork.stage_progress.stages_played = 4;
    gGameWork.stage_progress.last_stage = 12;
    gGameWork.stage_progress.cleared[0] = 0xffffffffu;
    gGameWork.play.head.end_result = 5;
    gGameWork.player[0].status = 2;
    gGameWork.player[0].items[1].owned = 1;
    GameSessionReset();
    const StageProgress& s = gGameWork.stage_progress;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s.recent_offers[k], c.want[k]) << k;
    EXPECT_EQ(s.stages_played, 0u);
    EXPECT_EQ(s.last_stage, -1);
    EXPECT_EQ(s.cleared[0], 0u);
    EXPECT_EQ(gGameWork.play.head.end_result, 0);
    EXPECT_EQ(gGameWork.player[0].status, 0);
    EXPECT_EQ(gGameWork.player[0].items[1].owned, 0u);
  }
}

}  // namespace
