// The front-end screens' art against what the screens draw over it: the
// credit prompt lines in both top corners and the credit text at the
// bottom, the players' frames of the weapon select, the stage markers on
// the stage map, and the continue panel's border. Letters that lie where
// something else is drawn are cut or covered on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/stage_select.h"
#include "tools/lib/cutin_art.h"
#include "tools/lib/screen_art.h"

namespace {

struct Box {
  int x0, y0, x1, y1;  // screen pixels, x1 and y1 excluded
};

// Where the credit display draws on every monitor: the prompt lines (256 x
// 28 at y 14, from x -31 or -7 and from x 392 or 413) and the credit text
// (24 rows from y 455 around the middle).
const Box kPromptLeft = {0, 14, 249, 42}, kPromptRight = {392, 14, 640, 42};
const Box kCreditText = {240, 455, 400, 480};
// The weapon select's player frames: 216 x 340, 14 left of and 22 above
// each panel (20, 226 and 432 at y 122).
const Box kWeaponFrames = {6, 100, 634, 440};
// The timer digits' cells, from y 33.
const Box kTimerDigits = {545, 33, 628, 85};

bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// Letters: our font's glyphs are white or gold.
bool Letter(const uint8_t* p) { return p[3] >= 0x80 && std::max({p[0], p[1], p[2]}) >= 0xE0; }
bool White(const uint8_t* p) { return p[3] >= 0x80 && p[0] >= 0xF0 && p[1] >= 0xF0 && p[2] >= 0xF0; }
bool Ink(const uint8_t* p) { return p[3] != 0; }

// A cell of a sheet as the screen draws it, unscaled, its top-left at
// (at_x, at_y); texel (u, v) of the cell is screen pixel (at_x + u, at_y + v).
struct Placed {
  const DdsImage* sheet;
  int x, y, w, h;
  int at_x, at_y;
};

// The screen box of the pixels of the cell that pass the test.
Box InkBox(const Placed& c, bool (*test)(const uint8_t*), const Box& within) {
  Box b = {1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
  for (int v = 0; v < c.h; ++v)
    for (int u = 0; u < c.w; ++u) {
      const int sx = c.at_x + u, sy = c.at_y + v;
      if (sx < within.x0 || sx >= within.x1 || sy < within.y0 || sy >= within.y1) continue;
      if (!test(c.sheet->At(static_cast<uint32_t>(c.x + u), static_cast<uint32_t>(c.y + v)))) continue;
      b = {std::min(b.x0, sx), std::min(b.y0, sy), std::max(b.x1, sx + 1), std::max(b.y1, sy + 1)};
    }
  return b;
}
bool Empty(const Box& b) { return b.x1 <= b.x0; }

TEST(FrontArtLayoutTest, LettersStayClearOfTheCreditDisplayTheFramesAndTheDigits) {
  const DdsImage weapon_back = WeaponSelectBackSheet(), weapon = WeaponSelectSheet();
  const DdsImage stage_overlay = StageSelectOverlaySheet(), name_digits = NameEntryDigitSheet();
  struct Case {
    const char* name;
    Placed cell;
    std::vector<Box> kept_clear;
  };
  std::vector<Case> cases = {
      {"weapon select picture", {&weapon_back, 0, 0, 640, 480, 0, 0},
       {kPromptLeft, kPromptRight, kCreditText, kWeaponFrames, kTimerDigits}},
      {"weapon select title", {&weapon, 4, 490, 348, 40, 16, 42}, {kPromptLeft, kPromptRight}},
      {"stage select top bar", {&stage_overlay, 0, 0, 640, 100, 0, 0}, {kPromptLeft, kPromptRight, kTimerDigits}},
      {"stage select title", {&stage_overlay, 0, 104, 348, 40, 17, 44}, {kPromptLeft, kPromptRight}},
  };
  // Every digit at the tens and at the units place.
  struct DigitRow {
    const char* name;
    const DdsImage* sheet;
    int x, y;
  };
  const DigitRow digit_rows[] = {{"weapon select digit", &weapon, 4, 430},
                                 {"stage select digit", &stage_overlay, 4, 148},
                                 {"name entry digit", &name_digits, 4, 4}};
  for (const DigitRow& r : digit_rows)
    for (int d = 0; d < 10; ++d)
      for (int at : {545, 584})
        cases.push_back({r.name, {r.sheet, r.x + 48 * d, r.y, 44, 52, at, 33}, {kPromptLeft, kPromptRight}});
  const Box screen = {0, 0, 640, 480};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool digit = std::string(c.name).find("digit") != std::string::npos;
    ASSERT_FALSE(Empty(InkBox(c.cell, digit ? White : Letter, screen))) << "the cell holds no letters";
    for (const Box& keep : c.kept_clear) {
      const Box b = InkBox(c.cell, digit ? Ink : Letter, keep);
      EXPECT_TRUE(Empty(b)) << "letters at (" << b.x0 << ", " << b.y0 << ") to (" << b.x1 << ", " << b.y1
                            << ") under something drawn over them";
    }
  }
}

// Each player's weapon select frame (216 x 340 at x 580 and 800 of the
// sheet) keeps its whole border in his colour, and his mark below the
// panel: nothing else of the sheet is painted into his cell.
TEST(FrontArtLayoutTest, EachPlayersWeaponFrameIsWholeWithItsMark) {
  const DdsImage sheet = WeaponSelectSheet();
  constexpr int kW = 216, kH = 340, kBorder = 8;
  const uint8_t kColour[2][3] = {{0xE0, 0x30, 0x30}, {0x30, 0x70, 0xF0}};
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    const int x0 = 580 + 220 * p, y0 = 4;
    int off_colour = 0, mark = 0;
    for (int v = 0; v < kH; ++v)
      for (int u = 0; u < kW; ++u) {
        const uint8_t* px = sheet.At(static_cast<uint32_t>(x0 + u), static_cast<uint32_t>(y0 + v));
        const bool border = u < kBorder || v < kBorder || u >= kW - kBorder || v >= kH - kBorder;
        if (border) off_colour += !std::equal(px, px + 3, kColour[p]) || px[3] != 0xFF;
        if (!border && v >= 300) mark += px[3] != 0;
      }
    EXPECT_EQ(off_colour, 0) << "pixels of the border in another colour";
    EXPECT_GT(mark, 200) << "the player's mark below the panel";
  }
}

