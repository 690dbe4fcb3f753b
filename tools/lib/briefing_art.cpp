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

// An ellipse whose x axis is turned by degrees (clockwise on the screen).
void Oval(DdsImage& img, float cx, float cy, float rx, float ry, float degrees, uint32_t c) {
  const float a = degrees * 3.14159265f / 180.0f, ca = std::cos(a), sa = std::sin(a);
  const float reach = std::max(rx, ry);
  for (int y = static_cast<int>(cy - reach); y <= static_cast<int>(cy + reach); ++y)
    for (int x = static_cast<int>(cx - reach); x <= static_cast<int>(cx + reach); ++x) {
      const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      const float u = (dx * ca + dy * sa) / rx, v = (dy * ca - dx * sa) / ry;
      if (u * u + v * v <= 1.0f) Put(img, x, y, c);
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

// A convex or concave polygon (even-odd rule); grow widens it by a rim
// along its edges.
void Polygon(DdsImage& img, const float (*pt)[2], int n, float grow, uint32_t c) {
  float x0 = pt[0][0], x1 = x0, y0 = pt[0][1], y1 = y0;
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, pt[i][0]), x1 = std::max(x1, pt[i][0]);
    y0 = std::min(y0, pt[i][1]), y1 = std::max(y1, pt[i][1]);
  }
  for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y)
    for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      bool inside = false;
      for (int i = 0, j = n - 1; i < n; j = i++)
        if ((pt[i][1] > py) != (pt[j][1] > py) &&
            px < pt[j][0] + (pt[i][0] - pt[j][0]) * (py - pt[j][1]) / (pt[i][1] - pt[j][1]))
          inside = !inside;
      if (inside) Put(img, x, y, c);
    }
  if (grow > 0)
    for (int i = 0, j = n - 1; i < n; j = i++) Limb(img, pt[j][0], pt[j][1], pt[i][0], pt[i][1], grow, grow, c);
}

// The silhouettes are built from a few primitives, in screen points of the
// briefing (the background cell is the monitor at its own size).
enum BodyForm {
  kOval,   // centre x, y, radii x, y, turn in degrees
  kLimb,   // x0, y0, x1, y1, thickness r0 at the start, r1 at the end
  kSpike,  // base centre x, y, tip x, y, half width of the base: horns, plates, claws
  kPlate,  // base centre x, y, tip x, y, half width: a kite, widest low down
  kQuad,   // four corners in order
  kEye,    // x, y, radius: a dark dot on the filled body
};
struct BodyPart {
  BodyForm form;
  float v[8];
};
struct KindBody {
  const BodyPart* parts;
  int count;
};
template <int N>
constexpr KindBody Body(const BodyPart (&parts)[N]) {
  return {parts, N};
}

