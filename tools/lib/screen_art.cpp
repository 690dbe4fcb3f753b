#include "tools/lib/screen_art.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/lib/bitmap_font.h"
#include "tools/lib/chunk_writer.h"
#include "tools/lib/demo_art.h"
#include "tools/lib/dino_models.h"
#include "tools/lib/prop_models.h"

namespace {

struct Rect {
  int x, y, w, h;
};

constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0x000000FFu, kGold = 0xFFD040FFu, kP1 = 0xE03030FFu,
                   kP2 = 0x3070F0FFu;

void Put(DdsImage& img, int x, int y, uint32_t c) {
  if (x < 0 || y < 0 || x >= static_cast<int>(img.width) || y >= static_cast<int>(img.height)) return;
  uint8_t* p = img.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  p[0] = c >> 24, p[1] = c >> 16 & 0xFF, p[2] = c >> 8 & 0xFF, p[3] = c & 0xFF;
}

uint32_t Mix(uint32_t a, uint32_t b, float t) {
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  uint32_t out = 0;
  for (int s = 24; s >= 0; s -= 8) {
    float ca = (a >> s & 0xFF), cb = (b >> s & 0xFF);
    out |= static_cast<uint32_t>(ca + (cb - ca) * t + 0.5f) << s;
  }
  return out;
}

// Vertical gradient from top to bottom colour.
void Gradient(DdsImage& img, const Rect& r, uint32_t top, uint32_t bottom) {
  for (int y = 0; y < r.h; ++y) FillRect(img, r.x, r.y + y, r.w, 1, Mix(top, bottom, r.h > 1 ? y / (r.h - 1.0f) : 0));
}

void Box(DdsImage& img, const Rect& r, uint32_t fill, uint32_t border, int thick) {
  if (fill & 0xFF) FillRect(img, r.x, r.y, r.w, r.h, fill);
  if (!(border & 0xFF)) return;
  FillRect(img, r.x, r.y, r.w, thick, border);
  FillRect(img, r.x, r.y + r.h - thick, r.w, thick, border);
  FillRect(img, r.x, r.y, thick, r.h, border);
  FillRect(img, r.x + r.w - thick, r.y, thick, r.h, border);
}

// Text centred in the rectangle, as large as fits (cell width at most max).
void Caption(DdsImage& img, const Rect& r, const char* text, uint32_t colour, int max = 64, uint32_t outline = kBlack) {
  int len = static_cast<int>(std::string(text).size());
  if (len == 0) return;
  int cw = (r.w - 4) / len, ch = r.h - 4;
  if (cw > max) cw = max;
  if (ch > cw * 2) ch = cw * 2;
  if (cw > ch) cw = ch;
  DrawFontText(img, r.x + (r.w - cw * len) / 2, r.y + (r.h - ch) / 2, cw, ch, text, colour, outline);
}

void Disc(DdsImage& img, float cx, float cy, float r, uint32_t c) {
  for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
    for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x)
      if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r) Put(img, x, y, c);
}

void Tri(DdsImage& img, float ax, float ay, float bx, float by, float cx, float cy, uint32_t c) {
  int x0 = static_cast<int>(std::fmin(ax, std::fmin(bx, cx))), x1 = static_cast<int>(std::fmax(ax, std::fmax(bx, cx)));
  int y0 = static_cast<int>(std::fmin(ay, std::fmin(by, cy))), y1 = static_cast<int>(std::fmax(ay, std::fmax(by, cy)));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float d0 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
      float d1 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
      float d2 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
      if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) Put(img, x, y, c);
    }
}

void Star(DdsImage& img, float cx, float cy, float r, uint32_t c) {
  for (int i = 0; i < 5; ++i) {
    float a = (i * 72.0f - 90.0f) * 0.0174533f, l = a - 0.6283f, rr = a + 0.6283f;
    Tri(img, cx + std::cos(a) * r, cy + std::sin(a) * r, cx + std::cos(l) * r * 0.4f, cy + std::sin(l) * r * 0.4f,
        cx + std::cos(rr) * r * 0.4f, cy + std::sin(rr) * r * 0.4f, c);
  }
  Disc(img, cx, cy, r * 0.42f, c);
}

// A low jungle skyline: hills and a few tree crowns across the rectangle.
void Landscape(DdsImage& img, const Rect& r, uint32_t sky_top, uint32_t sky_bottom, uint32_t ground, int seed) {
  Gradient(img, {r.x, r.y, r.w, r.h * 7 / 10}, sky_top, sky_bottom);
  const int horizon = r.y + r.h * 3 / 5;
  for (int x = 0; x < r.w; ++x) {
    float t = static_cast<float>(x) / r.w;
    int hill = static_cast<int>(r.h * (0.08f * std::sin(t * 6.3f + seed) + 0.05f * std::sin(t * 17.0f + 2 * seed)));
    FillRect(img, r.x + x, horizon - hill, 1, r.y + r.h - horizon + hill, Mix(ground, kBlack, 0.15f));
  }
  Gradient(img, {r.x, horizon + r.h / 10, r.w, r.y + r.h - horizon - r.h / 10}, ground, Mix(ground, kBlack, 0.5f));
  for (int i = 0; i < 5; ++i) {
    float tx = r.x + r.w * (0.1f + 0.2f * i + 0.05f * std::sin(seed + i * 3.0f));
    float th = r.h * (0.25f + 0.1f * std::sin(seed * 2.0f + i));
    FillRect(img, static_cast<int>(tx), static_cast<int>(horizon - th * 0.6f), std::max(2, r.w / 80),
             static_cast<int>(th * 0.6f), 0x3A2A18FFu);
    Disc(img, tx, horizon - th * 0.7f, r.h * 0.09f, Mix(ground, kBlack, 0.35f));
  }
}

