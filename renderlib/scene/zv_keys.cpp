// Key search and interpolators.
#include "renderlib/scene/zv_keys.h"

#include <cmath>
#include <cstring>

#include "renderlib/scene/zv_motion.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_quat.h"

namespace {

using zvKeysInline::CompactLerp;
using zvKeysInline::CompactWeight;
using zvKeysInline::Find;
using zvKeysInline::FindCompact;
using zvKeysInline::Last;
using zvKeysInline::Lerp;
using zvKeysInline::W0;

// The cubic Bezier coefficients c1, c2, c3 of one coordinate.
struct Cubic {
  // There is no constant term: the curve is measured from its start point, so At(0) is 0 and
  // At(1), the sum of the three, is the distance to the end point.
  double c1, c2, c3;
  double At(double t) const { return ((c3 * t + c2) * t + c1) * t; }
  double Slope(double t) const { return (3.0 * c3 * t + 2.0 * c2) * t + c1; }
};

// d is the end point relative to the start, a the first handle relative to the start, and b the
// second handle relative to the end, so b is usually negative in time. With d = 10, a = 2, b = -2
// the coefficients are 6, 12 and -8, which add up to 10 again.
inline Cubic BezierCubic(double d, double a, double b) {
  return Cubic{3.0 * a, 3.0 * (d + b - 2.0 * a), 3.0 * a - 3.0 * b - 2.0 * d};
}

// Bezier value on the segment of key lo, double.
template <class Value>
double BezierValue(const zvKeyBezier* keys, uint32_t lo, float frame, Value value) {
  // Reads keys lo and lo + 1, so callers must deal with the last key themselves.
  const zvKeyBezier& k0 = keys[lo];
  const zvKeyBezier& k1 = keys[lo + 1];
  const double y0 = value(k0), y1 = value(k1);
  // The curve is parametric: the frame is first turned into t on the time cubic, then the value
  // cubic is read at that same t.
  const double t = zvSolveBezierT(k0.frame, k0.outFrame, k1.frame, k1.inFrame, frame);
  const Cubic cy = BezierCubic(y1 - y0, k0.outValue, k1.inValue);
  return y0 + cy.At(t);
}

// t runs from 0 to 1 over the segment and the slopes are per frame, hence the factor d. With y0 =
// 0, dy = 5, d = 10 and both slopes 0.5 the higher terms cancel and leave 5t, a straight line.
inline double Hermite(double t, double d, double y0, double dy, double m0, double m1) {
  return y0 + t * (m0 * d + t * (3.0 * dy - (2.0 * m0 + m1) * d + t * ((m0 + m1) * d - 2.0 * dy)));
}

// Blend of the quaternions of keys lo and lo + 1 (lo + 1 < count); q(i)
// gives key i's quaternion, controls (or null) the keys' squad controls.
template <class QuatOf>
void BlendQuats(uint32_t lo, uint32_t count, double f0, double f1, float frame, uint32_t blend, QuatOf q,
                const zvQuat* controls, zvQuat* out) {
  // The frames are subtracted in double, and only the finished weight is narrowed to float.
  const float w = static_cast<float>((static_cast<double>(frame) - f0) / (f1 - f0));
  zvQuat a, b;
  q(lo, &a);
  q(lo + 1, &b);
  if (blend == kZvKeyNlerp) {
    zvQuatLerp(out, &a, &b, w);
  } else if (blend == kZvKeySquad && lo > 0 && static_cast<int64_t>(lo) < static_cast<int64_t>(count) - 2) {
    zvQuat s0, s1;
    // Ready-made controls must hold one entry per key, made from the same keys. Without them both
    // are worked out here, at the cost of fetching two more keys on each call.
    if (controls) {
      s0 = controls[lo];
      s1 = controls[lo + 1];
    } else {
      zvQuat p, n;
      q(lo - 1, &p);
      q(lo + 2, &n);
      // Each control belongs to one key and is made from that key and its two neighbours: s0 from
      // lo - 1, lo, lo + 1 and s1 from lo, lo + 1, lo + 2.
      s0 = zvQuatSquadControlValue(p, a, b);
      s1 = zvQuatSquadControlValue(a, b, n);
    }
    *out = zvQuatSquadValue(a, s0, s1, b, w);
  } else {
    *out = zvQuatSlerpValue(a, b, w);
  }
}

// ctl[i] for every key; q(i) gives key i's quaternion.
template <class QuatOf>
void SquadControls(zvQuat* ctl, uint32_t count, QuatOf q) {
  if (count == 0) return;
  zvQuat prev, cur, next;
  q(0, &cur);
  // The end keys lack a neighbour and get their own quaternion as control. BlendQuats does not
  // read these two, since it uses squad only on inner segments.
  ctl[0] = cur;
  for (uint32_t i = 1; i < count; i++) {
    prev = cur;
    q(i, &cur);
    if (i + 1 == count) {
      ctl[i] = cur;
      break;
    }
    q(i + 1, &next);
    ctl[i] = zvQuatSquadControlValue(prev, cur, next);
  }
}

}  // namespace

