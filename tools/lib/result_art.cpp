// The result atlases: each cell painted from a small table of captions,
// boxes and shapes at the rectangle the screens read.
#include "tools/lib/result_art.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "screen/interstitial.h"
#include "screen/result_art_cells.h"
#include "tools/lib/bitmap_font.h"
#include "tools/lib/chunk_writer.h"
#include "tools/lib/dino_models.h"
#include "tools/lib/screen_art.h"

namespace {

// Paints the sheets of the result screens in memory and writes them below a data root, with the
// Lua lists that name them and a scene holding the dinosaur models. WriteResultArt drives it: for
// each atlas number ResultAtlasImage picks a painter, and the finished image is packed as DDS and
// written to the path at the same index of kAtlasFiles. The painters take their rectangles mostly
// from the shared cell tables and draw with a few helpers, which build on Put, FillRect and
// DrawFontText. The atlas number ties together painter, file path and list row, so the three must
// change together. The scene step comes last and needs a scene list already below the root.
constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0x000000FFu, kGold = 0xF0C030FFu;
constexpr uint32_t kPanel = 0x18283CE0u, kFrame = 0xC8D8E8FFu, kRed = 0xE04030FFu, kBlue = 0x3070F0FFu;
// Four bits a channel: a soft alpha ramp painted here in 256 levels keeps at most 16 of them in
// the file.
constexpr int kDdsLayout4444 = 5;  // the uploader's A4R4G4B4 row

// Colours are 0xRRGGBBAA and go into the pixel as the bytes R, G, B, A. The pixel is replaced, not
// blended, so a colour with alpha 0 cuts a hole into what was painted before. Points outside the
// image are dropped, which lets the shape helpers run over its edge.
void Put(DdsImage& img, int x, int y, uint32_t c) {
  if (x < 0 || y < 0 || x >= static_cast<int>(img.width) || y >= static_cast<int>(img.height)) return;
  uint8_t* p = img.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  p[0] = c >> 24, p[1] = c >> 16 & 0xFF, p[2] = c >> 8 & 0xFF, p[3] = c & 0xFF;
}

// The t pixels of thickness grow inward from the rectangle's edge, so a border stays within its
// cell and leaves the middle as it was.
void Border(DdsImage& img, const UVRect& r, uint32_t c, int t = 2) {
  FillRect(img, r.x, r.y, r.w, t, c);
  FillRect(img, r.x, r.y + r.h - t, r.w, t, c);
  FillRect(img, r.x, r.y, t, r.h, c);
  FillRect(img, r.x + r.w - t, r.y, t, r.h, c);
}

// Text centred in the rectangle, as large as fits (cells at most max wide).
void Caption(DdsImage& img, const UVRect& r, const char* text, uint32_t colour, int max = 64) {
  int len = static_cast<int>(strlen(text));
  // Keeps the division by the length below from dividing by zero; Plate relies on it when it is
  // given an empty text for a bare plate.
  if (len == 0) return;
  // "VITAL HIT" in 312 by 52 with max 28: 308 / 9 gives 34, capped to 28; the height 48 is under
  // twice that and stays. The nine cells take 252 pixels, so the text starts 30 pixels in and 2
  // down.
  int cw = (r.w - 4) / len;
  if (cw > max) cw = max;
  int ch = r.h - 4;
  if (ch > cw * 2) ch = cw * 2;
  // A short text in a wide, low cell would otherwise get letters broader than they are tall.
  if (cw > ch) cw = ch;
  DrawFontText(img, r.x + (r.w - cw * len) / 2, r.y + (r.h - ch) / 2, cw, ch, text, colour, kBlack);
}

// Distances are measured from pixel centres, hence the 0.5. With soft set, alpha falls in a
// straight line from the colour's own value at the centre to 0 at the rim: for alpha 255 and
// radius 60, a pixel 30 away gets 127.
void Disc(DdsImage& img, float cx, float cy, float radius, uint32_t c, bool soft = false) {
  for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y)
    for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x) {
      float d = std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy));
      if (d > radius) continue;
      uint32_t a = soft ? static_cast<uint32_t>((c & 0xFF) * (1.0f - d / radius)) : (c & 0xFF);
      Put(img, x, y, (c & 0xFFFFFF00u) | a);
    }
}