// A dinosaur silhouette facing right, standing on (x, y) with height h.
void DinoSilhouette(DdsImage& img, float x, float y, float h, uint32_t c) {
  Disc(img, x, y - h * 0.55f, h * 0.28f, c);                           // body
  Disc(img, x + h * 0.42f, y - h * 0.9f, h * 0.14f, c);               // head
  Tri(img, x + h * 0.1f, y - h * 0.7f, x + h * 0.4f, y - h * 0.95f, x + h * 0.35f, y - h * 0.65f, c);  // neck
  Tri(img, x - h * 0.2f, y - h * 0.65f, x - h * 0.2f, y - h * 0.45f, x - h * 0.95f, y - h * 0.4f, c);  // tail
  FillRect(img, static_cast<int>(x - h * 0.12f), static_cast<int>(y - h * 0.35f), static_cast<int>(h * 0.09f) + 1,
           static_cast<int>(h * 0.35f), c);
  FillRect(img, static_cast<int>(x + h * 0.06f), static_cast<int>(y - h * 0.35f), static_cast<int>(h * 0.09f) + 1,
           static_cast<int>(h * 0.35f), c);
}

// The stages in stage order: the short name on the map tag and their look
// (the name on the plate is the stage's scene name, the one every screen
// shows). Each stage of a region has a sky of its own (day, haze, dusk) and
// a landmark of its own, so that the quarter-size pictures on the map tell
// apart too.
enum Landmark { kTrees, kRiver, kRocks, kColumns, kVolcano };
struct StageLook {
  const char* tag;
  uint32_t sky, ground;
  Landmark landmark;
};
const StageLook kStages[kStageOrderStages] = {
    {"A-1", 0x80C0E0FFu, 0x2E7A30FFu, kTrees},   {"A-2", 0xB8D8A0FFu, 0x2E7A30FFu, kRiver},
    {"A-3", 0xE0A070FFu, 0x2E7A30FFu, kRocks},   {"B-1", 0x5890C8FFu, 0x1E6040FFu, kRiver},
    {"B-2", 0x98A8B8FFu, 0x1E6040FFu, kTrees},   {"B-3", 0xD07060FFu, 0x1E6040FFu, kRocks},
    {"M-1", 0x90D0F0FFu, 0x7AA040FFu, kRocks},   {"M-2", 0xF0E0A0FFu, 0x7AA040FFu, kRiver},
    {"M-3", 0xF0B080FFu, 0x7AA040FFu, kTrees},   {"R-1", 0xA0B0C0FFu, 0x807060FFu, kColumns},
    {"R-2", 0x7080A8FFu, 0x807060FFu, kRiver},   {"R-3", 0xC09080FFu, 0x807060FFu, kVolcano},
    {"FINAL", 0x603040FFu, 0x503028FFu, kVolcano},
};
// Map points of the stages (the stage select's table).
const int kMapPoints[13][2] = {{129, 336}, {174, 418}, {318, 380}, {215, 250}, {183, 170}, {82, 210}, {417, 143},
                               {344, 211}, {286, 150}, {568, 312}, {481, 335}, {433, 270}, {551, 404}};

// The credit display lies over every front-end screen: the prompt lines at
// y 14 to 42 in both top corners, the credit text at y 455 and below. The
// timer's digit cells start at y 33, so their glyphs keep to the rows below
// the prompt line.
constexpr int kPromptRowBottom = 42, kTimerDigitY = 33;
constexpr int kDigitInkTop = kPromptRowBottom + 1 - kTimerDigitY;

// The ten 44 x 52 digit cells of a timer, 48 pixels apart from (x, y).
void TimerDigits(DdsImage& img, int x, int y) {
  for (int d = 0; d < 10; ++d) {
    char t[2] = {static_cast<char>('0' + d), 0};
    DrawFontText(img, x + 48 * d + 4, y + kDigitInkTop, 36, 52 - kDigitInkTop - 1, t, kWhite, kBlack);
  }
}

