// The library's built-in debug font: a 128 x 128 image of colour indices,
// 16 x 16 cells of 8 x 8 texels, the glyph of code c at column c & 15, row
// c >> 4 (texel rows from the top).
#pragma once
#include <cstdint>

enum : uint8_t {
  kZvFontClear = 0,   // transparent
  kZvFontEdge = 1,    // black: the glyph's shadow edge
  kZvFontBody = 2,    // white: the glyph's strokes
};

enum { kZvDebugFontSize = 128 };

// The image, built on first use.
const uint8_t* zvDebugFontImage();
