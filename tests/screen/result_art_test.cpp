// The result art read where the screens draw it mirrored: the kill
// flourish on the right of the screen draws its label cell flipped left to
// right, so each label must read the same both ways.
#include "tools/lib/result_art.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "screen/result_art_cells.h"

namespace {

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

}  // namespace
