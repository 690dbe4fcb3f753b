// Motion keys: the stored key layouts, the segment search and the
// interpolators that read them.
//
// Keys are little-endian, packed, sorted by frame. Every interpolator is a
// pure function (keys, key count, frame, output): it finds the last key at
// or before the frame by binary search (key 0 when the frame precedes every
// key), holds the last key's value past the end, and otherwise blends key lo
// and key lo + 1 (before the first key the first segment is extended). A
// count of 0 writes nothing. Arithmetic is in double precision; every
// float-to-integer conversion truncates toward zero, and angles and integer
// values keep the low bits of the truncated result (no undefined overflow).
#pragma once
#include <cstdint>
#include <climits>

#include "renderlib/scene/zv_types.h"

// ---------------------------------------------------------------------------
// Key layouts (file format).

union zvKeyValue {
  float f;
  uint32_t u;
  int32_t i;  // full-size angle
};

struct zvKeyScalar {  // step, linear, event and switch keys
  float frame;
  zvKeyValue value;
};
struct zvKeyVector {  // three floats or three full-size angles
  float frame;
  zvKeyValue value[3];
};
struct zvKeyCompact {  // one compact angle
  int16_t frame;
  int16_t angle;
};
struct zvKeyCompact3 {  // three compact angles
  int16_t frame;
  int16_t angle[3];
};
struct zvKeyBezier {
  float frame;
  zvKeyValue value;
  float inFrame, inValue;    // in-handle offsets from this key
  float outFrame, outValue;  // out-handle offsets from this key
};
struct zvKeyHermite {
  float frame;
  zvKeyValue value;
  float inSlope, outSlope;  // value units per frame
};
struct zvKeyCompactHermite {
  int16_t frame;
  int16_t angle;
  float inSlope, outSlope;
};
struct zvKeyQuat {
  float frame;
  zvQuat q;
};
struct zvKeyPair {  // material texture offsets
  float frame;
  zvKeyValue value[2];
};

static_assert(sizeof(zvKeyScalar) == 8 && sizeof(zvKeyVector) == 16, "key layouts");
static_assert(sizeof(zvKeyCompact) == 4 && sizeof(zvKeyCompact3) == 8, "compact key layouts");
static_assert(sizeof(zvKeyBezier) == 24 && sizeof(zvKeyHermite) == 16, "curve key layouts");
static_assert(sizeof(zvKeyCompactHermite) == 12, "compact Hermite key layout");
static_assert(sizeof(zvKeyQuat) == 20 && sizeof(zvKeyPair) == 12, "quaternion and pair key layouts");

// Rotation orders (node flags & 0xF00) of angle keys turned into quaternions.
enum : uint32_t { kZvRotOrderMask = 0xF00, kZvRotOrderXZY = 0x100, kZvRotOrderZXY = 0x400 };

// Float to integer, truncating toward zero; out-of-range values and NaN
// give the lowest value (as the processor's conversion does).
inline int64_t zvTruncI64(double v) {
  if (v > -9223372036854775808.0 && v < 9223372036854775808.0) return static_cast<int64_t>(v);
  return INT64_MIN;
}
// The low 32 and 16 bits of the truncation, for angles.
inline int32_t zvTruncAngle(double v) { return static_cast<int32_t>(static_cast<uint32_t>(zvTruncI64(v))); }
inline int16_t zvTruncI16(double v) { return static_cast<int16_t>(static_cast<uint16_t>(zvTruncI64(v))); }

// Segment search: the last key at or before the frame, 0 before the first.
// Compact keys compare the frame truncated to 16 bits with their i16
// frames. Strides are in bytes; every float-frame layout starts with it.
uint32_t zvFindKey(const void* keys, uint32_t stride, uint32_t count, float frame);
uint32_t zvFindKeyCompact(const void* keys, uint32_t stride, uint32_t count, float frame);

// Step: the value of key lo.
void zvInterpStepScalar(const zvKeyScalar* keys, uint32_t count, float frame, uint32_t* out);
void zvInterpStepVector(const zvKeyVector* keys, uint32_t count, float frame, uint32_t out[3]);
void zvInterpStepCompact(const zvKeyCompact* keys, uint32_t count, float frame, int16_t* out);
void zvInterpStepCompact3(const zvKeyCompact3* keys, uint32_t count, float frame, int16_t out[3]);
void zvInterpStepQuat(const zvKeyQuat* keys, uint32_t count, float frame, zvQuat* out);
void zvInterpStepPair(const zvKeyPair* keys, uint32_t count, float frame, uint32_t out[2]);
// Switch keys: the frame is truncated to a 16-bit integer before the
// search; with fewer than two keys the first key's value.
void zvInterpSwitch(const zvKeyScalar* keys, uint32_t count, float frame, uint32_t* out);