// A star of five points in the rectangle.
void Star(DdsImage& img, const UVRect& r, uint32_t fill, bool outline_only) {
  // The size comes from the width alone, less one pixel that leaves room for the black outline; a
  // cell lower than it is wide cuts the star off.
  float cx = r.x + r.w / 2.0f, cy = r.y + r.h / 2.0f, R = r.w / 2.0f - 1, ri = R * 0.45f;
  float px[10], py[10];
  for (int i = 0; i < 10; ++i) {
    // Ten corners, 36 degrees apart, starting straight up because y grows downward. Even corners
    // are the tips, odd ones the notches at 0.45 of the radius.
    float a = (-90.0f + 36.0f * i) * 3.14159265f / 180.0f;
    float rr = i % 2 ? ri : R;
    px[i] = cx + rr * std::cos(a), py[i] = cy + rr * std::sin(a);
  }
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      float fx = x + 0.5f, fy = y + 0.5f;
      bool in = false;
      float edge = 1e9f;
      for (int i = 0, j = 9; i < 10; j = i++) {
        // Even-odd test: each edge crossed by a ray to the right flips the state. The first
        // condition also rules out level edges, so the division never has a zero divisor.
        if ((py[i] > fy) != (py[j] > fy) && fx < (px[j] - px[i]) * (fy - py[i]) / (py[j] - py[i]) + px[i]) in = !in;
        float ex = px[j] - px[i], ey = py[j] - py[i];
        // Projects the pixel onto the edge and clamps to its two ends, which makes the result the
        // distance to the segment and not to the endless line through it.
        float t = ((fx - px[i]) * ex + (fy - py[i]) * ey) / (ex * ex + ey * ey);
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        float dx = px[i] + t * ex - fx, dy = py[i] + t * ey - fy;
        edge = std::fmin(edge, std::sqrt(dx * dx + dy * dy));
      }
      // An outlined star paints only the inside pixels within 1.6 of an edge and leaves the rest
      // as they were. Both kinds get a black rim one pixel wide on the outside.
      if (in && (!outline_only || edge < 1.6f)) Put(img, x, y, fill);
      else if (!in && edge < 1.0f) Put(img, x, y, kBlack);
    }
}

// A band whose alpha falls off toward its top and bottom edges.
void Glow(DdsImage& img, const UVRect& r, uint32_t c) {
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      // Both axes are scaled to -1 to 1, so the fade is an ellipse touching the cell's four sides,
      // and the corners stay untouched. Halfway from the middle to a side, a colour with alpha 160
      // is written with 80.
      float u = 2.0f * x / r.w - 1.0f, v = 2.0f * y / r.h - 1.0f;
      float d = std::sqrt(u * u + v * v);
      if (d >= 1.0f) continue;
      Put(img, r.x + x, r.y + y, (c & 0xFFFFFF00u) | static_cast<uint32_t>((c & 0xFF) * (1.0f - d)));
    }
}

// The fill comes first, since it would cover the frame and the letters. An empty text gives a bare
// plate for the screen to write on.
void Plate(DdsImage& img, const UVRect& r, const char* text, uint32_t colour, uint32_t fill = kPanel) {
  FillRect(img, r.x, r.y, r.w, r.h, fill);
  Border(img, r, kFrame);
  Caption(img, r, text, colour, 40);
}

// A mark centred in the cell, each of its rows laid out evenly about the
// cell's middle column so that it is its own mirror image: 0 a sight's
// cross with its ring, 1 a diamond, 2 a plus.
void FlourishMark(DdsImage& img, const UVRect& r, int mark) {
  // s is half the mark's height, with four pixels left free above and below; a cell under 10
  // pixels high gets no mark at all.
  const int cx = r.x + r.w / 2, cy = r.y + r.h / 2, s = r.h / 2 - 4;
  // A row covers cx - half to cx + half - 1, so the mirror axis lies between columns cx - 1 and
  // cx. Anything added to a mark must keep to that axis.
  auto Row = [&](int y, int half) { FillRect(img, cx - half, y, 2 * half, 1, kWhite); };
  for (int dy = -s; dy < s; ++dy) {
    // Counts rows outward from the middle: dy -1 and 0 both give 0, -s and s - 1 both give s - 1.
    // The upper half thus mirrors the lower one exactly.
    const int y = cy + dy, ay = dy < 0 ? -dy - 1 : dy;
    if (mark == 1) {
      // The diamond narrows by one pixel on each side per row, from 2 * s wide at the middle to 2
      // at its ends.
      Row(y, s - ay);
    } else if (mark == 2) {
      Row(y, ay < 2 ? s : 2);
    } else {
      // Two middle rows reach 6 pixels past the ring on either side; the other rows add the
      // two-pixel upright.
      Row(y, ay < 1 ? s + 6 : 1);                          // the cross
      if (ay >= s - 2) Row(y, s - 4);                       // the ring's top and bottom
      else if (ay >= s - 6) Row(y, s - 2);
      FillRect(img, cx - s, y, 2, 1, kWhite);               // the ring's sides
      FillRect(img, cx + s - 2, y, 2, 1, kWhite);
    }
  }
}

