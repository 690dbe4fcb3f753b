// The touch panel end to end: frames written onto the simulated panel's
// pseudo-terminal, read by the reader thread, turned into TouchInput.
#include <gtest/gtest.h>
#include <time.h>

#include <cstring>
#include <vector>

#include "cabinet/servicelib/device_io.h"
#include "cabinet/touch_panel.h"
#include "framework/bitset.h"
#include "framework/game_work.h"
#include "platform/input_script.h"
#include "platform/sim_touch.h"

namespace {

void SleepMs(int ms) {
  timespec t = {0, ms * 1000000L};
  nanosleep(&t, nullptr);
}

// Waits for the reader thread are hang bounds only: a loaded machine may keep
// the thread off the processor for seconds, which must never fail a test.
constexpr int kHangBoundMs = 30000;

template <typename Pred>
bool WaitFor(Pred pred, int timeout_ms = kHangBoundMs) {
  for (int waited = 0; waited < timeout_ms; ++waited) {
    if (pred()) return true;
    SleepMs(1);
  }
  return pred();
}

std::vector<uint8_t> Frame(uint8_t status, uint16_t x, uint16_t y) {
  std::vector<uint8_t> f(kTouchFrameSize);
  TouchFrameBuild(f.data(), status, x, y);
  return f;
}

class TouchPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DevIoSetBackend(kDevIoSimulated);
    TouchPanelSetDevicePath(nullptr);
    TouchPanelStart();
    ASSERT_STRNE(SimTouchSlavePath(), "");
    ASSERT_TRUE(WaitReaderIdle());
  }
  void TearDown() override {
    TouchPanelStop();
    TouchPanelSetDevicePath(nullptr);
  }

  // The reader has flushed after its last frame and waits for a new one:
  // whatever is written now reaches it.
  static bool WaitReaderIdle() {
    return WaitFor([] {
      TouchReaderCounts c = TouchPanelReaderCounts();
      return c.flushes == c.accepted + c.rejected + 1;
    });
  }

  // Writes bytes once the reader waits and returns when it has accepted or
  // dropped the given number of frames more.
  static void Send(const std::vector<uint8_t>& bytes, uint32_t accepted, uint32_t rejected) {
    ASSERT_TRUE(WaitReaderIdle());
    TouchReaderCounts before = TouchPanelReaderCounts();
    ASSERT_TRUE(SimTouchWrite(bytes.data(), bytes.size()));
    ASSERT_TRUE(WaitFor([&] {
      TouchReaderCounts c = TouchPanelReaderCounts();
      return c.accepted - before.accepted >= accepted && c.rejected - before.rejected >= rejected;
    }));
    TouchReaderCounts after = TouchPanelReaderCounts();
    EXPECT_EQ(after.accepted - before.accepted, accepted);
    EXPECT_EQ(after.rejected - before.rejected, rejected);
  }

  static TouchInput Update() {
    TouchPanelUpdate();
    return *GetTouchInput();
  }
};

TEST_F(TouchPanelTest, DecodesOneFrameIntoOneTouch) {
  const std::vector<uint8_t> bytes = {0x55, 0x54, 0x01, 0x00, 0x08, 0x00, 0x08, 0x00, 0x00, 0x64};
  EXPECT_EQ(Frame(0x01, 0x0800, 0x0800), bytes);
  Send(bytes, 1, 0);
  TouchInput t = Update();
  EXPECT_EQ(t.screen_x, 320);
  EXPECT_EQ(t.screen_y, 240);
  EXPECT_EQ(t.raw_x, 2048);
  EXPECT_EQ(t.raw_y, 2048);
  EXPECT_EQ(t.held, 1u);
  EXPECT_EQ(t.pressed, 1u);
  EXPECT_EQ(memcmp(GetTouchHistory(0), &t, sizeof t), 0);
  t = Update();
  EXPECT_EQ(t.held, 1u);
  EXPECT_EQ(t.pressed, 0u);
  EXPECT_EQ(GetTouchHistory(1)->pressed, 1u);
  EXPECT_EQ(GetTouchHistory(5), nullptr);
}

// Frames through the line and the factory calibration; y arrives upward.
TEST_F(TouchPanelTest, FramesMapThroughTheCalibration) {
  struct Row {
    uint8_t status;
    uint16_t panel_x, panel_y;
    int screen_x, screen_y, raw_y;
    uint32_t held;
  } rows[] = {
      {0x01, 2048, 2048, 320, 240, 2048, 1},
      {0x02, 204, 3823, 32, 32, 273, 1},     // status bit 1 alone is a touch
      {0x03, 3891, 274, 608, 448, 3822, 1},  // the far calibration points
      {0x00, 2048, 2048, 320, 240, 2048, 0},
      {0x04, 2048, 2048, 320, 240, 2048, 0},  // other bits are no touch
      {0x01, 0, 4095, 1, 1, 1, 1},
      {0x01, 4095, 0, 639, 480, 4096, 1},     // not clamped
      // Panel Y above 4096 wraps the flipped y to 16 bits.
      {0x01, 0x1234, 0x2000, 728, 7203, 61440, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "panel " << r.panel_x << "," << r.panel_y << " status " << int(r.status));
    Send(Frame(r.status, r.panel_x, r.panel_y), 1, 0);
    TouchInput t = Update();
    EXPECT_EQ(t.raw_x, r.panel_x);
    EXPECT_EQ(t.raw_y, r.raw_y);
    EXPECT_EQ(t.screen_x, static_cast<uint16_t>(r.screen_x));
    EXPECT_EQ(t.screen_y, static_cast<uint16_t>(r.screen_y));
    EXPECT_EQ(t.held, r.held);
  }
}

