// Waypoint search and the routes built from it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/route_search.h"
#include "framework/stage_table.h"
#include "tests/world/stage_collision_fixture.h"

namespace {

// Runs a waypoint search on small graphs held in memory, then checks the route points built from
// the path it leaves behind. Graph fills g_rows and g_links, FindRow is bound as the way from an
// id to a row, and Search resets, searches and reads the chain back from the shared search state.
// StartRoute makes a route that holds just the walker's place. BuildRouteFromPath takes no path
// argument but works from the last search, so a search has to run before it.
struct Waypoint {
  int32_t id;
  float x, z;
  std::vector<int32_t> links;
};

std::vector<AutoWalkParam> g_rows;
// Owns the link ids that the rows in g_rows point into, so it must stay unchanged for as long as
// those rows are in use.
std::vector<std::vector<int32_t>> g_links;

// Returns a pointer into g_rows, good until the next Graph call. The id -1 is refused even if a
// row carries it, because -1 also marks the end of a path.
AutoWalkParam* FindRow(int32_t id) {
  for (AutoWalkParam& p : g_rows)
    if (p.id == id && id != -1) return &p;
  return nullptr;
}

class RouteSearchTest : public testing::Test {
 protected:
  void SetUp() override { RouteBindWaypoints(FindRow); }
  void TearDown() override {
    // The binding outlives the fixture object, so it is taken back here, together with any walls a
    // test installed.
    RouteBindWaypoints(nullptr);
    ClearStageCollision();
  }
  // Copies the points, so the caller's list may be a temporary. Rows take their link pointers in a
  // second pass, once g_links is complete.
  void Graph(const std::vector<Waypoint>& points) {
    g_rows.assign(points.size(), AutoWalkParam{});
    g_links.clear();
    for (const Waypoint& w : points) g_links.push_back(w.links);
    for (size_t i = 0; i < points.size(); i++) {
      g_rows[i].id = points[i].id;
      g_rows[i].x = points[i].x;
      g_rows[i].z = points[i].z;
      g_rows[i].link_count = static_cast<uint32_t>(g_links[i].size());
      g_rows[i].links = g_links[i].data();
    }
  }
  // Gives the ids from start to goal, or an empty list if no path was found.
  std::vector<int32_t> Search(int32_t from, int32_t to) {
    RouteSearchReset();
    RouteSearch(FindRow(from), FindRow(to), 0.0f);
    std::vector<int32_t> path;
    const RouteSearchState* s = GetRouteSearchState();
    // The depth is tested before the entry is read: a path that fills the whole array has no -1
    // after it.
    for (uint32_t i = 0; i < kRouteSearchDepth && s->best[i] != -1; i++) path.push_back(s->best[i]);
    return path;
  }
  static WalkerRoute StartRoute(zvVec walker) {
    WalkerRoute r;
    memset(&r, 0, sizeof r);
    r.points[0] = {walker.x, 0.0f, walker.z, 1, 0, 0};
    r.count = 1;
    r.index = 1;
    return r;
  }
};

TEST_F(RouteSearchTest, ShortestChainByLength) {
  struct Case {
    const char* name;
    std::vector<Waypoint> graph;
    int32_t from, to;
    std::vector<int32_t> path;
    float distance;
  };
  // The dead end 5 is linked ahead of 3, so the search has to back out of it. In the second case
  // the way by 2 is 50 + 53.9 long and the way by 3 is 10 + 10, so 3 wins although it is linked
  // later.
  const Case cases[] = {
      {"dead end passed by", {{1, 0, 0, {2}}, {2, 10, 0, {5, 3}}, {5, 10, 20, {}}, {3, 20, 0, {4}}, {4, 30, 0, {}}},
       1, 4, {1, 2, 3, 4}, 30.0f},
      {"shorter of two ways", {{1, 0, 0, {2, 3}}, {2, 0, 50, {4}}, {3, 10, 0, {4}}, {4, 20, 0, {}}},
       1, 4, {1, 3, 4}, 20.0f},
      {"equal lengths: first in link order", {{1, 0, 0, {2, 3}}, {2, 5, 5, {4}}, {3, 5, -5, {4}}, {4, 10, 0, {}}},
       1, 4, {1, 2, 4}, 2 * std::sqrt(50.0f)},
      {"no path", {{1, 0, 0, {2}}, {2, 10, 0, {1}}, {3, 20, 0, {}}}, 1, 3, {}, kRouteNoDistance},
      {"unknown link skipped", {{1, 0, 0, {9, 2}}, {2, 10, 0, {}}}, 1, 2, {1, 2}, 10.0f},
      {"start is the goal", {{1, 0, 0, {2}}, {2, 10, 0, {}}}, 1, 1, {1}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Graph(c.graph);
    EXPECT_EQ(Search(c.from, c.to), c.path);
    EXPECT_FLOAT_EQ(RouteBestDistance(), c.distance);
    // The search must unwind its stack completely, whether or not it found a path.
    EXPECT_EQ(GetRouteSearchState()->depth, 0u);
  }
}

TEST_F(RouteSearchTest, PathsDeeperThanTheStackAreNotFollowed) {
  std::vector<Waypoint> chain;
  // Each waypoint links to the next one, 1 apart; the last names id 300, which has no row.
  for (int32_t i = 0; i < 300; i++) chain.push_back({i, static_cast<float>(i), 0, {i + 1}});
  Graph(chain);
  EXPECT_TRUE(Search(0, 299).empty());
  // A path from 0 to 255 holds 256 waypoints and is still found, while the 300 needed to reach 299
  // are too many.
  std::vector<int32_t> p = Search(0, 255);
  EXPECT_EQ(p.size(), 256u);
  WalkerRoute r = StartRoute({-5, 0, 0});
  // The search just above left a good path behind. Without a new reset and a new failing search
  // the route would be built from that one.
  RouteSearchReset();
  RouteSearch(FindRow(0), FindRow(299), 0.0f);
  zvVec goal = {299, 0, 0};
  EXPECT_EQ(BuildRouteFromPath(&r, &goal, &goal), 0);
  EXPECT_EQ(r.count, 1u);
}

// Square grids of waypoints 10 apart, each linked to its neighbours (right,
// down, left, up), searched from one corner to the other: the shortest
// chain, the first in link order (along the top, then down the far side),
// found within a small bound of work. Following every simple path took
// 1.5 s at 6 x 6 and did not end at 7 x 7; a 7 x 7 grid now visits some
// 45,000 waypoints (about 2 ms).
TEST_F(RouteSearchTest, ADenseGridIsSearchedWithBoundedWork) {
  constexpr uint32_t kMostVisits = 100000;
  for (int32_t n : {4, 5, 6, 7}) {
    SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(n));
    std::vector<Waypoint> grid;
    for (int32_t row = 0; row < n; row++) {
      for (int32_t col = 0; col < n; col++) {
        Waypoint w = {row * n + col, 10.0f * col, 10.0f * row, {}};
        if (col + 1 < n) w.links.push_back(w.id + 1);
        if (row + 1 < n) w.links.push_back(w.id + n);
        if (col > 0) w.links.push_back(w.id - 1);
        if (row > 0) w.links.push_back(w.id - n);
        grid.push_back(w);
      }
    }
    Graph(grid);
    std::vector<int32_t> expected;
    for (int32_t col = 0; col < n; col++) expected.push_back(col);
    // For n = 4 the expected chain is 0, 1, 2, 3, 7, 11, 15: six steps of 10, which is the 20 * 3
    // checked below.
    for (int32_t row = 1; row < n; row++) expected.push_back(row * n + n - 1);
    EXPECT_EQ(Search(0, n * n - 1), expected);
    EXPECT_FLOAT_EQ(RouteBestDistance(), 20.0f * static_cast<float>(n - 1));
    EXPECT_LT(RouteSearchVisits(), kMostVisits);
  }
}

TEST_F(RouteSearchTest, CornerAngleOfOppositeVectorsIsTruncated) {
  zvVec a = {1, 0, 0}, b = {-1, 0, 0}, c = {0, 0, 1};
  // 179.9945 is 32767 steps of 360 / 65536 degrees, one step short of the half turn.
  EXPECT_NEAR(RouteCornerAngle(&a, &b), 179.9945f, 1e-4f);
  EXPECT_LT(RouteCornerAngle(&a, &b), 180.0f);
  EXPECT_NEAR(RouteCornerAngle(&a, &c), 90.0f, 1e-2f);
  EXPECT_EQ(RouteCornerAngle(&a, &a), 0.0f);
}

struct RouteCase {
  const char* name;
  std::vector<WallSegment> walls;
  zvVec walker, goal;
  std::vector<std::array<float, 2>> points;  // x, z after point 0
};

// Each corner gives five points, from 30% of the leg before it to 30% of the leg after it, and the
// goal adds one. Walking from x = -5 to waypoint 1 at 0, the first corner starts 1.5 before it and
// ends 3 along the leg of 10 that follows. Three corners and the goal make the 16 points of the
// first case.
TEST_F(RouteSearchTest, RoutesRoundEveryCornerOnTheWay) {
  // 1 (0, 0) -- 2 (10, 0) -- 3 (10, 10)
  const RouteCase cases[] = {
      {"round both waypoints to the goal",
       {},
       {-5, 0, 0},
       {12, 0, 12},
       {{-1.5f, 0}, {-0.75f, 0}, {0.5f, 0}, {1.875f, 0}, {3, 0},
        {7, 0}, {8, 0.25f}, {9, 1}, {9.75f, 2}, {10, 3},
        {10, 7}, {10.05f, 8.05f}, {10.2f, 9.2f}, {10.4f, 10.15f}, {10.6f, 10.6f},
        {12, 12}}},
      {"goal near the first waypoint: straight there",
       {},
       {-5, 0, 0},
       {1, 0, 3},
       {{-1.5f, 0}, {-0.975f, 0.075f}, {-0.4f, 0.3f}, {0.075f, 0.6f}, {0.3f, 0.9f}, {1, 3}}},
      {"a wall hides the goal from the first waypoint",
       {MakeWallSegment(-2, 1.5f, 4, 1.5f, 0, 1, 4)},
       {-5, 0, 0},
       {1, 0, 3},
       {{-1.5f, 0}, {-0.75f, 0}, {0.5f, 0}, {1.875f, 0}, {3, 0},
        {7, 0}, {7.775f, 0.075f}, {8.1f, 0.3f}, {7.95f, 0.6f}, {7.3f, 0.9f},
        {1, 3}}},
      {"walker past the first waypoint: it is not walked back to",
       {},
       {5, 0, 0},
       {12, 0, 12},
       {{8.5f, 0}, {9, 0.25f}, {9.5f, 1}, {9.875f, 2}, {10, 3},
        {10, 7}, {10.05f, 8.05f}, {10.2f, 9.2f}, {10.4f, 10.15f}, {10.6f, 10.6f},
        {12, 12}}},
      {"walker on the first waypoint",
       {},
       {0, 0, 0},
       {12, 0, 12},
       {{7, 0}, {8, 0.25f}, {9, 1}, {9.75f, 2}, {10, 3},
        {10, 7}, {10.05f, 8.05f}, {10.2f, 9.2f}, {10.4f, 10.15f}, {10.6f, 10.6f},
        {12, 12}}},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Installed anew for each case, so one case's wall cannot hide another's goal. The wall at z =
    // 1.5 ends at x = 4: the line from waypoint 1 to (1, 3) meets it at x = 0.5, the line from
    // waypoint 2 passes at x = 5.5.
    InstallStageCollision({}, c.walls);
    Graph({{1, 0, 0, {2}}, {2, 10, 0, {3}}, {3, 10, 10, {}}});
    // The cases with the goal at x = 1 search only as far as waypoint 2, the others to the end of
    // the chain.
    int32_t to = c.goal.x == 1 ? 2 : 3;
    ASSERT_FALSE(Search(1, to).empty());
    WalkerRoute r = StartRoute(c.walker);
    EXPECT_EQ(BuildRouteFromPath(&r, &c.walker, &c.goal), 1);
    // Fatal on a mismatch, since the loop below relies on that many points being there; the extra
    // one is the walker's own point 0.
    ASSERT_EQ(r.count, c.points.size() + 1);
    for (size_t i = 0; i < c.points.size(); i++) {
      SCOPED_TRACE(i + 1);
      EXPECT_NEAR(r.points[i + 1].x, c.points[i][0], 1e-4f);
      EXPECT_NEAR(r.points[i + 1].z, c.points[i][1], 1e-4f);
      EXPECT_EQ(r.points[i + 1].used, 1);
    }
  }
}

TEST_F(RouteSearchTest, NoRouteWithoutAPathAndAFullRouteStopsAt128) {
  Graph({{1, 0, 0, {}}, {2, 10, 0, {}}});
  EXPECT_TRUE(Search(1, 2).empty());
  WalkerRoute r = StartRoute({-5, 0, 0});
  zvVec goal = {10, 0, 0};
  EXPECT_EQ(BuildRouteFromPath(&r, &goal, &goal), 0);
  EXPECT_EQ(r.count, 1u);
  // Far more appends than there is room for: those past the limit must leave the route alone. Only
  // the first one adds length, 15 from x = -5 to 10, as the rest repeat the same place.
  for (int i = 0; i < 200; i++) RouteAppendPoint(&r, &goal);
  EXPECT_EQ(r.count, kRoutePoints);
  EXPECT_FLOAT_EQ(r.length, 15.0f);
}

}  // namespace
