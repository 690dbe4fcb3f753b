// Writes the in-game overlay art: the HUD sheets, the touch-panel monitor's
// sheets, cursor, markers and stage maps, the name plates and script
// images, the warning frames, the target-marker sprites and the cut-in and
// player-overlay art (tools/lib/cutin_art); and adds their
// rows to the texture lists the demo art wrote before (the static list, the
// game list and each stage's list).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "effect/hud.h"
#include "effect/touch_monitor.h"
#include "tools/lib/bitmap_font.h"
#include "tools/lib/chunk_writer.h"
#include "tools/lib/cutin_art.h"
#include "tools/lib/dds_writer.h"
#include "tools/lib/demo_art.h"

namespace {

struct Rect {
  int x, y, w, h;
};

// Colours a player tells apart at a glance: player 1 red, player 2 blue.
constexpr uint32_t kP1 = 0xE03030FFu, kP2 = 0x3070F0FFu, kWhite = 0xFFFFFFFFu, kBlack = 0x000000FFu;
constexpr uint32_t kBrass = 0xD8B040FFu, kGrey = 0x808080FFu;

void Put(DdsImage& img, int x, int y, uint32_t c) {
  if (x < 0 || y < 0 || x >= static_cast<int>(img.width) || y >= static_cast<int>(img.height)) return;
  uint8_t* p = img.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  p[0] = c >> 24, p[1] = c >> 16 & 0xFF, p[2] = c >> 8 & 0xFF, p[3] = c & 0xFF;
}

// A fill of 0 leaves what is under the rectangle.
void Box(DdsImage& img, const Rect& r, uint32_t fill, uint32_t border, int thick = 2) {
  if (fill != 0) FillRect(img, r.x, r.y, r.w, r.h, fill);
  if (!(border & 0xFF)) return;
  FillRect(img, r.x, r.y, r.w, thick, border);
  FillRect(img, r.x, r.y + r.h - thick, r.w, thick, border);
  FillRect(img, r.x, r.y, thick, r.h, border);
  FillRect(img, r.x + r.w - thick, r.y, thick, r.h, border);
}

// Text centred in the rectangle, as large as fits (cells at most max).
void Caption(DdsImage& img, const Rect& r, const char* text, uint32_t colour, int max = 64) {
  int len = static_cast<int>(std::string(text).size());
  int cw = len ? (r.w - 4) / len : r.w;
  int ch = r.h - 4;
  if (cw > max) cw = max;
  if (ch > max * 2) ch = max * 2;
  if (ch > cw * 2) ch = cw * 2;
  DrawFontText(img, r.x + (r.w - cw * len) / 2, r.y + (r.h - ch) / 2, cw, ch, text, colour, kBlack);
}

void Disc(DdsImage& img, float cx, float cy, float r, uint32_t c) {
  for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
    for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x)
      if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r) Put(img, x, y, c);
}

void Ring(DdsImage& img, float cx, float cy, float r0, float r1, uint32_t c, float from = 0, float to = 360) {
  for (int y = static_cast<int>(cy - r1); y <= static_cast<int>(cy + r1); ++y)
    for (int x = static_cast<int>(cx - r1); x <= static_cast<int>(cx + r1); ++x) {
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy, d = std::sqrt(dx * dx + dy * dy);
      float a = std::atan2(dy, dx) * 57.29578f;
      if (a < 0) a += 360.0f;
      if (d >= r0 && d <= r1 && a >= from && a <= to) Put(img, x, y, c);
    }
}

// A filled triangle.
void Tri(DdsImage& img, const float p[6], uint32_t c) {
  float x0 = std::fmin(p[0], std::fmin(p[2], p[4])), x1 = std::fmax(p[0], std::fmax(p[2], p[4]));
  float y0 = std::fmin(p[1], std::fmin(p[3], p[5])), y1 = std::fmax(p[1], std::fmax(p[3], p[5]));
  for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y)
    for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float d0 = (p[2] - p[0]) * (py - p[1]) - (p[3] - p[1]) * (px - p[0]);
      float d1 = (p[4] - p[2]) * (py - p[3]) - (p[5] - p[3]) * (px - p[2]);
      float d2 = (p[0] - p[4]) * (py - p[5]) - (p[1] - p[5]) * (px - p[4]);
      if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) Put(img, x, y, c);
    }
}

