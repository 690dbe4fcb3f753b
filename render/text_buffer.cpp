/*
 * Formats printf-style text and packs it as variable-length records into two static buffers, which
 * readers walk through GetTextBuffer. The print calls format into a stack scratch, then one append
 * helper writes header, text and padding behind the bytes already used. Records pile up until
 * ClearTextBuffers resets the counts, so a frame's readers must run before it.
 */
#include "render/text_buffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
TextBuffer g_text[2];

const float kCells[kFontSizeClasses][2] = {{8, 8},   {8, 8},   {8, 16},  {8, 16},  {16, 16},
                                           {16, 32}, {16, 32}, {32, 32}, {32, 32}, {128, 128}};

void Append(int buffer, int screen, float x, float y, int size_class, uint32_t colour, const char* text) {
  if (buffer < 0 || buffer > 1) return;
  TextBuffer& b = g_text[buffer];
  const uint32_t len = static_cast<uint32_t>(strnlen(text, kTextScratchBytes - 1));
  const uint32_t size = TextEntrySize(len);
  // A record that does not fit is dropped whole, so used stays on a record boundary and walkers
  // can step by TextEntrySize.
  if (b.used + size > kTextBufferLimit) return;
  TextEntry e;
  memset(&e, 0, sizeof e);
  e.x = x;
  e.y = y;
  GetGlyphCell(size_class, &e.glyph_w, &e.glyph_h);
  e.screen_mask = screen == 1 ? 2 : 1;
  e.top_colour = colour;
  e.bottom_colour = colour;
  e.size_class = static_cast<uint16_t>(size_class);
  uint8_t* at = b.data + b.used;
  // Zeroing the whole record supplies the text's terminator and wipes bytes left by earlier
  // records.
  memset(at, 0, size);
  memcpy(at, &e, sizeof e);
  memcpy(at + kTextEntryTextOffset, text, len);
  b.used += size;
}

// vsnprintf stops at the scratch size, so a longer text arrives cut.
#define FORMAT_SCRATCH(text, format)    \
  char text[kTextScratchBytes];         \
  do {                                  \
    va_list ap;                         \
    va_start(ap, format);               \
    vsnprintf(text, sizeof text, format, ap); \
    va_end(ap);                         \
  } while (0)
}  // namespace

uint32_t TextEntrySize(uint32_t text_length) {
  // Length 30 gives 32 + 32 = 64 bytes; length 31 already gives 32 + 64 = 96. Append and the
  // walkers must share this formula, or the walkers lose the record boundaries.
  return kTextEntryTextOffset + ((text_length + 1 + 32) / 32) * 32;
}

void GetGlyphCell(int size_class, float* w, float* h) {
  const bool known = size_class >= 0 && size_class < kFontSizeClasses;
  *w = known ? kCells[size_class][0] : 0.0f;
  *h = known ? kCells[size_class][1] : 0.0f;
}

void GetGlyphUV(int c, float uv[4]) {
  // 'A' (65) is column 4, row 1: u 0.5 to 0.625, v 0.0625 to 0.125.
  uv[0] = static_cast<float>(c / 16) * 0.125f;
  uv[1] = static_cast<float>(c % 16) * 0.0625f;
  uv[2] = uv[0] + 0.125f;
  uv[3] = uv[1] + 0.0625f;
}

const TextBuffer* GetTextBuffer(int buffer) { return (buffer == 0 || buffer == 1) ? &g_text[buffer] : nullptr; }

void PrintText(int buffer, int screen, int x, int y, int size_class, uint32_t colour, const char* format, ...) {
  FORMAT_SCRATCH(text, format);
  Append(buffer, screen, static_cast<float>(x), static_cast<float>(y), size_class, colour, text);
}

void PrintText8(int screen, int column, int row, const char* format, ...) {
  FORMAT_SCRATCH(text, format);
  Append(0, screen, 8.0f * column, 8.0f * row, 0, 0xFFFFFFFFu, text);
}

void PrintText16(int screen, int column, int row, const char* format, ...) {
  FORMAT_SCRATCH(text, format);
  Append(0, screen, 16.0f * column, 16.0f * row, 4, 0xFFFFFFFFu, text);
}

void PrintTextPixel8(int screen, int x, int y, const char* format, ...) {
  FORMAT_SCRATCH(text, format);
  Append(0, screen, static_cast<float>(x), static_cast<float>(y), 0, 0xFFFFFFFFu, text);
}

void ClearTextBuffers() {
  g_text[0].used = 0;
  g_text[1].used = 0;
}
