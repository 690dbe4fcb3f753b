// Bit-exact record of the motion samplers. Every output of the pose
// samplers, the node track scan, the track evaluators, the matrix path's
// node motion, the frame wrap and the key interpolators is hashed (FNV-1a
// over the exact bytes, pose records whole, so the never-written fourth
// words count too) over many frames, and compared with the hash recorded
// from the sampler as it was before any speed work. A single changed bit in
// any result fails its case; the failure prints the new hash.
//
// Inputs: the demo chain and box motions (frozen copies, so that the record
// does not move with the demo data), and generated motions that hold every
// channel and key format pairing, switched-off and unpaired tracks, every
// track play mode, narrow active windows, several tracks per node, tracks
// of nodes below and beyond the object, nodes of every rest and rotation
// order flag, and every motion play mode. Frames run from well before the
// first key to well past the last one, plus every key, window and range
// boundary and NaN and infinities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "renderlib/scene/zv_pose.h"
#include "renderlib/scene/zv_quat.h"
#include "tests/scene/motion_test_util.h"
#include "tools/lib/object_writer.h"

namespace {

// NaN outputs hash as one value: their sign and payload depend on how the
// compiler orders the operations (they differ between the plain and the
// sanitizer build), not on the sampler.
struct Hash {
  // The start value and the multiplier in Bytes are the 64-bit FNV-1a offset basis and prime.
  // Changing either one invalidates the recorded digests.
  uint64_t h = 14695981039346656037ull;
  // The other methods end up here. No lengths or separators are mixed in, so the digest depends on
  // the plain byte sequence: the order of the Put calls and the width of each value are part of
  // the record.
  void Bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; i++) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  // Works on bit patterns, so -0.0 and 0.0 hash differently although they compare equal. NaN is
  // the one value that is replaced before hashing.
  void Floats(const float* p, size_t n) {
    for (size_t i = 0; i < n; i++) {
      uint32_t u;
      memcpy(&u, &p[i], 4);
      if (std::isnan(p[i])) u = 0x7FC00000u;
      Bytes(&u, 4);
    }
  }
  // Takes integers and arrays of integers. A float or float array picks the overloads below, and a
  // struct without its own overload stops at the assertion instead of having its padding hashed.
  template <class T>
  void Put(const T& v) {
    static_assert(std::is_integral<std::remove_all_extents_t<T>>::value, "floats go through Floats");
    Bytes(&v, sizeof v);
  }
  void Put(float f) { Floats(&f, 1); }
  template <size_t N>
  void Put(const float (&a)[N]) {
    Floats(a, N);
  }
  // Reads four floats starting at x, so it relies on the quaternion's components lying next to
  // each other in memory.
  void Put(const zvQuat& q) { Floats(&q.x, 4); }
  void Put(const zvMatrix& m) { Floats(m.m, 16); }
  // Treats n records as one run of 12 * n floats, which takes in the words between the named
  // fields. The size assertion keeps that arithmetic valid if the record ever changes.
  void Poses(const zvPoseNode* p, size_t n) {
    static_assert(sizeof(zvPoseNode) == 12 * sizeof(float), "pose record of floats");
    Floats(&p->translation.x, 12 * n);
  }
  void Put(const zvPoseNode& p) { Poses(&p, 1); }
};

// xorshift32: the same numbers on every build.
struct Rng {
  uint32_t s;
  // Zero is a fixed point of xorshift: shifts and xors of 0 give 0 for ever. A zero seed is
  // therefore replaced by 1.
  explicit Rng(uint32_t seed) : s(seed ? seed : 1) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // Keeps the top 24 bits, which a float holds exactly, and scales them by 2^-24. The result lies
  // in [0, 1); the largest is 16777215 / 16777216.
  float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
  float Range(float a, float b) { return a + (b - a) * Unit(); }
  // Both ends are included: Int(2, 7) is 2 plus a remainder of 0 to 5. b must not be below a, and
  // with b == a - 1 the remainder would divide by zero. A draw is used up even when a == b.
  int32_t Int(int32_t a, int32_t b) { return a + static_cast<int32_t>(Next() % static_cast<uint32_t>(b - a + 1)); }
  bool OneIn(uint32_t n) { return Next() % n == 0; }
};

// The object of a node table (only the nodes are read by the samplers).
struct Obj {
  // obj.nodes points into this vector's buffer. Moving an Obj keeps the buffer and so the pointer,
  // but a copy would still point at the nodes of its source.
  std::vector<zvNode> nodes;
  zvObject obj;
  explicit Obj(std::vector<zvNode> n) : nodes(std::move(n)) {
    // Clears the whole object first, so that the fields not set here are zero or null rather than
    // stack garbage.
    memset(&obj, 0, sizeof obj);
    obj.nodeCount = static_cast<int32_t>(nodes.size());
    obj.nodes = nodes.data();
  }
};

// ---------------------------------------------------------------------------
// Fixtures: the demo chain and box as they are recorded.

Obj ChainObject() {
  // ChainMotion addresses these nodes by their position: 0 carries the bob, 1 the two arm tracks
  // and 2 the hand.
  return Obj({NodeDesc(kZvNoNode, 1, kZvNoNode, 0, 0, 0), NodeDesc(0, 2, kZvNoNode, 0, 0, 0, 0),
              NodeDesc(1, kZvNoNode, kZvNoNode, 1, 0, 0, 1)});
}

// The four tracks use a different key layout each (float, full-size word, compact, quaternion),
// and node 1 has two of them. Tracks are pushed in node order. The first and last key of each
// track are equal, so the loop closes without a jump.
MotionDesc ChainMotion() {
  MotionDesc m;
  m.flags = kZvMotionNode | kZvPlayLoop;
  m.start = 0;
  m.end = 60;
  MotionTrackDesc bob = TrackDesc(kZvChanTransY, kZvKeyLinear, 0, 0, 60);
  SetKeys(bob, FloatKeys({{0, 0.0f}, {30, 0.25f}, {60, 0.0f}}));
  m.tracks.push_back(bob);
  MotionTrackDesc armZ = TrackDesc(kZvChanRotZ, kZvKeyLinear, 1, 0, 60);
  SetKeys(armZ, WordKeys({{0, 0}, {30, 0x1000}, {60, 0}}));
  m.tracks.push_back(armZ);
  // The compact flag in word0 and the zvKeyCompact type of the keys belong together: the flag
  // tells the reader that frame and angle are 16 bits each. Changing one without the other makes
  // the key bytes be read wrongly.
  MotionTrackDesc armY = TrackDesc(kZvChanRotY | kZvValueCompact, kZvKeyLinear, 1, 0, 60);
  SetKeys(armY, std::vector<zvKeyCompact>{{0, 0}, {15, 0x0800}, {45, -0x0800}, {60, 0}});
  m.tracks.push_back(armY);
  std::vector<zvKeyQuat> bend(4);
  const zvAngle bendZ[4] = {0, 0x1555, -0x0E39, 0};
  for (int k = 0; k < 4; k++) {
    // Gives frames 0, 20, 40 and 60, the last one on the end of the motion.
    bend[k].frame = 20.0f * k;
    // The keys are computed here by the library, not stored as numbers. A changed bit in
    // zvQuatRotXYZ therefore changes the input of the chain case and fails it even if the samplers
    // are untouched.
    zvQuatRotXYZ(&bend[k].q, 0, 0, bendZ[k]);
  }
  MotionTrackDesc hand = TrackDesc(kZvChanRotQuat, kZvKeySquad, 2, 0, 60);
  SetKeys(hand, bend);
  m.tracks.push_back(hand);
  return m;
}