// A round marker with a pointer towards the angle (degrees, y downward).
void Pointer(DdsImage& img, float cx, float cy, float r, float degrees, uint32_t body, uint32_t tip) {
  float a = degrees * 0.0174533f, c = std::cos(a), s = std::sin(a);
  const float t[6] = {cx + c * r * 1.6f, cy + s * r * 1.6f, cx - s * r * 0.7f, cy + c * r * 0.7f,
                      cx + s * r * 0.7f, cy - c * r * 0.7f};
  Disc(img, cx, cy, r + 1, kBlack);
  Tri(img, t, tip);
  Disc(img, cx, cy, r, body);
}

const char* const kWeaponNames[4] = {"SHOTGUN", "RIFLE", "BOWGUN", "ROCKET"};
const uint32_t kWeaponTips[4] = {0xE04020FFu, 0x40C040FFu, 0xC0C0C0FFu, 0xFF8000FFu};
const char* const kSpeciesNames[11] = {"TYRANNOSAURUS", "STEGOSAURUS", "TRICERATOPS",   "PTERANODON",
                                       "OVIRAPTOR",     "VELOCIRAPTOR", "PACHYCEPHALOSAURUS", "ANKYLOSAURUS",
                                       "APATOSAURUS",   "PARASAUROLOPHUS", "KING T-REX"};
const char* const kSpeciesCodes[11] = {"TR", "ST", "TC", "PT", "OV", "VR", "PC", "AK", "AP", "PS", "KT"};
const uint32_t kSpeciesColours[11] = {0x8A5A30FFu, 0x6A8A30FFu, 0x9A7A50FFu, 0x8080B0FFu, 0xB08040FFu, 0x50A060FFu,
                                      0xA06070FFu, 0x707050FFu, 0x6090A0FFu, 0xB0A040FFu, 0xC03030FFu};
const int kIconColumn[11] = {5, 2, 4, 3, 6, 7, 9, 0, 1, 8, 10};

// A round: a brass case with the weapon's coloured tip, w x h.
void Round(DdsImage& img, const Rect& r, int weapon) {
  int body = r.w * 60 / 100;
  FillRect(img, r.x + 2, r.y + 6, body, r.h - 12, kBrass);
  FillRect(img, r.x + 2, r.y + 6, 6, r.h - 12, 0x906820FFu);
  FillRect(img, r.x + 2 + body, r.y + 8, r.w - body - 6, r.h - 16, kWeaponTips[weapon]);
}

// The column of rounds is drawn across the whole cell from the screen's
// edge (mirrored for player 2), over the ammunition count near that edge:
// an upright round keeps to the inner end of its cell, clear of the count's
// digits and of the plate's border.
constexpr int kRoundFrom = 96, kRoundTo = 124;
// How far into the cell the ammo label's letters may run before they would
// reach the column of rounds (the label's screen x differs by weapon).
constexpr int kColumnInnerP1 = 106, kColumnInnerP2 = 534;
const int kLabelX[2][4] = {{10, 23, 27, 0}, {493, 485, 472, 514}};

// The ammunition count's two digits are drawn 35 pixels apart in cells
// 52 wide, over the top of the ammo label: each glyph keeps to the middle
// of its cell and clear of the cell's bottom.
constexpr int kAmmoGlyphW = 30, kAmmoGlyphH = 46, kAmmoGlyphTop = 1;
constexpr float kAmmoCellW = 48, kAmmoDrawnW = 52, kAmmoCellH = 60, kCountPulse = 1.2f, kCountFieldMargin = 3;

// The plates at the bottom of the screen lie over each other: the weapon
// panel under the column of rounds, the target panel and the weapon plate,
// the reload prompt down to the plate's top. The panel is the back plate;
// what lies over it is a clean plate of its own, with no outline round it
// to run across another: its edge against the panel is the only line.
constexpr uint32_t kPanelTint[2] = {0x3C1418D8u, 0x14244CD8u};  // the players' colours, darkened
constexpr uint32_t kCountField = 0x07090CE0u, kTargetFill = 0x2A3222FFu, kPromptFill = 0xC02020FFu;
constexpr uint32_t kEmblemBack = 0x101820E0u, kHudInk = 0xFFE040FFu;
// The prompt stops short of its cell's bottom, so that it stands clear of
// the emblem on the plate below it.
constexpr int kPromptGap = 6;

