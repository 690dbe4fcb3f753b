// The result screens' shared drawing.
#include "screen/result_draw.h"

#include <cmath>

#include "effect/overlay_links.h"
#include "effect/sprite_anim.h"
#include "render/draw2d.h"
#include "renderlib/scene/zv_math.h"

// Sets up the 2D overlay or the model camera for a result screen, then places and draws its
// panels, icons, numbers and rating chart. Cells are looked up by atlas and cell number, and an
// unknown pair draws nothing. The score panel and the chart frame are built from the same cell and
// digit calls, while the chart's filled shape is made of plain quads. Positions and slide progress
// are computed from the arguments alone.
void ResultBegin2D(int monitor) { BeginOverlay2D(monitor); }

// White with the alpha in the lowest byte; the fraction is cut off, so 0.5 gives 127 and
// 0xFFFFFF7F.
uint32_t ResultAlpha(float alpha) {
  // Written as a negated test so that NaN also becomes 0 and the cast below stays defined.
  if (!(alpha > 0.0f)) alpha = 0.0f;
  if (alpha > 1.0f) alpha = 1.0f;
  return 0xFFFFFF00u | static_cast<uint32_t>(alpha * 255.0f);
}

void ResultUseModelCamera(CameraRecord* c, zvAngle fov, float eye_y, float eye_z) {
  *c = CameraRecord{};
  c->type = kZvCameraUpVector;
  c->data.fov = fov;
  c->data.aspect = 4.0f / 3.0f;
  c->data.near = 0.01f;
  c->data.far = 10000.0f;
  c->data.eye[1] = eye_y;
  c->data.eye[2] = eye_z;
  c->data.look.up[1] = 1.0f;
  SetCamera(c);
}

void ResultBegin3D() { SetCameraProjection(); }

// Converting a double outside the int64 range is undefined, so large values stop at 9.0e18 either
// way, just inside the limit of about 9.22e18, and NaN becomes 0.
int64_t TruncToInt64(double value) {
  if (!(value == value)) return 0;
  if (value >= 9.0e18) return static_cast<int64_t>(9.0e18);
  if (value <= -9.0e18) return static_cast<int64_t>(-9.0e18);
  return static_cast<int64_t>(value);
}

// With fewer than two players p is ignored; otherwise 0 takes the left half and any other p the
// right.
ResultSummaryPlace StageResultSummaryPlace(int players, int p) {
  if (players < 2) return {190.0f, 114.0f, 190.0f, 365.0f};
  return {p == 0 ? 39.0f : 341.0f, 114.0f, p == 0 ? 16.0f : 336.0f, 365.0f};
}

// Differs from StageResultSummaryPlace only in the single-player third value, 176 instead of 190.
ResultSummaryPlace GameEndSummaryPlace(int players, int p) {
  if (players < 2) return {190.0f, 114.0f, 176.0f, 365.0f};
  return {p == 0 ? 39.0f : 341.0f, 114.0f, p == 0 ? 16.0f : 336.0f, 365.0f};
}

void DrawResultCellCentred(int32_t atlas, uint32_t cell, float cx, float cy, uint32_t colour) {
  const ResultCellSet* set = ResultCellSetFor(atlas);
  if (set == nullptr || cell >= set->count) return;
  const UVRect& r = set->cells[cell];
  DrawResultCell(atlas, cell, cx - r.w / 2.0f, cy - r.h / 2.0f, colour);
}

// The animator's offset moves the centre and its width and height multiply the cell's size.
// Without an animator nothing is drawn, whereas DrawResultIcon then draws the plain icon.
void DrawResultSprite(int32_t atlas, uint32_t cell, float cx, float cy, const SpriteAnimator* a) {
  const ResultCellSet* set = ResultCellSetFor(atlas);
  if (a == nullptr || set == nullptr || cell >= set->count) return;
  const UVRect& r = set->cells[cell];
  float uv[8];
  MakeQuadUV(uv, r, static_cast<float>(set->width), static_cast<float>(set->height));
  DrawTexRotatedUV(cx + a->x, cy + a->y, r.w * a->width, r.h * a->height, ResultTextureOf(atlas), uv, a->rotation,
                   SpriteAnimColour(a));
}

