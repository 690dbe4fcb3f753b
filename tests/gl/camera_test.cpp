// View matrices of the camera types and the camera projection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "renderlib/gl/zv_camera.h"
#include "renderlib/scene/zv_math.h"

namespace {

// The whole struct is cleared first, so the up vector, the up target and the roll are zero until a
// test sets them; several tests rely on this and write up[1] alone.
zvCameraData LookAt(float ex, float ey, float ez, float tx, float ty, float tz) {
  zvCameraData d;
  memset(&d, 0, sizeof(d));
  d.fov = 14563;
  d.aspect = 4.0f / 3.0f;
  d.near = 0.01f;
  d.far = 10000.0f;
  d.eye[0] = ex, d.eye[1] = ey, d.eye[2] = ez;
  d.look.target[0] = tx, d.look.target[1] = ty, d.look.target[2] = tz;
  return d;
}

// The order and angles go in after LookAt, because LookAt clears the struct and would wipe them.
// The target stays at the origin.
zvCameraData Turned(int32_t order, zvAngle ax, zvAngle ay, zvAngle az, float ex, float ey, float ez) {
  zvCameraData d = LookAt(ex, ey, ez, 0, 0, 0);
  d.turn.order = order;
  d.turn.angles[0] = ax, d.turn.angles[1] = ay, d.turn.angles[2] = az;
  return d;
}

// A tolerance of 0 asks for equal values, yet 0 and -0 still pass, so sign flips on zero elements
// do not matter. A NaN on either side fails.
void ExpectMatNear(const zvMatrix& a, const zvMatrix& b, float tol) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

zvVec Apply(const zvMatrix& m, float x, float y, float z) {
  const zvVec v = {x, y, z};
  zvVec r;
  zvVecTransformPoint(&r, &m, &v);
  return r;
}

}  // namespace

TEST(CameraView, UpVectorCameraOnTheZAxisIsATranslation) {
  // From (0, 0, 5) towards the origin the camera axes coincide with the world axes, so nothing but
  // the shift by -5 along z is left and the result can be compared exactly.
  zvCameraData d = LookAt(0, 0, 5, 0, 0, 0);
  d.look.up[0] = 0, d.look.up[1] = 1, d.look.up[2] = 0;
  zvMatrix v;
  zvCalcViewMatrixUpVector(&v, &d);
  zvMatrix want;
  zvMatTrans(&want, 0, 0, -5);
  ExpectMatNear(v, want, 0);
}

TEST(CameraView, LookFramesAgreeAndRollTurnsTheImage) {
  zvCameraData up = LookAt(3, 2, 7, -1, 0.5f, 0);
  up.look.up[0] = 0, up.look.up[1] = 1, up.look.up[2] = 0;
  zvMatrix byUp, byRoll, byTarget;
  zvCalcViewMatrixUpVector(&byUp, &up);

  zvCameraData roll = up;
  // With no roll the frame has to match the one built from the up vector (0, 1, 0).
  roll.look.roll = 0;
  zvCalcViewMatrixRoll(&byRoll, &roll);
  ExpectMatNear(byRoll, byUp, 1e-6f);

  zvCameraData aim = up;  // a point straight above the eye
  // The up target minus the eye is (3, 12, 7) - (3, 2, 7) = (0, 10, 0): the same direction as the
  // up vector but ten times as long, so this also checks that its length has no effect.
  aim.look.upTarget[0] = 3, aim.look.upTarget[1] = 12, aim.look.upTarget[2] = 7;
  zvCalcViewMatrixUpTarget(&byTarget, &aim);
  ExpectMatNear(byTarget, byUp, 1e-6f);

  // A quarter-turn roll: what was on the right of the picture is now below.
  zvCameraData straight = LookAt(0, 0, 5, 0, 0, 0);
  straight.look.roll = 0x4000;
  zvCalcViewMatrixRoll(&byRoll, &straight);
  // Without roll this point would land at (1, 0, -5). The quarter turn moves it to (0, -1, -5);
  // the depth stays because the roll turns about the viewing axis.
  const zvVec p = Apply(byRoll, 1, 0, 0);
  EXPECT_NEAR(p.x, 0, 1e-6);
  EXPECT_NEAR(p.y, -1, 1e-6);
  EXPECT_NEAR(p.z, -5, 1e-6);
}

TEST(CameraView, EyeOnTheTargetGivesZeroRotationRows) {
  // The viewing direction has zero length here, so there is nothing to normalise. The rule is
  // zeros instead of NaN, and the translation becomes zero as well, since it comes from the eye
  // projected onto zero axes.
  zvCameraData d = LookAt(1, 2, 3, 1, 2, 3);
  d.look.up[1] = 1;
  zvMatrix v;
  zvCalcViewMatrixUpVector(&v, &d);
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14}) EXPECT_EQ(v.m[i], 0.0f) << i;
  EXPECT_EQ(v.m[15], 1.0f);
}

