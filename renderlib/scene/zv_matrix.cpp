// 4x4 matrices (column-major, column vectors) and the matrix stack.
#include <cmath>
#include <cstring>

#include "renderlib/scene/zv_math.h"

namespace {

inline void SetAffineRow3(float* r) {
  r[3] = r[7] = r[11] = 0.0f;
  r[15] = 1.0f;
}

inline void Store(zvMatrix* dst, const float* r) { std::memcpy(dst->m, r, sizeof(dst->m)); }

// Whole-matrix copy that tolerates dst == src.
inline void CopyMat(zvMatrix* dst, const zvMatrix* src) {
  if (dst != src) std::memcpy(dst->m, src->m, sizeof(dst->m));
}

// Identity with the 2x2 block of columns i and j set to a rotation: column i
// gets (c, s) and column j (-s, c) in rows i and j.
void BuildRot(zvMatrix* dst, int i, int j, float s, float c) {
  zvMatIdentity(dst);
  dst->m[i * 4 + i] = c;
  dst->m[i * 4 + j] = s;
  dst->m[j * 4 + i] = -s;
  dst->m[j * 4 + j] = c;
}

// dst = src x R, R rotating columns i and j: new column i = ci c + cj s,
// new column j = cj c - ci s (rows 0 to 2). With dst != src the third column
// and the translation are copied and row 3 becomes 0, 0, 0, 1; with
// dst == src everything else stays as it is.
void MulRotCols(zvMatrix* dst, const zvMatrix* src, int i, int j, float s, float c) {
  const float* m = src->m;
  float ni[3], nj[3];
  for (int r = 0; r < 3; ++r) {
    const float ci = m[i * 4 + r], cj = m[j * 4 + r];
    ni[r] = ci * c + cj * s;
    nj[r] = cj * c - ci * s;
  }
  float* d = dst->m;
  if (dst != src) {
    const int k = 3 - i - j;
    for (int r = 0; r < 3; ++r) {
      d[k * 4 + r] = m[k * 4 + r];
      d[12 + r] = m[12 + r];
    }
    SetAffineRow3(d);
  }
  for (int r = 0; r < 3; ++r) {
    d[i * 4 + r] = ni[r];
    d[j * 4 + r] = nj[r];
  }
}

// An angle of 0 (low 16 bits) skips the rotation: copy or leave untouched.
void MulRotAngle(zvMatrix* dst, const zvMatrix* src, int i, int j, zvAngle a) {
  if ((a & 0xFFFF) == 0) {
    CopyMat(dst, src);
    return;
  }
  float s, c;
  zvSinCos(a, &s, &c);
  MulRotCols(dst, src, i, j, s, c);
}

// Rotation axes as column pairs: X (1, 2), Y (2, 0), Z (0, 1).
constexpr int kXi = 1, kXj = 2, kYi = 2, kYj = 0, kZi = 0, kZj = 1;

}  // namespace

// Builders ------------------------------------------------------------------------

zvMatrix* zvMatIdentity(zvMatrix* dst) {
  static const zvMatrix kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  *dst = kIdentity;
  return dst;
}

void zvMatTrans(zvMatrix* dst, float x, float y, float z) {
  zvMatIdentity(dst);
  dst->m[12] = x;
  dst->m[13] = y;
  dst->m[14] = z;
}

zvMatrix* zvMatScale(zvMatrix* dst, float sx, float sy, float sz) {
  zvMatIdentity(dst);
  dst->m[0] = sx;
  dst->m[5] = sy;
  dst->m[10] = sz;
  return dst;
}

void zvMatRotXSC(zvMatrix* dst, float s, float c) { BuildRot(dst, kXi, kXj, s, c); }
void zvMatRotYSC(zvMatrix* dst, float s, float c) { BuildRot(dst, kYi, kYj, s, c); }
void zvMatRotZSC(zvMatrix* dst, float s, float c) { BuildRot(dst, kZi, kZj, s, c); }

void zvMatRotX(zvMatrix* dst, zvAngle a) {
  float s, c;
  zvSinCos(a, &s, &c);
  zvMatRotXSC(dst, s, c);
}

void zvMatRotY(zvMatrix* dst, zvAngle a) {
  float s, c;
  zvSinCos(a, &s, &c);
  zvMatRotYSC(dst, s, c);
}

