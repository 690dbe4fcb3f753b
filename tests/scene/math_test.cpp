// Exact values of the math library's own conventions: binary-angle sine,
// square roots, normalise and inverse on degenerate input, affine rules,
// projection depth range and the matrix stack.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "renderlib/scene/zv_math.h"

namespace {

// Values go in storage order, so each group of four is one column and elements 12 to 14 are the
// translation. A short list leaves the rest at 0, which makes Mat({}) the all-zero matrix; the
// list must hold at most 16 values, as nothing checks the index.
zvMatrix Mat(std::initializer_list<float> v) {
  zvMatrix m = {};
  int i = 0;
  for (float f : v) m.m[i++] = f;
  return m;
}

// A matrix with every element distinct and a non-affine row 3.
zvMatrix Scrambled() {
  // Row 3 comes out as -0.95, 0.05, 1.05 and 2.05, so a function that writes the affine 0, 0, 0, 1
  // there can be told from one that keeps what it found.
  zvMatrix m;
  for (int i = 0; i < 16; ++i) m.m[i] = 0.25f * static_cast<float>(i) - 1.7f;
  return m;
}

// Compares as floats, so -0 equals 0 and a NaN fails even against itself. Use SameBits where a
// copy has to be identical to the last bit.
void ExpectMatEq(const zvMatrix& want, const zvMatrix& got) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(want.m[i], got.m[i]) << "element " << i;
}

void ExpectMatNear(const zvMatrix& want, const zvMatrix& got, float tol) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(want.m[i], got.m[i], tol) << "element " << i;
}

// Byte comparison also tells -0 from 0, which ExpectMatEq can't.
bool SameBits(const zvMatrix& a, const zvMatrix& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ZvAngle, SineExactValues) {
  struct Case {
    zvAngle a;
    float want;
  } cases[] = {
      {0x0000, 0.0f},        {0x4000, 1.0f},        {0xC000, -1.0f},
      {-0x4000, -1.0f},      {0x2000, 0.70710319f},  // cosine polynomial
      {0x1FFF, 0.70707524f},                          // sine polynomial, not libm
  };
  // Exact equality on purpose: 0x1FFF and 0x2000 lie on either side of an octant edge, and their
  // pinned values fail if the edge moves or the other polynomial is used.
  for (const Case& c : cases) EXPECT_EQ(c.want, zvSin(c.a)) << std::hex << c.a;
  EXPECT_NE(std::sin(static_cast<float>(0x1FFF) * kZvAngleToRad), zvSin(0x1FFF));
  EXPECT_EQ(1.0f, zvCos(0));
  EXPECT_EQ(-1.0f, zvCos(0x8000));
  // Starting values outside the range of sine and cosine show that both outputs are written.
  float s = -9, c = -9;
  zvSinCos(0, &s, &c);
  EXPECT_EQ(0.0f, s);
  EXPECT_EQ(1.0f, c);
}

TEST(ZvAngle, OnlyTheLow16BitsCount) {
  // Zero, octant edges, and angles inside octants or one unit short of an edge. The largest,
  // 0xFFFF, plus 0x7FFF0000 is 0x7FFFFFFF, which still fits a signed 32-bit integer.
  for (zvAngle a : {0, 0x1234, 0x2000, 0x5FFF, 0x8001, 0xE000, 0xFFFF}) {
    EXPECT_EQ(zvSin(a), zvSin(a + 0x10000)) << a;
    EXPECT_EQ(zvSin(a), zvSin(a - 0x10000)) << a;
    EXPECT_EQ(zvSin(a), zvSin(a + 0x7FFF0000)) << a;
  }
  EXPECT_EQ(zvSin(0xE000), zvSin(-0x2000));
  EXPECT_EQ(zvSin(0), zvSin(0x10000));
}

// Every angle: within the polynomials' error of the true sine, zvSinCos
// agrees with zvSin and zvCos, and the symmetries the octant table implies.
TEST(ZvAngle, FullTurnSweep) {
  // ASSERT rather than EXPECT, so a broken polynomial stops at the first bad angle instead of
  // reporting up to 65536 of them.
  for (int a = 0; a < 0x10000; ++a) {
    const double rad = a * (2.0 * M_PI / 65536.0);
    const float s = zvSin(a), c = zvCos(a);
    ASSERT_NEAR(std::sin(rad), s, 4e-5) << a;
    ASSERT_NEAR(std::cos(rad), c, 4e-5) << a;
    float ss, cc;
    zvSinCos(a, &ss, &cc);
    ASSERT_EQ(s, ss) << a;
    ASSERT_EQ(c, cc) << a;
    // Below 0x4000 the cosine's argument is negative, so this equality covers wrap-around as well
    // as the quarter-turn shift.
    ASSERT_EQ(s, zvCos(a - 0x4000)) << a;
    // The mask is zero at multiples of 0x2000. There, negating the angle can switch polynomials:
    // 0x2000 becomes 0xE000, and the two results agree closely but not to the bit.
    if (a & 0x1FFF) {  // edges take the other polynomial
      ASSERT_EQ(-s, zvSin(-a)) << a;
    }
  }
}

