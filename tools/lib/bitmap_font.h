// Our one bitmap font: 5x7 glyphs for the printable ASCII characters, drawn
// into 8x8 cells, and a text rasteriser on DDS images for the art tools.
#pragma once
#include <cstdint>

#include "tools/lib/dds_writer.h"

// Row y (0 top .. 7) of character c's 8x8 cell: bit 7 is the leftmost
// pixel. Characters outside 32 to 126 are blank.
uint8_t FontCellRow(int c, int y);
inline bool FontPixel(int c, int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8 && (FontCellRow(c, y) >> (7 - x) & 1); }

// The compact cell of the text grids whose rows are as tall as the cell (the
// operator menu, the loading and debug texts): the glyph on six rows (1 to
// 6), two of its seven made one, so that cells stacked at their own height
// keep the two rows 0 and 7 between glyphs, the outline's room included.
// Two rows that are alike are made one where a glyph has such a pair;
// otherwise rows 4 and 5 are joined (every pixel of either is kept).
enum { kFontCompactTop = 1, kFontCompactRows = 6 };
uint8_t FontCompactRow(int c, int y);
inline bool FontCompactPixel(int c, int x, int y) {
  return x >= 0 && x < 8 && y >= 0 && y < 8 && (FontCompactRow(c, y) >> (7 - x) & 1);
}

// Draws text with its cells scaled to cw x ch pixels at (x, y), in colour
// (0xRRGGBBAA) with a one-cell-pixel outline in outline (alpha 0: none);
// compact draws the compact cells.
void DrawFontText(DdsImage& image, int x, int y, int cw, int ch, const char* text, uint32_t colour,
                  uint32_t outline, bool compact = false);
// Fills a rectangle.
void FillRect(DdsImage& image, int x, int y, int w, int h, uint32_t colour);