// With both players' guns on one panel both frames are drawn there, one on
// the other and added together: the two marks below the panel stand apart,
// each whole in its own player's colour, not blended into one.
TEST(FrontArtLayoutTest, BothFramesOnOnePanelShowTheirMarksApart) {
  const DdsImage sheet = WeaponSelectSheet();
  constexpr int kW = 216, kH = 340, kBorder = 8, kStripTop = 300, kGap = 24;
  Box marks[2];
  for (int p = 0; p < 2; ++p) {
    const Placed frame = {&sheet, 580 + 220 * p, 4, kW, kH, 0, 0};
    marks[p] = InkBox(frame, Ink, {kBorder, kStripTop, kW - kBorder, kH - kBorder});
    ASSERT_FALSE(Empty(marks[p])) << "player " << p + 1 << "'s frame has its mark";
  }
  const Box left = marks[0].x0 <= marks[1].x0 ? marks[0] : marks[1];
  const Box right = marks[0].x0 <= marks[1].x0 ? marks[1] : marks[0];
  EXPECT_GE(right.x0 - left.x1, kGap) << "the marks at " << marks[0].x0 << ".." << marks[0].x1 << " and "
                                      << marks[1].x0 << ".." << marks[1].x1 << " run into each other";
}

// The markers of the stage select at a quarter scale: the thumbnail (248 x
// 152 at (x + 1, y)) and the frames around it (256 x 168 from (x, y - 1)),
// and below them the tag, drawn unscaled at (x - 6, y + 30). At full size
// the picture covers the tag but for its first 10 columns.
TEST(FrontArtLayoutTest, EachStageTagShowsItsOwnLettersBelowTheThumbnailAndItsFrame) {
  const DdsImage sheet = StageSelectOverlaySheet();
  constexpr int kThumbnailBottom = 38 - 30, kFrameEdgeBottom = 42 - 30, kHiddenColumns = 10;
  std::vector<std::vector<uint8_t>> seen;
  for (int i = 0; i < kStageSelectStages; ++i) {
    SCOPED_TRACE(i);
    const Placed tag = {&sheet, 4 + 80 * (i % 10), 204 + 36 * (i / 10), 76, 28, 0, 0};
    const Box letters = InkBox(tag, White, {0, 0, 76, 28});
    ASSERT_FALSE(Empty(letters)) << "a tag without letters";
    EXPECT_GE(letters.y0, kFrameEdgeBottom) << "the letters' tops lie under the thumbnail or its frame";
    EXPECT_TRUE(Empty(InkBox(tag, Ink, {0, 0, 76, kThumbnailBottom}))) << "the tag reaches under the thumbnail";
    EXPECT_TRUE(Empty(InkBox(tag, Ink, {0, 0, kHiddenColumns, 28}))) << "the tag shows left of a full-size picture";
    std::vector<uint8_t> pixels;
    for (int v = 0; v < tag.h; ++v)
      for (int u = 0; u < tag.w; ++u) pixels.push_back(White(sheet.At(tag.x + u, tag.y + v)));
    for (size_t j = 0; j < seen.size(); ++j) EXPECT_NE(pixels, seen[j]) << "the same tag as stage " << j;
    seen.push_back(pixels);
  }
}