// At each octant edge one polynomial gives the sine and the other the
// cosine of the same 45-degree angle: they agree to about 4e-5.
TEST(ZvAngle, OctantEdgesAgree) {
  for (zvAngle a : {0x2000, 0x6000, 0xA000, 0xE000}) {
    float s, c;
    zvSinCos(a, &s, &c);
    // Magnitudes are compared because the signs differ in some quadrants: at 0x6000 the sine is
    // positive and the cosine negative.
    EXPECT_NEAR(std::fabs(s), std::fabs(c), 4e-5f) << std::hex << a;
    // Steps across the edge, from one polynomial to the other, to catch a jump. At 0x2000 the
    // pinned values 0.70710319 and 0.70707524 differ by about 2.8e-5, well within the limit.
    EXPECT_NEAR(zvSin(a), zvSin(a - 1), 1e-4f) << std::hex << a;
  }
}

// Units to a binary angle: truncation toward zero, and beyond the 32-bit
// range the low 16 bits of the truncated value; infinities and NaN give 0.
TEST(ZvAngle, FromUnitsTruncatesAndKeepsTheLowBitsOfAnyFloat) {
  // When exact is false, want is unused and just the low 16 bits are compared, so the upper half
  // of the result is left unspecified. From 2^39 up, neighbouring floats are at least 65536 apart,
  // which is why the huge finite inputs expect 0.
  struct Case {
    float units;
    int32_t want;   // exact, when the value fits
    uint32_t low;   // the low 16 bits otherwise
    bool exact;
  };
  const Case cases[] = {
      {0.0f, 0, 0, true},
      {1.9f, 1, 0, true},
      {-1.9f, -1, 0, true},
      {-0.5f, 0, 0, true},
      {65536.75f, 65536, 0, true},
      {2147483520.0f, 2147483520, 0, true},  // the largest float below 2^31
      {-2147483520.0f, -2147483520, 0, true},
      {2147483648.0f, 0, 0, false},
      {-2147483648.0f, 0, 0, false},
      {1e10f, 0, 58368, false},   // 1e10 = 152587 x 65536 + 58368
      {-1e10f, 0, 7168, false},   // -58368 modulo 65536
      {1e30f, 0, 0, false},
      {3.4028235e38f, 0, 0, false},
      {INFINITY, 0, 0, false},
      {-INFINITY, 0, 0, false},
      {NAN, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    const zvAngle a = zvAngleFromUnits(c.units);
    if (c.exact)
      EXPECT_EQ(a, c.want);
    else
      EXPECT_EQ(static_cast<uint32_t>(a) & 0xFFFFu, c.low);
  }
}

// A negative input gives minus the root of its magnitude instead of NaN. The reciprocal root must
// equal the float division bit for bit, so a fast estimate would fail, and zero gives positive
// infinity.
TEST(ZvScalar, SqrtCarriesTheSignAndRsqrtIsExact) {
  EXPECT_EQ(-2.0f, zvSqrt(-4.0f));
  EXPECT_EQ(0.0f, zvSqrt(0.0f));
  EXPECT_EQ(3.0f, zvSqrt(9.0f));
  EXPECT_EQ(0.5f, zvRsqrt(4.0f));
  EXPECT_EQ(1.0f / std::sqrt(3.0f), zvRsqrt(3.0f));
  EXPECT_EQ(std::numeric_limits<float>::infinity(), zvRsqrt(0.0f));
}

TEST(ZvVec, NormalizeZeroAndExact) {
  // The return value is 1 when a direction exists and 0 when the squared length is zero, in which
  // case the result must be the zero vector. For 1e-23 the square, 1e-46, is below the smallest
  // positive float, so that input counts as zero length.
  struct Case {
    zvVec in, want;
    int ret;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 0},
      {{0, 3, 4}, {0, 0.6f, 0.8f}, 1},
      {{-5, 0, 0}, {-1, 0, 0}, 1},
      {{1e-23f, 0, 0}, {0, 0, 0}, 0},  // squared length underflows to 0
  };
  for (const Case& c : cases) {
    // Starting at 7 shows that the zero-length case writes zeros and doesn't leave the destination
    // alone.
    zvVec d = {7, 7, 7};
    EXPECT_EQ(c.ret, zvVecNormalize(&d, &c.in));
    EXPECT_FLOAT_EQ(c.want.x, d.x);
    EXPECT_FLOAT_EQ(c.want.y, d.y);
    EXPECT_FLOAT_EQ(c.want.z, d.z);
    zvVec4 d4 = {7, 7, 7, 42};
    // The source's fourth word must neither reach the destination nor enter the length: for 0, 3,
    // 4 it would turn 5 into the root of 34.
    const zvVec4 in4 = {c.in.x, c.in.y, c.in.z, -3};
    EXPECT_EQ(c.ret, zvVec4Normalize(&d4, &in4));
    EXPECT_EQ(d.x, d4.x);
    EXPECT_EQ(d.z, d4.z);
    EXPECT_EQ(42.0f, d4.w);
  }
}

