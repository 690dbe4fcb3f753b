// Cut-in and player-overlay art: boxes, glows and captions in our font.
#include "tools/lib/cutin_art.h"

#include <cmath>
#include <cstring>

#include "tools/lib/bitmap_font.h"

namespace {
struct Cell {
  int x, y, w, h;
};
constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0x000000FFu, kGold = 0xFFD040FFu, kRed = 0xE03030FFu;

// A fill of 0 skips the inside, so whatever the image holds there stays. The border bars lie
// inside the same cell and therefore come after the fill.
void Frame(DdsImage& img, const Cell& c, uint32_t fill, uint32_t border, int thick) {
  if (fill) FillRect(img, c.x, c.y, c.w, c.h, fill);
  FillRect(img, c.x, c.y, c.w, thick, border);
  FillRect(img, c.x, c.y + c.h - thick, c.w, thick, border);
  FillRect(img, c.x, c.y, thick, c.h, border);
  FillRect(img, c.x + c.w - thick, c.y, thick, c.h, border);
}

// Text centred in the cell, as large as fits: a glyph at most twice as
// tall as wide.
void Text(DdsImage& img, const Cell& c, const char* text, uint32_t colour, uint32_t outline = kBlack) {
  const int len = static_cast<int>(strlen(text));
  // An empty text divides by 1 instead of 0. For the 16 characters of "ALL PLAYERS DOWN" in a 468
  // x 68 cell, cw is 464 / 16 = 29 and ch is 64, which the next line cuts to 58.
  int cw = (c.w - 4) / (len ? len : 1), ch = c.h - 4;
  if (ch > cw * 2) ch = cw * 2;
  if (cw > ch) cw = ch;
  DrawFontText(img, c.x + (c.w - cw * len) / 2, c.y + (c.h - ch) / 2, cw, ch, text, colour, outline);
}

// A soft round glow of the colour, brightest at the centre.
void Glow(DdsImage& img, const Cell& c, uint32_t rgb, float power) {
  const float cx = c.x + c.w / 2.0f, cy = c.y + c.h / 2.0f;
  for (int y = c.y; y < c.y + c.h; ++y)
    for (int x = c.x; x < c.x + c.w; ++x) {
      // Measured from pixel centres and scaled by each half side, so d reaches 1 on the ellipse
      // touching the cell's edges; a cell that is not square gives an oval.
      float dx = (x + 0.5f - cx) / (c.w / 2.0f), dy = (y + 0.5f - cy) / (c.h / 2.0f);
      float d = std::sqrt(dx * dx + dy * dy);
      if (d >= 1.0f) continue;
      uint8_t* p = img.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      // Pixels are replaced, not blended, and the low byte of rgb is ignored because alpha comes
      // from the falloff: halfway out, power 1.5 gives 90 and power 0.5 gives 180.
      p[0] = rgb >> 24, p[1] = rgb >> 16 & 0xFF, p[2] = rgb >> 8 & 0xFF;
      p[3] = static_cast<uint8_t>(255.0f * std::pow(1.0f - d, power));
    }
}

// A star of n rays around the cell's centre.
void Star(DdsImage& img, const Cell& c, int rays, uint32_t rgb) {
  // The radius comes from the width alone, so the star stays round; a cell lower than it is wide
  // would cut its top and bottom.
  const float cx = c.x + c.w / 2.0f, cy = c.y + c.h / 2.0f, r = c.w / 2.0f;
  for (int y = c.y; y < c.y + c.h; ++y)
    for (int x = c.x; x < c.x + c.w; ++x) {
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy, d = std::sqrt(dx * dx + dy * dy) / r;
      if (d >= 1.0f) continue;
      // The cosine's size peaks at every multiple of pi, which is every 2 pi / rays of angle, so
      // the star gets exactly that many rays. The 8th power narrows them.
      float a = std::atan2(dy, dx) * rays / 2.0f;
      float ray = std::pow(std::fabs(std::cos(a)), 8.0f);
      // A quarter of the brightness remains between rays: halfway out, alpha is 127 on a ray and
      // 31 midway between two.
      float v = (1.0f - d) * (0.25f + 0.75f * ray);
      uint8_t* p = img.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      p[0] = rgb >> 24, p[1] = rgb >> 16 & 0xFF, p[2] = rgb >> 8 & 0xFF;
      p[3] = static_cast<uint8_t>(255.0f * (v > 1.0f ? 1.0f : v));
    }
}

// A horizontal streak fading to both ends.
void Streak(DdsImage& img, const Cell& c, uint32_t rgb) {
  for (int y = c.y; y < c.y + c.h; ++y)
    for (int x = c.x; x < c.x + c.w; ++x) {
      // Both run from 0 in the middle to 1 at the edges. Alpha falls linearly along the streak and
      // by a square across it: at u = v = 0.5 it is 255 * 0.5 * 0.75, stored as 95.
      float u = std::fabs((x + 0.5f - c.x) / c.w * 2 - 1), v = std::fabs((y + 0.5f - c.y) / c.h * 2 - 1);
      uint8_t* p = img.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      p[0] = rgb >> 24, p[1] = rgb >> 16 & 0xFF, p[2] = rgb >> 8 & 0xFF;
      p[3] = static_cast<uint8_t>(255.0f * (1 - u) * (1 - v * v));
    }
}

// A round seal: rings and a caption.
void Seal(DdsImage& img, const Cell& c, const char* text, uint32_t colour) {
  const float cx = c.x + c.w / 2.0f, cy = c.y + c.h / 2.0f, r = c.w / 2.0f - 1;
  for (int y = c.y; y < c.y + c.h; ++y)
    for (int x = c.x; x < c.x + c.w; ++x) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      float a = std::atan2(y + 0.5f - cy, x + 0.5f - cx);
      // In a 128-pixel cell r is 63: sixteen teeth between 53 and 63 pixels from the centre, a
      // ring between 43 and 49, and a disc up to 41. The gaps keep their old pixels.
      bool tooth = d < r && d > r - 10 && std::cos(a * 16) > 0;
      bool ring = d < r - 14 && d > r - 20;
      bool disc = d <= r - 22;
      if (!(tooth || ring || disc)) continue;
      uint32_t v = disc ? 0x302010E0u : colour;
      uint8_t* p = img.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      p[0] = v >> 24, p[1] = v >> 16 & 0xFF, p[2] = v >> 8 & 0xFF, p[3] = v & 0xFF;
    }
  // Drawn after the loop, which would overwrite it. The insets suit a 128-pixel cell: they leave
  // 68 x 40, whose corners are about 39 pixels from the centre and so still on the disc.
  Text(img, {c.x + 30, c.y + 44, c.w - 60, c.h - 88}, text, colour);
}