// Linear: y0 w0 + y1 (1 - w0), w0 = (frame - f1) / (f0 - f1).
void zvInterpLinearFloat(const zvKeyScalar* keys, uint32_t count, float frame, float* out);
void zvInterpLinearAngle(const zvKeyScalar* keys, uint32_t count, float frame, zvAngle* out);
void zvInterpLinearU32(const zvKeyScalar* keys, uint32_t count, float frame, uint32_t* out);
void zvInterpLinearVector(const zvKeyVector* keys, uint32_t count, float frame, float out[3]);
void zvInterpLinearAngles(const zvKeyVector* keys, uint32_t count, float frame, zvAngle out[3]);
void zvInterpLinearPair(const zvKeyPair* keys, uint32_t count, float frame, float out[2]);
// Compact angles in 16.16 fixed point, the shorter way round.
void zvInterpLinearCompact(const zvKeyCompact* keys, uint32_t count, float frame, int16_t* out);
void zvInterpLinearCompact3(const zvKeyCompact3* keys, uint32_t count, float frame, int16_t out[3]);

// Cubic Bezier: the curve parameter of a frame on the segment from x0 with
// out-handle frame offset a to x3 with in-handle frame offset b.
float zvSolveBezierT(float x0, float a, float x3, float b, float frame);
void zvInterpBezierFloat(const zvKeyBezier* keys, uint32_t count, float frame, float* out);
void zvInterpBezierAngle(const zvKeyBezier* keys, uint32_t count, float frame, zvAngle* out);

// Cubic Hermite with end tangents m0 D and m1 D.
void zvInterpHermiteFloat(const zvKeyHermite* keys, uint32_t count, float frame, float* out);
void zvInterpHermiteAngle(const zvKeyHermite* keys, uint32_t count, float frame, zvAngle* out);
void zvInterpHermiteCompact(const zvKeyCompactHermite* keys, uint32_t count, float frame, int16_t* out);

// Event window: key lo's value while frame <= its frame + the motion frame
// step (returns 1), else 0 with *out = 0.
int zvInterpWindow(const zvKeyScalar* keys, uint32_t count, float frame, uint32_t* out);

// Rotation keys blended as quaternions: 512 nlerp, 1024 slerp, 2048 squad
// (squad on inner segments, slerp on the first and last). Angle keys are
// turned into quaternions by the rotation order. Squad reads its control
// points from controls when given (one per key, from zvSquadControls* for
// the same keys and order), else computes them from the keys: the same bits
// either way.
enum : uint32_t { kZvKeyNlerp = 512, kZvKeySlerp = 1024, kZvKeySquad = 2048 };
void zvInterpQuat(const zvKeyQuat* keys, uint32_t count, float frame, zvQuat* out, uint32_t blend,
                  const zvQuat* controls = nullptr);
void zvInterpQuatAngles(const zvKeyVector* keys, uint32_t count, float frame, zvQuat* out, uint32_t order,
                        uint32_t blend, const zvQuat* controls = nullptr);
void zvInterpQuatCompact(const zvKeyCompact3* keys, uint32_t count, float frame, zvQuat* out, uint32_t order,
                         uint32_t blend, const zvQuat* controls = nullptr);
// The squad control point of every key: ctl[i] = zvQuatSquadControl(q[i-1],
// q[i], q[i+1]) for the inner keys, and the key's own quaternion at the two
// ends (never read). They depend only on the keys (and the rotation order),
// so the motion reader computes them once.
void zvSquadControls(zvQuat* ctl, const zvKeyQuat* keys, uint32_t count);
void zvSquadControlsAngles(zvQuat* ctl, const zvKeyVector* keys, uint32_t count, uint32_t order);
void zvSquadControlsCompact(zvQuat* ctl, const zvKeyCompact3* keys, uint32_t count, uint32_t order);
// The quaternion of three angles in a rotation order.
void zvQuatFromAngles(zvQuat* dst, zvAngle x, zvAngle y, zvAngle z, uint32_t order);