TEST(ZvVec, ScalarResults) {
  // Chosen for whole results: the length is the root of 1 + 4 + 4, the difference 3, 4, 0 has
  // length 5, and the dot product is 4 + 12 + 4.
  const zvVec a = {1, 2, 2}, b = {4, 6, 2};
  EXPECT_EQ(3.0f, zvVecLength(&a));
  EXPECT_EQ(9.0f, zvVecLengthSq(&a));
  EXPECT_EQ(5.0f, zvVecDistance(&a, &b));
  EXPECT_EQ(25.0f, zvVecDistanceSq(&a, &b));
  EXPECT_EQ(20.0f, zvVecDot(&a, &b));
  // Large, opposite fourth words make a mistake plain: including them would add -10000 to the dot
  // product and 40000 to the squared distance.
  const zvVec4 a4 = {1, 2, 2, 100}, b4 = {4, 6, 2, -100};
  EXPECT_EQ(3.0f, zvVec4Length(&a4));
  EXPECT_EQ(9.0f, zvVec4LengthSq(&a4));
  EXPECT_EQ(5.0f, zvVec4Distance(&a4, &b4));
  EXPECT_EQ(25.0f, zvVec4DistanceSq(&a4, &b4));
  EXPECT_EQ(20.0f, zvVec4Dot(&a4, &b4));
}

// The zvVec4 operations leave the fourth word as it was; only copy moves it.
TEST(ZvVec, Vec4LeavesTheFourthWord) {
  const zvVec4 a = {1, 2, 3, 10}, b = {-2, 5, 0.5f, 20};
  // Scales by 1, 2, 3 and then moves by 7, 8, 9. The point 1, 2, 3 becomes 8, 12, 18, while as a
  // direction it skips the move and becomes 1, 4, 9.
  const zvMatrix m = Mat({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 7, 8, 9, 1});
  struct Case {
    const char* name;
    // One signature for all operations, so that lambdas without captures convert to this pointer
    // and unused arguments are ignored.
    void (*run)(zvVec4* d, const zvVec4* a, const zvVec4* b, const zvMatrix* m);
    zvVec4 want;  // w is the destination's own
  } cases[] = {
      {"add", [](zvVec4* d, const zvVec4* a, const zvVec4* b, const zvMatrix*) { zvVec4Add(d, a, b); },
       {-1, 7, 3.5f, 0}},
      {"sub", [](zvVec4* d, const zvVec4* a, const zvVec4* b, const zvMatrix*) { zvVec4Sub(d, a, b); },
       {3, -3, 2.5f, 0}},
      {"scale", [](zvVec4* d, const zvVec4* a, const zvVec4*, const zvMatrix*) { zvVec4Scale(d, a, 2); },
       {2, 4, 6, 0}},
      {"addscaled",
       [](zvVec4* d, const zvVec4* a, const zvVec4* b, const zvMatrix*) { zvVec4AddScaled(d, a, b, 2); },
       {-3, 12, 4, 0}},
      {"cross", [](zvVec4* d, const zvVec4* a, const zvVec4* b, const zvMatrix*) { zvVec4Cross(d, a, b); },
       {-14, -6.5f, 9, 0}},
      {"set", [](zvVec4* d, const zvVec4*, const zvVec4*, const zvMatrix*) { zvVec4Set(d, 4, 5, 6); },
       {4, 5, 6, 0}},
      {"point",
       [](zvVec4* d, const zvVec4* a, const zvVec4*, const zvMatrix* m) { zvVec4TransformPoint(d, m, a); },
       {8, 12, 18, 0}},
      {"dir",
       [](zvVec4* d, const zvVec4* a, const zvVec4*, const zvMatrix* m) { zvVec4TransformDir(d, m, a); },
       {1, 4, 9, 0}},
      {"gettrans",
       [](zvVec4* d, const zvVec4*, const zvVec4*, const zvMatrix* m) { zvMatGetTrans4(d, m); },
       {7, 8, 9, 0}},
  };
  for (const Case& c : cases) {
    // 99 differs from the fourth words of both sources, 10 and 20, so a copied word can't pass for
    // a kept one.
    zvVec4 d = {-1, -1, -1, 99};
    c.run(&d, &a, &b, &m);
    EXPECT_EQ(c.want.x, d.x) << c.name;
    EXPECT_EQ(c.want.y, d.y) << c.name;
    EXPECT_EQ(c.want.z, d.z) << c.name;
    EXPECT_EQ(99.0f, d.w) << c.name;
  }
  zvVec4 d = {-1, -1, -1, 99};
  zvVec4Copy(&d, &a);
  EXPECT_EQ(10.0f, d.w);
}

