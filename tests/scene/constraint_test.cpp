// Aim and two-bone solves: the law-of-cosines cases, both bend sides, x
// scale, and degenerate targets that must not give NaN.
#include <gtest/gtest.h>

#include <cmath>

#include "renderlib/scene/zv_constraint.h"
#include "renderlib/scene/zv_math.h"

namespace {

zvMatrix Identity() {
  zvMatrix m;
  zvMatIdentity(&m);
  return m;
}

zvMatrix At(float x, float y, float z) {
  zvMatrix m;
  zvMatTrans(&m, x, y, z);
  return m;
}

// Matrices are stored by column, four floats each: columns 0 to 2 are the x, y and z axes and
// column 3 is the position, so col * 4 finds the start.
void ExpectNear(const zvMatrix& m, int col, float x, float y, float z, const char* what, float tol = 1e-5f) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(m.m[col * 4], x, tol);
  EXPECT_NEAR(m.m[col * 4 + 1], y, tol);
  EXPECT_NEAR(m.m[col * 4 + 2], z, tol);
}

// NaN fails every tolerance check without showing which input caused it, so the degenerate cases
// test for finite values directly.
bool Finite(const zvMatrix& m) {
  for (float f : m.m)
    if (!std::isfinite(f)) return false;
  return true;
}

// A target in the z = 0 plane with the expected joint and end. The bend value picks which of the
// two mirrored triangles the solver uses.
struct TwoBoneCase {
  const char* name;
  float tx, ty;
  uint32_t bend;
  float angleA;  // degrees the first bone turns about z
  float jointX, jointY, endX, endY;
};

TEST(TwoBone, LawOfCosines) {
  // Sine and cosine of 45 degrees. For unit bones and a target at sqrt 2, the angle at the first
  // bone has cosine (1 + 2 - 1) / (2 * sqrt 2) = 0.707, so the joint lies 45 degrees to one side
  // of the target line.
  const float h = std::sqrt(0.5f);
  const TwoBoneCase cases[] = {
      {"reach exactly: straight, end at the target", 2, 0, 0, 0, 1, 0, 2, 0},
      {"out of reach: straight, end at length 2", 3, 0, 0, 0, 1, 0, 2, 0},
      {"out of reach off axis", 0, 5, 1, 90, 0, 1, 0, 2},
      {"sqrt 2, bend 0: -45 then 90", 1, 1, 0, 0, 1, 0, 1, 1},
      {"sqrt 2, bend 1: +45 then -90", 1, 1, 1, 90, 0, 1, 1, 1},
      {"sqrt 2 along x, bend 0", std::sqrt(2.0f), 0, 0, -45, h, -h, std::sqrt(2.0f), 0},
      {"sqrt 2 along x, bend 1", std::sqrt(2.0f), 0, 1, 45, h, h, std::sqrt(2.0f), 0},
  };
  for (const TwoBoneCase& c : cases) {
    SCOPED_TRACE(c.name);
    zvMatrix m = Identity(), ln = Identity(), lc = Identity(), child = Identity();
    // This matrix is both input and output: it brings in the target and leaves with the position
    // actually reached, so it has to be rebuilt for each case.
    zvMatrix end = At(c.tx, c.ty, 0);
    zvSolveTwoBone(&m, &ln, &child, &lc, &end, 1, 1, c.bend);
    const float a = c.angleA * 3.14159265f / 180;
    ExpectNear(m, 0, std::cos(a), std::sin(a), 0, "first bone axis");
    ExpectNear(m, 3, 0, 0, 0, "node at the parent's origin");
    ExpectNear(child, 3, c.jointX, c.jointY, 0, "joint");
    ExpectNear(end, 3, c.endX, c.endY, 0, "end");
    // The second bone's x axis points from the joint to the end.
    ExpectNear(child, 0, c.endX - c.jointX, c.endY - c.jointY, 0, "second bone axis");
    ExpectNear(end, 0, child.m[0], child.m[1], child.m[2], "end takes the second bone's frame");
  }
}

TEST(TwoBone, ScalesAndOwnRotationsCarryThrough) {
  // Node x scale 2 doubles the first bone; the child's 2 doubles the second.
  zvMatrix m = Identity(), ln, lc, child = Identity(), end = At(0, 0, 10);
  zvMatScale(&ln, 2, 1, 1);
  zvMatScale(&lc, 1, 1, 1);
  // The target at distance 10 is out of reach, so the chain is straight along z. The node's scale
  // of 2 applies to both bones: the joint is at 1 * 2 = 2 and the end at 2 + 1 * 2 = 4.
  zvSolveTwoBone(&m, &ln, &child, &lc, &end, 1, 1, 0);
  ExpectNear(child, 3, 0, 0, 2, "joint at 2 along the target line");
  ExpectNear(end, 3, 0, 0, 4, "end at 2 + 2 (b scaled by both)");
  EXPECT_NEAR(std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2]), 2, 1e-5);
  // The end keeps its own rotation on top of the chain's frame.
  zvMatrix m2 = Identity(), ln2 = Identity(), lc2 = Identity(), child2 = Identity(), end2;
  zvMatRotX(&end2, 0x4000);
  // With the target at x = 2 the two unit bones are straight and the chain adds no rotation, so
  // any turn left in the result is the end's own.
  end2.m[12] = 2;
  zvSolveTwoBone(&m2, &ln2, &child2, &lc2, &end2, 1, 1, 0);
  ExpectNear(end2, 1, 0, 0, 1, "end's y axis turned to z by its own rotation");
}