// A digit glyph in the middle half of its cell, so that two digits 45
// pixels apart read as one number.
void Digit(DdsImage& img, const Cell& c, int d, uint32_t colour) {
  char s[2] = {static_cast<char>('0' + d), 0};
  DrawFontText(img, c.x + c.w / 4, c.y + 4, c.w / 2, c.h - 8, s, colour, kBlack);
}

DdsImage IntroSheet() {
  DdsImage img = MakeDdsImage(1024, 1024, 0);
  Text(img, {4, 4, 248, 96}, "STAGE", kWhite);
  Text(img, {256, 4, 248, 96}, "BONUS", 0x60FF80FFu);
  Text(img, {508, 4, 248, 96}, "FINAL", 0xFF6040FFu);
  Text(img, {4, 104, 480, 64}, "GET READY!", kGold);
  // Each letter is stored once; these eight are enough to spell both STAGE and CLEAR.
  const char letters[] = "STAGECLR";
  for (int k = 0; k < 8; ++k) {
    char s[2] = {letters[k], 0};
    DrawFontText(img, 4 + 100 * k + 4, 208, 88, 104, s, kWhite, kBlack);
  }
  // Colours for Glow, Star and Streak end in 00 because those functions compute alpha themselves;
  // Text and Frame colours carry theirs in the low byte.
  Glow(img, {812, 204, 96, 96}, 0xFFFFE000u, 1.5f);
  Star(img, {912, 204, 96, 96}, 8, 0xFFFFFF00u);
  Streak(img, {4, 320, 200, 40}, 0xA0D0FF00u);
  Streak(img, {208, 320, 200, 40}, 0xFFD08000u);
  Star(img, {412, 320, 64, 64}, 4, 0xFFFFFF00u);
  Text(img, {604, 320, 120, 76}, "NO.", kWhite);
  Streak(img, {728, 320, 290, 40}, 0xFFFFFF00u);
  Text(img, {486, 500, 200, 60}, "STAGE", kWhite);
  Text(img, {690, 500, 60, 90}, "!", kGold);
  Text(img, {754, 500, 260, 60}, "SURVIVE", kRed);
  Text(img, {486, 604, 260, 60}, "NICE", kGold);
  for (int d = 0; d < 10; ++d) {
    // Digits 0 to 4 form a row at the left and 5 to 9 one at the right, so 7 starts at 486 + 192 =
    // 678. The narrower cell of 5 makes its glyph 45 pixels wide instead of 46.
    Cell c = d < 5 ? Cell{4 + 96 * d, 444, 92, 96} : Cell{486 + 96 * (d - 5), 400, 92, 96};
    if (d == 5) c.w = 90;
    Digit(img, c, d, kWhite);
  }
  Glow(img, {136, 740, 128, 128}, 0xFFF0C000u, 1.0f);
  Star(img, {268, 740, 128, 128}, 12, 0xFFFFFF00u);
  Star(img, {400, 740, 128, 128}, 16, 0xFFE08000u);
  const uint32_t sparkles[7] = {0xFFFFFF00u, 0xFFE08000u, 0x80C0FF00u, 0xFF80C000u,
                                0xC0FF8000u, 0xFFFF8000u, 0xA0A0FF00u};
  for (int k = 0; k < 7; ++k) Star(img, {532 + 64 * k, 740, 60, 60}, 4, sparkles[k]);
  Seal(img, {4, 740, 128, 128}, "GO", kGold);
  Text(img, {532, 804, 400, 96}, "CLEAR", kGold);
  Text(img, {136, 872, 380, 96}, "COMPLETE", kGold);
  FillRect(img, 532, 904, 480, 24, kGold);
  FillRect(img, 532, 932, 480, 24, kWhite);
  Text(img, {532, 960, 60, 60}, ">", kGold);
  Text(img, {596, 960, 60, 60}, "<", kGold);
  Glow(img, {660, 960, 40, 40}, 0xFFFFFF00u, 0.5f);
  Seal(img, {4, 872, 128, 128}, "OK", kGold);
  for (int k = 0; k < 5; ++k) Star(img, {704 + 64 * k, 960, 60, 60}, 6, sparkles[k]);
  Streak(img, {750, 604, 120, 60}, 0xFFFFFF00u);
  Streak(img, {874, 604, 140, 60}, 0xFFD08000u);
  const char* const pieces[5] = {"1", "2", "3", "4", "5"};
  for (int k = 0; k < 5; ++k) Text(img, {486 + 104 * k, 668, k == 4 ? 110 : 100, 68}, pieces[k], kWhite);
  Text(img, {4, 604, 240, 60}, "TIME", kWhite);
  Text(img, {248, 604, 234, 60}, "BONUS", kWhite);
  for (int x = 4; x < 480; ++x) {  // the band: bright in the middle, soft at its ends
    // The fourth power keeps the middle nearly flat: alpha is 0 at x = 4, 239 a quarter of the way
    // along (u = 0.5) and 255 halfway. It changes with x, hence one column per call.
    float u = std::fabs((x - 4) / 476.0f * 2 - 1);
    FillRect(img, x, 576, 1, 24, 0xFFFFFF00u | static_cast<uint32_t>(255 * (1 - u * u * u * u)));
  }
  return img;
}

