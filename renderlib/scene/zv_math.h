// Vector, matrix and binary-angle math of the rendering library.
//
// Every operation takes its destination first; the destination may be the
// same object as any input (all inputs are read before it is written).
// Nothing allocates, nothing keeps state, nothing reports errors: normalise
// and inverse write zeros and return 0 on an exactly zero length or
// determinant. Matrices are column-major with column vectors (see
// zv_types.h); A x B applies B first. zvMatMul... post-multiply (the new
// transform acts in the matrix's local space), zvMatPre... pre-multiply.
// Affine operations read rows 0 to 2 of their matrix inputs and write row 3
// as 0, 0, 0, 1.
//
// Quaternion operations are in zv_quat.h.
#pragma once
#include <cmath>
#include <cstdint>

#include "renderlib/scene/zv_types.h"

// Exact results (0, 1, -1, truncations) are behaviour: IEEE arithmetic only.
#if defined(__FAST_MATH__)
#error "the math library must not be built with -ffast-math"
#endif

// One binary-angle unit in radians, and radians to units.
constexpr float kZvAngleToRad = 9.58738e-5f;
constexpr float kZvRadToAngle = 10430.378f;

// Scalars and angles -------------------------------------------------------
// Defined at the end of this file: the pose and key code calls them per
// channel, so they are inline.

inline float zvSin(zvAngle a);                        // octant polynomials
inline float zvCos(zvAngle a);                        // zvSin(a + 0x4000)
inline void zvSinCos(zvAngle a, float* s, float* c);  // both; a = 0 gives 0 and 1
inline float zvSqrt(float x);                         // -sqrt(-x) for x < 0
inline float zvRsqrt(float x);                        // 1 / sqrt(x); 0 gives inf
// A float count of angle units (radians x kZvRadToAngle) to a binary angle,
// truncated toward zero. Beyond the 32-bit range the low 16 bits (the ones
// that count) are those of the truncated value; infinities and NaN give 0.
inline zvAngle zvAngleFromUnits(float units);

// Vectors ------------------------------------------------------------------
// zvVec4 operations read and write x, y, z only and leave w unchanged
// (zvVec4Copy copies all four words).

void zvVecAdd(zvVec* dst, const zvVec* a, const zvVec* b);
void zvVecSub(zvVec* dst, const zvVec* a, const zvVec* b);
void zvVecScale(zvVec* dst, const zvVec* v, float s);
void zvVecAddScaled(zvVec* dst, const zvVec* a, const zvVec* b, float s);  // a + b s
void zvVecCross(zvVec* dst, const zvVec* a, const zvVec* b);
void zvVecCopy(zvVec* dst, const zvVec* src);
float zvVecDot(const zvVec* a, const zvVec* b);
float zvVecLength(const zvVec* v);
float zvVecLengthSq(const zvVec* v);
float zvVecDistance(const zvVec* a, const zvVec* b);
float zvVecDistanceSq(const zvVec* a, const zvVec* b);
int zvVecNormalize(zvVec* dst, const zvVec* v);  // 0 and zeros for length 0
// M (v, 1) without a w divide, and the 3x3 part times v.
inline void zvVecTransformPoint(zvVec* dst, const zvMatrix* m, const zvVec* v);
inline void zvVecTransformDir(zvVec* dst, const zvMatrix* m, const zvVec* v);

void zvVec4Add(zvVec4* dst, const zvVec4* a, const zvVec4* b);
void zvVec4Sub(zvVec4* dst, const zvVec4* a, const zvVec4* b);
void zvVec4Scale(zvVec4* dst, const zvVec4* v, float s);
void zvVec4AddScaled(zvVec4* dst, const zvVec4* a, const zvVec4* b, float s);
void zvVec4Cross(zvVec4* dst, const zvVec4* a, const zvVec4* b);
void zvVec4Copy(zvVec4* dst, const zvVec4* src);  // all four words
void zvVec4Set(zvVec4* dst, float x, float y, float z);
float zvVec4Dot(const zvVec4* a, const zvVec4* b);
float zvVec4Length(const zvVec4* v);
float zvVec4LengthSq(const zvVec4* v);
float zvVec4Distance(const zvVec4* a, const zvVec4* b);
float zvVec4DistanceSq(const zvVec4* a, const zvVec4* b);
int zvVec4Normalize(zvVec4* dst, const zvVec4* v);
void zvVec4TransformPoint(zvVec4* dst, const zvMatrix* m, const zvVec4* v);
void zvVec4TransformDir(zvVec4* dst, const zvMatrix* m, const zvVec4* v);