DdsImage DigitsAtlas() {
  DdsImage img = MakeDdsImage(1024, 512);
  // Cells 0 to 9 are the white digits and 10 to 19 the same digits in gold: cell 13 is a gold 3.
  // The one-pixel inset keeps each glyph off its cell's edge.
  for (int i = 0; i < 20; ++i) {
    char t[2] = {static_cast<char>('0' + i % 10), 0};
    const UVRect& r = kResultCellsDigits[i];
    DrawFontText(img, r.x + 1, r.y + 1, r.w - 2, r.h - 2, t, i < 10 ? kWhite : kGold, kBlack);
  }
  const char* labels[] = {"WEIGHT", "DISTANCE", "VITAL", "RARE", "STAGE", "TOTAL", "SHOOT TO SKIP", "PTS"};
  // The eight label cells must follow one another from kCellLabelWeight in the order of the table
  // above.
  for (int i = 0; i < 8; ++i) Caption(img, kResultCellsDigits[kCellLabelWeight + i], labels[i], kWhite, 24);
  // The stage title's closing plate (a gold wedge) and the king's title.
  const UVRect& trail = kResultCellsDigits[kCellTitleTrail];
  for (int y = 0; y < trail.h; ++y) {
    // The width shrinks in step with the distance from the middle row. For a cell 100 by 40, row 0
    // gives 0 and is drawn 4 wide, row 10 gives 50, row 20 the full 100 and row 30 again 50. The
    // cell must be at least two rows high, or half is 0.
    int half = trail.h / 2, w = trail.w - trail.w * (y < half ? half - y : y - half) / half;
    FillRect(img, trail.x, trail.y + y, w < 4 ? 4 : w, 1, kGold);
  }
  Plate(img, kResultCellsDigits[kCellTitleKing], "KING", kGold, 0x802020E0u);
  const char* species[11] = {"TYRANNOSAURUS", "STEGOSAURUS",  "TRICERATOPS", "PTERANODON",
                             "OVIRAPTOR",     "VELOCIRAPTOR", "PACHYCEPHALO", "ANKYLOSAURUS",
                             "APATOSAURUS",   "PARASAUROLOPHUS", "KING TYRANNOSAURUS"};
  for (int i = 0; i < 11; ++i) Plate(img, kResultCellsDigits[kCellSpeciesName0 + i], species[i], i == 10 ? kGold : kWhite);
  // The kill flourish's labels and icon. The flourish on the right of the
  // screen draws its label mirrored, so a label is a mark that reads the
  // same both ways, not a word: a sight's cross for a vital kill, a diamond
  // for a rare one, a plus for a bonus.
  for (int i = 0; i < 4; ++i) {
    const UVRect& r = kFlourishLabelCells[i];
    FillRect(img, r.x, r.y, r.w, r.h, 0x802020E0u);
    Border(img, r, kGold);
    // Labels 0 and 1 share the sight's cross, label 2 gets the diamond (mark 1) and label 3 the
    // plus (mark 2).
    FlourishMark(img, r, i < 2 ? 0 : i - 1);
  }
  FillRect(img, kFlourishIconCell.x, kFlourishIconCell.y, kFlourishIconCell.w, kFlourishIconCell.h, kGold);
  Caption(img, kFlourishIconCell, "!", kBlack, 20);
  return img;
}

// The kill flourish's band, panel and glow (texture 100 of the result list).
DdsImage FlourishSheet() {
  DdsImage img = MakeDdsImage(1024, 512);
  FillRect(img, kFlourishPanelCell.x, kFlourishPanelCell.y, kFlourishPanelCell.w, kFlourishPanelCell.h, 0xFFFFFFE0u);
  Border(img, kFlourishPanelCell, kGold, 4);
  // This rectangle is written out in sheet coordinates, so the text does not follow when
  // kFlourishPanelCell moves. It has to come after the panel's fill.
  Caption(img, {640, 452, 312, 52}, "VITAL HIT", kRed, 28);
  Glow(img, kFlourishGlowCell, 0xFFFFFFA0u);
  FillRect(img, kFlourishBandCell.x, kFlourishBandCell.y, kFlourishBandCell.w, kFlourishBandCell.h, kWhite);
  return img;
}

