/*
 * Finds a short chain of waypoints through the stage's link graph and turns it into the rounded
 * route a walker follows. RouteSearch recurses over the shared g_search, prunes against the best
 * distance held there and leaves the winning ids in best, so RouteSearchReset has to come before a
 * new search. BuildRouteFromPath then looks those ids up again, decides where to turn and passes
 * the corners to MakeCorner, which appends their points through RouteAppendPoint.
 */
#include "framework/route_search.h"

#include <cmath>

#include "framework/stage_table.h"
#include "render/stage_hit.h"

namespace {

RouteSearchState g_search;
uint32_t g_visits = 0;  // RouteSearch calls since the last reset
AutoWalkParam* (*g_find)(int32_t) = nullptr;
float (*g_toMapX)(float) = nullptr;
float (*g_toMapY)(float) = nullptr;

// A full turn is 65536 binary units: this is 65536 / (2 pi), and the next constant is 360 / 65536.
constexpr float kRadiansToBinary = 10430.378f;
constexpr float kBinaryToDegrees = 0.005493164f;
constexpr float kSkipFirstAngle = 80.0f;  // a first waypoint this far behind is not walked to
constexpr float kCornerAngle = 180.0f;

const AutoWalkParam* Find(int32_t id) { return g_find != nullptr ? g_find(id) : AutoWalkParamFind(id); }

zvVec Sub(const zvVec& a, const zvVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Length(const zvVec& v) { return sqrtf(v.x * v.x + v.y * v.y + v.z * v.z); }
float Length2(const zvVec& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
zvVec Pos(const AutoWalkParam* p) { return {p->x, p->y, p->z}; }
bool Flat(const zvVec& v) { return v.x == 0.0f && v.z == 0.0f; }
zvVec Lerp(const zvVec& a, const zvVec& b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f}; }
zvVec Along(const zvVec& v, const zvVec& d, float s) { return {v.x + d.x * s, v.y + d.y * s, v.z + d.z * s}; }

bool WallBetween(const zvVec& a, const zvVec& b) {
  const StageHitMask* m = GetStageHitMask(kHitKindPlayer);
  return StageWallCrossed(&a, &b, m != nullptr ? m->wall : 0) == 1;
}

zvVec Unit(const zvVec& v) {
  float l = Length(v);
  return l > 0.0f ? zvVec{v.x / l, v.y / l, v.z / l} : zvVec{0.0f, 0.0f, 0.0f};
}

// The waypoints of the best path up to the first id the stage does not know.
uint32_t PathWaypoints(const AutoWalkParam* out[kRouteSearchDepth]) {
  uint32_t n = 0;
  if (g_search.best[0] == -1) return 0;  // no path was found
  uint32_t length = g_search.bestLength < kRouteSearchDepth ? g_search.bestLength : kRouteSearchDepth;
  while (n < length && (out[n] = Find(g_search.best[n])) != nullptr) n++;
  return n;
}

// limit is how many corners the route may still end up with in total; BuildRouteFromPath lowers it
// whenever a waypoint is skipped or the path turns to the goal early.
struct CornerState {
  WalkerRoute* route;
  uint32_t limit;  // L
  uint32_t made;   // K
};

// V is the corner, A leads back to where the walker comes from and B on to where it goes. With V
// at the origin, A = (10, 0) and B = (0, 10) in x and z, the points are (3, 0), (2, 0.25), (1, 1),
// (0.25, 2) and (0, 3).
void MakeCorner(CornerState* s, const zvVec& V, const zvVec& A, const zvVec& B) {
  // A straight run passes the angle test too, as opposite vectors measure about 179.995 degrees;
  // it gets its five points like a bend.
  if (!(RouteCornerAngle(&A, &B) < kCornerAngle) || s->made >= s->limit) return;
  zvVec a1 = Along(V, A, 0.3f), b1 = Along(V, B, 0.3f);
  zvVec a2 = Along(V, A, 0.2f), b2 = Along(V, B, 0.2f);
  zvVec m = Lerp(a2, b2);
  zvVec r1 = Lerp(a2, Lerp(a1, m)), r2 = Lerp(b2, Lerp(b1, m));
  const zvVec points[] = {a1, r1, m, r2, b1};
  for (const zvVec& p : points) RouteAppendPoint(s->route, &p);
  s->made++;
}

}  // namespace

const RouteSearchState* GetRouteSearchState() { return &g_search; }

// bestLength keeps its old value: an id of -1 in best[0] is what marks that no path exists.
void RouteSearchReset() {
  for (uint32_t i = 0; i < kRouteSearchDepth; i++) g_search.stack[i] = g_search.best[i] = -1;
  g_search.depth = 0;
  g_search.bestDistance = kRouteNoDistance;
  g_visits = 0;
}

uint32_t RouteSearchVisits() { return g_visits; }

float RouteBestDistance() { return g_search.bestDistance; }

void RouteSearch(const AutoWalkParam* node, const AutoWalkParam* goal, float distance) {
  if (node == nullptr || goal == nullptr) return;
  // Waypoints come from stage files: a graph deeper than the stack is cut off there.
  if (g_search.depth >= kRouteSearchDepth) return;
  ++g_visits;
  // A path already as long as the best one found cannot become shorter (no
  // link is shorter than 0), and only a shorter one replaces the best: it is
  // not followed further. The result is that of the whole search, which
  // grows exponentially with the graph (a 7 x 7 grid did not end in minutes).
  if (distance >= g_search.bestDistance) return;
  uint32_t d1 = g_search.depth + 1;
  g_search.stack[g_search.depth] = node->id;
  if (node->id == goal->id) {
    if (distance < g_search.bestDistance) {
      g_search.bestDistance = distance;
      g_search.bestLength = d1;
      // The tail is filled with -1 so that no ids of an earlier, longer path remain behind the new
      // one.
      for (uint32_t i = 0; i < kRouteSearchDepth; i++) g_search.best[i] = i < d1 ? g_search.stack[i] : -1;
    }
    g_search.stack[g_search.depth] = -1;
    return;
  }
  g_search.depth = d1;
  uint32_t links = node->links != nullptr ? (node->link_count < kAutoWalkLinkMax ? node->link_count : kAutoWalkLinkMax) : 0;
  for (uint32_t i = 0; i < links; i++) {
    int32_t id = node->links[i];
    bool onStack = false;
    // Ids on the current path are not entered again, which keeps loops in the graph from recursing
    // forever. Another branch may still use them.
    for (uint32_t s = 0; s < g_search.depth && !onStack; s++) onStack = g_search.stack[s] == id;
    if (onStack) continue;
    const AutoWalkParam* next = Find(id);
    if (next == nullptr) continue;
    RouteSearch(next, goal, distance + Length(Sub(Pos(node), Pos(next))));
  }
  // Depth and stack are put back as they were on entry, since the caller goes on with its next
  // link from there.
  g_search.depth = d1 - 1;
  g_search.stack[g_search.depth] = -1;
}

void RouteBindWaypoints(AutoWalkParam* (*find)(int32_t)) { g_find = find; }

void RouteBindMapping(float (*toMapX)(float), float (*toMapY)(float)) {
  g_toMapX = toMapX;
  g_toMapY = toMapY;
}

// A point already marked used keeps its coordinates and adds no length; just the count moves past
// it. A full route drops the new point silently.
void RouteAppendPoint(WalkerRoute* route, const zvVec* p) {
  if (route->count >= kRoutePoints) return;
  RoutePoint& r = route->points[route->count];
  if (!r.used) {
    r.x = p->x;
    r.y = 0.0f;
    r.z = p->z;
    r.used = 1;
    r.mapX = static_cast<int16_t>(g_toMapX != nullptr ? g_toMapX(p->x) : 0.0f);
    r.mapY = static_cast<int16_t>(g_toMapY != nullptr ? g_toMapY(p->z) : 0.0f);
    if (route->count > 0) {
      const RoutePoint& q = route->points[route->count - 1];
      route->length += Length(zvVec{r.x - q.x, r.y - q.y, r.z - q.z});
    }
  }
  route->count++;
}

float RouteCornerAngle(const zvVec* u, const zvVec* v) {
  zvVec a = Unit(*u), b = Unit(*v);
  float dot = a.x * b.x + a.y * b.y + a.z * b.z;
  // Rounding can push the product slightly past 1, where acos has no result. A zero vector gives a
  // product of 0 and so measures about 90 degrees.
  dot = dot > 1.0f ? 1.0f : dot < -1.0f ? -1.0f : dot;
  // Measured in double: opposite vectors then stay one unit short of a half turn.
  int32_t binary = static_cast<int32_t>(acos(static_cast<double>(dot)) * static_cast<double>(kRadiansToBinary));
  return static_cast<float>(binary) * kBinaryToDegrees;
}

// Walks the path waypoint by waypoint and picks for each corner the direction to leave in; the
// goal is taken early where it is nearer than the next waypoint and no wall is between.
int BuildRouteFromPath(WalkerRoute* route, const zvVec* walker, const zvVec* goal) {
  const AutoWalkParam* P[kRouteSearchDepth];
  uint32_t n = PathWaypoints(P);
  if (n == 0) return 0;
  const zvVec W = *walker, G = *goal;
  CornerState s = {route, 0, 0};
  for (uint32_t i = 0; i < n; i++) {
    zvVec V, A, B;
    bool corner = false;
    if (i == 0) {
      V = Pos(P[0]);
      A = Sub(W, V);
      if (Flat(A)) {
        s.limit = n - 1;  // standing on the first waypoint: no corner there
        continue;
      }
      s.limit = n;
      if (n == 1) {
        B = Sub(G, V);
      } else {
        B = Sub(Pos(P[1]), V);
        // A small angle means the first waypoint lies behind: with the walker at 5, P[0] at 0 and
        // P[1] at 10 on one line, the angle is 0 and the walker heads for P[1] directly.
        if (RouteCornerAngle(&A, &B) < kSkipFirstAngle && !WallBetween(W, Pos(P[1]))) {
          s.limit--;
          V = Pos(P[1]);
          A = Sub(W, V);
          // The loop's own step then continues at P[2].
          i = 1;
          if (s.limit == 1 ||
              (n > 2 && Length2(Sub(V, G)) < Length2(Sub(V, Pos(P[2]))) && !WallBetween(G, V))) {
            B = Sub(G, V);
            s.limit = 1;
          } else if (n > 2) {
            B = Sub(Pos(P[2]), V);
          } else {
            B = Sub(G, V);
          }
        } else if (Length2(Sub(V, G)) < Length2(Sub(V, Pos(P[1]))) && !WallBetween(G, V)) {
          B = Sub(G, V);
          s.limit--;
          i = 1;
        }
      }
      corner = !Flat(B);
    } else {
      V = Pos(P[i]);
      A = Sub(Pos(P[i - 1]), V);
      if (i + 1 >= n) {
        B = Sub(G, V);
      } else if (s.limit >= 2 && s.limit - 2 == s.made && Length2(Sub(V, Pos(P[i + 1]))) > Length2(Sub(V, G)) &&
                 !WallBetween(G, V)) {
        // This would be the last corner but one; turning to the goal here and lowering the limit
        // makes it the last.
        B = Sub(G, V);
        s.limit--;
      } else {
        B = Sub(Pos(P[i + 1]), V);
      }
      corner = !Flat(B);
    }
    if (corner) MakeCorner(&s, V, A, B);
  }
  // Reached with 0 when the walker stands on the path's sole waypoint; nothing has been appended
  // then.
  if (s.limit == 0) return 0;
  RouteAppendPoint(route, &G);
  return 1;
}