void zvMatRotZ(zvMatrix* dst, zvAngle a) {
  float s, c;
  zvSinCos(a, &s, &c);
  zvMatRotZSC(dst, s, c);
}

// The leftmost factor is built, the others post-multiplied.
void zvMatRotXYZ(zvMatrix* dst, zvAngle ax, zvAngle ay, zvAngle az) {
  zvMatRotZ(dst, az);
  zvMatMulRotY(dst, dst, ay);
  zvMatMulRotX(dst, dst, ax);
}

void zvMatRotXZY(zvMatrix* dst, zvAngle ax, zvAngle ay, zvAngle az) {
  zvMatRotY(dst, ay);
  zvMatMulRotZ(dst, dst, az);
  zvMatMulRotX(dst, dst, ax);
}

void zvMatRotZXY(zvMatrix* dst, zvAngle ax, zvAngle ay, zvAngle az) {
  zvMatRotY(dst, ay);
  zvMatMulRotX(dst, dst, ax);
  zvMatMulRotZ(dst, dst, az);
}

void zvMatRotAxis(zvMatrix* dst, float x, float y, float z, zvAngle a) {
  zvVec n = {x, y, z};
  zvVecNormalize(&n, &n);
  float s, c;
  zvSinCos(a, &s, &c);
  const float t = 1.0f - c;
  x = n.x;
  y = n.y;
  z = n.z;
  float r[16] = {};
  r[0] = t * x * x + c;
  r[1] = t * x * y + s * z;
  r[2] = t * x * z - s * y;
  r[4] = t * x * y - s * z;
  r[5] = t * y * y + c;
  r[6] = t * y * z + s * x;
  r[8] = t * x * z + s * y;
  r[9] = t * y * z - s * x;
  r[10] = t * z * z + c;
  r[15] = 1.0f;
  Store(dst, r);
}

void zvMatFromQuat(zvMatrix* dst, const zvQuat* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  float r[16] = {};
  r[0] = w * w + x * x - y * y - z * z;
  r[1] = 2.0f * (x * y + z * w);
  r[2] = 2.0f * (x * z - y * w);
  r[4] = 2.0f * (x * y - z * w);
  r[5] = w * w - x * x + y * y - z * z;
  r[6] = 2.0f * (y * z + x * w);
  r[8] = 2.0f * (x * z + y * w);
  r[9] = 2.0f * (y * z - x * w);
  r[10] = w * w - x * x - y * y + z * z;
  r[15] = 1.0f;
  Store(dst, r);
}

void zvMatPerspective(zvMatrix* dst, zvAngle fov, float aspect, float near, float far) {
  const float half = static_cast<float>(fov >> 1) * kZvAngleToRad;
  const float f = static_cast<float>(1.0 / std::tan(static_cast<double>(half)));
  float r[16] = {};
  r[0] = f / aspect;
  r[5] = f;
  r[10] = -near / (far - near);
  r[11] = -1.0f;
  r[14] = -(near * far) / (far - near);
  Store(dst, r);
}

void zvMatOrtho(zvMatrix* dst, float left, float right, float bottom, float top, float near,
                float far) {
  float r[16] = {};
  r[0] = 2.0f / (right - left);
  r[12] = -(right + left) / (right - left);
  r[5] = 2.0f / (top - bottom);
  r[13] = -(top + bottom) / (top - bottom);
  r[10] = -1.0f / (far - near);
  r[14] = -far / (far - near);
  r[15] = 1.0f;
  Store(dst, r);
}

// Operations ----------------------------------------------------------------------

void zvMatCopy(zvMatrix* dst, const zvMatrix* src) { CopyMat(dst, src); }