// Each kind in side view, its head and its body under its two marker points.
const BodyPart kTyrannosaurus[] = {  // faces right: heavy head, tiny arms, level tail
    {kLimb, {300, 245, 160, 252, 46, 24}},
    {kLimb, {160, 252, 50, 258, 24, 5}},
    {kOval, {365, 250, 90, 52, -12}},
    {kLimb, {415, 228, 445, 160, 38, 30}},
    {kQuad, {428, 106, 505, 104, 536, 126, 440, 146}},
    {kQuad, {444, 138, 526, 138, 518, 155, 452, 168}},
    {kLimb, {445, 228, 468, 246, 6, 4}},
    {kLimb, {468, 246, 478, 238, 4, 2.5f}},
    {kOval, {350, 280, 42, 58, 15}},
    {kLimb, {360, 320, 340, 360, 20, 13}},
    {kLimb, {340, 362, 352, 378, 12, 10}},
    {kLimb, {345, 380, 385, 382, 9, 6}},
    {kOval, {395, 282, 36, 52, -10}},
    {kLimb, {400, 318, 415, 358, 18, 12}},
    {kLimb, {415, 358, 405, 376, 11, 9}},
    {kLimb, {405, 380, 445, 382, 9, 6}},
    {kEye, {478, 113, 5}},
};
const BodyPart kStegosaurus[] = {  // faces left: plates on the arched back, tail spikes
    {kLimb, {340, 245, 470, 250, 30, 12}},
    {kLimb, {470, 250, 565, 232, 12, 4}},
    {kSpike, {520, 243, 530, 203, 6}},
    {kSpike, {540, 239, 562, 203, 6}},
    {kSpike, {555, 236, 592, 212, 6}},
    {kSpike, {560, 234, 603, 230, 6}},
    {kLimb, {185, 285, 180, 370, 17, 14}},
    {kLimb, {212, 290, 214, 372, 17, 14}},
    {kLimb, {300, 280, 305, 372, 24, 16}},
    {kLimb, {330, 280, 340, 370, 22, 15}},
    {kPlate, {165, 230, 155, 200, 12}},
    {kPlate, {195, 218, 188, 178, 16}},
    {kPlate, {225, 208, 220, 158, 20}},
    {kPlate, {255, 202, 254, 146, 22}},
    {kPlate, {285, 200, 290, 144, 22}},
    {kPlate, {315, 203, 324, 150, 20}},
    {kPlate, {343, 212, 356, 168, 16}},
    {kPlate, {368, 225, 384, 192, 12}},
    {kOval, {255, 252, 112, 56, -6}},
    {kLimb, {170, 240, 128, 192, 24, 14}},
    {kOval, {108, 188, 24, 13, 15}},
    {kEye, {102, 184, 3}},
};
const BodyPart kTriceratops[] = {  // faces left: the frill, two long horns forward
    {kLimb, {390, 245, 480, 275, 26, 5}},
    {kLimb, {225, 285, 220, 372, 20, 16}},
    {kLimb, {255, 290, 258, 374, 20, 16}},
    {kLimb, {335, 285, 342, 372, 24, 17}},
    {kLimb, {365, 285, 375, 370, 22, 16}},
    {kOval, {295, 250, 105, 60, -4}},
    {kLimb, {215, 240, 170, 210, 34, 28}},
    {kSpike, {180, 132, 168, 114, 6}},
    {kSpike, {203, 121, 200, 101, 6}},
    {kSpike, {223, 123, 232, 104, 6}},
    {kSpike, {235, 139, 252, 127, 6}},
    {kSpike, {236, 165, 255, 162, 6}},
    {kOval, {192, 175, 40, 64, 30}},
    {kQuad, {175, 168, 118, 168, 78, 206, 170, 232}},
    {kSpike, {92, 200, 66, 222, 12}},
    {kSpike, {128, 174, 42, 150, 8}},
    {kSpike, {150, 170, 66, 136, 8}},
    {kSpike, {96, 190, 84, 170, 6}},
    {kEye, {142, 184, 4}},
};
const BodyPart kPteranodon[] = {  // flies left: spread wings, long beak, crest
    {kQuad, {245, 200, 400, 148, 462, 214, 290, 244}},
    {kQuad, {400, 148, 618, 174, 532, 200, 458, 214}},
    {kQuad, {228, 202, 120, 190, 110, 248, 238, 240}},
    {kQuad, {120, 190, 22, 236, 72, 250, 112, 247}},
    {kLimb, {215, 205, 285, 232, 17, 9}},
    {kLimb, {215, 200, 182, 158, 9, 7}},
    {kSpike, {182, 142, 262, 104, 7}},
    {kSpike, {170, 150, 80, 174, 8}},
    {kOval, {176, 148, 16, 11, -10}},
    {kEye, {180, 144, 3}},
};
const BodyPart kOviraptor[] = {  // faces right: a small biped, short beak, crest
    {kLimb, {270, 255, 180, 245, 22, 6}},
    {kSpike, {195, 246, 150, 238, 12}},
    {kOval, {305, 278, 24, 32, 15}},
    {kLimb, {305, 295, 320, 340, 11, 7}},
    {kLimb, {320, 340, 312, 368, 6, 5}},
    {kLimb, {312, 370, 336, 373, 5, 3}},
    {kOval, {315, 255, 58, 36, -15}},
    {kLimb, {350, 238, 388, 196, 15, 11}},
    {kLimb, {388, 196, 408, 160, 11, 9}},
    {kOval, {410, 126, 12, 16, -15}},
    {kOval, {416, 146, 20, 17, 0}},
    {kQuad, {428, 134, 452, 146, 440, 165, 424, 158}},
    {kLimb, {352, 252, 380, 282, 7, 5}},
    {kLimb, {380, 282, 396, 274, 5, 3}},
    {kSpike, {396, 275, 404, 286, 3}},
    {kOval, {325, 280, 22, 30, -10}},
    {kLimb, {330, 298, 345, 338, 10, 7}},
    {kLimb, {345, 338, 352, 366, 6, 5}},
    {kLimb, {350, 370, 372, 372, 5, 3}},
    {kEye, {418, 142, 3}},
};
const BodyPart kVelociraptor[] = {  // faces left, rearing: slim, long legs, stiff tail, claws
    {kLimb, {465, 272, 625, 222, 15, 3}},
    {kOval, {470, 290, 15, 28, -15}},
    {kLimb, {472, 305, 500, 335, 9, 6}},
    {kLimb, {500, 335, 488, 372, 5, 4}},
    {kLimb, {488, 376, 463, 378, 4, 3}},
    {kSpike, {478, 375, 466, 358, 4}},
    {kLimb, {455, 272, 428, 205, 24, 19}},
    {kLimb, {428, 210, 438, 165, 11, 9}},
    {kLimb, {438, 165, 420, 122, 9, 8}},
    {kOval, {408, 116, 24, 10, -8}},
    {kSpike, {392, 119, 362, 124, 8}},
    {kLimb, {425, 215, 398, 238, 6, 4}},
    {kLimb, {398, 238, 380, 230, 4, 3}},
    {kSpike, {382, 230, 368, 240, 3}},
    {kSpike, {384, 233, 374, 247, 3}},
    {kOval, {455, 285, 17, 30, 20}},
    {kLimb, {450, 305, 425, 340, 10, 6}},
    {kLimb, {425, 340, 440, 372, 5, 4}},
    {kLimb, {440, 376, 415, 378, 4, 3}},
    {kSpike, {430, 375, 418, 358, 4}},
    {kEye, {418, 113, 3}},
};
// Faces left: a heavy body on thick legs, a short thick neck and the great
// dome of its skull with a fringe of knobs; not a raptor's slim frame.
const BodyPart kPachycephalosaurus[] = {
    {kLimb, {420, 280, 560, 300, 30, 6}},
    {kOval, {360, 300, 32, 40, -10}},
    {kLimb, {362, 325, 345, 360, 20, 14}},
    {kLimb, {345, 360, 350, 378, 13, 11}},
    {kLimb, {350, 381, 318, 383, 9, 6}},
    {kOval, {382, 268, 76, 56, 20}},
    {kLimb, {348, 236, 356, 165, 34, 28}},
    {kSpike, {390, 132, 404, 132, 5}},
    {kSpike, {386, 146, 399, 152, 5}},
    {kSpike, {380, 158, 390, 168, 5}},
    {kQuad, {342, 128, 314, 150, 324, 168, 364, 162}},
    {kOval, {362, 126, 33, 30, 0}},
    {kLimb, {340, 255, 318, 275, 7, 5}},
    {kOval, {392, 300, 36, 44, 10}},
    {kLimb, {395, 325, 380, 360, 21, 15}},
    {kLimb, {380, 360, 390, 378, 13, 11}},
    {kLimb, {390, 381, 356, 383, 9, 6}},
    {kEye, {342, 138, 3}},
};
const BodyPart kAnkylosaurus[] = {  // faces right: low armoured shell, tail club
    {kLimb, {300, 270, 165, 288, 24, 9}},
    {kOval, {148, 290, 28, 19, 0}},
    {kLimb, {345, 295, 345, 365, 20, 17}},
    {kLimb, {375, 300, 378, 368, 20, 17}},
    {kLimb, {460, 300, 462, 368, 19, 16}},
    {kLimb, {490, 295, 496, 365, 19, 16}},
    {kSpike, {330, 238, 326, 218, 8}},
    {kSpike, {370, 227, 368, 206, 8}},
    {kSpike, {415, 224, 415, 203, 8}},
    {kSpike, {460, 227, 462, 206, 8}},
    {kSpike, {500, 238, 504, 218, 8}},
    {kSpike, {300, 292, 280, 306, 6}},
    {kSpike, {530, 290, 548, 304, 6}},
    {kOval, {415, 270, 125, 52, 0}},
    {kSpike, {545, 254, 558, 236, 6}},
    {kSpike, {560, 288, 575, 302, 5}},
    {kQuad, {515, 250, 575, 254, 592, 282, 515, 292}},
    {kEye, {568, 264, 3}},
};
const BodyPart kApatosaurus[] = {  // faces left: huge, a very long neck up, long tail
    {kLimb, {545, 300, 628, 280, 30, 8}},
    {kLimb, {372, 320, 370, 370, 21, 17}},
    {kLimb, {405, 325, 408, 370, 21, 17}},
    {kLimb, {485, 320, 488, 370, 23, 17}},
    {kLimb, {518, 318, 525, 368, 21, 16}},
    {kOval, {450, 292, 115, 50, 0}},
    {kLimb, {362, 290, 344, 230, 34, 26}},
    {kLimb, {344, 230, 350, 165, 26, 18}},
    {kLimb, {350, 165, 370, 114, 18, 13}},
    {kOval, {378, 106, 26, 12, -5}},
    {kEye, {388, 102, 3}},
};
const BodyPart kParasaurolophus[] = {  // faces left: the long crest swept back, duck bill
    {kLimb, {350, 240, 520, 262, 26, 5}},
    {kOval, {290, 278, 28, 38, -10}},
    {kLimb, {290, 300, 275, 350, 15, 10}},
    {kLimb, {275, 350, 282, 376, 9, 8}},
    {kLimb, {282, 380, 255, 382, 7, 5}},
    {kLimb, {245, 255, 232, 318, 10, 7}},
    {kLimb, {232, 318, 225, 372, 7, 6}},
    {kLimb, {225, 375, 210, 377, 5, 4}},
    {kOval, {292, 248, 80, 46, 15}},
    {kLimb, {235, 235, 226, 150, 20, 13}},
    {kLimb, {245, 128, 305, 98, 8, 6}},
    {kOval, {236, 136, 22, 13, 10}},
    {kOval, {210, 145, 17, 8, 15}},
    {kOval, {318, 272, 32, 42, 10}},
    {kLimb, {320, 300, 305, 350, 17, 11}},
    {kLimb, {305, 350, 315, 376, 10, 8}},
    {kLimb, {315, 380, 285, 382, 7, 5}},
    {kEye, {240, 132, 3}},
};
const BodyPart kKingTyrannosaurus[] = {  // faces left: larger, spines down the back, brow horns
    {kLimb, {420, 215, 545, 205, 46, 24}},
    {kLimb, {545, 205, 628, 196, 24, 5}},
    {kSpike, {270, 178, 262, 150, 10}},
    {kSpike, {305, 168, 300, 138, 11}},
    {kSpike, {340, 166, 338, 134, 11}},
    {kSpike, {375, 170, 378, 140, 11}},
    {kSpike, {410, 182, 418, 156, 10}},
    {kSpike, {450, 190, 460, 166, 9}},
    {kSpike, {495, 190, 506, 170, 8}},
    {kSpike, {540, 188, 550, 172, 7}},
    {kSpike, {580, 190, 592, 178, 6}},
    {kOval, {300, 272, 40, 55, 10}},
    {kLimb, {295, 308, 275, 355, 19, 12}},
    {kLimb, {275, 355, 285, 378, 11, 9}},
    {kLimb, {285, 382, 240, 384, 9, 6}},
    {kOval, {330, 225, 105, 60, 12}},
    {kLimb, {260, 195, 190, 160, 40, 32}},
    {kSpike, {175, 124, 182, 96, 9}},
    {kSpike, {150, 122, 148, 97, 8}},
    {kQuad, {205, 122, 120, 120, 78, 142, 190, 175}},
    {kQuad, {190, 165, 82, 152, 95, 182, 180, 190}},
    {kLimb, {255, 225, 228, 248, 7, 5}},
    {kLimb, {228, 248, 218, 238, 5, 3}},
    {kOval, {345, 270, 48, 62, -15}},
    {kLimb, {335, 310, 355, 358, 22, 14}},
    {kLimb, {355, 358, 342, 380, 13, 10}},
    {kLimb, {345, 383, 300, 385, 10, 6}},
    {kEye, {165, 134, 5}},
};
const KindBody kBodies[kBriefingArtKinds] = {
    Body(kTyrannosaurus), Body(kStegosaurus),   Body(kTriceratops),        Body(kPteranodon),
    Body(kOviraptor),     Body(kVelociraptor),  Body(kPachycephalosaurus), Body(kAnkylosaurus),
    Body(kApatosaurus),   Body(kParasaurolophus), Body(kKingTyrannosaurus),
};

