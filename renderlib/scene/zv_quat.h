// Rotation quaternions (x, y, z, w), w last. Same rules as zv_math.h:
// destination first, destination may alias any input, no state.
// a x b applies b first: zvMatFromQuat(a x b) = zvMatFromQuat(a) x zvMatFromQuat(b).
// The matrix of a quaternion is zvMatFromQuat / zvMatMulQuat in zv_math.h.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_types.h"

void zvQuatIdentity(zvQuat* dst);
void zvQuatCopy(zvQuat* dst, const zvQuat* src);
void zvQuatMultiply(zvQuat* dst, const zvQuat* a, const zvQuat* b);  // Hamilton a x b
int zvQuatNormalize(zvQuat* dst, const zvQuat* q);  // 0 and zeros for length 0
int zvQuatInverse(zvQuat* dst, const zvQuat* q);    // conjugate / |q|^2; 0 and zeros for 0
// Rotation by a about the axis (normalised here); a zero axis gives (0, 0, 0, cos).
void zvQuatRotAxis(zvQuat* dst, float x, float y, float z, zvAngle a);
void zvQuatRotXYZ(zvQuat* dst, zvAngle ax, zvAngle ay, zvAngle az);  // qz qy qx
void zvQuatRotXZY(zvQuat* dst, zvAngle ax, zvAngle ay, zvAngle az);  // qy qz qx
void zvQuatRotZXY(zvQuat* dst, zvAngle ax, zvAngle ay, zvAngle az);  // qy qx qz
void zvQuatFromMat(zvQuat* dst, const zvMatrix* m);  // rotation of the 3x3 part
void zvQuatLog(zvQuat* dst, const zvQuat* q);        // unit q; w = 0 in the result
void zvQuatExp(zvQuat* dst, const zvQuat* v);        // pure v (its w is ignored)
void zvQuatSquadControl(zvQuat* dst, const zvQuat* prev, const zvQuat* qi, const zvQuat* next);
void zvQuatLerp(zvQuat* dst, const zvQuat* a, const zvQuat* b, float t);   // normalised
// The rotation interpolation of the motion and pose code: a corrected lerp
// that follows the spherical weights closely without trigonometry. Results
// within 0.99999 of parallel are the plain weighted sum.
inline void zvQuatSlerp(zvQuat* dst, const zvQuat* a, const zvQuat* b, float t);
void zvQuatSlerpAcos(zvQuat* dst, const zvQuat* a, const zvQuat* b, float t);
void zvQuatSquad(zvQuat* dst, const zvQuat* qi, const zvQuat* si, const zvQuat* snext,
                 const zvQuat* qnext, float t);

// Value forms of the operations above, inline for the per-frame key code;
// the pointer forms are built on them, so both give the same bits. The
// pointer form of the slerp is inline too: the pose blend and callers'
// own loops run it per node.
inline zvQuat zvQuatMulValue(const zvQuat& a, const zvQuat& b) {
  return zvQuat{
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
      a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
      a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
  };
}

inline zvQuat zvQuatInverseValue(const zvQuat& q) {
  const float l = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (l == 0.0f) return zvQuat{0.0f, 0.0f, 0.0f, 0.0f};
  return zvQuat{-q.x / l, -q.y / l, -q.z / l, q.w / l};
}

// The binary angle of the arc cosine of w that the log takes; |w| >= 1 (or
// NaN) has none and counts as angle 0.
inline zvAngle zvQuatLogAngle(float w) {
  return std::fabs(w) < 1.0f ? zvAngleFromUnits(std::acos(w) * kZvRadToAngle) : 0;
}

// The log of q given zvQuatLogAngle(q.w).
inline zvQuat zvQuatLogValue(const zvQuat& q, zvAngle u) {
  const float s = zvSin(u);
  if (!(s > 0.0f)) return zvQuat{0.0f, 0.0f, 0.0f, 0.0f};
  const float theta = static_cast<float>(u) * kZvAngleToRad;
  return zvQuat{theta * q.x / s, theta * q.y / s, theta * q.z / s, 0.0f};
}

// Any v: the logs of quaternions far from unit length (or the sum of two
// large ones) give angles far beyond a turn, or an infinite or NaN one. The
// angle of an infinite or NaN length is 0, as its binary angle is: the
// identity, whose vector part would otherwise be inf x 0 / inf.
inline zvQuat zvQuatExpValue(const zvQuat& v) {
  const float theta = zvSqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(theta <= 3.40282347e38f)) return zvQuat{0.0f, 0.0f, 0.0f, 1.0f};
  float s, c;
  zvSinCos(zvAngleFromUnits(theta * kZvRadToAngle), &s, &c);
  if (theta > 0.0f) return zvQuat{v.x * s / theta, v.y * s / theta, v.z * s / theta, c};
  return zvQuat{0.0f, 0.0f, 0.0f, c};
}

// The squad control point of qi between prev and next.
inline zvQuat zvQuatSquadControlValue(const zvQuat& prev, const zvQuat& qi, const zvQuat& next) {
  const zvQuat inv = zvQuatInverseValue(qi);
  const zvQuat p1 = zvQuatMulValue(inv, prev), p2 = zvQuatMulValue(inv, next);
  const zvQuat l1 = zvQuatLogValue(p1, zvQuatLogAngle(p1.w)), l2 = zvQuatLogValue(p2, zvQuatLogAngle(p2.w));
  const zvQuat v = {(l1.x + l2.x) * -0.25f, (l1.y + l2.y) * -0.25f, (l1.z + l2.z) * -0.25f, (l1.w + l2.w) * -0.25f};
  return zvQuatMulValue(qi, zvQuatExpValue(v));
}

inline zvQuat zvQuatSlerpValue(const zvQuat& a, const zvQuat& b, float t) {
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // d < 0 (strictly: -0 keeps b's sign) flips the sign bits of d and of the
  // sign, without a branch: the sign of successive pairs is a coin toss.
  const uint32_t flip = (d < 0.0f ? 0xFFFFFFFFu : 0u) & 0x80000000u;
  uint32_t bits;
  memcpy(&bits, &d, 4);
  bits ^= flip;
  memcpy(&d, &bits, 4);
  uint32_t one = 0x3F800000u ^ flip;
  float sign;
  memcpy(&sign, &one, 4);
  float wa, wb;
  if (d >= 0.99999f) {
    wa = 1.0f - t;
    wb = t * sign;
  } else {
    const float k = 2.0f - 2.828427f * zvRsqrt(1.0f + d);
    const float w0 = (1.0f - k * t) * (1.0f - t);
    const float w1 = t - k * t * (1.0f - t);
    const float n = zvRsqrt(w1 * w1 + w0 * w0 + 2.0f * w0 * w1 * d);
    wa = w0 * n;
    wb = w1 * n * sign;
  }
  return zvQuat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

inline void zvQuatSlerp(zvQuat* dst, const zvQuat* a, const zvQuat* b, float t) {
  *dst = zvQuatSlerpValue(*a, *b, t);
}

inline zvQuat zvQuatSquadValue(const zvQuat& qi, const zvQuat& si, const zvQuat& snext, const zvQuat& qnext,
                               float t) {
  const zvQuat a = zvQuatSlerpValue(qi, qnext, t), b = zvQuatSlerpValue(si, snext, t);
  return zvQuatSlerpValue(a, b, 2.0f * t * (1.0f - t));
}
