// The intros and the touch banner play over a live HUD: frame by frame, the
// painted part of every picture they draw (the cell the player chose, read
// from our art) stays clear of the HUD's reload prompts, its target panel
// and its lives and timer row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effect/cut_in.h"
#include "tests/hud/hud_fixture.h"
#include "tools/lib/cutin_art.h"

namespace {

struct Box {
  float x0, y0, x1, y1;
};
bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// Where the HUD draws while the cut-ins play.
struct HudPlace {
  const char* name;
  Box box;
};
const HudPlace kHudPlaces[] = {
    {"lives and timer", {0, 16, 640, 56}},
    {"player 1 reload prompt", {8, 270, 308, 346}},
    {"player 2 reload prompt", {330, 270, 630, 346}},
    {"target panel", {170, 380, 474, 448}},
};

constexpr uint8_t kPaintedAlpha = 40;

class CutInLayoutTest : public CutInOverlayTest {
 protected:
  void SetUp() override {
    CutInOverlayTest::SetUp();
    if (HasFatalFailure()) return;
    for (OverlayArtFile& f : CutInArtFiles())
      if (!f.is_static && (f.number == 2 || f.number == 4)) art_[f.number == 2 ? 0 : 1] = std::move(f.image);
    ASSERT_GT(art_[0].width, 0u);
    ASSERT_GT(art_[1].width, 0u);
  }
  const DdsImage& Art(int32_t texture) const { return art_[texture == 2 ? 0 : 1]; }

  // The painted part of a picture on the screen: the bounding box of the
  // cell's pixels with some alpha, scaled to the picture; for a turned one,
  // the square its painted pixels sweep about the centre.
  Box Painted(const CutInPicture& p) const {
    if (p.texture < 0) return {p.x, p.y, p.x + p.w, p.y + p.h};
    const DdsImage& img = Art(p.texture);
    const float sx = p.w / static_cast<float>(p.cell.w), sy = p.h / static_cast<float>(p.cell.h);
    int x0 = p.cell.w, y0 = p.cell.h, x1 = -1, y1 = -1;
    float radius = 0;
    for (int y = 0; y < p.cell.h; ++y)
      for (int x = 0; x < p.cell.w; ++x) {
        const uint8_t* px = img.At(static_cast<uint32_t>(p.cell.x + x),
                                         static_cast<uint32_t>(p.cell.y + y));
        if (px[3] <= kPaintedAlpha) continue;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
        radius = std::max(radius, std::hypot(x + 0.5f - p.cell.w / 2.0f, y + 0.5f - p.cell.h / 2.0f));
      }
    if (x1 < 0) return {0, 0, 0, 0};
    if (p.turned) {
      const float cx = p.x + p.w / 2, cy = p.y + p.h / 2, r = radius * std::max(sx, sy);
      return {cx - r, cy - r, cx + r, cy + r};
    }
    return {p.x + x0 * sx, p.y + y0 * sy, p.x + x1 * sx, p.y + y1 * sy};
  }

  DdsImage art_[2];
};

TEST_F(CutInLayoutTest, IntrosAndTouchBannerStayClearOfTheHud) {
  struct Case {
    const char* name;
    int32_t key;
    uint32_t flags, length, stage;
  };
  const Case cases[] = {
      {"stage intro, one digit", 0, kCutInPlain, 210, 1},
      {"stage intro, two digits", 0, kCutInPlain, 210, 12},
      {"bonus intro", 8, kCutInPlain, 210, 1},
      {"final intro", 9, kCutInPlain, 210, 13},
      {"touch banner", 5, 0, 230, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CutInStartWithStage(nullptr, c.key, c.flags, c.length, c.stage);
    int clashes = 0;
    for (uint32_t f = 0; f < c.length && clashes < 3; ++f) {
      const uint32_t frame = GetCutInWork(cut_in_)->frame;
      cut_in_->update(cut_in_);
      for (int i = 0; i < kCutInItems; ++i) {
        const CutInItem& it = CutInItems()[i];
        CutInPicture p;
        if (!it.active || it.alpha < 0.05f || !CutInItemPicture(it, c.stage, &p)) continue;
        // Light passing over (glows, sparkles, a number zooming in) may
        // cross the HUD; once settled at its size it may not.
        if (p.additive && (it.alpha < 0.5f || std::max(it.size_x, it.size_y) > 1.05f)) continue;
        const Box b = Painted(p);
        for (const HudPlace& h : kHudPlaces) {
          if (!Overlap(b, h.box)) continue;
          ++clashes;
          ADD_FAILURE() << "frame " << frame << ": cell {" << p.cell.x << ", " << p.cell.y << ", " << p.cell.w
                        << ", " << p.cell.h << "} of texture " << p.texture << " paints " << b.x0 << ".." << b.x1
                        << " x " << b.y0 << ".." << b.y1 << " over the " << h.name;
        }
      }
    }
  }
}

}  // namespace
