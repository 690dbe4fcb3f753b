// The operator's test menu entered from the game holds the game's sounds,
// and leaving it plays them on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "cabinet/io_thread.h"
#include "cabinet/test_mode.h"
#include "framework/frame.h"
#include "tests/sound/sound_fixture.h"

namespace {
const int32_t kMusic = 13;
const int32_t kShot = 1808;

// The loudest sample of the next frames of the mix.
int Peak(uint32_t frames) {
  // Two samples a frame, so the peak covers both channels.
  std::vector<int16_t> out(2 * frames);
  KitMix(out.data(), frames);
  int peak = 0;
  // The absolute value lets a negative swing count as loud; even -32768 gives 32768, which fits an
  // int.
  for (int16_t s : out) peak = std::max(peak, std::abs(int(s)));
  return peak;
}

class TestMenuPause : public SoundTest {
 protected:
  void TearDown() override {
    SetIoTestMode(0);
    SetLampRequest(0);
    gGameWork.test_mode = 0;
    SetInTestMenu(0);
    gGameWork.quit = 0;
    SoundTest::TearDown();
  }
};

TEST_F(TestMenuPause, TheGameUpdateHandsOverAndHoldsEverySoundUntilTheMenuIsLeft) {
  int32_t music = SoundPlayOnVoice(kVoiceMusic, kMusic, 1.0f);
  int32_t shot = SoundPlay(kShot, 1.0f);
  ASSERT_GE(music, 0);
  ASSERT_GE(shot, 0);
  // The fade is long enough to be still under way after the one tick below, so its volume tells
  // held from running: it stays equal in the menu and falls again afterwards.
  SoundFadeVoice(uint32_t(music), 0.0f, 60, true);
  Ticks(1);
  ASSERT_GT(Peak(kKitPeriod), 0);
  const float faded = Voice(music).volume;

  gGameWork.test_mode = 1;
  const uint64_t counted = gGameWork.FrameCounter;
  GameUpdate();
  EXPECT_TRUE(InTestMenu());
  EXPECT_EQ(gGameWork.FrameCounter, counted) << "the game update itself did not run";
  Ticks(30);
  // These mixes come after thirty ticks in the menu; without the hold, that time would have moved
  // the fade on.
  EXPECT_EQ(Peak(4 * kKitPeriod), 0) << "nothing sounds while the menu runs";
  EXPECT_EQ(Voice(music).volume, faded) << "a paused fade holds";
  EXPECT_EQ(Voice(shot).cue, kShot) << "a paused voice is not freed";
  EXPECT_EQ(Voice(music).cue, kMusic);

  TestModeExit();
  EXPECT_TRUE(QuitRequested());
  Ticks(1);
  EXPECT_GT(Peak(kKitPeriod), 0) << "the held sounds go on";
  EXPECT_LT(Voice(music).volume, faded) << "and so does the fade";
}
}  // namespace