// A landmark big enough to see at a quarter of the picture's size.
void StageLandmark(DdsImage& img, const Rect& r, Landmark l, int stage) {
  const float side = stage % 2 ? 0.7f : 0.3f;  // left or right of the middle
  switch (l) {
    case kTrees:
      for (int i = 0; i < 2; ++i) {
        const float tx = r.x + r.w * (side - 0.08f + 0.16f * i);
        FillRect(img, static_cast<int>(tx) - 4, r.y + r.h * 2 / 5, 9, r.h * 2 / 5, 0x3A2A18FFu);
        Disc(img, tx, r.y + r.h * 0.38f, r.h * 0.17f, 0x184818FFu);
      }
      break;
    case kRiver:  // from the horizon down to the difficulty plate's row
      for (int y = r.h * 3 / 5; y < r.h * 4 / 5; ++y) {
        const float t = static_cast<float>(y - r.h * 3 / 5) / (r.h / 5);
        const int half = static_cast<int>(4 + 22 * t);
        FillRect(img, static_cast<int>(r.x + r.w * side) - half, r.y + y, 2 * half, 1, 0x3070C8FFu);
      }
      break;
    case kRocks:
      Tri(img, r.x + r.w * (side - 0.22f), r.y + r.h * 0.75f, r.x + r.w * side, r.y + r.h * 0.2f,
          r.x + r.w * (side + 0.22f), r.y + r.h * 0.75f, 0x584A40FFu);
      break;
    case kColumns:
      for (int i = 0; i < 3; ++i)
        FillRect(img, r.x + r.w * (2 + 3 * i) / 12, r.y + r.h / 3 + (i % 2) * r.h / 8, r.w / 14, r.h / 2,
                 0xD0C8B8FFu);
      break;
    case kVolcano:
      Tri(img, r.x + r.w * 0.15f, r.y + r.h * 0.8f, r.x + r.w * 0.4f, r.y + r.h * 0.25f, r.x + r.w * 0.65f,
          r.y + r.h * 0.8f, 0x402020FFu);
      Disc(img, r.x + r.w * 0.4f, r.y + r.h * 0.22f, r.h * 0.08f, 0xFF6020FFu);
      break;
  }
}

void StagePicture(DdsImage& img, const Rect& r, int stage) {
  const StageLook& s = kStages[stage];
  Landscape(img, r, Mix(s.sky, kWhite, 0.2f), s.sky, s.ground, stage + 1);
  StageLandmark(img, r, s.landmark, stage);
  if (stage == 12) DinoSilhouette(img, r.x + r.w * 0.62f, r.y + r.h * 0.85f, r.h * 0.7f, 0x200808FFu);
  Box(img, r, 0, kBlack, 2);
}

// The stage's name on a dark band in a gold frame, 30 pixels high.
void StageNamePlate(DdsImage& img, int x, int y, int w, int stage) {
  Box(img, {x, y, w, 30}, 0x000000C0u, kGold, 2);
  Caption(img, {x + 4, y + 2, w - 8, 26}, DemoSceneName(kDemoScenes[stage]), kWhite, 20);
}

// ---- Logo and title ----

DdsImage Canvas(uint32_t fill) { return MakeDdsImage(640, 480, fill); }

}  // namespace

void PaintStagePicture(DdsImage& img, int x, int y, int w, int h, int stage) {
  if (stage >= 0 && stage < kStageOrderStages) StagePicture(img, {x, y, w, h}, stage);
}

void PaintStageNamePlate(DdsImage& img, int x, int y, int w, int stage) {
  if (stage >= 0 && stage < kStageOrderStages) StageNamePlate(img, x, y, w, stage);
}

DdsImage FullScreenPicture(const DdsImage& c) {
  DdsImage out = MakeDdsImage(1024, 512, 0);
  for (uint32_t y = 0; y < 512; ++y)
    for (uint32_t x = 0; x < 1024; ++x) {
      float sx = (x + 0.5f) * c.width / 1024.0f - 0.5f, sy = (y + 0.5f) * c.height / 512.0f - 0.5f;
      int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
      float fx = sx - x0, fy = sy - y0;
      uint8_t* o = out.At(x, y);
      for (int k = 0; k < 4; ++k) {
        auto at = [&](int xx, int yy) {
          xx = xx < 0 ? 0 : xx >= static_cast<int>(c.width) ? c.width - 1 : xx;
          yy = yy < 0 ? 0 : yy >= static_cast<int>(c.height) ? c.height - 1 : yy;
          return static_cast<float>(c.At(static_cast<uint32_t>(xx), static_cast<uint32_t>(yy))[k]);
        };
        float v = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                  (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
        o[k] = static_cast<uint8_t>(v + 0.5f);
      }
    }
  return out;
}

DdsImage LogoPage(int page) {
  DdsImage c = Canvas(kBlack);
  if (page == 0) {
    // Our studio: a kestrel's wing over a field line.
    Gradient(c, {0, 0, 640, 480}, 0x0A1020FFu, 0x1A2A40FFu);
    Disc(c, 320, 170, 70, 0xE0A030FFu);
    Disc(c, 320, 170, 58, 0x0A1020FFu);
    Tri(c, 250, 190, 390, 150, 330, 200, 0xF0F0F0FFu);
    Tri(c, 300, 175, 420, 120, 360, 185, 0xC0C8D0FFu);
    FillRect(c, 180, 246, 280, 4, 0xE0A030FFu);
    Caption(c, {40, 266, 560, 60}, "KESTREL FIELD", kWhite, 40, 0);
    Caption(c, {40, 326, 560, 32}, "S T U D I O", 0xE0A030FFu, 24, 0);
  } else {
    Gradient(c, {0, 0, 640, 480}, 0x000000FFu, 0x102010FFu);
    Caption(c, {40, 120, 560, 40}, "THIS GAME USES", 0xC0C0C0FFu, 24, 0);
    Caption(c, {40, 170, 560, 60}, "PUMP-ACTION GUNS", kWhite, 32, 0);
    Caption(c, {40, 240, 560, 40}, "AND A TOUCH PANEL", kWhite, 26, 0);
    Caption(c, {40, 330, 560, 28}, "PLEASE PLAY SAFELY", 0x60E060FFu, 20, 0);
  }
  return FullScreenPicture(c);
}

DdsImage TitleSheet() {
  DdsImage img = MakeDdsImage(1024, 1024, 0);
  // Cell 0: the jungle at dusk with a tyrannosaurus on the ridge.
  Landscape(img, {0, 0, 640, 480}, 0x201838FFu, 0xE07838FFu, 0x183018FFu, 3);
  DinoSilhouette(img, 470, 300, 190, 0x080808FFu);
  // Cell 1: the game's name.
  Box(img, {4, 492, 640, 168}, 0x00000000u, 0, 0);
  Caption(img, {44, 522, 560, 84}, "DINO HUNTERS", kGold, 44, 0x401000FFu);
  FillRect(img, 104, 614, 440, 5, 0xE04020FFu);
  Caption(img, {44, 624, 560, 30}, "TWO GUNS  TEN KINDS", kWhite, 20);
  // Cell 2: the shine laid over the name (layer 1).
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 640; ++x) {
      float d = std::fabs((x - 2.0f * y) - 200.0f) / 60.0f;
      if (d < 1.0f) Put(img, 4 + x, 664 + y, 0xFFFFFF00u | static_cast<uint32_t>((1.0f - d) * 120.0f));
    }
  return img;
}

