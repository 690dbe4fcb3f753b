// The projection in GL and in the view block, and the frustum side planes.
#include <cmath>
#include <cstring>

#include "renderlib/gl/zv_view.h"
#include "renderlib/scene/zv_math.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/view_fixture.h"

namespace {

// Window depth of a view-space point on the axis under GL matrix g.
float GlDepth(const float g[16], float z) {
  // With x and y at 0, only the third and fourth columns of the column-major matrix contribute.
  const float clipZ = g[10] * z + g[14], clipW = g[11] * z + g[15];
  return clipZ / clipW;
}

}  // namespace

TEST_F(GlTest, ProjectionReachesTheGlWithFarAtPlusOne) {
  zvMatrix p;
  zvMatPerspective(&p, 14563, 4.0f / 3.0f, 0.01f, 10000.0f);
  zvSetProjectionMatrix(&p, 0);
  float g[16];
  glGetFloatv(GL_PROJECTION_MATRIX, g);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(mode, GL_PROJECTION);
  EXPECT_NEAR(GlDepth(g, -0.01f), -1.0f, 1e-4);
  EXPECT_NEAR(GlDepth(g, -10000.0f), 1.0f, 1e-4);
  // The view block keeps the library's own convention: far at depth 0.
  EXPECT_EQ(memcmp(&zvView.projection, &p, sizeof(p)), 0);
  // The far point that gave 1 through GL's matrix gives 0 here, so the depth range is converted on
  // the way to GL and the stored matrix stays as passed.
  EXPECT_NEAR(GlDepth(zvView.projection.m, -10000.0f), 0.0f, 1e-4);
  EXPECT_EQ(zvView.projectionType, 0);

  // Loading alone records nothing.
  zvMatrix o;
  zvMatOrtho(&o, -1, 1, -1, 1, 0.1f, 100.0f);
  zvLoadProjectionMatrix(&o);
  glGetFloatv(GL_PROJECTION_MATRIX, g);
  EXPECT_NEAR(GlDepth(g, -0.1f), -1.0f, 1e-5);
  EXPECT_NEAR(GlDepth(g, -100.0f), 1.0f, 1e-5);
  // Still the perspective matrix p, although GL now holds the orthographic one.
  EXPECT_EQ(memcmp(&zvView.projection, &p, sizeof(p)), 0);
  // Later tests share the context, so the orthographic matrix is replaced and the mode set back to
  // modelview.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

TEST_F(ViewTest, PerspectivePlanesAreUnitNormalsThroughTheEye) {
  Screen(640, 480);
  Perspective(90, 1.0f);
  const float m5 = zvView.projection.m[5], m0 = zvView.projection.m[0];
  struct Case {
    const char* name;
    int plane;
    // The slope t is the edge's distance from the axis at depth 1. Right and bottom end at the
    // last pixel: 319/320 of the half width and 239/240 of the half height on a 640 x 480 screen.
    float sign, t;
  } const cases[] = {
      {"top", kZvPlaneTop, 1, 1.0f / m5},
      {"bottom", kZvPlaneBottom, -1, (239.0f / 240.0f) / m5},
      {"right", kZvPlaneRight, 1, (319.0f / 320.0f) / m0},
      {"left", kZvPlaneLeft, -1, 1.0f / m0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Scales (sign, t) to unit length; a slope of 1 gives 1/sqrt(2) = 0.7071 for both parts.
    const float s = std::sqrt(1 + c.t * c.t);
    EXPECT_FLOAT_EQ(zvView.planes[c.plane][0], c.sign / s);
    EXPECT_FLOAT_EQ(zvView.planes[c.plane][1], c.t / s);
  }
  Screen(1280, 480);
}

TEST_F(ViewTest, OrthographicPlanesHoldExtentAndCentre) {
  Ortho(-10, 30, -5, 15);  // hx 20 about x 10, hy 10 about y 5
  const float(*p)[2] = zvView.planes;
  // The half width is 640 pixels here, so the right edge stops at 639/640 of the extent.
  EXPECT_FLOAT_EQ(p[kZvPlaneRight][0], 20.0f * 639.0f / 640.0f);
  EXPECT_FLOAT_EQ(p[kZvPlaneLeft][0], -20.0f);
  EXPECT_FLOAT_EQ(p[kZvPlaneTop][0], 10.0f);
  EXPECT_FLOAT_EQ(p[kZvPlaneBottom][0], -10.0f * 239.0f / 240.0f);
  EXPECT_FLOAT_EQ(p[kZvPlaneRight][1], 10.0f);
  EXPECT_FLOAT_EQ(p[kZvPlaneLeft][1], 10.0f);
  EXPECT_FLOAT_EQ(p[kZvPlaneTop][1], 5.0f);
  EXPECT_FLOAT_EQ(p[kZvPlaneBottom][1], 5.0f);
  EXPECT_EQ(zvView.projectionType, kZvProjectionOrtho);
}

TEST_F(ViewTest, ViewportRectangleNarrowsThePlanes) {
  Ortho(-10, 10, -10, 10);
  const float r[4] = {320, 0, 960, 240};  // x0, y0, x1, y1: the top half of the middle
  zvSetViewportRect(r);
  const zvViewState& v = zvView;
  // Stored as x1, x0, y1, y0; the relative values subtract the screen centre (640, 240), so 960
  // becomes 320 and row 0 becomes -240.
  const float stored[4] = {960, 320, 240, 0}, rel[4] = {320, -320, 0, -240};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v.viewport[i], stored[i]) << i;
    EXPECT_EQ(v.viewportRel[i], rel[i]) << i;
  }
  // 320 of the 640 pixels right of the centre, times the extent of 10, gives 5.
  EXPECT_FLOAT_EQ(v.planes[kZvPlaneRight][0], 5.0f);
  EXPECT_FLOAT_EQ(v.planes[kZvPlaneLeft][0], -5.0f);
  EXPECT_FLOAT_EQ(v.planes[kZvPlaneTop][0], 10.0f);
  EXPECT_FLOAT_EQ(v.planes[kZvPlaneBottom][0], 0.0f);
  Screen(1280, 480);
}
