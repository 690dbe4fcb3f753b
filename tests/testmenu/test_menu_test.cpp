// The operator test menu, frame by frame with scripted buttons: the texts it
// queues (read back from text buffer 0), the markers, and what it changes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "cabinet/arcade_init.h"
#include "cabinet/bookkeeping.h"
#include "cabinet/io_thread.h"
#include "cabinet/ranking.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "cabinet/settings.h"
#include "cabinet/test_menu.h"
#include "cabinet/test_mode.h"
#include "framework/game_work.h"
#include "render/text_buffer.h"

namespace {

// Runs the menu without an I/O thread: a test fills in the input of a frame, calls the menu once
// and reads the queued text back. Settings, bookkeeping and meters start from known values, and
// the menu starts on EXIT.
class TestMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&gGameWork, 0, sizeof gGameWork);
    SettingsFactory(0);
    BookkeepingClearImage(0, 0);
    memset(gArcade.sys_backup, 0, sizeof gArcade.sys_backup);
    TestModeEnter();
    idle_ = TestMenuInput{};
    // Both guns start off screen, so a frame without input draws no aim markers.
    for (GunInput& g : idle_.gun) g.held = kGunOffScreen;
  }
  void TearDown() override {
    SetIoTestMode(0);
    SetLampRequest(0);
    ClearTextBuffers();
    memset(&gGameWork, 0, sizeof gGameWork);
  }
  // The old text goes first, or At could find what an earlier screen has queued.
  void Frame(const TestMenuInput& in) {
    ClearTextBuffers();
    TestMenuRun(in);
  }
  void Frame() { Frame(idle_); }
  void Test() { Press(true, false); }
  void Service() { Press(false, true); }
  // The button is down for one frame, and the frame without input after it queues the text that At
  // then reads. A screen opened by the press is therefore already drawn.
  void Press(bool test, bool service) {
    TestMenuInput in = idle_;
    in.test_pressed = test;
    in.service_pressed = service;
    Frame(in);
    Frame();
  }
  // The main menu opens on EXIT, its last item, and the first press wraps to item 0. From there n
  // presses end on item n - 1, so Services(3) reaches item 2, the game assignments.
  void Services(int n) {
    for (int i = 0; i < n; ++i) Service();
  }
  // The text at a cell of the 16-pixel grid (8-pixel with fine), when both
  // monitors show the same; "" when none or they differ.
  static std::string At(int column, int row, bool fine = false) {
    // One slot for each monitor: mask 2 fills the second, other masks the first. If a cell is
    // written twice, the later text stands. A text queued for one monitor alone leaves the other
    // slot empty, so the two differ and the result is "".
    std::string texts[2];
    const float cell = fine ? 8.0f : 16.0f;
    const TextBuffer* b = GetTextBuffer(0);
    for (uint32_t at = 0; at + kTextEntryTextOffset < b->used;) {
      TextEntry e;
      memcpy(&e, b->data + at, sizeof e);
      const char* text = reinterpret_cast<const char*>(b->data + at + kTextEntryTextOffset);
      // The glyph width must match as well, because a cell of the coarse grid is also a cell of
      // the fine one: column 4 at 16 pixels is column 8 at 8 pixels.
      if (e.x == cell * column && e.y == cell * row && e.glyph_w == cell) texts[e.screen_mask == 2 ? 1 : 0] = text;
      at += TextEntrySize(static_cast<uint32_t>(strlen(text)));
    }
    return texts[0] == texts[1] ? texts[0] : "";
  }
  static int MarkerCount(TestMarkerKind kind) {
    int n = 0;
    for (int i = 0; i < TestMarkerCount(); ++i) n += GetTestMarker(i)->kind == kind;
    return n;
  }
  // The lamp byte is shared with the I/O thread, so it is copied under the lock and the copy is
  // returned.
  static uint8_t Lamps() {
    IoLock();
    uint8_t v = LampRequest;
    IoUnlock();
    return v;
  }
  TestMenuInput idle_;
};