Obj BoxObject() { return Obj({NodeDesc(kZvNoNode, kZvNoNode, kZvNoNode, 0, 0, 0, -1, 0x8)}); }

MotionDesc BoxMotion() {
  MotionDesc m;
  m.flags = kZvMotionNode | kZvPlayLoop;
  m.start = 0;
  m.end = 120;
  MotionTrackDesc bob = TrackDesc(kZvChanTransY, kZvKeyHermite, 0, 0, 120);
  // Both slopes are zero at all three keys, so the curve is flat where it passes through them.
  SetKeys(bob, std::vector<zvKeyHermite>{{0, {0.0f}, 0, 0}, {60, {0.1f}, 0, 0}, {120, {0.0f}, 0, 0}});
  m.tracks.push_back(bob);
  MotionTrackDesc spin = TrackDesc(kZvChanRotY, kZvKeyLinear, 0, 0, 120);
  // 0x10000 does not fit in an int16_t, so this track needs full-size word keys and could not be
  // written with compact ones.
  SetKeys(spin, WordKeys({{0, 0}, {120, 0x10000}}));
  m.tracks.push_back(spin);
  return m;
}

// ---------------------------------------------------------------------------
// Generated keys of every layout.

enum Layout { kScalarF, kScalarAngle, kScalarWord, kVectorF, kVectorAngle, kCompact, kCompact3, kBezierF,
              kBezierAngle, kHermiteF, kHermiteAngle, kCompactHermite, kQuatKeys, kPairKeys, kNoKeys };

// The frames rise strictly, since the smallest step is 0.01. About one gap in five is at most one
// frame long, which puts two keys inside a single frame.
std::vector<float> RisingFrames(Rng& r, int n) {
  std::vector<float> f;
  float at = r.Range(-10, 20);
  for (int i = 0; i < n; i++) {
    f.push_back(at);
    at += r.OneIn(5) ? r.Range(0.01f, 1) : r.Range(1, 30);
  }
  return f;
}

// Whole frames for the layouts with 16-bit frame fields. With the 7 keys used at most, the last
// frame is no higher than 20 + 6 * 30 = 200, far from overflowing the cast.
std::vector<int16_t> RisingFrames16(Rng& r, int n) {
  std::vector<int16_t> f;
  int32_t at = r.Int(-10, 20);
  for (int i = 0; i < n; i++) {
    f.push_back(static_cast<int16_t>(at));
    at += r.Int(1, 30);
  }
  return f;
}

// One angle in six is exactly 0. The others reach to 0x18000 on both sides, beyond what 16 bits
// hold, unlike those of RandAngle16.
zvAngle RandAngle(Rng& r) { return r.OneIn(6) ? 0 : r.Int(-0x18000, 0x18000); }
int16_t RandAngle16(Rng& r) { return static_cast<int16_t>(r.Int(-0x8000, 0x7FFF)); }

zvQuat RandQuat(Rng& r) {
  // A braced list is evaluated from left to right, so the four draws go to x, y, z and w in that
  // order on every compiler. Function arguments would not give that guarantee.
  zvQuat q = {r.Range(-1, 1), r.Range(-1, 1), r.Range(-1, 1), r.Range(-1, 1)};
  const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // A zero length would turn the division below into NaN keys, so the identity rotation stands in.
  if (l == 0) return zvQuat{0, 0, 0, 1};
  return zvQuat{q.x / l, q.y / l, q.z / l, q.w / l};
}

// Key bytes of n keys of a layout.
std::vector<uint8_t> MakeKeys(Rng& r, Layout layout, int n) {
  std::vector<uint8_t> out;
  auto put = [&out](const auto& k) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&k);
    out.insert(out.end(), p, p + sizeof k);
  };
  // Both frame lists are drawn whatever the layout needs. Leaving out the unused one would shift
  // all later random numbers and with them the recorded digests.
  const std::vector<float> f = RisingFrames(r, n);
  const std::vector<int16_t> f16 = RisingFrames16(r, n);
  for (int i = 0; i < n; i++) {
    // Gaps to the neighbouring keys, from which the Bezier handles are scaled. The first and last
    // key have no neighbour on one side and take 10 frames instead.
    const float dPrev = i > 0 ? f[i] - f[i - 1] : 10.0f;
    const float dNext = i + 1 < n ? f[i + 1] - f[i] : 10.0f;
    switch (layout) {
      case kScalarF: {
        zvKeyScalar k = {f[i], {r.Range(-5, 5)}};
        put(k);
        break;
      }
      case kScalarAngle: {
        zvKeyScalar k;
        k.frame = f[i];
        k.value.i = RandAngle(r);
        put(k);
        break;
      }
      case kScalarWord: {
        zvKeyScalar k;
        k.frame = f[i];
        // One word in three lies in the top 256 values of the 32-bit range. Floats are 256 apart
        // there, so 0xFFFFFFFF becomes 4294967296, one past what a uint32_t holds: the hard spot
        // for interpolating integers through floats.
        k.value.u = r.OneIn(3) ? 0xFFFFFF00u + (r.Next() & 0xFF) : r.Next();
        put(k);
        break;
      }
      case kVectorF: {
        zvKeyVector k;
        k.frame = f[i];
        for (auto& v : k.value) v.f = r.Range(-5, 5);
        put(k);
        break;
      }
      case kVectorAngle: {
        zvKeyVector k;
        k.frame = f[i];
        for (auto& v : k.value) v.i = RandAngle(r);
        put(k);
        break;
      }
      case kCompact: {
        zvKeyCompact k = {f16[i], RandAngle16(r)};
        put(k);
        break;
      }
      case kCompact3: {
        zvKeyCompact3 k = {f16[i], {RandAngle16(r), RandAngle16(r), RandAngle16(r)}};
        put(k);
        break;
      }
      case kBezierF:
      case kBezierAngle: {
        zvKeyBezier k;
        k.frame = f[i];
        if (layout == kBezierF)
          k.value.f = r.Range(-5, 5);
        else
          k.value.i = RandAngle(r);
        // A tame handle covers 5 to 60 percent of the gap on its own side. A wild one may
        // overshoot the neighbour key or point the wrong way: with a gap of 30 the in handle lies
        // in -18 to -1.5 when tame, in -60 to 30 when wild. Either branch uses one draw, so the
        // choice does not shift the numbers after it.
        const bool wild = r.OneIn(4);
        k.inFrame = wild ? r.Range(-2 * dPrev, dPrev) : -r.Range(0.05f, 0.6f) * dPrev;
        k.outFrame = wild ? r.Range(-dNext, 2 * dNext) : r.Range(0.05f, 0.6f) * dNext;
        k.inValue = r.Range(-3, 3);
        k.outValue = r.Range(-3, 3);
        if (r.OneIn(5)) {  // handles on the straight line: the solver's first guess
          k.inFrame = -dPrev / 3;
          k.outFrame = dNext / 3;
        }
        put(k);
        break;
      }
      case kHermiteF:
      case kHermiteAngle: {
        zvKeyHermite k;
        k.frame = f[i];
        if (layout == kHermiteF)
          k.value.f = r.Range(-5, 5);
        else
          k.value.i = RandAngle(r);
        // Angle slopes are given a far wider range than float slopes, in keeping with the larger
        // numbers of the angle values. One draw is used per slope either way.
        k.inSlope = layout == kHermiteF ? r.Range(-2, 2) : r.Range(-300, 300);
        k.outSlope = layout == kHermiteF ? r.Range(-2, 2) : r.Range(-300, 300);
        put(k);
        break;
      }
      case kCompactHermite: {
        zvKeyCompactHermite k = {f16[i], RandAngle16(r), r.Range(-300, 300), r.Range(-300, 300)};
        put(k);
        break;
      }
      case kQuatKeys: {
        zvKeyQuat k;
        k.frame = f[i];
        k.q = RandQuat(r);
        put(k);
        break;
      }
      case kPairKeys: {
        zvKeyPair k;
        k.frame = f[i];
        k.value[0].f = r.Range(-5, 5);
        k.value[1].f = r.Range(-5, 5);
        put(k);
        break;
      }
      case kNoKeys:
        break;
    }
  }
  return out;
}

