// The sound-test player and the developer's sound-test screens on it.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "cabinet/debug_sound_test.h"
#include "framework/debug_input.h"
#include "framework/sequence.h"
#include "render/text_buffer.h"
#include "sound/sound_test_player.h"
#include "tests/sound/sound_fixture.h"

namespace {
TEST_F(SoundTest, TheTestPlayerUsesALoadedSheetAndAppliesControlsOnlyToTheListedCue) {
  // Sheet 7 is the game's: its slot is used and nothing more is loaded.
  SoundTestReset();
  ASSERT_TRUE(SoundTestLoadSheet(7, "sound/stc.csf", 0));
  ASSERT_GT(SoundTestCueCount(), 3);
  EXPECT_STREQ(SoundTestCueName(0), "cut_in_4");
  ASSERT_EQ(SoundTestListControls(2), 2);
  EXPECT_STREQ(SoundTestControlName(0), "VolRev");
  EXPECT_EQ(SoundTestControlName(2), nullptr);
  SoundTestSetControl(0, 1.5f);
  EXPECT_EQ(SoundTestControlValue(0), 1.0f);
  SoundTestPlay(3);  // another cue than the listed one
  EXPECT_TRUE(SoundTestIsPlaying());
  SoundTestSetControl(0, 0.25f);
  EXPECT_EQ(SoundTestControlValue(0), 0.25f);
  SoundTestRelease();
  EXPECT_FALSE(SoundTestIsPlaying());
  EXPECT_TRUE(SoundSheetLoaded(7)) << "the game's sheet stays";

  // A sheet the game has not loaded goes into the test's own slot.
  SoundTestReset();
  ASSERT_TRUE(SoundTestLoadSheet(9, "sound/end.csf", 0));
  EXPECT_FALSE(SoundSheetLoaded(9));
  EXPECT_STREQ(SoundTestCueName(0), "award_0");
  SoundTestPlay(1);
  Mix(kKitPeriod);  // playing: its stop takes the kit's releasing while
  SoundTestRelease();
  EXPECT_FALSE(SoundTestIsPlaying());
  EXPECT_EQ(SoundTestCueCount(), 0);
  EXPECT_FALSE(SoundTestLoadSheet(9, "sound/none.csf", 0));
}

class DebugSoundTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    DebugInputInit();
    ClearSequenceSlots();
    StartSequenceSlot(DebugSoundTestStart, 3);
    Frame();
  }
  void TearDown() override {
    ClearSequenceSlots();
    ClearTextBuffers();
    SoundTest::TearDown();
  }
  static void Frame() {
    DebugPadUpdate();
    RunSequenceSlots();
    ClearTextBuffers();
  }
  // A key pressed for one frame.
  static void Key(unsigned char key) {
    DebugKeyDown(key);
    Frame();
    DebugKeyUp(key);
    Frame();
  }
  static void Down() {
    DebugSpecialDown(GLUT_KEY_DOWN);
    Frame();
    DebugSpecialUp(GLUT_KEY_DOWN);
    Frame();
  }
};

TEST_F(DebugSoundTest, TheModeRowsLeadToTheSoundTestAndTheGunSpeakerTest) {
  EXPECT_EQ(DebugSoundTestStepNumber(), 2);
  Down();
  Key('z');
  EXPECT_EQ(DebugSoundTestStepNumber(), 10) << "row 1: the gun-speaker test through its init";
  Key('x');
  Frame();
  EXPECT_EQ(DebugSoundTestStepNumber(), 2);
  Key('z');
  EXPECT_EQ(DebugSoundTestStepNumber(), 4) << "row 0: the sheet list";
  // Sheet row 7 (stc), its first cue, play.
  for (int i = 0; i < 7; ++i) Down();
  Key('z');
  EXPECT_EQ(DebugSoundTestStepNumber(), 6);
  Key('z');
  EXPECT_EQ(DebugSoundTestStepNumber(), 8);
  Key('z');
  EXPECT_TRUE(SoundTestIsPlaying());
  Down();
  Key('z');  // stop
  EXPECT_FALSE(SoundTestIsPlaying());
  Key('x');
  Frame();
  EXPECT_EQ(DebugSoundTestStepNumber(), 6);
}

TEST_F(DebugSoundTest, TheGunSpeakerTestFiresBothPlayersShotsAndSaysLines) {
  Down();
  Key('z');
  SoundLogClear();  // the first line comes with the play, while both speakers are idle
  Key('z');         // play
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_NE(SoundLogLastPlay(1808), -2);
  EXPECT_NE(SoundLogLastPlay(1825), -2);
  bool line = false;
  for (uint32_t i = 0; i < SoundLogCount(); ++i) {
    SoundLogEntry e = SoundLogAt(i);
    line |= e.call == kSoundCallPlay && e.voice == kVoicePlayer1 && e.cue >= 769 && e.cue < 885;
  }
  EXPECT_TRUE(line);
  Key('x');
  EXPECT_EQ(SoundLogAt(SoundLogCount() - 1).call, kSoundCallStopAll);
}

// Each shot's reload follows it before the next shot: the reload timer, drawn
// below the next shot's timer, runs between the shots.
TEST_F(DebugSoundTest, EachShotIsReloadedBeforeTheNextShot) {
  Down();
  Key('z');
  Key('z');  // play
  int shots = 0, reloads = 0;
  bool reload_after_shot = true;
  for (int i = 0; i < 400; ++i) {
    SoundLogClear();  // one frame's calls: the log keeps 256
    Frame();
    for (uint32_t k = 0; k < SoundLogCount(); ++k) {
      SoundLogEntry e = SoundLogAt(k);
      if (e.call != kSoundCallPlay) continue;
      if (e.cue == 1808) {
        if (shots > reloads) reload_after_shot = false;  // a shot before the last one's reload
        ++shots;
      }
      if (e.cue == 1809) ++reloads;
    }
  }
  EXPECT_GE(shots, 8) << "a shot every 30 to 44 frames";
  EXPECT_GE(reloads, shots - 1);
  EXPECT_TRUE(reload_after_shot);
  Key('x');
}

TEST(DebugMenu, MovesOnThePressThenEverySecondFrameFromTheTenth) {
  DebugMenu m{0, 0, 3, 50};
  uint32_t ud = 0, lr = 0;
  std::vector<int> moved;
  for (int frame = 1; frame <= 14; ++frame) {
    int before = m.cursor;
    DebugMenuMove(&m, DebugMenuInput{kPadDown, 0}, &ud, &lr);
    if (m.cursor != before) moved.push_back(frame);
  }
  EXPECT_EQ(moved, (std::vector<int>{1, 10, 12, 14}));
  for (int i = 0; i < 5; ++i) DebugMenuMove(&m, DebugMenuInput{kPadRight, 0}, &ud, &lr), lr = 0;
  EXPECT_EQ(m.value, 2) << "stops at range - 1";
  m.cursor = 0;
  DebugMenuMove(&m, DebugMenuInput{kPadUp, 0}, &ud, &lr);
  EXPECT_EQ(m.cursor, 0);
}
}  // namespace
