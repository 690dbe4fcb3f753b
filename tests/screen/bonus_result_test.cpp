// The bonus result: the fallen share of the bridge stage, the item award
// from the item parameters, and skipping against watching.
#include <gtest/gtest.h>

#include <cstring>

#include "effect/world_icon.h"
#include "framework/shot.h"
#include "framework/stage_table.h"
#include "render/scene_render.h"
#include "screen/bonus_result.h"
#include "screen/interstitial.h"
#include "tests/screen/result_fixture.h"

namespace {

// Drives the bonus result screen step by step on global game state and checks the work it leaves.
// SetUp loads small, known item parameters and gives player 0 five kills; a test then changes the
// stage kind, round, logs or end result and calls Run, which builds a fresh screen, steps it until
// it is done and returns a copy of its work. Awards and total scores are read from the globals
// afterwards. Run zeroes both players' items and sets their scores anew, so those checks belong
// before the next Run, but it does not itself reset the logs, stage kind or end result.
class BonusResultTest : public ResultTest {
 protected:
  void SetUp() override {
    ResultTest::SetUp();
    gGameWork.stage_progress.current_stage = kBonusStage;
    // The item parameters are one shared block, so the whole of it is kept here for TearDown to
    // put back.
    saved_items_ = *GetItemParam();
    ItemParam* items = GetItemParam();
    // Indexed by the bonus round: round 0 awards item kind 1, round 1 kind 2 and round 2 kind 0.
    const int32_t stage_items[3] = {1, 2, 0};
    memcpy(items->item_get_stage, stage_items, sizeof stage_items);
    // Row n holds the values for item record n, 10 * (n + 1) and one more, so an award taken from
    // the wrong row shows.
    const int32_t table[4][2] = {{10, 11}, {20, 21}, {30, 31}, {40, 41}};
    memcpy(items->item_table, table, sizeof table);
    // Each row pairs a stage kind with the count it asks for: 3 on kind 1, 5 on kind 2, 4 on kind
    // 3.
    items->item_get_condition[0] = {1, 3};
    items->item_get_condition[1] = {2, 5};
    items->item_get_condition[2] = {3, 4};
    OnePlayer();
  }
  void TearDown() override {
    *GetItemParam() = saved_items_;
    // These logs and the stage kind are global as well; left filled, they would carry ropes and
    // fallen into later tests.
    memset(GetRopeLog(), 0, sizeof(RopeLog));
    memset(GetBridgeFallenLog(), 0, sizeof(BonusKillLog));
    CurrentStageParams()->stage_kind = 1;
    ResultTest::TearDown();
  }
  // Player 0 alone, four kills of 1 kg each (2.2046 lb: 2 each, 11 summed
  // before truncating), the stage cleared.
  void OnePlayer() {
    // Leaves player 1 out of the result; the two-player test sets this to 1 itself.
    gGameWork.play.head.stage_counted[1] = 0;
    PlayerPlayLog& a = gGameWork.player[0].play_log;
    memset(&a, 0, sizeof a);
    for (int i = 0; i < 5; ++i) a.other_log[i] = Kill(static_cast<uint8_t>(i), 1.0f, 0, 0, 0);
    a.other_count = 5;
    gGameWork.play.head.end_result = kStageEndCleared;
    gGameWork.player[0].previous_status = 1;
  }
  // The screen run to its end; the skip as in the stage result's tests.
  BonusResultWork Run(int skip_state) {
    // A step skips when the screen is in skip_state; -1 skips in every state, and -2 matches no
    // state, so the screen is watched through. The work goes back by value because the next Run
    // clears the scene tasks.
    ClearTaskGroup(kGroupSceneTasks);
    for (int p = 0; p < 2; ++p) {
      memset(gGameWork.player[p].items, 0, sizeof gGameWork.player[p].items);
      gGameWork.player_stats[p].total_score = p ? 2000.0f : 1000.0f;
    }
    CreateResultSpriteItems();
    TaskObject* t = CreateBonusResultScreen();
    t->update(t);
    BonusResultWork* w = GetBonusResultWork(t);
    // The bound turns a screen that never finishes into a failed check below instead of a hang.
    for (int i = 0; i < 5000 && !w->done; ++i) {
      frames_ = i;
      BonusResultStep(t, skip_state == -1 || w->state == skip_state);
    }
    EXPECT_TRUE(w->done);
    return *w;
  }
  ItemParam saved_items_;
  int frames_ = 0;
};

TEST_F(BonusResultTest, FallenShareIsAQuarterPerRopeTruncated) {
  struct Case {
    uint32_t ropes, fallen, due;
  };
  // The share is ropes * fallen / 4 with the ropes held to 4: 3 ropes and 7 fallen give 21 / 4 =
  // 5, and 9 ropes count as 4, so all 4 fallen are due. In the last case the product would
  // overflow 32 bits if it were taken before the cap.
  const Case cases[] = {{2, 10, 5}, {4, 10, 10}, {1, 3, 0}, {3, 7, 5}, {0, 64, 0}, {9, 4, 4}, {0xFFFFFFFFu, 64, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ropes << " ropes, " << c.fallen << " fallen");
    EXPECT_EQ(BonusFallenShare(c.ropes, c.fallen), c.due);
  }
}

TEST_F(BonusResultTest, SkipCompletesTheSumAsCountedEntryByEntry) {
  const BonusResultWork watched = Run(-2);
  EXPECT_EQ(watched.player[0].bonus_sum, 10) << "five entries of 2 lb, not trunc(11.02)";
  // First a skip in every state, then a skip in one state at a time: the totals may not depend on
  // when the count is cut short.
  for (int state = -1; state <= kBonusDone; ++state) {
    SCOPED_TRACE(state);
    const BonusResultWork o = Run(state);
    EXPECT_EQ(o.player[0].bonus_sum, watched.player[0].bonus_sum);
    EXPECT_EQ(o.player[0].running_total, watched.player[0].running_total);
  }
  EXPECT_FLOAT_EQ(gGameWork.player_stats[0].total_score, 1010.0f);
}

// The skip as the screen's own update reads it; in the kill count it
// counts every kill at once.
TEST_F(BonusResultTest, TheUpdateSkipsOnATouchOrAPlayingPlayersPress) {
  for (const SkipInput& c : SkipInputs()) {
    SCOPED_TRACE(c.name);
    ClearTaskGroup(kGroupSceneTasks);
    CreateResultSpriteItems();
    TaskObject* t = CreateBonusResultScreen();
    t->update(t);
    BonusResultWork* w = GetBonusResultWork(t);
    while (w->state != kBonusKills) BonusResultStep(t, false);
    UpdateWith(t, c);
    // One update without a skip counts only the first kill, 2 lb; with a skip the same update
    // counts all five.
    EXPECT_EQ(w->player[0].bonus_sum, c.skips ? 10 : 2);
  }
}

TEST_F(BonusResultTest, BridgeRopesShareTheFallenAmongTheirShooters) {
  CurrentStageParams()->stage_kind = kBonusStageKindBridge;
  RopeLog* ropes = GetRopeLog();
  memset(ropes, 0, sizeof *ropes);
  // The second field is the shooter and the third the rope's letter. Both ropes are player 0's, so
  // 2 * 10 / 4 = 5 of the fallen are due to him.
  ropes->entry[0] = {0, 0, 'A'};
  ropes->entry[1] = {0, 0, 'C'};
  ropes->count = 2;
  BonusKillLog* fallen = GetBridgeFallenLog();
  memset(fallen, 0, sizeof *fallen);
  for (int i = 0; i < 10; ++i) fallen->entry[i] = Kill(3, 100.0f * (i + 1), 0, 0, 0);
  fallen->count = 10;
  int64_t first_five = 0;
  // Each entry is cut to whole pounds before adding: 220 + 440 + 661 + 881 + 1102 = 3304, which
  // with the kills' 10 makes 3314. As the weights rise along the log, the sum also tells that the
  // first five entries were taken.
  for (int i = 0; i < 5; ++i) first_five += static_cast<int64_t>(100.0 * (i + 1) * 2.2046226218487757);
  for (int skip : {-2, -1, static_cast<int>(kBonusRopes), static_cast<int>(kBonusFallen)}) {
    SCOPED_TRACE(skip);
    const BonusResultWork o = Run(skip);
    EXPECT_EQ(o.player[0].ropes_shot, 2u);
    EXPECT_EQ(o.player[0].fallen_due, 5u);
    EXPECT_EQ(o.player[0].bonus_sum, 10 + first_five);
  }
  // A failed stage shares nothing out.
  gGameWork.play.head.end_result = 3;
  // The kills still count on a failed stage, so their 10 lb is what remains.
  EXPECT_EQ(Run(-2).player[0].bonus_sum, 10);
}

TEST_F(BonusResultTest, AwardByTheConditionRowAndTheBonusRound) {
  struct Case {
    const char* name;
    int32_t stage_kind;
    uint32_t round;
    uint8_t end_result;
    uint8_t weapon;
    bool award;
    uint32_t record, kind;
  };
  // Item kinds 1 and 0 land in the record numbered by the player's previous_status, while kind 2
  // lands in record 3 although that player's status is 0. The fourth case meets its condition
  // exactly, 5 of 5, so the limit itself passes.
  const Case cases[] = {
      {"kind 1 needs 3, has 5", 1, 0, kStageEndCleared, 1, true, 1, 1},
      {"item kind 2 goes to record 3", 1, 1, kStageEndCleared, 0, true, 3, 2},
      {"third round", 1, 2, kStageEndCleared, 2, true, 2, 0},
      {"kind 2 needs 5, has 5", 2, 0, kStageEndCleared, 1, true, 1, 1},
      {"failed stage", 1, 0, 4, 1, false, 0, 0},
      {"no fourth round", 1, 3, kStageEndCleared, 1, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentStageParams()->stage_kind = c.stage_kind;
    gGameWork.stage_progress.bonus_stage_count = c.round;
    gGameWork.play.head.end_result = c.end_result;
    gGameWork.player[0].previous_status = c.weapon;
    const BonusResultWork o = Run(-1);
    EXPECT_EQ(o.awarded != 0, c.award);
    // Counting over all the records catches an award that was given twice, or one left behind
    // where none was due.
    int owned = 0;
    for (const PlayerItemRecord& r : gGameWork.player[0].items) owned += r.owned;
    EXPECT_EQ(owned, c.award ? 1 : 0);
    if (!c.award) continue;
    const PlayerItemRecord& r = gGameWork.player[0].items[c.record];
    EXPECT_EQ(r.owned, 1u);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.value[0], static_cast<int32_t>(10 * (c.record + 1)));
    EXPECT_EQ(r.value[1], static_cast<int32_t>(10 * (c.record + 1) + 1));
  }
  // Kind 3 asks for 4 of kills and fallen together; five kills pass.
  CurrentStageParams()->stage_kind = 3;
  gGameWork.stage_progress.bonus_stage_count = 0;
  gGameWork.play.head.end_result = kStageEndCleared;
  EXPECT_TRUE(Run(-2).player[0].won);
}

TEST_F(BonusResultTest, EqualSumsOfTwoPlayersTieAndAwardNothing) {
  gGameWork.play.head.stage_counted[1] = 1;
  gGameWork.player[1].play_log = gGameWork.player[0].play_log;
  const BonusResultWork o = Run(-2);
  EXPECT_EQ(o.player[0].won + o.player[1].won, 0u);
  for (int p = 0; p < 2; ++p)
    for (const PlayerItemRecord& r : gGameWork.player[p].items) EXPECT_EQ(r.owned, 0u);
  // One more kilo for player 1 wins it the award.
  gGameWork.player[1].play_log.other_log[5] = Kill(1, 1.0f, 0, 0, 0);
  // The count has to rise with the new entry for the sixth kill to be read; it makes 12 lb against
  // player 0's 10.
  gGameWork.player[1].play_log.other_count = 6;
  const BonusResultWork won = Run(-2);
  EXPECT_EQ(won.player[1].won, 1u);
  EXPECT_EQ(gGameWork.player[1].items[gGameWork.player[1].previous_status].owned, 1u);
}

// On the bridge stage the bridge model stands under its own camera and
// each logged rope is marked, in log order, on the row of its letter by the
// player who shot it; the rows left over get the neutral mark. The other
// bonus stages show no model.
TEST_F(BonusResultTest, TheBridgeShowsItsModelAndMarksEachRopeOnItsLettersRow) {
  CurrentStageParams()->stage_kind = kBonusStageKindBridge;
  RopeLog* ropes = GetRopeLog();
  memset(ropes, 0, sizeof *ropes);
  ropes->entry[0] = {0, 1, 'C'};
  ropes->entry[1] = {0, 0, 'A'};
  ropes->count = 2;
  Run(-2);
  ASSERT_EQ(InterstitialModelCount(), 1u);
  EXPECT_EQ(SceneTaskWork<InterstitialWork>(InterstitialModelAt(0))->set, 3);
  ASSERT_NE(GetCurrentCamera(), nullptr);
  EXPECT_EQ(GetCurrentCamera()->data.fov, 10922);
  struct Mark {
    float x, y;
    uint32_t sprite;
  };
  // The first two marks follow the log: C by player 1 (sprite 801), then A by player 0 (sprite
  // 800). The other two are the rows no rope was logged for, with the neutral 802.
  const Mark marks[4] = {{360, 150, 801}, {200, 170, 800}, {280, 150, 802}, {440, 170, 802}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const WorldIcon* icon = GetWorldIcon(i);
    ASSERT_TRUE(icon->used);
    EXPECT_FLOAT_EQ(icon->screen[0], marks[i].x);
    EXPECT_FLOAT_EQ(icon->screen[1], marks[i].y);
    EXPECT_EQ(icon->sprite, marks[i].sprite);
  }
  CurrentStageParams()->stage_kind = 1;
  Run(-2);
  EXPECT_EQ(InterstitialModelCount(), 0u);
}

}  // namespace