DdsImage TouchBanner() {
  DdsImage img = MakeDdsImage(512, 512, 0);
  Frame(img, {0, 0, 410, 132}, 0x102040E0u, kGold, 4);
  Text(img, {10, 10, 390, 56}, "TOUCH THE PANEL", kGold);
  Text(img, {10, 70, 390, 52}, "TO WALK THE MAP", kWhite);
  Frame(img, {0, 132, 410, 132}, 0x102040E0u, kWhite, 4);
  Text(img, {10, 150, 390, 96}, "TOUCH TO AIM", kWhite);
  Frame(img, {0, 264, 410, 80}, 0x00000080u, 0x80C0FFFFu, 3);
  Text(img, {8, 272, 394, 64}, "TOUCH ANYWHERE", 0x80C0FFFFu);
  Frame(img, {2, 464, 136, 46}, 0, kGold, 3);
  Text(img, {6, 468, 128, 38}, "TOUCH", kGold);
  Glow(img, {140, 466, 42, 40}, 0xFFFFFF00u, 0.7f);
  Frame(img, {274, 464, 146, 40}, 0, 0x80C0FFFFu, 3);
  Text(img, {278, 468, 138, 32}, "MAP", 0x80C0FFFFu);
  const char* const icons[3] = {"WALK", "LOOK", "LOCK"};
  for (int k = 0; k < 3; ++k) {
    Cell c = {140 * k, 344, 140, 120};
    Frame(img, c, 0x203050E0u, kWhite, 3);
    Glow(img, {c.x + 40, c.y + 10, 60, 60}, 0xFFE04000u, 1.2f);
    Text(img, {c.x + 8, c.y + 74, 124, 40}, icons[k], kWhite);
  }
  return img;
}