// The plate is the weapon's emblem: a tab sitting on the panel's top edge
// above the count. One plate serves both players unmirrored, and the
// columns of rounds pass it 6 to 34 (player 2) and 94 to 122 (player 1)
// from its left, so the tab keeps between them; the panel begins 35 rows
// down.
const Rect kEmblemTab = {38, 5, 52, 30};
struct EmblemPart {
  int x, y, w, h;  // in the tab, from 3 in and 5 down
};
constexpr int kEmblemParts = 8;
const EmblemPart kEmblems[4][kEmblemParts] = {
    // shot gun: short thick barrel over the pump
    {{16, 5, 30, 3}, {18, 9, 22, 2}, {22, 8, 12, 5}, {8, 4, 10, 8}, {0, 6, 9, 6}, {0, 5, 3, 9}, {10, 11, 4, 5}},
    // rifle: long thin barrel under a scope
    {{18, 7, 28, 2}, {8, 6, 12, 5}, {10, 1, 16, 3}, {13, 4, 2, 2}, {21, 4, 2, 2}, {0, 7, 9, 4}, {0, 6, 3, 8},
     {15, 11, 3, 4}},
    // bow gun: a stock with the bow standing across its front
    {{2, 9, 36, 3}, {14, 7, 30, 1}, {33, 0, 2, 4}, {35, 3, 2, 14}, {33, 16, 2, 4}, {10, 12, 4, 5}, {0, 8, 3, 6}},
    // launcher: a wide tube with the rocket's nose out in front
    {{4, 6, 36, 7}, {0, 5, 4, 9}, {40, 7, 4, 5}, {44, 8, 2, 3}, {16, 13, 3, 5}, {24, 13, 3, 4}, {20, 3, 4, 3}},
};

void Emblem(DdsImage& img, const UVRect& plate, int weapon) {
  const Rect tab = {plate.x + kEmblemTab.x, plate.y + kEmblemTab.y, kEmblemTab.w, kEmblemTab.h};
  FillRect(img, tab.x, tab.y, tab.w, tab.h, kEmblemBack);
  for (const EmblemPart& part : kEmblems[weapon])
    if (part.w > 0) FillRect(img, tab.x + 3 + part.x, tab.y + 5 + part.y, part.w, part.h, kWeaponTips[weapon]);
}

// A darker field on the panel behind the count, holding its digits at
// their largest pulse and ending where the ammo label begins.
void CountField(DdsImage& img, int player) {
  const HudAmmoPlaces at = HudAmmoPlacesOf(player, 0);
  const HudPicture panel = HudPlatesOf(player, 0).panel;
  const float half_w = kAmmoGlyphW / 2.0f * kAmmoDrawnW / kAmmoCellW * kCountPulse + kCountFieldMargin;
  const float top = at.count_cy - (kAmmoCellH / 2 - kAmmoGlyphTop) * kCountPulse - kCountFieldMargin;
  const int x0 = static_cast<int>(at.tens_cx - half_w - panel.x), x1 = static_cast<int>(at.units_cx + half_w - panel.x);
  const int y0 = static_cast<int>(top - panel.y), y1 = static_cast<int>(at.label_y - panel.y);
  FillRect(img, panel.cell.x + x0, panel.cell.y + y0, x1 - x0, y1 - y0, kCountField);
}