// Draws only the outline, with the first corner straight up. Each side is walked in 200 steps; at
// radius 133 a side is about 156 pixels long, so the steps stay under a pixel and leave no gaps.
// Beyond a radius of about 170 they would exceed one pixel. The second Put makes the line two
// pixels wide.
void Pentagon(DdsImage& img, float cx, float cy, float radius, uint32_t c) {
  for (int i = 0; i < 5; ++i) {
    float a0 = (72.0f * i - 90) * 3.14159265f / 180, a1 = (72.0f * (i + 1) - 90) * 3.14159265f / 180;
    for (int s = 0; s <= 200; ++s) {
      float t = s / 200.0f;
      float x = cx + radius * ((1 - t) * std::cos(a0) + t * std::cos(a1));
      float y = cy + radius * ((1 - t) * std::sin(a0) + t * std::sin(a1));
      Put(img, static_cast<int>(x), static_cast<int>(y), c);
      Put(img, static_cast<int>(x) + 1, static_cast<int>(y), c);
    }
  }
}

DdsImage PanelsAtlas() {
  DdsImage img = MakeDdsImage(1024, 1024);
  Plate(img, kResultCellsPanels[kCellStagePanel], "", kWhite);
  // This heading and the TOTAL one below are placed by fixed sheet positions, not from their
  // panels' cells, and must be moved by hand with them.
  DrawFontText(img, 8, 6, 10, 14, "STAGE", kGold, kBlack);
  Plate(img, kResultCellsPanels[kCellTotalPanel], "", kWhite);
  DrawFontText(img, 8, 64 + 6, 10, 14, "TOTAL", kGold, kBlack);
  const UVRect& s = kResultCellsPanels[kCellSummaryFrame];
  FillRect(img, s.x, s.y, s.w, s.h, 0x10182880u);
  Border(img, s, kFrame, 3);
  const UVRect& c = kResultCellsPanels[kCellChartFrame];
  // The chart's centre within its cell. With the outer radius of 133, the top corner lies 2 pixels
  // below the cell's top and the sides reach about 126 pixels out, inside the 130 available.
  float cx = c.x + 130.0f, cy = c.y + 135.0f;
  for (float rad : {133.0f, 71.25f}) Pentagon(img, cx, cy, rad, rad > 100 ? kFrame : 0x8090A0FFu);
  for (int i = 0; i < 5; ++i) {
    // The same angles as the pentagon's corners, so each spoke runs out to a corner; starting at
    // 10 leaves the centre open.
    float a = (72.0f * i - 90) * 3.14159265f / 180;
    for (int t = 10; t < 133; ++t) Put(img, static_cast<int>(cx + t * std::cos(a)), static_cast<int>(cy + t * std::sin(a)), 0x8090A0FFu);
  }
  const char* axes[] = {"HIT", "KILL", "TIME", "RANGE", "VITAL"};
  // The labels left of the chart stand out past the summary frame; in
  // two-player play the second player's would reach the first player's
  // frame, so their letters keep to the cell's right side.
  const int kLeftLabelInset = 10;
  for (int i = 0; i < 5; ++i) {
    UVRect r = kResultCellsPanels[kCellAxisHit + i];
    // Axes 3 and 4 are the two on the left, as the corners run clockwise from the top. Moving x
    // and shrinking w by the same 10 keeps the right edge in place; r is a copy, so the shared
    // table is not changed.
    if (i >= 3) r.x += kLeftLabelInset, r.w -= kLeftLabelInset;
    Caption(img, r, axes[i], kWhite, 16);
  }
  const UVRect& band = kResultCellsPanels[kCellTopBand];
  // Each row adds 1 to red and 1 to green and leaves blue and alpha alone: row 16 is 0x304C60FF.
  // Green starts at 0x3C, so a band of more than 196 rows would carry over into red.
  for (int y = 0; y < band.h; ++y) FillRect(img, band.x, band.y + y, band.w, 1, 0x203C60FFu + static_cast<uint32_t>(y) * 0x01010000u);
  // Painted after the gradient because it replaces the band's last four rows.
  FillRect(img, band.x, band.y + band.h - 4, band.w, 4, kGold);
  Plate(img, kResultCellsPanels[kCellGameOverHeading], "GAME OVER", kWhite);
  Caption(img, kResultCellsPanels[kCellTitleHeading], "YOUR TITLE", kGold, 20);
  Caption(img, kResultCellsPanels[kCellPlayer1], "1P", kRed, 20);
  Caption(img, kResultCellsPanels[kCellPlayer2], "2P", kBlue, 20);
  const UVRect& d = kResultCellsPanels[kCellDivider];
  FillRect(img, d.x, d.y, d.w, d.h, kGold);
  // The screen frame: a clear middle inside a light rim with a gold inner
  // line (both doubled on screen).
  const UVRect& f = kResultCellsPanels[kCellScreenFrame];
  Border(img, f, kFrame, 4);
  // Starts 4 pixels in, exactly where the rim above ends, so the two lines touch without
  // overlapping.
  Border(img, {f.x + 4, f.y + 4, f.w - 8, f.h - 8}, kGold, 1);
  return img;
}

