// The weapon panel's pictures against the demo art: the column of rounds
// runs from y 316 to the screen's bottom through the ammunition count and
// the ammo label, so the painted part of an upright round (the cell the
// draw takes, mirrored for player 2) keeps clear of the painted digits of
// the count, at the low-ammo pulse's largest scale too, and of the label's
// letters, for both players and every weapon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "effect/hud.h"
#include "framework/data_root.h"
#include "framework/datafile.h"

namespace {

struct Box {
  float x0, y0, x1, y1;
};
bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

constexpr uint8_t kPaintedAlpha = 40;
constexpr float kLargestCountScale = 1.2f;

// The HUD sheet as the demo data holds it (32-bit texels, alpha in the
// top byte).
class HudLayoutTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DataRootSet(DINO_DEMO_ROOT));
    uint32_t size = 0;
    auto* dds = static_cast<uint8_t*>(DataFileLoad("texture/game/hud_sheet.dds", &size));
    ASSERT_NE(dds, nullptr);
    if (size >= 128) {
      memcpy(&height_, dds + 12, 4);
      memcpy(&width_, dds + 16, 4);
      texels_.assign(dds + 128, dds + size);
    }
    MemFree(dds);
    ASSERT_EQ(width_, 1024u);
    ASSERT_GE(texels_.size(), static_cast<size_t>(width_) * height_ * 4);
  }
  void TearDown() override { DataRootSet(kDefaultDataRoot); }

  // The cell's painted part drawn w x h from (x, y), mirrored with flip.
  Box Painted(const UVRect& c, float x, float y, float w, float h, bool mirrored) const {
    int x0 = c.w, y0 = c.h, x1 = -1, y1 = -1;
    for (int v = 0; v < c.h; ++v)
      for (int u = 0; u < c.w; ++u) {
        const size_t at = (static_cast<size_t>(c.y + v) * width_ + static_cast<size_t>(c.x + u)) * 4;
        if (texels_[at + 3] <= kPaintedAlpha) continue;
        x0 = std::min(x0, u), y0 = std::min(y0, v), x1 = std::max(x1, u + 1), y1 = std::max(y1, v + 1);
      }
    if (x1 < 0) return {0, 0, 0, 0};
    const float sx = w / static_cast<float>(c.w), sy = h / static_cast<float>(c.h);
    if (mirrored) std::swap(x0, x1), x0 = c.w - x0, x1 = c.w - x1;
    return {x + x0 * sx, y + y0 * sy, x + x1 * sx, y + y1 * sy};
  }

  uint32_t width_ = 0, height_ = 0;
  std::vector<uint8_t> texels_;
};

TEST_F(HudLayoutTest, RoundsColumnKeepsClearOfTheCountAndTheLabel) {
  const char* const kWeapons[4] = {"shot gun", "rifle", "bow gun", "launcher"};
  const float kColumnX[2] = {12.0f, 500.0f};
  for (int p = 0; p < 2; ++p)
    for (uint32_t weapon = 0; weapon < 4; ++weapon) {
      SCOPED_TRACE("player " + std::to_string(p + 1) + ", " + kWeapons[weapon]);
      const HudAmmoPlaces at = HudAmmoPlacesOf(p, weapon);
      Box round = Painted(at.round, kColumnX[p], 0, static_cast<float>(at.round.w), 20, at.round_flip != 0);
      ASSERT_LT(round.x0, round.x1) << "the round has paint";
      round.y0 = 316, round.y1 = 480;  // the whole column
      const Box label = Painted(at.label, at.label_x, at.label_y, 128, 28, false);
      EXPECT_FALSE(Overlap(round, label)) << "rounds " << round.x0 << ".." << round.x1 << ", label " << label.x0
                                          << ".." << label.x1;
      EXPECT_GE(label.x0, 0.0f);
      EXPECT_LE(label.x1, 640.0f) << "the label stays on the screen";
      for (int d = 0; d < 10; ++d) {
        const UVRect digit = {4 + 52 * d, 448, 48, 60};
        const float w = 52 * kLargestCountScale, h = 60 * kLargestCountScale;
        for (float cx : {at.tens_cx, at.units_cx}) {
          const Box b = Painted(digit, cx - w / 2, at.count_cy - h / 2, w, h, false);
          EXPECT_FALSE(Overlap(round, b)) << "digit " << d << " " << b.x0 << ".." << b.x1 << " under rounds "
                                          << round.x0 << ".." << round.x1;
        }
      }
    }
}

}  // namespace