DdsImage HudSheet() {
  DdsImage img = MakeDdsImage(1024, 512, 0);
  for (int p = 0; p < 2; ++p) {
    const UVRect& panel = HudPlatesOf(p, 0).panel.cell;
    FillRect(img, panel.x, panel.y, panel.w, panel.h, kPanelTint[p]);
    CountField(img, p);
  }
  const int xs[4] = {136, 268, 4, 400}, lying_w[4] = {64, 64, 128, 64};
  for (int w = 0; w < 4; ++w) {
    Round(img, {xs[w] + kRoundFrom, 244, kRoundTo - kRoundFrom, 28}, w);
    Round(img, {xs[w], 276, lying_w[w], 28}, w);
    Emblem(img, HudPlatesOf(0, static_cast<uint32_t>(w)).plate.cell, w);
    // The count and the column of rounds stand over the plate, so the
    // weapon's name is on the ammo label below them, in the player's colour.
    const int p1_w = kColumnInnerP1 - kLabelX[0][w];
    const int p2_from = kColumnInnerP2 - kLabelX[1][w], p2_to = std::min(128, 640 - kLabelX[1][w]);
    Caption(img, {xs[w], 212, p1_w, 28}, kWeaponNames[w], kP1, 20);
    Caption(img, {xs[w] + p2_from, 416, p2_to - p2_from, 28}, kWeaponNames[w], kP2, 20);
  }
  for (int d = 0; d < 10; ++d) {
    char digit[2] = {static_cast<char>('0' + d), 0};
    DrawFontText(img, 4 + 52 * d + (48 - kAmmoGlyphW) / 2, 448 + kAmmoGlyphTop, kAmmoGlyphW, kAmmoGlyphH, digit,
                 kWhite, kBlack);
    DrawFontText(img, 336 + 44 * d + 2, 4, 40, 80, digit, kWhite, kBlack);
  }
  DrawFontText(img, 308 + 2, 4, 24, 80, ":", kWhite, kBlack);
  const UVRect prompt = HudPlatesOf(0, 0).reload_prompt.cell;
  FillRect(img, prompt.x, prompt.y, prompt.w, prompt.h - kPromptGap, kPromptFill);
  Caption(img, {prompt.x + 4, prompt.y + 2, prompt.w - 8, prompt.h - 10 - kPromptGap}, "RELOAD!", kHudInk, 40);
  for (int p = 0; p < 2; ++p) {  // lives: a heart of the player's colour
    float cx = 240 + 44 * p + 20, cy = 142;
    uint32_t c = p == 0 ? kP1 : kP2;
    Disc(img, cx - 6, cy - 3, 7, c);
    Disc(img, cx + 6, cy - 3, 7, c);
    const float t[6] = {cx - 13, cy - 1, cx + 13, cy - 1, cx, cy + 13};
    Tri(img, t, c);
  }
  const UVRect targets = HudPlatesOf(0, 0).target_panel.cell;
  FillRect(img, targets.x, targets.y, targets.w, targets.h, kTargetFill);
  Caption(img, {targets.x + 4, targets.y + 2, targets.w - 8, 20}, "TARGETS", kHudInk, 14);
  Box(img, {541, 272, 478, 63}, 0x000000C0u, 0xFFE040FFu, 3);
  Caption(img, {545, 276, 470, 55}, "PLEASE WAIT", 0xFFE040FFu, 32);
  Box(img, {900, 4, 40, 32}, 0xFFE040FFu, kBlack, 2);
  Caption(img, {900, 4, 40, 32}, "!", kBlack, 20);
  DrawResultBanners(img);
  return img;
}

DdsImage AmmoSheet() {
  DdsImage img = MakeDdsImage(512, 512, 0);
  for (int d = 0; d < 10; ++d) {
    char digit[2] = {static_cast<char>('0' + d), 0};
    DrawFontText(img, 4 + 108 * (d % 4) + 4, 4 + 132 * (d / 4), 96, 128, digit, kWhite, kBlack);
  }
  Box(img, {4, 400, 312, 60}, 0xC01010E8u, kWhite, 3);
  Caption(img, {4, 464, 228, 38}, "OUT OF AMMO", kWhite, 20);
  return img;
}

DdsImage WarningSheet() {
  DdsImage img = MakeDdsImage(1024, 128, 0);
  const uint32_t red = 0xFF2020FFu;
  Box(img, {4, 4, 612, 60}, 0, red, 6);
  FillRect(img, 4, 58, 612, 6, 0);  // open below: the side pieces go on
  for (int y : {64, 104}) {
    FillRect(img, 4, y, 6, y == 64 ? 40 : 20, red);
    FillRect(img, 610, y, 6, y == 64 ? 40 : 20, red);
  }
  FillRect(img, 4, 118, 612, 6, red);
  Caption(img, {620, 4, 400, 28}, "DANGER  DANGER  DANGER", red, 18);
  Box(img, {824, 36, 196, 56}, 0x400000C0u, red, 3);
  Caption(img, {826, 38, 192, 52}, "WARNING", 0xFFD0D0FFu, 26);
  return img;
}