DdsImage TieAtlas() {
  DdsImage img = MakeDdsImage(512, 256);
  Plate(img, kResultCellsTie[kCellTie], "DRAW", kGold);
  Caption(img, kResultCellsTie[kCellPromptSkip], "SHOOT TO SKIP", kWhite, 22);
  // The touch monitor's prompt sits in the top band just above the summary
  // frame (13 pixels above the chart's top label): its letters keep to the
  // top 20 rows of the cell.
  UVRect touch = kResultCellsTie[kCellPromptTouch];
  // Shortens a copy of the cell. Caption then has 16 rows for the letters and holds their width to
  // 16 as well, so the limit of 22 is not reached here.
  touch.h = 20;
  Caption(img, touch, "TOUCH TO SKIP", kWhite, 22);
  // Kill marks: a ring, a red cross-hair for a vital hit, a gold star for a
  // rare kill, and a soft glow.
  const UVRect& burst = kResultCellsTie[kCellMarkBurst];
  for (int y = 0; y < burst.h; ++y)
    for (int x = 0; x < burst.w; ++x) {
      float d = std::sqrt((x + 0.5f - burst.w / 2.0f) * (x + 0.5f - burst.w / 2.0f) +
                          (y + 0.5f - burst.h / 2.0f) * (y + 0.5f - burst.h / 2.0f));
      // A ring 8 pixels thick about the cell's middle. The loop stays inside the cell, so a cell
      // less than 92 pixels across would cut it off.
      if (d > 38 && d < 46) Put(img, burst.x + x, burst.y + y, 0xFFE060FFu);
    }
  const UVRect& vital = kResultCellsTie[kCellMarkVital];
  float vx = vital.x + vital.w / 2.0f, vy = vital.y + vital.h / 2.0f;
  Disc(img, vx, vy, 30, kRed);
  // Writes fully clear pixels over the red disc, leaving a ring 6 pixels thick. The dot and the
  // hairs must come after it, or it would erase them.
  Disc(img, vx, vy, 24, 0x00000000u);
  Disc(img, vx, vy, 8, kRed);
  // The hairs cover pixels 30 to 33, which is the middle of a 64-pixel cell; the discs above
  // follow the cell's actual size instead.
  FillRect(img, vital.x + 30, vital.y, 4, vital.h, kRed);
  FillRect(img, vital.x, vital.y + 30, vital.w, 4, kRed);
  Star(img, kResultCellsTie[kCellMarkRare], kGold, false);
  const UVRect& glow = kResultCellsTie[kCellMarkGlow];
  Disc(img, glow.x + glow.w / 2.0f, glow.y + glow.h / 2.0f, glow.w / 2.0f - 1, 0xFFFFC0FFu, true);
  return img;
}

DdsImage PlatesAtlas() {
  DdsImage img = MakeDdsImage(512, 1024);
  Plate(img, kResultCellsPlates[kCellPlateText], "", kWhite);
  Glow(img, kResultCellsPlates[kCellPlateHighlight], 0xFFFFFFC0u);
  Glow(img, kResultCellsPlates[kCellPlateGlow], 0xFFE080FFu);
  Star(img, kResultCellsPlates[kCellStarFull], kGold, false);
  // The same shape as the full star but only its grey outline, so the inside keeps what the sheet
  // had there.
  Star(img, kResultCellsPlates[kCellStarEmpty], 0x808080FFu, true);
  Plate(img, kResultCellsPlates[kCellPlateTag], "NEW", kGold, 0x803020E0u);
  Border(img, kResultCellsPlates[kCellPlateFrame], kFrame, 3);
  return img;
}

