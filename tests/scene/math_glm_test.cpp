// Property tests against glm on random inputs, for the operations whose
// meaning is the same. Tolerances (absolute, scaled by the largest element
// of glm's result when that exceeds 1):
//   kArith 2e-5  pure float arithmetic; only the rounding of a few terms
//                differs (both sides use column-major, column vectors).
//   kInv   1e-4  inverses of matrices with |det| >= 0.5 and elements <= 2.
//   kPoly  2e-4  anything built from the binary-angle sine and cosine; the
//                polynomials are within 4e-5 of the true values.
// The projections are compared after mapping glm's depth range onto the
// library's (-1 at the near plane, 0 at the far plane).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_quat.h"

namespace {

constexpr float kArith = 2e-5f;
constexpr float kInv = 1e-4f;
constexpr float kPoly = 2e-4f;
constexpr int kRuns = 300;

glm::mat4 G(const zvMatrix& m) { return glm::make_mat4(m.m); }
glm::vec3 G(const zvVec& v) { return glm::vec3(v.x, v.y, v.z); }
glm::quat G(const zvQuat& q) { return glm::quat(q.w, q.x, q.y, q.z); }
zvQuat Zv(const glm::quat& q) { return zvQuat{q.x, q.y, q.z, q.w}; }

float Rad(zvAngle a) { return static_cast<float>((a & 0xFFFF) * (2.0 * M_PI / 65536.0)); }

::testing::AssertionResult MatNear(const zvMatrix& got, const glm::mat4& want, float tol) {
  const float* w = glm::value_ptr(want);
  float scale = 1.0f;
  for (int i = 0; i < 16; ++i) scale = std::fmax(scale, std::fabs(w[i]));
  for (int i = 0; i < 16; ++i)
    if (!(std::fabs(got.m[i] - w[i]) <= tol * scale))
      return ::testing::AssertionFailure()
             << "element " << i << ": " << got.m[i] << " vs glm " << w[i] << " (tol " << tol * scale
             << ")";
  return ::testing::AssertionSuccess();
}

template <int N>
::testing::AssertionResult VecNear(const float* got, const float* want, float tol) {
  float scale = 1.0f;
  for (int i = 0; i < N; ++i) scale = std::fmax(scale, std::fabs(want[i]));
  for (int i = 0; i < N; ++i)
    if (!(std::fabs(got[i] - want[i]) <= tol * scale))
      return ::testing::AssertionFailure() << "component " << i << ": " << got[i] << " vs glm "
                                           << want[i];
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult QuatNear(const zvQuat& got, const glm::quat& want, float tol) {
  const float g[4] = {got.x, got.y, got.z, got.w}, w[4] = {want.x, want.y, want.z, want.w};
  return VecNear<4>(g, w, tol);
}

struct Rng {
  std::mt19937 gen{20240601u};
  float Uni(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); }
  zvAngle Angle() { return std::uniform_int_distribution<int>(-0x20000, 0x20000)(gen); }
  zvVec Vec(float r) { return zvVec{Uni(-r, r), Uni(-r, r), Uni(-r, r)}; }
  zvQuat Unit() {
    std::normal_distribution<float> n(0, 1);
    return Zv(glm::normalize(glm::quat(n(gen), n(gen), n(gen), n(gen))));
  }
  // Affine: 3x3 elements in [-2, 2], translation in [-10, 10].
  zvMatrix Affine(float minDet = 0.0f) {
    for (;;) {
      zvMatrix m = {};
      for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m.m[c * 4 + r] = Uni(-2, 2);
      for (int r = 0; r < 3; ++r) m.m[12 + r] = Uni(-10, 10);
      m.m[15] = 1;
      if (std::fabs(glm::determinant(glm::mat3(G(m)))) >= minDet) return m;
    }
  }
  zvMatrix Rigid() {
    zvMatrix m;
    const zvQuat q = Unit();
    zvMatFromQuat(&m, &q);
    const zvVec t = Vec(10);
    zvMatSetTrans(&m, &t);
    return m;
  }
};

TEST(ZvVsGlm, ProductAndInverses) {
  Rng rng;
  for (int i = 0; i < kRuns; ++i) {
    const zvMatrix a = rng.Affine(), b = rng.Affine();
    zvMatrix d;
    zvMatMultiply(&d, &a, &b);
    ASSERT_TRUE(MatNear(d, G(a) * G(b), kArith)) << i;

    const zvMatrix m = rng.Affine(0.5f);
    ASSERT_EQ(1, zvMatInverse(&d, &m));
    ASSERT_TRUE(MatNear(d, glm::inverse(G(m)), kInv)) << i;
    ASSERT_TRUE(MatNear(d, glm::affineInverse(G(m)), kInv)) << i;

    const zvMatrix r = rng.Rigid();
    zvMatInverseRigid(&d, &r);
    ASSERT_TRUE(MatNear(d, glm::inverse(G(r)), kInv)) << i;
    zvMatTransposeRot(&d, &r);
    ASSERT_TRUE(MatNear(d, glm::mat4(glm::transpose(glm::mat3(G(r)))), 0)) << i;
  }
}

TEST(ZvVsGlm, VectorsAndTransforms) {
  Rng rng;
  for (int i = 0; i < kRuns; ++i) {
    const zvMatrix m = rng.Affine();
    const zvVec a = rng.Vec(10), b = rng.Vec(10);
    const glm::vec3 ga = G(a), gb = G(b);
    zvVec d;
    zvVecTransformPoint(&d, &m, &a);
    glm::vec3 want = glm::vec3(G(m) * glm::vec4(ga, 1));
    ASSERT_TRUE(VecNear<3>(&d.x, &want.x, kArith)) << i;
    zvVecTransformDir(&d, &m, &a);
    want = glm::mat3(G(m)) * ga;
    ASSERT_TRUE(VecNear<3>(&d.x, &want.x, kArith)) << i;
    const zvVec4 a4 = {a.x, a.y, a.z, 123.0f};
    zvVec4 d4 = {0, 0, 0, -5};
    zvVec4TransformPoint(&d4, &m, &a4);
    want = glm::vec3(G(m) * glm::vec4(ga, 1));
    ASSERT_TRUE(VecNear<3>(&d4.x, &want.x, kArith)) << i;
    zvVec4TransformDir(&d4, &m, &a4);
    want = glm::mat3(G(m)) * ga;
    ASSERT_TRUE(VecNear<3>(&d4.x, &want.x, kArith)) << i;
    ASSERT_EQ(-5.0f, d4.w);

    zvVecCross(&d, &a, &b);
    want = glm::cross(ga, gb);
    ASSERT_TRUE(VecNear<3>(&d.x, &want.x, kArith)) << i;
    zvVecNormalize(&d, &a);
    want = glm::normalize(ga);
    ASSERT_TRUE(VecNear<3>(&d.x, &want.x, kArith)) << i;
    const float scalars[][2] = {{zvVecDot(&a, &b), glm::dot(ga, gb)},
                                {zvVecLength(&a), glm::length(ga)},
                                {zvVecDistance(&a, &b), glm::distance(ga, gb)}};
    for (const auto& s : scalars) ASSERT_TRUE(VecNear<1>(&s[0], &s[1], kArith)) << i;
  }
}

// Local (post-multiplied) and parent-space (pre-multiplied) operations.
TEST(ZvVsGlm, LocalAndParentOperations) {
  Rng rng;
  const glm::mat4 I(1.0f);
  for (int i = 0; i < kRuns; ++i) {
    const zvMatrix m = rng.Affine();
    const glm::mat4 gm = G(m);
    const zvVec v = rng.Vec(3);
    const zvQuat q = rng.Unit();
    const zvAngle a = rng.Angle();
    zvMatrix d;

    zvMatMulTrans(&d, &m, v.x, v.y, v.z);
    ASSERT_TRUE(MatNear(d, glm::translate(gm, G(v)), kArith)) << i;
    zvMatMulScale(&d, &m, v.x, v.y, v.z);
    ASSERT_TRUE(MatNear(d, glm::scale(gm, G(v)), kArith)) << i;
    zvMatPreTrans(&d, v.x, v.y, v.z, &m);
    ASSERT_TRUE(MatNear(d, glm::translate(I, G(v)) * gm, kArith)) << i;
    zvMatPreScale(&d, v.x, v.y, v.z, &m);
    ASSERT_TRUE(MatNear(d, glm::scale(I, G(v)) * gm, kArith)) << i;
    zvMatMulQuat(&d, &m, &q);
    ASSERT_TRUE(MatNear(d, gm * glm::mat4_cast(G(q)), kArith)) << i;

    const struct {
      void (*mul)(zvMatrix*, const zvMatrix*, zvAngle);
      void (*build)(zvMatrix*, zvAngle);
      glm::vec3 axis;
    } rots[] = {{zvMatMulRotX, zvMatRotX, {1, 0, 0}},
                {zvMatMulRotY, zvMatRotY, {0, 1, 0}},
                {zvMatMulRotZ, zvMatRotZ, {0, 0, 1}}};
    for (const auto& r : rots) {
      r.mul(&d, &m, a);
      ASSERT_TRUE(MatNear(d, glm::rotate(gm, Rad(a), r.axis), kPoly)) << i;
      r.build(&d, a);
      ASSERT_TRUE(MatNear(d, glm::rotate(I, Rad(a), r.axis), kPoly)) << i;
    }
    zvMatMulRotAxis(&d, &m, v.x, v.y, v.z, a);
    ASSERT_TRUE(MatNear(d, glm::rotate(gm, Rad(a), glm::normalize(G(v))), kPoly)) << i;
    zvMatRotAxis(&d, v.x, v.y, v.z, a);
    ASSERT_TRUE(MatNear(d, glm::rotate(I, Rad(a), glm::normalize(G(v))), kPoly)) << i;

    // Euler orders: the last factor applies first.
    const zvAngle ax = rng.Angle(), ay = rng.Angle(), az = rng.Angle();
    const glm::mat4 rx = glm::rotate(I, Rad(ax), {1, 0, 0}), ry = glm::rotate(I, Rad(ay), {0, 1, 0}),
                    rz = glm::rotate(I, Rad(az), {0, 0, 1});
    zvMatRotXYZ(&d, ax, ay, az);
    ASSERT_TRUE(MatNear(d, rz * ry * rx, kPoly)) << i;
    zvMatRotXZY(&d, ax, ay, az);
    ASSERT_TRUE(MatNear(d, ry * rz * rx, kPoly)) << i;
    zvMatRotZXY(&d, ax, ay, az);
    ASSERT_TRUE(MatNear(d, ry * rx * rz, kPoly)) << i;
    zvMatMulRotXYZ(&d, &m, ax, ay, az);
    ASSERT_TRUE(MatNear(d, gm * rz * ry * rx, kPoly)) << i;
    zvMatMulRotXZY(&d, &m, ax, ay, az);
    ASSERT_TRUE(MatNear(d, gm * ry * rz * rx, kPoly)) << i;
    zvMatMulRotZXY(&d, &m, ax, ay, az);
    ASSERT_TRUE(MatNear(d, gm * ry * rx * rz, kPoly)) << i;
  }
}

// glm's projections map depth to -1..1 (NO) or 0..1 (ZO); the library's run
// from -1 at the near plane to 0 at the far plane, which is glm's row 2 less
// its row 3 for ZO, or half of that for NO. Rows 0, 1 and 3 are the same.
glm::mat4 LibraryDepth(glm::mat4 g, bool fromNO) {
  for (int c = 0; c < 4; ++c) g[c][2] = (g[c][2] - g[c][3]) * (fromNO ? 0.5f : 1.0f);
  return g;
}

TEST(ZvVsGlm, ProjectionsAfterDepthConvention) {
  Rng rng;
  for (int i = 0; i < kRuns; ++i) {
    const zvAngle fov = static_cast<zvAngle>(rng.Uni(0x0800, 0x7000));
    const float aspect = rng.Uni(0.5f, 2.5f), near = rng.Uni(0.01f, 2), far = rng.Uni(10, 10000);
    zvMatrix p;
    zvMatPerspective(&p, fov, aspect, near, far);
    const float fovy = 2.0f * (static_cast<float>(fov >> 1) * kZvAngleToRad);
    const glm::mat4 gno = glm::perspectiveRH_NO(fovy, aspect, near, far);
    ASSERT_TRUE(MatNear(p, LibraryDepth(gno, true), kArith)) << i;
    ASSERT_TRUE(MatNear(p, LibraryDepth(glm::perspectiveRH_ZO(fovy, aspect, near, far), false),
                        kArith))
        << i;
    // A point in the frustum lands at the same x, y, and at (z_NO - 1) / 2.
    const float z = -rng.Uni(near, far);
    const glm::vec4 eye(rng.Uni(-1, 1) * -z, rng.Uni(-1, 1) * -z, z, 1);
    const glm::vec4 ours = G(p) * eye, theirs = gno * eye;
    ASSERT_NEAR(ours.x / ours.w, theirs.x / theirs.w, 1e-5f) << i;
    ASSERT_NEAR(ours.z / ours.w, (theirs.z / theirs.w - 1) * 0.5f, 1e-5f) << i;

    const float l = rng.Uni(-10, 0), r = rng.Uni(1, 10), b = rng.Uni(-10, 0), t = rng.Uni(1, 10);
    zvMatrix o;
    zvMatOrtho(&o, l, r, b, t, near, far);
    ASSERT_TRUE(MatNear(o, LibraryDepth(glm::orthoRH_ZO(l, r, b, t, near, far), false), kArith))
        << i;
    ASSERT_TRUE(MatNear(o, LibraryDepth(glm::orthoRH_NO(l, r, b, t, near, far), true), kArith))
        << i;

    // Joining projection and view is the full product for an affine view.
    const zvMatrix v = rng.Rigid();
    zvMatrix pv;
    zvMatPreProj(&pv, &p, &v);
    ASSERT_TRUE(MatNear(pv, G(p) * G(v), kArith)) << i;
  }
}

TEST(ZvVsGlm, Quaternions) {
  Rng rng;
  for (int i = 0; i < kRuns; ++i) {
    const zvQuat a = rng.Unit(), b = rng.Unit();
    zvQuat q;
    zvQuatMultiply(&q, &a, &b);
    ASSERT_TRUE(QuatNear(q, G(a) * G(b), kArith)) << i;

    // Matrix conversion both ways; product order matches the matrices'.
    zvMatrix m, ma, mb, mab;
    zvMatFromQuat(&m, &a);
    ASSERT_TRUE(MatNear(m, glm::mat4_cast(G(a)), kArith)) << i;
    zvMatFromQuat(&ma, &a);
    zvMatFromQuat(&mb, &b);
    zvMatMultiply(&mab, &ma, &mb);
    ASSERT_TRUE(MatNear(mab, glm::mat4_cast(G(a) * G(b)), kArith)) << i;
    zvQuatFromMat(&q, &m);
    glm::quat back = glm::quat_cast(G(m));
    if (glm::dot(back, G(q)) < 0) back = -back;
    ASSERT_TRUE(QuatNear(q, back, kArith)) << i;
    ASSERT_TRUE(QuatNear(q, glm::dot(G(a), G(q)) < 0 ? -G(a) : G(a), kArith)) << i;

    const zvQuat s = {a.x * 3, a.y * 3, a.z * 3, a.w * 3};
    ASSERT_EQ(1, zvQuatNormalize(&q, &s));
    ASSERT_TRUE(QuatNear(q, glm::normalize(G(s)), kArith)) << i;
    ASSERT_EQ(1, zvQuatInverse(&q, &s));
    ASSERT_TRUE(QuatNear(q, glm::inverse(G(s)), kArith)) << i;

    const zvVec axis = rng.Vec(2);
    const zvAngle ang = rng.Angle();
    zvQuatRotAxis(&q, axis.x, axis.y, axis.z, ang);
    ASSERT_TRUE(QuatNear(q, glm::angleAxis(static_cast<float>((ang >> 1) * (2.0 * M_PI / 32768.0)),
                                           glm::normalize(G(axis))),
                         kPoly))
        << i;
  }
}

// Slerp and its variants against glm's true spherical interpolation. The
// corrected slerp stays within 0.03 of it over the whole half turn (its own
// values are pinned in quat_test.cpp); the arc-cosine variant truncates the
// angle to whole units and stays within 1e-3 of glm's mix (no sign choice).
TEST(ZvVsGlm, InterpolationsFollowTrueSlerp) {
  Rng rng;
  for (int i = 0; i < 20 * kRuns; ++i) {
    const zvQuat a = rng.Unit(), b = rng.Unit();
    const float t = rng.Uni(0, 1);
    zvQuat q;
    zvQuatSlerp(&q, &a, &b, t);
    ASSERT_TRUE(QuatNear(q, glm::slerp(G(a), G(b), t), 0.03f)) << i;
    const float d = glm::dot(G(a), G(b));
    if (d >= -0.98f && d <= 0.98f) {
      zvQuatSlerpAcos(&q, &a, &b, t);
      ASSERT_TRUE(QuatNear(q, glm::mix(G(a), G(b), t), 1e-3f)) << i;
    }
  }
}

}  // namespace
