// Debug text: characters queued as textured quads on a grid of cells in
// screen pixels and drawn in one call over the screen, with the built-in
// 8 x 8 font or a texture the caller gives.
#pragma once
#include <cstdint>

// One queued vertex, the GL_T2F_C4UB_V3F layout: four per character.
struct zvDebugTextVertex {
  float s, t;
  uint8_t rgba[4];
  float x, y, z;
};
static_assert(sizeof(zvDebugTextVertex) == 24, "interleaved vertex");

enum { kZvDebugTextFormatBytes = 256 };

// n x 96 bytes: the queue of n characters.
uint32_t zvEstimateDebugTextSize(uint32_t n);
// The queue lives in buffer (capacity characters, the caller's memory); with
// texture null the library makes the font texture from its own image.
void zvInitDebugText(void* buffer, int32_t capacity, const uint32_t* texture);
// Deletes the font texture when the library made it.
void zvTermDebugText();
void zvSetDebugTextCellSize(float w, float h);
void zvSetDebugTextColor(uint32_t rgba);  // 0xRRGGBBAA
// Queues s at cell (x, y); cells left of column 0 and characters past the
// capacity are dropped, a row above 0 queues nothing.
void zvPutDebugText(int32_t x, int32_t y, const char* s);
// Formats into 256 bytes (longer text is cut at 255 characters), then queues.
void zvPrintDebugText(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Draws the queue over the screen and empties it.
void zvFlushDebugText();
// Characters queued now.
int32_t zvDebugTextCount();
const zvDebugTextVertex* zvDebugTextQueue();
