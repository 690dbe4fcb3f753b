/*
 * Drives the stage-selection rules and the stage clock through the global gGameWork. The fixture
 * builds a stage table from Lua files written to a temporary root; a test then sets progress
 * fields by hand, calls the function under test, and reads back the sets or fields it changed.
 * That state is shared by all the calls in a test, so the table tests that need a blank start zero
 * it before each case.
 */
#include "framework/stage_progress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "framework/bitset.h"
#include "framework/game_work.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "sound/sound_manager.h"
#include "sound/sound_log.h"
#include "tests/data/data_test_util.h"

namespace {

// Stages 10 to 22 except 21, and the three bonus stages.
class StageProgressTest : public ::testing::Test {
 protected:
  // The files must be in place before StageDataInit reads them. ResetTaskSystem zeroes gGameWork,
  // which tests that set only a few progress fields rely on.
  void SetUp() override {
    std::string list = "stage_list = {\n";
    for (int id = 10; id <= 22; ++id) {
      // Leaving out 21 gives an id inside the order that has no table entry, so lookups of it
      // return null.
      if (id != 21) list += "  { " + std::to_string(id) + ", \"s" + std::to_string(id) + "\" },\n";
    }
    list += "  { 100, \"b0\" }, { 101, \"b1\" }, { 102, \"b2\" },\n  { -1, \"\" },\n}\n";
    root_.Write("lua/common_lua/common_def.lua", "END_OF_LIST = -1\n");
    root_.Write("lua/stage/stage_list.lua", list);
    // Only stage 10 gets a parameter file; its 90 seconds are what the countdown test measures.
    root_.Write("lua/stage/s10/stage_param.lua", "stage_kind = 0\nstage_time_limit = 90\n");
    StageDataInit();
    ResetTaskSystem();
    StageContextBind(StageProgressCurrentStage, nullptr);
    progress_ = &gGameWork.stage_progress;
  }
  void TearDown() override {
    StageContextBind(nullptr, nullptr);
    StageDataRelease();
    ResetTaskSystem();
  }

  // Every stage goes back to 100 first, so a value from an earlier case cannot linger. The ids in
  // points must exist in the table, since the second loop does not check for null.
  void SetPoints(const std::vector<std::pair<int32_t, int32_t>>& points) {
    for (int32_t id = 10; id <= 22; ++id) {
      StageRecord* r = StageFindById(id);
      if (r != nullptr) r->params.stage_appearance_point = 100;
    }
    for (const auto& p : points) StageFindById(p.first)->params.stage_appearance_point = p.second;
  }

  // Asks about every id in range, so a stray bit shows up as well as a missing one.
  static std::set<int32_t> Members(uint32_t (*test)(int32_t)) {
    std::set<int32_t> ids;
    for (int32_t id = 0; id < kStageIdCount; ++id) {
      if (test(id)) ids.insert(id);
    }
    return ids;
  }

