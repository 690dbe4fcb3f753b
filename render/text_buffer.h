// The two per-frame text buffers: records appended by any code during a
// frame and drawn by the overlay passes (text_overlay.h). Buffer 1 is drawn
// inside the scene render, buffer 0 on top of the finished frame.
#pragma once
#include <cstdint>

enum {
  kTextBufferBytes = 0x20000,
  kTextBufferLimit = 0x1FFFF,  // a record is kept while used + size stays at most this
  kTextScratchBytes = 1024,    // formatted texts are cut to 1023 characters
  kTextEntryTextOffset = 32,
  kFontSizeClasses = 10,
};

struct TextEntry {
  float x, y;  // top-left of the first glyph, 640 x 480, y downward
  float glyph_w, glyph_h;
  uint8_t screen_mask;  // 1 screen 0, 2 screen 1
  uint32_t top_colour;  // 0xRRGGBBAA
  uint32_t bottom_colour;
  uint16_t size_class;  // 0 to 9: the font
  // the zero-terminated text follows at byte 32
};
static_assert(sizeof(TextEntry) <= kTextEntryTextOffset, "text entry header");

struct TextBuffer {
  uint32_t used;
  alignas(8) uint8_t data[kTextBufferBytes];
};

// Bytes one record of a text of this length takes: 64 up to 30 characters,
// 96 up to 62, and so on.
uint32_t TextEntrySize(uint32_t text_length);
// Cell size of a size class; 0 x 0 above 9.
void GetGlyphCell(int size_class, float* w, float* h);
// UV rectangle {u0, v0, u1, v1} of character c (0 to 127) on a font sheet
// of 8 columns x 16 rows, column-major: column c / 16, row c mod 16.
void GetGlyphUV(int c, float uv[4]);
const TextBuffer* GetTextBuffer(int buffer);  // 0 or 1, else null

// Formats (printf rules, cut to 1023 characters) and appends one record;
// a full buffer drops it.
void PrintText(int buffer, int screen, int x, int y, int size_class, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 7, 8)));
// White text into buffer 0: class 0 at cell (column, row) of 8 pixels,
// class 4 at cells of 16, class 0 at a pixel.
void PrintText8(int screen, int column, int row, const char* format, ...) __attribute__((format(printf, 4, 5)));
void PrintText16(int screen, int column, int row, const char* format, ...) __attribute__((format(printf, 4, 5)));
void PrintTextPixel8(int screen, int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
void ClearTextBuffers();