TEST(Aim, ChildOnTheAimedAxis) {
  struct {
    const char* name;
    float tx, ty, tz;
    float sx;
    float len;
  } cases[] = {
      {"target on +x: unchanged", 5, 0, 0, 1, 1},
      {"target up y", 0, 3, 0, 1, 2},
      {"target off all axes", 1, 2, -2, 1, 1.5f},
      {"x scale 2: child at twice the length", 0, 0, 4, 2, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The node sits away from the origin, so a solver that aimed at the child's absolute position
    // instead of the difference would fail. The child goes in as the target and comes out placed
    // on the axis.
    zvMatrix m = At(1, 1, 1), L, child = At(1 + c.tx, 1 + c.ty, 1 + c.tz);
    zvMatScale(&L, c.sx, 1, 1);
    zvSolveAim(&m, &L, &child, c.len);
    const float d = std::sqrt(c.tx * c.tx + c.ty * c.ty + c.tz * c.tz);
    const float dir[3] = {c.tx / d, c.ty / d, c.tz / d};
    ExpectNear(m, 0, dir[0] * c.sx, dir[1] * c.sx, dir[2] * c.sx, "x axis at the target, keeping the x scale");
    // The bone length, not the target distance, decides where the child ends up. In the last case
    // the target is 4 away, but the child lands at 1 * 2 = 2.
    const float at = c.len * c.sx;
    ExpectNear(child, 3, 1 + dir[0] * at, 1 + dir[1] * at, 1 + dir[2] * at, "child at length x scale");
    ExpectNear(child, 0, dir[0] * c.sx, dir[1] * c.sx, dir[2] * c.sx, "child's x scaled by sx");
    // Orthonormal y and z (apart from the scale on x).
    const float* y = m.m + 4;
    EXPECT_NEAR(y[0] * y[0] + y[1] * y[1] + y[2] * y[2], 1, 1e-5);
    EXPECT_NEAR(y[0] * dir[0] + y[1] * dir[1] + y[2] * dir[2], 0, 1e-5);
  }
  // A roll in L turns y and z about the aimed x axis.
  zvMatrix m = Identity(), L, child = At(3, 0, 0);
  // An angle of 0x4000 is a quarter turn. The target is already on x, so only the roll can move
  // the y axis.
  zvMatRotX(&L, 0x4000);
  zvSolveAim(&m, &L, &child, 1);
  ExpectNear(m, 0, 1, 0, 0, "x");
  ExpectNear(m, 1, 0, 0, 1, "rolled y");
}

TEST(Constraints, DegenerateTargetsGiveNoNaN) {
  struct {
    const char* name;
    float x, y, z;
    float sx;
  } cases[] = {
      {"at the origin", 0, 0, 0, 1},
      {"on +z", 0, 0, 2, 1},
      {"on -z", 0, 0, -2, 1},
      {"zero x scale", 1, 1, 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    zvMatrix m = Identity(), L, child = At(c.x, c.y, c.z);
    zvMatScale(&L, c.sx, 1, 1);
    // A target at the node's own position has length 0 and gives no direction to normalize, and a
    // zero x scale collapses the first column; neither may end in a division by zero.
    zvSolveAim(&m, &L, &child, 1);
    EXPECT_TRUE(Finite(m));
    EXPECT_TRUE(Finite(child));
    zvMatrix m2 = Identity(), ln, lc = Identity(), mid = Identity(), end = At(c.x, c.y, c.z);
    zvMatScale(&ln, c.sx, 1, 1);
    zvSolveTwoBone(&m2, &ln, &mid, &lc, &end, 1, 1, 0);
    EXPECT_TRUE(Finite(m2));
    EXPECT_TRUE(Finite(mid));
    EXPECT_TRUE(Finite(end));
  }
  // A target on the z axis is still aimed at.
  zvMatrix m = Identity();
  const float p[3] = {0, 0, -3};
  zvAimAxisX(&m, p);
  ExpectNear(m, 0, 0, 0, -1, "x axis down z");
  // Zero bone lengths.
  zvMatrix n = Identity(), ln = Identity(), lc = Identity(), mid = Identity(), end = At(5, 0, 0);
  // With both lengths 0, the 2ab divisor in the law of cosines is 0 as well.
  zvSolveTwoBone(&n, &ln, &mid, &lc, &end, 0, 0, 0);
  EXPECT_TRUE(Finite(n) && Finite(mid) && Finite(end));
}

TEST(Constraints, TriangleHelpers) {
  float s, c, s2, c2;
  // The angle lies between the first two sides, opposite the third: (1 + 1 - 2) / 2 = 0, a right
  // angle.
  zvTriangleAngle(&s, &c, 1, 1, std::sqrt(2.0f));
  EXPECT_NEAR(c, 0, 1e-6);
  EXPECT_NEAR(s, 1, 1e-6);
  // The cosine would be (1 + 1 - 9) / 2 = -3.5. Clamping it to -1 also keeps the square root for
  // the sine from going negative.
  zvTriangleAngle(&s, &c, 1, 1, 3);  // impossible: clamped
  EXPECT_EQ(c, -1.0f);
  EXPECT_EQ(s, 0.0f);
  // The second angle is opposite side 4: (9 + 25 - 16) / (2 * 3 * 5) = 0.6.
  zvTriangleAngles(&s, &c, &s2, &c2, 3, 4, 5);
  EXPECT_NEAR(c, 0, 1e-6);       // between 3 and 4
  EXPECT_NEAR(c2, 3.0f / 5, 1e-6);  // between 3 and 5
  zvMatrix m = Identity();
  // The sine comes before the cosine, so (1, 0) is a quarter turn about z.
  EXPECT_EQ(zvMatApplyRotZSC(&m, 1, 0), 3);
  ExpectNear(m, 0, 0, 1, 0, "x to y");
  ExpectNear(m, 1, -1, 0, 0, "y to -x");
}

}  // namespace