DdsImage BonusSheet() {
  DdsImage img = MakeDdsImage(1024, 128, 0);
  Box(img, {4, 4, 640, 80}, 0x103020E0u, 0x60E060FFu, 3);
  Caption(img, {8, 8, 632, 30}, "SLIDE TO AIM", 0x60E060FFu, 16);
  Box(img, {648, 4, 84, 48}, 0x60E060FFu, kWhite, 3);
  Ring(img, 648 + 43, 56 + 24, 16, 22, 0x80FF80FFu);
  Ring(img, 956 + 32, 4 + 32, 22, 30, 0x80FF80FFu);
  return img;
}

DdsImage BonusFrame() {
  DdsImage img = MakeDdsImage(1024, 512, 0);
  Box(img, {0, 0, 640, 480}, 0, 0x60E060C0u, 24);
  return img;
}

DdsImage IconSheet() {
  DdsImage img = MakeDdsImage(1024, 512, 0);
  // The flourish of a vital kill (any dinosaur, not only a target) flashes
  // its panel white and pink: light letters with their dark outline on a
  // dark plate read through every tint.
  Box(img, {636, 448, 320, 60}, 0x301010E8u, 0xFFE040FFu, 4);
  Caption(img, {640, 452, 312, 52}, "VITAL KILL", kWhite, 28);
  Box(img, {636, 384, 320, 60}, 0xFFFFFF60u, 0, 0);
  FillRect(img, 488, 500, 144, 8, kWhite);
  const uint32_t rows[3] = {kGrey, kP1, kP2};
  for (int s = 0; s < 11; ++s)
    for (int row = 0; row < 3; ++row) {
      int x = 4 + 44 * kIconColumn[s], y = 292 + 44 * row;
      Disc(img, x + 20, y + 20, 19, row == 0 ? 0x404040FFu : rows[row]);
      Disc(img, x + 20, y + 20, 15, row == 0 ? kGrey : kSpeciesColours[s]);
      Caption(img, {x, y + 8, 40, 24}, kSpeciesCodes[s], kWhite, 14);
    }
  // Weapon panels: cells 0 and 4 the bow gun, 1 and 5 the shot gun, 2 and
  // 6 the rifle, 3 and 7 the launcher.
  const Rect cells[8] = {{672, 4, 264, 56}, {672, 64, 264, 56}, {672, 124, 264, 56}, {672, 184, 264, 56},
                         {4, 88, 264, 56},  {272, 88, 264, 56}, {4, 148, 264, 56},  {272, 148, 264, 56}};
  const int weapon_of_cell[4] = {2, 0, 1, 3};
  for (int c = 0; c < 8; ++c) {
    int w = weapon_of_cell[c % 4];
    Box(img, cells[c], 0x202830F0u, c < 4 ? kP1 : kP2, 3);
    Caption(img, {cells[c].x + 8, cells[c].y + 8, cells[c].w - 16, cells[c].h - 16}, kWeaponNames[w],
            kWeaponTips[w], 22);
  }
  Box(img, {4, 216, 292, 72}, 0xFFFFFF80u, 0, 0);
  Box(img, {296, 216, 292, 72}, 0, kWhite, 6);
  Box(img, {608, 308, 280, 72}, 0, 0xFFE040FFu, 4);
  Caption(img, {612, 356, 272, 20}, "SWITCH", 0xFFE040FFu, 12);
  Box(img, {624, 248, 264, 56}, 0, 0xFF8000FFu, 3);
  Box(img, {48, 452, 264, 56}, 0, 0xC0C0C0FFu, 3);
  Box(img, {4, 4, 640, 80}, 0x101820E8u, 0x8090A0FFu, 3);
  const float arrow[6] = {896 + 2, 280 + 4, 896 + 38, 280 + 36, 896 + 2, 280 + 68};
  Tri(img, arrow, 0xFFE040FFu);
  Caption(img, {960, 492, 60, 16}, "TOUCH", 0xFFE040FFu, 12);
  // The walk button is drawn centred at (320, 444) on the touch monitor,
  // where the credit line sits from y 455 outside play: the button keeps to
  // the top 53 rows of its 88-row cells.
  const int kWalkCentreRow = 27, kWalkRadius = 25;
  for (int k = 0; k < 2; ++k) {
    const int cy = 4 + 92 * k + kWalkCentreRow;
    Disc(img, 980, static_cast<float>(cy), kWalkRadius, k == 0 ? 0x208040FFu : 0x60FF80FFu);
    Caption(img, {954, cy - 9, 52, 18}, "WALK", kWhite, 16);
  }
  Disc(img, 980, 188 + kWalkCentreRow, kWalkRadius + 2, 0xFFFFFF90u);
  Ring(img, 942 + 38.5f, 282 + kWalkCentreRow, kWalkRadius - 3, kWalkRadius + 1, 0x80FF80FFu);
  Ring(img, 968 + 26, 372 + 26, 18, 25, kWhite);
  return img;
}