namespace {

using zv_detail::Row3One;
using zv_detail::Row3Zero;
using zv_detail::SetColumn;
using zv_detail::V4;
using zv_detail::V4i;

// Lanes (1 2 0 3) and (2 0 1 3). clang knows only __builtin_shufflevector,
// and g++ before 12 only __builtin_shuffle; both give one shuffle instruction.
#if defined(__clang__)
inline V4 Yzx(V4 v) { return __builtin_shufflevector(v, v, 1, 2, 0, 3); }
inline V4 Zxy(V4 v) { return __builtin_shufflevector(v, v, 2, 0, 1, 3); }
#else
inline V4 Yzx(V4 v) { return __builtin_shuffle(v, V4i{1, 2, 0, 3}); }
inline V4 Zxy(V4 v) { return __builtin_shuffle(v, V4i{2, 0, 1, 3}); }
#endif

// (a1 b2 - a2 b1, a2 b0 - a0 b2, a0 b1 - a1 b0) in lanes 0 to 2.
inline V4 Cross(V4 a, V4 b) { return Yzx(a) * Zxy(b) - Zxy(a) * Yzx(b); }

}  // namespace

// The adjugate's rows are the cross products of the 3x3 columns (the same
// products, subtracted in the same order, as the cofactors k0, k1, k2 and
// their twins); each row is divided by det, and the rows are turned back
// into columns. Lane 3 of the crosses (from row 3, never read for the
// result) is dropped by the transposition.
int zvMatInverse(zvMatrix* dst, const zvMatrix* src) {
  using zv_detail::Column;
  const float* m = src->m;
  const V4 c0 = Column(src, 0), c1 = Column(src, 1), c2 = Column(src, 2);
  const V4 a0 = Cross(c1, c2);  // k0 and the rest of adjugate row 0
  const V4 a1 = Cross(c2, c0);  // k1 ...
  const V4 a2 = Cross(c0, c1);  // k2 ...
  const float det = m[0] * a0[0] + m[4] * a1[0] + m[8] * a2[0];
  if (det == 0.0f) {
    std::memset(dst->m, 0, sizeof(dst->m));
    return 0;
  }
  const V4 r0 = a0 / det, r1 = a1 / det, r2 = a2 / det;
  const V4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
#if defined(__clang__)
  const V4 lo01 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);    // r00 r10 r01 r11
  const V4 hi01 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);    // r02 r12 . .
  const V4 lo2 = __builtin_shufflevector(r2, zero, 0, 4, 1, 5);   // r20 0 r21 0
  const V4 hi2 = __builtin_shufflevector(r2, zero, 2, 6, 3, 7);   // r22 0 . 0
  const V4 i0 = __builtin_shufflevector(lo01, lo2, 0, 1, 4, 5);
  const V4 i1 = __builtin_shufflevector(lo01, lo2, 2, 3, 6, 7);
  const V4 i2 = __builtin_shufflevector(hi01, hi2, 0, 1, 4, 5);
#else
  const V4 lo01 = __builtin_shuffle(r0, r1, V4i{0, 4, 1, 5});
  const V4 hi01 = __builtin_shuffle(r0, r1, V4i{2, 6, 3, 7});
  const V4 lo2 = __builtin_shuffle(r2, zero, V4i{0, 4, 1, 5});
  const V4 hi2 = __builtin_shuffle(r2, zero, V4i{2, 6, 3, 7});
  const V4 i0 = __builtin_shuffle(lo01, lo2, V4i{0, 1, 4, 5});
  const V4 i1 = __builtin_shuffle(lo01, lo2, V4i{2, 3, 6, 7});
  const V4 i2 = __builtin_shuffle(hi01, hi2, V4i{0, 1, 4, 5});
#endif
  const V4 t = -(i0 * m[12] + i1 * m[13] + i2 * m[14]);
  SetColumn(dst, 0, i0);
  SetColumn(dst, 1, i1);
  SetColumn(dst, 2, i2);
  SetColumn(dst, 3, Row3One(t));
  return 1;
}

void zvMatInverseRigid(zvMatrix* dst, const zvMatrix* src) {
  const float* m = src->m;
  float r[16];
  r[0] = m[0];
  r[1] = m[4];
  r[2] = m[8];
  r[4] = m[1];
  r[5] = m[5];
  r[6] = m[9];
  r[8] = m[2];
  r[9] = m[6];
  r[10] = m[10];
  r[12] = -(m[0] * m[12] + m[1] * m[13] + m[2] * m[14]);
  r[13] = -(m[4] * m[12] + m[5] * m[13] + m[6] * m[14]);
  r[14] = -(m[8] * m[12] + m[9] * m[13] + m[10] * m[14]);
  SetAffineRow3(r);
  Store(dst, r);
}

