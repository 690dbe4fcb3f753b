// Collision mesh building from strip objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "render/collision.h"
#include "tests/world/stage_collision_fixture.h"

namespace {

// Builds small strip objects and checks the collision triangles or wall segments made from them
// against worked values. A builder fills the CollisionMesh inside Mesh, and the test reads it
// through the accessor that matches that builder, because both cast the same untyped pointer. Mesh
// frees the array in its destructor, so a copy would free it twice. Starting zeroed keeps that
// free harmless when nothing was built.
struct Mesh {
  CollisionMesh m{};
  ~Mesh() { free(m.elements); }
  const CollisionTriangle* tris() const { return static_cast<const CollisionTriangle*>(m.elements); }
  const WallSegment* walls() const { return static_cast<const WallSegment*>(m.elements); }
};

// Vertex i sits at (i, i * i, 0) so that every corner names its index.
std::vector<float> IndexedPositions(int n) {
  std::vector<float> p;
  for (int i = 0; i < n; i++) {
    p.push_back(static_cast<float>(i));
    // Squaring puts the points on a parabola, so three different indices never lie on one line and
    // give a triangle with area.
    p.push_back(static_cast<float>(i * i));
    p.push_back(0.0f);
  }
  return p;
}

// Every second triangle of a strip swaps its last two corners, so 0 1 2 3 gives (0,1,2) and then
// (1,3,2). Skipped triangles still count in that alternation: in 0 1 2 2 3 4 the windows (1,2,2)
// and (2,2,3) drop out, and (2,3,4), the fourth, comes out as (2,4,3).
TEST(CollisionBuild, StripTrianglesKeepTheFirstWindingAndSkipDegenerates) {
  struct Case {
    const char* name;
    std::vector<uint16_t> strip;
    std::vector<std::array<int, 3>> expect;
  };
  const Case cases[] = {
      {"one strip", {0, 1, 2, 3}, {{0, 1, 2}, {1, 3, 2}}},
      {"two strips joined by a repeat", {0, 1, 2, 2, 3, 4}, {{0, 1, 2}, {2, 4, 3}}},
      {"two indices: nothing", {0, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StripObject o(IndexedPositions(5), {c.strip}, {{1, 1, 1}});
    Mesh mesh;
    BuildCollisionTriangles(&mesh.m, &o.object);
    // Stops the test on a wrong count, since the loop below would otherwise read past the built
    // array.
    ASSERT_EQ(mesh.m.elementCount, c.expect.size());
    for (size_t i = 0; i < c.expect.size(); i++) {
      EXPECT_EQ(mesh.tris()[i].v0.x, c.expect[i][0]);
      EXPECT_EQ(mesh.tris()[i].v1.x, c.expect[i][1]);
      EXPECT_EQ(mesh.tris()[i].v2.x, c.expect[i][2]);
    }
  }
}

TEST(CollisionBuild, SurfaceFlagsComeFromExactDiffuseColours) {
  struct Case {
    float r, g, b;
    uint32_t flag;
  };
  // Red at 0.99 falls back to 0x001 instead of matching white's 0x002, which shows that no
  // tolerance is applied.
  const Case cases[] = {{1, 1, 1, 0x002},    {0.99f, 1, 1, 0x001}, {1, 0, 0, 0x004},  {0.5f, 0.5f, 1, 0x020},
                        {1, 0, 1, 0x080},    {0.5f, 1, 1, 0x400},  {1, 0.5f, 1, 0x800}, {0, 0.5f, 0, 0x200},
                        {0.2f, 0.3f, 0.4f, 0x001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
    StripObject o(IndexedPositions(3), {{0, 1, 2}}, {{c.r, c.g, c.b}});
    Mesh mesh;
    BuildCollisionTriangles(&mesh.m, &o.object);
    ASSERT_EQ(mesh.m.elementCount, 1u);
    EXPECT_EQ(mesh.tris()[0].surface, c.flag);
  }
  // A list past the material table counts as "other".
  StripObject o(IndexedPositions(3), {{0, 1, 2}}, {});
  Mesh mesh;
  BuildCollisionTriangles(&mesh.m, &o.object);
  ASSERT_EQ(mesh.m.elementCount, 1u);
  EXPECT_EQ(mesh.tris()[0].surface, 0x001u);
}

TEST(CollisionBuild, SlopeCellsAndEdgesOfATriangle) {
  struct Case {
    const char* name;
    std::vector<float> xyz;
    float slope;
    uint32_t xCells, zCells;
  };
  // The masks fit 32 cells of 8 units starting at -128, lowest bit first. A coordinate on a border
  // marks both neighbours: 0 sets bits 15 and 16 (0x18000), and -120 sets bits 0 and 1. Outside
  // the square the x mask is 0, yet the triangle is still stored.
  const Case cases[] = {
      {"level floor", {0, 0, 0, 0, 0, 1, 1, 0, 0}, 0.0f, 0x10000u | 0x8000u, 0x10000u | 0x8000u},
      {"upright", {0, 0, 0, 1, 0, 0, 0, 1, 0}, 90.0f, 0x18000u, 0x18000u},
      {"across the left edge", {-130, 0, 0, -130, 0, 1, -120, 0, 0}, 0.0f, 0x3u, 0x18000u},
      {"outside the square", {-300, 0, 0, -300, 0, 1, -290, 0, 0}, 0.0f, 0u, 0x18000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StripObject o(c.xyz, {{0, 1, 2}}, {{1, 1, 1}});
    Mesh mesh;
    BuildCollisionTriangles(&mesh.m, &o.object);
    ASSERT_EQ(mesh.m.elementCount, 1u);
    const CollisionTriangle& t = mesh.tris()[0];
    EXPECT_EQ(t.slope, c.slope);
    EXPECT_EQ(t.xCells, c.xCells);
    EXPECT_EQ(t.zCells, c.zCells);
    EXPECT_EQ(t.e3.x, t.v2.x - t.v1.x);
    // This is the y part of e1 x e2; swapping the edges would flip its sign.
    EXPECT_EQ(t.n.y, t.e1.z * t.e2.x - t.e1.x * t.e2.z);
  }
}

TEST(CollisionBuild, BadIndexDataIsRefused) {
  struct Case {
    const char* name;
    std::vector<std::vector<uint16_t>> strips;
  };
  // One bad strip empties the whole mesh: the first case has a valid triangle before its single
  // index, and still nothing is kept.
  const Case cases[] = {
      {"one index", {{0, 1, 2}, {0}}},
      {"no index", {{}}},
      {"index past the vertices", {{0, 1, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StripObject o(IndexedPositions(3), c.strips, {{1, 1, 1}, {1, 1, 1}});
    Mesh tris, walls;
    // Both builders report to stdout, so the capture has to start before the first and end after
    // the second.
    testing::internal::CaptureStdout();
    BuildCollisionTriangles(&tris.m, &o.object);
    BuildWallSegments(&walls.m, &o.object);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(tris.m.elementCount, 0u);
    EXPECT_EQ(tris.m.elements, nullptr);
    EXPECT_EQ(walls.m.elementCount, 0u);
    EXPECT_NE(log.find("BuildCollisionTriangles: "), std::string::npos) << log;
    EXPECT_NE(log.find("BuildWallSegments: "), std::string::npos) << log;
  }
}

TEST(CollisionBuild, CornersThatAreNoPositionAreRefused) {
  struct Case {
    const char* name;
    float value;  // the y of vertex 1
  };
  const Case cases[] = {
      {"not a number", NAN},
      {"infinite", INFINITY},
      {"beyond the largest position", -2.0e6f},
      {"so far out that the normal overflows", 1.0e30f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> p = IndexedPositions(3);
    // Three floats per vertex put the y of vertex 1 at 1 * 3 + 1 = 4.
    p[4] = c.value;
    StripObject o(p, {{0, 1, 2}}, {{1, 1, 1}});
    Mesh tris, walls;
    testing::internal::CaptureStdout();
    BuildCollisionTriangles(&tris.m, &o.object);
    BuildWallSegments(&walls.m, &o.object);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(tris.m.elementCount, 0u);
    EXPECT_EQ(walls.m.elementCount, 0u);
    EXPECT_NE(log.find("BuildCollisionTriangles: vertex 1"), std::string::npos) << log;
    EXPECT_NE(log.find("BuildWallSegments: vertex 1"), std::string::npos) << log;
  }
}

TEST(CollisionBuild, UprightRectangleGivesOneWallSegment) {
  // x from 2 to 5 at z = 1, y from 0 to 3, as one strip of two triangles.
  StripObject o({2, 0, 1, 2, 3, 1, 5, 0, 1, 5, 3, 1}, {{0, 1, 2, 3}}, {{1, 0, 0}});
  Mesh mesh;
  BuildWallSegments(&mesh.m, &o.object);
  // Both triangles span the same line from x = 2 to 5, so they must merge into one segment.
  ASSERT_EQ(mesh.m.elementCount, 1u);
  const WallSegment& w = mesh.walls()[0];
  EXPECT_FLOAT_EQ(w.length, 3.0f);
  // The sign is left open, as the test does not fix which end the segment starts from.
  EXPECT_FLOAT_EQ(std::fabs(w.dx), 3.0f);
  EXPECT_EQ(w.dz, 0.0f);
  EXPECT_FLOAT_EQ(w.nx * w.nx + w.nz * w.nz, 1.0f);
  EXPECT_FLOAT_EQ(std::fabs(w.nz), 1.0f);
  EXPECT_EQ(w.ny, 0.0f);
  EXPECT_EQ(w.surface, 0x004u);
  EXPECT_EQ(w.xCells, CollisionCellMask(2, 5));
  EXPECT_EQ(w.zCells, CollisionCellMask(1, 1));
}

// A level triangle's normal points straight up or down, so its horizontal part is zero and cannot
// be scaled to unit length. The segment is still kept, with nx and nz at 0.
TEST(CollisionBuild, FlatTriangleWallHasNoNormal) {
  StripObject o({0, 0, 0, 0, 0, 1, 1, 0, 0}, {{0, 1, 2}}, {{1, 0, 0}});
  Mesh mesh;
  BuildWallSegments(&mesh.m, &o.object);
  ASSERT_EQ(mesh.m.elementCount, 1u);
  EXPECT_EQ(mesh.walls()[0].nx, 0.0f);
  EXPECT_EQ(mesh.walls()[0].nz, 0.0f);
  // The longest side runs from (0,0,1) to (1,0,0), hence the square root of 1 + 1.
  EXPECT_FLOAT_EQ(mesh.walls()[0].length, std::sqrt(2.0f));
}

}  // namespace