DdsImage ContinuePanel() {
  DdsImage img = MakeDdsImage(1024, 512, 0);
  Frame(img, {4, 4, 376, 280}, 0x101830D8u, kGold, 6);
  // The band lies over rows 34 to 98 of the panel and the digits below it.
  // The panel and its band stand whatever the credit: what the credit
  // allows (a start, or a coin first) is the player's own credit prompt
  // beside them, so they name neither.
  Text(img, {20, 8, 344, 28}, "CONTINUE?", kGold);
  Streak(img, {4, 288, 260, 64}, 0xFFE08000u);
  for (int d = 0; d < 10; ++d) {
    char s[2] = {static_cast<char>('0' + d), 0};
    // Two rows of five, right of the panel, in steps of 120 by 136: the 7 is drawn at x 634, y
    // 144.
    DrawFontText(img, 384 + 120 * (d % 5) + 10, 4 + 136 * (d / 5) + 4, 96, 124, s, kWhite, kBlack);
  }
  return img;
}

// The number indexes both tables unchecked, so it must be 0 to 2, the range CutInArtFiles passes.
DdsImage WeaponPanel(int weapon) {
  static const char* const kNames[3] = {"SHOTGUN", "RIFLE", "BOWGUN"};
  static const uint32_t kTips[3] = {0xE04020FFu, 0x40C040FFu, 0xC0C0C0FFu};
  DdsImage img = MakeDdsImage(256, 64, 0);
  Frame(img, {0, 0, 236, 48}, 0x202830F0u, kTips[weapon], 3);
  Text(img, {6, 2, 24, 44}, "<", kGold);
  Text(img, {206, 2, 24, 44}, ">", kGold);
  Text(img, {32, 6, 172, 36}, kNames[weapon], kTips[weapon]);
  return img;
}

DdsImage Labels() {
  DdsImage img = MakeDdsImage(128, 64, 0);
  Text(img, {4, 4, 120, 28}, "CONTINUE", kGold);
  Text(img, {4, 36, 120, 28}, "GAME OVER", kRed);
  return img;
}
}  // namespace

void DrawResultBanners(DdsImage& hud_sheet) {
  // Cells and texts pair up by index. The cells reach x 1020 and y 508, so the sheet passed in
  // must be at least that large; it is painted in place.
  const Cell banners[3] = {{532, 424, 488, 84}, {532, 336, 468, 84}, {532, 184, 468, 84}};
  const char* const text[3] = {"ALL PLAYERS DOWN", "TIME OVER", "BONUS FAILED"};
  for (int k = 0; k < 3; ++k) {
    Frame(hud_sheet, banners[k], 0x200808E0u, kRed, 4);
    Text(hud_sheet, {banners[k].x + 10, banners[k].y + 8, banners[k].w - 20, banners[k].h - 16}, text[k], kWhite);
  }
}

// Builds the images in memory and writes no file; each entry carries its number, path and list for
// the caller. Weapon w ties together number 3000 + w, the file name and the panel.
std::vector<OverlayArtFile> CutInArtFiles() {
  std::vector<OverlayArtFile> files;
  files.push_back({2, "texture/game/cutin_intro.dds", IntroSheet(), false});
  files.push_back({4, "texture/game/cutin_touch.dds", TouchBanner(), false});
  files.push_back({6, "texture/game/continue_panel.dds", ContinuePanel(), false});
  for (int w = 0; w < 3; ++w)
    files.push_back({3000u + static_cast<uint32_t>(w), "texture/static/join_in_" + std::to_string(w) + ".dds",
                     WeaponPanel(w), true});
  files.push_back({4000, "texture/static/overlay_labels.dds", Labels(), true});
  return files;
}
