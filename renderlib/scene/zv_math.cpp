// Scalars, binary angles and vectors.
#include "renderlib/scene/zv_math.h"

#include <cmath>

// zvVec ----------------------------------------------------------------------

void zvVecAdd(zvVec* dst, const zvVec* a, const zvVec* b) {
  const zvVec r = {a->x + b->x, a->y + b->y, a->z + b->z};
  *dst = r;
}

void zvVecSub(zvVec* dst, const zvVec* a, const zvVec* b) {
  const zvVec r = {a->x - b->x, a->y - b->y, a->z - b->z};
  *dst = r;
}

void zvVecScale(zvVec* dst, const zvVec* v, float s) {
  const zvVec r = {v->x * s, v->y * s, v->z * s};
  *dst = r;
}

void zvVecAddScaled(zvVec* dst, const zvVec* a, const zvVec* b, float s) {
  const zvVec r = {a->x + b->x * s, a->y + b->y * s, a->z + b->z * s};
  *dst = r;
}

void zvVecCross(zvVec* dst, const zvVec* a, const zvVec* b) {
  // The result is gathered in a local because each component mixes two axes of both inputs: with
  // dst equal to a, storing x first would spoil the a->x that the y and z terms still need. The
  // order is right-handed, so (1, 0, 0) x (0, 1, 0) gives (0, 0, 1).
  const zvVec r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z,
                   a->x * b->y - a->y * b->x};
  *dst = r;
}

void zvVecCopy(zvVec* dst, const zvVec* src) { *dst = *src; }

float zvVecDot(const zvVec* a, const zvVec* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

float zvVecLengthSq(const zvVec* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

// A sum of squares is never below zero, so the negative branch of zvSqrt is not reached from here.
float zvVecLength(const zvVec* v) { return zvSqrt(zvVecLengthSq(v)); }

float zvVecDistanceSq(const zvVec* a, const zvVec* b) {
  const float x = b->x - a->x, y = b->y - a->y, z = b->z - a->z;
  return x * x + y * y + z * z;
}

float zvVecDistance(const zvVec* a, const zvVec* b) { return zvSqrt(zvVecDistanceSq(a, b)); }

int zvVecNormalize(zvVec* dst, const zvVec* v) {
  const float l = zvVecLengthSq(v);
  // Without this exit zvRsqrt(0) would give infinity, and 0 times infinity would fill dst with
  // NaN. A tiny nonzero vector whose squares underflow to 0 also ends here.
  if (l == 0.0f) {
    dst->x = dst->y = dst->z = 0.0f;
    return 0;
  }
  // For (3, 0, 4) l is 25, the factor 0.2 and the result (0.6, 0, 0.8).
  zvVecScale(dst, v, zvRsqrt(l));
  return 1;
}

// zvVec4: x, y, z only (w untouched) --------------------------------------------

namespace {
// The components arrive by value, so callers have finished reading their inputs before the first
// store; this is what lets dst be one of them.
inline void Store3(zvVec4* dst, float x, float y, float z) {
  dst->x = x;
  dst->y = y;
  dst->z = z;
}
inline zvVec Xyz(const zvVec4* v) { return zvVec{v->x, v->y, v->z}; }
}  // namespace

void zvVec4Add(zvVec4* dst, const zvVec4* a, const zvVec4* b) {
  Store3(dst, a->x + b->x, a->y + b->y, a->z + b->z);
}

void zvVec4Sub(zvVec4* dst, const zvVec4* a, const zvVec4* b) {
  Store3(dst, a->x - b->x, a->y - b->y, a->z - b->z);
}

void zvVec4Scale(zvVec4* dst, const zvVec4* v, float s) {
  Store3(dst, v->x * s, v->y * s, v->z * s);
}

void zvVec4AddScaled(zvVec4* dst, const zvVec4* a, const zvVec4* b, float s) {
  Store3(dst, a->x + b->x * s, a->y + b->y * s, a->z + b->z * s);
}

void zvVec4Cross(zvVec4* dst, const zvVec4* a, const zvVec4* b) {
  const zvVec va = Xyz(a), vb = Xyz(b);
  zvVec r;
  zvVecCross(&r, &va, &vb);
  Store3(dst, r.x, r.y, r.z);
}

void zvVec4Copy(zvVec4* dst, const zvVec4* src) { *dst = *src; }

void zvVec4Set(zvVec4* dst, float x, float y, float z) { Store3(dst, x, y, z); }

float zvVec4Dot(const zvVec4* a, const zvVec4* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

float zvVec4LengthSq(const zvVec4* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

float zvVec4Length(const zvVec4* v) { return zvSqrt(zvVec4LengthSq(v)); }

float zvVec4DistanceSq(const zvVec4* a, const zvVec4* b) {
  const zvVec va = Xyz(a), vb = Xyz(b);
  return zvVecDistanceSq(&va, &vb);
}

float zvVec4Distance(const zvVec4* a, const zvVec4* b) { return zvSqrt(zvVec4DistanceSq(a, b)); }

int zvVec4Normalize(zvVec4* dst, const zvVec4* v) {
  const zvVec in = Xyz(v);
  zvVec r;
  const int ok = zvVecNormalize(&r, &in);
  // Stored on failure too: r then holds zeros, so dst gets a zero direction but keeps its w.
  Store3(dst, r.x, r.y, r.z);
  return ok;
}

// The w of v plays no part: the translation is added in full, as if w were 1.
void zvVec4TransformPoint(zvVec4* dst, const zvMatrix* m, const zvVec4* v) {
  const zvVec in = Xyz(v);
  zvVec r;
  zvVecTransformPoint(&r, m, &in);
  Store3(dst, r.x, r.y, r.z);
}

// The translation column is left out, so under a pure translation by (5, 0, 0) the direction (1,
// 0, 0) stays as it is, while zvVec4TransformPoint would give (6, 0, 0).
void zvVec4TransformDir(zvVec4* dst, const zvMatrix* m, const zvVec4* v) {
  const zvVec in = Xyz(v);
  zvVec r;
  zvVecTransformDir(&r, m, &in);
  Store3(dst, r.x, r.y, r.z);
}