// The map's own caption against every stage's marker and the credit text.
TEST(FrontArtLayoutTest, TheMapCaptionLiesClearOfTheMarkersAndTheCreditText) {
  const DdsImage map = StageSelectMap();  // 640 x 480 stretched to 1024 x 512
  std::vector<Box> kept_clear = {kCreditText, kPromptLeft, kPromptRight};
  for (const StageSelectRow& r : kStageSelectTable) {
    const int x = static_cast<int>(r.map_x), y = static_cast<int>(r.map_y);
    kept_clear.push_back({x, y, x + 64, y + 42});            // the quarter-size marker
    kept_clear.push_back({x - 6, y + 30, x + 70, y + 58});   // its tag
  }
  int caption = 0;
  for (int sy = 0; sy < 480; ++sy)
    for (int sx = 0; sx < 640; ++sx) {
      const uint8_t* p = map.At(static_cast<uint32_t>(sx * 1024 / 640), static_cast<uint32_t>(sy * 512 / 480));
      if (!White(p)) continue;
      caption += 1;
      for (const Box& b : kept_clear)
        if (Overlap(b, {sx, sy, sx + 1, sy + 1})) {
          ADD_FAILURE() << "the caption at (" << sx << ", " << sy << ") lies under a marker or the credit text";
          return;
        }
    }
  EXPECT_GT(caption, 100) << "the map has its caption";
}

// The continue panel (cell 0 of scene texture 6, drawn whole): below its
// border a few rows of the panel's own fill stand before the title starts.
TEST(FrontArtLayoutTest, TheContinueTitleKeepsAGapBelowThePanelsBorder) {
  const DdsImage* sheet = nullptr;
  const std::vector<OverlayArtFile> files = CutInArtFiles();
  for (const OverlayArtFile& f : files)
    if (!f.is_static && f.number == 6) sheet = &f.image;
  ASSERT_NE(sheet, nullptr);
  constexpr int kX = 4, kY = 4, kW = 376, kGap = 3;
  const uint8_t* fill = sheet->At(kX + kW / 2, kY + 120);  // the middle, between the title and the digits' place
  const auto is_fill = [&](int u, int v) {
    const uint8_t* p = sheet->At(static_cast<uint32_t>(kX + u), static_cast<uint32_t>(kY + v));
    return std::equal(p, p + 4, fill);
  };
  int border = 0;
  while (border < 40 && !is_fill(kW / 2, border)) border += 1;
  ASSERT_GT(border, 0) << "the panel has a border";
  ASSERT_LT(border, 40);
  int first_text_row = -1;
  for (int v = border; v < 60 && first_text_row < 0; ++v)
    for (int u = border; u < kW - border; ++u)
      if (!is_fill(u, v)) {
        first_text_row = v;
        break;
      }
  ASSERT_GE(first_text_row, 0) << "the panel has a title";
  EXPECT_GE(first_text_row - border, kGap) << "the title touches the border (" << border << " rows)";
}

}  // namespace
