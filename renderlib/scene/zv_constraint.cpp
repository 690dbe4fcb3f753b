/*
 * Solves aim and two-bone chains in place. Both solves bring the target into the parent's local
 * space, swing the parent's x axis onto it with zvAimAxisX and build the child matrices from the
 * aimed frame; the two-bone solve adds bend angles from the law of cosines. The x scales are
 * divided out of the local matrices first and multiplied back last, so the turns work on unscaled
 * axes while the lengths carry the scale.
 */
#include "renderlib/scene/zv_constraint.h"

#include <cstring>

#include "renderlib/scene/zv_math.h"

namespace {

// num / den as a cosine, clamped to -1..1; a zero denominator (a side of
// length 0) or a NaN counts as cos 1.
void ClampedCos(float* s, float* c, float num, float den) {
  float v = den != 0.0f ? num / den : 1.0f;
  // Comparisons with NaN are false, so the negated test catches it; v >= 1.0f would let it through
  // to the square root.
  if (!(v < 1.0f)) {  // above 1 or NaN
    *c = 1.0f;
    *s = 0.0f;
  } else if (v < -1.0f) {
    *c = -1.0f;
    *s = 0.0f;
  } else {
    *c = v;
    *s = zvSqrt(1.0f - v * v);
  }
}

// 3x3 part only (translation 0, row 3 0 0 0 1).
zvMatrix Rotation3(const zvMatrix* m) {
  zvMatrix r = *m;
  r.m[12] = r.m[13] = r.m[14] = 0.0f;
  r.m[3] = r.m[7] = r.m[11] = 0.0f;
  r.m[15] = 1.0f;
  return r;
}

void Set3x3(zvMatrix* dst, const zvMatrix* src) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) dst->m[c * 4 + r] = src->m[c * 4 + r];
}

// L x diag(1 / sx, 1, 1), sx = L's element 0; returns sx. A zero sx leaves L.
float TakeXScale(zvMatrix* L) {
  const float sx = L->m[0];
  if (sx != 0.0f) zvMatMulScale(L, L, 1.0f / sx, 1.0f, 1.0f);
  return sx;
}

void TargetInParent(float p[3], const zvMatrix* m, const zvMatrix* target) {
  zvMatrix inv;
  zvMatInverse(&inv, m);
  const zvVec t = {target->m[12], target->m[13], target->m[14]};
  zvVec q;
  zvVecTransformPoint(&q, &inv, &t);
  p[0] = q.x;
  p[1] = q.y;
  p[2] = q.z;
}

}  // namespace

int zvMatApplyRotZSC(zvMatrix* mat, float s, float c) {
  float* m = mat->m;
  for (int r = 0; r < 3; ++r) {
    // Both columns are read before either is written, because each new one mixes the two.
    const float c0 = m[r], c1 = m[4 + r];
    m[r] = c0 * c + c1 * s;
    m[4 + r] = c1 * c - c0 * s;
  }
  return 3;
}

void zvAimAxisX(zvMatrix* mat, const float p[3]) {
  const float xy = p[0] * p[0] + p[1] * p[1];
  const float r = zvSqrt(xy);
  // On the local z axis (or at the origin) there is no turn about z to make.
  if (r != 0.0f) zvMatApplyRotZSC(mat, p[1] / r, p[0] / r);
  const float len2 = xy + p[2] * p[2];
  if (len2 == 0.0f) return;  // at the origin: no direction
  const float k = zvRsqrt(len2);
  // For p = (3, 4, 12), r is 5 and the first turn has cosine 0.6 and sine 0.8; this one has cosine
  // 5/13 and sine 12/13.
  const float c = r * k, s = p[2] * k;
  float* m = mat->m;
  for (int row = 0; row < 3; ++row) {
    const float c0 = m[row], c2 = m[8 + row];
    m[row] = c0 * c + c2 * s;
    m[8 + row] = c2 * c - c0 * s;
  }
}

void zvSolveAim(zvMatrix* m, zvMatrix* L, zvMatrix* child, float length) {
  float p[3];
  TargetInParent(p, m, child);
  zvAimAxisX(m, p);
  // The caller's L loses its x scale here and does not get it back.
  const float sx = TakeXScale(L);
  zvMatMultiply(m, m, L);
  // The child's own rotation is saved before Set3x3 overwrites it, and is applied again once the
  // child is placed.
  const zvMatrix own = Rotation3(child);
  Set3x3(child, m);
  const zvVec at = {length * sx, 0.0f, 0.0f};
  zvVec t;
  zvVecTransformPoint(&t, m, &at);
  child->m[12] = t.x;
  child->m[13] = t.y;
  child->m[14] = t.z;
  zvMatMultiply(child, child, &own);
  zvMatMulScale(m, m, sx, 1.0f, 1.0f);
  zvMatMulScale(child, child, sx, 1.0f, 1.0f);
}

void zvSolveTwoBone(zvMatrix* m, zvMatrix* Ln, zvMatrix* child, zvMatrix* Lc, zvMatrix* end, float lengthA,
                    float lengthB, uint32_t bend) {
  float p[3];
  TargetInParent(p, m, end);
  const float d = zvSqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  zvAimAxisX(m, p);
  const float sn = TakeXScale(Ln);
  const float sc = TakeXScale(Lc);
  const float a = lengthA * sn;
  const float k = sc * sn;
  const float b = lengthB * k;
  float sinA, cosA, sinB, cosB;
  // With a = b = d = 1 both cosines are 0.5: m swings 60 degrees off the target line and the child
  // turns back by 180 - 60 = 120.
  ClampedCos(&sinA, &cosA, a * a + d * d - b * b, 2.0f * a * d);
  ClampedCos(&sinB, &cosB, a * a + b * b - d * d, 2.0f * a * b);

  zvMatMultiply(m, m, Ln);
  zvMatApplyRotZSC(m, bend == 0 ? -sinA : sinA, cosA);

  zvMatMulTrans(child, m, a, 0.0f, 0.0f);
  // Rz(pi - B) for bend 0, Rz(-(pi - B)) for bend 1.
  zvMatApplyRotZSC(child, bend == 0 ? sinB : -sinB, -cosB);
  // The offset a has already placed the child, so a translation left in Lc would move it twice.
  Lc->m[12] = Lc->m[13] = Lc->m[14] = 0.0f;
  zvMatMultiply(child, child, Lc);

  const zvMatrix own = Rotation3(end);
  Set3x3(end, child);
  // Out of reach, the end is put on the straight line through both joints: with a = 2 and b = 1, f
  // is 0.5 and the end lies 3 from m. Otherwise end keeps the target translation.
  if (a + b < d && a != 0.0f) {
    const float f = b / a;
    for (int r = 0; r < 3; ++r) {
      const float pj = child->m[12 + r], pn = m->m[12 + r];
      end->m[12 + r] = pj + f * (pj - pn);
    }
  }
  zvMatMultiply(end, end, &own);
  zvMatMulScale(m, m, sn, 1.0f, 1.0f);
  zvMatMulScale(child, child, k, 1.0f, 1.0f);
  zvMatMulScale(end, end, k, 1.0f, 1.0f);
}

void zvTriangleAngle(float* s, float* c, float a, float b, float cc) {
  ClampedCos(s, c, a * a + b * b - cc * cc, 2.0f * a * b);
}

void zvTriangleAngles(float* sin1, float* cos1, float* sin2, float* cos2, float a, float b, float c) {
  ClampedCos(sin1, cos1, a * a + b * b - c * c, 2.0f * a * b);
  ClampedCos(sin2, cos2, a * a + c * c - b * b, 2.0f * a * c);
}