DdsImage MainAtlas() {
  DdsImage img = MakeDdsImage(1024, 1024);
  const char* grades[] = {"A", "B", "C", "D", "F"};
  const uint32_t grade_colour[] = {0xFFD040FFu, 0x60E060FFu, 0x60A0FFFFu, 0xC080FFFFu, 0xE04040FFu};
  // Names, colours and the cells from kCellGradeA on run in parallel; the grades go from D
  // straight to F.
  for (int i = 0; i < 5; ++i) {
    const UVRect& r = kResultCellsMain[kCellGradeA + i];
    Caption(img, r, grades[i], grade_colour[i], 56);
  }
  Caption(img, kResultCellsMain[kCellSignPlus], "+", kWhite, 40);
  Caption(img, kResultCellsMain[kCellSignMinus], "-", kWhite, 40);
  Glow(img, kResultCellsMain[kCellShineRays], 0xFFF0A0FFu);
  Glow(img, kResultCellsMain[kCellShineGlow], 0xFFFFFFFFu);
  const UVRect& spark = kResultCellsMain[kCellShineSpark];
  // The fixed 64 is the centre of a 128-pixel cell, in which radius 60 leaves a margin of 4.
  Disc(img, spark.x + 64.0f, spark.y + 64.0f, 60, 0xFFFFFFFFu, true);
  Plate(img, kResultCellsMain[kCellWinner], "WINNER", kGold);
  Caption(img, kResultCellsMain[kCellWinner1P], "1P", kRed, 40);
  Caption(img, kResultCellsMain[kCellWinner2P], "2P", kBlue, 40);
  Star(img, kResultCellsMain[kCellWinnerBurst], 0xFFE060C0u, false);
  const UVRect& ribbon = kResultCellsMain[kCellWinnerRibbon];
  // The stripe covers rows 16 to 47, the middle half of a cell 64 high.
  FillRect(img, ribbon.x, ribbon.y + 16, ribbon.w, 32, kRed);
  Plate(img, kResultCellsMain[kCellBonusStage], "BONUS STAGE", kGold);
  Caption(img, kResultCellsMain[kCellBonusMark], "!", kGold, 48);
  Glow(img, kResultCellsMain[kCellBonusGlow], 0xFFFFFFFFu);
  Caption(img, kResultCellsMain[kCellBonusReady], "GET READY", kWhite, 40);
  Plate(img, kResultCellsMain[kCellNextStage], "NEXT STAGE", kWhite);
  Caption(img, kResultCellsMain[kCellChoose], "CHOOSE ONE", kGold, 24);
  Caption(img, kResultCellsMain[kCellFinal], "FINAL STAGE", kRed, 24);
  Plate(img, kResultCellsMain[kCellComplete], "COMPLETE", kGold);
  Plate(img, kResultCellsMain[kCellAllClear], "ALL CLEAR", kGold);
  return img;
}

// The stage cards show each stage as the stage select does: its picture,
// and its name plate along the picture's foot (248 wide like the select's,
// so the name reads letter for letter the same).
DdsImage PicturesAtlas() {
  DdsImage img = MakeDdsImage(1024, 1024);
  constexpr int kPlateWidth = 248, kPlateHeight = 30, kFinalStage = 12;
  for (int i = 0; i < kResultPictureCount; ++i) {
    const UVRect& r = kResultCellsPictures[i];
    // A cell's index is its stage number, except for the final picture's cell, which shows stage
    // 12.
    const int stage = i == kCellFinalPicture ? kFinalStage : i;
    PaintStagePicture(img, r.x, r.y, r.w, r.h, stage);
    // Painted over the picture, centred, its top 34 rows above the foot so that 4 rows of picture
    // show below it. kPlateHeight only places the plate and is not passed on, so it must match the
    // height that PaintStageNamePlate draws.
    PaintStageNamePlate(img, r.x + (r.w - kPlateWidth) / 2, r.y + r.h - kPlateHeight - 4, kPlateWidth, stage);
  }
  return img;
}

