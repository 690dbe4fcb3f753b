// Debug text: the queue's cells and clipping, the built-in font, formatted
// text cut to its buffer, and a flush that draws the font on the screen.
#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "renderlib/gl/zv_debug_font.h"
#include "renderlib/gl/zv_debug_text.h"
#include "tests/gl/draw_fixture.h"
#include "tests/gl/gl_count.h"

namespace {

uint8_t FontTexel(int code, int x, int y) {
  return zvDebugFontImage()[((code >> 4) * 8 + y) * kZvDebugFontSize + (code & 15) * 8 + x];
}

// A queue with a caller's texture name, so no GL is needed.
struct Queue {
  std::vector<uint8_t> buffer;
  explicit Queue(int capacity) : buffer(zvEstimateDebugTextSize(capacity)) {
    const uint32_t texture = 7;
    zvInitDebugText(buffer.data(), capacity, &texture);
  }
  ~Queue() { zvTermDebugText(); }
  const zvDebugTextVertex& V(int c, int k) const { return zvDebugTextQueue()[4 * c + k]; }
};

}  // namespace

TEST(DebugFont, CellsOfTheBuiltInFont) {
  EXPECT_EQ(zvEstimateDebugTextSize(1200), 115200u);
  int solid = 0, blank = 0, body = 0;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      solid += FontTexel(0x7F, x, y) == kZvFontBody;
      blank += FontTexel(0x20, x, y) == kZvFontClear;
      EXPECT_NE(FontTexel(0x00, x, y), kZvFontClear);
      body += FontTexel('A', x, y) == kZvFontBody;
    }
  EXPECT_EQ(solid, 64);
  EXPECT_EQ(blank, 64);
  EXPECT_GT(body, 10);
  // Every printable glyph has strokes, and each stroke texel that has no
  // stroke below it carries the dark edge there.
  for (int c = 0x21; c < 0x7F; c++) {
    SCOPED_TRACE(c);
    int strokes = 0;
    for (int y = 0; y < 7; y++)
      for (int x = 0; x < 7; x++) {
        if (FontTexel(c, x, y) != kZvFontBody) continue;
        strokes++;
        if (FontTexel(c, x, y + 1) != kZvFontBody) {
          EXPECT_EQ(FontTexel(c, x, y + 1), kZvFontEdge);
        }
      }
    EXPECT_GT(strokes, 0);
  }
}

TEST(DebugText, QueueCellsColourAndClipping) {
  Queue q(3);
  zvSetDebugTextColor(0xFF000080);
  zvPutDebugText(-2, 0, "abcd");
  ASSERT_EQ(zvDebugTextCount(), 2);
  // "c" in cell 0, "d" in cell 1, 16 x 16 pixel cells.
  EXPECT_FLOAT_EQ(q.V(0, 0).x, 0.0f);
  EXPECT_FLOAT_EQ(q.V(1, 0).x, 16.0f);
  EXPECT_FLOAT_EQ(q.V(1, 2).x, 32.0f);
  EXPECT_FLOAT_EQ(q.V(0, 2).y, 16.0f);
  EXPECT_FLOAT_EQ(q.V(0, 0).s, ('c' & 15) / 16.0f);
  EXPECT_FLOAT_EQ(q.V(0, 0).t, ('c' >> 4) / 16.0f);
  EXPECT_EQ(q.V(0, 0).rgba[0], 255);
  EXPECT_EQ(q.V(0, 0).rgba[1], 0);
  EXPECT_EQ(q.V(0, 3).rgba[3], 128);
  zvPutDebugText(0, -1, "x");
  EXPECT_EQ(zvDebugTextCount(), 2);
  zvPutDebugText(0, 2, "\xC1yz");
  EXPECT_EQ(zvDebugTextCount(), 3);  // the queue is full after one more
  EXPECT_FLOAT_EQ(q.V(2, 0).s, 1 / 16.0f);
  EXPECT_FLOAT_EQ(q.V(2, 0).t, 12 / 16.0f);
  EXPECT_FLOAT_EQ(q.V(2, 0).y, 32.0f);
}

TEST(DebugText, LongFormattedTextIsCutNotOverrun) {
  Queue q(600);
  std::string wide(1000, 'w');
  zvPrintDebugText(0, 0, "%s%d", wide.c_str(), 5);
  EXPECT_EQ(zvDebugTextCount(), kZvDebugTextFormatBytes - 1);
}

class DebugTextGl : public DrawGlTest {};

TEST_F(DebugTextGl, FlushDrawsTheBuiltInFont) {
  std::vector<uint8_t> buffer(zvEstimateDebugTextSize(16));
  zvInitDebugText(buffer.data(), 16, nullptr);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  glViewport(0, 0, 1280, 480);
  glClearColor(0, 0, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  zvSetDebugTextColor(0xFFFFFFFF);
  zvSetDebugTextCellSize(16, 16);
  zvPutDebugText(1, 1, "\x7F");  // a solid cell at pixels 16..31
  InstallCountingGl();
  zvFlushDebugText();
  EXPECT_EQ(GlCounts()["drawArrays"], 1);
  EXPECT_EQ(zvDebugTextCount(), 0);
  zvFlushDebugText();  // empty: nothing
  EXPECT_EQ(GlCounts()["drawArrays"], 1);
  zvGLUseDefaults();
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  uint8_t inside[4], outside[4];
  glReadPixels(24, 480 - 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
  glReadPixels(40, 480 - 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
  EXPECT_GT(inside[0], 200);
  EXPECT_GT(inside[1], 200);
  EXPECT_LT(outside[0], 30);
  EXPECT_GT(outside[2], 100);
  zvTermDebugText();
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_TEXTURE_2D);
}
