#include "tools/lib/briefing_art.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "screen/target_briefing.h"
#include "tools/lib/bitmap_font.h"

namespace {

struct Rect {
  int x, y, w, h;
};

constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0x000000FFu, kP1 = 0xE03030FFu, kP2 = 0x3070F0FFu;
constexpr uint32_t kGold = 0xFFD040FFu, kPanelFill = 0x0C1420C8u;

const char* const kCodes[kBriefingArtKinds] = {"trex", "ste", "tri", "pte", "ovi", "vel",
                                               "pac",  "ank", "apa", "par", "king_trex"};
const char* const kNames[kBriefingArtKinds] = {"TYRANNOSAURUS", "STEGOSAURUS",  "TRICERATOPS",
                                               "PTERANODON",    "OVIRAPTOR",    "VELOCIRAPTOR",
                                               "PACHYCEPHALOSAURUS", "ANKYLOSAURUS", "APATOSAURUS",
                                               "PARASAUROLOPHUS", "KING TYRANNOSAURUS"};
// Body colours a player tells the kinds apart by.
const uint32_t kColours[kBriefingArtKinds] = {0x8A5A30FFu, 0x6A8A30FFu, 0x9A7A50FFu, 0x8080B0FFu,
                                              0xB08040FFu, 0x50A060FFu, 0xA06070FFu, 0x707050FFu,
                                              0x6090A0FFu, 0xB0A040FFu, 0xC03030FFu};
const int kNameY[kBriefingArtKinds] = {4, 44, 124, 204, 4, 4, 4, 84, 164, 4, 244};
enum { kNameOnOwnSheet = 9 };

void Put(DdsImage& img, int x, int y, uint32_t c) {
  if (x < 0 || y < 0 || x >= static_cast<int>(img.width) || y >= static_cast<int>(img.height)) return;
  uint8_t* p = img.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  p[0] = c >> 24, p[1] = c >> 16 & 0xFF, p[2] = c >> 8 & 0xFF, p[3] = c & 0xFF;
}

void Box(DdsImage& img, const Rect& r, uint32_t fill, uint32_t border, int thick) {
  if (fill != 0) FillRect(img, r.x, r.y, r.w, r.h, fill);
  FillRect(img, r.x, r.y, r.w, thick, border);
  FillRect(img, r.x, r.y + r.h - thick, r.w, thick, border);
  FillRect(img, r.x, r.y, thick, r.h, border);
  FillRect(img, r.x + r.w - thick, r.y, thick, r.h, border);
}

// Text centred in the rectangle, as large as fits (cells at most max wide).
void Caption(DdsImage& img, const Rect& r, const char* text, uint32_t colour, int max) {
  const int len = static_cast<int>(strlen(text));
  int cw = len ? (r.w - 4) / len : r.w;
  int ch = r.h - 4;
  cw = std::min(cw, max);
  ch = std::min(ch, cw * 2);
  DrawFontText(img, r.x + (r.w - cw * len) / 2, r.y + (r.h - ch) / 2, cw, ch, text, colour, kBlack);
}

void Disc(DdsImage& img, float cx, float cy, float r, uint32_t c) {
  for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
    for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x)
      if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r) Put(img, x, y, c);
}

void Ellipse(DdsImage& img, float cx, float cy, float rx, float ry, uint32_t c) {
  for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry); ++y)
    for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); ++x) {
      const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      if (dx * dx + dy * dy <= 1.0f) Put(img, x, y, c);
    }
}

// A segment whose thickness runs from r0 to r1: discs along it.
void Limb(DdsImage& img, float x0, float y0, float x1, float y1, float r0, float r1, uint32_t c) {
  const float len = std::hypot(x1 - x0, y1 - y0);
  const int steps = std::max(1, static_cast<int>(len / 2));
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps;
    Disc(img, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r0 + (r1 - r0) * t, c);
  }
}

// The silhouette through the kind's two marker points: a body around the
// lower point, a neck up to the head at the higher one, a tail tapering
// away from the head and two legs. Drawn twice: a light rim, then the body.
void Silhouette(DdsImage& img, int kind, float grow, uint32_t c) {
  // The points the briefing puts its markers on.
  const float(*p)[2] = BriefingPoints(kind);
  const int low = p[0][1] > p[1][1] ? 0 : 1, high = 1 - low;
  const float bx = p[low][0], by = p[low][1], hx = p[high][0], hy = p[high][1];
  const float away = hx > bx ? -1.0f : 1.0f;
  Limb(img, bx - away * 20, by - 10, hx, hy, 22 + grow, 12 + grow, c);
  Ellipse(img, hx - away * 10, hy, 30 + grow, 18 + grow, c);
  Ellipse(img, bx, by, 62 + grow, 38 + grow, c);
  Limb(img, bx + away * 40, by - 6, bx + away * 150, by - 34, 20 + grow, 3 + grow, c);
  for (int leg = -1; leg <= 1; leg += 2)
    Limb(img, bx + leg * 28, by + 20, bx + leg * 32, by + 92, 13 + grow, 9 + grow, c);
}

