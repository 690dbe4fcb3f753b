/*
 * Checks the 2D drawing math: quad texture coordinates, rotated rectangle corners, a
 * point-to-segment proximity test and a helper that writes bit 0. The functions fill arrays owned
 * by the caller, so the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "render/draw2d.h"

namespace {

TEST(QuadUV, FlipsAndTheQuarterTurn) {
  struct Case {
    const char* name;
    uint32_t flags;
    float uv[8];  // TL, TR, BL, BR
  } cases[] = {
      {"plain", 0, {0, 0, 0.5f, 0, 0, 0.25f, 0.5f, 0.25f}},
      {"vertical flip", kUVFlipV, {0, 0.25f, 0.5f, 0.25f, 0, 0, 0.5f, 0}},
      {"horizontal flip", kUVFlipU, {0.5f, 0, 0, 0, 0.5f, 0.25f, 0, 0.25f}},
      {"quarter turn", kUVQuarterTurn, {0, 0.25f, 0, 0, 0.5f, 0.25f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float uv[8];
    // A 32x16 rectangle on a 64x64 texture ends at u = 32/64 = 0.5 and v = 16/64 = 0.25.
    MakeQuadUVf(uv, 0, 0, 32, 16, 64, 64, c.flags);
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(uv[i], c.uv[i]) << i;
  }
  float a[8], b[8];
  MakeQuadUV(a, UVRect{8, 4, 16, 8}, 64, 32);
  MakeQuadUVf(b, 8, 4, 16, 8, 64, 32);
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(a[i], b[i]);
}

TEST(RotatedCorners, QuarterTurnIsClockwiseAndAHairShort) {
  float p[8];
  RotatedRectCorners(p, 320, 240, 100, 20, 90);
  // TL (-50, -10) turns to about (330, 190).
  EXPECT_NEAR(p[0], 330, 0.02);
  EXPECT_NEAR(p[1], 190, 0.02);
  // Corners run round the rectangle, unlike the UV order, so index 4 is the bottom right: (50, 10)
  // turns to (-10, 50), giving (310, 290).
  EXPECT_NEAR(p[4], 310, 0.02);
  EXPECT_NEAR(p[5], 290, 0.02);
  RotatedRectCorners(p, 0, 0, 10, 10, 0);
  EXPECT_FLOAT_EQ(p[0], -5);
  EXPECT_FLOAT_EQ(p[5], 5);
}

TEST(SmallHelpers, SegmentNearPointAndBit0) {
  const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  struct Case {
    const char* name;
    float p[3];
    int want;
  } cases[] = {{"beside the middle", {5, 0.9f, 0}, 1},
               {"too far", {5, 1.1f, 0}, 0},
               {"past B", {10.5f, 0, 0}, 1},
               {"far before A", {-2, 0, 0}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SegmentNearPoint(a, b, c.p, 1.0f), c.want);
  }
  // A segment of zero length has no direction to project on, yet its own point must still count as
  // near.
  EXPECT_EQ(SegmentNearPoint(a, a, a, 1.0f), 1);
  uint32_t w = 6;
  SetBit0(&w, 1);
  EXPECT_EQ(w, 7u);
  SetBit0(&w, 0);
  EXPECT_EQ(w, 6u);
}

}  // namespace