DdsImage IconsAtlas() {
  DdsImage img = MakeDdsImage(1024, 256);
  const char* names[kResultIconSpecies] = {"T", "S", "TR", "PT", "OV", "VE", "PA", "AN", "AP", "PR", "K"};
  const uint32_t colours[kResultIconSpecies] = {0xB04030FFu, 0x70A040FFu, 0xA08040FFu, 0x8070C0FFu,
                                                0xC0A060FFu, 0x50A0A0FFu, 0x907060FFu, 0x607050FFu,
                                                0x7090B0FFu, 0xB07090FFu, 0xE0C040FFu};
  for (int i = 0; i < kResultIconCount; ++i) {
    UVRect r = ResultIconCell(i);
    // The icons run through the species once plain and then again with a gold border: with 11
    // species, icon 12 is "S" in its bordered form.
    int k = i % kResultIconSpecies;
    // The disc's centre at 40, 32 is also the middle of the 56 by 40 caption box that starts at
    // 12, 12; move both together.
    Disc(img, r.x + 40.0f, r.y + 32.0f, 28, colours[k]);
    Caption(img, {r.x + 12, r.y + 12, 56, 40}, names[k], kWhite, 24);
    if (i >= kResultIconSpecies) Border(img, r, kGold, 3);
  }
  return img;
}

DdsImage TitlesAtlas() {
  DdsImage img = MakeDdsImage(256, 512);
  const char* titles[kResultTitleCells] = {"TopSpeeder", "Assassin",  "SharpShooter", "Marksman",         "Hawkeye",
                                           "Revenant",   "BulletSaver", "Adventurer", "OstralinConqueror"};
  // The letter size depends on each title's length: the last one has 17 letters, so even a cell as
  // wide as the whole sheet would give it 252 / 17 = 14 pixels a letter, not 16.
  for (int i = 0; i < kResultTitleCells; ++i) Caption(img, ResultTitleCell(i), titles[i], kGold, 16);
  return img;
}

// Indexed by atlas number, in the order ResultAtlasImage expects. The titles stand last, at index
// kResultAtlasCount, so that a list of kResultAtlasCount rows leaves them out.
const char* const kAtlasFiles[kResultAtlasCount + 1] = {
    "texture/result/digits.dds", "texture/result/panels.dds",   "texture/result/tie.dds",
    "texture/result/plates.dds", "texture/result/notices.dds",  "texture/result/stages.dds",
    "texture/result/icons.dds",  "texture/result/titles.dds",
};

// Kept out of the table above because its texture number is kResultFlourishSheet and does not
// follow on from the atlases.
const char* const kFlourishFile = "texture/result/flourish.dds";

// Gives the first count atlases their index as texture number, then adds the flourish sheet and
// the closing "end" row. count may be at most kResultAtlasCount + 1, the size of kAtlasFiles.
bool WriteList(const std::string& root, const char* name, int count) {
  std::string s = std::string("-- Texture numbers of lua/texture/") + name + ".lua: the result atlases.\n\ntexture_list = {\n";
  for (int i = 0; i < count; ++i) s += "  { \"" + std::to_string(i) + "\", \"" + kAtlasFiles[i] + "\" },\n";
  s += "  { \"" + std::to_string(kResultFlourishSheet) + "\", \"" + kFlourishFile + "\" },\n";
  s += "  { \"end\" },\n}\n";
  return WriteFileBytes(root + "lua/texture/" + name + ".lua", std::vector<uint8_t>(s.begin(), s.end()));
}

