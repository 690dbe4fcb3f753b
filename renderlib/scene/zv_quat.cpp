// Rotation quaternions.
#include "renderlib/scene/zv_quat.h"

#include <cmath>

namespace {

inline float Dot4(const zvQuat* a, const zvQuat* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

inline void Blend(zvQuat* dst, const zvQuat* a, float wa, const zvQuat* b, float wb) {
  const zvQuat r = {a->x * wa + b->x * wb, a->y * wa + b->y * wb, a->z * wa + b->z * wb,
                    a->w * wa + b->w * wb};
  *dst = r;
}

// Radians to a binary angle, truncated toward zero.
inline zvAngle RadToAngle(float rad) { return static_cast<zvAngle>(rad * kZvRadToAngle); }

// Sine and cosine of a >> 1; an angle of 0 gives exactly 0 and 1.
inline void HalfSinCos(zvAngle a, float* s, float* c) {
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
  const zvQuat r = {
      a->w * b->x + a->x * b->w + a->y * b->z - a->z * b->y,
      a->w * b->y - a->x * b->z + a->y * b->w + a->z * b->x,
      a->w * b->z + a->x * b->y - a->y * b->x + a->z * b->w,
      a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z,
  };
  *dst = r;
}

int zvQuatNormalize(zvQuat* dst, const zvQuat* q) {
  const float l = Dot4(q, q);
  if (l == 0.0f) {
    *dst = zvQuat{0.0f, 0.0f, 0.0f, 0.0f};
    return 0;
  }
  const float n = zvRsqrt(l);
  *dst = zvQuat{q->x * n, q->y * n, q->z * n, q->w * n};
  return 1;
}

int zvQuatInverse(zvQuat* dst, const zvQuat* q) {
  const float l = Dot4(q, q);
  if (l == 0.0f) {
    *dst = zvQuat{0.0f, 0.0f, 0.0f, 0.0f};
    return 0;
  }
  *dst = zvQuat{-q->x / l, -q->y / l, -q->z / l, q->w / l};
  return 1;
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
    const float r = zvSqrt(trace + 1.0f);
    const float f = 0.5f / r;
    *dst = zvQuat{(m[6] - m[9]) * f, (m[8] - m[2]) * f, (m[1] - m[4]) * f, r / 2.0f};
    return;
  }
  // R(row, col) = m[col * 4 + row]; i is the largest diagonal element.
  int i = m[0] >= m[5] ? 0 : 1;
  if (m[i * 4 + i] < m[10]) i = 2;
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
  // |w| >= 1 (or NaN) has no arc cosine: it counts as angle 0.
  const float w = q->w;
  const zvAngle u = std::fabs(w) < 1.0f ? RadToAngle(std::acos(w)) : 0;
  const float s = zvSin(u);
  if (!(s > 0.0f)) {
    *dst = zvQuat{0.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  const float theta = static_cast<float>(u) * kZvAngleToRad;
  *dst = zvQuat{theta * q->x / s, theta * q->y / s, theta * q->z / s, 0.0f};
}

void zvQuatExp(zvQuat* dst, const zvQuat* v) {
  const float theta = zvSqrt(v->x * v->x + v->y * v->y + v->z * v->z);
  float s, c;
  zvSinCos(RadToAngle(theta), &s, &c);
  if (theta > 0.0f)
    *dst = zvQuat{v->x * s / theta, v->y * s / theta, v->z * s / theta, c};
  else
    *dst = zvQuat{0.0f, 0.0f, 0.0f, c};
}

void zvQuatSquadControl(zvQuat* dst, const zvQuat* prev, const zvQuat* qi, const zvQuat* next) {
  const zvQuat q = *qi;
  zvQuat inv, p1, p2, l1, l2;
  zvQuatInverse(&inv, &q);
  zvQuatMultiply(&p1, &inv, prev);
  zvQuatMultiply(&p2, &inv, next);
  zvQuatLog(&l1, &p1);
  zvQuatLog(&l2, &p2);
  const zvQuat v = {(l1.x + l2.x) * -0.25f, (l1.y + l2.y) * -0.25f, (l1.z + l2.z) * -0.25f,
                    (l1.w + l2.w) * -0.25f};
  zvQuat e;
  zvQuatExp(&e, &v);
  zvQuatMultiply(dst, &q, &e);
}

void zvQuatLerp(zvQuat* dst, const zvQuat* a, const zvQuat* b, float t) {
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

void zvQuatSlerp(zvQuat* dst, const zvQuat* a, const zvQuat* b, float t) {
  float d = Dot4(a, b);
  float sign = 1.0f;
  if (d < 0.0f) {
    d = -d;
    sign = -1.0f;
  }
  if (d >= 0.99999f) {
    Blend(dst, a, 1.0f - t, b, t * sign);
    return;
  }
  const float k = 2.0f - 2.828427f * zvRsqrt(1.0f + d);
  const float w0 = (1.0f - k * t) * (1.0f - t);
  const float w1 = t - k * t * (1.0f - t);
  const float n = zvRsqrt(w1 * w1 + w0 * w0 + 2.0f * w0 * w1 * d);
  Blend(dst, a, w0 * n, b, w1 * n * sign);
}

void zvQuatSlerpAcos(zvQuat* dst, const zvQuat* a, const zvQuat* b, float t) {
  const float d = Dot4(a, b);
  float wa = 1.0f - t, wb = t;
  if (d >= -0.98f && d <= 0.98f) {
    const zvAngle u = RadToAngle(std::acos(d));
    const float s = zvSin(u);
    const float uf = static_cast<float>(u);
    wa = zvSin(static_cast<zvAngle>((1.0f - t) * uf)) / s;
    wb = zvSin(static_cast<zvAngle>(t * uf)) / s;
  }
  Blend(dst, a, wa, b, wb);
}

void zvQuatSquad(zvQuat* dst, const zvQuat* qi, const zvQuat* si, const zvQuat* snext,
                 const zvQuat* qnext, float t) {
  zvQuat a, b;
  zvQuatSlerp(&a, qi, qnext, t);
  zvQuatSlerp(&b, si, snext, t);
  zvQuatSlerp(dst, &a, &b, 2.0f * t * (1.0f - t));
}