// Matrix builders (all 16 elements written) ---------------------------------

zvMatrix* zvMatIdentity(zvMatrix* dst);
void zvMatTrans(zvMatrix* dst, float x, float y, float z);
zvMatrix* zvMatScale(zvMatrix* dst, float sx, float sy, float sz);
void zvMatRotX(zvMatrix* dst, zvAngle a);
void zvMatRotY(zvMatrix* dst, zvAngle a);
void zvMatRotZ(zvMatrix* dst, zvAngle a);
void zvMatRotXSC(zvMatrix* dst, float s, float c);
void zvMatRotYSC(zvMatrix* dst, float s, float c);
void zvMatRotZSC(zvMatrix* dst, float s, float c);
void zvMatRotXYZ(zvMatrix* dst, zvAngle ax, zvAngle ay, zvAngle az);  // Rz Ry Rx
void zvMatRotXZY(zvMatrix* dst, zvAngle ax, zvAngle ay, zvAngle az);  // Ry Rz Rx
void zvMatRotZXY(zvMatrix* dst, zvAngle ax, zvAngle ay, zvAngle az);  // Ry Rx Rz
void zvMatRotAxis(zvMatrix* dst, float x, float y, float z, zvAngle a);
void zvMatFromQuat(zvMatrix* dst, const zvQuat* q);  // q not normalised
// Depth -near maps to -1, depth -far to 0.
void zvMatPerspective(zvMatrix* dst, zvAngle fov, float aspect, float near, float far);
void zvMatOrtho(zvMatrix* dst, float left, float right, float bottom, float top, float near,
                float far);

// Matrix operations --------------------------------------------------------

void zvMatCopy(zvMatrix* dst, const zvMatrix* src);
inline void zvMatMultiply(zvMatrix* dst, const zvMatrix* a, const zvMatrix* b);  // affine a x b
int zvMatInverse(zvMatrix* dst, const zvMatrix* src);  // affine; 0 and zeros for det 0
void zvMatInverseRigid(zvMatrix* dst, const zvMatrix* src);  // orthonormal 3x3 only
void zvMatTransposeRot(zvMatrix* dst, const zvMatrix* src);
void zvMatMulQuat(zvMatrix* dst, const zvMatrix* src, const zvQuat* q);
// src x R(a). An angle of 0 copies src (or leaves dst == src untouched);
// with dst == src the untouched column, translation and row 3 stay.
void zvMatMulRotX(zvMatrix* dst, const zvMatrix* src, zvAngle a);
void zvMatMulRotY(zvMatrix* dst, const zvMatrix* src, zvAngle a);
void zvMatMulRotZ(zvMatrix* dst, const zvMatrix* src, zvAngle a);
void zvMatMulRotXSC(zvMatrix* dst, const zvMatrix* src, float s, float c);
void zvMatMulRotYSC(zvMatrix* dst, const zvMatrix* src, float s, float c);
void zvMatMulRotZSC(zvMatrix* dst, const zvMatrix* src, float s, float c);
void zvMatMulRotXYZ(zvMatrix* dst, const zvMatrix* src, zvAngle ax, zvAngle ay, zvAngle az);
void zvMatMulRotXZY(zvMatrix* dst, const zvMatrix* src, zvAngle ax, zvAngle ay, zvAngle az);
void zvMatMulRotZXY(zvMatrix* dst, const zvMatrix* src, zvAngle ax, zvAngle ay, zvAngle az);
void zvMatMulRotAxis(zvMatrix* dst, const zvMatrix* src, float x, float y, float z, zvAngle a);
void zvMatMulScale(zvMatrix* dst, const zvMatrix* src, float sx, float sy, float sz);
void zvMatMulTrans(zvMatrix* dst, const zvMatrix* src, float x, float y, float z);
void zvMatPreTrans(zvMatrix* dst, float x, float y, float z, const zvMatrix* m);  // T x M
void zvMatPreScale(zvMatrix* dst, float sx, float sy, float sz, const zvMatrix* m);
// P x M for a symmetric projection P (reads m0, m5, m10, m11, m12..m15) and
// an affine M.
void zvMatPreProj(zvMatrix* dst, const zvMatrix* p, const zvMatrix* m);
void zvMatSetTrans(zvMatrix* m, const zvVec* v);
void zvMatSetTrans4(zvMatrix* m, const zvVec4* v);
void zvMatGetTrans(zvVec* dst, const zvMatrix* m);
void zvMatGetTrans4(zvVec4* dst, const zvMatrix* m);
// In place m = m x Rx / m x Ry, the affected 3x3 columns only.
void zvMatApplyRotXSC(zvMatrix* m, float s, float c);
void zvMatApplyRotYSC(zvMatrix* m, float s, float c);