// Item n of the main menu stands at text row 4 + 2n, which puts EXIT, item 7, at row 18.
TEST_F(TestMenuTest, TheMainMenuOpensOnExitAndEachItemOpensItsScreenAndComesBack) {
  Frame();
  EXPECT_EQ(At(13, 1), "GAME TEST MENU");
  EXPECT_EQ(At(8, 18), "EXIT");
  EXPECT_EQ(At(6, 18), "->");
  EXPECT_EQ(At(7, 27), "SELECT WITH SERVICE BUTTON");
  struct Case {
    int item;
    const char* title;
    int title_column;
    bool fine;
    TestMenuInput leave;  // one frame that leaves the screen
  };
  // Two ways out. The input test shows the buttons themselves, so it takes TEST and SERVICE held
  // together; the other screens listed leave on TEST from the item they open on.
  TestMenuInput test = idle_, both = idle_;
  test.test_pressed = true;
  both.test_held = both.service_held = true;
  // Item 5, the bookkeeping, is not in the list because it goes through several pages before it
  // leaves; it has its own test.
  const Case cases[] = {
      {0, "INPUT TEST", 15, false, both},
      {1, "OUTPUT TEST", 15, false, test},  // on EXIT
      {2, "GAME ASSIGNMENTS", 12, false, test},
      {3, "TOUCH PANEL ADJUSTMENT", 9, false, test},
      {4, "GUN ADJUSTMENT", 33, true, test},
      {6, "BACKUP DATA CLEAR", 12, false, test},  // on NO
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // From EXIT (7) the next SERVICE press wraps to 0.
    while (TestCursor()->cursor != c.item) Service();
    Test();
    EXPECT_EQ(At(c.title_column, 1, c.fine), c.title);
    Frame(c.leave);
    // A frame without input, so that the main menu has queued its text before it is read.
    Frame();
    EXPECT_EQ(At(13, 1), "GAME TEST MENU");
    EXPECT_EQ(At(6, 4 + 2 * c.item), "->") << "the cursor stays on the chosen item";
  }
  // Entering test mode again puts the cursor back on EXIT.
  TestModeEnter();
  Frame();
  EXPECT_EQ(At(6, 18), "->");
  Test();
  EXPECT_TRUE(QuitRequested());
  EXPECT_EQ(InTestMenu(), 0);
}

// SERVICE is handled before TEST: the cursor wraps from EXIT to item 0, and TEST then opens that
// item. The other order would have left the menu.
TEST_F(TestMenuTest, ServiceAndTestInOneFrameOnExitWrapAndOpenInputTest) {
  Press(true, true);
  EXPECT_EQ(At(15, 1), "INPUT TEST");
  EXPECT_FALSE(QuitRequested());
}

TEST_F(TestMenuTest, InputTestShowsTheSwitchesGunsAndTouch) {
  Service();
  Test();
  TestMenuInput in = idle_;
  in.switches[0][0] = 0x82;  // start, trigger
  in.switches[1][1] = 0x80;  // pump
  // The screen aim 100, 200 is what the text shows; the raw aim 51, 102 places the cross. Gun 1
  // keeps its off-screen state from the idle input.
  in.gun[0] = GunInput{100, 200, 51, 102, 0, 0};
  in.touch.screen_x = 7;
  in.touch.screen_y = 470;
  in.touch.held = 1;
  in.service_held = true;
  Frame(in);
  struct Field {
    int column, row;
    const char* text;
  };
  const Field fields[] = {
      {13, 8, "ON"},  {13, 10, "OFF"}, {13, 12, "ON"},     {27, 8, "OFF"},     {27, 10, "ON"},
      {27, 12, "OFF"}, {20, 14, "ON"}, {20, 16, "OFF"},    {20, 18, "X:   7"}, {20, 20, "Y: 470"},
      {13, 22, "X: 100"}, {13, 24, "Y: 200"}, {27, 22, "OUT OF SCREEN"}, {27, 24, ""},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(std::to_string(f.column) + "," + std::to_string(f.row));
    EXPECT_EQ(At(f.column, f.row), f.text);
  }
  // Player 1's cross at its raw aim and circle at its screen aim; the
  // touch's circle; nothing for the gun that is off screen.
  ASSERT_EQ(MarkerCount(kMarkerCross), 1);
  ASSERT_EQ(MarkerCount(kMarkerCircle), 2);
  // The raw aim runs from 0 to 255 and is stretched over the screen: 51 * 639 / 255 gives 127, and
  // 102 * 479 / 255 gives 191 for y, both rounded down.
  EXPECT_EQ(GetTestMarker(0)->x, 51 * 639 / 255);
  EXPECT_EQ(GetTestMarker(0)->y, 102 * 479 / 255);
  EXPECT_EQ(GetTestMarker(1)->colour, 0x0000FFFFu);
  EXPECT_EQ(GetTestMarker(2)->radius, 8);
  // SERVICE alone stays; with TEST held too the screen leaves.
  Frame(in);
  EXPECT_EQ(At(15, 1), "INPUT TEST");
  in.test_held = true;
  Frame(in);
  Frame();
  EXPECT_EQ(At(13, 1), "GAME TEST MENU");
}

