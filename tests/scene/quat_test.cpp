// Quaternion conventions by exact value: builders, the corrected slerp and
// its sign and near-parallel rules, lerp, squad, log and exp, and the
// matrix conversion's branches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "renderlib/scene/zv_quat.h"

namespace {

constexpr zvQuat kIdentity = {0, 0, 0, 1};

void ExpectQuatNear(const zvQuat& want, const zvQuat& got, float tol, const char* what = "") {
  EXPECT_NEAR(want.x, got.x, tol) << what;
  EXPECT_NEAR(want.y, got.y, tol) << what;
  EXPECT_NEAR(want.z, got.z, tol) << what;
  EXPECT_NEAR(want.w, got.w, tol) << what;
}

bool SameBits(const zvQuat& a, const zvQuat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

zvQuat Neg(const zvQuat& q) { return zvQuat{-q.x, -q.y, -q.z, -q.w}; }

float Len(const zvQuat& q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }

double LenD(const zvQuat& q) {
  return std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
}

zvQuat RandomUnit(std::mt19937& rng) {
  std::normal_distribution<float> n(0, 1);
  zvQuat q = {n(rng), n(rng), n(rng), n(rng)};
  zvQuatNormalize(&q, &q);
  return q;
}

TEST(ZvQuat, IdentityProductNormalizeInverse) {
  const zvQuat q = {0.1f, -0.7f, 0.3f, 0.5f};
  zvQuat r;
  zvQuatIdentity(&r);
  EXPECT_TRUE(SameBits(kIdentity, r));
  zvQuatMultiply(&r, &kIdentity, &q);
  EXPECT_TRUE(SameBits(q, r));
  zvQuatMultiply(&r, &q, &kIdentity);
  EXPECT_TRUE(SameBits(q, r));

  // A non-unit quaternion times its inverse is the identity.
  zvQuat inv;
  EXPECT_EQ(1, zvQuatInverse(&inv, &q));
  zvQuatMultiply(&r, &q, &inv);
  ExpectQuatNear(kIdentity, r, 1e-6f);

  const zvQuat zero = {0, 0, 0, 0};
  zvQuat d = q;
  EXPECT_EQ(0, zvQuatNormalize(&d, &zero));
  EXPECT_TRUE(SameBits(zero, d));
  d = q;
  EXPECT_EQ(0, zvQuatInverse(&d, &zero));
  EXPECT_TRUE(SameBits(zero, d));
  EXPECT_EQ(1, zvQuatNormalize(&d, &q));
  EXPECT_NEAR(1.0f, Len(d), 1e-6f);
}

TEST(ZvQuat, AxisBuilder) {
  zvQuat q;
  zvQuatRotAxis(&q, 0, 0, 1, 0x8000);  // half turn about z
  ExpectQuatNear(zvQuat{0, 0, 1, 0}, q, 1e-7f);
  zvQuatRotAxis(&q, 0, 0, 3, 0x4000);  // the axis is normalised
  ExpectQuatNear(zvQuat{0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}, q, 4e-5f);
  zvQuatRotAxis(&q, 0, 0, 0, 0x4000);  // zero axis: (0, 0, 0, cos)
  EXPECT_EQ(0.0f, q.x);
  EXPECT_EQ(0.0f, q.y);
  EXPECT_EQ(0.0f, q.z);
  EXPECT_EQ(zvCos(0x2000), q.w);
}

// The Euler builders give the rotation of the matrix builders of the same
// order, to polynomial accuracy; all-zero angles give the identity exactly.
TEST(ZvQuat, EulerBuildersMatchMatrixBuilders) {
  struct Order {
    const char* name;
    void (*quat)(zvQuat*, zvAngle, zvAngle, zvAngle);
    void (*mat)(zvMatrix*, zvAngle, zvAngle, zvAngle);
  } orders[] = {{"XYZ", zvQuatRotXYZ, zvMatRotXYZ},
                {"XZY", zvQuatRotXZY, zvMatRotXZY},
                {"ZXY", zvQuatRotZXY, zvMatRotZXY}};
  const zvAngle angles[][3] = {{0x1000, 0x2000, 0x3000}, {-0x5432, 0x1234, 0x7FFF},
                               {0, 0x4000, 0},           {0x4000, 0, 0x4000},
                               {0xC000, 0x8000, 0x2468}, {0x0100, -0x0200, 0x0300}};
  for (const Order& o : orders) {
    zvQuat q;
    o.quat(&q, 0, 0, 0);
    EXPECT_TRUE(SameBits(kIdentity, q)) << o.name;
    for (const auto& a : angles) {
      o.quat(&q, a[0], a[1], a[2]);
      zvMatrix fromQ, want;
      zvMatFromQuat(&fromQ, &q);
      o.mat(&want, a[0], a[1], a[2]);
      for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(want.m[i], fromQ.m[i], 2e-4f) << o.name << " " << a[0] << " element " << i;
    }
  }
}

TEST(ZvQuat, FromMatBranches) {
  struct Case {
    const char* name;
    zvMatrix m;
    zvQuat want;
  } cases[] = {
      {"identity", {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, {0, 0, 0, 1}},
      {"half turn x", {{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}}, {1, 0, 0, 0}},
      {"half turn y", {{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}}, {0, 1, 0, 0}},
      {"half turn z", {{-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, {0, 0, 1, 0}},
      // A half turn about (1, 1, 0): trace -1, ties go to x.
      {"mixed", {{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
       {std::sqrt(0.5f), std::sqrt(0.5f), 0, 0}},
  };
  for (const Case& c : cases) {
    zvQuat q;
    zvQuatFromMat(&q, &c.m);
    ExpectQuatNear(c.want, q, 1e-7f, c.name);
    zvMatrix back;
    zvMatFromQuat(&back, &q);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(c.m.m[i], back.m[i], 1e-6f) << c.name << " " << i;
  }
}

TEST(ZvQuatSlerp, KnownValueAndEnds) {
  const zvQuat b = {0, 0, 0.7071068f, 0.7071068f};
  zvQuat r;
  zvQuatSlerp(&r, &kIdentity, &b, 0.25f);
  ExpectQuatNear(zvQuat{0, 0, 0.198732f, 0.980054f}, r, 1e-6f);

  // t = 0 gives a and t = 1 gives sign x b exactly, for any pair.
  std::mt19937 rng(5);
  for (int i = 0; i < 200; ++i) {
    const zvQuat a = RandomUnit(rng), c = RandomUnit(rng);
    const float d = a.x * c.x + a.y * c.y + a.z * c.z + a.w * c.w;
    if (d >= 0.99999f || d <= -0.99999f) continue;
    zvQuat r0, r1;
    zvQuatSlerp(&r0, &a, &c, 0);
    zvQuatSlerp(&r1, &a, &c, 1);
    ASSERT_TRUE(SameBits(a, r0)) << i;
    const zvQuat wantEnd = d < 0 ? Neg(c) : c;
    ASSERT_EQ(wantEnd.x, r1.x) << i;
    ASSERT_EQ(wantEnd.w, r1.w) << i;
  }
}

// Sign rules: slerp negates b only for d < 0, lerp for d <= 0.
TEST(ZvQuatSlerp, SignRulesAtAndBelowZero) {
  const zvQuat b = {1, 0, 0, 0};  // d = 0 with the identity
  const float h = std::sqrt(0.5f);
  struct Case {
    const char* name;
    void (*interp)(zvQuat*, const zvQuat*, const zvQuat*, float);
    float t;
    zvQuat want;
  } cases[] = {
      {"slerp t=1", zvQuatSlerp, 1.0f, {1, 0, 0, 0}},
      {"slerp t=.5", zvQuatSlerp, 0.5f, {h, 0, 0, h}},
      {"lerp t=1", zvQuatLerp, 1.0f, {-1, 0, 0, 0}},
      {"lerp t=.5", zvQuatLerp, 0.5f, {-h, 0, 0, h}},
  };
  for (const Case& c : cases) {
    zvQuat r;
    c.interp(&r, &kIdentity, &b, c.t);
    ExpectQuatNear(c.want, r, 1e-6f, c.name);
  }

  // d = -0.5: interpolates towards -b, exactly as with -b given.
  const zvQuat far = {0, 0, std::sqrt(0.75f), -0.5f}, nearb = Neg(far);
  for (float t : {0.1f, 0.5f, 0.9f}) {
    zvQuat r1, r2;
    zvQuatSlerp(&r1, &kIdentity, &far, t);
    zvQuatSlerp(&r2, &kIdentity, &nearb, t);
    EXPECT_TRUE(SameBits(r1, r2)) << t;
    EXPECT_GT(r1.w, 0.0f) << t;
    zvQuatLerp(&r1, &kIdentity, &far, t);
    zvQuatLerp(&r2, &kIdentity, &nearb, t);
    EXPECT_TRUE(SameBits(r1, r2)) << t;
  }
}

// At d >= 0.99999 the result is the plain weighted sum, not normalised.
TEST(ZvQuatSlerp, NearParallelIsThePlainSum) {
  const float t = 0.3f;
  struct Case {
    const char* name;
    zvQuat a, b;
    bool plain;
  } cases[] = {
      {"threshold", {0, 0, 0, 1}, {0.1f, 0, 0, 0.99999f}, true},
      {"long", {0, 0, 0, 1}, {0, 0, 0, 2}, true},
      {"negated", {0, 0, 0, 1}, {-0.1f, 0, 0, -0.99999f}, true},
      {"below", {0, 0, 0, 1}, {0.1f, 0, 0, 0.99998f}, false},
  };
  for (const Case& c : cases) {
    const float sign = c.b.w < 0 ? -1.0f : 1.0f;
    const zvQuat sum = {c.a.x * (1 - t) + c.b.x * (t * sign), c.a.y * (1 - t) + c.b.y * (t * sign),
                        c.a.z * (1 - t) + c.b.z * (t * sign), c.a.w * (1 - t) + c.b.w * (t * sign)};
    zvQuat r;
    zvQuatSlerp(&r, &c.a, &c.b, t);
    if (c.plain) {
      EXPECT_TRUE(SameBits(sum, r)) << c.name;
    } else {
      EXPECT_FALSE(SameBits(sum, r)) << c.name;
      EXPECT_NEAR(sum.x / Len(sum), r.x / Len(r), 1e-4f) << c.name;
    }
  }
  zvQuat r;
  zvQuatSlerp(&r, &cases[1].a, &cases[1].b, t);
  EXPECT_FLOAT_EQ(1.3f, r.w);  // a long input stays long
}

TEST(ZvQuatSlerp, UnitResultForUnitInputs) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> ut(0, 1);
  for (int i = 0; i < 2000; ++i) {
    const zvQuat a = RandomUnit(rng), b = RandomUnit(rng);
    zvQuat r;
    zvQuatSlerp(&r, &a, &b, ut(rng));
    ASSERT_NEAR(1.0f, Len(r), 2e-6f) << i;
  }
}

TEST(ZvQuatLerp, OppositeAndZeroInputs) {
  const zvQuat a = {0, 0.6f, 0, 0.8f}, na = Neg(a), zero = {0, 0, 0, 0};
  zvQuat r;
  zvQuatLerp(&r, &a, &na, 0.5f);  // d = -1 negates b, so r = a
  ExpectQuatNear(a, r, 1e-7f);
  const zvQuat a2 = {0, 1.2f, 0, 1.6f};
  zvQuatLerp(&r, &a2, &a2, 0.25f);  // normalised
  ExpectQuatNear(a, r, 1e-7f);
  r = a;
  zvQuatLerp(&r, &zero, &zero, 0.5f);
  EXPECT_TRUE(SameBits(zero, r));
}

// The arc-cosine slerp: no sign choice; beyond +-0.98 the lerp weights.
TEST(ZvQuatSlerpAcos, RangeAndWeights) {
  const float h = std::sqrt(0.5f);
  const zvQuat b = {0, 0, h, h};
  zvQuat r;
  zvQuatSlerpAcos(&r, &kIdentity, &b, 0.5f);
  ExpectQuatNear(zvQuat{0, 0, std::sin(0.3926991f), std::cos(0.3926991f)}, r, 2e-4f);
  const zvQuat nb = Neg(b);  // d < 0: the long way, towards -b's own sign
  zvQuatSlerpAcos(&r, &kIdentity, &nb, 1.0f);
  ExpectQuatNear(nb, r, 2e-4f);
  const zvQuat close = {0.1f, 0, 0, 0.99f};  // d = 0.99: weights 1 - t and t
  zvQuatSlerpAcos(&r, &kIdentity, &close, 0.25f);
  EXPECT_FLOAT_EQ(0.025f, r.x);
  EXPECT_FLOAT_EQ(0.75f + 0.99f * 0.25f, r.w);
}

TEST(ZvQuatLog, ZeroCasesIncludingOutOfRangeW) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const zvQuat cases[] = {
      {0, 0, 0, 1},           {0.5f, 0, 0, 1.0000001f}, {0.5f, 0, 0, 1.5f}, {0.5f, 0, 0, -1},
      {0.5f, 0, 0, -1.0001f}, {0.5f, 0, 0, nan},
  };
  for (const zvQuat& q : cases) {
    zvQuat r = {9, 9, 9, 9};
    zvQuatLog(&r, &q);
    EXPECT_TRUE(SameBits(zvQuat{0, 0, 0, 0}, r)) << q.w;
  }
  // A quarter turn about z: (0, 0, pi/4, 0) to polynomial accuracy.
  const float h = std::sqrt(0.5f);
  const zvQuat q = {0, 0, h, h};
  zvQuat r;
  zvQuatLog(&r, &q);
  ExpectQuatNear(zvQuat{0, 0, 0.7853982f, 0}, r, 2e-4f);
}

TEST(ZvQuatLog, ExpInvertsLog) {
  zvQuat r;
  const zvQuat zero = {0, 0, 0, 0};
  zvQuatExp(&r, &zero);
  EXPECT_TRUE(SameBits(kIdentity, r));
  const zvQuat ignoredW = {0, 0, 0, 5};
  zvQuatExp(&r, &ignoredW);
  EXPECT_TRUE(SameBits(kIdentity, r));
  // Log and exp each truncate the angle to whole units (about 1e-4 rad),
  // which near w = +-1 the division by the sine magnifies; away from there
  // the round trip holds to 1e-3.
  std::mt19937 rng(3);
  for (int i = 0; i < 500; ++i) {
    const zvQuat q = RandomUnit(rng);
    if (std::fabs(q.w) > 0.9f) continue;
    zvQuat l, e;
    zvQuatLog(&l, &q);
    EXPECT_EQ(0.0f, l.w);
    zvQuatExp(&e, &l);
    ExpectQuatNear(q, e, 1e-3f);
  }
}

TEST(ZvQuatSquad, ControlPointAndEnds) {
  const zvQuat q = {0.2f, -0.4f, 0.4f, 0.8f};
  zvQuat s;
  zvQuatSquadControl(&s, &q, &q, &q);
  ExpectQuatNear(q, s, 1e-6f);

  std::mt19937 rng(7);
  for (int i = 0; i < 50; ++i) {
    const zvQuat p = RandomUnit(rng), c = RandomUnit(rng), n = RandomUnit(rng);
    zvQuat s1, s2;
    zvQuatSquadControl(&s1, &p, &c, &n);
    zvQuatSquadControl(&s2, &n, &c, &p);
    ASSERT_TRUE(SameBits(s1, s2)) << i;  // neighbour order does not matter
    ASSERT_NEAR(1.0f, Len(s1), 1e-3f) << i;
  }

  // Squad passes through its end keys.
  const zvQuat qi = RandomUnit(rng), qn = RandomUnit(rng), si = RandomUnit(rng),
               sn = RandomUnit(rng);
  zvQuat r;
  zvQuatSquad(&r, &qi, &si, &sn, &qn, 0.0f);
  EXPECT_TRUE(SameBits(qi, r));
  zvQuatSquad(&r, &qi, &si, &sn, &qn, 1.0f);
  const float d = qi.x * qn.x + qi.y * qn.y + qi.z * qn.z + qi.w * qn.w;
  ExpectQuatNear(d < 0 ? Neg(qn) : qn, r, 1e-7f);
  // With the controls at the keys, squad is the slerp of the keys.
  zvQuat sl;
  zvQuatSquad(&r, &qi, &qi, &qn, &qn, 0.3f);
  zvQuatSlerp(&sl, &qi, &qn, 0.3f);
  ExpectQuatNear(sl, r, 1e-6f);
}

// The squad controls of keys far from unit length (or their sum of logs)
// give angles far past a turn, or an infinite one, for the exponential and
// the arc-cosine slerp: every finite input has a defined result.
TEST(ZvQuat, FiniteInputsFarFromUnitLength) {
  const float inf = std::numeric_limits<float>::infinity();
  struct ExpCase {
    const char* what;
    zvQuat v, want;
  };
  const ExpCase exps[] = {
      {"angle a whole multiple of 2^16 units", {1e30f, 0, 0, 5}, kIdentity},
      {"squared length overflows", {3e38f, -3e38f, 3e38f, 0}, kIdentity},
      {"infinite", {inf, 0, 0, 0}, kIdentity},
      {"NaN", {1, NAN, 0, 0}, kIdentity},
  };
  for (const ExpCase& c : exps) {
    SCOPED_TRACE(c.what);
    zvQuat got;
    zvQuatExp(&got, &c.v);
    EXPECT_TRUE(got.x == c.want.x && got.y == c.want.y && got.z == c.want.z && got.w == c.want.w)
        << got.x << " " << got.y << " " << got.z << " " << got.w;
  }

  // Control points: the exponential stays of unit length while the logs are
  // finite, so the control keeps the length of the key it belongs to.
  struct CtlCase {
    const char* what;
    zvQuat prev, qi, next;
  };
  const CtlCase ctls[] = {
      {"long neighbour, short key", {1e6f, 0, 0, 0.05f}, {0, 0, 0, 0.1f}, {0, 0, 0, 1}},
      {"long neighbours", {2e4f, 1, 0, 0.5f}, {0, 0, 0.5f, 1}, {0, -3e3f, 0, 0.2f}},
      {"tiny key", {0.6f, 0, 0, 0.8f}, {0, 6e-20f, 0, 8e-20f}, {0, 0, 0, 1}},
      {"huge key", {0.6f, 0, 0, 0.8f}, {0, 6e19f, 0, 8e19f}, {0, 0, 0, 1}},
      {"largest floats", {3e38f, 3e38f, 3e38f, 3e38f}, {0, 0.6f, 0, 0.8f}, {-3e38f, 0, 3e38f, 0}},
  };
  for (const CtlCase& c : ctls) {
    SCOPED_TRACE(c.what);
    zvQuat s, back;
    zvQuatSquadControl(&s, &c.prev, &c.qi, &c.next);
    zvQuatSquadControl(&back, &c.next, &c.qi, &c.prev);
    EXPECT_TRUE(SameBits(s, back));
    EXPECT_NEAR(LenD(s) / LenD(c.qi), 1.0, 1e-3);
    zvQuat sq;
    zvQuatSquad(&sq, &c.qi, &s, &s, &c.next, 0.3f);  // runs, whatever it gives
  }
  // Neighbours whose logs overflow add no turn: the control is the key.
  const zvQuat big = {3e37f, 0, 0, 0.05f}, small = {0, 0, 0, 0.1f}, other = {0, 3e37f, 0, -0.05f};
  zvQuat s;
  zvQuatSquadControl(&s, &big, &small, &other);
  EXPECT_TRUE(s.x == 0 && s.y == 0 && s.z == 0 && s.w == small.w);

  // Arc-cosine slerp at weights far outside 0..1.
  const zvQuat a = {0, 0, 0, 1}, b = {0, 0.6f, 0, 0.8f};
  for (float t : {1e6f, -3e7f, 1e30f, -3.4e38f}) {
    zvQuat r;
    zvQuatSlerpAcos(&r, &a, &b, t);
    EXPECT_TRUE(std::isfinite(r.y) && std::isfinite(r.w)) << "t " << t;
  }
}

}  // namespace
