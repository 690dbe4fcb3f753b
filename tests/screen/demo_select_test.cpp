// The demos' inputs: the play demo's play_demo_param with its defaults, and
// the demo capture screen's keys (moves, the 60-frame repeat, the ranges)
// and the header it fills.
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/data_root.h"
#include "framework/debug_input.h"
#include "framework/stage_table.h"
#include "screen/demo_capture.h"
#include "screen/demo_capture_select.h"
#include "screen/play_demo.h"

namespace {

// Checks how a demo's settings come in, without running a screen. PlayDemoParamFrom gets plain
// value tables, while DemoCaptureSelectInput is fed pressed and held keys one frame at a time on a
// state the fixture owns. That state has a cursor and one value per row, and DemoSelectFillHeader
// carries the values into the global capture header. The stage row's range depends on the stage
// table, so DemoSelectTest loads that first.
TEST(PlayDemoParamTest, ModesAndWeaponsOutOfRangeTakeTheirDefaults) {
  struct Case {
    const char* name;
    int32_t values[3];
    int count;
    PlayDemoParam want;
  };
  // Each value falls back on its own: mode 3 becomes player 1 alone while its weapons 1 and 1
  // stay. Values past the count must be ignored, and the 2s in the last two rows would show it if
  // they were read.
  const Case cases[] = {
      {"both players, rifle and bow gun", {2, 1, 2}, 3, {kPlayDemoBoth, {1, 2}}},
      {"player 2 alone", {1, 0, 2}, 3, {kPlayDemoPlayer2, {0, 2}}},
      {"mode 3", {3, 1, 1}, 3, {kPlayDemoPlayer1, {1, 1}}},
      {"negative mode", {-1, 2, 0}, 3, {kPlayDemoPlayer1, {2, 0}}},
      {"weapon 3 and -1", {2, 3, -1}, 3, {kPlayDemoBoth, {0, 0}}},
      {"only the mode given", {2, 2, 2}, 1, {kPlayDemoBoth, {0, 0}}},
      {"no table", {2, 2, 2}, 0, {kPlayDemoPlayer1, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps anything printed about the values out of the test's output; the text itself is not
    // checked.
    testing::internal::CaptureStdout();
    const PlayDemoParam p = PlayDemoParamFrom(c.values, c.count);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(p.mode, c.want.mode);
    EXPECT_EQ(p.weapon[0], c.want.weapon[0]);
    EXPECT_EQ(p.weapon[1], c.want.weapon[1]);
  }
}

class DemoSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DataRootSet(DINO_DEMO_ROOT);
    StageDataInit();
    Reset();
  }
  // The screen's start values.
  void Reset() {
    s_ = DemoSelectState{};
    s_.value[kDemoRowFileNo] = 1;
    s_.value[kDemoRowPlayers] = 1;
    s_.value[kDemoRowSeconds] = 10;
  }
  void TearDown() override {
    StageDataRelease();
    DataRootSet(kDefaultDataRoot);
  }
  // Holds a key for `frames` frames (pressed on the first).
  void Hold(uint32_t key, int frames) {
    // The key is newly pressed on the first frame only and held on all of them. The closing call
    // with nothing down is the release, so the next Hold begins with a fresh press.
    for (int f = 0; f < frames; ++f) DemoCaptureSelectInput(&s_, f == 0 ? key : 0, key);
    DemoCaptureSelectInput(&s_, 0, 0);
  }
  DemoSelectState s_;
};

TEST_F(DemoSelectTest, APressStepsOnceAndAKeyHeldPastSixtyFramesRepeatsWithinTheRange) {
  struct Case {
    const char* name;
    int32_t row;
    uint32_t key;
    int frames;
    int32_t want;
  };
  const int32_t last_stage = static_cast<int32_t>(StageCount()) - 1;
  // The press steps once and each held frame after the 60th steps again: 65 frames give 1 + 5 = 6
  // and 90 give 1 + 30 = 31. The long holds ask for more steps than the range has, such as 61 down
  // from 10 seconds, and must stop at the limit.
  const Case cases[] = {
      {"File_No: a tap", kDemoRowFileNo, kPadRight, 6, 2},
      {"File_No: held to its top", kDemoRowFileNo, kPadRight, 200, kDemoFileNoMax},
      {"File_No: not below 1", kDemoRowFileNo, kPadLeft, 6, kDemoFileNoMin},
      {"players: not past 2", kDemoRowPlayers, kPadRight, 100, 2},
      {"stage: 60 frames held is still one step", kDemoRowStage, kPadRight, 60, 1},
      {"stage: 65 frames held", kDemoRowStage, kPadRight, 65, 6},
      {"stage: held to the last row", kDemoRowStage, kPadRight, 300, last_stage},
      {"seconds: down to 1", kDemoRowSeconds, kPadLeft, 120, 1},
      {"seconds: up to 60", kDemoRowSeconds, kPadRight, 200, kDemoSecondsMax},
      {"weapon: not past the bow gun", kDemoRowWeapon2, kPadRight, 70, kDemoWeaponKinds - 1},
      {"weapon_num: 90 frames held", kDemoRowWeaponNum1, kPadRight, 90, 31},
      {"weapon_num: up to 59", kDemoRowWeaponNum2, kPadRight, 200, kDemoWeaponNumMax},
      {"capture or play", kDemoRowAction, kPadRight, 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The wanted values count from the start values, so no case may begin where the last one
    // ended.
    Reset();
    s_.cursor = c.row;
    Hold(c.key, c.frames);
    EXPECT_EQ(s_.value[c.row], c.want);
  }
}

TEST_F(DemoSelectTest, TheCursorStopsAtTheEndsAndZConfirms) {
  Hold(kPadUp, 1);
  EXPECT_EQ(s_.cursor, 0);
  // Three presses more than there are rows, to push the cursor against the last one.
  for (int i = 0; i < kDemoRowCount + 3; ++i) Hold(kPadDown, 1);
  EXPECT_EQ(s_.cursor, kDemoRowCount - 1);
  // A key still held from before must not confirm, so the held state alone gives false.
  EXPECT_FALSE(DemoCaptureSelectInput(&s_, 0, kPadZ)) << "only a new press confirms";
  EXPECT_TRUE(DemoCaptureSelectInput(&s_, kPadZ, kPadZ));
}

TEST_F(DemoSelectTest, TheHeaderTakesTheValuesAndSixtyFramesASecond) {
  // In row order: file number, players, stage, seconds, two weapons, two weapon_nums, and capture
  // or play.
  const int32_t values[kDemoRowCount] = {3, 2, 4, 25, 1, 2, 17, 59, 0};
  for (int i = 0; i < kDemoRowCount; ++i) s_.value[i] = values[i];
  DemoSelectFillHeader(s_);
  const DemoCaptureHeader* h = DemoHeader();
  // The file number is read back through its own getter, not from the header.
  EXPECT_EQ(DemoGetFileNo(), 3);
  EXPECT_EQ(h->player_count, 2u);
  EXPECT_EQ(h->stage_index, 4u);
  EXPECT_EQ(h->frame_count, 25u * 60u);
  EXPECT_EQ(h->weapon_kind[0], 1u);
  EXPECT_EQ(h->weapon_kind[1], 2u);
  EXPECT_EQ(h->weapon_num[0], 17u);
  EXPECT_EQ(h->weapon_num[1], 59u);
  EXPECT_EQ(h->seed, 0u) << "the capture sets the seed when it begins";
}

}  // namespace
