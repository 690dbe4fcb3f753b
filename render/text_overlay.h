// Text buffers and the credit display queue: per-frame 2D records filled by
// any code and drawn at fixed points of the frame.
#pragma once
#include <cstdint>

enum { kTextBufferBytes = 0x20000 };

struct TextEntry {
  float x, y;
  float glyph_w, glyph_h;
  uint8_t screen_mask;  // 1 screen 0, 2 screen 1
  uint32_t top_colour;
  uint32_t bottom_colour;
  uint16_t size_class;
  // the zero-terminated text follows at byte 32
};

struct TextBuffer {
  uint32_t used;
  alignas(8) uint8_t data[kTextBufferBytes];
};

// Bytes one record of a text of this length takes.
uint32_t TextEntrySize(uint32_t text_length);
const TextBuffer* GetTextBuffer(int buffer);

void PrintText(int buffer, int screen, int x, int y, int size_class, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 7, 8)));
// White 8x8 text at cell (column, row) in buffer 0.
void PrintText8(int screen, int column, int row, const char* format, ...) __attribute__((format(printf, 4, 5)));
void PrintText16(int screen, int column, int row, const char* format, ...) __attribute__((format(printf, 4, 5)));
void ClearTextBuffers();
void DrawTextBuffer(int buffer);
void ClearCreditQueue();
void DrawCreditQueue();