DdsImage MenuBandSheet() {
  DdsImage img = MakeDdsImage(1024, 1024, 0);
  for (int band = 0; band < 3; ++band)
    for (int y = 0; y < 256; ++y) {
      float d = (y - 128.0f) / (band == 1 ? 40.0f : 60.0f);
      float a = std::exp(-d * d) * (band == 2 ? 0.8f : 0.6f);
      for (int x = 0; x < 1024; ++x) {
        float wave = 0.75f + 0.25f * std::sin(x * 6.2832f / 1024.0f * (band + 1));
        Put(img, x, band * 256 + y, 0xB0E0FF00u | static_cast<uint32_t>(a * wave * 255.0f));
      }
    }
  for (int x = 0; x < 480; ++x) FillRect(img, 4 + x, 772, 1, 16, Mix(0x0A1838FFu, 0x1C5068FFu, x / 479.0f));
  return img;
}

// ---- Stage select ----

DdsImage StageSelectOverlaySheet() {
  DdsImage img = MakeDdsImage(1024, 1024, 0);
  // The top bar leaves its top rows to the credit prompts: the title is
  // the cell the screen draws at (17, 44), and TIME stands beside the
  // digits at (545, 33).
  Gradient(img, {0, 0, 640, 100}, 0x102848F0u, 0x0A1830C0u);
  FillRect(img, 0, 96, 640, 4, kGold);
  Caption(img, {436, 46, 104, 36}, "TIME", kWhite, 24);
  Caption(img, {0, 104, 348, 40}, "SELECT STAGE", kGold, 28);
  TimerDigits(img, 4, 148);
  for (int i = 0; i < 13; ++i) {
    Rect r = i < 8 ? Rect{4, 276 + 88 * i, 248, 84} : i < 12 ? Rect{256, 276 + 88 * (i - 8), 248, 84}
                                                              : Rect{508, 540, 248, 84};
    StageNamePlate(img, r.x, r.y + 4, r.w, i);
  }
  // Each stage's map tag, drawn unscaled at (x - 6, y + 30) under its
  // marker: at a quarter scale the picture covers the tag's rows above 8
  // and a frame's edge runs over rows 10 to 12; at full size the picture
  // covers all but its first 10 columns. The plate keeps right of those
  // columns and its letters below those rows.
  for (int i = 0; i < 13; ++i) {
    const int tx = 4 + 80 * (i % 10), ty = 204 + 36 * (i / 10);
    Box(img, {tx + 10, ty + 10, 66, 18}, 0xE04020FFu, kGold, 2);
    Caption(img, {tx + 12, ty + 11, 62, 17}, kStages[i].tag, kWhite, 13);
  }
  Box(img, {760, 276, 256, 168}, 0, 0xFFFFFFFFu, 4);
  Box(img, {760, 448, 256, 168}, 0, kGold, 6);
  Box(img, {764, 452, 248, 160}, 0, 0xFFF0A0FFu, 2);
  Caption(img, {780, 660, 216, 80}, "CLEAR", 0xFF3030FFu, 40, kWhite);
  Box(img, {780, 792, 232, 64}, 0xFFC04060u, 0, 0);
  for (int y = 0; y < 84; ++y) {
    float d = (y - 42.0f) / 30.0f;
    FillRect(img, 780, 860 + y, 240, 1, 0xFFFFFF00u | static_cast<uint32_t>(std::exp(-d * d) * 160.0f));
  }
  Box(img, {644, 140, 108, 28}, 0x000000C0u, 0, 0);
  Caption(img, {646, 142, 104, 24}, "LEVEL", kGold, 16);
  Star(img, 778, 158, 17, 0x505050FFu);
  Star(img, 818, 158, 17, kGold);
  // A stage the island does not open yet: a padlock big enough to read at
  // a quarter of its size, over a window onto a hatched strip (its
  // stripes repeat every 31 texels, so the window's drift wraps without a
  // jump).
  Disc(img, 696, 40, 25, kBlack);
  Disc(img, 696, 40, 22, 0xC8C8D0FFu);
  Disc(img, 696, 40, 13, kBlack);
  Disc(img, 696, 40, 10, 0);
  Box(img, {658, 46, 76, 50}, 0xE0B030FFu, kBlack, 3);
  Disc(img, 696, 64, 8, kBlack);
  FillRect(img, 692, 66, 8, 18, kBlack);
  for (int y = 0; y < 76; ++y)
    for (int x = 0; x < 248; ++x)
      Put(img, 756 + x, 4 + y, (x + y) % 31 < 12 ? 0x505058E0u : 0x202028E0u);
  for (int x = 0; x < 64; ++x) {
    float d = (x - 32.0f) / 14.0f;
    FillRect(img, 880 + x, 140, 1, 100, 0xFFFFFF00u | static_cast<uint32_t>(std::exp(-d * d) * 200.0f));
  }
  StagePicture(img, {520, 864, 248, 152}, 12);
  return img;
}

