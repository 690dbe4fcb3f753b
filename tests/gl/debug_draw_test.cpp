// Debug structure drawing: the sphere and box tables, the result colours,
// and the primitive drawer on the GL.
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "renderlib/gl/zv_debug_draw.h"
#include "tests/gl/draw_fixture.h"

TEST(DebugDraw, SphereTableIsThreeUnitCircles) {
  const float(*s)[3] = zvDebugSphereTable();
  for (int v = 0; v < kZvDebugSphereVertices; v++) {
    SCOPED_TRACE(v);
    float len = std::sqrt(s[v][0] * s[v][0] + s[v][1] * s[v][1] + s[v][2] * s[v][2]);
    EXPECT_NEAR(len, 1.0f, 1e-3f);
    // Each circle has 40 vertices, two for each of its 20 segments, so v / 40 picks the circle:
    // vertex 45 is on the second, where x is 0.
    const int zeroAxis[3] = {2, 0, 1};  // circles in z = 0, x = 0, y = 0
    EXPECT_NEAR(s[v][zeroAxis[v / 40]], 0.0f, 1e-6f);
  }
  // Segments join: each one starts where the one before ended.
  for (int v = 2; v < kZvDebugSphereVertices; v += 2) {
    // The first vertex of a circle has no segment before it to join.
    if (v % 40 == 0) continue;
    for (int i = 0; i < 3; i++) EXPECT_FLOAT_EQ(s[v][i], s[v - 1][i]);
  }
  const float(*b)[3] = zvDebugBoxTable();
  for (int v = 0; v < kZvDebugBoxVertices; v += 2) {
    int differ = 0;
    for (int i = 0; i < 3; i++) differ += b[v][i] != b[v + 1][i];
    EXPECT_EQ(differ, 1) << v;  // every edge runs along one axis
  }
}

TEST(DebugDraw, ResultColourEntries) {
  struct Case {
    uint32_t result;
    int32_t entry;
  };
  // Where several bits are set one of them wins: 12 is 8 + 4 and gives the entry of 8, 17 is 16 +
  // 1 and gives that of 16, and 34 is 32 + 2 and gives that of 2.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 3}, {34, 3}, {4, 5}, {16, 2}, {17, 2}, {32, 4}, {8, 6}, {12, 6}};
  for (const Case& c : cases) EXPECT_EQ(zvDebugResultColorIndex(c.result), c.entry) << c.result;
  const float red[4] = {1, 0, 0, 1};
  zvSetDebugStructureColor(512, 3, red);
  EXPECT_FLOAT_EQ(zvDebugStructureColor(512, 3)[1], 0.0f);
  EXPECT_FLOAT_EQ(zvDebugStructureColor(1024, 3)[1], 1.0f);
  zvSetDebugStructureColor(512, 7, red);  // out of range: ignored
  // The colours are kept outside the test, so entry 3 is set to white again before it ends.
  const float white[4] = {1, 1, 1, 0.3f};
  zvSetDebugStructureColor(512, 3, white);
}

class DebugDrawGl : public DrawGlTest {};

TEST_F(DebugDrawGl, PrimitivesOfEveryFormatDrawCleanly) {
  std::vector<float> records(4 * 8, 0.0f);
  // The vertices differ in x alone, so the triangle has no area. That is enough, because the test
  // looks for GL errors and not for pixels.
  for (int v = 0; v < 4; v++) records[v * 8] = static_cast<float>(v);
  for (int format = 0; format <= 4; format++) {
    SCOPED_TRACE(format);
    // Drawing has to happen between this call and zvEndPrimitives, so each format gets its own
    // pair.
    zvBeginPrimitivesCull(format, 1, format == 1 || format == 3, 1);
    zvDrawPrimitiveTriangles(1, records.data(), 3);
    zvDrawPrimitiveLines(0, records.data(), 2);
    zvDrawPrimitivePoints(records.data(), 1);
    zvEndPrimitives();
    EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  const float c[3] = {0, 0, -5};
  zvMatrix m = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  zvDrawDebugBoundingSphere(c, 1.0f, nullptr);
  zvDrawDebugBox(c, 1, 2, 3, &m);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  // Turns off state that the drawing may have left on, so that tests sharing the context start
  // without it.
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
}