// The cursor goes from EXIT to 1P, 2P and back to EXIT. The second lamp adds 0x10 to the 0x80
// already lit, so switching one must leave the other alone.
TEST_F(TestMenuTest, OutputTestSwitchesTheStartLampsAndPutsThemOutOnExit) {
  Services(2);
  Test();
  EXPECT_EQ(At(6, 14), "->") << "opens on EXIT";
  Service();  // 1P
  Test();
  EXPECT_EQ(Lamps(), 0x80);
  EXPECT_EQ(At(26, 6), "ON");
  Service();  // 2P
  Test();
  EXPECT_EQ(Lamps(), 0x90);
  EXPECT_EQ(At(26, 8), "ON");
  Service();  // EXIT
  Test();
  EXPECT_EQ(Lamps(), 0);
  EXPECT_EQ(At(13, 1), "GAME TEST MENU");
}

// Most cases start from the last value and must wrap to the first, as 5 lives to 1 or volume 15 to
// 0. Gun volume 9 to 10 is a plain step that also checks a number of two digits.
TEST_F(TestMenuTest, GameAssignmentsStepEachValueAndWrap) {
  struct Case {
    int item;
    int byte;
    uint8_t before, after;
    int column;
    const char* shown;
  };
  const Case cases[] = {
      {0, kSettingDifficulty, 3, 0, 24, "EASY"},
      {1, kSettingViolence, 1, 2, 24, "OFF"},
      {2, kSettingReloadType, 0, 1, 24, "PUMP"},
      {3, kSettingLives, 5, 1, 24, "1"},
      {4, kSettingMainVolume, 15, 0, 24, "0"},
      {5, kSettingGunVolume, 9, 10, 24, "10"},
      {6, kSettingAdvertiseSound, 1, 0, 24, "OFF"},
      {7, kSettingContinue, 0, 1, 24, "ON"},
      {8, kSettingTouchPanel, 1, 0, 24, "OFF"},
  };
  Services(3);
  Test();
  EXPECT_EQ(At(2, 24), "->") << "opens on EXIT";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    while (TestCursor()->cursor != c.item) Service();
    // Written straight into the settings, so the step has to work from the stored byte and not
    // from a copy made when the screen opened.
    GetGameSettings()[c.byte] = c.before;
    Test();
    EXPECT_EQ(GetGameSettings()[c.byte], c.after);
    EXPECT_EQ(At(c.column, 4 + 2 * c.item), c.shown);
  }
}

TEST_F(TestMenuTest, FactorySettingAsksFirstAndRestoresTheFactoryBlock) {
  Services(3);
  Test();
  // This screen has eleven items with EXIT last, item 10. Ten presses wrap and stop at item 9,
  // which stands at row 4 + 2 * 9 = 22.
  Services(10);  // EXIT -> RETURN TO FACTORY SETTING
  GetGameSettings()[kSettingLives] = 5;
  Test();
  EXPECT_EQ(At(13, 1), "FACTORY SETTING");
  EXPECT_EQ(At(14, 8), "->") << "opens on NO";
  Test();
  EXPECT_EQ(At(2, 22), "->") << "back on its item";
  EXPECT_EQ(GetGameSettings()[kSettingLives], 5);
  // The cursor is still on the item, so TEST asks again at once; this time SERVICE moves from NO
  // to YES.
  Test();
  Service();  // YES
  Test();
  EXPECT_EQ(At(16, 16), "COMPLETED");
  EXPECT_EQ(memcmp(GetGameSettings(), kFactoryGameSettings, kGameSettingsSize), 0);
  Test();
  EXPECT_EQ(At(2, 22), "->");
}

