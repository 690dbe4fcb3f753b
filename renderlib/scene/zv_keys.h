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
int64_t zvTruncI64(double v);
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
// turned into quaternions by the rotation order.
enum : uint32_t { kZvKeyNlerp = 512, kZvKeySlerp = 1024, kZvKeySquad = 2048 };
void zvInterpQuat(const zvKeyQuat* keys, uint32_t count, float frame, zvQuat* out, uint32_t blend);
void zvInterpQuatAngles(const zvKeyVector* keys, uint32_t count, float frame, zvQuat* out, uint32_t order,
                        uint32_t blend);
void zvInterpQuatCompact(const zvKeyCompact3* keys, uint32_t count, float frame, zvQuat* out, uint32_t order,
                         uint32_t blend);
// The quaternion of three angles in a rotation order.
void zvQuatFromAngles(zvQuat* dst, zvAngle x, zvAngle y, zvAngle z, uint32_t order);