// Every channel and format pairing a sampler reads, and a few it does not.
struct Pairing {
  // word0 holds the channel and value type, format goes into word1, and layout names the key
  // struct that MakeKeys writes. The struct must have the size zvTrackKeySize reports for the two
  // words, because SweepFrames walks the key bytes in steps of that size.
  uint32_t word0, format;
  Layout layout;
};

// The order and length of this list are part of the record. GeneratedMotion draws one track per
// entry in turn, picks extra ones by remainder of the size and uses the first three by index, so
// adding, removing or moving an entry changes the digests of all generated cases.
std::vector<Pairing> Pairings() {
  std::vector<Pairing> p;
  for (uint32_t x : {kZvChanTransX, kZvChanScaleX}) {
    for (uint32_t axis = 0; axis < 3; axis++) {
      // The axes of a channel are neighbouring bits starting at X. x << axis is one axis, x * 7 is
      // all three (x + 2x + 4x) and x * 3 is X with Y.
      const uint32_t w = x << axis;
      p.push_back({w, kZvKeyStep, kScalarF});
      p.push_back({w, kZvKeyLinear, kScalarF});
      p.push_back({w, kZvKeyBezier, kBezierF});
      p.push_back({w, kZvKeyHermite, kHermiteF});
    }
    p.push_back({x * 7, kZvKeyStep, kVectorF});
    p.push_back({x * 7, kZvKeyLinear, kVectorF});
    p.push_back({x * 7, kZvKeyBezier, kNoKeys});  // unpaired
    p.push_back({x * 3, kZvKeyLinear, kNoKeys});  // two axes: not a channel
  }
  for (uint32_t axis = 0; axis < 3; axis++) {
    const uint32_t w = kZvChanRotX << axis;
    p.push_back({w, kZvKeyStep, kScalarAngle});
    p.push_back({w, kZvKeyLinear, kScalarAngle});
    p.push_back({w, kZvKeyBezier, kBezierAngle});
    p.push_back({w, kZvKeyHermite, kHermiteAngle});
    p.push_back({w | kZvValueCompact, kZvKeyStep, kCompact});
    p.push_back({w | kZvValueCompact, kZvKeyLinear, kCompact});
    p.push_back({w | kZvValueCompact, kZvKeyHermite, kCompactHermite});
    p.push_back({w | kZvValueCompact, kZvKeyBezier, kNoKeys});
    p.push_back({w | 8, kZvKeyLinear, kScalarAngle});  // another value type: full-size keys
  }
  for (uint32_t fmt : {uint32_t(kZvKeyStep), uint32_t(kZvKeyLinear), uint32_t(kZvKeyNlerp), uint32_t(kZvKeySlerp),
                       uint32_t(kZvKeySquad)}) {
    p.push_back({kZvChanRotXYZ, fmt, kVectorAngle});
    p.push_back({kZvChanRotXYZ | kZvValueCompact, fmt, kCompact3});
  }
  for (uint32_t fmt : {uint32_t(kZvKeyStep), uint32_t(kZvKeyNlerp), uint32_t(kZvKeySlerp), uint32_t(kZvKeySquad)})
    p.push_back({kZvChanRotQuat, fmt, kQuatKeys});
  p.push_back({kZvChanRotQuat, kZvKeyLinear, kNoKeys});
  p.push_back({kZvChanRotX | kZvChanRotY, kZvKeyLinear, kNoKeys});
  p.push_back({kZvChanEventInt, kZvKeyStep, kScalarWord});
  p.push_back({kZvChanEventInt, kZvKeyLinear, kScalarWord});
  p.push_back({kZvChanEventInt, kZvKeyWindow, kScalarWord});
  for (uint32_t fmt : {kZvKeyStep, kZvKeyLinear}) p.push_back({kZvChanEventFloat, fmt, kScalarF});
  p.push_back({kZvChanEventFloat, kZvKeyBezier, kBezierF});
  p.push_back({kZvChanEventFloat, kZvKeyHermite, kHermiteF});
  p.push_back({kZvChanSwitch, kZvKeyStep, kScalarWord});
  p.push_back({kZvChanSwitch, kZvKeyLinear, kNoKeys});
  p.push_back({0, kZvKeyLinear, kNoKeys});  // switched off
  return p;
}