// ---------------------------------------------------------------------------
// The search and the linear blends of scalar keys as inline code, for the
// samplers' inner loops; the functions above are built from them.
namespace zvKeysInline {

// Last key at or before the frame (float frames). The halves are chosen
// without a branch: the frames of successive calls are unrelated, so a
// branch would be mispredicted half the time.
template <class K>
inline uint32_t Find(const K* keys, uint32_t count, float frame) {
  uint32_t lo = 0, hi = count;
  while (hi - lo > 1) {
    const uint32_t mid = (lo + hi) / 2;
    const bool at = frame >= keys[mid].frame;
    lo = at ? mid : lo;
    hi = at ? hi : mid;
  }
  return lo;
}

// The same on i16 frames, against the frame truncated to 16 bits.
template <class K>
inline uint32_t FindCompact(const K* keys, uint32_t count, float frame) {
  const int16_t f = zvTruncI16(frame);
  uint32_t lo = 0, hi = count;
  while (hi - lo > 1) {
    const uint32_t mid = (lo + hi) / 2;
    const bool at = keys[mid].frame <= f;
    lo = at ? mid : lo;
    hi = at ? hi : mid;
  }
  return lo;
}

inline bool Last(uint32_t lo, uint32_t count) {
  return static_cast<int64_t>(lo) >= static_cast<int64_t>(count) - 1;
}

// Weight of key lo on the segment (lo, lo + 1).
inline double W0(double frame, double f0, double f1) { return (frame - f1) / (f0 - f1); }

inline double Lerp(double y0, double y1, double w0) { return y0 * w0 + y1 * (1.0 - w0); }

// The 16.16 fixed-point blend of two compact angles: d = y0 - y1 the short
// way, y1 + (d w) >> 16 with a 64-bit product, kept to 16 bits. The product
// wraps: a weight far outside the segment (or from a NaN frame) must not
// overflow.
inline int16_t CompactLerp(int16_t y0, int16_t y1, int64_t w) {
  const int64_t d = static_cast<int16_t>(static_cast<uint16_t>(y0 - y1));
  const int64_t p = static_cast<int64_t>(static_cast<uint64_t>(d) * static_cast<uint64_t>(w));
  const int64_t r = static_cast<int64_t>(y1) + (p >> 16);
  return static_cast<int16_t>(static_cast<uint16_t>(r));
}

inline int64_t CompactWeight(float frame, int16_t f0, int16_t f1) {
  return zvTruncI64((static_cast<double>(frame) - f1) * 65536.0 / (static_cast<double>(f0) - f1));
}

template <class K>
inline void LinearFloat(const K* keys, uint32_t count, float frame, float* out) {
  if (count == 0) return;
  const uint32_t lo = Find(keys, count, frame);
  if (Last(lo, count)) {
    *out = keys[lo].value.f;
    return;
  }
  const K &k0 = keys[lo], &k1 = keys[lo + 1];
  *out = static_cast<float>(Lerp(k0.value.f, k1.value.f, W0(frame, k0.frame, k1.frame)));
}

inline void LinearVector(const zvKeyVector* keys, uint32_t count, float frame, float out[3]) {
  if (count == 0) return;
  const uint32_t lo = Find(keys, count, frame);
  if (Last(lo, count)) {
    for (int c = 0; c < 3; c++) out[c] = keys[lo].value[c].f;
    return;
  }
  const zvKeyVector &k0 = keys[lo], &k1 = keys[lo + 1];
  const double w0 = W0(frame, k0.frame, k1.frame);
  for (int c = 0; c < 3; c++) out[c] = static_cast<float>(Lerp(k0.value[c].f, k1.value[c].f, w0));
}

inline void LinearAngle(const zvKeyScalar* keys, uint32_t count, float frame, zvAngle* out) {
  if (count == 0) return;
  const uint32_t lo = Find(keys, count, frame);
  if (Last(lo, count)) {
    *out = keys[lo].value.i;
    return;
  }
  const zvKeyScalar &k0 = keys[lo], &k1 = keys[lo + 1];
  *out = zvTruncAngle(Lerp(k0.value.i, k1.value.i, W0(frame, k0.frame, k1.frame)));
}

inline void LinearCompact(const zvKeyCompact* keys, uint32_t count, float frame, int16_t* out) {
  if (count == 0) return;
  const uint32_t lo = FindCompact(keys, count, frame);
  if (Last(lo, count)) {
    *out = keys[lo].angle;
    return;
  }
  const zvKeyCompact &k0 = keys[lo], &k1 = keys[lo + 1];
  *out = CompactLerp(k0.angle, k1.angle, CompactWeight(frame, k0.frame, k1.frame));
}

}  // namespace zvKeysInline
