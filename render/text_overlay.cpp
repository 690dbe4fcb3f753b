// Text buffers. The records keep their real layout; drawing is a stand-in
// with GLUT bitmap characters until the font textures land.
#include "render/text_overlay.h"

#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/bitset.h"
#include "framework/game_work.h"
#include "render/render_init.h"
#include "render/scene_render.h"

namespace {
TextBuffer g_text[2];
struct {
  uint32_t used;
  uint8_t data[kTextBufferBytes];
} g_credit;

const float kCells[10][2] = {{8, 8},   {8, 8},   {8, 16},  {8, 16},  {16, 16},
                             {16, 32}, {16, 32}, {32, 32}, {32, 32}, {128, 128}};

void Append(int buffer, int screen, float x, float y, int size_class, uint32_t colour, const char* text) {
  if (buffer < 0 || buffer > 1) return;
  TextBuffer& b = g_text[buffer];
  uint32_t len = static_cast<uint32_t>(strlen(text));
  uint32_t size = TextEntrySize(len);
  if (b.used + size > 0x1FFFF) return;
  TextEntry e;
  memset(&e, 0, sizeof e);
  e.x = x;
  e.y = y;
  if (size_class >= 0 && size_class <= 9) {
    e.glyph_w = kCells[size_class][0];
    e.glyph_h = kCells[size_class][1];
  }
  e.screen_mask = screen == 1 ? 2 : 1;
  e.top_colour = colour;
  e.bottom_colour = colour;
  e.size_class = static_cast<uint16_t>(size_class);
  uint8_t* at = b.data + b.used;
  memset(at, 0, size);
  memcpy(at, &e, sizeof e);
  memcpy(at + 32, text, len + 1);
  b.used += size;
}

void DrawEntry(const TextEntry& e, const char* text) {
  for (int s = 0; s < 2; ++s) {
    if ((e.screen_mask & (1 << s)) == 0) continue;
    // The final frame: screen 0 is the right half unless the halves are swapped.
    int half = s == 0 ? 1 : 0;
    if (BitSetTest(gGameWork.SettingsBits, kSettingScreensSwapped)) half = 1 - half;
    glViewport(640 * half, 0, 640, 480);
    glColor4ub(e.top_colour >> 24, (e.top_colour >> 16) & 0xFF, (e.top_colour >> 8) & 0xFF, e.top_colour & 0xFF);
    float x = e.x;
    for (const char* c = text; *c; ++c) {
      unsigned char ch = static_cast<unsigned char>(*c);
      if (ch < 128 && ch != ' ') {
        glRasterPos3f(x, e.y + e.glyph_h, 0.5f);
        glutBitmapCharacter(GLUT_BITMAP_8_BY_13, ch);
      }
      x += e.glyph_w;
    }
  }
}
}  // namespace

uint32_t TextEntrySize(uint32_t text_length) { return 32 + ((text_length + 1 + 32) / 32) * 32; }

const TextBuffer* GetTextBuffer(int buffer) { return (buffer == 0 || buffer == 1) ? &g_text[buffer] : nullptr; }

void PrintText(int buffer, int screen, int x, int y, int size_class, uint32_t colour, const char* format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  Append(buffer, screen, static_cast<float>(x), static_cast<float>(y), size_class, colour, text);
}

void PrintText8(int screen, int column, int row, const char* format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  Append(0, screen, 8.0f * column, 8.0f * row, 0, 0xFFFFFFFFu, text);
}

void PrintText16(int screen, int column, int row, const char* format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  Append(0, screen, 16.0f * column, 16.0f * row, 4, 0xFFFFFFFFu, text);
}

void ClearTextBuffers() {
  g_text[0].used = 0;
  g_text[1].used = 0;
}

void DrawTextBuffer(int buffer) {
  if (buffer < 0 || buffer > 1) return;
  const TextBuffer& b = g_text[buffer];
  if (b.used > 0 && glutGet(GLUT_INIT_STATE)) {
    Begin2D();
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    uint32_t offset = 0;
    while (offset < b.used) {
      TextEntry e;
      memcpy(&e, b.data + offset, sizeof e);
      const char* text = reinterpret_cast<const char*>(b.data + offset + 32);
      DrawEntry(e, text);
      offset += TextEntrySize(static_cast<uint32_t>(strlen(text)));
    }
  }
  SetCameraProjection();
}

void ClearCreditQueue() { g_credit.used = 0; }

// Stand-in: no credit lines are queued yet, so there is nothing to draw.
void DrawCreditQueue() {}