// Repeated entries are weights: plain loop is drawn 3 times in 11, ping-pong and clamp twice each.
// Changing the length changes the remainder and so all later tracks.
const uint32_t kTrackModes[] = {kZvPlayLoop,  kZvPlayLoop,  kZvPlayLoop, kZvPlayPingPong, kZvPlayPingPong, kZvPlayClamp,
                                kZvPlayClamp, kZvPlayOnce,  0,           0x200000,        kZvPlayLoop | kZvPlayOnce};

// The draws are made in a fixed order: mode, active window, range, then keys. Inserting a draw
// anywhere shifts the tracks that follow.
MotionTrackDesc GeneratedTrack(Rng& r, const Pairing& p, int32_t node) {
  MotionTrackDesc t;
  t.word0 = p.word0;
  // The window format goes with the range-plus-one-step rule; now and then
  // another format carries the rule too (then it pairs with nothing).
  uint32_t mode = kTrackModes[r.Next() % (sizeof kTrackModes / sizeof kTrackModes[0])];
  // For the window format the right side is not evaluated, so no number is drawn. Swapping the two
  // conditions would shift the sequence.
  if (p.format == kZvKeyWindow || r.OneIn(12)) mode |= kZvMotionStepRule;
  t.word1 = p.format | mode;
  t.node = node;
  // One track in three is active practically everywhere. SweepFrames recognises the -1e9 start and
  // adds no window edges for such a track.
  if (r.OneIn(3)) {
    t.firstActive = -1e9f;
    t.lastActive = 1e9f;
  } else {
    t.firstActive = r.Range(-30, 50);
    // One bounded window in six has length zero, so it starts and ends on the same frame. The
    // others are 3 to 150 frames long.
    t.lastActive = t.firstActive + (r.OneIn(6) ? 0.0f : r.Range(3, 150));
  }
  t.rangeStart = r.Range(-20, 40);
  // One range in eight has zero length, the input on which wrapping by the length would divide by
  // zero.
  t.rangeEnd = r.OneIn(8) ? t.rangeStart : t.rangeStart + r.Range(5, 120);
  // Asks the library for the key size with the final word1, because the step rule added above can
  // leave a keyed pairing without one. The answer also decides whether numbers are drawn here, so
  // a change in zvTrackKeySize alters the generated motions themselves.
  if (p.layout != kNoKeys && zvTrackKeySize(t.word0, t.word1) != 0) {
    // One track in six has a single key and so no segment to interpolate. The others have 2 to 7.
    const int n = r.OneIn(6) ? 1 : r.Int(2, 7);
    t.keys = MakeKeys(r, p.layout, n);
    t.keyCount = n;
  }
  return t;
}

// Nodes take these 14 entries in turn, and RunCase builds 14 nodes, so each entry is used once per
// generated object. With fewer nodes the last entries would go untested.
const uint32_t kNodeFlags[] = {0,     2,       kZvNodeAim, kZvNodeTwoBone, 0x10000, 0x100,   0x400,
                               0x500, 1 | 4,   0x2000,     0x1000,         0xC0000, 2 | 0x100, 0x100000 | 0x400};

Obj GeneratedObject(Rng& r, int nodes) {
  std::vector<zvNode> n;
  for (int i = 0; i < nodes; i++) {
    zvNode d = NodeDesc(kZvNoNode, kZvNoNode, kZvNoNode, r.Range(-3, 3), r.Range(-3, 3), r.Range(-3, 3));
    d.flags = kNodeFlags[static_cast<size_t>(i) % (sizeof kNodeFlags / sizeof kNodeFlags[0])];
    for (auto& a : d.rotation) a = RandAngle(r);
    // One factor in five is exactly 1. The others lie between 0.2 and 3, so no scale is zero or
    // negative.
    for (auto& s : d.scale) s = r.OneIn(5) ? 1.0f : r.Range(0.2f, 3);
    n.push_back(d);
  }
  return Obj(std::move(n));
}

// Every pairing on some node, a few more at random, tracks of nodes below
// and beyond the object; sorted by node as files keep them.
MotionDesc GeneratedMotion(Rng& r, int nodes, uint32_t flags, float start, float end) {
  MotionDesc m;
  m.flags = flags;
  m.start = start;
  m.end = end;
  const std::vector<Pairing> pairs = Pairings();
  // One track per pairing makes 85; with the 12 and the 3 below a motion has 100 tracks. Spread
  // over 14 nodes, that puts several tracks on one node, often for the same channel.
  for (const Pairing& p : pairs) m.tracks.push_back(GeneratedTrack(r, p, r.Int(0, nodes - 1)));
  for (int i = 0; i < 12; i++) {
    // The node is drawn before the pairing: the recorded digests were made in
    // that order, so no compiler's argument order may change it.
    const int node = r.Int(0, nodes - 1);
    const Pairing& p = pairs[r.Next() % pairs.size()];
    m.tracks.push_back(GeneratedTrack(r, p, node));
  }
  // These three use the X translation pairings at the head of the list, on nodes -1, 14 and 17 of
  // a 14-node object. After the sort they stand before and behind the tracks of the real nodes.
  m.tracks.push_back(GeneratedTrack(r, pairs[0], -1));
  m.tracks.push_back(GeneratedTrack(r, pairs[1], nodes));
  m.tracks.push_back(GeneratedTrack(r, pairs[2], nodes + 3));
  // The sort must be stable. Tracks of one node may set the same channel, so their order can
  // decide the result, and a plain sort could order them differently from one standard library to
  // the next.
  std::stable_sort(m.tracks.begin(), m.tracks.end(),
                   [](const MotionTrackDesc& a, const MotionTrackDesc& b) { return a.node < b.node; });
  return m;
}

// ---------------------------------------------------------------------------
// Frames.

void AddEdges(std::vector<float>& f, float x) {
  // The value itself and the nearest float on either side, so that a comparison changed from < to
  // <= shows in the digest.
  f.push_back(x);
  f.push_back(std::nextafter(x, -INFINITY));
  f.push_back(std::nextafter(x, INFINITY));
}