bool WriteText(const std::string& path, const std::string& text) {
  return WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The "result" scene: every species model the stage result flies in, with
// the idle motion it shows, under a plain light; added to the scene list.
bool WriteResultScene(const std::string& root) {
  // Filled completely before the search below takes pointers into it; adding to it later could
  // move the elements and leave those pointers dangling.
  std::vector<DinoModelFile> all;
  for (int kind = 0; kind < 10; ++kind)
    for (DinoModelFile& f : DinoModels(kind)) all.push_back(std::move(f));
  const std::string dir = "lua/scene/result/";
  std::string models = "model_list = {\n", motions = "motion_list = {\n";
  for (const InterstitialSpeciesRow& row : kInterstitialSpecies) {
    const DinoModelFile* model = nullptr;
    for (const DinoModelFile& f : all)
      if (f.name == row.model) model = &f;
    // One missing model fails the whole scene, before any of its files is written.
    if (model == nullptr) {
      fprintf(stderr, "gen_result_art: no dinosaur model %s\n", row.model);
      return false;
    }
    models += "  { \"" + model->name + "\", \"" + model->modelPath + "\", \"" + model->namePath + "\" },\n";
    const std::string motion = std::string("  { \"") + row.motion + "\"";
    // Species may share a motion, which is listed once. The search text includes the closing
    // quote, so a name that merely begins like a listed one still gets its own row.
    if (motions.find(motion) == std::string::npos) motions += motion + ", \"" + DinoMotionPath(row.motion) + "\" },\n";
  }
  const std::string light =
      "-- Lighting of the stage result's models.\n\n"
      "worldAmbient_col = { 0.5, 0.5, 0.5, 0.0 }\n"
      "world0_dir = { -0.4, -0.6, -0.7 }\nworld0_col = { 0.9, 0.85, 0.8, 1.0 }\n"
      "world1_dir = { 0.6, 0.2, -0.5 }\nworld1_col = { 0.3, 0.35, 0.45, 1.0 }\n"
      "objectAmbient_col = { 0.5, 0.5, 0.5, 0.0 }\n"
      "object0_dir = { -0.4, -0.6, -0.7 }\nobject0_col = { 0.9, 0.85, 0.8, 1.0 }\n"
      "object1_dir = { 0.6, 0.2, -0.5 }\nobject1_col = { 0.3, 0.35, 0.45, 1.0 }\n";
  std::string fog;
  for (int f = 1; f <= 5; ++f) fog += "fog" + std::to_string(f) + " = { 1000.0, 2000.0, 0.0, 0.0, 0.0 }\n";
  // A list that cannot be opened reads as empty text, so it fails at the end-row check below.
  std::ifstream in(root + "lua/scene/scene_list.lua");
  std::stringstream list;
  list << in.rdbuf();
  std::string scenes = list.str();
  size_t end = scenes.find("  \"scene_end\"");
  if (end == std::string::npos) {
    fprintf(stderr, "gen_result_art: the scene list has no end row\n");
    return false;
  }
  // The new row goes in front of the end row, which must stay last.
  scenes.insert(end, "  \"result\",\n");
  // The chain stops at the first write that fails. The scene list comes last, so the scene is
  // entered there only once its own files are written.
  return WriteText(root + dir + "light_param.lua", light + fog) &&
         WriteText(root + dir + "model_list.lua", models + "  { \"MDL_END\" },\n}\n") &&
         WriteText(root + dir + "motion_file.lua", motions + "  { \"MOT_END\" },\n}\n") &&
         WriteText(root + dir + "motion_list.lua", "motion_list = { \"" + dir + "motion_file.lua\", \"dummy\" }\n") &&
         WriteText(root + dir + "mate_motion_list.lua", "motion_list = {\n  { \"MOT_END\" },\n}\n") &&
         WriteText(root + dir + "colision_file.lua", "colision_list = {\n  { \"COLISION_END\" },\n}\n") &&
         WriteText(root + "lua/scene/scene_list.lua", scenes);
}

}  // namespace

// Paints the sheet anew on each call. A number without a painter yields an empty image.
DdsImage ResultAtlasImage(int atlas) {
  switch (atlas) {
    case kAtlasDigits: return DigitsAtlas();
    case kAtlasPanels: return PanelsAtlas();
    case kAtlasTie: return TieAtlas();
    case kAtlasPlates: return PlatesAtlas();
    case kAtlasResult: return MainAtlas();
    case kAtlasStagePictures: return PicturesAtlas();
    case kAtlasIcons: return IconsAtlas();
    case kAtlasTitles: return TitlesAtlas();
    default: return DdsImage{};
  }
}

// root is put directly in front of the relative paths, so it must end with a slash unless it is
// empty. The first failure ends the run and leaves the files written so far in place.
bool WriteResultArt(const std::string& root) {
  // Runs up to and including kResultAtlasCount, because the titles sheet sits at that index.
  for (int i = 0; i <= kResultAtlasCount; ++i) {
    if (!WriteFileBytes(root + kAtlasFiles[i], WriteDdsPlain(ResultAtlasImage(i), kDdsLayout4444))) return false;
  }
  if (!WriteFileBytes(root + kFlourishFile, WriteDdsPlain(FlourishSheet(), kDdsLayout4444))) return false;
  // The result list serves the stage and bonus results; the game end's adds
  // the titles.
  return WriteList(root, "texture_list_result", kResultAtlasCount) &&
         WriteList(root, "texture_list_game_end", kResultAtlasCount + 1) && WriteResultScene(root);
}
