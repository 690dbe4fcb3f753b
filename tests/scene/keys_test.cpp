// Key search and interpolators by value: linear, step and single keys, the
// compact 16.16 blend across 180 degrees and before the first key, Bezier
// and its solver, Hermite, the quaternion blends, unsigned event values and
// the event window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "renderlib/scene/zv_keys.h"
#include "renderlib/scene/zv_motion.h"
#include "renderlib/scene/zv_quat.h"

namespace {

zvKeyScalar F(float frame, float v) {
  zvKeyScalar k;
  k.frame = frame;
  k.value.f = v;
  return k;
}
zvKeyScalar U(float frame, uint32_t v) {
  zvKeyScalar k;
  k.frame = frame;
  k.value.u = v;
  return k;
}

float Linear(const std::vector<zvKeyScalar>& k, float frame) {
  float out = -999;
  zvInterpLinearFloat(k.data(), static_cast<uint32_t>(k.size()), frame, &out);
  return out;
}

TEST(Keys, LinearFloatTable) {
  const std::vector<zvKeyScalar> k = {F(0, 0), F(10, 10), F(20, 40)};
  struct {
    float frame, want;
  } cases[] = {
      {15, 25}, {20, 40}, {25, 40},   // the last value holds past the end
      {-5, -5},                       // before the first key the first segment extends
      {0, 0},   {10, 10}, {5, 5}, {12.5f, 17.5f},
  };
  for (const auto& c : cases) EXPECT_EQ(Linear(k, c.frame), c.want) << "frame " << c.frame;
}

TEST(Keys, SegmentSearchFindsTheLastKeyAtOrBefore) {
  std::vector<zvKeyScalar> k;
  for (int i = 0; i < 9; i++) k.push_back(F(i * 2.0f, 0));
  struct {
    float frame;
    uint32_t lo;
  } cases[] = {{-1, 0}, {0, 0}, {1.99f, 0}, {2, 1}, {9, 4}, {16, 8}, {100, 8}, {NAN, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(zvFindKey(k.data(), sizeof(zvKeyScalar), 9, c.frame), c.lo) << "frame " << c.frame;
  std::vector<zvKeyCompact> ck = {{-4, 0}, {0, 0}, {3, 0}, {7, 0}};
  struct {
    float frame;
    uint32_t lo;
  } compact[] = {{-10, 0}, {-3.9f, 0}, {2.99f, 1}, {3.5f, 2}, {-0.5f, 1}, {7, 3}};
  for (const auto& c : compact)
    EXPECT_EQ(zvFindKeyCompact(ck.data(), sizeof(zvKeyCompact), 4, c.frame), c.lo) << "frame " << c.frame;
}

TEST(Keys, StepAndSingleKeys) {
  const std::vector<zvKeyScalar> k = {U(0, 7), U(10, 9)};
  uint32_t v = 0;
  zvInterpStepScalar(k.data(), 2, 9.99f, &v);
  EXPECT_EQ(v, 7u);
  zvInterpStepScalar(k.data(), 2, 10, &v);
  EXPECT_EQ(v, 9u);
  zvInterpStepScalar(k.data(), 2, -3, &v);
  EXPECT_EQ(v, 7u);

  // One key: its value at every frame, whatever the format.
  const zvKeyScalar one = F(5, 2.5f);
  const zvKeyBezier bz = {5, {2.5f}, 1, 1, 1, 1};
  const zvKeyHermite hm = {5, {2.5f}, 3, 3};
  const zvKeyQuat q1 = {5, {0, 0.6f, 0, 0.8f}};
  for (float frame : {-100.0f, 5.0f, 1000.0f}) {
    float f = 0;
    zvInterpLinearFloat(&one, 1, frame, &f);
    EXPECT_EQ(f, 2.5f);
    zvInterpBezierFloat(&bz, 1, frame, &f);
    EXPECT_EQ(f, 2.5f);
    zvInterpHermiteFloat(&hm, 1, frame, &f);
    EXPECT_EQ(f, 2.5f);
    for (uint32_t blend : {kZvKeyNlerp, kZvKeySlerp, kZvKeySquad}) {
      zvQuat q = {};
      zvInterpQuat(&q1, 1, frame, &q, blend);
      EXPECT_EQ(memcmp(&q, &q1.q, sizeof q), 0);
    }
  }
  // A count of 0 writes nothing.
  float keep = 123;
  zvInterpLinearFloat(&one, 0, 5, &keep);
  EXPECT_EQ(keep, 123);
}

TEST(Keys, CompactLinearTakesTheShortWay) {
  // 0x7F00 and 0x8100: just short of +180 and just past -180 degrees.
  const std::vector<zvKeyCompact> k = {{0, 0x7F00}, {10, static_cast<int16_t>(0x8100)}};
  struct {
    float frame;
    uint16_t want;
  } cases[] = {
      {5, 0x8000}, {0, 0x7F00}, {10, 0x8100}, {2.5f, 0x7F80}, {7.5f, 0x8080}, {20, 0x8100},
      // Before the first key the segment extends: the 64-bit product keeps the low 16 bits.
      {-10, 0x7D00},
  };
  for (const auto& c : cases) {
    int16_t v = 0;
    zvInterpLinearCompact(k.data(), 2, c.frame, &v);
    EXPECT_EQ(static_cast<uint16_t>(v), c.want) << "frame " << c.frame;
  }
}

TEST(Keys, CompactLinearBeforeTheFirstKeyDoesNotOverflow) {
  // d x w leaves 32 bits here: d = -32767, w = 3 x 65536 at frame -20.
  const std::vector<zvKeyCompact> k = {{0, 0}, {10, 0x7FFF}};
  struct {
    float frame;
    int32_t extended;  // y0 + (frame - f0) / D x (y1 - y0), kept to 16 bits
  } cases[] = {{-20, -65534}, {-10, -32767}, {-30, -98301}, {-32000, -104854400}};
  for (const auto& c : cases) {
    int16_t v = 0;
    zvInterpLinearCompact(k.data(), 2, c.frame, &v);
    EXPECT_EQ(static_cast<uint16_t>(v), static_cast<uint16_t>(c.extended)) << "frame " << c.frame;
  }
  // Three-angle keys do the same per component.
  const std::vector<zvKeyCompact3> k3 = {{0, {0, 0x7F00, 0}}, {10, {0x7FFF, static_cast<int16_t>(0x8100), 100}}};
  int16_t v3[3] = {};
  zvInterpLinearCompact3(k3.data(), 2, -20, v3);
  EXPECT_EQ(static_cast<uint16_t>(v3[0]), static_cast<uint16_t>(-65534));
  EXPECT_EQ(static_cast<uint16_t>(v3[1]), 0x8000 - 0x100 * 5);
  EXPECT_EQ(v3[2], -200);
}

TEST(Keys, FullSizeAnglesTruncate) {
  zvKeyScalar k[2];
  k[0].frame = 0;
  k[0].value.i = 0;
  k[1].frame = 3;
  k[1].value.i = 10;
  struct {
    float frame;
    zvAngle want;
  } cases[] = {{1, 3}, {2, 6}, {-1, -3}, {1.5f, 5}};
  for (const auto& c : cases) {
    zvAngle a = 99;
    zvInterpLinearAngle(k, 2, c.frame, &a);
    EXPECT_EQ(a, c.want) << "frame " << c.frame;
  }
  // Values far outside 32 bits keep the low 32 bits rather than overflow.
  k[1].value.i = 0x7FFFFFFF;
  zvAngle a = 0;
  zvInterpLinearAngle(k, 2, -6, &a);
  EXPECT_EQ(static_cast<uint32_t>(a), static_cast<uint32_t>(-2ll * 0x7FFFFFFF));
}

TEST(Keys, UnsignedEventValuesInterpolateInSixtyFourBits) {
  const std::vector<zvKeyScalar> k = {U(0, 0xFFFFFFF0u), U(10, 0xFFFFFFF8u)};
  uint32_t v = 0;
  zvInterpLinearU32(k.data(), 2, 5, &v);
  EXPECT_EQ(v, 0xFFFFFFF4u);
  zvInterpLinearU32(k.data(), 2, 2.5f, &v);
  EXPECT_EQ(v, 0xFFFFFFF2u);
  zvInterpLinearU32(k.data(), 2, 99, &v);
  EXPECT_EQ(v, 0xFFFFFFF8u);
}

TEST(Keys, BezierWithThirdHandlesIsLinear) {
  // a = D/3, b = -D/3, ay = Dy/3, by = -Dy/3.
  struct Seg {
    float f0, y0, f1, y1;
  } segs[] = {{0, 0, 3, 6}, {10, 2, 40, -7}, {-5, 1, 1, 1.5f}};
  for (const Seg& s : segs) {
    const float d = s.f1 - s.f0, dy = s.y1 - s.y0;
    const zvKeyBezier k[2] = {{s.f0, {s.y0}, 0, 0, d / 3, dy / 3}, {s.f1, {s.y1}, -d / 3, -dy / 3, 0, 0}};
    const std::vector<zvKeyScalar> lin = {F(s.f0, s.y0), F(s.f1, s.y1)};
    for (int i = 0; i <= 8; i++) {
      const float frame = s.f0 + d * i / 8;
      float b = 0;
      zvInterpBezierFloat(k, 2, frame, &b);
      EXPECT_FLOAT_EQ(b, Linear(lin, frame)) << "frame " << frame;
      // The solver takes t0 at once.
      EXPECT_EQ(zvSolveBezierT(s.f0, d / 3, s.f1, -d / 3, frame),
                static_cast<float>((static_cast<double>(frame) - s.f0) / d));
    }
  }
  const zvKeyBezier exact[2] = {{0, {0}, 0, 0, 1, 2}, {3, {6}, -1, -2, 0, 0}};
  float b = 0;
  zvInterpBezierFloat(exact, 2, 1.5f, &b);
  EXPECT_EQ(b, 3.0f);
}

TEST(Keys, BezierSolverInvertsTheFrameCurve) {
  // Handles far from a third bend the frame curve; x(t) must come back to the frame.
  struct {
    float a, b;
  } handles[] = {{0.1f, -0.1f}, {9, -1}, {1, -9}, {5, -5}, {0.0f, 0.0f}};
  for (const auto& h : handles) {
    for (int i = 0; i <= 20; i++) {
      const float frame = 10.0f * i / 20;
      const double t = zvSolveBezierT(0, h.a, 10, h.b, frame);
      ASSERT_GE(t, 0.0);
      ASSERT_LE(t, 1.0);
      const double d = 10, c1 = 3 * h.a, c2 = 3 * (d + h.b - 2 * h.a), c3 = 3 * h.a - 3 * h.b - 2 * d;
      const double x = ((c3 * t + c2) * t + c1) * t;
      EXPECT_NEAR(x, frame, 2e-3) << "handles " << h.a << ", " << h.b << " frame " << frame;
    }
  }
}

TEST(Keys, HermiteEndsSlopesAndAngles) {
  // Slopes equal to the chord give the straight line; zero slopes ease in and out.
  const zvKeyHermite chord[2] = {{0, {1}, 0, 0.5f}, {10, {6}, 0.5f, 0}};
  const zvKeyHermite ease[2] = {{0, {0}, 0, 0}, {10, {10}, 0, 0}};
  struct {
    float frame, chord, ease;
  } cases[] = {{0, 1, 0}, {10, 6, 10}, {5, 3.5f, 5}, {2.5f, 2.25f, 1.5625f}, {-10, -4, 50}};
  for (const auto& c : cases) {
    float a = 0, b = 0;
    zvInterpHermiteFloat(chord, 2, c.frame, &a);
    zvInterpHermiteFloat(ease, 2, c.frame, &b);
    EXPECT_FLOAT_EQ(a, c.chord) << "frame " << c.frame;
    EXPECT_FLOAT_EQ(b, c.ease) << "frame " << c.frame;
  }
  zvKeyHermite ang[2] = {{0, {0}, 0, 0}, {10, {0}, 0, 0}};
  ang[1].value.i = 1000;
  zvAngle a = 0;
  zvInterpHermiteAngle(ang, 2, 2.5f, &a);
  EXPECT_EQ(a, 156);  // 156.25 truncated
  // Compact: the difference is taken the short way round 180 degrees.
  const zvKeyCompactHermite c[2] = {{0, 0x7F00, 0, 0}, {10, static_cast<int16_t>(0x8100), 0, 0}};
  int16_t v = 0;
  zvInterpHermiteCompact(c, 2, 5, &v);
  EXPECT_EQ(static_cast<uint16_t>(v), 0x8000);
}

zvQuat RotZ(zvAngle a) {
  zvQuat q;
  zvQuatRotXYZ(&q, 0, 0, a);
  return q;
}

TEST(Keys, QuaternionBlends) {
  const zvAngle zs[4] = {0, 0x2000, 0x1000, 0x3800};
  std::vector<zvKeyQuat> k(4);
  for (int i = 0; i < 4; i++) k[i] = zvKeyQuat{10.0f * i, RotZ(zs[i])};
  auto at = [&](float frame, uint32_t blend) {
    zvQuat q;
    zvInterpQuat(k.data(), 4, frame, &q, blend);
    return q;
  };
  auto near = [](const zvQuat& a, const zvQuat& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) + std::fabs(a.w - b.w);
  };
  for (float frame : {2.5f, 5.0f, 27.5f, -3.0f}) {  // outer segments (and before the first key)
    const int lo = frame < 10 ? 0 : 2;
    zvQuat want;
    zvQuatSlerp(&want, &k[lo].q, &k[lo + 1].q, (frame - k[lo].frame) / 10);
    const zvQuat got = at(frame, kZvKeySquad);
    EXPECT_EQ(memcmp(&got, &want, sizeof got), 0) << "frame " << frame;
  }
  // The middle segment blends by squad, which differs from slerp but meets the keys.
  zvQuat slerp;
  zvQuatSlerp(&slerp, &k[1].q, &k[2].q, 0.25f);
  EXPECT_GT(near(at(12.5f, kZvKeySquad), slerp), 1e-4f);
  EXPECT_LT(near(at(10, kZvKeySquad), k[1].q), 1e-6f);
  EXPECT_LT(near(at(19.9999f, kZvKeySquad), k[2].q), 1e-3f);
  // Squad over two keys is slerp.
  zvQuat two;
  zvInterpQuat(k.data(), 2, 5, &two, kZvKeySquad);
  zvQuatSlerp(&slerp, &k[0].q, &k[1].q, 0.5f);
  EXPECT_EQ(memcmp(&two, &slerp, sizeof two), 0);
  // Nlerp and slerp halfway about one axis land on the half angle.
  for (uint32_t blend : {kZvKeyNlerp, kZvKeySlerp}) EXPECT_LT(near(at(5, blend), RotZ(0x1000)), 1e-4f);
  zvQuat step;
  zvInterpStepQuat(k.data(), 4, 19.9f, &step);
  EXPECT_EQ(memcmp(&step, &k[1].q, sizeof step), 0);
}

TEST(Keys, AngleKeysBecomeQuaternionsByRotationOrder) {
  zvKeyVector v[2];
  v[0].frame = 0;
  v[1].frame = 10;
  const zvAngle a0[3] = {0x1000, 0x2000, 0x0800}, a1[3] = {0x1800, 0x0400, 0x3000};
  for (int c = 0; c < 3; c++) {
    v[0].value[c].i = a0[c];
    v[1].value[c].i = a1[c];
  }
  const zvKeyCompact3 c[2] = {{0, {0x1000, 0x2000, 0x0800}}, {10, {0x1800, 0x0400, 0x3000}}};
  struct {
    uint32_t order;
    void (*build)(zvQuat*, zvAngle, zvAngle, zvAngle);
  } orders[] = {{0, zvQuatRotXYZ}, {kZvRotOrderXZY, zvQuatRotXZY}, {kZvRotOrderZXY, zvQuatRotZXY}, {0x200, zvQuatRotXYZ}};
  for (const auto& o : orders) {
    zvQuat q0, q1, want, got, gotCompact;
    o.build(&q0, a0[0], a0[1], a0[2]);
    o.build(&q1, a1[0], a1[1], a1[2]);
    zvQuatSlerp(&want, &q0, &q1, 0.3f);
    zvInterpQuatAngles(v, 2, 3, &got, o.order, kZvKeySlerp);
    zvInterpQuatCompact(c, 2, 3, &gotCompact, o.order, kZvKeySlerp);
    EXPECT_EQ(memcmp(&got, &want, sizeof got), 0) << "order " << o.order;
    EXPECT_EQ(memcmp(&gotCompact, &want, sizeof got), 0) << "order " << o.order;
    zvInterpQuatAngles(v, 2, 50, &got, o.order, kZvKeyNlerp);  // past the end: key 1 converted
    EXPECT_EQ(memcmp(&got, &q1, sizeof got), 0) << "order " << o.order;
  }
}

TEST(Keys, SwitchAndWindowKeys) {
  const std::vector<zvKeyScalar> sw = {U(0, 0), U(10, 1), U(10.5f, 2)};
  struct {
    float frame;
    uint32_t want;
  } cases[] = {{9.99f, 0}, {10, 1}, {10.7f, 1}, {11, 2}, {-0.5f, 0}};  // frame truncated before the search
  for (const auto& c : cases) {
    uint32_t v = 99;
    zvInterpSwitch(sw.data(), 3, c.frame, &v);
    EXPECT_EQ(v, c.want) << "frame " << c.frame;
  }
  uint32_t v = 0;
  zvInterpSwitch(sw.data() + 1, 1, -50, &v);
  EXPECT_EQ(v, 1u);

  zvSetMotionFrameStep(1.0f);
  const std::vector<zvKeyScalar> w = {U(3, 42)};
  struct {
    float frame;
    int open;
  } win[] = {{2.5f, 1}, {3, 1}, {4, 1}, {4.01f, 0}};
  for (const auto& c : win) {
    uint32_t out = 7;
    EXPECT_EQ(zvInterpWindow(w.data(), 1, c.frame, &out), c.open) << "frame " << c.frame;
    EXPECT_EQ(out, c.open ? 42u : 0u);
  }
  zvSetMotionFrameStep(2.0f);
  uint32_t out = 0;
  EXPECT_EQ(zvInterpWindow(w.data(), 1, 4.5f, &out), 1);
  zvSetMotionFrameStep(1.0f);
}

}  // namespace