// The position of a frame in the list matters as well as its value, because the recorders hash
// frame after frame and some draw random numbers for each. Duplicates are left in.
std::vector<float> SweepFrames(const MotionDesc& m) {
  std::vector<float> f;
  for (float x = -61.3f; x < 235.0f; x += 0.37f) f.push_back(x);
  for (int i = -60; i <= 240; i += 10) f.push_back(static_cast<float>(i));
  AddEdges(f, m.start);
  AddEdges(f, m.end);
  AddEdges(f, m.end + 1.0f);
  // One full range behind the end, where a ping-pong has come back to its start: frame 200 for the
  // range 0 to 100.
  AddEdges(f, 2 * m.end - m.start);
  for (const MotionTrackDesc& t : m.tracks) {
    if (t.firstActive > -1e8f) {
      AddEdges(f, t.firstActive);
      AddEdges(f, t.lastActive);
    }
    f.push_back(t.rangeStart);
    f.push_back(t.rangeEnd);
    const uint32_t size = zvTrackKeySize(t.word0, t.word1);
    // A size of 0 means that the track has no readable keys. Testing it in the condition also
    // keeps k from standing still for ever.
    for (size_t k = 0; size && k + size <= t.keys.size(); k += size) {
      // Compact rotation keys begin with a 16-bit frame, the others with a float. Reading a
      // compact key's first four bytes as a float would mix its frame and angle into one
      // meaningless number. memcpy is used because the byte buffer promises no alignment.
      if ((t.word0 & kZvValueCompact) && (t.word0 & kZvChanRotMask)) {
        int16_t fr;
        memcpy(&fr, &t.keys[k], 2);
        f.push_back(fr);
        f.push_back(fr + 0.5f);
      } else {
        float fr;
        memcpy(&fr, &t.keys[k], 4);
        AddEdges(f, fr);
      }
    }
  }
  f.push_back(-0.0f);
  f.push_back(std::numeric_limits<float>::quiet_NaN());
  f.push_back(INFINITY);
  f.push_back(-INFINITY);
  // Too large for even a 64-bit integer, so it reaches code that takes whole cycles out of a frame
  // by way of an integer.
  f.push_back(1e20f);
  return f;
}

// ---------------------------------------------------------------------------
// Recording.

// An event value as hashed: float events by their float.
void PutEventValue(Hash* h, uint32_t word0, uint32_t value) {
  // Going through the float overload folds NaNs into one value. For other values both branches
  // hash the same four bytes.
  if (!(word0 & kZvChanEventInt)) {
    float f;
    memcpy(&f, &value, 4);
    h->Put(f);
  } else {
    h->Put(value);
  }
}

// The handler receives nothing but the event, so the digest and the expected pointers reach it
// through these globals. That allows one Events scope at a time.
Hash* g_events = nullptr;
const zvMotion* g_eventMotion = nullptr;
const zvObject* g_eventObject = nullptr;

void RecordEvent(zvMotionEvent* e) {
  if (!g_events) return;
  g_events->Put(e->node);
  g_events->Put(e->frame);
  PutEventValue(g_events, e->word0, e->value);
  g_events->Put(e->track);
  g_events->Put(e->word0);
  g_events->Put(e->word1);
  // Addresses differ from run to run, so the pointers are compared with the expected ones and the
  // outcome is hashed.
  g_events->Put(static_cast<uint8_t>(e->motion == g_eventMotion));
  g_events->Put(static_cast<uint8_t>(e->object == g_eventObject));
}

// With an event handler for the scope (events hashed into h).
struct Events {
  // The globals are set before the handler is installed, and the destructor removes the handler
  // before it clears the digest. An event thus never meets a half-made set-up. The digest, motion
  // and object must outlive the scope.
  Events(Hash* h, const zvMotion* m, const zvObject* o) {
    g_events = h;
    g_eventMotion = m;
    g_eventObject = o;
    zvSetMotionEventHandler(RecordEvent);
  }
  ~Events() {
    zvSetMotionEventHandler(nullptr);
    g_events = nullptr;
  }
};

// The known byte pattern makes words that a sampler does not write hash the same in each run. As a
// float it is an ordinary number, not a NaN, so Hash keeps its bits.
std::vector<zvPoseNode> Filled(size_t n, uint8_t fill = 0x5A) {
  std::vector<zvPoseNode> p(n);
  memset(p.data(), fill, sizeof(zvPoseNode) * n);
  return p;
}

std::vector<zvPoseNode> BasePose(Rng& r, size_t n) {
  // The fill differs from the 0x5A of the destinations, so the digest tells a fourth word copied
  // from the base from one left alone.
  std::vector<zvPoseNode> p = Filled(n, 0x3C);
  for (zvPoseNode& b : p) {
    b.translation.x = r.Range(-2, 2);
    b.translation.y = r.Range(-2, 2);
    b.translation.z = r.Range(-2, 2);
    b.rotation = RandQuat(r);
    b.scale.x = r.Range(0.5f, 2);
    b.scale.y = r.Range(0.5f, 2);
    b.scale.z = r.Range(0.5f, 2);
  }
  return p;
}

// The whole-object and per-node samplers, the node scan and the layered
// samplers at every frame.
uint64_t RecordPoses(const zvMotion* cm, const Obj& co, const std::vector<float>& frames, uint32_t seed) {
  zvMotion* m = const_cast<zvMotion*>(cm);
  zvObject* obj = const_cast<zvObject*>(&co.obj);
  const size_t n = co.nodes.size();
  Rng r(seed);
  // Drawn once, before the frame loop, so all frames are layered over the same base.
  const std::vector<zvPoseNode> base = BasePose(r, n);
  Hash h;
  for (float frame : frames) {
    // A fresh buffer for each frame, so that a skipped write shows the fill and not the result of
    // the frame before.
    std::vector<zvPoseNode> pose = Filled(n);
    zvCalcMotionPose(pose.data(), obj, m, frame);
    h.Poses(pose.data(), n);
    h.Put(static_cast<uint8_t>(zvGetPoseObject() == obj));
    for (size_t i = 0; i < n; i++) {
      zvPoseNode one;
      memset(&one, 0x5A, sizeof one);
      zvCalcMotionPoseNode(&one, obj, static_cast<int32_t>(i), m, frame);
      h.Put(one);
    }
    // The scan from track 0 and chained, with and without the rest inverse.
    int32_t chained = 0;
    for (size_t i = 0; i < n; i++) {
      for (int variant = 0; variant < 2; variant++) {
        // The -7 values mark outputs that were not written: a result left alone hashes as -7.
        int32_t tRes = -7, rRes = -7, sRes = -7;
        float t[3] = {-7, -7, -7}, s[3] = {-7, -7, -7};
        zvQuat q = {-7, -7, -7, -7}, inv = {-7, -7, -7, -7};
        // Variant 0 starts at track 0 for each node. Variant 1 starts where the previous node's
        // scan stopped, which relies on the tracks being sorted by node.
        const int32_t first = variant ? chained : 0;
        const int32_t resume = zvEvalNodeTracks(&tRes, &rRes, &sRes, t, s, &q, variant ? &inv : nullptr, &co.nodes[i],
                                                static_cast<int32_t>(i), m, first, frame);
        h.Put(resume);
        h.Put(tRes);
        h.Put(rRes);
        h.Put(sRes);
        h.Put(t);
        h.Put(s);
        h.Put(q);
        h.Put(inv);
        if (variant) chained = resume;
      }
    }
    for (int32_t mode = 0; mode < 4; mode++) {
      std::vector<zvPoseNode> dst = Filled(n);
      zvCalcMotionPoseLayered(dst.data(), base.data(), obj, m, frame, mode);
      h.Poses(dst.data(), n);
    }
    std::vector<zvPoseNode> same = base;  // dst is base
    // Tests the call in place, with modes 0 to 2. The draw comes from the generator that made the
    // base pose, one per frame.
    zvCalcMotionPoseLayered(same.data(), same.data(), obj, m, frame, static_cast<int32_t>(r.Next() % 3));
    h.Poses(same.data(), n);
    for (size_t i = 0; i < n; i++) {
      zvPoseNode one;
      memset(&one, 0x5A, sizeof one);
      // The mode goes round with the node index: a 14-node object meets all four, the chain modes
      // 0 to 2 and the box mode 0 alone.
      zvCalcMotionPoseNodeLayered(&one, &base[i], obj, static_cast<int32_t>(i), m, frame,
                                  static_cast<int32_t>(i % 4));
      h.Put(one);
    }
  }
  return h.h;
}

