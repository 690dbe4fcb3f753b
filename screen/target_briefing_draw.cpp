// The target briefing's drawing from the sheets of the main target's
// texture list, and the loading of those sheets.
#include <cmath>

#include "effect/overlay_links.h"
#include "effect/target_marker.h"
#include "framework/task.h"
#include "render/dds_texture.h"
#include "render/draw2d.h"
#include "render/scene_render.h"
#include "render/texture_list.h"
#include "screen/target_briefing.h"

namespace {

// The sheets by their place in TargetBriefingScreen::sheet.
enum SheetIndex { kSheetMain = 0, kSheetBackground, kSheetName9, kSheetBullets, kSheetIcons, kSheetCount };
struct SheetDesc {
  uint32_t number;
  float width, height;
};
const SheetDesc kSheets[kSheetCount] = {
    {5000, 512, 512}, {5001, 1024, 512}, {5002, 512, 64}, {0, 1024, 512}, {100, 1024, 512}};

// Cells {x, y, w, h} of the sheets.
const int kNameY[kBriefingKindCount] = {4, 44, 124, 204, 4, 4, 4, 84, 164, 4, 244};
enum { kNameKindOnSheet2 = 9 };
const UVRect kBackgroundCell = {0, 0, 640, 480};
const UVRect kHeadingCell = {404, 412, 104, 28};
const UVRect kPanelCell[2] = {{4, 360, 320, 72}, {4, 436, 320, 72}};
const UVRect kPlayerLabelCell[2] = {{384, 4, 120, 32}, {384, 40, 120, 32}};
const UVRect kReserveLabelCell = {384, 76, 120, 32};
const UVRect kBulletCell[3] = {{145, 254, 90, 18}, {275, 254, 90, 18}, {14, 254, 90, 18}};
const int kIconCellX[kBriefingKindCount] = {224, 92, 180, 136, 268, 312, 400, 4, 48, 356, 444};
const UVRect kIconPanelCell = {4, 288, 372, 68}, kIconLabelCell = {404, 444, 104, 28};

// Panel points per player: panel, player label, reserve label, tens, units.
const float kPanelPoints[2][5][2] = {
    {{0, 392}, {16, 398}, {16, 427}, {136, 405}, {172, 406}},
    {{320, 392}, {424, 398}, {424, 427}, {546, 405}, {582, 406}},
};
const float kBulletOrigin[2][2] = {{30, 150}, {387, 150}};

UVRect DigitCell(int d) {
  return d < 5 ? UVRect{412, 112 + 60 * d, 44, 56} : UVRect{460, 112 + 60 * (d - 5), 44, 56};
}

uint32_t White(float alpha) { return 0xFFFFFF00u | static_cast<uint32_t>(std::lround(alpha * 255.0f)); }

uint32_t SheetName(const TargetBriefingScreen* w, int sheet) {
  return w->sheet[sheet] != 0 ? w->sheet[sheet] : GetSceneTexture(kSheets[sheet].number);
}

// A cell of a sheet in a w x h rectangle centred on (x, y), turned by degrees.
void Cell(const TargetBriefingScreen* work, int sheet, const UVRect& cell, float x, float y, float w, float h,
          float degrees, uint32_t colour) {
  float uv[8], points[8];
  MakeQuadUV(uv, cell, kSheets[sheet].width, kSheets[sheet].height);
  // MakeQuadUV gives TL, TR, BL, BR; the point form takes TL, TR, BR, BL.
  const float ordered[8] = {uv[0], uv[1], uv[2], uv[3], uv[6], uv[7], uv[4], uv[5]};
  RotatedRectCorners(points, x, y, w, h, degrees);
  DrawTexNameQuadPoints(points, ordered, SheetName(work, sheet), colour);
}

// The cell at its own size with its top-left corner at (x, y).
void CellAt(const TargetBriefingScreen* work, int sheet, const UVRect& cell, float x, float y, uint32_t colour) {
  Cell(work, sheet, cell, x + cell.w / 2.0f, y + cell.h / 2.0f, static_cast<float>(cell.w),
       static_cast<float>(cell.h), 0.0f, colour);
}

bool InGame(const TargetBriefingScreen* w, int p) { return (w->players >> p & 1) != 0; }

void DrawBackground(const TargetBriefingScreen* w) {
  FillRect(0, 0, 640, 480, 0.0f, static_cast<uint32_t>(std::lround(w->shade_alpha * 128.0f)));
  const uint32_t c = White(w->background_alpha);
  Cell(w, kSheetBackground, kBackgroundCell, 320, 240, 640, 480, 0.0f, c);
  CellAt(w, kSheetMain, kHeadingCell, 268, 20, c);
  const UVRect name = {4, kNameY[w->kind], 332, 36};
  CellAt(w, w->kind == kNameKindOnSheet2 ? kSheetName9 : kSheetMain, name, 154, 50, c);
}

void DrawPanel(const TargetBriefingScreen* w, int p) {
  const uint32_t c = White(w->panel_alpha);
  const int kind = w->weapon_kind[p] >= 0 && w->weapon_kind[p] < 3 ? w->weapon_kind[p] : 0;
  // The rounds still to come fill the grid from its start; the count-up
  // takes them off its end.
  for (int b = 0; b < w->reserve[p] - w->shown[p]; ++b) {
    const int r = b / kBriefingBulletColumns, col = b % kBriefingBulletColumns;
    Cell(w, kSheetBullets, kBulletCell[kind], kBulletOrigin[p][0] + 16.0f * col, kBulletOrigin[p][1] + 88.0f * r, 88,
         16, -90.0f, c);
  }
  const float dx = p == 0 ? -w->slide : w->slide;
  const float(*pt)[2] = kPanelPoints[p];
  const int shown = w->shown[p] < 0 ? 0 : w->shown[p] % 100;
  // The panel fades in where it stands; the four items on it slide in.
  CellAt(w, kSheetMain, kPanelCell[p], pt[0][0], pt[0][1], c);
  CellAt(w, kSheetMain, kPlayerLabelCell[p], pt[1][0] + dx, pt[1][1], c);
  CellAt(w, kSheetMain, kReserveLabelCell, pt[2][0] + dx, pt[2][1], c);
  CellAt(w, kSheetMain, DigitCell(shown / 10), pt[3][0] + dx, pt[3][1], c);
  CellAt(w, kSheetMain, DigitCell(shown % 10), pt[4][0] + dx, pt[4][1], c);
}

void DrawIcons(const TargetBriefingScreen* w) {
  const uint32_t c = White(w->icon_alpha);
  CellAt(w, kSheetMain, kIconPanelCell, 320 - kIconPanelCell.w / 2.0f, 325, c);
  CellAt(w, kSheetMain, kIconLabelCell, 320 - kIconLabelCell.w / 2.0f, 350, c);
  if (w->icon_count <= 0) return;
  const UVRect icon = {kIconCellX[w->kind], 292, 40, 40};
  for (int j = 0; j <= w->current_icon; ++j) {
    const float s = 40.0f * w->icon_scale[j];
    Cell(w, kSheetIcons, icon, BriefingIconX(w->icon_count, j), 370, s, s, 0.0f, 0xFFFFFFFFu);
  }
}

}  // namespace

