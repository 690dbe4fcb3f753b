// Rotation quaternions.
#include "renderlib/scene/zv_quat.h"

#include <cmath>

namespace {

// Works out the pointer forms of the quaternion operations. Multiply, inverse, log, exp and the
// squad pair hand over to the inline value forms in the header; normalising, the axis and angle
// constructors, the matrix conversion and two interpolations are computed here. Results are built
// in full before dst is written, so dst may be an input.
inline float Dot4(const zvQuat* a, const zvQuat* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

inline void Blend(zvQuat* dst, const zvQuat* a, float wa, const zvQuat* b, float wb) {
  const zvQuat r = {a->x * wa + b->x * wb, a->y * wa + b->y * wb, a->z * wa + b->z * wb,
                    a->w * wa + b->w * wb};
  *dst = r;
}

// Radians to a binary angle, truncated toward zero.
inline zvAngle RadToAngle(float rad) { return zvAngleFromUnits(rad * kZvRadToAngle); }

// Sine and cosine of a >> 1; an angle of 0 gives exactly 0 and 1.
inline void HalfSinCos(zvAngle a, float* s, float* c) {
  // With exact values a zero angle drops out of the products without rounding: ay = az = 0 in
  // zvQuatRotXYZ leaves (sx, 0, 0, cx).
  if (a == 0) {
    *s = 0.0f;
    *c = 1.0f;
    return;
  }
  zvSinCos(a >> 1, s, c);
}

}  // namespace

void zvQuatIdentity(zvQuat* dst) { *dst = zvQuat{0.0f, 0.0f, 0.0f, 1.0f}; }

void zvQuatCopy(zvQuat* dst, const zvQuat* src) { *dst = *src; }

void zvQuatMultiply(zvQuat* dst, const zvQuat* a, const zvQuat* b) {
  *dst = zvQuatMulValue(*a, *b);
}

int zvQuatNormalize(zvQuat* dst, const zvQuat* q) {
  const float l = Dot4(q, q);
  // Components so small that their squares vanish also end here and count as length 0.
  if (l == 0.0f) {
    *dst = zvQuat{0.0f, 0.0f, 0.0f, 0.0f};
    return 0;
  }
  const float n = zvRsqrt(l);
  *dst = zvQuat{q->x * n, q->y * n, q->z * n, q->w * n};
  return 1;
}

int zvQuatInverse(zvQuat* dst, const zvQuat* q) {
  // Tested before the write, since dst may be q itself.
  const int ok = Dot4(q, q) == 0.0f ? 0 : 1;
  *dst = zvQuatInverseValue(*q);
  return ok;
}

void zvQuatRotAxis(zvQuat* dst, float x, float y, float z, zvAngle a) {
  zvVec n = {x, y, z};
  zvVecNormalize(&n, &n);
  float s, c;
  zvSinCos(a >> 1, &s, &c);
  *dst = zvQuat{n.x * s, n.y * s, n.z * s, c};
}

void zvQuatRotXYZ(zvQuat* dst, zvAngle ax, zvAngle ay, zvAngle az) {
  float sx, cx, sy, cy, sz, cz;
  HalfSinCos(ax, &sx, &cx);
  HalfSinCos(ay, &sy, &cy);
  HalfSinCos(az, &sz, &cz);
  *dst = zvQuat{sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz,
                cx * cy * sz - sx * sy * cz, cx * cy * cz + sx * sy * sz};
}

// The three angle orders use the same eight products and differ only in the sign of the second
// term of each component, so check signs against the product order.
void zvQuatRotXZY(zvQuat* dst, zvAngle ax, zvAngle ay, zvAngle az) {
  float sx, cx, sy, cy, sz, cz;
  HalfSinCos(ax, &sx, &cx);
  HalfSinCos(ay, &sy, &cy);
  HalfSinCos(az, &sz, &cz);
  *dst = zvQuat{sx * cy * cz + cx * sy * sz, cx * sy * cz + sx * cy * sz,
                cx * cy * sz - sx * sy * cz, cx * cy * cz - sx * sy * sz};
}

void zvQuatRotZXY(zvQuat* dst, zvAngle ax, zvAngle ay, zvAngle az) {
  float sx, cx, sy, cy, sz, cz;
  HalfSinCos(ax, &sx, &cx);
  HalfSinCos(ay, &sy, &cy);
  HalfSinCos(az, &sz, &cz);
  *dst = zvQuat{sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz,
                cx * cy * sz - sx * sy * cz, cx * cy * cz + sx * sy * sz};
}

void zvQuatFromMat(zvQuat* dst, const zvMatrix* mat) {
  const float* m = mat->m;
  const float trace = m[0] + m[5] + m[10];
  if (trace > 0.0f) {
    // For a rotation, trace + 1 is 4w², so r is 2w and f is 1 / 4w. The identity has trace 3,
    // giving r = 2 and (0, 0, 0, 1).
    const float r = zvSqrt(trace + 1.0f);
    const float f = 0.5f / r;
    *dst = zvQuat{(m[6] - m[9]) * f, (m[8] - m[2]) * f, (m[1] - m[4]) * f, r / 2.0f};
    return;
  }
  // R(row, col) = m[col * 4 + row]; i is the largest diagonal element.
  int i = m[0] >= m[5] ? 0 : 1;
  if (m[i * 4 + i] < m[10]) i = 2;
  // j and k follow i in cyclic order, which keeps the sign of w right whichever element leads.
  const int j = (i + 1) % 3, k = (j + 1) % 3;
  auto R = [m](int row, int col) { return m[col * 4 + row]; };
  const float r = zvSqrt(R(i, i) - (R(k, k) + R(j, j)) + 1.0f);
  const float f = r == 0.0f ? 0.0f : 0.5f / r;
  float q[3];
  q[i] = r / 2.0f;
  q[j] = (R(j, i) + R(i, j)) * f;
  q[k] = (R(k, i) + R(i, k)) * f;
  const float w = (R(k, j) - R(j, k)) * f;
  *dst = zvQuat{q[0], q[1], q[2], w};
}

void zvQuatLog(zvQuat* dst, const zvQuat* q) {
  *dst = zvQuatLogValue(*q, zvQuatLogAngle(q->w));
}

void zvQuatExp(zvQuat* dst, const zvQuat* v) {
  *dst = zvQuatExpValue(*v);
}

void zvQuatSquadControl(zvQuat* dst, const zvQuat* prev, const zvQuat* qi, const zvQuat* next) {
  *dst = zvQuatSquadControlValue(*prev, *qi, *next);
}

void zvQuatLerp(zvQuat* dst, const zvQuat* a, const zvQuat* b, float t) {
  // b and -b are the same rotation, so the nearer one is blended. A dot product of exactly 0 also
  // flips b here, unlike in zvQuatSlerpValue.
  const float wb = Dot4(a, b) <= 0.0f ? -t : t;
  zvQuat r;
  Blend(&r, a, 1.0f - t, b, wb);
  const float l = Dot4(&r, &r);
  if (l == 0.0f) {
    *dst = zvQuat{0.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  const float n = zvRsqrt(l);
  *dst = zvQuat{r.x * n, r.y * n, r.z * n, r.w * n};
}

void zvQuatSlerpAcos(zvQuat* dst, const zvQuat* a, const zvQuat* b, float t) {
  const float d = Dot4(a, b);
  float wa = 1.0f - t, wb = t;
  // Near parallel or opposite, s approaches 0 and the division loses precision, so the linear
  // weights stay. With d = 0 and t = 0.5 both weights are about 0.707. b's sign is not flipped for
  // a negative d.
  if (d >= -0.98f && d <= 0.98f) {
    const zvAngle u = RadToAngle(std::acos(d));
    const float s = zvSin(u);
    const float uf = static_cast<float>(u);
    wa = zvSin(zvAngleFromUnits((1.0f - t) * uf)) / s;
    wb = zvSin(zvAngleFromUnits(t * uf)) / s;
  }
  Blend(dst, a, wa, b, wb);
}

void zvQuatSquad(zvQuat* dst, const zvQuat* qi, const zvQuat* si, const zvQuat* snext,
                 const zvQuat* qnext, float t) {
  *dst = zvQuatSquadValue(*qi, *si, *snext, *qnext, t);
}
