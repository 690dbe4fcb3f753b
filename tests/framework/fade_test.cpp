/*
 * Drives the two screen fades through the sequence slots and compares the alpha after every update
 * with fixed tables. FadeOut, FadeIn and FadeInScreen0 only start a fade; each RunSequenceSlots
 * then lets FadeTask advance it by one step and pass colour and alpha to the render. Both fades
 * are global, so the fixture restarts the task before each test.
 */
#include "framework/fade.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/sequence.h"
#include "framework/task.h"
#include "render/scene_render.h"

namespace {

class FadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTaskSystem();
    ClearSequenceSlots();
    // The start step uses up the run below, so FadeTask's first update falls on the test's own
    // first run. That is why the tables begin with the value at counter 0.
    StartSequenceSlot(FadeTaskStart, 1);
    RunSequenceSlots();  // zeroes both fades and installs FadeTask
  }
  void TearDown() override { ClearSequenceSlots(); }
};

struct FadeCase {
  const char* name;
  bool fade_out;
  int frames;
  int screen;
  std::vector<uint32_t> alphas;  // after each FadeTask until idle
};

// Step i is 255 * i / 30 rounded down, so step 1 is 8 and step 3 is 25. A fade over 30 frames has
// 31 values, since both ends are included.
const std::vector<uint32_t> kOut30 = {0,   8,   17,  25,  34,  42,  51,  59,  68,  76,  85,
                                      93,  102, 110, 119, 127, 136, 144, 153, 161, 170, 178,
                                      187, 195, 204, 212, 221, 229, 238, 246, 255};
// Here the rounded-down share is taken from 255: step 1 is 255 - 8 = 247. The table is therefore
// not kOut30 reversed, which would have 246 there.
const std::vector<uint32_t> kIn30 = {255, 247, 238, 230, 221, 213, 204, 196, 187, 179, 170,
                                     162, 153, 145, 136, 128, 119, 111, 102, 94,  85,  77,
                                     68,  60,  51,  43,  34,  26,  17,  9,   0};

TEST_F(FadeTest, AlphaSequencesAndBusyCallsMatchTheirTables) {
  const FadeCase cases[] = {
      {"out 30 on screen 0", true, 30, 0, kOut30},
      {"in 30 on screen 1", false, 30, 1, kIn30},
      {"out 0", true, 0, 0, {255}},
      {"in 0", false, 0, 1, {0}},
      {"out 3", true, 3, 1, {0, 85, 170, 255}},
      {"in 1", false, 1, 0, {255, 0}},
  };
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The low byte presets the alpha to the fade's starting value, 0 for a fade out and 255 for a
    // fade in.
    FadeSetColor(0x10203000u | (c.fade_out ? 0x00u : 0xFFu), c.screen);
    if (c.fade_out) {
      FadeOut(c.frames, c.screen);
    } else {
      FadeIn(c.frames, c.screen);
    }
    int other = 1 - c.screen;
    for (size_t i = 0; i < c.alphas.size(); ++i) {
      // Checked before each update, so the fade has to stay busy up to the update that writes its
      // last value and be idle right after it.
      ASSERT_TRUE(FadeIsBusy(c.screen)) << "call " << i;
      RunSequenceSlots();
      EXPECT_EQ(GetScreenFade(c.screen)->alpha, c.alphas[i]) << "call " << i;
      // The render gets the colour with the alpha as its low byte.
      EXPECT_EQ(GetScreenFadeColor(static_cast<uint8_t>(c.screen)), 0x10203000u | c.alphas[i]);
      EXPECT_FALSE(FadeIsBusy(other));
    }
    EXPECT_FALSE(FadeIsBusy(c.screen));
    EXPECT_EQ(FadeGetState(c.screen), kFadeIdle);
    // Idle keeps the end value.
    RunSequenceSlots();
    EXPECT_EQ(GetScreenFade(c.screen)->alpha, c.alphas.back());
  }
}

