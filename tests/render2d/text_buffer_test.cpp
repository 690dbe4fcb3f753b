/*
 * Checks the two queues that carry screen text and credit displays as packed, variable-sized
 * records, plus the glyph and sprite rectangles used to draw them. A print or queue call appends a
 * record, and the tests walk the raw bytes by adding up record sizes, so the size functions must
 * agree with what the writers append. The buffers are shared between tests, which is why a test
 * clears them before it writes.
 */
#include "render/text_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/credit_queue.h"
#include "render/text_overlay.h"
#include "tools/lib/demo_art.h"

namespace {

const TextEntry* EntryAt(int buffer, uint32_t offset) {
  return reinterpret_cast<const TextEntry*>(GetTextBuffer(buffer)->data + offset);
}
const char* TextAt(int buffer, uint32_t offset) {
  return reinterpret_cast<const char*>(GetTextBuffer(buffer)->data + offset + kTextEntryTextOffset);
}

TEST(TextBuffer, RecordSizeFollowsTheTextLength) {
  struct Case {
    // The sizes fit 33 bytes ahead of the text, the text and its terminating NUL, rounded up to
    // 32: 33 + 30 + 1 = 64, while 31 characters need 65 and so take 96.
    uint32_t length, size;
  } cases[] = {{0, 64}, {30, 64}, {31, 96}, {62, 96}, {63, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(TextEntrySize(c.length), c.size);
  }
  ClearTextBuffers();
  PrintText(1, 1, 10, 20, 9, 0xFF0000FFu, "%s", std::string(31, 'x').c_str());
  EXPECT_EQ(GetTextBuffer(1)->used, 96u);
  const TextEntry* e = EntryAt(1, 0);
  EXPECT_EQ(e->x, 10.0f);
  EXPECT_EQ(e->y, 20.0f);
  EXPECT_EQ(e->glyph_w, 128.0f);
  // The mask holds one bit per screen, so screen 1 is 1 << 1 = 2.
  EXPECT_EQ(e->screen_mask, 2);
  EXPECT_EQ(e->top_colour, 0xFF0000FFu);
  EXPECT_EQ(e->bottom_colour, 0xFF0000FFu);
  EXPECT_EQ(GetTextBuffer(0)->used, 0u);
  PrintText16(0, 2, 3, "AB");
  // PrintText16 takes its position in 16-pixel cells: column 2 starts at x = 2 * 16 = 32.
  EXPECT_EQ(EntryAt(0, 0)->x, 32.0f);
  EXPECT_EQ(EntryAt(0, 0)->glyph_h, 16.0f);
  // Size class 10 lies just past the last valid one, 9. The record is still appended, at offset 64
  // after the "AB" record, but with a zero glyph size.
  PrintText(0, 0, 0, 0, 10, 0, "bad class");
  EXPECT_EQ(EntryAt(0, 64)->glyph_w, 0.0f);
  ClearTextBuffers();
  EXPECT_EQ(GetTextBuffer(1)->used, 0u);
}

TEST(TextBuffer, FullBufferDropsAndALongTextIsCut) {
  ClearTextBuffers();
  // Fill with 64-byte records until 128 bytes are left below the limit.
  const uint32_t records = (kTextBufferLimit + 1 - 128) / 64;
  for (uint32_t i = 0; i < records; ++i) PrintText8(0, 0, 0, "x");
  // This holds only while the limit plus one is a multiple of 64; otherwise the division above
  // would round down and leave more room.
  EXPECT_EQ(GetTextBuffer(0)->used, kTextBufferLimit + 1 - 128);
  PrintText8(0, 0, 0, "%s", std::string(31, 'y').c_str());  // 96 of the 127 left: kept
  const uint32_t used = GetTextBuffer(0)->used;
  EXPECT_EQ(used, kTextBufferLimit + 1 - 32);
  PrintText8(0, 0, 0, "z");  // 64 > 31 left
  EXPECT_EQ(GetTextBuffer(0)->used, used);

  ClearTextBuffers();
  // The text is formatted through a scratch buffer that also has to hold the NUL, so 5000
  // characters are cut to kTextScratchBytes - 1. The record lands in buffer 0 although the first
  // argument is 1.
  PrintTextPixel8(1, 5, 6, "%s", std::string(5000, 'q').c_str());
  EXPECT_EQ(strlen(TextAt(0, 0)), static_cast<size_t>(kTextScratchBytes - 1));
  EXPECT_EQ(GetTextBuffer(0)->used, TextEntrySize(kTextScratchBytes - 1));
  ClearTextBuffers();
}

TEST(TextBuffer, GlyphCellsAreColumnMajor) {
  float uv[4];
  GetGlyphUV('A', uv);
  // 'A' is 0x41: the high digit picks column 4 of 8 (u from 4/8 to 5/8), the low digit row 1 of 16
  // (v from 1/16 to 2/16).
  EXPECT_FLOAT_EQ(uv[0], 0.5f);
  EXPECT_FLOAT_EQ(uv[2], 0.625f);
  EXPECT_FLOAT_EQ(uv[1], 0.0625f);
  EXPECT_FLOAT_EQ(uv[3], 0.125f);
}

struct Queued {
  int kind, parameter, mask;
  std::string text;
};

TEST(CreditQueue, RecordsAndTheirLimit) {
  EXPECT_EQ(CreditQueueEntrySize(0), 32u);
  // Text starts at byte 3 of a record, so 27 characters and the NUL still fit in 32 bytes.
  EXPECT_EQ(CreditQueueEntrySize(27), 32u);
  EXPECT_EQ(CreditQueueEntrySize(28), 64u);
  ClearCreditQueue();
  CreditQueueText("12/15", 3);
  CreditQueueBlank(1);
  CreditQueueCredits(0, 1, 2, 2);
  CreditQueueCredits(1, 1, 0, 2);
  CreditQueueSprite(1, 3);
  const Queued want[] = {{0, 1, 3, "12/15"}, {0, 0, 1, ""}, {2, 2, 2, ""}, {4, 0, 2, ""}, {5, 1, 3, ""}};
  const CreditDisplayQueue* q = GetCreditDisplayQueue();
  uint32_t at = 0;
  for (const Queued& w : want) {
    SCOPED_TRACE(w.kind);
    // Stops the walk before it reads bytes that no record has filled.
    ASSERT_LT(at, q->used);
    const uint8_t* r = q->data + at;
    EXPECT_EQ(r[0], w.kind);
    EXPECT_EQ(r[1], w.parameter);
    EXPECT_EQ(r[2], w.mask);
    // Records without text need a zero at byte 3, because the string is read up to its NUL.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 3)), w.text);
    at += CreditQueueEntrySize(static_cast<uint32_t>(w.text.size()));
  }
  EXPECT_EQ(at, q->used);

  ClearCreditQueue();
  for (int i = 0; i < kCreditQueueBytes / 32 + 10; ++i) CreditQueueBlank(1);
  // A record that would fill the queue exactly is refused, so the last 32 bytes stay unused.
  EXPECT_EQ(q->used, static_cast<uint32_t>(kCreditQueueBytes - 32));
  ClearCreditQueue();
}

TEST(CreditQueue, SpriteRectangles) {
  struct Case {
    int n;
    float w, h, u0, v0;
  } cases[] = {{0, 400, 48, 8 / 512.0f, 4 / 256.0f},     {7, 104, 24, 308 / 512.0f, 160 / 256.0f},
               {15, 16, 24, 436 / 512.0f, 60 / 256.0f},  {27, 16, 24, 476 / 512.0f, 116 / 256.0f},
               {31, 32, 32, 476 / 512.0f, 220 / 256.0f}, {32, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    float w, h, u0, u1, v0, v1;
    GetCreditSpriteRect(c.n, &w, &h, &u0, &u1, &v0, &v1);
    EXPECT_FLOAT_EQ(w, c.w);
    EXPECT_FLOAT_EQ(h, c.h);
    EXPECT_FLOAT_EQ(u0, c.u0);
    EXPECT_FLOAT_EQ(v0, c.v0);
    // Sprite 32 is past the last one and gives zeros throughout, which these sums also cover.
    EXPECT_FLOAT_EQ(u1, c.u0 + c.w / 512.0f);
    EXPECT_FLOAT_EQ(v1, c.v0 + c.h / 256.0f);
  }
}

// The demo credit sheet's top-line prompts: every drawn column of their text
// is on the monitor at both players' places, so no letter is cut off.
TEST(CreditQueue, TopLinePromptsKeepTheirTextOnTheMonitor) {
  const DdsImage sheet = CreditSheetImage();
  struct Case {
    int sprite;
    const float* x;
  } cases[] = {{3, kTopLineWideX}, {4, kTopLineNarrowX}, {5, kTopLineNarrowX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite);
    const CreditSprite s = CreditSpriteRect(c.sprite);
    int first = -1, last = -1;
    // Finds the first and last columns with a pixel of nonzero alpha. Only these must be on the
    // monitor; the transparent margins may hang over its edge.
    for (uint32_t x = 0; x < static_cast<uint32_t>(s.w); ++x)
      for (uint32_t y = 0; y < static_cast<uint32_t>(s.h); ++y)
        if (sheet.At(static_cast<uint32_t>(s.x) + x, static_cast<uint32_t>(s.y) + y)[3] > 0) {
          if (first < 0) first = static_cast<int>(x);
          last = static_cast<int>(x);
        }
    ASSERT_GE(first, 0) << "no text drawn";
    EXPECT_GT(last - first, static_cast<int>(s.w) / 2) << "the prompt is written across the sprite";
    for (int player = 0; player < 2; ++player) {
      SCOPED_TRACE(player);
      EXPECT_GE(c.x[player] + static_cast<float>(first), 0.0f);
      EXPECT_LT(c.x[player] + static_cast<float>(last), 640.0f);
    }
  }
}

}  // namespace