// dst[i] = m x src[i] (affine) for n matrices, or dst[i] = m when src is
// null. dst may be src, and m may lie in either array.
void zvMatArrayMul(zvMatrix* dst, const zvMatrix* m, const zvMatrix* src, uint32_t n);

// Matrix stack ---------------------------------------------------------------
// The caller's buffer holds capacity + 1 matrices: the base at depth 0 and
// one per push. A push at full depth and a pop at depth 0 are ignored.

struct zvMatStack {
  uint32_t capacity;
  uint32_t depth;
  zvMatrix* base;
  zvMatrix* top;
};

void zvMatStackInit(zvMatStack* st, zvMatrix* buffer, uint32_t capacity);
void zvMatStackReset(zvMatStack* st);
zvMatrix* zvMatStackGetTop(zvMatStack* st);
void zvMatStackSetTop(zvMatStack* st, const zvMatrix* m);
void zvMatStackPush(zvMatStack* st, const zvMatrix* m);  // null: copy of the top
void zvMatStackPop(zvMatStack* st);

// The per-vertex transforms and the matrix product are defined here so that
// loops over vertex and node arrays inline them. They work a matrix column
// at a time in four-lane vectors (GCC vector extensions); lane r does
// exactly the scalar operations of row r, in the same order.

namespace zv_detail {
typedef float V4 __attribute__((vector_size(16)));
typedef int32_t V4i __attribute__((vector_size(16)));

// Column c of m, read through the matrix type (so that the compiler can
// tell it apart from vector stores and keep it in registers across a loop).
inline V4 Column(const zvMatrix* m, int c) {
  return V4{m->m[c * 4], m->m[c * 4 + 1], m->m[c * 4 + 2], m->m[c * 4 + 3]};
}

inline void SetColumn(zvMatrix* m, int c, V4 v) {
  m->m[c * 4] = v[0];
  m->m[c * 4 + 1] = v[1];
  m->m[c * 4 + 2] = v[2];
  m->m[c * 4 + 3] = v[3];
}

// Lane 3 (row 3) set to 0, or to 1.
inline V4 Row3Zero(V4 v) {
  const V4i keep = {-1, -1, -1, 0};
  return reinterpret_cast<V4>(reinterpret_cast<V4i>(v) & keep);
}

inline V4 Row3One(V4 v) {
  const V4i one = {0, 0, 0, 0x3F800000};
  return reinterpret_cast<V4>(reinterpret_cast<V4i>(Row3Zero(v)) | one);
}
}  // namespace zv_detail

inline void zvVecTransformPoint(zvVec* dst, const zvMatrix* mat, const zvVec* v) {
  using namespace zv_detail;
  const V4 r = Column(mat, 0) * v->x + Column(mat, 1) * v->y + Column(mat, 2) * v->z +
               Column(mat, 3);
  dst->x = r[0];
  dst->y = r[1];
  dst->z = r[2];
}

inline void zvVecTransformDir(zvVec* dst, const zvMatrix* mat, const zvVec* v) {
  using namespace zv_detail;
  const V4 r = Column(mat, 0) * v->x + Column(mat, 1) * v->y + Column(mat, 2) * v->z;
  dst->x = r[0];
  dst->y = r[1];
  dst->z = r[2];
}