// Whatever comes before a frame's head byte is skipped; a false head makes
// one broken frame, and the next whole frame is read again.
TEST_F(TouchPanelTest, ResynchronisesAfterNoise) {
  struct Row {
    const char* name;
    std::vector<uint8_t> noise;
    uint32_t broken;
  } rows[] = {
      {"noise", {0x00, 0xFF, 0x13, 0xAA, 0x80}, 0},
      {"tags without a head", {0x54, 0x54, 0x54}, 0},
      {"a frame's tail", {0x08, 0x00, 0x00, 0x64}, 0},
      {"a false head", {0x55, 0x00, 0x01}, 1},
      {"a head and a tag", {0x55, 0x54, 0x01, 0x02}, 1},
  };
  uint16_t x = 1000;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    x += 100;
    std::vector<uint8_t> bytes = r.noise;
    std::vector<uint8_t> frame = Frame(0x01, x, 3000);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    Send(bytes, 1 - r.broken, r.broken);
    if (r.broken) Send(frame, 1, 0);
    TouchInput t = Update();
    EXPECT_EQ(t.raw_x, x);
    EXPECT_EQ(t.raw_y, 4096 - 3000);
  }
}

TEST_F(TouchPanelTest, DropsFramesWithAWrongTagOrChecksum) {
  Send(Frame(0x01, 700, 800), 1, 0);
  struct Row {
    const char* name;
    int byte;
    uint8_t value;
  } rows[] = {
      {"checksum off by one", 9, 0},
      {"checksum of the frame without 0xAA", 9, 0},
      {"tag", 1, 0x53},
  };
  std::vector<uint8_t> good = Frame(0x00, 3000, 3000);
  rows[0].value = static_cast<uint8_t>(good[9] + 1);
  rows[1].value = static_cast<uint8_t>(good[9] - 0xAA);
  rows[2].value = 0x53;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<uint8_t> bad = good;
    bad[r.byte] = r.value;
    Send(bad, 0, 1);
    TouchInput t = Update();  // still the last good frame
    EXPECT_EQ(t.raw_x, 700);
    EXPECT_EQ(t.raw_y, 4096 - 800);
    EXPECT_EQ(t.held, 1u);
  }
  Send(good, 1, 0);
  EXPECT_EQ(Update().raw_x, 3000);
}

// The controller stops sending when the finger goes: the touch is reported
// for 11 more updates and released in the 12th.
TEST_F(TouchPanelTest, HoldsATouchForElevenFramesAfterTheLastPacket) {
  Send(Frame(0x01, 2048, 2048), 1, 0);
  for (int frame = 1; frame <= kTouchHoldFrames; ++frame) {
    TouchInput t = Update();
    EXPECT_EQ(t.held, 1u) << "frame " << frame;
    EXPECT_EQ(t.pressed, frame == 1 ? 1u : 0u) << "frame " << frame;
  }
  TouchInput t = Update();
  EXPECT_EQ(t.held, 0u);
  EXPECT_EQ(t.pressed, 0u);
  EXPECT_EQ(t.raw_x, 2048);  // the position stays
  EXPECT_EQ(GetTouchHistory(1)->held, 1u);
  EXPECT_EQ(Update().held, 0u);

  // A packet inside the hold restarts it; a new touch after it is pressed.
  Send(Frame(0x01, 2048, 2048), 1, 0);
  EXPECT_EQ(Update().pressed, 1u);
  for (int frame = 2; frame <= 6; ++frame) Update();
  Send(Frame(0x01, 2048, 2048), 1, 0);
  for (int frame = 1; frame <= kTouchHoldFrames; ++frame) EXPECT_EQ(Update().held, 1u) << "frame " << frame;
  EXPECT_EQ(Update().held, 0u);
}