DdsImage CursorImage(int frame) {
  DdsImage img = MakeDdsImage(128, 128, 0);
  float turn = frame * 15.0f;
  for (int q = 0; q < 4; ++q) {
    float from = std::fmod(q * 90.0f + turn, 360.0f);
    Ring(img, 64, 64, 40 - frame, 48 - frame, 0xFFE040FFu, from, from + 50 > 360 ? 360 : from + 50);
  }
  Disc(img, 64, 64, 6, 0xFFE040FFu);
  return img;
}

DdsImage DotImage() {
  DdsImage img = MakeDdsImage(16, 16, 0);
  Disc(img, 8, 8, 7, 0x806020FFu);
  Disc(img, 8, 8, 5, 0xFFE080FFu);
  return img;
}

// The stage map: ground of the scene's colour, paths and clearings.
DdsImage MapImage(const std::string& scene) {
  uint32_t ground = scene.rfind("meadow", 0) == 0 ? 0x5C8A3CFFu
                    : scene.rfind("ruins", 0) == 0 ? 0x8A7A5CFFu
                    : scene.rfind("bonus", 0) == 0 ? 0x4C7A8AFFu
                                                   : 0x2E5A2EFFu;
  DdsImage img = MakeDdsImage(256, 192, ground);
  unsigned seed = 7;
  for (char c : scene) seed = seed * 31 + static_cast<unsigned char>(c);
  for (int k = 0; k < 14; ++k) {
    seed = seed * 1103515245u + 12345u;
    Disc(img, static_cast<float>(seed % 256), static_cast<float>((seed >> 8) % 192), 6 + (seed >> 16) % 12,
         0x1E3A1EFFu + (ground & 0x30303000u));
  }
  for (int x = 0; x < 256; ++x) {
    int y = 96 + static_cast<int>(30 * std::sin(x * 0.03f + static_cast<float>(seed % 7)));
    FillRect(img, x, y - 4, 1, 9, 0xC8B07AFFu);
  }
  Box(img, {0, 0, 256, 192}, 0, 0xE0E0C0FFu, 2);
  // The stage's name, not its file id, in the bottom corner, away from the
  // route's start where the player marker stands.
  FillRect(img, 4, 174, 104, 14, 0x000000A0u);
  Caption(img, {4, 174, 104, 14}, DemoSceneName(scene), kWhite, 8);
  return img;
}

DdsImage NameSheet() {
  DdsImage img = MakeDdsImage(1024, 512, 0);
  const int ys[10] = {388, 292, 340, 244, 100, 436, 148, 4, 52, 196};
  for (int s = 0; s < 10; ++s)
    for (int part = 0; part < 2; ++part) {
      Rect r = {part == 0 ? 4 : 496, ys[s], 488, 44};
      Box(img, r, 0x000000B0u, kSpeciesColours[s] | 0xFFu, 3);
      Caption(img, {r.x + 8, r.y + 6, r.w - 16, r.h - 12}, kSpeciesNames[s], kWhite, 26);
    }
  return img;
}

DdsImage ScriptImage(int n) {
  DdsImage img = MakeDdsImage(256, 192, 0x102040FFu + 0x20000000u * static_cast<uint32_t>(n));
  const char* const captions[4] = {"THE ISLAND", "THEY RETURN", "HUNT THEM", "SURVIVE"};
  Caption(img, {8, 70, 240, 52}, captions[n], kWhite, 22);
  return img;
}