void TargetBriefingLoadTextures(TaskObject* task) {
  TargetBriefingScreen* w = TargetBriefingWork(task);
  const TextureTable* table = GetSceneTextureTable();
  const uint32_t first = table->used;
  LoadTextureList(BriefingTextureList(w->kind));
  for (int s = 0; s < kSheetCount; ++s) {
    w->sheet[s] = 0;
    for (uint32_t row = first; row < table->used && w->sheet[s] == 0; ++row)
      if (table->rows[row].number == kSheets[s].number) w->sheet[s] = table->rows[row].name;
  }
}

void TargetBriefingDraw(TaskObject* task) {
  const TargetBriefingScreen* w = TargetBriefingWork(task);
  if (w->flags == 0) return;
  BeginOverlay2D(kViewMonitor0);
  if (w->flags & kBriefingBackground) DrawBackground(w);
  if (w->flags & kBriefingPanels)
    for (int p = 0; p < 2; ++p)
      if (InGame(w, p)) DrawPanel(w, p);
  if (w->flags & kBriefingMarkers) {
    for (int i = 0; i < BriefingPointCount(w->kind); ++i) DrawBriefingMarker(i);
  }
  if (w->flags & kBriefingIcons) DrawIcons(w);
  if (w->flags & kBriefingFadingOut)
    FillRect(0, 0, 640, 480, 0.0f, static_cast<uint32_t>(std::lround(w->fade_alpha * 255.0f)));
  SetCameraProjection();
}