TEST_F(TestMenuTest, FiveTouchesAtTheFactoryPointsGiveTheFactoryCalibration) {
  Services(4);
  Test();  // touch menu, on EXIT
  Service();
  Test();  // calibration
  int16_t* cal = GetTouchCalibration();
  // Values unlike the factory ones, so that the comparison below cannot pass on what was there
  // before the touches.
  for (int i = 0; i < 6; ++i) cal[i] = 1000;
  // The middle first, then the four corners, going round from the top left.
  const uint16_t touches[5][2] = {{2048, 2048}, {204, 273}, {3891, 273}, {3891, 3822}, {204, 3822}};
  for (const auto& t : touches) {
    TestMenuInput in = idle_;
    in.touch.raw_x = t[0];
    in.touch.raw_y = t[1];
    // There is no frame of release between the touches: the pressed flag alone makes each one
    // count as a new point.
    in.touch.held = in.touch.pressed = 1;
    Frame(in);
  }
  EXPECT_EQ(memcmp(cal, kFactoryTouchCalibration, 6 * sizeof(int16_t)), 0);
  Frame();
  EXPECT_EQ(At(16, 16), "COMPLETED");
  Test();
  EXPECT_EQ(At(6, 6), "->") << "the touch menu, cursor kept";
}

// Three of the five points are taken before the abort, so it comes halfway through. It leads to
// the main menu, while a finished calibration returns to the touch menu.
TEST_F(TestMenuTest, AbortingTheCalibrationRestoresItAndGoesToTheMainMenu) {
  Services(4);
  Test();
  Service();
  Test();
  int16_t before[kCalibValues];
  memcpy(before, GetTouchCalibration(), sizeof before);
  for (int i = 0; i < 3; ++i) {
    TestMenuInput in = idle_;
    in.touch.raw_x = in.touch.raw_y = 100;
    in.touch.held = in.touch.pressed = 1;
    Frame(in);
  }
  TestMenuInput abort = idle_;
  abort.test_held = abort.service_held = true;
  Frame(abort);
  Frame();
  EXPECT_EQ(At(13, 1), "GAME TEST MENU");
  EXPECT_EQ(memcmp(GetTouchCalibration(), before, sizeof before), 0);
}

