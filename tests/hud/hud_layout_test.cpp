// The weapon panel's pictures against the demo art: the column of rounds
// runs from y 316 to the screen's bottom through the ammunition count and
// the ammo label, so the painted part of an upright round (the cell the
// draw takes, mirrored for player 2) keeps clear of the painted digits of
// the count, at the low-ammo pulse's largest scale too, and of the label's
// letters, for both players and every weapon. And where the weapon panel,
// the reload prompt, the target panel and the weapon plate lie over each
// other, no outline painted round one of the pictures crosses the painted
// part of another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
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

  const uint8_t* At(const UVRect& c, int u, int v) const {
    return &texels_[(static_cast<size_t>(c.y + v) * width_ + static_cast<size_t>(c.x + u)) * 4];
  }
  bool IsPainted(const UVRect& c, int u, int v) const { return At(c, u, v)[3] > kPaintedAlpha; }

  uint32_t width_ = 0, height_ = 0;
  std::vector<uint8_t> texels_;
};

// An outline is a line along an edge of a cell's painted part, at least
// kOutlineRun texels long and painted for most of that edge, in a colour
// other than the cell's fill (its commonest colour; none when nothing is
// painted inside the rim); a picture's own letters and rounds are too short
// or too broken for one.
constexpr int kOutlineRun = 32, kOutlineRim = 6;
constexpr float kOutlineCover = 0.9f;

struct Texel {
  int u, v;
};

bool SameColour(const uint8_t* a, const uint8_t* b) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(a[i] - b[i]) > 24) return false;
  return true;
}

// A piece of the bottom of the screen: its pictures (a digit of the count
// may be any of ten); a column stands for the rounds that slide through its
// reach, any row of the cell at any height.
struct Piece {
  std::string name;
  std::vector<HudPicture> pictures;
  bool column;
};

class HudOutlineTest : public HudLayoutTest {
 protected:
  std::vector<Texel> Outline(const UVRect& c) const {
    int x0 = c.w, y0 = c.h, x1 = -1, y1 = -1;
    for (int v = 0; v < c.h; ++v)
      for (int u = 0; u < c.w; ++u)
        if (IsPainted(c, u, v)) x0 = std::min(x0, u), y0 = std::min(y0, v), x1 = std::max(x1, u), y1 = std::max(y1, v);
    std::vector<Texel> out;
    if (x1 < 0) return out;
    std::map<uint32_t, int> counts;
    bool hollow = true;
    for (int v = y0; v <= y1; ++v)
      for (int u = x0; u <= x1; ++u)
        if (IsPainted(c, u, v)) {
          uint32_t key;
          memcpy(&key, At(c, u, v), 4);
          ++counts[key];
          const bool inside = std::min(u - x0, x1 - u) >= kOutlineRim && std::min(v - y0, y1 - v) >= kOutlineRim;
          if (inside) hollow = false;
        }
    uint8_t fill[4] = {0, 0, 0, 0};
    int most = 0;
    for (const auto& [key, n] : counts)
      if (!hollow && n > most) most = n, memcpy(fill, &key, 4);
    // Each side, each line of the rim: (u, v) of its first texel, the step
    // along it and its length.
    struct Line {
      int u, v, du, dv, n;
    };
    std::vector<Line> lines;
    for (int d = 0; d < kOutlineRim; ++d) {
      lines.push_back({x0, y0 + d, 1, 0, x1 - x0 + 1});
      lines.push_back({x0, y1 - d, 1, 0, x1 - x0 + 1});
      lines.push_back({x0 + d, y0, 0, 1, y1 - y0 + 1});
      lines.push_back({x1 - d, y0, 0, 1, y1 - y0 + 1});
    }
    for (const Line& l : lines) {
      if (l.n < kOutlineRun) continue;
      std::vector<Texel> line;
      for (int i = 0; i < l.n; ++i) {
        const int u = l.u + l.du * i, v = l.v + l.dv * i;
        if (IsPainted(c, u, v) && (most == 0 || !SameColour(At(c, u, v), fill))) line.push_back({u, v});
      }
      if (static_cast<float>(line.size()) >= kOutlineCover * static_cast<float>(l.n))
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
  }

  // Whether one of the piece's pictures paints the screen point.
  bool Covers(const Piece& p, float sx, float sy) const {
    for (const HudPicture& a : p.pictures) {
      if (sx < a.x || sy < a.y || sx >= a.x + a.w || sy >= a.y + a.h) continue;
      int u = static_cast<int>((sx - a.x) * static_cast<float>(a.cell.w) / a.w);
      if (a.flip) u = a.cell.w - 1 - u;
      if (!p.column && IsPainted(a.cell, u, static_cast<int>((sy - a.y) * static_cast<float>(a.cell.h) / a.h)))
        return true;
      for (int v = 0; p.column && v < a.cell.h; ++v)
        if (IsPainted(a.cell, u, v)) return true;
    }
    return false;
  }
};

TEST_F(HudOutlineTest, NoOutlineCrossesAnotherPiece) {
  const char* const kWeapons[4] = {"shot gun", "rifle", "bow gun", "launcher"};
  const float kColumnX[2] = {12.0f, 500.0f}, kColumnTop = 316.0f, kScreenBottom = 480.0f;
  for (int p = 0; p < 2; ++p)
    for (uint32_t weapon = 0; weapon < 4; ++weapon) {
      SCOPED_TRACE("player " + std::to_string(p + 1) + ", " + kWeapons[weapon]);
      const HudPlates plates = HudPlatesOf(p, weapon);
      const HudAmmoPlaces at = HudAmmoPlacesOf(p, weapon);
      std::vector<Piece> pieces = {
          {"weapon panel", {plates.panel}, false},
          {"reload prompt", {plates.reload_prompt}, false},
          {"target panel", {plates.target_panel}, false},
          {"weapon plate", {plates.plate}, false},
          {"column of rounds",
           {{at.round, kColumnX[p], kColumnTop, static_cast<float>(at.round.w), kScreenBottom - kColumnTop,
             at.round_flip}},
           true},
          {"ammo label", {{at.label, at.label_x, at.label_y, 128, 28, 0}}, false},
          {"count's tens", {}, false},
          {"count's units", {}, false},
      };
      const float w = 52 * kLargestCountScale, h = 60 * kLargestCountScale;
      for (int d = 0; d < 10; ++d) {
        const UVRect digit = {4 + 52 * d, 448, 48, 60};
        pieces[pieces.size() - 2].pictures.push_back({digit, at.tens_cx - w / 2, at.count_cy - h / 2, w, h, 0});
        pieces.back().pictures.push_back({digit, at.units_cx - w / 2, at.count_cy - h / 2, w, h, 0});
      }
      for (const Piece& a : pieces) {
        if (a.column) continue;
        for (const Piece& b : pieces) {
          if (&a == &b) continue;
          int crossings = 0;
          float fx = 0, fy = 0;
          for (const HudPicture& pa : a.pictures)
            for (const Texel& t : Outline(pa.cell)) {
              const int u = pa.flip ? pa.cell.w - 1 - t.u : t.u;
              const float sx = pa.x + (static_cast<float>(u) + 0.5f) * pa.w / static_cast<float>(pa.cell.w);
              const float sy = pa.y + (static_cast<float>(t.v) + 0.5f) * pa.h / static_cast<float>(pa.cell.h);
              if (Covers(b, sx, sy) && crossings++ == 0) fx = sx, fy = sy;
            }
          EXPECT_EQ(crossings, 0) << "the " << a.name << "'s outline crosses the " << b.name << " at (" << fx << ", "
                                  << fy << ")";
        }
      }
    }
}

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