void zvMatTransposeRot(zvMatrix* dst, const zvMatrix* src) {
  const float* m = src->m;
  const float r[16] = {m[0], m[4], m[8], 0, m[1], m[5], m[9], 0, m[2], m[6], m[10], 0,
                       0,    0,    0,     1};
  Store(dst, r);
}

void zvMatMulQuat(zvMatrix* dst, const zvMatrix* src, const zvQuat* q) {
  zvMatrix r;
  zvMatFromQuat(&r, q);
  zvMatMultiply(dst, src, &r);
}

void zvMatMulRotX(zvMatrix* dst, const zvMatrix* src, zvAngle a) {
  MulRotAngle(dst, src, kXi, kXj, a);
}
void zvMatMulRotY(zvMatrix* dst, const zvMatrix* src, zvAngle a) {
  MulRotAngle(dst, src, kYi, kYj, a);
}
void zvMatMulRotZ(zvMatrix* dst, const zvMatrix* src, zvAngle a) {
  MulRotAngle(dst, src, kZi, kZj, a);
}

void zvMatMulRotXSC(zvMatrix* dst, const zvMatrix* src, float s, float c) {
  MulRotCols(dst, src, kXi, kXj, s, c);
}
void zvMatMulRotYSC(zvMatrix* dst, const zvMatrix* src, float s, float c) {
  MulRotCols(dst, src, kYi, kYj, s, c);
}
void zvMatMulRotZSC(zvMatrix* dst, const zvMatrix* src, float s, float c) {
  MulRotCols(dst, src, kZi, kZj, s, c);
}

// src x Rz x Ry x Rx etc.: factors post-multiplied from the left, zero
// angles skipped (the first still copies src into dst).
void zvMatMulRotXYZ(zvMatrix* dst, const zvMatrix* src, zvAngle ax, zvAngle ay, zvAngle az) {
  zvMatMulRotZ(dst, src, az);
  zvMatMulRotY(dst, dst, ay);
  zvMatMulRotX(dst, dst, ax);
}

void zvMatMulRotXZY(zvMatrix* dst, const zvMatrix* src, zvAngle ax, zvAngle ay, zvAngle az) {
  zvMatMulRotY(dst, src, ay);
  zvMatMulRotZ(dst, dst, az);
  zvMatMulRotX(dst, dst, ax);
}

void zvMatMulRotZXY(zvMatrix* dst, const zvMatrix* src, zvAngle ax, zvAngle ay, zvAngle az) {
  zvMatMulRotY(dst, src, ay);
  zvMatMulRotX(dst, dst, ax);
  zvMatMulRotZ(dst, dst, az);
}

void zvMatMulRotAxis(zvMatrix* dst, const zvMatrix* src, float x, float y, float z, zvAngle a) {
  zvMatrix r;
  zvMatRotAxis(&r, x, y, z, a);
  zvMatMultiply(dst, src, &r);
}

void zvMatMulScale(zvMatrix* dst, const zvMatrix* src, float sx, float sy, float sz) {
  const float* m = src->m;
  const float s[3] = {sx, sy, sz};
  float* d = dst->m;
  if (dst != src) {
    d[12] = m[12];
    d[13] = m[13];
    d[14] = m[14];
    d[15] = 1.0f;
  }
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) d[c * 4 + r] = m[c * 4 + r] * s[c];
    d[c * 4 + 3] = 0.0f;
  }
}

void zvMatMulTrans(zvMatrix* dst, const zvMatrix* src, float x, float y, float z) {
  const float* m = src->m;
  const float tx = m[0] * x + m[4] * y + m[8] * z + m[12];
  const float ty = m[1] * x + m[5] * y + m[9] * z + m[13];
  const float tz = m[2] * x + m[6] * y + m[10] * z + m[14];
  float* d = dst->m;
  if (dst != src) {
    for (int c = 0; c < 3; ++c) {
      for (int r = 0; r < 3; ++r) d[c * 4 + r] = m[c * 4 + r];
      d[c * 4 + 3] = 0.0f;
    }
  }
  d[12] = tx;
  d[13] = ty;
  d[14] = tz;
  d[15] = 1.0f;
}