// A rotation camera's view undoes the node rotation of the same order: view
// x (camera placed at the eye with that rotation) is the identity.
TEST(CameraView, RotationOrdersInvertTheNodeRotations) {
  // Each order constant is paired with the node rotation that the view has to undo, so a new order
  // needs a row with both.
  struct Case {
    const char* name;
    int32_t order;
    void (*place)(zvMatrix*, zvAngle, zvAngle, zvAngle);
  } const cases[] = {
      {"xyz", kZvOrderXYZ, zvMatRotXYZ},
      {"xzy", kZvOrderXZY, zvMatRotXZY},
      {"zxy", kZvOrderZXY, zvMatRotZXY},
  };
  // Three different angles, one of them negative, make a swapped axis, a wrong order or a lost
  // sign show up in the product.
  const zvAngle ax = 0x1234, ay = -0x2345, az = 0x0F00;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zvCameraData d = Turned(c.order, ax, ay, az, 4, -2, 9);
    zvMatrix view, place, product, identity;
    zvCalcViewMatrixRotation(&view, &d);
    c.place(&place, ax, ay, az);
    // The rotation builder fills the uninitialised matrix, so the eye position is written into the
    // translation elements after it.
    place.m[12] = 4, place.m[13] = -2, place.m[14] = 9;
    zvMatMultiply(&product, &view, &place);
    ExpectMatNear(product, *zvMatIdentity(&identity), 2e-5f);
  }
  // No angles: the translation by -eye alone.
  zvCameraData d = Turned(kZvOrderXYZ, 0, 0, 0, 4, -2, 9);
  zvMatrix view, want;
  zvCalcViewMatrixRotation(&view, &d);
  zvMatTrans(&want, -4, 2, -9);
  ExpectMatNear(view, want, 0);
  // An unknown order: the translation goes onto what the matrix held.
  d.turn.order = 2;
  // The matrix needs a known content before this call, because for an unknown order the function
  // does not reset it. The expected matrix starts from the same scale.
  zvMatScale(&view, 2, 2, 2);
  zvCalcViewMatrixRotation(&view, &d);
  zvMatScale(&want, 2, 2, 2);
  zvMatMulTrans(&want, &want, -4, 2, -9);
  ExpectMatNear(view, want, 0);
}

TEST(CameraView, DispatchByTypeAndProjection) {
  zvCameraData d = LookAt(0, 1, 5, 0, 0, 0);
  d.look.up[1] = 1;
  zvMatrix direct, viaType, p, want;
  zvCalcViewMatrixUpVector(&direct, &d);
  zvCamera cam = {kZvCameraUpVector, &d};
  zvCalcViewMatrix(&viaType, &cam);
  ExpectMatNear(viaType, direct, 0);

  zvMatrix untouched;
  // The byte pattern makes any write visible, and memcmp compares bits, so even a store of a
  // nearly equal value would fail. An unknown type must leave the view matrix alone.
  memset(&untouched, 0x7f, sizeof(untouched));
  zvMatrix keep = untouched;
  cam.type = 0;
  zvCalcViewMatrix(&untouched, &cam);
  EXPECT_EQ(memcmp(&untouched, &keep, sizeof(keep)), 0);

  cam.type = kZvCameraRotation;
  zvCalcProjectionMatrix(&p, &cam);
  zvMatPerspective(&want, d.fov, d.aspect, d.near, d.far);
  ExpectMatNear(p, want, 0);
  // Unlike the view, an unknown type does write the projection: p held a valid matrix from the
  // call above, so NaN in it proves that it was overwritten.
  cam.type = 0;
  zvCalcProjectionMatrix(&p, &cam);
  EXPECT_TRUE(std::isnan(p.m[0]));
  EXPECT_TRUE(std::isnan(p.m[10]));
}

TEST(CameraView, ViewFromGivenAxes) {
  // The x axis has length 2 to show that axes are used as given, without normalising. Each axis
  // fills one row, and the translation is minus its dot product with the eye: x gives -(3 * 2) =
  // -6, y gives -2 and z gives 1.
  const float eye[3] = {1, 2, 3}, x[3] = {0, 0, 2}, y[3] = {0, 1, 0}, z[3] = {-1, 0, 0};
  zvMatrix v;
  zvMakeViewMatrix(&v, eye, x, y, z);
  const float want[16] = {0, 0, -1, 0, 0, 1, 0, 0, 2, 0, 0, 0, -6, -2, 1, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(v.m[i], want[i]) << i;
}