// dst(r, c) = A(r,0) B(0,c) + A(r,1) B(1,c) + A(r,2) B(2,c), plus A(r,3) in
// column 3; row 3 becomes 0, 0, 0, 1. All of a and b is read first.
inline void zvMatMultiply(zvMatrix* dst, const zvMatrix* a, const zvMatrix* b) {
  using namespace zv_detail;
  const V4 a0 = Column(a, 0), a1 = Column(a, 1), a2 = Column(a, 2), a3 = Column(a, 3);
  const float* m = b->m;
  const V4 r0 = a0 * m[0] + a1 * m[1] + a2 * m[2];
  const V4 r1 = a0 * m[4] + a1 * m[5] + a2 * m[6];
  const V4 r2 = a0 * m[8] + a1 * m[9] + a2 * m[10];
  const V4 r3 = a0 * m[12] + a1 * m[13] + a2 * m[14] + a3;
  SetColumn(dst, 0, Row3Zero(r0));
  SetColumn(dst, 1, Row3Zero(r1));
  SetColumn(dst, 2, Row3Zero(r2));
  SetColumn(dst, 3, Row3One(r3));
}

// Scalars and angles ---------------------------------------------------------

namespace zv_detail {
// r - r^3/6 + r^5/120 and 1 - r^2/2 + r^4/24 - r^6/720, for |r| <= pi/4.
inline float PolySin(float r) {
  const float r2 = r * r;
  return r * (1.0f + r2 * (-0.16666667f - r2 * (-0.008333334f)));
}

inline float PolyCos(float r) {
  const float r2 = r * r;
  return 1.0f + r2 * (-0.5f + r2 * (0.041666668f + r2 * (-0.0013888889f)));
}

inline float UnitsToRad(int32_t x) { return static_cast<float>(x) * kZvAngleToRad; }
}  // namespace zv_detail

inline float zvSin(zvAngle angle) {
  using namespace zv_detail;
  const int32_t a = angle & 0xFFFF;
  switch (a & 0xE000) {
    case 0x0000:
      return PolySin(UnitsToRad(a));
    case 0x2000:
    case 0x4000:
      return PolyCos(UnitsToRad(a - 0x4000));
    case 0x6000:
    case 0x8000:
      return -PolySin(UnitsToRad(a - 0x8000));
    case 0xA000:
    case 0xC000:
      return -PolyCos(UnitsToRad(a - 0xC000));
    default:
      return PolySin(UnitsToRad(a - 0x10000));
  }
}

inline float zvCos(zvAngle a) { return zvSin(a + 0x4000); }

// The octant picks the reduced angle and which polynomial (and sign) gives
// the sine and the cosine.
inline void zvSinCos(zvAngle angle, float* s, float* c) {
  using namespace zv_detail;
  const int32_t a = angle & 0xFFFF;
  switch (a & 0xE000) {
    case 0x0000: {
      const float r = UnitsToRad(a);
      *s = PolySin(r);
      *c = PolyCos(r);
      return;
    }
    case 0x2000:
    case 0x4000: {
      const float r = UnitsToRad(a - 0x4000);
      *s = PolyCos(r);
      *c = -PolySin(r);
      return;
    }
    case 0x6000:
    case 0x8000: {
      const float r = UnitsToRad(a - 0x8000);
      *s = -PolySin(r);
      *c = -PolyCos(r);
      return;
    }
    case 0xA000:
    case 0xC000: {
      const float r = UnitsToRad(a - 0xC000);
      *s = -PolyCos(r);
      *c = PolySin(r);
      return;
    }
    default: {
      const float r = UnitsToRad(a - 0x10000);
      *s = PolySin(r);
      *c = PolyCos(r);
      return;
    }
  }
}

inline float zvSqrt(float x) { return x < 0.0f ? -std::sqrt(-x) : std::sqrt(x); }

inline float zvRsqrt(float x) { return 1.0f / std::sqrt(x); }

inline zvAngle zvAngleFromUnits(float units) {
  if (units > -2147483648.0f && units < 2147483648.0f) return static_cast<zvAngle>(units);
  // Past 2^31 every float is a whole multiple of 256, so the remainder
  // modulo 65536 is exact; the comparison fails for infinities and NaN.
  if (!(std::fabs(units) <= 3.40282347e38f)) return 0;
  return static_cast<zvAngle>(std::fmod(units, 65536.0f));
}