// The matrix path's node motion: m x local transform, the switch and the
// resume index, chained through the nodes.
uint64_t RecordNodeMatrices(const zvMotion* cm, const Obj& co, const std::vector<float>& frames, uint32_t seed) {
  zvMotion* m = const_cast<zvMotion*>(cm);
  // Sets the library's current tree object ahead of the node calls. It is global state, so it is
  // cleared again at the end and does not leak into the next test.
  zvSetMotionTreeObject(const_cast<zvObject*>(&co.obj));
  Rng r(seed);
  Hash h;
  for (float frame : frames) {
    int32_t resume = 0;
    for (size_t i = 0; i < co.nodes.size(); i++) {
      zvMatrix mat, base;
      // Both matrices are filled even when the base is not passed on. The number of draws per node
      // therefore stays the same whatever the two flags below turn out to be.
      for (float& v : mat.m) v = r.Range(-1.5f, 1.5f);
      for (float& v : base.m) v = r.Range(-1.5f, 1.5f);
      int32_t sw = -7;
      const bool withBase = r.OneIn(2), withSwitch = !r.OneIn(3);
      // The return value feeds the next node's call, so a wrong resume index spoils the nodes
      // behind it too. sw keeps -7 when no switch is asked for.
      resume = zvApplyNodeMotion(&mat, withSwitch ? &sw : nullptr, withBase ? &base : nullptr, &co.nodes[i],
                                 static_cast<int32_t>(i), m, resume, frame);
      h.Put(resume);
      h.Put(sw);
      h.Put(mat);
    }
  }
  zvSetMotionTreeObject(nullptr);
  return h.h;
}

// Each track's evaluator (by its channel group), rotations in each order.
uint64_t RecordEvaluators(const zvMotion* m, const std::vector<float>& frames) {
  Hash h;
  for (int32_t i = 0; i < m->trackCount; i++) {
    const zvMotionTrack* t = &m->tracks[i];
    if (zvTrackKeySize(t->word0, t->word1) == 0) continue;  // the reader left its keys unchecked
    const uint32_t w0 = t->word0;
    for (float frame : frames) {
      if (w0 & kZvChanRotMask) {
        for (uint32_t order : {0u, 0x100u, 0x400u}) {
          // Three different start angles, so that an axis left unwritten can be told from the
          // other two in the digest.
          zvAngle a[3] = {0x1234, -0x4321, 0x10000};
          zvQuat q = {-7, -7, -7, -7};
          h.Put(zvEvalRotationTrack(t, frame, a, &q, order));
          h.Put(a);
          h.Put(q);
        }
      } else if (w0 & kZvChanTransMask) {
        float v[3] = {-7, -7, -7};
        h.Put(zvEvalTranslationTrack(t, frame, v));
        h.Put(v);
      } else if (w0 & kZvChanScaleMask) {
        float s[3] = {-7, -7, -7};
        h.Put(zvEvalScaleTrack(t, frame, s));
        h.Put(s);
      } else if (w0 & kZvChanEventMask) {
        zvMotionEvent rec;
        memset(&rec, 0, sizeof rec);
        // A marker that shows in the digest if the evaluator leaves the value alone. The return
        // value and this field are the parts of the record that are hashed.
        rec.value = 0xDEADBEEF;
        h.Put(zvEvalEventTrack(&rec, t, frame));
        PutEventValue(&h, w0, rec.value);
      } else {
        h.Put(zvEvalSwitchTrack(t, frame));
      }
      float w = -7;
      // Runs for all track kinds, with the track's own range and mode bits and the frame step that
      // RunCase has set.
      h.Put(zvWrapMotionFrame(&w, t->word1, t->rangeStart, t->rangeEnd, frame));
      h.Put(w);
    }
  }
  return h.h;
}

