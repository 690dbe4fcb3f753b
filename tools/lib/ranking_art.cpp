// Ranking and staff roll art drawn from small tables of cells and texts.
#include "tools/lib/ranking_art.h"

#include <algorithm>
#include <cstring>

#include "tools/lib/bitmap_font.h"

namespace {

struct Rect {
  int x, y, w, h;
};

constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0x000000FFu, kGold = 0xF0C840FFu;
constexpr uint32_t kPanelToday = 0x102848E0u, kPanelAllTime = 0x301838E0u;
constexpr uint32_t kStripeDark = 0x00000040u;
constexpr uint32_t kTitlePlate = 0x081020A8u;

void Frame(DdsImage& img, const Rect& r, uint32_t c, int t) {
  FillRect(img, r.x, r.y, r.w, t, c);
  FillRect(img, r.x, r.y + r.h - t, r.w, t, c);
  FillRect(img, r.x, r.y, t, r.h, c);
  FillRect(img, r.x + r.w - t, r.y, t, r.h, c);
}

// Text centred in r, cells as large as fit (at most max wide, twice as tall).
void Caption(DdsImage& img, const Rect& r, const char* text, uint32_t colour, int max = 32) {
  int len = static_cast<int>(strlen(text));
  int cw = len ? (r.w - 2) / len : r.w;
  if (cw > max) cw = max;
  int ch = r.h - 2;
  if (ch > cw * 2) ch = cw * 2;
  DrawFontText(img, r.x + (r.w - cw * len) / 2, r.y + (r.h - ch) / 2, cw, ch, text, colour, kBlack);
}

// A table panel: a frame, a darker stripe every other row, and its name.
void Panel(DdsImage& img, const Rect& r, uint32_t fill, const char* name) {
  FillRect(img, r.x, r.y, r.w, r.h, fill);
  for (int row = 0; row < 10; row += 2) FillRect(img, r.x + 3, r.y + 32 + 32 * row, r.w - 6, 32, kStripeDark);
  FillRect(img, r.x + 3, r.y + 30, r.w - 6, 2, kGold);
  FillRect(img, r.x + 3, r.y + 352, r.w - 6, 2, kGold);
  Frame(img, r, kGold, 3);
  Caption(img, {r.x + 214, r.y + 6, 250, 22}, name, kGold, 14);
}

// A marker band: diagonal stripes of period 40 along the whole sheet width,
// so that any 600-wide window starting at 4 to 204 shows the same pattern.
void Band(DdsImage& img, int y, uint32_t colour) {
  for (int py = 0; py < 32; ++py)
    for (int px = 0; px < 1016; ++px) {
      bool stripe = ((px + py) % 40) < 20;
      uint32_t c = stripe ? colour : (colour & 0xFFFFFF00u) | 0x50u;
      if (py < 2 || py > 29) c = colour | 0xFFu;
      uint8_t* p = img.At(static_cast<uint32_t>(4 + px), static_cast<uint32_t>(y + py));
      p[0] = c >> 24, p[1] = c >> 16 & 0xFF, p[2] = c >> 8 & 0xFF, p[3] = c & 0xFF;
    }
}

const char* const kRankNames[20] = {"1ST",  "2ND",  "3RD",  "4TH",  "5TH",  "6TH",  "7TH",
                                    "8TH",  "9TH",  "10TH", "11TH", "12TH", "13TH", "14TH",
                                    "15TH", "16TH", "17TH", "18TH", "19TH", "20TH"};
const char* const kLabels[4] = {"RANK", "NAME", "GRADE", "SCORE"};

DdsImage RankingSheet() {
  DdsImage img = MakeDdsImage(1024, 1024, 0);
  Caption(img, {4, 4, 556, 48}, "RANKING", kWhite, 60);
  Panel(img, {4, 56, 600, 384}, kPanelAllTime, "ALL TIME");
  Panel(img, {4, 444, 600, 384}, kPanelToday, "TODAY");
  for (int k = 0; k < 20; ++k) Caption(img, {608, 4 + 32 * k, 56, 24}, kRankNames[k], k < 3 ? kGold : kWhite, 14);
  // A title stands over a row whose stripe lets the light background
  // through: a dark plate just behind its letters keeps them apart from it
  // and leaves the rest of the row (a player's band) as it is.
  for (int k = 0; k < 9; ++k) {
    const Rect cell = {672, 4 + 32 * k, 264, 24};
    const int len = static_cast<int>(strlen(kRankingTitleNames[k]));
    const int cw = len ? std::min((cell.w - 2) / len, 14) : 0;
    FillRect(img, cell.x + (cell.w - cw * len) / 2 - 4, cell.y, cw * len + 8, cell.h, kTitlePlate);
    Caption(img, cell, kRankingTitleNames[k], 0xA0E0FFFFu, 14);
  }
  Caption(img, {672, 288, 184, 20}, "TOUCH: OTHER TABLE", 0xC0C0C0FFu, 10);
  Caption(img, {940, 4, 28, 24}, "PT", kGold, 12);
  for (int k = 0; k < 4; ++k) Caption(img, {940, 36 + 24 * k, 80, 20}, kLabels[k], kGold, 12);
  Band(img, 908, 0xE03030B0u);  // player 1 red
  Band(img, 948, 0x3070F0B0u);  // player 2 blue
  return img;
}

const int kSpriteY[12] = {68, 4, 36, 100, 132, 196, 228, 260, 292, 356, 388, 452};
const uint32_t kSpriteColours[12] = {0,           0x40A040FFu, 0xC08030FFu, 0x4080C0FFu,
                                     0xA050A0FFu, 0xC0A030FFu, 0x30A0A0FFu, 0xA04040FFu,
                                     0x8080C0FFu, 0x60A060FFu, 0xB07040FFu, 0x5070B0FFu};

// White letters on a coloured bar: the roll tints them with its row colour.
DdsImage SpriteSheet() {
  DdsImage img = MakeDdsImage(1024, 1024, 0);
  for (int k = 1; k < 12; ++k) {
    Rect r = {4, kSpriteY[k], 504, 28};
    FillRect(img, r.x, r.y + 24, r.w, 2, kSpriteColours[k]);
    Caption(img, {r.x, r.y, r.w, 24}, kStaffRollSpriteNames[k], kWhite, 20);
  }
  return img;
}

// The closing picture: a dinosaur footprint under the project's name.
DdsImage ClosingPicture() {
  DdsImage img = MakeDdsImage(512, 512, 0xF8F4E8FFu);
  const uint32_t ink = 0x6A4A2AFFu;
  auto disc = [&](int cx, int cy, int r) {
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && x >= 0 && y >= 0 && x < 512 && y < 512) {
          uint8_t* p = img.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
          p[0] = ink >> 24, p[1] = ink >> 16 & 0xFF, p[2] = ink >> 8 & 0xFF, p[3] = 0xFF;
        }
  };
  disc(256, 250, 60);
  for (int t = 0; t < 3; ++t) {
    int tx = 256 + (t - 1) * 70, ty = t == 1 ? 130 : 160;
    for (int s = 0; s < 5; ++s) disc(256 + (tx - 256) * s / 4, 220 + (ty - 220) * s / 4, 22 - 3 * s);
  }
  Caption(img, {56, 340, 400, 64}, "DINO", ink, 64);
  Caption(img, {56, 410, 400, 28}, "THANK YOU FOR PLAYING", ink, 18);
  return img;
}

}  // namespace

const char* const kRankingTitleNames[9] = {"SWIFT HUNTER", "BIG GAME HUNTER", "DEAD EYE",    "SHARPSHOOTER",
                                           "TRACKER",      "PEACEKEEPER",     "STEADY HAND", "RANGER",
                                           "DINO MASTER"};

const char* const kStaffRollSpriteNames[12] = {"",         "DINO",          "PROGRAM",   "GAME DESIGN",
                                               "ART",      "SOUND",         "DINOSAURS", "STAGES",
                                               "TESTING",  "SPECIAL THANKS", "PRODUCER", "THE END"};

std::vector<RankingArtFile> RankingArtFiles() {
  const std::string ranking = "lua/texture/texture_list_ranking.lua";
  const std::string roll = "lua/texture/texture_list_staff_roll.lua";
  return {{0, "texture/screen/ranking_sheet.dds", RankingSheet(), ranking},
          {5000, "texture/screen/staff_roll_picture.dds", ClosingPicture(), roll},
          {5001, "texture/screen/staff_roll_sprites.dds", SpriteSheet(), roll}};
}
