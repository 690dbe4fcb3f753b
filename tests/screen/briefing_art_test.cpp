// The target briefing's kind pictures: each kind's body lies under the
// markers the briefing puts on it, stays clear of the name above it, and
// has a shape of its own (two kinds' bodies, laid over each other by their
// centres, differ in a good part of their pixels).
#include "tools/lib/briefing_art.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "screen/target_briefing.h"

namespace {

constexpr int kScreenW = 640, kScreenH = 480;
constexpr uint8_t kBodyAlpha = 0xE0;  // the body's fill over the translucent frame
constexpr int kNameBottom = 88;       // the name cell ends above this row

struct BodyMask {
  std::vector<uint8_t> on;  // kScreenW x kScreenH
  int count = 0;
  long sum_x = 0, sum_y = 0;
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < kScreenW && y < kScreenH && on[y * kScreenW + x]; }
};

BodyMask MaskOf(int kind) {
  const std::vector<BriefingArtFile> files = BriefingArtFiles(kind);
  BodyMask m;
  m.on.assign(kScreenW * kScreenH, 0);
  for (const BriefingArtFile& f : files) {
    if (f.file.find("_back.dds") == std::string::npos) continue;
    for (int y = 0; y < kScreenH; ++y)
      for (int x = 0; x < kScreenW; ++x)
        if (f.image.At(x, y)[3] == kBodyAlpha) {
          m.on[y * kScreenW + x] = 1;
          m.count += 1, m.sum_x += x, m.sum_y += y;
        }
  }
  return m;
}

bool BodyNear(const BodyMask& m, float px, float py, int reach) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (m.At(static_cast<int>(px) + dx, static_cast<int>(py) + dy)) return true;
  return false;
}

TEST(BriefingArtTest, EachKindsBodyIsUnderItsMarkersAndShapedItsOwnWay) {
  std::vector<BodyMask> masks;
  for (int kind = 0; kind < kBriefingArtKinds; ++kind) {
    SCOPED_TRACE(kind);
    masks.push_back(MaskOf(kind));
    const BodyMask& m = masks.back();
    ASSERT_GT(m.count, 10000) << "a body the player can see";
    const float(*points)[2] = BriefingPoints(kind);
    ASSERT_EQ(BriefingPointCount(kind), 2);
    for (int i = 0; i < BriefingPointCount(kind); ++i)
      EXPECT_TRUE(BodyNear(m, points[i][0], points[i][1], 3)) << "marker " << i << " is off the body";
    int above_frame = 0;
    for (int y = 0; y < kNameBottom; ++y)
      for (int x = 0; x < kScreenW; ++x) above_frame += m.At(x, y);
    EXPECT_EQ(above_frame, 0) << "the body runs into the name";
  }
  // Two kinds laid over each other by their centres: the pixels only one of
  // them covers are a good part of those either covers.
  for (int a = 0; a < kBriefingArtKinds; ++a)
    for (int b = a + 1; b < kBriefingArtKinds; ++b) {
      const BodyMask &ma = masks[a], &mb = masks[b];
      const int ax = static_cast<int>(ma.sum_x / ma.count), ay = static_cast<int>(ma.sum_y / ma.count);
      const int bx = static_cast<int>(mb.sum_x / mb.count), by = static_cast<int>(mb.sum_y / mb.count);
      int either = 0, one = 0;
      for (int y = -kScreenH; y < kScreenH; ++y)
        for (int x = -kScreenW; x < kScreenW; ++x) {
          const bool in_a = ma.At(ax + x, ay + y), in_b = mb.At(bx + x, by + y);
          either += in_a || in_b;
          one += in_a != in_b;
        }
      EXPECT_GT(one, either * 3 / 10) << "kinds " << a << " and " << b << " have much the same shape";
    }
}

}  // namespace