DdsImage Background(int kind) {
  // Translucent: the stage shows through the briefing.
  DdsImage img = MakeDdsImage(1024, 512, 0);
  FillRect(img, 0, 0, 640, 480, 0x10204060u);
  for (int x = 0; x < 640; x += 40) FillRect(img, x, 96, 1, 288, 0x60A0C070u);
  for (int y = 96; y <= 384; y += 40) FillRect(img, 0, y, 640, 1, 0x60A0C070u);
  Box(img, {8, 92, 624, 296}, 0, 0x80C0E0C0u, 2);
  Silhouette(img, kind, 3, 0xE0F0FFD0u);
  Silhouette(img, kind, 0, (kColours[kind] & 0xFFFFFF00u) | 0xE0u);
  return img;
}

DdsImage MainSheet(int kind) {
  DdsImage img = MakeDdsImage(512, 512, 0);
  if (kind != kNameOnOwnSheet) {
    const Rect name = {4, kNameY[kind], 332, 36};
    Box(img, name, 0x000000C0u, kColours[kind], 3);
    Caption(img, {name.x + 6, name.y + 4, name.w - 12, name.h - 8}, kNames[kind], kWhite, 22);
  }
  Box(img, {404, 412, 104, 28}, 0xC02020E0u, kGold, 2);
  Caption(img, {406, 414, 100, 24}, "TARGET", kWhite, 14);
  const Rect panels[2] = {{4, 360, 320, 72}, {4, 436, 320, 72}};
  for (int p = 0; p < 2; ++p) Box(img, panels[p], kPanelFill, p == 0 ? kP1 : kP2, 3);
  Caption(img, {384, 4, 120, 32}, "PLAYER 1", kP1, 14);
  Caption(img, {384, 40, 120, 32}, "PLAYER 2", kP2, 14);
  Caption(img, {384, 76, 120, 32}, "AMMO", kGold, 20);
  for (int d = 0; d < 10; ++d) {
    const char digit[2] = {static_cast<char>('0' + d), 0};
    const int x = d < 5 ? 412 : 460, y = 112 + 60 * (d % 5);
    DrawFontText(img, x + 4, y + 2, 36, 52, digit, kWhite, kBlack);
  }
  Box(img, {4, 288, 372, 68}, 0x000000A0u, kGold, 2);
  Caption(img, {8, 290, 364, 20}, "BRING DOWN", kGold, 12);
  // The icon label: a soft light tray the icons sit on.
  for (int y = 0; y < 28; ++y)
    for (int x = 0; x < 104; ++x) {
      const float dx = (x + 0.5f - 52) / 52, dy = (y + 0.5f - 14) / 14, d = dx * dx + dy * dy;
      if (d < 1) Put(img, 404 + x, 444 + y, 0xFFF0C000u | static_cast<uint32_t>(90 * (1 - d)));
    }
  return img;
}

DdsImage NameSheet(int kind) {
  DdsImage img = MakeDdsImage(512, 64, 0);
  const Rect name = {4, 4, 332, 36};
  Box(img, name, 0x000000C0u, kColours[kind], 3);
  Caption(img, {name.x + 6, name.y + 4, name.w - 12, name.h - 8}, kNames[kind], kWhite, 22);
  return img;
}

std::string Dir() { return "texture/start_stage/"; }

}  // namespace


std::vector<BriefingArtFile> BriefingArtFiles(int kind) {
  std::vector<BriefingArtFile> files;
  if (kind < 0 || kind >= kBriefingArtKinds) return files;
  const std::string code = kCodes[kind];
  files.push_back({Dir() + "briefing_" + code + ".dds", MainSheet(kind)});
  files.push_back({Dir() + "briefing_" + code + "_back.dds", Background(kind)});
  if (kind == kNameOnOwnSheet) files.push_back({Dir() + "briefing_" + code + "_name.dds", NameSheet(kind)});
  return files;
}

BriefingArtList BriefingArtListOf(int kind) {
  BriefingArtList list;
  if (kind < 0 || kind >= kBriefingArtKinds) return list;
  const std::string code = kCodes[kind];
  list.path = "lua/texture/start_stage/texture_target_" + code + ".lua";
  list.text = "-- Texture numbers of " + list.path + ".\n\ntexture_list = {\n";
  list.text += "  { \"5000\", \"" + Dir() + "briefing_" + code + ".dds\" },\n";
  list.text += "  { \"5001\", \"" + Dir() + "briefing_" + code + "_back.dds\" },\n";
  if (kind == kNameOnOwnSheet) list.text += "  { \"5002\", \"" + Dir() + "briefing_" + code + "_name.dds\" },\n";
  // The bullets and the target icons are the HUD's sheets.
  list.text += "  { \"0\", \"texture/game/hud_sheet.dds\" },\n";
  list.text += "  { \"100\", \"texture/game/hud_icons.dds\" },\n";
  list.text += "  { \"end\" },\n}\n";
  return list;
}