// A triangle (kite: four corners) from its base centre to its tip.
void Pointed(DdsImage& img, const float* v, bool kite, float grow, uint32_t c) {
  const float dx = v[2] - v[0], dy = v[3] - v[1], len = std::max(1.0f, std::hypot(dx, dy));
  const float nx = -dy / len * v[4], ny = dx / len * v[4];
  if (!kite) {
    const float tri[3][2] = {{v[0] + nx, v[1] + ny}, {v[2], v[3]}, {v[0] - nx, v[1] - ny}};
    Polygon(img, tri, 3, grow, c);
    return;
  }
  const float wx = v[0] + dx * 0.4f, wy = v[1] + dy * 0.4f;
  const float kite_pts[4][2] = {{v[0], v[1]}, {wx + nx, wy + ny}, {v[2], v[3]}, {wx - nx, wy - ny}};
  Polygon(img, kite_pts, 4, grow, c);
}

// The kind's body, widened by grow: drawn as a light rim, then the body.
void Silhouette(DdsImage& img, int kind, float grow, uint32_t c) {
  const KindBody& body = kBodies[kind];
  for (int i = 0; i < body.count; ++i) {
    const float* v = body.parts[i].v;
    switch (body.parts[i].form) {
      case kOval: Oval(img, v[0], v[1], v[2] + grow, v[3] + grow, v[4], c); break;
      case kLimb: Limb(img, v[0], v[1], v[2], v[3], v[4] + grow, v[5] + grow, c); break;
      case kSpike: Pointed(img, v, false, grow, c); break;
      case kPlate: Pointed(img, v, true, grow, c); break;
      case kQuad: {
        const float quad[4][2] = {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}};
        Polygon(img, quad, 4, grow, c);
        break;
      }
      case kEye: break;
    }
  }
}