  TempDataRoot root_;
  StageProgress* progress_ = nullptr;
};

struct OfferCase {
  const char* name;
  uint32_t played;
  uint32_t level;
  std::vector<int32_t> offered_before;
  std::vector<int32_t> cleared;
  std::vector<int32_t> recent;
  std::set<int32_t> offered;     // after the call
  std::set<int32_t> selectable;  // after the call
};

TEST_F(StageProgressTest, OfferNextStagesTable) {
  // Appearance points; every other stage has 100. Stage 21 is not in the table.
  const std::vector<std::pair<int32_t, int32_t>> points = {
      {10, 30}, {11, 10}, {12, 0}, {13, 20}, {14, 10}, {15, 0}, {22, 0}};
  // With level 20 and nothing offered, 12 and 15 (0 points) and 11 and 14 (10) fill the four
  // places; 13 (20) comes too late and 22 is left out despite its 0. Once 12 is cleared and 15 is
  // recent, 13 gets in, as 20 still passes a level of 20, but 10 (30) does not, so only three are
  // offered. At level 0 with 12 and 15 cleared, 11 and 14 tie at 10 and the lower id opens. In the
  // ninth-stage row 13 is cleared and 14 already offered, leaving 16 to open.
  const OfferCase cases[] = {
      {"played 0: offered, not selectable; smallest points first", 0, 20, {}, {}, {},
       {11, 12, 14, 15}, {}},
      {"played 1: offered and selectable", 1, 20, {}, {}, {}, {11, 12, 14, 15}, {11, 12, 14, 15}},
      {"earlier offers fill the four", 2, 20, {10, 16}, {}, {}, {10, 12, 15, 16}, {12, 15}},
      {"cleared and recent stages are skipped", 3, 20, {}, {12}, {15, -1, -1}, {11, 13, 14}, {11, 13, 14}},
      {"no stage passes the level: the smallest point opens", 2, 0, {}, {12, 15}, {}, {11}, {11}},
      {"played 9: the recent offers open", 9, 100, {14}, {13}, {13, 14, 16}, {14, 16}, {16}},
      {"played 10: nothing", 10, 100, {}, {}, {12, 13, 14}, {}, {}},
      {"played 9 with offers outside the sets", 9, 100, {}, {}, {-1, 1024, 5000}, {}, {}},
  };
  for (const OfferCase& c : cases) {
    SCOPED_TRACE(c.name);
    memset(progress_, 0, sizeof *progress_);
    SetPoints(points);
    progress_->stages_played = c.played;
    progress_->appearance_level = c.level;
    for (int32_t id : c.offered_before) BitSetOn(progress_->offered, static_cast<uint32_t>(id));
    for (int32_t id : c.cleared) BitSetOn(progress_->cleared, static_cast<uint32_t>(id));
    // Slots a row does not list stay 0 from the memset.
    for (size_t i = 0; i < c.recent.size(); ++i) progress_->recent_offers[i] = c.recent[i];
    OfferNextStages();
    EXPECT_EQ(Members(IsStageOffered), c.offered);
    EXPECT_EQ(Members(IsStageSelectable), c.selectable);
  }
}

TEST_F(StageProgressTest, StageIdsOutsideTheSetsNeverTouchThem) {
  // Valid ids are 0 to 1023. 1024 and 1055 are the first and last of the 32 bits just past the
  // set, where a missing range check would spill into its neighbour.
  for (int32_t id : {-1, -32, 1024, 1055, 100000}) {
    SCOPED_TRACE(id);
    memset(progress_, 0, sizeof *progress_);
    progress_->current_stage = id;
    MarkCurrentStageCleared();
    EXPECT_EQ(IsStageCleared(id), 0u);
    EXPECT_TRUE(Members(IsStageCleared).empty());
    EXPECT_TRUE(Members(IsStageSelectable).empty());  // the set after the cleared one
    EXPECT_EQ(progress_->bonus_stage_count, 0u);
  }
  // The last valid id must still be stored, so the range check may not be one too strict.
  progress_->current_stage = 1023;
  MarkCurrentStageCleared();
  EXPECT_EQ(Members(IsStageCleared), std::set<int32_t>{1023});
}

TEST_F(StageProgressTest, CountsSeeOnlyTheOrderAndSelectableOnlyExistingStages) {
  for (int32_t id : {10, 21, 22, 100, 5}) {
    BitSetOn(progress_->offered, static_cast<uint32_t>(id));
    BitSetOn(progress_->selectable, static_cast<uint32_t>(id));
  }
  // 10, 21 and 22 count; 100 and 5 lie outside the order.
  EXPECT_EQ(CountOfferedStages(), 3u);
  EXPECT_EQ(CountSelectableStages(), 2u);  // 21 is not in the stage table
  EXPECT_TRUE(AnySelectableStage());
  progress_->recent_offers[1] = 12;
  // 12 is stale through recent_offers alone. 22 is not in that list but has its offered bit set,
  // and 13 has neither.
  EXPECT_FALSE(IsStageFresh(12));
  EXPECT_FALSE(IsStageFresh(22));
  EXPECT_TRUE(IsStageFresh(13));
}

TEST_F(StageProgressTest, CheckAllStagesDoneOpensTheFinalStageAfterTwelve) {
  struct Case {
    uint32_t played;
    int done;
    bool final_open;
  };
  const Case cases[] = {{11, 0, false}, {12, 0, true}, {13, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.played);
    // Without this, the bits for 22 set by the 12 case would still be there in the 13 case.
    memset(progress_, 0, sizeof *progress_);
    progress_->stages_played = c.played;
    EXPECT_EQ(CheckAllStagesDone(), c.done);
    EXPECT_EQ(IsStageSelectable(22) != 0, c.final_open);
    EXPECT_EQ(IsStageOffered(22) != 0, c.final_open);
    EXPECT_EQ(CheckFinalStageEnd(), c.played == 12 ? 1 : 0);
    EXPECT_EQ(progress_->game_complete, c.played == 12 ? 2 : 0);
  }
}

TEST_F(StageProgressTest, BonusStagesFollowTheThirdSixthAndNinth) {
  for (uint32_t played = 0; played <= 13; ++played) {
    progress_->stages_played = played;
    // 12 is a multiple of three too, but no bonus stage is due there.
    EXPECT_EQ(IsBonusStageDue(), played == 3 || played == 6 || played == 9) << played;
    EXPECT_EQ(IsNinthStageDone(), played == 9) << played;
  }
}

// Slot 1 of bonus_played belongs to stage 101, so two calls must yield 100 and 102. They are
// collected in a set because the order of choice does not matter.
TEST_F(StageProgressTest, BonusStageChoiceTakesEachUnplayedBonusStageOnce) {
  progress_->current_stage = 14;
  progress_->bonus_played[1] = 1;
  std::set<int32_t> chosen;
  for (int i = 0; i < 2; ++i) {
    BonusStageChoice();
    chosen.insert(progress_->current_stage);
  }
  EXPECT_EQ(chosen, (std::set<int32_t>{100, 102}));
  for (uint32_t played : progress_->bonus_played) EXPECT_EQ(played, 1u);
  // With all three played, the call must leave current_stage as it was.
  progress_->current_stage = 14;
  BonusStageChoice();
  EXPECT_EQ(progress_->current_stage, 14);
}

TEST_F(StageProgressTest, NinetySecondsCountDownWithTheCuePairsOverTheLastEleven) {
  SoundOutputConfig manual{};
  manual.clock = kSoundClockManual;
  SoundConfigure(&manual);
  SoundInit();
  SoundLogClear();
  progress_->current_stage = 10;
  StartTimeLimit();
  // 90 seconds at 60 updates each.
  EXPECT_EQ(gGameWork.play.head.time_left, 5400u);
  TimeLimitCountdown();  // not running yet
  EXPECT_EQ(gGameWork.play.head.time_left, 5400u);

  SetGamePlayFlag(1);
  struct Heard {
    int update;
    int32_t cue;
  };
  std::vector<Heard> heard;
  int updates = 0;
  // The cap of 6000 ends the loop if the time never reaches zero.
  while (IsTimeLeft() && updates < 6000) {
    // Entries logged from here on belong to this one update, which ties each cue to the update
    // that played it.
    uint32_t before = SoundLogCount();
    TimeLimitCountdown();
    ++updates;
    for (uint32_t i = before; i < SoundLogCount(); ++i) heard.push_back({updates, SoundLogAt(i).cue});
  }
  EXPECT_EQ(updates, 5400);
  std::vector<Heard> expected;
  // Each of the last eleven seconds has two cues in a fixed order: at s = 11, update 4740 plays
  // 1110 then 1798; at s = 1, update 5340 plays 1120 then 1798.
  for (int s = 11; s >= 1; --s) {
    expected.push_back({5400 - 60 * s, 1121 - s});
    expected.push_back({5400 - 60 * s, 1798});
  }
  // Must stop the test on a mismatch, because the loop below indexes both lists.
  ASSERT_EQ(heard.size(), expected.size());
  for (size_t i = 0; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i].update, expected[i].update) << i;
    EXPECT_EQ(heard[i].cue, expected[i].cue) << i;
  }
  EXPECT_EQ(expected.front().update, 5400 - 660);  // 660 updates left
  // A further call at zero must neither wrap the unsigned time nor play a cue.
  uint32_t log_count = SoundLogCount();
  TimeLimitCountdown();
  EXPECT_EQ(gGameWork.play.head.time_left, 0u);
  EXPECT_EQ(SoundLogCount(), log_count);

  // Without stage parameters there is no time.
  progress_->current_stage = 55;
  StartTimeLimit();
  EXPECT_FALSE(IsTimeLeft());
  gGameWork.play.head.end_result = 5;
  EXPECT_TRUE(IsStageClearResult());
}

TEST_F(StageProgressTest, PointInRectIncludesEveryEdge) {
  // Position, then width and height: the far corner (120, 60) is inside, while 121 and 61 are out.
  const TouchRect rect = {100, 50, 20, 10};
  struct Case {
    uint16_t x, y;
    int inside;
  };
  const Case cases[] = {{100, 50, 1}, {120, 60, 1}, {110, 55, 1}, {99, 55, 0},
                        {121, 55, 0}, {110, 49, 0}, {110, 61, 0}, {120, 50, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(PointInRect(c.x, c.y, &rect), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(PointInRectArgs(c.x, c.y, 100, 50, 20, 10), c.inside) << c.x << "," << c.y;
  }
}

}  // namespace