TEST(ZvMatrix, InverseExactAndDegenerate) {
  // diag(2, 2, 2) moved by (2, 0, 0).
  const zvMatrix m = Mat({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 0, 0, 1});
  zvMatrix d;
  EXPECT_EQ(1, zvMatInverse(&d, &m));
  // The matrix maps x to 2x + 2, so its inverse maps x to 0.5x - 1, which gives the -1 in element
  // 12.
  ExpectMatEq(Mat({0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -1, 0, 0, 1}), d);

  // Each of these has a determinant of exactly 0 in float arithmetic too, since the elements are
  // small whole numbers.
  struct Case {
    const char* name;
    zvMatrix m;
  } singular[] = {
      {"zero column", Mat({1, 2, 3, 0, 0, 0, 0, 0, 4, 5, 6, 0, 1, 2, 3, 1})},
      {"equal columns", Mat({1, 2, 3, 0, 1, 2, 3, 0, 0, 0, 1, 0, 5, 5, 5, 1})},
      {"all zero", Mat({})},
  };
  for (const Case& c : singular) {
    // Starts with non-zero elements, so the failing call must write all 16 zeros, element 15
    // included.
    zvMatrix out = Scrambled();
    EXPECT_EQ(0, zvMatInverse(&out, &c.m)) << c.name;
    ExpectMatEq(Mat({}), out);
  }

  // No tolerance: a nearly singular matrix is still inverted.
  const zvMatrix tiny = Mat({1e-4f, 0, 0, 0, 0, 1e-4f, 0, 0, 0, 0, 1e-4f, 0, 0, 0, 0, 1});
  // The determinant is about 1e-12, small but not zero, so the call still reports success.
  EXPECT_EQ(1, zvMatInverse(&d, &tiny));
  EXPECT_FLOAT_EQ(1e4f, d.m[0]);
}

TEST(ZvMatrix, AffineProductIgnoresRow3) {
  // The non-affine row 3 values are bait. If b's 9 were multiplied by a's translation, element 0
  // would be 2 + 9 x 1 = 11 instead of 2.
  zvMatrix a = Mat({1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 1, 2, 3, 8});
  zvMatrix b = Mat({2, 0, 0, 9, 0, 3, 0, 9, 0, 0, 4, 9, 10, 20, 30, 9});
  zvMatrix d = Scrambled();
  zvMatMultiply(&d, &a, &b);
  ExpectMatEq(Mat({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 11, 22, 33, 1}), d);
  // Applies b first: a point goes through b's scale, then a's move.
  const zvVec p = {1, 1, 1};
  zvVec q;
  zvVecTransformPoint(&q, &d, &p);
  // x is 1 x 2 + 10 from b, then + 1 from a, which makes 13. The opposite order would give (1 + 1)
  // x 2 + 10 = 14.
  EXPECT_EQ(13.0f, q.x);
  EXPECT_EQ(25.0f, q.y);
  EXPECT_EQ(37.0f, q.z);
}

