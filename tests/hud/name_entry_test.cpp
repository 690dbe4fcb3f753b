// The in-game name entry (cursor ring, the full rule, finishing by the end
// cell, start or time-out), the word filter and its default name, the rank
// line, and the game-over timer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cabinet/gun_input.h"
#include "cabinet/ranking.h"
#include "effect/entry_links.h"
#include "effect/name_entry_overlay.h"
#include "render/text_buffer.h"
#include "screen/name_word_filter.h"
#include "tests/hud/hud_fixture.h"

namespace {

// The input is handed out as const; the cast lets the tests press the gun's buttons themselves.
GunInput* Gun(int p) { return const_cast<GunInput*>(GetGunInput(p)); }

TEST(NameWordFilter, RejectsListWordsAsTypedLowerCasedAndCompacted) {
  struct Case {
    const char* name;
    int accepted;
  };
  // The filter returns 1 for a name it accepts and 0 for one it rejects. A dot in the middle does
  // not decide the matter by itself: S.X and A.S pass, M.F does not. The empty name passes too, so
  // turning it into the default is left to the name entry.
  const Case cases[] = {{"TRV", 1}, {"ABC", 1}, {"sex", 0}, {"SEX", 0}, {"S.X", 1}, {"A.S", 1},
                        {"M.F", 0}, {"69", 0},  {"A69", 0}, {"@ss", 0}, {"a s", 1}, {"", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char name[4] = {0};
    // At most three characters are copied into four zeroed bytes, so the name keeps its terminator
    // whatever the case holds.
    memcpy(name, c.name, strnlen(c.name, 3));
    EXPECT_EQ(NameWordFilter(name), c.accepted);
  }
  EXPECT_STREQ(kDefaultRankName, "TRV");
  for (const char* w : kNameWordList) {
    SCOPED_TRACE(w);
    EXPECT_GE(strlen(w), 2u);
    EXPECT_LE(strlen(w), 10u);
  }
}

// Puts player 0 into a running name entry with a row in the ranking, then lets a test play button
// scripts through PlayerEntryUpdate and read the stored name back from the table.
class NameEntryTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    gGameWork.current_phase = kPhaseGamePlay;
    GetGameSettings()[kSettingReloadType] = 1;  // the pump moves
    // Both tables are filled before the result is submitted, since the score is ranked against
    // their rows. The submission in turn comes before the entry starts, because the finished name
    // is stored in the row it gave the player.
    RankingFillDefaults(RankingTable(0), 0, 0);
    RankingFillDefaults(RankingTable(1), 0, 0);
    EntryOverlaysStart();
    UpdateTaskGroup(kGroupOverlays);
    ASSERT_EQ(RankingSubmitResult(0, 900000.0f), 1);
    SetPlayerEntryState(0, kEntryNameEntry);
    StartNameEntryOverlay(0);
    ClearTextBuffers();
  }
  void TearDown() override {
    *Gun(0) = GunInput{};
    OverlayTest::TearDown();
  }
  static const NameEntryRecord& Rec() { return GetNameEntryWork()->record[0]; }
  // One frame of the player entry per letter of the script: 'p' pump,
  // 't' trigger, 's' start, '.' nothing.
  static void Run(const char* script) {
    for (const char* s = script; *s; ++s) {
      // Each letter sets the pressed buttons anew for one frame, so two equal letters in a row
      // count as two presses.
      Gun(0)->pressed = *s == 'p' ? kGunPump : *s == 't' ? kGunTrigger : *s == 's' ? kGunStart : 0;
      PlayerEntryUpdate(nullptr);
    }
    // Released at the end, so the last button does not carry over into whatever the test runs
    // next.
    Gun(0)->pressed = 0;
  }
  static std::string RankName() {
    const PlayerRankingEntry& e = gGameWork.player[0].ranking;
    // The row is looked up at each call, so the name read is the one now in the player's row of
    // table 0.
    return RankingTable(0)[e.row[0]].name;
  }
};