DdsImage StageSelectPictureSheet() {
  DdsImage img = MakeDdsImage(1024, 1024, 0);
  for (int k = 0; k < 12; ++k) StagePicture(img, {k < 6 ? 4 : 260, 4 + 160 * (k % 6), 248, 152}, k);
  return img;
}

DdsImage StageSelectMap() {
  DdsImage c = Canvas(0x20508CFFu);
  // Sea, then the island's regions: jungle to the west, meadow north, ruins east.
  Disc(c, 320, 280, 230, 0xC8B880FFu);
  Disc(c, 320, 280, 222, 0x3E8A3AFFu);
  Disc(c, 170, 300, 130, 0x2A6A2AFFu);
  Disc(c, 350, 170, 110, 0x8AB050FFu);
  Disc(c, 500, 330, 110, 0x908070FFu);
  for (int i = 0; i + 1 < 13; ++i) {  // the trail from stage to stage
    int x0 = kMapPoints[i][0] + 31, y0 = kMapPoints[i][1] + 19, x1 = kMapPoints[i + 1][0] + 31,
        y1 = kMapPoints[i + 1][1] + 19;
    for (int s = 0; s <= 40; s += 2)
      Disc(c, x0 + (x1 - x0) * s / 40.0f, y0 + (y1 - y0) * s / 40.0f, 2.0f, 0xF0E0B0FFu);
  }
  // In the corner left of the credit text, clear of the nearest tag (at
  // x 168 to 244 from y 448).
  Caption(c, {4, 454, 160, 24}, "DINO ISLAND", kWhite, 14);
  return FullScreenPicture(c);
}

// ---- Weapon select ----

const char* const kWeaponNames[3] = {"SHOTGUN", "RIFLE", "BOWGUN"};

DdsImage WeaponSelectSheet() {
  DdsImage img = MakeDdsImage(1024, 1024, 0);
  for (int k = 0; k < 3; ++k) {
    Rect r = {4 + 191 * k, 4, 187, 280};
    Gradient(img, r, 0x2A3A50F0u, 0x101820F0u);
    Box(img, r, 0, 0xA0B0C0FFu, 3);
  }
  for (int p = 0; p < 2; ++p) {
    // The frame stands 22 pixels above its panel; its player's mark sits in
    // the strip below the panel, clear of the tags at the panel's top. Both
    // frames lie on one panel when both players aim at it, so player 1's
    // mark keeps to the strip's left end and player 2's to its right.
    Box(img, {580 + 220 * p, 4, 216, 340}, 0, p == 0 ? kP1 : kP2, 8);
    Caption(img, {580 + 220 * p + (p == 0 ? 12 : 144), 4 + 304, 60, 28}, p == 0 ? "1P" : "2P", p == 0 ? kP1 : kP2,
            24, kWhite);
  }
  for (int k = 0; k < 3; ++k) {
    Box(img, {4, 290 + 44 * k, 180, 40}, 0x000000D0u, kGold, 2);
    Caption(img, {6, 292 + 44 * k, 176, 36}, kWeaponNames[k], kWhite, 22);
  }
  for (int p = 0; p < 2; ++p) {
    Box(img, {200, 290 + 36 * p, 80, 32}, p == 0 ? kP1 : kP2, kWhite, 2);
    Caption(img, {202, 292 + 36 * p, 76, 28}, p == 0 ? "1P" : "2P", kWhite, 20);
  }
  TimerDigits(img, 4, 430);
  // The cell the screen draws at (16, 42): the screen's title, under the
  // credit prompts' line.
  Caption(img, {4, 490, 348, 40}, "CHOOSE YOUR WEAPON", kGold, 19);
  // A confirmed player's reserve: its label and small digits.
  Caption(img, {300, 290, 80, 20}, "AMMO", kGold, 16);
  for (int d = 0; d < 10; ++d) {
    char t[2] = {static_cast<char>('0' + d), 0};
    DrawFontText(img, 300 + 28 * d + 1, 316, 22, 30, t, kWhite, kBlack);
  }
  // The panels' sweep, below the second player's frame.
  for (int x = 0; x < 64; ++x) {
    float d = (x - 32.0f) / 12.0f;
    FillRect(img, 900 + x, 350, 1, 280, 0xFFFFFF00u | static_cast<uint32_t>(std::exp(-d * d) * 180.0f));
  }
  return img;
}