// Every public interpolator on generated keys of 1 to 7 keys.
uint64_t RecordInterpolators(const std::vector<float>& frames) {
  Rng r(0xC0FFEE);
  Hash h;
  // Three rounds of seven key counts give 21 sets of keys, each with new random values.
  for (int round = 0; round < 3; round++)
    for (int n = 1; n <= 7; n++) {
      const uint32_t c = static_cast<uint32_t>(n);
      auto keys = [&](Layout l) { return MakeKeys(r, l, n); };
      // Declarators are evaluated in order, so the layouts draw their keys in the order written
      // here. The vectors own the bytes that the typed pointers below refer to.
      const std::vector<uint8_t> sf = keys(kScalarF), sa = keys(kScalarAngle), sw = keys(kScalarWord),
                                 vf = keys(kVectorF), va = keys(kVectorAngle), c1 = keys(kCompact),
                                 c3 = keys(kCompact3), bf = keys(kBezierF), ba = keys(kBezierAngle),
                                 hf = keys(kHermiteF), ha = keys(kHermiteAngle), ch = keys(kCompactHermite),
                                 qk = keys(kQuatKeys), pk = keys(kPairKeys);
      auto* kSF = reinterpret_cast<const zvKeyScalar*>(sf.data());
      auto* kSA = reinterpret_cast<const zvKeyScalar*>(sa.data());
      auto* kSW = reinterpret_cast<const zvKeyScalar*>(sw.data());
      auto* kVF = reinterpret_cast<const zvKeyVector*>(vf.data());
      auto* kVA = reinterpret_cast<const zvKeyVector*>(va.data());
      auto* kC1 = reinterpret_cast<const zvKeyCompact*>(c1.data());
      auto* kC3 = reinterpret_cast<const zvKeyCompact3*>(c3.data());
      auto* kBF = reinterpret_cast<const zvKeyBezier*>(bf.data());
      auto* kBA = reinterpret_cast<const zvKeyBezier*>(ba.data());
      auto* kHF = reinterpret_cast<const zvKeyHermite*>(hf.data());
      auto* kHA = reinterpret_cast<const zvKeyHermite*>(ha.data());
      auto* kCH = reinterpret_cast<const zvKeyCompactHermite*>(ch.data());
      auto* kQ = reinterpret_cast<const zvKeyQuat*>(qk.data());
      auto* kP = reinterpret_cast<const zvKeyPair*>(pk.data());
      for (float f : frames) {
        // Reset for each frame but shared by the calls within it. A later interpolator that leaves
        // its output unwritten hashes what an earlier one put there, so the order of the calls is
        // part of the record.
        uint32_t u = 7, u3[3] = {7, 7, 7}, u2[2] = {7, 7};
        float x = -7, x3[3] = {-7, -7, -7}, x2[2] = {-7, -7};
        zvAngle a = 7, a3[3] = {7, 7, 7};
        int16_t i1 = 7, i3[3] = {7, 7, 7};
        zvQuat q = {-7, -7, -7, -7};
        // The second argument is the key size in bytes: 4 + 4 for a scalar key, 4 + 16 for a
        // quaternion key, 2 + 2 and 2 + 2 + 4 + 4 for the two compact ones.
        h.Put(zvFindKey(kSF, 8, c, f));
        h.Put(zvFindKey(kQ, 20, c, f));
        h.Put(zvFindKeyCompact(kC1, 4, c, f));
        h.Put(zvFindKeyCompact(kCH, 12, c, f));
        zvInterpStepScalar(kSW, c, f, &u);
        zvInterpStepVector(kVF, c, f, u3);
        zvInterpStepCompact(kC1, c, f, &i1);
        zvInterpStepCompact3(kC3, c, f, i3);
        zvInterpStepPair(kP, c, f, u2);
        h.Put(u);
        h.Put(u3);
        h.Put(i1);
        h.Put(i3);
        h.Put(u2);
        zvInterpSwitch(kSW, c, f, &u);
        h.Put(u);
        zvInterpStepQuat(kQ, c, f, &q);
        h.Put(q);
        zvInterpLinearFloat(kSF, c, f, &x);
        zvInterpLinearAngle(kSA, c, f, &a);
        zvInterpLinearU32(kSW, c, f, &u);
        zvInterpLinearVector(kVF, c, f, x3);
        zvInterpLinearAngles(kVA, c, f, a3);
        zvInterpLinearPair(kP, c, f, x2);
        zvInterpLinearCompact(kC1, c, f, &i1);
        zvInterpLinearCompact3(kC3, c, f, i3);
        h.Put(x);
        h.Put(a);
        h.Put(u);
        h.Put(x3);
        h.Put(a3);
        h.Put(x2);
        h.Put(i1);
        h.Put(i3);
        zvInterpBezierFloat(kBF, c, f, &x);
        zvInterpBezierAngle(kBA, c, f, &a);
        h.Put(x);
        h.Put(a);
        // Needs two keys: the out handle of key 0 and the in handle of key 1 bound the first
        // segment. Frames outside that segment are passed as well.
        if (n > 1) h.Put(zvSolveBezierT(kBF[0].frame, kBF[0].outFrame, kBF[1].frame, kBF[1].inFrame, f));
        zvInterpHermiteFloat(kHF, c, f, &x);
        zvInterpHermiteAngle(kHA, c, f, &a);
        zvInterpHermiteCompact(kCH, c, f, &i1);
        h.Put(x);
        h.Put(a);
        h.Put(i1);
        h.Put(zvInterpWindow(kSW, c, f, &u));
        h.Put(u);
        for (uint32_t blend : {kZvKeyNlerp, kZvKeySlerp, kZvKeySquad}) {
          zvInterpQuat(kQ, c, f, &q, blend);
          h.Put(q);
          for (uint32_t order : {0u, 0x100u, 0x400u}) {
            zvInterpQuatAngles(kVA, c, f, &q, order, blend);
            h.Put(q);
            zvInterpQuatCompact(kC3, c, f, &q, order, blend);
            h.Put(q);
          }
        }
      }
    }
  return h.h;
}

// Eight modes on seven ranges, among them a zero-length one, one with fractional ends and one
// wholly below zero. Two modes combine flags and one is empty, to pin down which flag wins.
uint64_t RecordWrap(const std::vector<float>& frames) {
  Hash h;
  const uint32_t modes[] = {kZvPlayOnce, kZvPlayClamp, kZvPlayLoop, kZvPlayPingPong, 0, kZvMotionStepRule,
                            kZvMotionStepRule | kZvPlayLoop, kZvPlayLoop | kZvPlayPingPong};
  const float ranges[][2] = {{0, 60}, {0, 100}, {-10, 90}, {5, 95}, {50, 50}, {3.3f, 7.9f}, {-20, -5}};
  for (uint32_t mode : modes)
    for (const auto& rg : ranges)
      for (float f : frames) {
        float out = -7;
        h.Put(zvWrapMotionFrame(&out, mode, rg[0], rg[1], f));
        h.Put(out);
      }
  return h.h;
}

// Blend ends, outside weights and aliasing.
uint64_t RecordBlends() {
  Rng r(77);
  Hash h;
  for (int round = 0; round < 40; round++) {
    const std::vector<zvPoseNode> a = BasePose(r, 5), b = BasePose(r, 5);
    // The weights take in both ends, values outside 0 to 1 and one random weight per round.
    for (float w : {0.0f, 1.0f, 0.5f, 0.3f, 1.0f / 3, -0.25f, 1.5f, r.Unit()}) {
      std::vector<zvPoseNode> d = Filled(5);
      zvBlendPoses(d.data(), a.data(), b.data(), 5, w);
      h.Poses(d.data(), 5);
      // The destination is the first input here and the second input below. A blend that wrote a
      // field before it had finished reading it would change these digests.
      std::vector<zvPoseNode> x = a;
      zvBlendPoses(x.data(), x.data(), b.data(), 5, w);
      h.Poses(x.data(), 5);
      std::vector<zvPoseNode> y = b;
      zvBlendPoses(y.data(), a.data(), y.data(), 5, w);
      h.Poses(y.data(), 5);
    }
  }
  return h.h;
}

// Uses EXPECT, so one run reports all changed digests of a case. The new value is printed as a
// literal that fits the case table.
void ExpectRecorded(const char* what, uint64_t got, uint64_t want) {
  EXPECT_EQ(got, want) << what << ": results changed; the sampler now hashes to 0x" << std::hex << got << "ull";
}

// A motion and its object with the hashes recorded for them.
struct Case {
  // With seed 0 the name also picks the fixture: "chain" is the chain and anything else the box.
  // Flags and range are then ignored, as the fixture motions bring their own.
  const char* name;
  uint32_t seed;     // 0: a fixture, else the generator's seed
  uint32_t flags;    // generated motions: header flags
  float start, end;  // generated motions: range
  float frameStep;
  uint64_t poses, matrices, evaluators, events;
};