DdsImage DiamondImage(bool outline) {
  DdsImage img = MakeDdsImage(64, 64, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // A square (it is drawn turned by 45 degrees into a diamond).
      int edge = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
      if (outline ? edge < 6 : edge >= 10) Put(img, x, y, outline ? 0xFF3030FFu : 0xFF6040C0u);
    }
  return img;
}

DdsImage FlashImage() {
  DdsImage img = MakeDdsImage(64, 64, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float d = std::hypot(x - 31.5f, y - 31.5f) / 32.0f;
      if (d < 1) Put(img, x, y, 0xFFFFFF00u | static_cast<uint32_t>(255 * (1 - d)));
    }
  return img;
}

DdsImage BarsImage(bool frame) {
  DdsImage img = MakeDdsImage(128, 64, 0);
  for (int half = 0; half < 2; ++half) {
    Rect r = {0, 32 * half, 128, 32};
    if (frame) Box(img, r, 0, 0xFF4040FFu, 3);
    else Box(img, r, 0x600000D0u, 0, 0), Caption(img, r, half == 0 ? "WEAK" : "POINT", 0xFFD0D0FFu, 32);
  }
  return img;
}

DdsImage WorldIconImage(int n) {
  DdsImage img = MakeDdsImage(64, n == 3 ? 32 : 64, 0);
  if (n == 3) {
    const float t[6] = {32, 30, 6, 4, 58, 4};
    Tri(img, t, 0xFFE040FFu);
    return img;
  }
  const uint32_t colours[3] = {0xFF4040FFu, 0x40C0FFFFu, 0xFFE040FFu};
  Ring(img, 32, 32, 22, 30, colours[n]);
  Disc(img, 32, 32, 8, colours[n]);
  return img;
}

// Map marker strip of the given width: rows of eight cw x ch cells from the
// left, one per frame, each a marker pointing at the angle; a slight bob
// tells the frames apart. The drawing addresses cells as fractions of the
// sheet, so the width is the sheet's, wider than the eight cells where the
// sheet is.
DdsImage MarkerStrip(int width, int frames, int cw, int ch, float degrees, uint32_t body, uint32_t tip) {
  int per_row = 8;
  DdsImage img = MakeDdsImage(static_cast<uint32_t>(width), static_cast<uint32_t>(ch * (frames / per_row)), 0);
  for (int f = 0; f < frames; ++f) {
    float cx = (f % per_row) * cw + cw / 2.0f, cy = (f / per_row) * ch + ch / 2.0f;
    float bob = (f % 4 == 1 || f % 4 == 2) ? 0.6f : 0.0f;
    Pointer(img, cx, cy - bob, std::min(cw, ch) * 0.28f, degrees, body, tip);
  }
  return img;
}

struct ListRow {
  uint32_t number;
  std::string file;
};

bool Write(const std::string& root, const std::string& file, const DdsImage& img, std::vector<ListRow>* rows,
           uint32_t number) {
  rows->push_back({number, file});
  return WriteFileBytes(root + file, WriteDdsPlain(img, 7));
}