TEST(ZvMatrix, RotationBuildersExact) {
  zvMatrix d;
  // A quarter turn has sine 1 and cosine 0 exactly, so literals can be compared without a
  // tolerance. For X, the y axis goes to z and the z axis to -y.
  zvMatRotX(&d, 0x4000);
  ExpectMatEq(Mat({1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}), d);
  zvMatRotY(&d, 0x4000);
  ExpectMatEq(Mat({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}), d);
  zvMatRotZ(&d, 0x4000);
  ExpectMatEq(Mat({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), d);
  // Takes the sine first, then the cosine: 0.6 lands in element 1 and 0.8 on the diagonal.
  zvMatRotZSC(&d, 0.6f, 0.8f);
  ExpectMatEq(Mat({0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), d);
  // A zero axis stays zero: diag(c, c, c, 1).
  zvMatRotAxis(&d, 0, 0, 0, 0x8000);
  ExpectMatEq(Mat({-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}), d);
  // The full angle, not its half: a quarter turn about z.
  zvMatRotAxis(&d, 0, 0, 5, 0x4000);
  // The axis has length 5, so the result is a pure rotation only if the axis is normalised first.
  ExpectMatEq(Mat({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), d);
  // These builders return their destination, which lets a call be used directly as an argument.
  EXPECT_EQ(&d, zvMatIdentity(&d));
  EXPECT_EQ(&d, zvMatScale(&d, 2, 3, 4));
  ExpectMatEq(Mat({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}), d);
  zvMatTrans(&d, 2, 3, 4);
  ExpectMatEq(Mat({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1}), d);
}

// Euler orders: the last factor applies first.
TEST(ZvMatrix, EulerOrders) {
  // Three different non-zero angles, one of them negative, so a swapped order or a lost sign
  // changes the product.
  const zvAngle ax = 0x1234, ay = -0x2345, az = 0x3456;
  zvMatrix rx, ry, rz, t, want, got;
  zvMatRotX(&rx, ax);
  zvMatRotY(&ry, ay);
  zvMatRotZ(&rz, az);
  struct Case {
    const char* name;
    void (*build)(zvMatrix*, zvAngle, zvAngle, zvAngle);
    void (*mul)(zvMatrix*, const zvMatrix*, zvAngle, zvAngle, zvAngle);
    // The factors from left to right, the reverse of the order in the name: XYZ is rz x ry x rx,
    // which turns about x first.
    const zvMatrix *f0, *f1, *f2;
  } cases[] = {
      {"XYZ", zvMatRotXYZ, zvMatMulRotXYZ, &rz, &ry, &rx},
      {"XZY", zvMatRotXZY, zvMatMulRotXZY, &ry, &rz, &rx},
      {"ZXY", zvMatRotZXY, zvMatMulRotZXY, &ry, &rx, &rz},
  };
  zvMatrix base;
  zvMatTrans(&base, 1, 2, 3);
  // A local scale, so the translation stays 1, 2, 3. The base has both a scale and a move to show
  // that the rotation is applied on its right.
  zvMatMulScale(&base, &base, 2, 2, 2);
  for (const Case& c : cases) {
    zvMatMultiply(&t, c.f0, c.f1);
    zvMatMultiply(&want, &t, c.f2);
    c.build(&got, ax, ay, az);
    ExpectMatNear(want, got, 1e-6f);
    zvMatrix wantMul;
    zvMatMultiply(&wantMul, &base, &want);
    c.mul(&got, &base, ax, ay, az);
    ExpectMatNear(wantMul, got, 1e-5f);
  }
}

// An angle of 0 skips the rotation; the in-place form keeps what the
// rotation does not touch, even a non-affine row 3.
TEST(ZvMatrix, LocalRotationZeroAngleAndInPlace) {
  const zvMatrix m = Scrambled();
  struct Case {
    const char* name;
    void (*rot)(zvMatrix*, const zvMatrix*, zvAngle);
    // Index of the column for the rotation's own axis, which the rotation leaves as it was.
    int keptColumn;
  } cases[] = {{"X", zvMatMulRotX, 0}, {"Y", zvMatMulRotY, 1}, {"Z", zvMatMulRotZ, 2}};
  for (const Case& c : cases) {
    zvMatrix d = Mat({});
    // With a separate destination a real rotation writes an affine row 3, so identical bits show
    // that the zero angle takes the copying path.
    c.rot(&d, &m, 0);
    EXPECT_TRUE(SameBits(m, d)) << c.name << ": zero angle copies all 16 words";
    d = m;
    // A full turn is not the integer 0, but its low 16 bits are, so it counts as a zero angle.
    c.rot(&d, &d, 0x10000);
    EXPECT_TRUE(SameBits(m, d)) << c.name << ": in place, zero angle untouched";

    zvMatrix in = m;
    c.rot(&in, &in, 0x1000);
    // The values 3, 7, 11 and 15 are element indices, here the whole of row 3.
    for (int r : {3, 7, 11, 15}) EXPECT_EQ(m.m[r], in.m[r]) << c.name << " in place row 3";
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(m.m[c.keptColumn * 4 + r], in.m[c.keptColumn * 4 + r]) << c.name;
      EXPECT_EQ(m.m[12 + r], in.m[12 + r]) << c.name;
    }
    zvMatrix out = Mat({});
    c.rot(&out, &m, 0x1000);
    for (int r : {3, 7, 11}) EXPECT_EQ(0.0f, out.m[r]) << c.name;
    EXPECT_EQ(1.0f, out.m[15]) << c.name;
    for (int i = 0; i < 16; ++i)
      if (i % 4 != 3) {
        // Apart from row 3, the in-place and separate forms must agree exactly, so working in
        // place must not read a column already overwritten.
        EXPECT_EQ(in.m[i], out.m[i]) << c.name << " element " << i;
      }
  }
  // Euler products skip zero factors: all zero copies src whole.
  zvMatrix d = Mat({});
  zvMatMulRotZXY(&d, &m, 0, 0, 0);
  EXPECT_TRUE(SameBits(m, d));
}

TEST(ZvMatrix, ApplyRotTouchesOnlyTheRotatedColumns) {
  const zvMatrix m = Scrambled();
  zvMatrix x = m, y = m, wantX = m, wantY = m;
  zvMatApplyRotXSC(&x, 0.6f, 0.8f);
  zvMatApplyRotYSC(&y, 0.6f, 0.8f);
  // The general in-place form serves as the reference, and the results must match it bit for bit.
  zvMatMulRotXSC(&wantX, &wantX, 0.6f, 0.8f);
  zvMatMulRotYSC(&wantY, &wantY, 0.6f, 0.8f);
  EXPECT_TRUE(SameBits(wantX, x));
  EXPECT_TRUE(SameBits(wantY, y));
  // A turn about x mixes columns 1 and 2, so column 0, the translation and row 3 stay. For y,
  // below, the column that stays is 1, elements 4 to 6.
  for (int i : {0, 1, 2, 3, 7, 11, 12, 13, 14, 15}) EXPECT_EQ(m.m[i], x.m[i]) << i;
  for (int i : {4, 5, 6, 3, 7, 11, 12, 13, 14, 15}) EXPECT_EQ(m.m[i], y.m[i]) << i;
}

// Local scale and move with a separate destination write an affine row 3;
// in place they keep m15 (scale) or m3, m7, m11 (move).
TEST(ZvMatrix, LocalScaleAndMoveRow3) {
  const zvMatrix m = Scrambled();
  zvMatrix d = Mat({});
  zvMatMulScale(&d, &m, 2, 3, 4);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(m.m[r] * 2, d.m[r]);
    EXPECT_EQ(m.m[4 + r] * 3, d.m[4 + r]);
    EXPECT_EQ(m.m[8 + r] * 4, d.m[8 + r]);
    EXPECT_EQ(m.m[12 + r], d.m[12 + r]);
  }
  for (int r : {3, 7, 11}) EXPECT_EQ(0.0f, d.m[r]);
  EXPECT_EQ(1.0f, d.m[15]);
  d = m;
  zvMatMulScale(&d, &d, 2, 3, 4);
  for (int r : {3, 7, 11}) EXPECT_EQ(0.0f, d.m[r]);
  EXPECT_EQ(m.m[15], d.m[15]);

  d = Mat({});
  // The new translation is m applied to the point 1, 2, 3. For x that is -1.7 - 1.4 + 0.9 + 1.3 =
  // -0.9. The check is exact, so it depends on the terms being added in this order.
  zvMatMulTrans(&d, &m, 1, 2, 3);
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(m.m[r] * 1 + m.m[4 + r] * 2 + m.m[8 + r] * 3 + m.m[12 + r], d.m[12 + r]);
  for (int r : {3, 7, 11}) EXPECT_EQ(0.0f, d.m[r]);
  EXPECT_EQ(1.0f, d.m[15]);
  d = m;
  zvMatMulTrans(&d, &d, 1, 2, 3);
  for (int r : {3, 7, 11}) EXPECT_EQ(m.m[r], d.m[r]);
  // The in-place move still sets element 15 to 1, unlike the in-place scale, which keeps it.
  EXPECT_EQ(1.0f, d.m[15]);
}

// Parent-space operations read and keep M's row 3.
TEST(ZvMatrix, ParentSpaceKeepsRow3) {
  const zvMatrix m = Scrambled();
  zvMatrix d;
  zvMatPreTrans(&d, 1, 2, 3, &m);
  for (int c = 0; c < 4; ++c) {
    // The move is weighted by each column's row 3 element: in column 0, -1.7 + 1 x -0.95 = -2.65.
    // In an affine matrix these weights are 0, 0, 0, 1, so just the translation would change.
    const float w = m.m[c * 4 + 3];
    EXPECT_EQ(m.m[c * 4] + 1 * w, d.m[c * 4]);
    EXPECT_EQ(m.m[c * 4 + 1] + 2 * w, d.m[c * 4 + 1]);
    EXPECT_EQ(m.m[c * 4 + 2] + 3 * w, d.m[c * 4 + 2]);
    EXPECT_EQ(w, d.m[c * 4 + 3]);
  }
  zvMatPreScale(&d, 2, 3, 4, &m);
  // Scaling in parent space multiplies rows, so the translation is scaled too, unlike with a local
  // scale.
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(m.m[c * 4] * 2, d.m[c * 4]);
    EXPECT_EQ(m.m[c * 4 + 2] * 4, d.m[c * 4 + 2]);
    EXPECT_EQ(m.m[c * 4 + 3], d.m[c * 4 + 3]);
  }
}