void RunCase(const Case& c) {
  // One generator makes the object first and the motion after it, so the number of draws per node
  // also decides the tracks.
  Rng r(c.seed ? c.seed : 1);
  Obj obj = c.seed == 0 ? (std::string(c.name) == "chain" ? ChainObject() : BoxObject()) : GeneratedObject(r, 14);
  const MotionDesc desc = c.seed == 0 ? (std::string(c.name) == "chain" ? ChainMotion() : BoxMotion())
                                      : GeneratedMotion(r, 14, c.flags, c.start, c.end);
  MotionPtr m = LoadMotion(desc);
  ASSERT_NE(m, nullptr);
  // Taken from the description, not the loaded motion, so the frames do not depend on what the
  // loader does.
  const std::vector<float> frames = SweepFrames(desc);
  // The samplers report the object of their last call in event records:
  // make it this case's object whatever ran before.
  {
    MotionPtr prime = LoadMotion(MotionOf({}));
    std::vector<zvPoseNode> p = Filled(obj.nodes.size());
    zvCalcMotionPose(p.data(), &obj.obj, prime.get(), 0);
    ASSERT_EQ(zvGetPoseObject(), &obj.obj);
  }
  // Set after the assertions that can leave the function early, so an early return does not leave
  // a changed step behind for other tests.
  zvSetMotionFrameStep(c.frameStep);
  ExpectRecorded("poses", RecordPoses(m.get(), obj, frames, c.seed + 1), c.poses);
  ExpectRecorded("node matrices", RecordNodeMatrices(m.get(), obj, frames, c.seed + 2), c.matrices);
  ExpectRecorded("evaluators", RecordEvaluators(m.get(), frames), c.evaluators);
  // Again with an event handler: the events it sees and the same results.
  {
    Hash ev;
    Events on(&ev, m.get(), &obj.obj);
    // Same seed and same expected digest as without a handler: reporting events must not alter a
    // pose.
    ExpectRecorded("poses with a handler", RecordPoses(m.get(), obj, frames, c.seed + 1), c.poses);
    // The argument is evaluated first, so the events raised during the call enter ev before the
    // digest it returns.
    ev.Put(RecordNodeMatrices(m.get(), obj, frames, c.seed + 2));
    ev.Put(RecordEvaluators(m.get(), frames));
    ExpectRecorded("events", ev.h, c.events);
  }
  // The step is global in the library. The frame wrap test does not set it and would otherwise run
  // with the step of the last case.
  zvSetMotionFrameStep(1.0f);
}

// The digests belong to the exact sequence of random draws, the pairing list and the sweep frames.
// A change to any of those alters them without any change in the sampler.
const Case kCases[] = {
    {"chain", 0, 0, 0, 0, 1.0f,
     0xe47cc0759ae12255ull, 0xca90b8eb1d4027e6ull, 0xa8efded7a140f65dull, 0x62771511e66af832ull},
    {"box", 0, 0, 0, 0, 1.0f,
     0xd6dc07d8c563295eull, 0x34e09a7ca8c4f59bull, 0x79b108f6a4151e91ull, 0xe24eab9ce071f241ull},
    {"loop", 11, kZvMotionNode | kZvPlayLoop, 0, 100, 1.0f,
     0xfa7c99d857cabbdull, 0x1526050ca6a868fcull, 0x53b4233035ba246full, 0x73f17bc53ab00a59ull},
    {"ping-pong", 12, kZvMotionNode | kZvPlayPingPong, -10, 90, 1.0f,
     0x5fe2f8a59fef923cull, 0x27d6d6fc323d07a0ull, 0x652ee2bffb6c4c81ull, 0x641067564138a75full},
    {"clamp", 13, kZvMotionNode | kZvPlayClamp, 0, 100, 1.0f,
     0x16e1639cc263c2b7ull, 0x1fc95f26c45ea7e1ull, 0x1864717c2165e42aull, 0xb701cb73c41ffa73ull},
    {"once", 14, kZvMotionNode | kZvPlayOnce, 5, 95, 1.0f,
     0x783c1100fc219405ull, 0x99610fc8ef14c0full, 0x8f0284a5d2d606c4ull, 0x5483bc87596f7c88ull},
    {"step rule", 15, kZvMotionNode | kZvMotionStepRule | kZvPlayLoop, 0, 100, 2.5f,
     0x8f609bb207ae0a7cull, 0x6180068c46c1f14cull, 0x911d60bf863e9ab7ull, 0x1d80681fce99a924ull},
    {"no play mode", 16, kZvMotionNode, 0, 100, 1.0f,
     0x7c61d1055c8cda37ull, 0xb41ff79b590b0aa1ull, 0x1b17b6178ab5c05cull, 0xf5a1c03c3a7d523cull},
    {"zero-length loop", 17, kZvMotionNode | kZvPlayLoop, 50, 50, 0.5f,
     0x29e96ba296733563ull, 0xb6ae2df2cfc6ecfaull, 0x861454953ccd1b2cull, 0xc59023a9c8a1c6feull},
    {"material kind", 18, kZvMotionMaterial | kZvPlayLoop, 0, 100, 1.0f,
     0x2ff6cbcaeee2ddb4ull, 0x4c6db7c453438b1ull, 0xca94e462641ea1b2ull, 0xa34ee41679f9d787ull},
    {"clamp, other seed", 19, kZvMotionNode | kZvPlayClamp, -5, 60, 1.0f,
     0x77983fd61692eb95ull, 0xb15f61abe2c17421ull, 0xcfc666479c784efeull, 0x62bcb1d7a916c1f1ull},
};

class PoseRecord : public ::testing::TestWithParam<Case> {};

TEST_P(PoseRecord, EveryResultBitForBit) { RunCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Motions, PoseRecord, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           std::string s;
                           // Test names may hold letters, digits and underscores, so other
                           // characters become underscores: "ping-pong" turns into ping_pong. Case
                           // names must still differ after that.
                           for (const char* p = i.param.name; *p; p++) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return s;
                         });

TEST(PoseRecordKeys, InterpolatorsWrapAndBlendBitForBit) {
  Rng r(5);
  // A motion without tracks, so SweepFrames yields its fixed frames and the edges around -30, 150,
  // 151 and 2 * 150 + 30 = 330.
  MotionDesc span;
  span.start = -30;
  span.end = 150;
  const std::vector<float> frames = SweepFrames(span);
  ExpectRecorded("interpolators", RecordInterpolators(frames), 0xadd455d305a376a1ull);
  ExpectRecorded("frame wrap", RecordWrap(frames), 0xc7b957f323433c6aull);
  ExpectRecorded("blends", RecordBlends(), 0x81824560f62be798ull);
}

}  // namespace
