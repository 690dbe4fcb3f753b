// Drawing shared by the result screens: the 2D state per monitor, the
// rating chart and its frame, centred cells, the score panels' pieces.
#pragma once
#include <cstdint>

#include "render/scene_render.h"
#include "screen/result_art_cells.h"

enum { kChartRadius = 1235, kChartInner = 95 };  // tenths of a pixel

// The 2D state on monitor 0 (main) or 1 (touch panel).
void ResultBegin2D(int monitor);
// White at the alpha (clamped to 0..1).
uint32_t ResultAlpha(float alpha);
int64_t TruncToInt64(double value);
// The result screens' model camera: an up-vector camera at (0, eye_y,
// eye_z) looking at the origin, 4:3, near 0.01, far 10000, made current.
void ResultUseModelCamera(CameraRecord* camera, zvAngle fov, float eye_y, float eye_z);
// Leaves the result screens' 2D state for their models' 3D pass on the
// monitor's viewport (the current camera's projection), and back.
void ResultBegin3D();
void DrawResultCellCentred(int32_t atlas, uint32_t cell, float cx, float cy, uint32_t colour);
// A cell centred at (cx, cy) plus the animator's offset, sized by its size
// factors, turned by its rotation, in its colour; nothing without an
// animator.
struct SpriteAnimator;
void DrawResultSprite(int32_t atlas, uint32_t cell, float cx, float cy, const SpriteAnimator* a);
// A species icon of the icon atlas at (x, y) scaled by `scale`; with a pop
// animator it grows about its centre by the pop's size factors, moves by the
// pop's offset and takes the pop's colour.
void DrawResultIcon(uint32_t icon, float x, float y, float scale, const SpriteAnimator* pop);

// How far the score panel has slid into the total panel in the totals
// count-up: 0 at its start (countdown kResultTotalsStart), 1 once the count
// itself runs (countdown kResultTotalsCount and below).
enum { kResultTotalsStart = 120, kResultTotalsCount = 105, kResultPanelRise = 77 };
float ResultTotalsSlide(int32_t countdown);
// What a player's score panel shows. Before the totals: the stage panel
// with `sum`, in `sum_colour`. In the totals (slide 0..1): the stage panel
// rises by slide x 77 px, stretching to 1.9 times its height and fading
// out, while the total panel grows from 0.52 of its height and fades in;
// at slide 1 the total panel stands 77 px up with `total`, and above it
// `left` (negative as 0).
struct ResultScorePanel {
  bool totals;
  float slide;
  int64_t sum;
  uint32_t sum_colour;
  int64_t total;
  int64_t left;
};
void DrawResultScorePanel(float x, float y, const ResultScorePanel& panel);

// Where a player's summary stands on the touch-panel monitor: the corner
// its chart and chart frame are laid out from (the summary frame 11 left of
// and 13 above it) and the total panel's corner, in the stage result and
// the game end with one or two players.
struct ResultSummaryPlace {
  float x, y;
  float total_x, total_y;
};
ResultSummaryPlace StageResultSummaryPlace(int players, int p);
ResultSummaryPlace GameEndSummaryPlace(int players, int p);

// The five points of the chart: axis i at (72 i - 90) degrees, radius
// r_i x 123.5 + 9.5, each r_i times the scale (divided by count when count
// is 2 or more); ratings that are not finite count as 0.
void RatingChartPoints(const float ratings[5], float cx, float cy, float scale, int count, float out[10]);
void DrawRatingChart(const float ratings[5], float cx, float cy, float scale, int count);
void DrawRatingChartFrame(float x, float y, int player);