TEST(ZvMatrix, RigidInverseAndTransposeRot) {
  zvMatrix m, inv, prod;
  zvMatRotXYZ(&m, 0x1000, 0x2000, 0x3000);
  const zvVec t = {4, -5, 6};
  zvMatSetTrans(&m, &t);
  // For a rotation R and a move t the inverse is R transposed with the move -(R transposed) x t,
  // which holds only as far as R is orthonormal. That is why the product is compared with a
  // tolerance.
  zvMatInverseRigid(&inv, &m);
  zvMatMultiply(&prod, &inv, &m);
  zvMatrix id;
  // The polynomial sine and cosine are orthonormal to about 5e-5.
  ExpectMatNear(*zvMatIdentity(&id), prod, 1e-4f);
  zvMatTransposeRot(&inv, &m);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m.m[c * 4 + r], inv.m[r * 4 + c]);
  // The move 4, -5, 6 is dropped, not inverted; the result is a pure rotation.
  for (int i : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(0.0f, inv.m[i]);
  EXPECT_EQ(1.0f, inv.m[15]);
}

TEST(ZvMatrix, TranslationAccessors) {
  zvMatrix m = Scrambled();
  const zvMatrix before = m;
  const zvVec v = {1, 2, 3};
  zvMatSetTrans(&m, &v);
  // The 77 must not reach element 15, which the loop below compares with its old value.
  const zvVec4 v4 = {4, 5, 6, 77};
  zvMatrix m4 = before;
  zvMatSetTrans4(&m4, &v4);
  for (int i = 0; i < 16; ++i) {
    if (i >= 12 && i <= 14) continue;
    EXPECT_EQ(before.m[i], m.m[i]);
    EXPECT_EQ(before.m[i], m4.m[i]);
  }
  zvVec g;
  zvMatGetTrans(&g, &m);
  EXPECT_EQ(1.0f, g.x);
  EXPECT_EQ(3.0f, g.z);
  EXPECT_EQ(5.0f, m4.m[13]);
}

