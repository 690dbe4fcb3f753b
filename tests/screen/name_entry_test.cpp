// The name entry: the grid, the third-letter and delete rules, the time-out
// and the filter's default, the name in the ranking rows, and the turn of
// two ranked players.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstring>
#include <string>

#include "cabinet/gun_input.h"
#include "cabinet/ranking.h"
#include "cabinet/touch_panel.h"
#include "screen/name_entry.h"
#include "tests/screen/result_fixture.h"

namespace {

// Every result gets its own time stamp, as two results a game apart do.
struct timeval g_now = {1710504000, 0};
// Moves the clock on by one microsecond at each read, and g_now isn't reset between tests, so a
// later reading is always later than an earlier one.
void TickingWall(struct timeval* now) {
  g_now.tv_usec += 1;
  *now = g_now;
}

// Page-1 cells of a few letters.
enum { kA = 26, kB = 43, kC = 41, kD = 28, kS = 27, kE = 15, kX = 40, kDigit1 = 0 };

class NameEntryScreenTest : public ResultTest {
 protected:
  void SetUp() override {
    ResultTest::SetUp();
    RankingSetClock(TickingWall);
    // Both tables start from their default rows, so the scores given in Start rank whatever an
    // earlier test left behind.
    RankingFillDefaults(RankingTable(0), 0, 0);
    RankingFillDefaults(RankingTable(1), 0, 0);
    for (int p = 0; p < 2; ++p) *Gun(p) = GunInput{};
  }
  void TearDown() override {
    for (int p = 0; p < 2; ++p) *Gun(p) = GunInput{};
    RankingSetClock(nullptr);
    ResultTest::TearDown();
  }
  // The getter hands out a const pointer; the cast lets a test write the very input that the
  // screen reads.
  static GunInput* Gun(int p) { return const_cast<GunInput*>(GetGunInput(p)); }
  // Ranks the players' results (900000 and 800000) and starts the screen.
  TaskObject* Start(bool p0, bool p1) {
    // A test may call Start more than once, so flags from the previous call must not carry over.
    for (int p = 0; p < 2; ++p) gGameWork.play.head.name_entry_candidate[p] = 0;
    // The && submits a result only for a player who is asked for, and the flag is set only if the
    // table took that result.
    if (p0 && RankingSubmitResult(0, 900000.0f)) gGameWork.play.head.name_entry_candidate[0] = 1;
    if (p1 && RankingSubmitResult(1, 800000.0f)) gGameWork.play.head.name_entry_candidate[1] = 1;
    ClearTaskGroup(kGroupSceneTasks);
    TaskObject* t = CreateNameEntryScreen();
    // The first update settles whose turn it is, so tests can read player, ranked_count or the
    // done state straight after Start.
    t->update(t);
    return t;
  }
  // Needs a player whose result Start has submitted, as the row index comes from that submission.
  static std::string RowName(int player) {
    const PlayerRankingEntry& e = gGameWork.player[player].ranking;
    return RankingTable(0)[e.row[0]].name;
  }
};

TEST_F(NameEntryScreenTest, GridCellsIncludeTheirEdges) {
  struct Case {
    int x, y, cell;
  };
  // Columns are 44 apart and rows 36, with 13 cells to a row. Cell 0 covers x 36 to 76 and y 256
  // to 288, both ends included, so 77 falls in the gap before cell 1 at 80. Cell 50 spans two
  // columns, 520 to 604, and cell 51 is a wide one below the rows.
  const Case cases[] = {{36, 256, 0},   {76, 288, 0},    {77, 288, -1},  {80, 256, 1},   {564, 256, 12},
                        {36, 292, 13},  {520, 364, 50},  {604, 396, 50}, {476, 364, 49}, {168, 410, 51},
                        {472, 442, 51}, {10, 10, -1},    {620, 300, -1}, {-5, 260, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(NameGridCellUnder(c.x, c.y), c.cell);
  }
  EXPECT_EQ(NameGridCellAt(11)->page[1], 0) << "cell 11 has no character on page 1";
  EXPECT_EQ(NameGridCellAt(kA)->page[1], 'A');
  EXPECT_EQ(NameGridCellAt(kA)->page[0], 'a');
}

// A touch on the grid types its letter and starts the entry only with the
// TOUCH PANEL setting on.
TEST_F(NameEntryScreenTest, ATouchTypesOnlyWithTheTouchPanelOn) {
  uint8_t* settings = GetGameSettings();
  const uint8_t saved = settings[kSettingTouchPanel];
  for (uint8_t on : {1, 0}) {
    SCOPED_TRACE(on ? "TOUCH PANEL on" : "TOUCH PANEL off");
    settings[kSettingTouchPanel] = on;
    TaskObject* t = Start(true, false);
    NameEntryScreenWork* w = GetNameEntryScreenWork(t);
    for (int i = 0; i < 3; ++i) t->update(t);
    TouchInput* touch = const_cast<TouchInput*>(GetTouchInput());
    touch->held = touch->pressed = 1;
    touch->screen_x = 56;  // the middle of the cell of "A" (36, 328)
    touch->screen_y = 344;
    t->update(t);
    touch->held = touch->pressed = 0;
    EXPECT_EQ(w->letters, on ? 1 : 0);
    EXPECT_EQ(w->started, on);
  }
  // A failed EXPECT doesn't leave the function, so the setting is put back even then; an ASSERT
  // above would skip this.
  settings[kSettingTouchPanel] = saved;
}

TEST_F(NameEntryScreenTest, ThirdLetterIsOverwrittenAndDeletedFirst) {
  struct Press {
    int cell;
    const char* name;
    int letters;
  };
  // letters is the slot the next character goes into and stops at 2: C fills the third slot, D
  // replaces it, and the first delete clears that slot with letters still 2. Only the next delete
  // steps back to 1. Cell 11 is blank on page 1 and types nothing, and deleting an empty name
  // changes nothing.
  const Press presses[] = {
      {kA, "A", 1},   {kB, "AB", 2},       {kC, "ABC", 2},  {kD, "ABD", 2},  {kNameCellDel, "AB", 2},
      {kNameCellDel, "A", 1}, {kNameCellPage, "A", 1}, {kA, "Aa", 2}, {kNameCellPage, "Aa", 2},
      {11, "Aa", 2},  {kDigit1, "Aa1", 2}, {kNameCellDel, "Aa", 2}, {kNameCellDel, "A", 1},
      {kNameCellDel, "", 0}, {kNameCellDel, "", 0},
  };
  TaskObject* t = Start(true, false);
  NameEntryScreenWork* w = GetNameEntryScreenWork(t);
  for (const Press& p : presses) {
    SCOPED_TRACE(testing::Message() << "cell " << p.cell << " -> " << p.name);
    NameEntryPressCell(t, p.cell);
    EXPECT_STREQ(w->name, p.name);
    EXPECT_EQ(w->letters, p.letters);
    EXPECT_EQ(w->name[3], 0);
  }
}

TEST_F(NameEntryScreenTest, FinishedNamesGoIntoTheRankingRows) {
  struct Case {
    const char* name;
    std::vector<int> cells;
    const char* stored;
  };
  const Case cases[] = {
      {"a plain name", {kA, kB, kC}, "ABC"},
      {"a filtered word", {kS, kE, kX}, "TRV"},
      {"empty", {}, "TRV"},
      {"filtered in lower case", {kNameCellPage, kS, kE, kX}, "TRV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case submits the same score again, so the rows of the case before are cleared first.
    RankingFillDefaults(RankingTable(0), 0, 0);
    RankingFillDefaults(RankingTable(1), 0, 0);
    TaskObject* t = Start(true, false);
    for (int cell : c.cells) NameEntryPressCell(t, cell);
    NameEntryPressCell(t, kNameCellEnd);
    NameEntryScreenWork* w = GetNameEntryScreenWork(t);
    EXPECT_EQ(w->finished, 1);
    EXPECT_EQ(w->timer, 0);
    EXPECT_STREQ(w->name, c.stored);
    EXPECT_EQ(RowName(0), c.stored);
    const PlayerRankingEntry& e = gGameWork.player[0].ranking;
    // The result has its own row index in each table, and the name must reach both.
    EXPECT_STREQ(RankingTable(1)[e.row[1]].name, c.stored);
  }
}

TEST_F(NameEntryScreenTest, TimeOutStoresTheDefaultAndHandsOver) {
  TaskObject* t = Start(true, false);
  NameEntryScreenWork* w = GetNameEntryScreenWork(t);
  NameEntryPressCell(t, kS);
  NameEntryPressCell(t, kE);
  NameEntryPressCell(t, kX);
  int frames = 0;
  // The limit of 2000 keeps a timer that never runs out from hanging the test.
  while (!w->finished && frames < 2000) {
    NameEntryScreenUpdate(t);
    ++frames;
  }
  // The extra frame is the one that finds the timer at 0. It also moves sub_state on, so only the
  // wait and one hand-over frame remain below.
  EXPECT_EQ(frames, kNameTimerFrames + 1);
  EXPECT_EQ(RowName(0), "TRV") << "the typed word was filtered";
  EXPECT_EQ(w->sub_state, 1);
  for (int i = 0; i < kNameBetweenPlayers; ++i) NameEntryScreenUpdate(t);
  EXPECT_FALSE(NameEntryScreenDone(t));
  NameEntryScreenUpdate(t);
  EXPECT_TRUE(NameEntryScreenDone(t));
}

TEST_F(NameEntryScreenTest, TwoRankedPlayersTakeTurnsPlayerOneAloneStarts) {
  TaskObject* t = Start(true, true);
  NameEntryScreenWork* w = GetNameEntryScreenWork(t);
  EXPECT_EQ(w->player, 0);
  EXPECT_EQ(w->ranked_count, 2);
  // Player 0 aims at A and pulls the trigger, then presses start.
  Gun(0)->screen_x = 40, Gun(0)->screen_y = 340;
  NameEntryScreenUpdate(t);
  // (40, 340) lies in the cell of A, which starts at (36, 328).
  EXPECT_EQ(w->cursor, kA);
  Gun(0)->pressed = kGunTrigger;
  NameEntryScreenUpdate(t);
  Gun(0)->pressed = kGunStart;
  NameEntryScreenUpdate(t);
  // Left set, the press would count as a new one in each update of the wait and reach the next
  // player's turn.
  Gun(0)->pressed = 0;
  EXPECT_EQ(RowName(0), "A");
  // One frame to see the timer at 0, 160 to wait, one to hand over.
  for (int i = 0; i < kNameBetweenPlayers + 2; ++i) NameEntryScreenUpdate(t);
  EXPECT_EQ(w->player, 1);
  EXPECT_EQ(w->timer, kNameTimerFrames);
  EXPECT_EQ(w->name[0], 0);
  NameEntryPressCell(t, kD);
  NameEntryPressCell(t, kNameCellEnd);
  EXPECT_EQ(RowName(1), "D");
  // The last player's name goes through the same wait before the screen is done.
  for (int i = 0; i < kNameBetweenPlayers + 2; ++i) NameEntryScreenUpdate(t);
  EXPECT_TRUE(NameEntryScreenDone(t));

  t = Start(false, true);
  // Start has made a new screen, so its work is fetched again instead of using w.
  EXPECT_EQ(GetNameEntryScreenWork(t)->player, 1);
  EXPECT_EQ(GetNameEntryScreenWork(t)->ranked_count, 1);
}

TEST_F(NameEntryScreenTest, NobodyRankedEndsAtOnce) {
  // The single update inside Start is enough to end the screen.
  TaskObject* t = Start(false, false);
  EXPECT_TRUE(NameEntryScreenDone(t));
}

}  // namespace