// Returns the last key whose frame is not after the given one, or 0 when the frame lies before
// them all. Keys must be sorted by frame; of several with equal frames the last wins. A count of 0
// also returns 0 without reading anything, so the caller must check for empty lists.
uint32_t zvFindKey(const void* keys, uint32_t stride, uint32_t count, float frame) {
  const uint8_t* p = static_cast<const uint8_t*>(keys);
  uint32_t lo = 0, hi = count;
  // Key lo is at or before the frame, or is key 0; key hi is after it, or is the end. With frames
  // 0, 10, 20, 30 and frame 15, mid 2 lowers hi to 2, mid 1 raises lo to 1, and 1 is returned.
  while (hi - lo > 1) {
    const uint32_t mid = (lo + hi) / 2;
    float f;
    // The frame must be the first member of every key type. Copying the bytes lets the key list
    // start at any alignment.
    memcpy(&f, p + static_cast<size_t>(mid) * stride, 4);
    if (frame >= f)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

uint32_t zvFindKeyCompact(const void* keys, uint32_t stride, uint32_t count, float frame) {
  const uint8_t* p = static_cast<const uint8_t*>(keys);
  // Compact keys hold whole frames in 16 bits, so the frame is truncated once and the search
  // compares integers.
  const int16_t fi = zvTruncI16(frame);
  uint32_t lo = 0, hi = count;
  while (hi - lo > 1) {
    const uint32_t mid = (lo + hi) / 2;
    int16_t f;
    memcpy(&f, p + static_cast<size_t>(mid) * stride, 2);
    if (f <= fi)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

// Step -----------------------------------------------------------------------

void zvInterpStepScalar(const zvKeyScalar* keys, uint32_t count, float frame, uint32_t* out) {
  // With no keys the output keeps what the caller had in it, as in the other step functions.
  if (count == 0) return;
  *out = keys[Find(keys, count, frame)].value.u;
}

void zvInterpStepVector(const zvKeyVector* keys, uint32_t count, float frame, uint32_t out[3]) {
  if (count == 0) return;
  const zvKeyVector& k = keys[Find(keys, count, frame)];
  // Copied as raw bits, so the same function serves float and integer values.
  for (int c = 0; c < 3; c++) out[c] = k.value[c].u;
}

void zvInterpStepCompact(const zvKeyCompact* keys, uint32_t count, float frame, int16_t* out) {
  if (count == 0) return;
  *out = keys[FindCompact(keys, count, frame)].angle;
}

void zvInterpStepCompact3(const zvKeyCompact3* keys, uint32_t count, float frame, int16_t out[3]) {
  if (count == 0) return;
  const zvKeyCompact3& k = keys[FindCompact(keys, count, frame)];
  for (int c = 0; c < 3; c++) out[c] = k.angle[c];
}

void zvInterpStepQuat(const zvKeyQuat* keys, uint32_t count, float frame, zvQuat* out) {
  if (count == 0) return;
  *out = keys[Find(keys, count, frame)].q;
}

void zvInterpStepPair(const zvKeyPair* keys, uint32_t count, float frame, uint32_t out[2]) {
  if (count == 0) return;
  const zvKeyPair& k = keys[Find(keys, count, frame)];
  out[0] = k.value[0].u;
  out[1] = k.value[1].u;
}

// Looks up the whole frame, not the exact one, so the value changes only on whole frames. A key at
// 10.5 is not yet in force at 10.9, which is looked up as 10, but it is at 11.
void zvInterpSwitch(const zvKeyScalar* keys, uint32_t count, float frame, uint32_t* out) {
  if (count == 0) return;
  if (count < 2) {
    *out = keys[0].value.u;
    return;
  }
  *out = keys[Find(keys, count, static_cast<float>(zvTruncI16(frame)))].value.u;
}

// Linear ---------------------------------------------------------------------

void zvInterpLinearFloat(const zvKeyScalar* keys, uint32_t count, float frame, float* out) {
  zvKeysInline::LinearFloat(keys, count, frame, out);
}

void zvInterpLinearAngle(const zvKeyScalar* keys, uint32_t count, float frame, zvAngle* out) {
  zvKeysInline::LinearAngle(keys, count, frame, out);
}

void zvInterpLinearU32(const zvKeyScalar* keys, uint32_t count, float frame, uint32_t* out) {
  if (count == 0) return;
  const uint32_t lo = Find(keys, count, frame);
  // The last key has no successor to blend with, so its value is held from there on.
  if (Last(lo, count)) {
    *out = keys[lo].value.u;
    return;
  }
  // The blend goes through a 64-bit integer, so results above 2147483647 survive until the cast to
  // unsigned.
  const zvKeyScalar &k0 = keys[lo], &k1 = keys[lo + 1];
  *out = static_cast<uint32_t>(zvTruncI64(Lerp(k0.value.u, k1.value.u, W0(frame, k0.frame, k1.frame))));
}

void zvInterpLinearVector(const zvKeyVector* keys, uint32_t count, float frame, float out[3]) {
  zvKeysInline::LinearVector(keys, count, frame, out);
}

// Angles blend as plain integers without looking for the shorter way round, so two keys can
// describe more than one full turn.
void zvInterpLinearAngles(const zvKeyVector* keys, uint32_t count, float frame, zvAngle out[3]) {
  if (count == 0) return;
  const uint32_t lo = Find(keys, count, frame);
  if (Last(lo, count)) {
    for (int c = 0; c < 3; c++) out[c] = keys[lo].value[c].i;
    return;
  }
  const zvKeyVector &k0 = keys[lo], &k1 = keys[lo + 1];
  // The three components share their key frames, so one weight serves them all.
  const double w0 = W0(frame, k0.frame, k1.frame);
  for (int c = 0; c < 3; c++) out[c] = zvTruncAngle(Lerp(k0.value[c].i, k1.value[c].i, w0));
}

void zvInterpLinearPair(const zvKeyPair* keys, uint32_t count, float frame, float out[2]) {
  if (count == 0) return;
  const uint32_t lo = Find(keys, count, frame);
  if (Last(lo, count)) {
    out[0] = keys[lo].value[0].f;
    out[1] = keys[lo].value[1].f;
    return;
  }
  const zvKeyPair &k0 = keys[lo], &k1 = keys[lo + 1];
  const double w0 = W0(frame, k0.frame, k1.frame);
  for (int c = 0; c < 2; c++) out[c] = static_cast<float>(Lerp(k0.value[c].f, k1.value[c].f, w0));
}

void zvInterpLinearCompact(const zvKeyCompact* keys, uint32_t count, float frame, int16_t* out) {
  zvKeysInline::LinearCompact(keys, count, frame, out);
}

void zvInterpLinearCompact3(const zvKeyCompact3* keys, uint32_t count, float frame, int16_t out[3]) {
  if (count == 0) return;
  const uint32_t lo = FindCompact(keys, count, frame);
  if (Last(lo, count)) {
    for (int c = 0; c < 3; c++) out[c] = keys[lo].angle[c];
    return;
  }
  const zvKeyCompact3 &k0 = keys[lo], &k1 = keys[lo + 1];
  // Compact keys blend with an integer weight, computed once for the three angles.
  const int64_t w = CompactWeight(frame, k0.frame, k1.frame);
  for (int c = 0; c < 3; c++) out[c] = CompactLerp(k0.angle[c], k1.angle[c], w);
}

// Bezier ---------------------------------------------------------------------

float zvSolveBezierT(float x0, float a, float x3, float b, float frame) {
  const double d = static_cast<double>(x3) - x0;
  const Cubic cx = BezierCubic(d, a, b);
  const double target = static_cast<double>(frame) - x0;
  auto F = [&](double t) { return cx.At(t) - target; };
  // One 65536th of the segment's length, used both as the accepted frame error and as the smallest
  // slope worth dividing by.
  const double tol = d / 65536.0;
  const double eps = 2.3283064365386963e-10;  // 2^-32

  // Exact when the handles lie at thirds of the segment (a = d/3, b = -d/3), because c2 and c3 are
  // then 0; such keys return at the first test.
  const double t0 = target / d;
  const double f0 = F(t0);
  if (f0 * f0 < tol * tol) return static_cast<float>(t0);
  double t;
  if (cx.Slope(t0) < tol) {
    // Too flat for a Newton step, so the search starts from the end on the root's side: 0 if the
    // guess came out late, 1 if early.
    t = f0 >= 0.0 ? 0.0 : 1.0;
  } else {
    const double step = f0 / cx.Slope(t0);
    // The squares are compared, so this means a step smaller than 2^-16 either way.
    if (step * step < eps) return static_cast<float>(t0);
    t = t0 - step;
    // The first step can overshoot the segment when the slope is small, so it is brought back into
    // 0 to 1.
    if (t < 0.0) t = 0.0;
    if (t > 1.0) t = 1.0;
  }
  for (int i = 0; i < 7; i++) {
    const double s = cx.Slope(t);
    // Leaves the loop for the bisection below, which does not need a slope.
    if (s < tol) break;
    const double step = F(t) / s;
    if (step * step < eps) return static_cast<float>(t);
    t -= step;
  }
  // lo is the largest t tried so far that is still too early, and t is always lo + h. For a root
  // at 0.3, t goes 0.5, 0.25, 0.375, 0.3125. After 16 halvings h is 2^-17, which bounds the error
  // as long as time does not run backwards on the curve.
  double lo = 0.0, h = 0.5;
  t = 0.5;
  for (int i = 0; i < 16; i++) {
    if (F(t) < 0.0) lo = t;
    h /= 2.0;
    t = lo + h;
  }
  return static_cast<float>(t);
}

void zvInterpBezierFloat(const zvKeyBezier* keys, uint32_t count, float frame, float* out) {
  if (count == 0) return;
  const uint32_t lo = Find(keys, count, frame);
  // The last key's value is held; BezierValue would read past the list here.
  if (Last(lo, count)) {
    *out = keys[lo].value.f;
    return;
  }
  *out = static_cast<float>(BezierValue(keys, lo, frame, [](const zvKeyBezier& k) { return double(k.value.f); }));
}

// Same path as the float version, but the value is read as an integer and truncated back to an
// angle at the end.
void zvInterpBezierAngle(const zvKeyBezier* keys, uint32_t count, float frame, zvAngle* out) {
  if (count == 0) return;
  const uint32_t lo = Find(keys, count, frame);
  if (Last(lo, count)) {
    *out = keys[lo].value.i;
    return;
  }
  *out = zvTruncAngle(BezierValue(keys, lo, frame, [](const zvKeyBezier& k) { return double(k.value.i); }));
}

// Hermite --------------------------------------------------------------------

void zvInterpHermiteFloat(const zvKeyHermite* keys, uint32_t count, float frame, float* out) {
  if (count == 0) return;
  const uint32_t lo = Find(keys, count, frame);
  if (Last(lo, count)) {
    *out = keys[lo].value.f;
    return;
  }
  const zvKeyHermite &k0 = keys[lo], &k1 = keys[lo + 1];
  // The slopes are per frame, so the segment length is needed for them as well as for t.
  const double d = static_cast<double>(k1.frame) - k0.frame;
  const double t = (static_cast<double>(frame) - k0.frame) / d;
  const double y0 = k0.value.f;
  *out = static_cast<float>(Hermite(t, d, y0, static_cast<double>(k1.value.f) - y0, k0.outSlope, k1.inSlope));
}

void zvInterpHermiteAngle(const zvKeyHermite* keys, uint32_t count, float frame, zvAngle* out) {
  if (count == 0) return;
  const uint32_t lo = Find(keys, count, frame);
  if (Last(lo, count)) {
    *out = keys[lo].value.i;
    return;
  }
  const zvKeyHermite &k0 = keys[lo], &k1 = keys[lo + 1];
  const double d = static_cast<double>(k1.frame) - k0.frame;
  const double t = (static_cast<double>(frame) - k0.frame) / d;
  // Subtracted in 64 bits because two angles of opposite sign can differ by more than 32 bits
  // hold. The difference is not wrapped, so full turns between keys are kept.
  const double dy = static_cast<double>(static_cast<int64_t>(k1.value.i) - k0.value.i);
  *out = zvTruncAngle(Hermite(t, d, k0.value.i, dy, k0.outSlope, k1.inSlope));
}

void zvInterpHermiteCompact(const zvKeyCompactHermite* keys, uint32_t count, float frame, int16_t* out) {
  if (count == 0) return;
  const uint32_t lo = FindCompact(keys, count, frame);
  if (Last(lo, count)) {
    *out = keys[lo].angle;
    return;
  }
  const zvKeyCompactHermite &k0 = keys[lo], &k1 = keys[lo + 1];
  const double d = static_cast<double>(k1.frame - k0.frame);
  const double t = (static_cast<double>(frame) - k0.frame) / d;
  // Wrapped to 16 bits, so the curve takes the shorter way round, unlike zvInterpHermiteAngle.
  // From 32000 to -32000 the plain difference is -64000, which wraps to +1536.
  const double dy = static_cast<int16_t>(static_cast<uint16_t>(k1.angle - k0.angle));
  *out = zvTruncI16(Hermite(t, d, k0.angle, dy, k0.outSlope, k1.inSlope));
}

// Event window -----------------------------------------------------------------

int zvInterpWindow(const zvKeyScalar* keys, uint32_t count, float frame, uint32_t* out) {
  *out = 0;
  // The output is already 0 at this point, so each return of 0 comes with a zero value.
  if (count == 0) return 0;
  const zvKeyScalar& k = keys[Find(keys, count, frame)];
  // A key is reported only up to one frame step after its own frame, the end included. With a last
  // key at 10 and a step of 1, frame 11 still reports it and 11.5 does not. The negated test also
  // turns away a frame that is not a number.
  if (!(frame <= k.frame + zvGetMotionFrameStep())) return 0;
  *out = k.value.u;
  return 1;
}

// Quaternions ------------------------------------------------------------------

void zvQuatFromAngles(zvQuat* dst, zvAngle x, zvAngle y, zvAngle z, uint32_t order) {
  // Only the masked bits count, so order may carry other flags; values without a case of their own
  // mean XYZ.
  switch (order & kZvRotOrderMask) {
    case kZvRotOrderXZY:
      zvQuatRotXZY(dst, x, y, z);
      break;
    case kZvRotOrderZXY:
      zvQuatRotZXY(dst, x, y, z);
      break;
    default:
      zvQuatRotXYZ(dst, x, y, z);
      break;
  }
}

void zvInterpQuat(const zvKeyQuat* keys, uint32_t count, float frame, zvQuat* out, uint32_t blend,
                  const zvQuat* controls) {
  if (count == 0) return;
  const uint32_t lo = Find(keys, count, frame);
  // BlendQuats needs a key after lo, so the last key is answered here.
  if (Last(lo, count)) {
    *out = keys[lo].q;
    return;
  }
  BlendQuats(lo, count, keys[lo].frame, keys[lo + 1].frame, frame, blend,
             [keys](uint32_t i, zvQuat* q) { *q = keys[i].q; }, controls, out);
}

void zvInterpQuatAngles(const zvKeyVector* keys, uint32_t count, float frame, zvQuat* out, uint32_t order,
                        uint32_t blend, const zvQuat* controls) {
  if (count == 0) return;
  // Angles are converted only for the keys a blend asks for: two as a rule, four for squad without
  // ready-made controls.
  auto q = [keys, order](uint32_t i, zvQuat* r) {
    zvQuatFromAngles(r, keys[i].value[0].i, keys[i].value[1].i, keys[i].value[2].i, order);
  };
  const uint32_t lo = Find(keys, count, frame);
  if (Last(lo, count)) {
    q(lo, out);
    return;
  }
  BlendQuats(lo, count, keys[lo].frame, keys[lo + 1].frame, frame, blend, q, controls, out);
}

// As zvInterpQuatAngles, but the key is found by whole frame while the blend weight still uses the
// fractional frame, so motion between keys stays smooth.
void zvInterpQuatCompact(const zvKeyCompact3* keys, uint32_t count, float frame, zvQuat* out, uint32_t order,
                         uint32_t blend, const zvQuat* controls) {
  if (count == 0) return;
  auto q = [keys, order](uint32_t i, zvQuat* r) {
    zvQuatFromAngles(r, keys[i].angle[0], keys[i].angle[1], keys[i].angle[2], order);
  };
  const uint32_t lo = FindCompact(keys, count, frame);
  if (Last(lo, count)) {
    q(lo, out);
    return;
  }
  BlendQuats(lo, count, keys[lo].frame, keys[lo + 1].frame, frame, blend, q, controls, out);
}

// ctl needs room for count entries, indexed like the keys, and can then be handed to zvInterpQuat
// as controls. Make it again whenever a key changes, since each control also depends on the
// neighbouring keys.
void zvSquadControls(zvQuat* ctl, const zvKeyQuat* keys, uint32_t count) {
  SquadControls(ctl, count, [keys](uint32_t i, zvQuat* q) { *q = keys[i].q; });
}

// Use the same order here as in the later zvInterpQuatAngles calls; otherwise the controls belong
// to different rotations than the keys.
void zvSquadControlsAngles(zvQuat* ctl, const zvKeyVector* keys, uint32_t count, uint32_t order) {
  SquadControls(ctl, count, [keys, order](uint32_t i, zvQuat* r) {
    zvQuatFromAngles(r, keys[i].value[0].i, keys[i].value[1].i, keys[i].value[2].i, order);
  });
}

// The controls are full quaternions even though the keys are compact, so the table can be far
// larger than the key list it serves.
void zvSquadControlsCompact(zvQuat* ctl, const zvKeyCompact3* keys, uint32_t count, uint32_t order) {
  SquadControls(ctl, count, [keys, order](uint32_t i, zvQuat* r) {
    zvQuatFromAngles(r, keys[i].angle[0], keys[i].angle[1], keys[i].angle[2], order);
  });
}