void zvMatPreTrans(zvMatrix* dst, float x, float y, float z, const zvMatrix* src) {
  const float* m = src->m;
  float r[16];
  for (int c = 0; c < 4; ++c) {
    const float w = m[c * 4 + 3];
    r[c * 4] = m[c * 4] + x * w;
    r[c * 4 + 1] = m[c * 4 + 1] + y * w;
    r[c * 4 + 2] = m[c * 4 + 2] + z * w;
    r[c * 4 + 3] = w;
  }
  Store(dst, r);
}

void zvMatPreScale(zvMatrix* dst, float sx, float sy, float sz, const zvMatrix* src) {
  const float* m = src->m;
  float r[16];
  for (int c = 0; c < 4; ++c) {
    r[c * 4] = m[c * 4] * sx;
    r[c * 4 + 1] = m[c * 4 + 1] * sy;
    r[c * 4 + 2] = m[c * 4 + 2] * sz;
    r[c * 4 + 3] = m[c * 4 + 3];
  }
  Store(dst, r);
}

void zvMatPreProj(zvMatrix* dst, const zvMatrix* proj, const zvMatrix* src) {
  const float* p = proj->m;
  const float* m = src->m;
  float r[16];
  for (int j = 0; j < 4; ++j) {
    r[4 * j] = p[0] * m[4 * j];
    r[4 * j + 1] = p[5] * m[4 * j + 1];
    r[4 * j + 2] = p[10] * m[4 * j + 2];
    r[4 * j + 3] = p[11] * m[4 * j + 2];
  }
  r[12] += p[12];
  r[13] += p[13];
  r[14] += p[14];
  r[15] += p[15];
  Store(dst, r);
}

void zvMatSetTrans(zvMatrix* m, const zvVec* v) {
  m->m[12] = v->x;
  m->m[13] = v->y;
  m->m[14] = v->z;
}

void zvMatSetTrans4(zvMatrix* m, const zvVec4* v) {
  m->m[12] = v->x;
  m->m[13] = v->y;
  m->m[14] = v->z;
}

void zvMatGetTrans(zvVec* dst, const zvMatrix* m) {
  dst->x = m->m[12];
  dst->y = m->m[13];
  dst->z = m->m[14];
}

void zvMatGetTrans4(zvVec4* dst, const zvMatrix* m) {
  dst->x = m->m[12];
  dst->y = m->m[13];
  dst->z = m->m[14];
}

void zvMatApplyRotXSC(zvMatrix* mat, float s, float c) {
  float* m = mat->m;
  for (int r = 0; r < 3; ++r) {
    const float c1 = m[4 + r], c2 = m[8 + r];
    m[4 + r] = c1 * c + c2 * s;
    m[8 + r] = c2 * c - c1 * s;
  }
}

void zvMatApplyRotYSC(zvMatrix* mat, float s, float c) {
  float* m = mat->m;
  for (int r = 0; r < 3; ++r) {
    const float c0 = m[r], c2 = m[8 + r];
    m[r] = c0 * c - c2 * s;
    m[8 + r] = c2 * c + c0 * s;
  }
}

void zvMatArrayMul(zvMatrix* dst, const zvMatrix* m, const zvMatrix* src, uint32_t n) {
  const zvMatrix left = *m;  // m may be one of dst's elements
  for (uint32_t i = 0; i < n; ++i) {
    if (src)
      zvMatMultiply(&dst[i], &left, &src[i]);
    else
      CopyMat(&dst[i], &left);
  }
}

// Matrix stack --------------------------------------------------------------------

void zvMatStackInit(zvMatStack* st, zvMatrix* buffer, uint32_t capacity) {
  st->capacity = capacity;
  st->base = buffer;
  zvMatStackReset(st);
}

void zvMatStackReset(zvMatStack* st) {
  st->depth = 0;
  st->top = st->base;
  zvMatIdentity(st->top);
}

zvMatrix* zvMatStackGetTop(zvMatStack* st) { return st->top; }

void zvMatStackSetTop(zvMatStack* st, const zvMatrix* m) { CopyMat(st->top, m); }

void zvMatStackPush(zvMatStack* st, const zvMatrix* m) {
  if (st->depth >= st->capacity) return;
  CopyMat(st->top + 1, m ? m : st->top);
  ++st->top;
  ++st->depth;
}

void zvMatStackPop(zvMatStack* st) {
  if (st->depth == 0) return;
  --st->top;
  --st->depth;
}