// Adds rows before the list's "end" row.
bool AddRows(const std::string& path, const std::vector<ListRow>& rows) {
  std::ifstream in(path);
  if (!in) {
    fprintf(stderr, "gen_hud_art: %s is missing\n", path.c_str());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  size_t at = s.find("  { \"end\" }");
  if (at == std::string::npos) {
    fprintf(stderr, "gen_hud_art: %s has no end row\n", path.c_str());
    return false;
  }
  std::string add;
  for (const ListRow& r : rows) add += "  { \"" + std::to_string(r.number) + "\", \"" + r.file + "\" },\n";
  s.insert(at, add);
  return WriteFileBytes(path, std::vector<uint8_t>(s.begin(), s.end()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <data root>\n", argv[0]);
    return 2;
  }
  std::string r = argv[1];
  if (r.back() != '/') r += '/';
  std::vector<ListRow> game, statics;
  bool ok = Write(r, "texture/game/hud_sheet.dds", HudSheet(), &game, 0) &&
            Write(r, "texture/game/hud_ammo.dds", AmmoSheet(), &game, 3) &&
            Write(r, "texture/game/hud_warning.dds", WarningSheet(), &game, 5) &&
            Write(r, "texture/game/touch_bonus.dds", BonusSheet(), &game, 10) &&
            Write(r, "texture/game/bonus_frame.dds", BonusFrame(), &game, 11) &&
            Write(r, "texture/game/hud_icons.dds", IconSheet(), &game, 100) &&
            Write(r, "texture/game/route_dot.dds", DotImage(), &game, 110) &&
            Write(r, "texture/game/dino_names.dds", NameSheet(), &game, 5000);
  for (const OverlayArtFile& f : CutInArtFiles())
    ok = ok && Write(r, f.file, f.image, f.is_static ? &statics : &game, f.number);
  for (int i = 0; ok && i < 7; ++i)
    ok = Write(r, "texture/game/touch_cursor_" + std::to_string(i) + ".dds", CursorImage(i), &game,
               102 + static_cast<uint32_t>(i));
  for (int i = 0; ok && i < 4; ++i)
    ok = Write(r, "texture/game/script_image_" + std::to_string(i) + ".dds", ScriptImage(i), &game,
               5001 + static_cast<uint32_t>(i));
  ok = ok && Write(r, "texture/static/marker_diamond.dds", DiamondImage(false), &statics, 614) &&
       Write(r, "texture/static/marker_outline.dds", DiamondImage(true), &statics, 615) &&
       Write(r, "texture/static/marker_flash.dds", FlashImage(), &statics, 616) &&
       Write(r, "texture/static/marker_bars.dds", BarsImage(false), &statics, 617) &&
       Write(r, "texture/static/marker_frame.dds", BarsImage(true), &statics, 618);
  for (int i = 0; ok && i < 4; ++i)
    ok = Write(r, "texture/static/world_icon_" + std::to_string(i) + ".dds", WorldIconImage(i), &statics,
               800 + static_cast<uint32_t>(i));
  // Map markers at a quarter of the sheet sizes the drawing addresses: the
  // player's (standing, walking, firing) and each species' (standing, moving),
  // one strip per facing d: the player's number base - d, a species' the
  // number the map draws it under (the king shows the Tyrannosaurus's).
  const uint32_t player_base[3] = {1107, 1117, 1127};
  const int player_frames[3] = {8, 16, 8};
  for (int mode = 0; ok && mode < 3; ++mode)
    for (int d = 0; ok && d < 8; ++d)
      ok = Write(r, "texture/static/map_player_" + std::to_string(mode) + "_" + std::to_string(d) + ".dds",
                 MarkerStrip(512 / 4, player_frames[mode], 16, 16, 237.5f + 45.0f * d, 0xFFFFFFFFu,
                             mode == 2 ? 0xFF4040FFu : 0xFFE040FFu),
                 &statics, player_base[mode] - static_cast<uint32_t>(d));
  for (int s = 0; ok && s < 10; ++s)
    for (int moving = 0; ok && moving < 2; ++moving)
      for (int d = 0; ok && d < 8; ++d)
        ok = Write(r,
                   "texture/static/map_dino_" + std::to_string(s) + "_" + std::to_string(moving) + "_" +
                       std::to_string(d) + ".dds",
                   MarkerStrip(1024 / 4, moving ? 32 : 16, 20, 16, 45.0f * d + 225.0f, kSpeciesColours[s], 0xFF3030FFu),
                   &statics,
                   static_cast<uint32_t>(MapEnemyMarkerTexture(static_cast<uint32_t>(s), static_cast<uint32_t>(d),
                                                               moving != 0)));
  ok = ok && AddRows(r + "lua/texture/texture_list_game_common.lua", game) &&
       AddRows(r + "lua/texture/texture_list_static.lua", statics);
  for (int i = 0; ok && i < kDemoSceneCount; ++i) {
    std::string s = kDemoScenes[i];
    std::vector<ListRow> map;
    ok = Write(r, "texture/stage/" + s + "_touch_map.dds", MapImage(s), &map, 1000) &&
         AddRows(r + "lua/texture/stage/texture_list_" + s + ".lua", map);
  }
  if (!ok) {
    fprintf(stderr, "gen_hud_art: could not write the overlay art below %s\n", r.c_str());
    return 1;
  }
  return 0;
}