TEST_F(NameEntryTest, CursorRulesAndTheFullRule) {
  struct Case {
    const char* name;
    std::string script;
    int32_t cursor, letters;
    const char* typed;
    uint8_t full;
  };
  // The ring has 88 cells: A is 0, delete 86 and END 87. "tptt" types A, moves to B and types it,
  // returns to A and types that, which fills the name and sends the cursor to END. While full is
  // set a pump swaps 86 and 87; after a delete and one more frame it goes 86, 87, 0 again.
  const Case cases[] = {
      {"a letter returns to A", "ppt", 0, 1, "C", 0},
      {"the third letter jumps to END", "tpt" "t", 87, 3, "ABA", 1},
      {"full: END and delete alternate", "tttp", 86, 3, "AAA", 1},
      {"full: from delete back to END", "tttpp", 87, 3, "AAA", 1},
      {"delete clears full a frame later", "tttpt.", 86, 2, "AA", 0},
      {"then the ring goes on to A", "tttpt.pp", 0, 2, "AA", 0},
      {"delete with no letters", std::string(86, 'p') + "t", 86, 0, "", 0},
      {"the ring wraps from END to A", std::string(88, 'p'), 0, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting the overlay again resets the record, so each script begins on A with no letters.
    StartNameEntryOverlay(0);
    Run(c.script.c_str());
    EXPECT_EQ(Rec().cursor, c.cursor);
    EXPECT_EQ(Rec().letters, c.letters);
    EXPECT_EQ(std::string(Rec().name, strnlen(Rec().name, 4)), c.typed);
    EXPECT_EQ(Rec().full, c.full);
    EXPECT_EQ(Rec().done, 0);
  }
}

TEST_F(NameEntryTest, FinishByEndStartOrTimeOut) {
  struct Case {
    const char* name;
    std::string script;
    int32_t timer_left;  // frames of the timer left before the script; 0 unchanged
    const char* stored;
  };
  // Cells: 16 moves from A reach Q; "S", "E" and "X" lie 18, 4 and 23
  // moves after the A the cursor returns to.
  const Case cases[] = {
      {"three letters and END", "tttt", 0, "AAA"},
      {"start stores the letter under the cursor", "t" + std::string(16, 'p') + "s", 0, "AQ"},
      {"time-out takes the letter under the cursor", ".", 1, "A"},
      {"time-out on delete leaves it empty: TRV", std::string(86, 'p') + ".", 87, "TRV"},
      {"END at once: TRV", std::string(87, 'p') + "t", 0, "TRV"},
      {"a filtered word becomes TRV", std::string(18, 'p') + "t" + std::string(4, 'p') + "t" + std::string(23, 'p') + "tt", 0,
       "TRV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartNameEntryOverlay(0);
    // A 0 in the table stands for the full time, so those cases end by their buttons and not by
    // the clock.
    GetNameEntryWork()->record[0].timer = c.timer_left ? c.timer_left : kNameEntryFrames;
    SoundLogClear();
    Run(c.script.c_str());
    // An ending may take effect one frame after its button, so an entry not yet done gets one idle
    // frame more.
    if (!Rec().done) Run(".");
    EXPECT_EQ(Rec().done, 1);
    // The timer is 0 after every kind of ending, also when END or start came long before the time
    // was up, and the hold has not begun to count down.
    EXPECT_EQ(Rec().timer, 0);
    EXPECT_EQ(Rec().hold, kNameEntryHold);
    EXPECT_EQ(RankName(), c.stored);
    EXPECT_TRUE(NameEntryIsDone(0));
    EXPECT_FALSE(NameEntryIsRunning(0));
  }
}

// Checks the frame counts on the way out: the finished name is held for kNameEntryHold frames, the
// next frame changes to game over, and the game-over timer then leads to idle.
TEST_F(NameEntryTest, TheHoldEndsInGameOverAndTheTimerExpires) {
  // The other player plays on, so the game itself does not end.
  gGameWork.player[1].entry_state = kEntryPlaying;
  Run("tttt");
  ASSERT_EQ(Rec().done, 1);
  // After exactly this many frames the player is still in name entry; the change comes with the
  // one that follows.
  for (int f = 0; f < kNameEntryHold; ++f) Run(".");
  EXPECT_EQ(gGameWork.player[0].entry_state, kEntryNameEntry);
  Run(".");
  EXPECT_EQ(gGameWork.player[0].entry_state, kEntryGameOver);
  EXPECT_EQ(Rec().started, 0);
  EXPECT_EQ(GetGameOverWork()->record[0].running, 1u);
  int frames = 0;
  // The bound of 400 ends the loop if the timer fails to expire, so the test fails on the count
  // and does not hang.
  while (GameOverTimerExpired(0) == 0 && frames < 400) {
    Run(".");
    ++frames;
  }
  // The timer starts and takes its first frame in the frame the hold ends.
  EXPECT_EQ(frames, 360) << "the label shows for 361 frames";
  Run(".");
  EXPECT_EQ(gGameWork.player[0].entry_state, kEntryIdle) << "the player entry returns the player to idle";
}

// The texts of text buffer 1 in order, and the x of the first.
std::string PrintedText(float* first_x) {
  const TextBuffer* b = GetTextBuffer(1);
  std::string s;
  // Entries lie packed in the buffer and differ in size, so the next one is found from the length
  // of this one's text. An empty buffer leaves first_x untouched, which is why the caller sets it
  // beforehand.
  for (uint32_t at = 0; at < b->used;) {
    const TextEntry* e = reinterpret_cast<const TextEntry*>(b->data + at);
    const char* text = reinterpret_cast<const char*>(b->data + at + kTextEntryTextOffset);
    if (at == 0) *first_x = e->x;
    s += text;
    at += TextEntrySize(static_cast<uint32_t>(strlen(text)));
  }
  return s;
}

// Each character is printed as a text of its own, so the test joins them before comparing. A
// two-digit rank starts 24 further left than a one-digit rank: 140 - 24 = 116 against 140 - 48 =
// 92.
TEST_F(NameEntryTest, RankLineOrdinalsOneCharacterAtATime) {
  struct Case {
    int32_t row;  // -1 no row
    const char* line;
    int32_t x;  // from 140
  };
  // Row 10 checks that 11 takes "th" although it ends in 1. Without a row the player is shown as
  // 21st.
  const Case cases[] = {{0, "1st AQ", 116}, {1, "2nd AQ", 116}, {2, "3rd AQ", 116},
                        {10, "11th AQ", 92}, {-1, "21st AQ", 92}};
  NameEntryRecord r = {};
  memcpy(r.name, "AQ", 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PlayerRankingEntry& e = gGameWork.player[0].ranking;
    // With no row made today the index is -1 cast to unsigned, so this flag has to be looked at
    // before the index is used.
    e.made_today = c.row >= 0;
    e.made_all_time = 0;
    e.row[0] = static_cast<uint32_t>(c.row);
    ClearTextBuffers();
    int32_t x = 140;
    EXPECT_EQ(FormatRankLine(&r, &x, 32, 0), static_cast<int32_t>(strlen(c.line)));
    EXPECT_EQ(x, c.x);
    float first_x = 0;
    EXPECT_EQ(PrintedText(&first_x), c.line);
    EXPECT_EQ(first_x, static_cast<float>(c.x + 8));
  }
}

}  // namespace