// The simulated panel: a touch at a monitor-1 pixel comes back as that pixel.
TEST_F(TouchPanelTest, SimulatedPanelTouchesAndLetsGo) {
  SimTouchSet(true, 100, 200);
  ASSERT_TRUE(SimTouchSync(kHangBoundMs));
  TouchInput t = Update();
  EXPECT_EQ(t.screen_x, 100);
  EXPECT_EQ(t.screen_y, 200);
  EXPECT_EQ(t.held, 1u);
  EXPECT_EQ(t.pressed, 1u);

  SimTouchSet(true, 600, 20);  // dragging
  ASSERT_TRUE(SimTouchSync(kHangBoundMs));
  t = Update();
  EXPECT_EQ(t.screen_x, 600);
  EXPECT_EQ(t.screen_y, 20);
  EXPECT_EQ(t.pressed, 0u);

  // The hold runs from the last packet, which may have come before the
  // update above: 10 or 11 held updates after the release, then none.
  SimTouchSet(false, 600, 20);
  ASSERT_TRUE(SimTouchSync(kHangBoundMs));
  int held = 0;
  for (int frame = 1; frame <= 20; ++frame) held += Update().held;
  EXPECT_GE(held, kTouchHoldFrames - 1);
  EXPECT_LE(held, kTouchHoldFrames);
  EXPECT_EQ(GetTouchInput()->held, 0u);
}

TEST_F(TouchPanelTest, DesktopMouseTouchesOnTheTouchMonitorOnly) {
  uint32_t saved = gGameWork.SettingsBits[0];
  struct Row {
    bool swapped;
    int window_x, y;
    bool touches;
  } rows[] = {
      {false, 150, 300, true},  {false, 639, 479, true}, {false, 640, 300, false},
      {true, 640 + 150, 300, true}, {true, 150, 300, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "swapped " << r.swapped << " x " << r.window_x);
    if (r.swapped) BitSetOn(gGameWork.SettingsBits, kSettingScreensSwapped);
    else BitSetOff(gGameWork.SettingsBits, kSettingScreensSwapped);
    SimTouchMouseButton(0, 0, r.window_x, r.y);
    ASSERT_TRUE(SimTouchSync(kHangBoundMs));
    TouchInput t = Update();
    EXPECT_EQ(t.held, r.touches ? 1u : 0u);
    if (r.touches) {
      EXPECT_EQ(t.screen_x, r.window_x % 640);
      EXPECT_EQ(t.screen_y, r.y);
      // Dragging off the monitor lets go; the button coming up too.
      SimTouchMouseMotion(r.swapped ? 100 : 700, r.y);
      ASSERT_TRUE(SimTouchSync(kHangBoundMs));
      for (int frame = 0; frame < kTouchHoldFrames; ++frame) Update();
      EXPECT_EQ(Update().held, 0u);
    }
    SimTouchMouseButton(0, 1, r.window_x, r.y);
    ASSERT_TRUE(SimTouchSync(kHangBoundMs));
    for (int frame = 0; frame < kTouchHoldFrames; ++frame) Update();
    EXPECT_EQ(Update().held, 0u);
  }
  gGameWork.SettingsBits[0] = saved;
}

TEST_F(TouchPanelTest, RestartsAndStopsWhileAFrameIsHalfRead) {
  const uint8_t half[4] = {0x55, 0x54, 0x01, 0x00};
  ASSERT_TRUE(SimTouchWrite(half, sizeof half));
  TouchPanelStop();  // the reader waits for the rest; stopping must not
  TouchPanelStart();
  ASSERT_STRNE(SimTouchSlavePath(), "");
  Send(Frame(0x01, 1234, 2345), 1, 0);
  EXPECT_EQ(Update().raw_x, 1234);
}

TEST_F(TouchPanelTest, InputScriptTouchesAtItsFrames) {
  int bad = InputScriptParse(
      "5 touch 320 240\n"
      "9 untouch\n"
      "6 touch 640 0\n"
      "6 touch 1\n"
      "6 untouch now\n");
  EXPECT_EQ(bad, 3);
  EXPECT_EQ(InputScriptEntryCount(), 2u);
  InputScriptApply(4);
  EXPECT_EQ(Update().held, 0u);
  InputScriptApply(5);
  TouchInput t = Update();
  EXPECT_EQ(t.held, 1u);
  EXPECT_EQ(t.screen_x, 320);
  EXPECT_EQ(t.screen_y, 240);
  InputScriptApply(9);
  for (int frame = 0; frame < kTouchHoldFrames; ++frame) Update();
  EXPECT_EQ(Update().held, 0u);
  InputScriptClear();
}

TEST(TouchPanelDevice, MissingDeviceNeverReportsATouch) {
  TouchPanelSetDevicePath("/nonexistent/tts/0");
  TouchPanelStart();
  for (int frame = 0; frame < 20; ++frame) {
    TouchPanelUpdate();
    TouchInput t = *GetTouchInput();
    EXPECT_EQ(t.held, 0u);
    EXPECT_EQ(t.pressed, 0u);
    EXPECT_EQ(t.raw_x, 0);
    EXPECT_EQ(t.raw_y, 4096);  // the flip of an empty sample
  }
  EXPECT_EQ(TouchPanelReaderCounts().accepted, 0u);
  TouchPanelStop();
  TouchPanelSetDevicePath(nullptr);
}
}  // namespace
