// The walker's way round walls: the shortest chain of the stage's waypoints
// between two of them (an exhaustive depth-first search over simple paths),
// and the route built from it, each corner rounded by five points.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

constexpr uint32_t kRouteSearchDepth = 256;  // waypoints on one path at most
constexpr uint32_t kRoutePoints = 128;
constexpr float kRouteNoDistance = 10000.0f;  // best distance before any path is found

struct RoutePoint {
  float x, y, z;  // y always 0
  int32_t used;   // 1 once filled
  int16_t mapX, mapY;  // pixel on the touch-panel stage map
};

// The route the walker follows; point 0 is its position when the route was made.
struct WalkerRoute {
  RoutePoint points[kRoutePoints];
  uint32_t count;
  uint32_t index;
  float length;
};

struct RouteSearchState {
  int32_t stack[kRouteSearchDepth];  // -1 where empty
  uint32_t depth;
  int32_t best[kRouteSearchDepth];  // -1 where empty
  uint32_t bestLength;              // ids in best
  float bestDistance;
};
const RouteSearchState* GetRouteSearchState();

struct AutoWalkParam;

// Stack and best path emptied, best distance back to 10000.
void RouteSearchReset();
// Depth-first from node to goal; distance is what was walked to reach node
// (0 at the first call). A shorter path replaces the best; an equal one does
// not. Paths longer than 256 waypoints, or already as long as the best path
// found, are not followed.
void RouteSearch(const AutoWalkParam* node, const AutoWalkParam* goal, float distance);
float RouteBestDistance();
// Waypoints the search visited since RouteSearchReset: its work.
uint32_t RouteSearchVisits();

// Where waypoints are looked up by id (null: AutoWalkParamFind of the
// current stage); tests bind their own graphs.
void RouteBindWaypoints(AutoWalkParam* (*find)(int32_t id));

// Where route points appear on the stage map (the touch-panel map drawing
// binds it); unbound, every point maps to (0, 0).
void RouteBindMapping(float (*toMapX)(float x), float (*toMapY)(float z));

// Appends p (y dropped) to the route while it has room; the length grows by
// the distance from the previous point.
void RouteAppendPoint(WalkerRoute* route, const zvVec* p);
// Rounded corners along the best path from the walker at walker to goal,
// then goal itself: 1 when the route was built, 0 when the last search found
// no path or nothing was left to walk. The caller has reset the route to the
// walker's position. Walls are those of the player's hit mask.
int BuildRouteFromPath(WalkerRoute* route, const zvVec* walker, const zvVec* goal);
// Degrees between two vectors on the binary-angle grid (truncated), as the
// corner test measures them.
float RouteCornerAngle(const zvVec* u, const zvVec* v);
