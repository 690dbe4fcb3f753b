// The cell sets of the result atlases and the digit drawing.
#include "screen/result_art_cells.h"

namespace {
constexpr UVRect kIcons[kResultIconCount] = {
    ResultIconCell(0),  ResultIconCell(1),  ResultIconCell(2),  ResultIconCell(3),  ResultIconCell(4),
    ResultIconCell(5),  ResultIconCell(6),  ResultIconCell(7),  ResultIconCell(8),  ResultIconCell(9),
    ResultIconCell(10), ResultIconCell(11), ResultIconCell(12), ResultIconCell(13), ResultIconCell(14),
    ResultIconCell(15), ResultIconCell(16), ResultIconCell(17), ResultIconCell(18), ResultIconCell(19),
    ResultIconCell(20), ResultIconCell(21),
};

constexpr UVRect kTitles[kResultTitleCells] = {
    ResultTitleCell(0), ResultTitleCell(1), ResultTitleCell(2), ResultTitleCell(3), ResultTitleCell(4),
    ResultTitleCell(5), ResultTitleCell(6), ResultTitleCell(7), ResultTitleCell(8),
};

// Each entry ties a texture number to its cells, their count and the atlas size in pixels that the
// UVs are worked out against. The count is the only bound DrawResultCell checks, so it must match
// the array beside it.
const ResultCellSet kSets[] = {
    {kAtlasDigits, kResultCellsDigits, kResultDigitCellCount, 1024, 512},
    {kAtlasPanels, kResultCellsPanels, kResultPanelCellCount, 1024, 1024},
    {kAtlasTie, kResultCellsTie, kResultTieCellCount, 512, 256},
    {kAtlasPlates, kResultCellsPlates, kResultPlateCellCount, 512, 1024},
    {kAtlasResult, kResultCellsMain, kResultCellsMainCount, 1024, 1024},
    {kAtlasStagePictures, kResultCellsPictures, kResultPictureCount, 1024, 1024},
    {kAtlasIcons, kIcons, kResultIconCount, 1024, 256},
    {kAtlasTitles, kTitles, kResultTitleCells, 256, 512},
};
}  // namespace

// Linear search by texture number. The pointer refers to the static table, so it stays valid and
// is not freed. Texture 100, the flourish sheet, has no entry and gives null.
const ResultCellSet* ResultCellSetFor(int32_t texture) {
  for (const ResultCellSet& s : kSets) {
    if (s.texture == texture) return &s;
  }
  return nullptr;
}

void DrawResultCell(int32_t atlas, uint32_t cell, float x, float y, uint32_t colour, float sx, float sy) {
  const ResultCellSet* set = ResultCellSetFor(atlas);
  // The bound is tested before the cell is indexed.
  if (set == nullptr || cell >= set->count) return;
  const UVRect& r = set->cells[cell];
  float uv[8];
  MakeQuadUV(uv, r, static_cast<float>(set->width), static_cast<float>(set->height));
  DrawTexUVScaled(x, y, static_cast<float>(r.w), static_cast<float>(r.h), sx, sy, ResultTextureOf(atlas), uv,
                  colour);
}

// Draws from the last digit leftwards, so the digit count need not be known first. With x 100 and
// font 0, 305 puts 5 at 83, 0 at 66 and 3 at 49.
void DrawNumberRight(float x, float y, int64_t value, int font, uint32_t colour) {
  const float advance = font == 1 ? 24.0f : 17.0f;
  const uint32_t base = font == 1 ? kCellDigitBig0 : kCellDigit0;
  // Clamped before the cast, as a negative would turn into a huge unsigned number.
  uint64_t v = value < 0 ? 0 : static_cast<uint64_t>(value);
  float at = x - advance;
  // The test comes last so that 0 still draws one digit.
  do {
    DrawResultCell(kAtlasDigits, base + static_cast<uint32_t>(v % 10), at, y, colour);
    v /= 10;
    at -= advance;
  } while (v != 0);
}
