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

// The five points of the chart: axis i at (72 i - 90) degrees, radius
// r_i x 123.5 + 9.5, each r_i times the scale (divided by count when count
// is 2 or more); ratings that are not finite count as 0.
void RatingChartPoints(const float ratings[5], float cx, float cy, float scale, int count, float out[10]);
void DrawRatingChart(const float ratings[5], float cx, float cy, float scale, int count);
void DrawRatingChartFrame(float x, float y, int player);