void DrawResultIcon(uint32_t icon, float x, float y, float scale, const SpriteAnimator* pop) {
  if (pop == nullptr) {
    DrawResultCell(kAtlasIcons, icon, x, y, 0xFFFFFFFFu, scale, scale);
    return;
  }
  // (x, y) is the unpopped icon's top left corner, and the pop scales about its centre. At scale 1
  // and pop width 1.5 an 80 px icon starts 20 px further left and is 120 px wide.
  const UVRect r = ResultIconCell(static_cast<int>(icon));
  const float hw = r.w * scale / 2.0f, hh = r.h * scale / 2.0f;
  DrawResultCell(kAtlasIcons, icon, x + hw - hw * pop->width + pop->x, y + hh - hh * pop->height + pop->y,
                 SpriteAnimColour(pop), scale * pop->width, scale * pop->height);
}

// Progress from 0 to 1 while the countdown falls from the start value to the count value; the
// early returns hold it at the ends.
float ResultTotalsSlide(int32_t countdown) {
  if (countdown <= kResultTotalsCount) return 1.0f;
  if (countdown >= kResultTotalsStart) return 0.0f;
  const float span = static_cast<float>(kResultTotalsStart - kResultTotalsCount);
  return (span - static_cast<float>(countdown - kResultTotalsCount)) / span;
}

void DrawResultScorePanel(float x, float y, const ResultScorePanel& v) {
  if (!v.totals) {
    DrawResultCell(kAtlasPanels, kCellStagePanel, x, y, 0xFFFFFFFFu);
    DrawNumberRight(x + 239, y + 37, v.sum, 1, v.sum_colour);
    return;
  }
  // Both panels share the rise and cross-fade as f grows. At 0.5 the stage panel is 64 * 1.45 =
  // 92.8 px high and the total panel 80 * 0.76 = 60.8 px.
  const float f = v.slide;
  const float rise = kResultPanelRise * f;
  if (f < 1.0f)
    DrawResultCell(kAtlasPanels, kCellStagePanel, x, y - rise, ResultAlpha(1.0f - f), 1.0f, 1.0f + 0.9f * f);
  DrawResultCell(kAtlasPanels, kCellTotalPanel, x, y - rise, ResultAlpha(f), 1.0f, 0.52f + 0.48f * f);
  DrawNumberRight(x + 239, y - rise + 37, v.total, 1, 0xFFFFFFFFu);
  // The stage sum still to add counts down above the panel; once it is all
  // added there is nothing left to show, and a lone 0 there reads as a stray.
  if (v.left > 0) DrawNumberRight(x + 239, y - rise - 20, v.left, 0, 0xFFFFFFFFu);
}

// Writes five x, y pairs, starting straight up at -90 degrees and going clockwise in steps of 72,
// as y grows downwards.
void RatingChartPoints(const float ratings[5], float cx, float cy, float scale, int count, float out[10]) {
  for (int i = 0; i < 5; ++i) {
    float r = std::isfinite(ratings[i]) ? ratings[i] : 0.0f;
    r *= scale;
    // Averages a sum over several entries; a count of 0 or 1 leaves it alone, so there is no
    // division by zero.
    if (count >= 2) r /= static_cast<float>(count);
    // A rating of 0 still lies 9.5 px out, so the shape never collapses to a point at zero; 1
    // reaches 133 px.
    float radius = r * 123.5f + 9.5f;
    // Binary angle units: 65536 a full turn.
    zvAngle a = static_cast<zvAngle>((72 * i - 90) * 65536 / 360);
    out[2 * i] = cx + radius * zvCos(a);
    out[2 * i + 1] = cy + radius * zvSin(a);
  }
}

void DrawRatingChart(const float ratings[5], float cx, float cy, float scale, int count) {
  float p[10];
  RatingChartPoints(ratings, cx, cy, scale, count, p);
  const float uv[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    // Wraps so that the last triangle joins point 4 back to point 0.
    int j = (i + 1) % 5;
    // One triangle of the fan as a quad whose last corner is the centre again.
    const float tri[8] = {cx, cy, p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1], cx, cy};
    DrawTexQuadPoints(tri, uv, -1, 0x80FF00CCu, false);
  }
}

void DrawRatingChartFrame(float x, float y, int) {
  DrawResultCell(kAtlasPanels, kCellChartFrame, x, y, 0xFFFFFFFFu);
  // Clockwise from the top, the same order as RatingChartPoints; the loop relies on the five axis
  // cells being numbered consecutively from kCellAxisHit.
  const float at[5][2] = {{x + 98, y - 8}, {x + 131, y + 71}, {x + 127, y + 215}, {x - 33, y + 215}, {x - 28, y + 71}};
  for (uint32_t i = 0; i < 5; ++i) DrawResultCell(kAtlasPanels, kCellAxisHit + i, at[i][0], at[i][1], 0xFFFFFFFFu);
}