// The eyes, dark on the filled body.
void Eyes(DdsImage& img, int kind, uint32_t c) {
  const KindBody& body = kBodies[kind];
  for (int i = 0; i < body.count; ++i)
    if (body.parts[i].form == kEye) Disc(img, body.parts[i].v[0], body.parts[i].v[1], body.parts[i].v[2], c);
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
  Eyes(img, kind, 0x101010E0u);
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
  // The panels stand at the bottom corners, down to row 464, where the
  // credit text (from x 268 to 372, y 455) runs between them: each is painted
  // only over its own items, its inner end short of that text.
  const Rect panels[2] = {{4, 360, 258, 72}, {4 + 90, 436, 230, 72}};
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

// The rounds still to count, one cell per weapon kind (shot gun, rifle, bow
// gun) of a 1024 x 512 sheet: a brass case and the weapon's coloured tip
// along the cell. The HUD's sheet holds its own, shorter rounds at these
// places, so the briefing has a sheet of its own.
const Rect kBulletCells[3] = {{145, 254, 90, 18}, {275, 254, 90, 18}, {14, 254, 90, 18}};
const uint32_t kBulletTips[3] = {0xE04020FFu, 0x40C040FFu, 0xC0C0C0FFu};
DdsImage BulletSheet() {
  DdsImage img = MakeDdsImage(1024, 512, 0);
  for (int k = 0; k < 3; ++k) {
    const Rect& c = kBulletCells[k];
    FillRect(img, c.x + 2, c.y + 2, 66, c.h - 4, 0xD8B040FFu);
    FillRect(img, c.x + 2, c.y + 2, 6, c.h - 4, 0x906820FFu);
    FillRect(img, c.x + 68, c.y + 4, c.w - 72, c.h - 8, kBulletTips[k]);
  }
  return img;
}
const char kBulletSheetFile[] = "briefing_bullets.dds";

}  // namespace


std::vector<BriefingArtFile> BriefingArtFiles(int kind) {
  std::vector<BriefingArtFile> files;
  if (kind < 0 || kind >= kBriefingArtKinds) return files;
  const std::string code = kCodes[kind];
  files.push_back({Dir() + "briefing_" + code + ".dds", MainSheet(kind)});
  files.push_back({Dir() + "briefing_" + code + "_back.dds", Background(kind)});
  if (kind == kNameOnOwnSheet) files.push_back({Dir() + "briefing_" + code + "_name.dds", NameSheet(kind)});
  files.push_back({Dir() + kBulletSheetFile, BulletSheet()});  // shared by every kind's list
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
  // The bullets have a sheet of their own; the target icons are the HUD's.
  list.text += "  { \"0\", \"" + Dir() + kBulletSheetFile + "\" },\n";
  list.text += "  { \"100\", \"texture/game/hud_icons.dds\" },\n";
  list.text += "  { \"end\" },\n}\n";
  return list;
}
