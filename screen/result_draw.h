// Drawing shared by the result screens: the 2D state per monitor, the
// rating chart and its frame, centred cells, the score panels' pieces.
#pragma once
#include <cstdint>

#include "screen/result_art_cells.h"

enum { kChartRadius = 1235, kChartInner = 95 };  // tenths of a pixel

// The 2D state on monitor 0 (main) or 1 (touch panel).
void ResultBegin2D(int monitor);
// White at the alpha (clamped to 0..1).
uint32_t ResultAlpha(float alpha);
int64_t TruncToInt64(double value);
// stand-in: the menu background comes with the front-end screens; a plain
// light backdrop stands in.
void DrawMenuBackgroundStandIn();
void DrawResultCellCentred(int32_t atlas, uint32_t cell, float cx, float cy, uint32_t colour);

// The five points of the chart: axis i at (72 i - 90) degrees, radius
// r_i x 123.5 + 9.5, each r_i times the scale (divided by count when count
// is 2 or more); ratings that are not finite count as 0.
void RatingChartPoints(const float ratings[5], float cx, float cy, float scale, int count, float out[10]);
void DrawRatingChart(const float ratings[5], float cx, float cy, float scale, int count);
void DrawRatingChartFrame(float x, float y, int player);