TEST_F(FadeTest, SetColorClearsTheLowByteAndPresetsTheAlpha) {
  FadeSetColor(0xFFFFFFFFu, 1);
  EXPECT_EQ(GetScreenFade(1)->colour, 0xFFFFFF00u);
  EXPECT_EQ(GetScreenFade(1)->alpha, 255u);
  FadeSetColor(0x12345678u, 0);
  EXPECT_EQ(GetScreenFade(0)->colour, 0x12345600u);
  EXPECT_EQ(GetScreenFade(0)->alpha, 0x78u);
  // The colour reaches the render only with this run, although both fades are idle.
  RunSequenceSlots();
  EXPECT_EQ(GetScreenFadeColor(0), 0x12345678u);
  EXPECT_EQ(GetScreenFadeColor(1), 0xFFFFFFFFu);

  // A fade in keeps the preset alpha until its first update.
  FadeIn(30, 1);
  EXPECT_EQ(GetScreenFade(1)->alpha, 255u);
  FadeSetColor(0x000000FFu, 1);  // black at full cover, the fade goes on
  EXPECT_TRUE(FadeIsBusy(1));
  RunSequenceSlots();
  EXPECT_EQ(GetScreenFadeColor(1), 0x000000FFu);
  RunSequenceSlots();
  EXPECT_EQ(GetScreenFadeColor(1), 0x000000F7u);

  // Screens other than 0 and 1 change nothing.
  FadeSetColor(0xABCDEF01u, 2);
  FadeOut(10, -1);
  EXPECT_FALSE(FadeIsBusy(2));
  EXPECT_EQ(GetScreenFade(2), nullptr);
}

TEST_F(FadeTest, NewStartReplacesARunningFadeAndTheCrossFadeRunsOnScreen0) {
  FadeOut(30, 0);
  for (int i = 0; i < 10; ++i) RunSequenceSlots();
  EXPECT_EQ(GetScreenFade(0)->alpha, 76u);
  // The new fade does not continue from 76: its counter restarts and the first update jumps to
  // 255. Half way through two frames the alpha is 255 - 127 = 128.
  FadeIn(2, 0);
  EXPECT_EQ(GetScreenFade(0)->counter, 0u);
  RunSequenceSlots();
  EXPECT_EQ(GetScreenFade(0)->alpha, 255u);
  RunSequenceSlots();
  EXPECT_EQ(GetScreenFade(0)->alpha, 128u);
  RunSequenceSlots();
  EXPECT_EQ(GetScreenFade(0)->alpha, 0u);
  EXPECT_FALSE(FadeIsBusy(0));

  // Has a state of its own but must give the same values as a plain fade in over 30 frames.
  FadeInScreen0(30);
  EXPECT_EQ(FadeGetState(0), kFadeInScreen0);
  EXPECT_TRUE(FadeIsBusy(0));
  for (size_t i = 0; i < kIn30.size(); ++i) {
    RunSequenceSlots();
    EXPECT_EQ(GetScreenFade(0)->alpha, kIn30[i]) << "call " << i;
  }
  EXPECT_EQ(FadeGetState(0), kFadeIdle);
}

TEST_F(FadeTest, TaskStartZeroesBothFadesAndHandsOverToTheTask) {
  FadeSetColor(0xFFFFFFFFu, 0);
  FadeOut(30, 1);
  // Started again over a preset colour and a running fade, so the zeros below can only come from
  // FadeTaskStart.
  StartSequenceSlot(FadeTaskStart, 1);
  RunSequenceSlots();
  for (int s = 0; s < 2; ++s) {
    EXPECT_EQ(GetScreenFade(s)->state, kFadeIdle);
    EXPECT_EQ(GetScreenFade(s)->colour, 0u);
    EXPECT_EQ(GetScreenFade(s)->alpha, 0u);
  }
  EXPECT_EQ(GetSequenceSlot(1)->step, FadeTask);
  RunSequenceSlots();
  EXPECT_EQ(GetScreenFadeColor(0), 0u);
}

}  // namespace
