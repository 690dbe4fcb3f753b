// The result art read where the screens draw it: the kill flourish on the
// right of the screen draws its label cell flipped left to right, so each
// label must read the same both ways; on the touch-panel monitor the
// summary frames and the total panels stand side by side and one above the
// other without running into each other; a stage's card names the stage as
// the stage select does.
#include "tools/lib/result_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/result_art_cells.h"
#include "screen/result_draw.h"
#include "tools/lib/screen_art.h"

namespace {

struct Box {
  std::string name;
  float x0, y0, x1, y1;
};
bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// The painted part of a cell of the atlas drawn unscaled from (x, y).
Box Painted(const DdsImage& atlas, const std::string& name, const UVRect& c, float x, float y) {
  int x0 = c.w, y0 = c.h, x1 = -1, y1 = -1;
  for (int v = 0; v < c.h; ++v)
    for (int u = 0; u < c.w; ++u)
      if (atlas.At(static_cast<uint32_t>(c.x + u), static_cast<uint32_t>(c.y + v))[3] > 40)
        x0 = std::min(x0, u), y0 = std::min(y0, v), x1 = std::max(x1, u + 1), y1 = std::max(y1, v + 1);
  if (x1 < 0) return {name, 0, 0, 0, 0};
  return {name, x + x0, y + y0, x + x1, y + y1};
}

TEST(ResultArtTest, SummaryFramesAndTotalPanelsStandClearOfEachOther) {
  const DdsImage atlas = ResultAtlasImage(kAtlasPanels);
  ASSERT_GT(atlas.width, 0u);
  struct Case {
    const char* name;
    ResultSummaryPlace (*place)(int players, int p);
    int players;
  };
  const Case cases[] = {
      {"stage result, one player", StageResultSummaryPlace, 1},
      {"stage result, two players", StageResultSummaryPlace, 2},
      {"game end, one player", GameEndSummaryPlace, 1},
      {"game end, two players", GameEndSummaryPlace, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Box> boxes;
    for (int p = 0; p < c.players; ++p) {
      const ResultSummaryPlace at = c.place(c.players, p);
      const std::string who = "player " + std::to_string(p + 1) + "'s ";
      boxes.push_back(Painted(atlas, who + "summary frame", kResultCellsPanels[kCellSummaryFrame], at.x - 11,
                              at.y - 13));
      boxes.push_back(Painted(atlas, who + "total panel", kResultCellsPanels[kCellTotalPanel], at.total_x,
                              at.total_y));
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
      ASSERT_LT(boxes[i].x0, boxes[i].x1) << boxes[i].name << " is painted";
      for (size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(Overlap(boxes[i], boxes[j]))
            << boxes[i].name << " " << boxes[i].x0 << ".." << boxes[i].x1 << " x " << boxes[i].y0 << ".."
            << boxes[i].y1 << " runs into " << boxes[j].name << " " << boxes[j].x0 << ".." << boxes[j].x1 << " x "
            << boxes[j].y0 << ".." << boxes[j].y1;
    }
  }
}

TEST(ResultArtTest, TheFlourishLabelsReadTheSameMirrored) {
  const DdsImage atlas = ResultAtlasImage(kAtlasDigits);
  ASSERT_GT(atlas.width, 0u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const UVRect& r = kFlourishLabelCells[i];
    int differ = 0, painted = 0;
    for (int y = 0; y < static_cast<int>(r.h); ++y)
      for (int x = 0; x < static_cast<int>(r.w); ++x) {
        const uint8_t* a = atlas.At(static_cast<uint32_t>(r.x + x), static_cast<uint32_t>(r.y + y));
        const uint8_t* b = atlas.At(static_cast<uint32_t>(r.x + r.w - 1 - x), static_cast<uint32_t>(r.y + y));
        if (a[0] > 160 && a[1] > 160 && a[2] > 160) ++painted;  // the mark's light pixels
        for (int c = 0; c < 4; ++c)
          if (std::abs(a[c] - b[c]) > 24) {
            ++differ;
            break;
          }
      }
    EXPECT_GT(painted, 20) << "the label carries a mark";
    EXPECT_LE(differ, painted / 20) << "pixels that differ from the mirrored label";
  }
}

// The letters of a cell (our font's white), cropped to their bounding box.
std::vector<std::vector<bool>> Letters(const DdsImage& img, int x, int y, int w, int h) {
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  auto white = [&](int u, int v) {
    const uint8_t* p = img.At(static_cast<uint32_t>(x + u), static_cast<uint32_t>(y + v));
    return p[3] >= 0x80 && p[0] >= 0xF0 && p[1] >= 0xF0 && p[2] >= 0xF0;
  };
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u)
      if (white(u, v)) x0 = std::min(x0, u), y0 = std::min(y0, v), x1 = std::max(x1, u), y1 = std::max(y1, v);
  std::vector<std::vector<bool>> rows;
  for (int v = y0; v <= y1; ++v) {
    rows.emplace_back();
    for (int u = x0; u <= x1; ++u) rows.back().push_back(white(u, v));
  }
  return rows;
}

// The next-stage notice offers a stage on a card (the picture cell of its
// place in the stage order; the final stage's own last cell), and the stage
// select then offers it under its name plate: both carry the same name.
// Place 11 shares the final stage's cell and is left out.
TEST(ResultArtTest, EachStageCardNamesItsStageAsTheStageSelectDoes) {
  const DdsImage cards = ResultAtlasImage(kAtlasStagePictures), select = StageSelectOverlaySheet();
  ASSERT_GT(cards.width, 0u);
  for (int stage = 0; stage < kStageOrderStages; ++stage) {
    if (stage == kCellFinalPicture) continue;
    SCOPED_TRACE("stage " + std::to_string(stage));
    const UVRect& card = kResultCellsPictures[stage == kStageOrderStages - 1 ? kCellFinalPicture : stage];
    // The select's name cells: 248 x 84 in two columns, the last apart.
    const int nx = stage < 8 ? 4 : stage < 12 ? 256 : 508;
    const int ny = stage < 8 ? 276 + 88 * stage : stage < 12 ? 276 + 88 * (stage - 8) : 540;
    const auto on_card = Letters(cards, card.x, card.y, card.w, card.h);
    const auto on_plate = Letters(select, nx, ny, 248, 84);
    ASSERT_FALSE(on_plate.empty()) << "the stage select names the stage";
    EXPECT_EQ(on_card, on_plate) << "the card's letters (" << (on_card.empty() ? 0 : on_card[0].size()) << " x "
                                 << on_card.size() << ") are not the plate's (" << on_plate[0].size() << " x "
                                 << on_plate.size() << ")";
  }
}

}  // namespace
