// Touch calibration maths and the simulated panel's pixel-to-panel inverse.
#include <gtest/gtest.h>

#include "cabinet/settings.h"
#include "cabinet/touch_panel.h"
#include "platform/sim_touch.h"

namespace {
// The first pair is stored y before x: 273 is the top y and 204 the left x. The centre (2048,
// 2048) and the far point (3891, 3822) are x before y.
const int16_t kFactory[8] = {273, 204, 2048, 2048, 3891, 3822, 0, 0};
// A span of 0 is divided by as 1, so raw y 2050 lands at 240 + 2 * 208 = 656.
const int16_t kFlat[8] = {2048, 2048, 2048, 2048, 2048, 2048, 0, 0};   // every span 0
// All four spans differ (500 left, 400 right, 1500 up, 100 down), so a mixed-up span shows. Raw x
// 0 gives 320 - 1500 * 288 / 500 = -544.
const int16_t kSkewed[8] = {1000, 1000, 1500, 2500, 1900, 2600, 0, 0};

TEST(TouchCalibration, MapsRawPointsToMonitorPixels) {
  struct Row {
    const char* name;
    const int16_t* cal;
    int raw_x, raw_y, x, y;
  } rows[] = {
      {"centre", kFactory, 2048, 2048, 320, 240},
      {"top left points", kFactory, 204, 273, 32, 32},
      {"bottom right points", kFactory, 3891, 3822, 608, 448},
      {"truncates toward the centre", kFactory, 2047, 2049, 320, 240},
      {"one pixel in", kFactory, 2048 - 7, 2048 + 9, 319, 241},
      {"panel corner", kFactory, 0, 0, 1, 1},
      {"past the panel, not clamped", kFactory, 65535, 4096, 10240, 480},
      {"zero spans count as 1 (left, top)", kFlat, 2047, 2047, 32, 32},
      {"zero spans count as 1 (right, bottom)", kFlat, 2049, 2050, 608, 656},
      {"zero spans at the centre", kFlat, 2048, 2048, 320, 240},
      {"own calibration points", kSkewed, 1000, 1000, 32, 32},
      {"own calibration far points", kSkewed, 1900, 2600, 608, 448},
      {"left of the left point goes negative", kSkewed, 0, 0, -544, -106},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // No row expects -9999, so an output left unwritten fails.
    int x = -9999, y = -9999;
    TouchCalibrate(r.cal, r.raw_x, r.raw_y, &x, &y);
    EXPECT_EQ(x, r.x);
    EXPECT_EQ(y, r.y);
  }
}

// Every pixel the panel can reach comes back as itself through the factory
// calibration; column 0 and row 0 lie just past the panel's edge.
TEST(TouchCalibration, SimulatedPanelInvertsTheFactoryCalibration) {
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint16_t px, py;
      SimTouchToPanel(x, y, &px, &py);
      ASSERT_LE(px, 4095);
      ASSERT_LE(py, 4095);
      int sx, sy;
      // Panel y grows upward, so it is flipped first, as for a received frame.
      TouchCalibrate(kFactory, px, (4096 - py) & 0xFFFF, &sx, &sy);
      // Raw 0 is the leftmost sample and gives 320 - 2048 * 288 / 1844 = 320 - 319 = 1, so column
      // 0 cannot be reached.
      ASSERT_EQ(sx, x == 0 ? 1 : x) << x << "," << y;
      ASSERT_EQ(sy, y == 0 ? 1 : y) << x << "," << y;
    }
  }
}

TEST(TouchCalibration, StandInIsTheFactoryBlock) {
  const int16_t* cal = GetTouchCalibration();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(cal[i], kFactory[i]) << i;
}

// Coordinates go low byte first. The last byte is 0xAA plus the nine before it, modulo 256: the
// first row sums to 0xBA, and 0xBA + 0xAA = 0x164 leaves 0x64.
TEST(TouchFrame, ChecksumAndLayout) {
  struct Row {
    uint8_t status;
    uint16_t x, y;
    uint8_t bytes[kTouchFrameSize];
  } rows[] = {
      {0x01, 0x0800, 0x0800, {0x55, 0x54, 0x01, 0x00, 0x08, 0x00, 0x08, 0x00, 0x00, 0x64}},
      {0x00, 0, 0, {0x55, 0x54, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x53}},
      {0x02, 0x0FFF, 0x0123, {0x55, 0x54, 0x02, 0xFF, 0x0F, 0x23, 0x01, 0x00, 0x00, 0x87}},
  };
  for (const Row& r : rows) {
    uint8_t f[kTouchFrameSize];
    TouchFrameBuild(f, r.status, r.x, r.y);
    for (int i = 0; i < kTouchFrameSize; ++i) EXPECT_EQ(f[i], r.bytes[i]) << "byte " << i;
    // Runs on the literal bytes, so it checks the sum independently of the builder.
    EXPECT_EQ(TouchFrameChecksum(r.bytes), r.bytes[9]);
  }
}
}  // namespace
