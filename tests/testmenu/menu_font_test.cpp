// The menu's text as it is drawn: the entries the screens queue, laid out
// with the cell of their size class and the glyphs of that class's font
// sheet, must leave a gap between stacked rows; and the compact glyphs that
// make this possible must still tell every character apart.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cabinet/bookkeeping.h"
#include "cabinet/io_thread.h"
#include "cabinet/settings.h"
#include "cabinet/test_menu.h"
#include "cabinet/test_mode.h"
#include "framework/game_work.h"
#include "render/text_buffer.h"
#include "tools/lib/bitmap_font.h"
#include "tools/lib/demo_art.h"

namespace {

// One queued text with the rows its glyph bodies (not their outlines) cover.
struct DrawnText {
  std::string text;
  float x, y, w, h;
  int top = -1, bottom = -1;  // screen rows of the lowest and highest body pixel; -1 none
};

bool BodyTexel(const DdsImage& sheet, const FontSheetRow& row, int c, int tx, int ty) {
  float uv[4];
  GetGlyphUV(c, uv);
  const uint8_t* p = sheet.At(static_cast<uint32_t>(uv[0] * sheet.width) + tx, static_cast<uint32_t>(uv[1] * sheet.height) + ty);
  const uint32_t rgba = static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  return p[3] != 0 && rgba == row.glyph;
}

// The texts of monitor 0 in text buffer 0, each with its body rows as the
// overlay draws it: texel row = pixel row x texels / cell height.
std::vector<DrawnText> DrawnTexts(const std::vector<DdsImage>& sheets) {
  std::vector<DrawnText> out;
  const TextBuffer* b = GetTextBuffer(0);
  for (uint32_t at = 0; at + kTextEntryTextOffset < b->used;) {
    TextEntry e;
    memcpy(&e, b->data + at, sizeof e);
    const char* text = reinterpret_cast<const char*>(b->data + at + kTextEntryTextOffset);
    at += TextEntrySize(static_cast<uint32_t>(strlen(text)));
    if (e.screen_mask != 1 || e.size_class >= kFontSizeClasses) continue;
    const FontSheetRow& row = kFontSheets[e.size_class];
    const DdsImage& sheet = sheets[e.size_class];
    DrawnText d{text, e.x, e.y, e.glyph_w, e.glyph_h};
    const int h = static_cast<int>(e.glyph_h), w = static_cast<int>(e.glyph_w);
    for (const char* t = text; *t; ++t) {
      const int c = static_cast<unsigned char>(*t);
      for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
          const int tx = px * static_cast<int>(row.cellW) / w, ty = py * static_cast<int>(row.cellH) / h;
          if (!BodyTexel(sheet, row, c, tx, ty)) continue;
          const int y = static_cast<int>(e.y) + py;
          if (d.top < 0 || y < d.top) d.top = y;
          if (y > d.bottom) d.bottom = y;
        }
    }
    if (d.top >= 0) out.push_back(d);
  }
  return out;
}

class MenuFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&gGameWork, 0, sizeof gGameWork);
    SettingsFactory(0);
    BookkeepingClearImage(0, 0);
    for (const FontSheetRow& row : kFontSheets) sheets_.push_back(FontSheetImage(row));
  }
  void TearDown() override {
    SetIoTestMode(0);
    ClearTextBuffers();
    memset(&gGameWork, 0, sizeof gGameWork);
  }
  static void Frame(bool test) {
    TestMenuInput in{};
    for (GunInput& g : in.gun) g.held = kGunOffScreen;
    in.test_pressed = test;
    ClearTextBuffers();
    TestMenuRun(in);
  }
  std::vector<DdsImage> sheets_;
};

void OpenMainMenu() {}
void OpenGunAdjustment() { GunAdjustmentScreenEnter(); }
void OpenHistogram() {
  BookkeepingScreen1Enter();
  for (int page = 1; page < 3; ++page) {
    TestMenuInput in{};
    for (GunInput& g : in.gun) g.held = kGunOffScreen;
    in.test_pressed = true;
    TestMenuRun(in);
  }
}

TEST_F(MenuFontTest, RowsStackedACellApartKeepAGapBetweenTheirGlyphs) {
  // A quarter of the row pitch between the lowest body pixel of one row and
  // the highest of the next: the rows read as rows, not as one block.
  struct Case {
    const char* name;
    void (*open)();
    float pitch;
    int stacked_pairs;  // at least this many texts stand right above another
  };
  const Case cases[] = {
      {"main menu footer", OpenMainMenu, 16.0f, 1},
      {"gun adjustment rows", OpenGunAdjustment, 8.0f, 10},
      {"bookkeeping histogram", OpenHistogram, 16.0f, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestModeEnter();
    c.open();
    Frame(false);
    const std::vector<DrawnText> texts = DrawnTexts(sheets_);
    int pairs = 0;
    for (const DrawnText& upper : texts)
      for (const DrawnText& lower : texts) {
        if (upper.h != c.pitch || lower.h != c.pitch || lower.y != upper.y + c.pitch) continue;
        const float upper_end = upper.x + upper.w * static_cast<float>(upper.text.size());
        const float lower_end = lower.x + lower.w * static_cast<float>(lower.text.size());
        if (lower.x >= upper_end || upper.x >= lower_end) continue;
        ++pairs;
        EXPECT_GE(lower.top - upper.bottom - 1, static_cast<int>(c.pitch) / 4)
            << "\"" << upper.text << "\" over \"" << lower.text << "\"";
      }
    EXPECT_GE(pairs, c.stacked_pairs);
  }
}

TEST(MenuFont, CompactGlyphsTellEveryCharacterApart) {
  std::set<std::vector<uint8_t>> seen;
  for (int c = 33; c <= 126; ++c) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c)));
    std::vector<uint8_t> rows;
    bool ink = false;
    for (int y = 0; y < 8; ++y) {
      rows.push_back(FontCompactRow(c, y));
      ink = ink || rows.back() != 0;
      if (y < kFontCompactTop || y >= kFontCompactTop + kFontCompactRows) {
        EXPECT_EQ(rows.back(), 0) << "row " << y;
      }
    }
    EXPECT_TRUE(ink);
    EXPECT_TRUE(seen.insert(rows).second) << "looks like another character";
  }
}

}  // namespace