TEST(ZvProjection, PerspectiveValuesAndDepthRange) {
  zvMatrix p;
  // Half of 0x4000 is 45 degrees, whose cotangent is 1, so with aspect 1 both scales are 1. Near 1
  // and far 3 give -1/2 and -3/2 in row 2: at z = -1 depth is (0.5 - 1.5) / 1 = -1, and at z = -3
  // it is 0.
  zvMatPerspective(&p, 0x4000, 1, 1, 3);
  EXPECT_FLOAT_EQ(1.0f, p.m[0]);
  EXPECT_FLOAT_EQ(1.0f, p.m[5]);
  EXPECT_EQ(-0.5f, p.m[10]);
  EXPECT_EQ(-1.5f, p.m[14]);
  // This term makes clip w equal to -z, the distance in front of the eye that the divide uses.
  EXPECT_EQ(-1.0f, p.m[11]);
  EXPECT_EQ(0.0f, p.m[15]);
  for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13}) EXPECT_EQ(0.0f, p.m[i]) << i;

  zvMatrix o;
  // The box is 8 wide, 4 high and 4 deep, hence scales of 2/8, 2/4 and -1/4. It is off centre, so
  // both x and y offsets are -0.5.
  zvMatOrtho(&o, -2, 6, -1, 3, 1, 5);
  ExpectMatEq(Mat({0.25f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.25f, 0, -0.5f, -0.5f, -1.25f, 1}), o);

  // Eye depth -near maps to -1 and -far to 0 for both.
  struct Case {
    const char* name;
    zvMatrix m;
    float near, far;
  } cases[] = {{"perspective", {}, 0.01f, 10000}, {"ortho", {}, 1, 5}};
  zvMatPerspective(&cases[0].m, 0x2AAA, 4.0f / 3.0f, 0.01f, 10000);
  cases[1].m = o;
  for (const Case& c : cases) {
    // The eye looks down -z, so the planes lie at negative z.
    for (float z : {-c.near, -c.far}) {
      const float* m = c.m.m;
      const float clipZ = m[10] * z + m[14], clipW = m[11] * z + m[15];
      EXPECT_NEAR(z == -c.near ? -1.0f : 0.0f, clipZ / clipW, 1e-6f) << c.name << " z " << z;
    }
  }
}

TEST(ZvProjection, PreProjReadsOnlyTheSymmetricTerms) {
  zvMatrix p;
  zvMatPerspective(&p, 0x3000, 1.5f, 0.5f, 100);
  // Elements 12 and 13 get no noise because an off-centre ortho projection has its offsets there,
  // as the test above shows.
  zvMatrix noisy = p;
  for (int i : {1, 2, 3, 4, 6, 7, 8, 9}) noisy.m[i] = 1000.0f + i;  // never read
  zvMatrix v;
  zvMatRotXYZ(&v, 0x1111, 0x2222, 0x3333);
  zvMatMulTrans(&v, &v, 3, -4, 5);
  zvMatrix got, full;
  zvMatPreProj(&got, &noisy, &v);
  // Full product P x V.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      // Uses the clean p, not the noisy copy, and sums row r of P against column c of V. Reading
      // any noisy term would add values around 1000 to the other result.
      for (int k = 0; k < 4; ++k) s += p.m[k * 4 + r] * v.m[c * 4 + k];
      full.m[c * 4 + r] = s;
    }
  ExpectMatNear(full, got, 1e-5f);
}

