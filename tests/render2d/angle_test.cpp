/*
 * Checks heading and pitch arithmetic, the turning of task objects, and the mapping between world
 * points and screen positions. Objects start from an identity orientation, are turned, and are
 * then judged by the direction of their z axis. Yaw runs from +x toward +z, so an unturned object
 * faces 90 degrees. For the screen, one camera record serves both directions, and the view depth
 * that the projection returns is what the inverse needs to find the point again.
 */
#include "render/angle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "framework/task.h"
#include "render/scene_render.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_quat.h"

namespace {

TEST(AngleDiff, WrapsIntoPlusMinus180AndNeverHangs) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float a, b, want;
  } cases[] = {
      {"forward over 0", 10, 350, 20},   {"back over 0", 350, 10, -20}, {"same heading", -90, 270, 0},
      {"half turn stays", 190, 10, 180}, {"720 is 360", 720, 0, 0},     {"many turns", 3600090.0f, 0, 90},
      {"many turns back", -3600090.0f, 0, -90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(AngleDiffDeg(c.a, c.b), c.want, 1e-3);
  }
  // The difference of these two finite values is past the float range, yet the result must lie
  // within a half turn. Infinite or NaN inputs give NaN.
  const float huge = AngleDiffDeg(3.4e38f, -3.4e38f);
  EXPECT_GE(huge, -180.0f);
  EXPECT_LE(huge, 180.0f);
  EXPECT_TRUE(std::isnan(AngleDiffDeg(inf, 0)));
  EXPECT_TRUE(std::isnan(AngleDiffDeg(0, -inf)));
  EXPECT_TRUE(std::isnan(AngleDiffDeg(NAN, 0)));
  EXPECT_FLOAT_EQ(AngleDiffDegAlt(10, 350), 20);
  EXPECT_FLOAT_EQ(AngleDiffDegAlt(190, 10), -180);  // the second form folds 180 over
}

// About 182 units make a degree (16383 / 90), so 0.004 degrees is 0.73 of a unit and becomes 0.
// Flooring would turn the negative one into -1.
TEST(AngleConversion, TruncatesTowardZero) {
  EXPECT_EQ(DegToAngle(90.0f), 16383);
  EXPECT_EQ(DegToAngle(0.004f), 0);
  EXPECT_EQ(DegToAngle(-0.004f), 0);
  EXPECT_EQ(DegToAngle(-90.0f), -16383);
}

// The matrix is derived from the quaternion, so the quaternion must be set first for the two to
// agree.
TaskObject IdentityObject() {
  TaskObject o;
  memset(&o, 0, sizeof o);
  zvQuatIdentity(&o.orientation);
  zvMatFromQuat(&o.orientation_matrix, &o.orientation);
  return o;
}

TEST(ObjectRotation, TurnsFollowTheHeadingAndPitchConventions) {
  TaskObject o = IdentityObject();
  float z[3];
  ObjRotateLocalY(&o, 90.0f);
  ObjGetAxisZ(&o, z);
  EXPECT_NEAR(z[0], -1.0f, 1e-3);
  EXPECT_NEAR(z[2], 0.0f, 1e-3);
  EXPECT_NEAR(VecYawDeg(z), 180.0f, 0.02);
  EXPECT_NEAR(ObjYawDeg(&o), 180.0f, 0.02);

  // A world turn keeps the pitch; a pitch raises the facing direction.
  o = IdentityObject();
  ObjRotateLocalX(&o, 30.0f);
  ObjGetAxisZ(&o, z);
  EXPECT_NEAR(VecElevationDeg(z), 30.0f, 0.02);
  ObjRotateWorldY(&o, 45.0f);
  ObjGetAxisZ(&o, z);
  EXPECT_NEAR(VecElevationDeg(z), 30.0f, 0.02);
  EXPECT_NEAR(VecYawDeg(z), 135.0f, 0.02);

  o = IdentityObject();
  ObjRotateLocalY(&o, 0.004f);
  EXPECT_FLOAT_EQ(o.orientation.w, 1.0f);
}

TEST(VectorAngles, QuantiseAndWrap) {
  struct Case {
    const char* name;
    float v[3];
    float yaw;
  } cases[] = {
      {"zero", {0, 0, 0}, 0},
      {"just below the x axis", {1, 0, -0.01f}, 359.4287f},
      {"truncated onto the x axis", {1, 0, -0.00001f}, 0},
      {"+z", {0, 0, 1}, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(VecYawDeg(c.v), c.yaw, 1e-3);
  }
  const float up[3] = {0, 1, 0};
  EXPECT_FLOAT_EQ(VecElevationDeg(up), 90.0f);
  const float a[3] = {0, 0, 0}, b[3] = {2, 4, -6};
  float out[3];
  VecLerp(out, a, b, 0.25f);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[2], -1.5f);
}

CameraRecord LookAt(float ex, float ey, float ez, float tx, float ty, float tz) {
  CameraRecord c;
  memset(&c, 0, sizeof c);
  c.type = kZvCameraUpVector;
  c.data.fov = kDefaultCameraFov;
  c.data.aspect = 4.0f / 3.0f;
  c.data.near = 0.01f;
  c.data.far = 10000.0f;
  c.data.eye[0] = ex, c.data.eye[1] = ey, c.data.eye[2] = ez;
  c.data.look.target[0] = tx, c.data.look.target[1] = ty, c.data.look.target[2] = tz;
  c.data.look.up[1] = 1.0f;
  return c;
}

TEST(ProjectToScreen, SightLineIsTheCentreAndTheInverseReturnsThePoint) {
  const CameraRecord cam = LookAt(1, 2, 3, 4, 2, -7);
  float screen[3], vz;
  // Eye plus twice the vector from eye to target, (3, 0, -10), so the point lies on the sight line
  // beyond the target.
  const float on_line[3] = {1 + 3 * 2.0f, 2, 3 - 10 * 2.0f};
  ASSERT_EQ(ProjectToScreen(screen, &vz, on_line, &cam), 1);
  EXPECT_NEAR(screen[0], 320.0f, 1e-3);
  EXPECT_NEAR(screen[1], 240.0f, 1e-3);
  EXPECT_LT(vz, 0.0f);

  const float point[3] = {3.5f, 4.0f, -9.0f};
  ASSERT_EQ(ProjectToScreen(screen, &vz, point, &cam), 1);
  EXPECT_GT(screen[2], 0.0f);
  EXPECT_LT(screen[2], 1.0f);
  float back[3];
  // The inverse takes the view depth vz, negative in front of the camera, and not the 0 to 1 depth
  // in screen[2].
  ASSERT_EQ(UnprojectFromScreen(back, screen[0], screen[1], vz, &cam), 1);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], point[i], 1e-3);

  const float behind[3] = {1, 2, 10};
  ProjectToScreen(screen, &vz, behind, &cam);
  EXPECT_GT(vz, 0.0f);
  // Up on the screen is up in the world.
  const float above[3] = {7, 3, -17};
  ProjectToScreen(screen, &vz, above, &cam);
  EXPECT_LT(screen[1], 240.0f);
  EXPECT_EQ(ProjectToScreen(screen, &vz, point, nullptr), 0);
}

}  // namespace