// The trigger takes the raw y of 77 as the new top, unless the gun is off screen or START is
// pressed in the same frame. START then moves the cursor from 0 to 1 and the trigger is ignored.
TEST_F(TestMenuTest, GunAdjustmentTakesTheRawAimOnlyWhereTheRulesAllow) {
  struct Case {
    const char* name;
    uint32_t pressed, held;
    int cursor_after;
    int16_t top_after;  // player 1's top y
  };
  const int16_t factory_top = kFactoryGunAdjustment[kCalibTopY];
  const Case cases[] = {
      {"trigger on TOP", kGunTrigger, 0, 0, 77},
      {"trigger on TOP off screen", kGunTrigger, kGunOffScreen, 0, factory_top},
      {"START with the trigger", kGunTrigger | kGunStart, 0, 1, factory_top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to factory for each case, since the 77 taken in the first would otherwise show up as
    // OLD in the second.
    memcpy(GetGunAdjustment(0), kFactoryGunAdjustment, sizeof(int16_t) * kCalibValues);
    // Puts the main cursor back on EXIT, which the five presses below count from.
    TestModeEnter();
    Services(5);
    Test();  // GUN ADJUSTMENT (8-pixel grid)
    EXPECT_EQ(At(21, 14, true), "0") << "OLD at factory";
    TestMenuInput in = idle_;
    in.gun[0] = GunInput{320, 240, 120, 77, c.held, c.pressed};
    Frame(in);
    EXPECT_EQ(GetGunAdjustment(0)[kCalibTopY], c.top_after);
    EXPECT_EQ(GetTestMenuState()->cursors[1].cursor, c.cursor_after);
    // The columns show the distance from the factory value and not the value itself, so an
    // unchanged top reads 0.
    EXPECT_EQ(At(27, 14, true), std::to_string(c.top_after - factory_top)) << "NEW";
    EXPECT_EQ(At(8, 29, true), c.held & kGunOffScreen ? "[OUT OF SCREEN]" : "");
  }
}

TEST_F(TestMenuTest, BookkeepingShowsTimesAndOverflowsInTheirColumns) {
  PlayStats* st = GetPlayStats();
  // One day, one hour, one minute and one second: 90061 seconds. The total shows the day, while
  // the longest play has no place for it and shows 1H 1M 1S.
  const uint32_t dhms = 86400 + 3600 + 60 + 1;
  st->word[kStatGames] = 0xFFFFFFFFu;
  st->word[kStatTotalTime] = dhms;
  st->word[kStatLongestPlay] = dhms;
  // Counter 10 is the last line of the histogram, for plays over five minutes. Line n stands at
  // row 7 + n, so it is read at row 17.
  st->word[kStatHistogram + 10] = 0xFFFFFFFFu;
  st->word[kStatHistogram + 0] = 12;
  gArcade.sys_backup[TQ_SYSDATA_BACKUP_METERS] = 3;  // COIN1
  Services(6);
  Test();
  EXPECT_EQ(At(28, 6), "    3");
  Test();
  struct Field {
    int row;
    const char* text;
  };
  const Field page2[] = {{6, "       OVER FLOW"}, {8, "     1D 1H 1M 1S"}, {14, "        1H 1M 1S"}};
  for (const Field& f : page2) EXPECT_EQ(At(21, f.row), f.text) << f.row;
  Test();
  EXPECT_EQ(At(24, 7), "        12");
  EXPECT_EQ(At(24, 17), " OVER FLOW");
  EXPECT_EQ(At(8, 17), " OVER   5M00S");
  Test();
  EXPECT_EQ(At(13, 1), "GAME TEST MENU");
}

// Goes through the question twice, first with NO and then with YES. The lives set to 5 must
// survive both, as the settings are no part of what is cleared.
TEST_F(TestMenuTest, BackupClearAsksFirstAndClearsOnlyTheBookkeeping) {
  GetPlayStats()->word[kStatGames] = 9;
  GetGameSettings()[kSettingLives] = 5;
  Services(7);
  Test();
  EXPECT_EQ(At(14, 8), "->");
  Test();  // NO
  EXPECT_EQ(GetPlayStats()->word[kStatGames], 9u);
  EXPECT_EQ(At(13, 1), "GAME TEST MENU");
  // The cursor has stayed on this item, so TEST alone opens the question again.
  Test();
  Service();  // YES
  Test();
  EXPECT_EQ(At(16, 16), "COMPLETED");
  EXPECT_EQ(GetPlayStats()->word[kStatGames], 0u);
  EXPECT_EQ(GetGameSettings()[kSettingLives], 5);
  Test();
  EXPECT_EQ(At(6, 16), "->");
}

TEST_F(TestMenuTest, TheCoinMetersAreReadUnderTheIoLock) {
  std::atomic<bool> read{false};
  IoLock();  // as the I/O thread holds it for a whole tick
  std::thread reader([&] {
    uint32_t meters[16];
    ReadCoinMeters(meters);
    read = true;
  });
  // Time enough for a reader that does not wait for the lock to finish. A thread that starts late
  // still leaves the flag false, so a slow machine does not fail the test.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // An expectation and not an assertion: returning here would leave the lock held and the thread
  // not joined.
  EXPECT_FALSE(read.load()) << "the meters were read while the I/O thread held the lock";
  // The lock must be given up before the join, or the reader would wait for it without end.
  IoUnlock();
  reader.join();
  EXPECT_TRUE(read.load());
}

}  // namespace