TEST(ZvMatArrayMul, ProductsCopiesAndInPlace) {
  zvMatrix m, src[3], dst[3];
  zvMatTrans(&m, 1, 2, 3);
  for (int i = 0; i < 3; ++i) zvMatScale(&src[i], i + 1.0f, 1, 1);
  zvMatArrayMul(dst, &m, src, 3);
  for (int i = 0; i < 3; ++i) {
    zvMatrix want;
    zvMatMultiply(&want, &m, &src[i]);
    EXPECT_TRUE(SameBits(want, dst[i])) << i;
  }
  // A null source stands for identity matrices, so each result is a plain copy of the left matrix.
  zvMatArrayMul(dst, &m, nullptr, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameBits(m, dst[i])) << i;
  // In place, with the left matrix inside the array it overwrites.
  zvMatrix arr[3];
  for (int i = 0; i < 3; ++i) zvMatTrans(&arr[i], 0, 0, i + 1.0f);
  zvMatrix want[3];
  // The expected products are worked out before the call, as it overwrites its own inputs. They
  // move z by 2, 3 and 4; if the left matrix were read again after element 0 was replaced, the
  // second would be 2 + 2 = 4 instead of 3.
  for (int i = 0; i < 3; ++i) zvMatMultiply(&want[i], &arr[0], &arr[i]);
  zvMatArrayMul(arr, &arr[0], arr, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameBits(want[i], arr[i])) << i;
  zvMatArrayMul(arr, &m, src, 0);  // nothing
  EXPECT_TRUE(SameBits(want[0], arr[0]));
}

TEST(ZvMatStack, PushPopLimitsAndCopies) {
  // The limit given to init counts pushes above the base, so a limit of 2 needs three matrices.
  // The caller owns the buffer.
  zvMatrix buf[3];
  // Filled with other values first, so the identity found in the base must come from init.
  for (zvMatrix& b : buf) b = Scrambled();
  zvMatStack st;
  zvMatStackInit(&st, buf, 2);
  zvMatrix id;
  zvMatIdentity(&id);
  EXPECT_EQ(0u, st.depth);
  EXPECT_EQ(&buf[0], zvMatStackGetTop(&st));
  EXPECT_TRUE(SameBits(id, buf[0]));

  zvMatrix a, b, c;
  zvMatTrans(&a, 1, 0, 0);
  zvMatTrans(&b, 2, 0, 0);
  zvMatTrans(&c, 3, 0, 0);
  zvMatStackSetTop(&st, &a);
  zvMatStackPush(&st, nullptr);  // copy of the top
  EXPECT_EQ(1u, st.depth);
  EXPECT_EQ(&buf[1], zvMatStackGetTop(&st));
  EXPECT_TRUE(SameBits(a, buf[1]));
  zvMatStackPush(&st, &b);
  EXPECT_EQ(2u, st.depth);
  EXPECT_TRUE(SameBits(b, *zvMatStackGetTop(&st)));
  zvMatStackPush(&st, &c);  // full: ignored
  EXPECT_EQ(2u, st.depth);
  EXPECT_EQ(&buf[2], zvMatStackGetTop(&st));
  EXPECT_TRUE(SameBits(b, buf[2]));
  // A push of the copy kind is also ignored when full.
  zvMatStackPush(&st, nullptr);
  EXPECT_EQ(2u, st.depth);

  zvMatStackSetTop(&st, zvMatStackGetTop(&st));  // itself
  EXPECT_TRUE(SameBits(b, buf[2]));
  // Two pops more than the depth: the extra ones must stop at the base without changing its
  // contents.
  for (int i = 0; i < 4; ++i) zvMatStackPop(&st);
  EXPECT_EQ(0u, st.depth);
  EXPECT_EQ(&buf[0], zvMatStackGetTop(&st));
  EXPECT_TRUE(SameBits(a, buf[0]));
  // Pushing after the extra pops shows that depth and top still agree, since the copy lands in the
  // second matrix.
  zvMatStackPush(&st, nullptr);
  EXPECT_EQ(1u, st.depth);
  EXPECT_EQ(&buf[1], zvMatStackGetTop(&st));

  // Unlike popping, a reset also overwrites the base, replacing a with the identity.
  zvMatStackReset(&st);
  EXPECT_EQ(0u, st.depth);
  EXPECT_EQ(&buf[0], st.top);
  EXPECT_TRUE(SameBits(id, buf[0]));

  zvMatStack none;
  zvMatStackInit(&none, buf, 0);  // capacity 0: only the base
  // With no room above the base, the push must not fall back to overwriting the base with c.
  zvMatStackPush(&none, &c);
  EXPECT_EQ(0u, none.depth);
  EXPECT_TRUE(SameBits(id, buf[0]));
}

}  // namespace