DdsImage WeaponSelectBackSheet() {
  DdsImage img = MakeDdsImage(1024, 1024, 0);
  Gradient(img, {0, 0, 640, 100}, 0x301810E0u, 0x18080480u);
  FillRect(img, 0, 96, 640, 4, kGold);
  // The top rows belong to the credit prompts and the title is a cell of
  // the other sheet; TIME stands beside the digits at (545, 33). The hint
  // runs in the strip between the players' frames (down to y 440) and the
  // credit text (from y 455).
  Caption(img, {436, 46, 104, 36}, "TIME", kWhite, 24);
  Gradient(img, {0, 420, 640, 60}, 0x00000000u, 0x000000C0u);
  Caption(img, {0, 440, 640, 16}, "AIM AT A WEAPON AND SHOOT", kWhite, 12);
  for (int p = 0; p < 2; ++p) {
    Rect r = {4, 692 + 76 * p, 600, 72};
    Box(img, r, 0x000000D0u, p == 0 ? kP1 : kP2, 4);
    Caption(img, {r.x + 8, r.y + 8, r.w - 16, r.h - 16},
            p == 0 ? "PLAYER 1: TOUCH YOUR WEAPON" : "PLAYER 2: TOUCH YOUR WEAPON", kWhite, 24);
  }
  return img;
}

// ---- Name entry ----

DdsImage NameEntryDigitSheet() {
  DdsImage img = MakeDdsImage(512, 64, 0);
  TimerDigits(img, 4, 4);
  return img;
}

// ---- Tips, still image ----

// A hand touching the panel at (x, y): a finger and a ring.
void Finger(DdsImage& c, float x, float y) {
  for (int r = 18; r <= 22; ++r)
    for (int a = 0; a < 360; a += 2)
      Put(c, static_cast<int>(x + r * std::cos(a * 0.01745f)), static_cast<int>(y + r * std::sin(a * 0.01745f)), kGold);
  FillRect(c, static_cast<int>(x - 7), static_cast<int>(y), 14, 70, 0xF0C8A0FFu);
  Disc(c, x, y, 7, 0xF0C8A0FFu);
  FillRect(c, static_cast<int>(x - 22), static_cast<int>(y + 50), 44, 60, 0xF0C8A0FFu);
}

DdsImage TipsPicture(int tip) {
  static const char* const kHeads[4] = {"TOUCH TO WALK", "TOUCH A DINOSAUR", "DRAG TO LOOK", "USE THE MAP"};
  static const char* const kLines[4][2] = {{"TOUCH A POINT ON THE MAP", "AND YOU WALK THERE"},
                                           {"TOUCH A DINOSAUR TO", "LOCK ON TO IT"},
                                           {"DRAG YOUR FINGER TO", "TURN YOUR VIEW"},
                                           {"FIND THE MAIN TARGETS", "ON THE MAP AND HUNT THEM"}};
  DdsImage c = Canvas(kBlack);
  Gradient(c, {0, 0, 640, 480}, 0x0C2030FFu, 0x04080CFFu);
  Caption(c, {20, 14, 600, 30}, "TIPS", kGold, 22);
  Caption(c, {20, 50, 600, 56}, kHeads[tip & 3], kWhite, 36);
  Rect screen = {150, 130, 340, 210};
  Box(c, screen, 0x20402AFFu, 0xA0A0A0FFu, 6);
  Landscape(c, {156, 136, 328, 198}, 0x6080A0FFu, 0x90B0C0FFu, 0x306030FFu, tip + 2);
  if (tip == 1) DinoSilhouette(c, 330, 300, 90, 0x502010FFu);
  if (tip == 3) {
    Box(c, {170, 150, 300, 170}, 0x2A6A2AFFu, kWhite, 2);
    for (int i = 0; i < 4; ++i) Disc(c, 220 + 60 * i, 200 + 25 * (i % 2), 6, 0xFF3030FFu);
  }
  if (tip == 2) {
    for (int x = 250; x < 390; x += 4) FillRect(c, x, 239, 3, 3, kGold);
    Tri(c, 390, 230, 390, 250, 404, 240, kGold);
  }
  Finger(c, tip == 2 ? 250.0f : 330.0f, tip == 1 ? 250.0f : 240.0f);
  Caption(c, {20, 372, 600, 40}, kLines[tip & 3][0], kWhite, 26);
  Caption(c, {20, 414, 600, 40}, kLines[tip & 3][1], kWhite, 26);
  return FullScreenPicture(c);
}

DdsImage StillImagePicture() {
  DdsImage c = Canvas(kBlack);
  Landscape(c, {0, 0, 640, 480}, 0x304870FFu, 0xC0D8E8FFu, 0x3A7A30FFu, 7);
  DinoSilhouette(c, 230, 400, 200, 0x402818FFu);
  DinoSilhouette(c, 470, 380, 120, 0x503020FFu);
  Box(c, {60, 30, 520, 100}, 0x000000B0u, kGold, 3);
  Caption(c, {70, 40, 500, 44}, "HUNT WITH A FRIEND", kGold, 32);
  Caption(c, {70, 88, 500, 30}, "TWO PLAYERS CAN PLAY AT ONCE", kWhite, 18);
  return FullScreenPicture(c);
}

// ---- Bonus title ----

