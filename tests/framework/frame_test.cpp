/*
 * Runs the frame pacing, the microsecond clock, the frame body and the error screen on faked time
 * and a forced board state, and checks what they leave behind. The pacing and clock tests hand in
 * their own time source; the frame body tests force the board health, call FrameBody and read back
 * the counters, the update count and the sound log. This state is global, so the fixture resets it
 * before a test and clears the error after it.
 */
#include "framework/frame.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstring>
#include <string>
#include <vector>

#include "cabinet/io_thread.h"
#include "framework/bitset.h"
#include "framework/clock.h"
#include "framework/frame_tick.h"
#include "framework/game_work.h"
#include "framework/sequence.h"
#include "framework/task.h"
#include "cabinet/io_thread.h"
#include "render/text_overlay.h"
#include "sound/sound_manager.h"
#include "sound/sound_log.h"

namespace {

// A fake clock: each read returns the time and then moves it by a step;
// a sleep moves it by the time slept.
uint32_t g_now;
// Has to be above 0 where PaceFrame waits by reading the clock: nothing else moves g_now there, so
// the wait would not end.
uint32_t g_step;
std::vector<uint32_t> g_sleeps;
uint32_t FakeClock() {
  uint32_t t = g_now;
  g_now += g_step;
  return t;
}
void FakeSleep(uint32_t micros) {
  g_sleeps.push_back(micros);
  g_now += micros;
}

TEST(Pacing, SleepsToThirtyThousandAndWaitsToThirtyTwoEightHundred) {
  struct Case {
    uint32_t start;
    uint32_t now;
    uint32_t step;
    std::vector<uint32_t> sleeps;
    // The wait ends on the first read at or past 32800, so it overshoots by less than one step:
    // step 7 allows 32800 to 32806.
    uint32_t min_end, max_end;
  };
  // Ends are counted from start, so start 1000 expects the same 32800 as start 0. In the wrap case
  // now becomes 5904, but the unsigned difference is still 10000.
  const Case cases[] = {
      {0, 10000, 100, {20000}, 32800, 32899},           // the usual frame
      {1000, 11000, 7, {20000}, 32800, 32806},          // start is not 0
      {0, 29999, 100, {1}, 32800, 32899},               // just below the sleep limit
      {0, 30000, 500, {}, 32800, 33299},                // no sleep, only the wait
      {0, 40000, 100, {}, 40000, 40000},                // late frame: swapped at once
      {0xFFFFF000u, 0xFFFFF000u + 10000, 100, {20000}, 32800, 32899},  // across the wrap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    g_now = c.now;
    g_step = c.step;
    g_sleeps.clear();
    uint32_t end = PaceFrame(c.start, FakeClock, FakeSleep);
    EXPECT_EQ(g_sleeps, c.sleeps);
    EXPECT_GE(end, c.min_end);
    EXPECT_LE(end, c.max_end);
  }
}

struct timeval g_fake_time;
void FakeTime(struct timeval* tv) { *tv = g_fake_time; }

TEST(Clock, CountsFromTheFirstCallWithBorrowAndWrap) {
  ClockSetSource(FakeTime);
  ClockReset();
  g_fake_time = {1000, 900000};
  EXPECT_EQ(GetTimeMicros(), 0u);
  g_fake_time = {1001, 100000};  // microseconds borrow from the seconds
  EXPECT_EQ(GetTimeMicros(), 200000u);
  // 4295000000 - 4294967296 leaves 32704, the value the cast below gives.
  g_fake_time = {1000 + 4295, 900000};  // 4295 s is past 2^32 microseconds
  EXPECT_EQ(GetTimeMicros(), static_cast<uint32_t>(4295000000ull));
  EXPECT_EQ(TimeDiffMicros(5, 0xFFFFFFFBu), 10u);
  ClockSetSource(nullptr);
  ClockReset();
}

class FrameBodyTest : public ::testing::Test {
 protected:
  // The tests compare absolute counts, such as a FrameCounter of 1 after one body, so a count left
  // by an earlier test would break them.
  void SetUp() override {
    ResetTaskSystem();
    ClearSequenceSlots();
    ClearTextBuffers();
    FrameTickReset();
  }
  void TearDown() override {
    IoForceBoardHealth(-1);
    ClearSequenceSlots();
    IoErrorCode = 0;
  }
};

int g_updates;
void CountUpdates(SequenceSlot*) { ++g_updates; }

TEST_F(FrameBodyTest, ThirtyFpsModeRunsTwoGameUpdatesPerDrawnFrame) {
  IoForceBoardHealth(0);
  StartSequenceSlot(CountUpdates, 3);
  g_updates = 0;
  FrameBody();
  EXPECT_EQ(gGameWork.FrameCounter, 1u);
  EXPECT_EQ(FrameTick(), 1u);
  // From here one body makes two updates: 1 + 2 + 2 = 5 for the counter, the tick and the slot
  // alike.
  BitSetOn(gGameWork.SettingsBits, kSetting30Fps);
  FrameBody();
  FrameBody();
  EXPECT_EQ(gGameWork.FrameCounter, 5u);
  EXPECT_EQ(FrameTick(), 5u);
  EXPECT_EQ(g_updates, 5);
}

TEST_F(FrameBodyTest, BoardErrorSkipsTheUpdateButStillAdvancesTheTick) {
  IoForceBoardHealth(11);
  StartSequenceSlot(CountUpdates, 3);
  g_updates = 0;
  SoundLogClear();
  FrameBody();
  FrameBody();
  EXPECT_EQ(IoErrorCode, 11);
  EXPECT_EQ(gGameWork.FrameCounter, 0u);
  EXPECT_EQ(g_updates, 0);
  EXPECT_EQ(FrameTick(), 2u);
  bool silenced = false;  // kept cues (the coin) are the sound manager's to spare
  for (uint32_t i = 0; i < SoundLogCount(); ++i) silenced |= SoundLogAt(i).call == kSoundCallStopAll;
  EXPECT_TRUE(silenced);
  // The board answers again: the game goes on where it stopped.
  IoForceBoardHealth(0);
  FrameBody();
  EXPECT_EQ(g_updates, 1);
}

// Walks the packed records of buffer 0: a 32-byte header, then NUL-terminated text. The step to
// the next record is worked out from the text length, so TextEntrySize must agree with the size
// the writer used.
std::vector<std::pair<int, std::string>> QueuedEntries() {
  std::vector<std::pair<int, std::string>> out;
  const TextBuffer* b = GetTextBuffer(0);
  uint32_t offset = 0;
  while (offset < b->used) {
    TextEntry e;
    memcpy(&e, b->data + offset, sizeof e);
    const char* text = reinterpret_cast<const char*>(b->data + offset + 32);
    out.emplace_back(e.screen_mask, text);
    offset += TextEntrySize(static_cast<uint32_t>(strlen(text)));
  }
  return out;
}

TEST_F(FrameBodyTest, ErrorScreenShowsTheCodeAndItsMessageOnBothScreens) {
  struct Case {
    uint8_t code;
    const char* message;
  };
  const Case cases[] = {{10, "Unexpected Game Program Failure."},
                        {11, "JVS I/O board is not connected to main board."},
                        {12, "JVS I/O board does not fulfill the game spec."},
                        {2, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ClearTextBuffers();
    IoErrorCode = c.code;
    ErrorScreen();
    // The uint8_t is promoted to int, so code 10 becomes the text "10" and not a character.
    std::string number = "ERROR: " + std::to_string(c.code);
    std::vector<std::pair<int, std::string>> expected = {{1, number}};
    if (c.message) expected.emplace_back(1, c.message);
    expected.emplace_back(2, number);
    if (c.message) expected.emplace_back(2, c.message);
    EXPECT_EQ(QueuedEntries(), expected);
  }
  ClearTextBuffers();
}

TEST(TextBuffer, RecordSizesFollowTheTextLength) {
  // The sizes fit a 32-byte header plus (length + 1) / 32 + 1 text blocks of 32: length 30 gives
  // one block and 64 bytes, length 31 gives two and 96.
  const uint32_t sizes[][2] = {{0, 64}, {30, 64}, {31, 96}, {62, 96}, {63, 128}};
  for (const auto& s : sizes) EXPECT_EQ(TextEntrySize(s[0]), s[1]) << s[0];
}

}  // namespace