DdsImage BonusTitleSheet() {
  DdsImage img = MakeDdsImage(1024, 1024, 0);
  Box(img, {4, 4, 208, 40}, 0xE04020FFu, kWhite, 2);
  Caption(img, {6, 6, 204, 36}, "BONUS STAGE", kWhite, 18);
  Gradient(img, {240, 8, 640, 108}, 0x00000000u, 0x000000C0u);
  Box(img, {4, 48, 198, 198}, 0x000000A0u, kGold, 4);
  // The third item stands over the weapon every bonus kind shows; each kind
  // has a weapon of its own (the shot gun on the eggs), so it names none.
  static const char* const kItems[] = {"EGGS", "OVIRAPTOR", "BONUS GUN", "HUNT THE THIEF"};
  for (int i = 0; i < 3; ++i) {
    Box(img, {300, 424 + 36 * i, 152, 32}, 0x000000D0u, kGold, 2);
    Caption(img, {302, 426 + 36 * i, 148, 28}, kItems[i], kWhite, 16);
  }
  Box(img, {300, 532, 152, 48}, 0xE04020E0u, kWhite, 2);
  Caption(img, {302, 534, 148, 44}, "PROTECT", kWhite, 18);
  // The frame around the picture, stored turned a quarter (268 x 580).
  Box(img, {4, 424, 268, 580}, 0, kGold, 6);
  Box(img, {10, 430, 256, 568}, 0, 0x804000FFu, 2);
  static const char* const kTitles[3] = {"SAVE THE EGGS", "SHOOTING RANGE", "CROSS THE BRIDGE"};
  const Rect title_cells[3] = {{4, 244, 448, 48}, {4, 296, 448, 48}, {276, 972, 612, 48}};
  const Rect pictures[3] = {{456, 120, 568, 248}, {456, 372, 568, 248}, {456, 624, 568, 248}};
  for (int k = 0; k < 3; ++k) {
    Caption(img, title_cells[k], kTitles[k], kGold, 30);
    Landscape(img, pictures[k], 0x6090C0FFu, 0xC0E0F0FFu, k == 2 ? 0x706050FFu : 0x3A8A30FFu, 11 + k);
    const int py = pictures[k].y;
    if (k == 0)
      for (int e = 0; e < 5; ++e) Disc(img, 600 + 60 * e, py + 200, 16, 0xF0E8D0FFu);
    if (k == 1)
      for (int t = 0; t < 3; ++t) {
        Disc(img, 600 + 140 * t, py + 170, 30, kWhite);
        Disc(img, 600 + 140 * t, py + 170, 20, 0xE03030FFu);
        Disc(img, 600 + 140 * t, py + 170, 8, kWhite);
      }
    if (k == 2) {
      // A gorge with a river far below, where the screen's bridge model
      // spans it.
      const int gx = pictures[k].x, gy = pictures[k].y;
      Tri(img, gx + 120, gy + 130, gx + 330, gy + 130, gx + 225, gy + 248, 0x20140CFFu);
      Tri(img, gx + 120, gy + 130, gx + 150, gy + 130, gx + 205, gy + 248, 0x3A2818FFu);
      Tri(img, gx + 300, gy + 130, gx + 330, gy + 130, gx + 245, gy + 248, 0x3A2818FFu);
      FillRect(img, gx + 212, gy + 232, 26, 16, 0x3070B0FFu);
    }
    Box(img, pictures[k], 0, kBlack, 2);
  }
  static const char* const kMore[4] = {"TARGETS", "TIME", "SHOOT", "HOLD ON"};
  const Rect more[4] = {{300, 584, 152, 48}, {300, 636, 152, 48}, {300, 688, 152, 32}, {300, 724, 152, 32}};
  for (int i = 0; i < 4; ++i) {
    Box(img, more[i], 0x000000D0u, kGold, 2);
    Caption(img, {more[i].x + 2, more[i].y + 2, more[i].w - 4, more[i].h - 4}, kMore[i], kWhite, 16);
  }
  return img;
}

DdsImage BonusTitleSmallSheet() {
  DdsImage img = MakeDdsImage(512, 512, 0);
  const Rect cells[3] = {{4, 4, 200, 192}, {208, 4, 200, 192}, {4, 200, 404, 192}};
  static const char* const kText[3] = {"SHOOT THE TARGETS", "MIND THE CLOCK", "SHOOT WHAT CHASES YOU"};
  for (int i = 0; i < 3; ++i) {
    Box(img, cells[i], 0x000000A0u, kGold, 3);
    // The caption along the bottom, clear of the picture and models inside.
    Caption(img, {cells[i].x + 6, cells[i].y + cells[i].h - 38, cells[i].w - 12, 32}, kText[i], kWhite, 16);
  }
  return img;
}

namespace {

struct Row {
  uint32_t number;
  std::string file;
  DdsImage image;
  bool opaque;
};

bool WriteText(const std::string& path, const std::string& text) {
  return WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool WriteList(const std::string& r, const std::string& screen, const std::vector<Row>& rows) {
  std::string text = "-- Texture numbers of the " + screen + " screen.\n\ntexture_list = {\n";
  for (const Row& row : rows) {
    text += "  { \"" + std::to_string(row.number) + "\", \"" + row.file + "\" },\n";
    std::vector<uint8_t> bytes = row.opaque ? WriteDdsDxt(row.image, 1, 0) : WriteDdsPlain(row.image, 7, 1);
    if (!WriteFileBytes(r + row.file, bytes)) return false;
  }
  return WriteText(r + "lua/texture/texture_list_" + screen + ".lua", text + "  { \"end\" },\n}\n");
}

// A row before the list's "end" row.
bool AddRow(const std::string& path, uint32_t number, const std::string& file) {
  std::ifstream in(path);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  size_t at = s.find("  { \"end\" }");
  if (at == std::string::npos) return false;
  s.insert(at, "  { \"" + std::to_string(number) + "\", \"" + file + "\" },\n");
  return WriteText(path, s);
}

// The screens' scene sets: lighting for the 3D models they show and the
// scene models among them (the bonus title's, which the bonus result shows
// too: kind 4's first model with its idle motion, the egg and the rope
// bridge); the weapons are static models.
bool WriteScreenScene(const std::string& r, const std::string& scene) {
  std::string models = "model_list = {\n", motions = "motion_list = { \"dummy\" }\n";
  if (scene == "bonus_title") {
    const DinoModelFile ovi = DinoModels(4).front();
    models += "  { \"" + ovi.name + "\", \"" + ovi.modelPath + "\", \"" + ovi.namePath + "\" },\n";
    const std::string rows = StillModelRow(EggModel()) + StillModelRow(BridgeObjectModel());
    models += "  " + rows.substr(0, rows.size() - 2);  // without the next row's indent
    const std::string file = "lua/scene/" + scene + "/motion_file.lua";
    motions = "motion_list = { \"" + file + "\", \"dummy\" }\n";
    if (!WriteText(r + file, "motion_list = {\n  { \"OVI_IDLE_A\", \"" + DinoMotionPath("OVI_IDLE_A") +
                                 "\" },\n  { \"MOT_END\" },\n}\n"))
      return false;
  }
  const std::string dir = r + "lua/scene/" + scene + "/";
  const std::string light =
      "-- Lighting of the " + scene + " screen's models.\n\n"
      "worldAmbient_col = { 0.45, 0.45, 0.5, 0.0 }\n"
      "world0_dir = { -0.4, -0.6, -0.7 }\nworld0_col = { 0.9, 0.85, 0.8, 1.0 }\n"
      "world1_dir = { 0.6, 0.2, -0.5 }\nworld1_col = { 0.3, 0.35, 0.45, 1.0 }\n"
      "objectAmbient_col = { 0.45, 0.45, 0.5, 0.0 }\n"
      "object0_dir = { -0.4, -0.6, -0.7 }\nobject0_col = { 0.9, 0.85, 0.8, 1.0 }\n"
      "object1_dir = { 0.6, 0.2, -0.5 }\nobject1_col = { 0.3, 0.35, 0.45, 1.0 }\n";
  std::string fog;
  for (int f = 1; f <= 5; ++f) fog += "fog" + std::to_string(f) + " = { 1000.0, 2000.0, 0.0, 0.0, 0.0 }\n";
  return WriteText(dir + "light_param.lua", light + fog) &&
         WriteText(dir + "model_list.lua", models + "  { \"MDL_END\" },\n}\n") &&
         WriteText(dir + "motion_list.lua", motions) &&
         WriteText(dir + "mate_motion_list.lua", "motion_list = {\n  { \"MOT_END\" },\n}\n") &&
         WriteText(dir + "colision_file.lua", "colision_list = {\n  { \"COLISION_END\" },\n}\n");
}

bool AddScenes(const std::string& r, const std::vector<std::string>& scenes) {
  const std::string path = r + "lua/scene/scene_list.lua";
  std::ifstream in(path);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  size_t at = s.find("  \"scene_end\"");
  if (at == std::string::npos) return false;
  std::string add;
  for (const std::string& scene : scenes) {
    if (!WriteScreenScene(r, scene)) return false;
    add += "  \"" + scene + "\",\n";
  }
  s.insert(at, add);
  return WriteText(path, s);
}

}  // namespace

bool WriteScreenArt(const char* root) {
  std::string r = root;
  if (r.empty() || r.back() != '/') r += '/';
  const std::string d = "texture/screen/";
  std::vector<Row> tips;
  for (int t = 0; t < 4; ++t) tips.push_back({static_cast<uint32_t>(t), d + "tips_" + std::to_string(t) + ".dds",
                                              TipsPicture(t), true});
  const std::string band = "texture/static/menu_bands.dds";
  return WriteList(r, "logo", {{0, d + "logo_0.dds", LogoPage(0), true}, {1, d + "logo_1.dds", LogoPage(1), true}}) &&
         WriteList(r, "title", {{0, d + "title_sheet.dds", TitleSheet(), false}}) &&
         WriteList(r, "stage_select", {{0, d + "stage_select_overlay.dds", StageSelectOverlaySheet(), false},
                                       {1, d + "stage_select_pictures.dds", StageSelectPictureSheet(), false},
                                       {2, d + "stage_select_map.dds", StageSelectMap(), true}}) &&
         WriteList(r, "weapon_select", {{0, d + "weapon_select_sheet.dds", WeaponSelectSheet(), false},
                                        {1, d + "weapon_select_back.dds", WeaponSelectBackSheet(), false}}) &&
         WriteList(r, "name_entry", {{0, d + "name_entry_digits.dds", NameEntryDigitSheet(), false}}) &&
         WriteList(r, "tips", tips) && WriteList(r, "rading", {{0, d + "still_image.dds", StillImagePicture(), true}}) &&
         WriteList(r, "bonus_title", {{0, d + "bonus_title_sheet.dds", BonusTitleSheet(), false},
                                      {1, d + "bonus_title_small.dds", BonusTitleSmallSheet(), false}}) &&
         WriteFileBytes(r + band, WriteDdsPlain(MenuBandSheet(), 7, 1)) &&
         AddRow(r + "lua/texture/texture_list_static.lua", 2000, band) &&
         AddScenes(r, {"weapon_select", "stage_select", "bonus_title"});
}
