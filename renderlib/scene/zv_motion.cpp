// Node motions: reader, frame wrapping, track selection and evaluators.
#include "renderlib/scene/zv_motion.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_keys.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_pose.h"

namespace {

// Reads node motions from a file payload and evaluates their tracks at a frame. BuildMotion checks
// the keys against the layout that LayoutOf gives, because the evaluators take the key type from
// the track words alone. At run time Scan goes through the tracks of one node, wraps the frame
// over each track's range and lets the channel's evaluator overwrite the rest values in
// zvNodeChannels. zvSampleObjectPose turns the result into a pose, while zvApplyNodeMotion
// multiplies it onto a matrix. The frame step, event handler and tree object are globals shared by
// all motions.
float g_frameStep = 1.0f;
// While this is null, event tracks are passed over without being evaluated.
zvMotionEventHandler g_eventHandler = nullptr;
// Goes into the event records raised by zvApplyNodeMotion; zvSampleObjectPose passes its own
// object instead.
zvObject* g_treeObject = nullptr;

// A negative count becomes 0; cast directly it would turn into a huge unsigned number.
inline uint32_t KeyCount(const zvMotionTrack* t) { return t->keyCount > 0 ? static_cast<uint32_t>(t->keyCount) : 0; }
inline uint32_t Format(uint32_t word1) { return word1 & kZvKeyFormatMask; }
// The value type is a field, so it is compared as a whole and not tested as a single bit.
inline bool Compact(uint32_t word0) { return (word0 & kZvValueTypeMask) == kZvValueCompact; }
inline bool QuatBlend(uint32_t fmt) { return fmt == kZvKeyNlerp || fmt == kZvKeySlerp || fmt == kZvKeySquad; }

// The cast is unchecked: K must be the struct that belongs to the track's channel and format, as
// laid out in LayoutOf.
template <class K>
const K* Keys(const zvMotionTrack* t) {
  return static_cast<const K*>(t->keys);
}

// The channel group that takes a track: the first with a bit set in word 0,
// in the order the scan tries them.
enum Group { kGroupNone, kGroupRotation, kGroupTranslation, kGroupScale, kGroupEvent, kGroupSwitch };
// A track serves one group only: with both a rotation and a translation bit it is a rotation
// track. Scan tests the masks in the same order, and the two must stay in step.
inline Group GroupOf(uint32_t word0) {
  if (word0 & kZvChanRotMask) return kGroupRotation;
  if (word0 & kZvChanTransMask) return kGroupTranslation;
  if (word0 & kZvChanScaleMask) return kGroupScale;
  if (word0 & kZvChanEventMask) return kGroupEvent;
  if (word0 & kZvChanSwitch) return kGroupSwitch;
  return kGroupNone;
}

// Where a squad track's control points for a rotation order start (angle
// keys hold one set per order, count apart), or null.
inline const zvQuat* SquadControlsFor(const zvMotionTrack* t, uint32_t n, uint32_t order) {
  // With 5 keys the XZY set starts at control point 5 and the ZXY set at 10. FillSquadControls
  // writes the sets in this order.
  if (!t->squad) return nullptr;
  switch (order & kZvRotOrderMask) {
    case kZvRotOrderXZY:
      return t->squad + n;
    case kZvRotOrderZXY:
      return t->squad + 2 * static_cast<size_t>(n);
    default:
      return t->squad;
  }
}

// Axis 0..2 of a single-axis channel value within its group, or -1.
inline int Axis(uint32_t group, uint32_t x) { return group == x ? 0 : group == x << 1 ? 1 : group == x << 2 ? 2 : -1; }

// Whole ranges below the frame: (f - a) / L toward zero, one less when
// negative.
inline double Cycles(double f, double a, double len) {
  // Over 0..10, frame 25 gives 2.5 and so 2 cycles, while frame -5 gives -0.5 and so -1. A loop
  // then lands on 5 in both cases.
  const double q = (f - a) / len;
  double n = std::trunc(q);
  if (q < 0.0) n -= 1.0;
  return n;
}

// zvWrapMotionFrame's body, inlined into the track scan.
inline int WrapFrame(float* out, uint32_t flags, float start, float end, float frame) {
  // This branch only tests and does not write *out, so callers set it first. The end reaches one
  // frame step further: with a range of 0..10 and a step of 1, frame 10.5 still counts and 11 does
  // not.
  if (flags & kZvMotionStepRule) return (start <= frame && frame < end + g_frameStep) ? 1 : 0;
  switch (flags & kZvPlayModeMask) {
    case kZvPlayOnce:
      *out = frame;
      // The end frame itself is already outside in this mode.
      return (start <= frame && frame < end) ? 1 : 0;
    case kZvPlayClamp:
      *out = frame < start ? start : frame < end ? frame : end;
      return 1;
    case kZvPlayLoop: {
      // A frame inside the range is returned bit for bit, without the rounding of the arithmetic
      // below.
      if (start <= frame && frame < end) {
        *out = frame;
        return 1;
      }
      // The differences are taken in double and rounded to float once, at the end.
      const double a = start, f = frame, len = static_cast<double>(end) - start;
      // An empty range would divide by zero in Cycles, so the frame passes through as it is.
      if (len == 0.0) {
        *out = frame;
        return 1;
      }
      *out = static_cast<float>(f - Cycles(f, a, len) * len);
      return 1;
    }
    case kZvPlayPingPong: {
      const double a = start, f = frame, len = static_cast<double>(end) - start;
      if (len == 0.0) {
        *out = frame;
        return 1;
      }
      const double n = Cycles(f, a, len);
      // Even cycles run forward and odd ones backward. Over 0..10, frame 23 is in cycle 2 and
      // gives 3, frame 13 is in cycle 1 and gives 20 - 13 = 7, and frame -3 is in cycle -1 and
      // gives 3.
      if (std::fmod(n, 2.0) == 0.0)
        *out = static_cast<float>(f - n * len);
      else
        *out = static_cast<float>(a + (n + 1.0) * len - (f - a));
      return 1;
    }
    default:
      *out = frame;
      // An unknown play mode counts as outside, so the track is not evaluated.
      return 0;
  }
}

// One float channel (translation, scale or float event) by format.
[[gnu::always_inline]] inline bool EvalFloat(const zvMotionTrack* t, float frame, float* out) {
  const uint32_t n = KeyCount(t);
  switch (Format(t->word1)) {
    case kZvKeyStep: {
      uint32_t u;
      // The step evaluator copies raw 32-bit words, so the float travels as bits. Loading the old
      // value first keeps it if no key is written.
      memcpy(&u, out, 4);
      zvInterpStepScalar(Keys<zvKeyScalar>(t), n, frame, &u);
      memcpy(out, &u, 4);
      return true;
    }
    case kZvKeyLinear:
      zvKeysInline::LinearFloat(Keys<zvKeyScalar>(t), n, frame, out);
      return true;
    case kZvKeyBezier:
      zvInterpBezierFloat(Keys<zvKeyBezier>(t), n, frame, out);
      return true;
    case kZvKeyHermite:
      zvInterpHermiteFloat(Keys<zvKeyHermite>(t), n, frame, out);
      return true;
    default:
      // No evaluator for this format; *out keeps the value it came with.
      return false;
  }
}

// Translation or scale: group is word 0 masked to the channel's group, x
// its x bit.
[[gnu::always_inline]] inline int EvalVectorChannel(const zvMotionTrack* t, uint32_t group, uint32_t x, float frame, float v[3]) {
  const int axis = Axis(group, x);
  // A single-axis track writes one component, and the other two keep their rest values or those of
  // earlier tracks.
  if (axis >= 0) return EvalFloat(t, frame, &v[axis]) ? 1 : 0;
  // The three bits of a group are x, 2x and 4x, together 7x. A pair of axes matches neither case
  // and is ignored.
  if (group != x * 7) return 0;
  const uint32_t n = KeyCount(t);
  switch (Format(t->word1)) {
    case kZvKeyStep: {
      uint32_t u[3];
      memcpy(u, v, sizeof u);
      zvInterpStepVector(Keys<zvKeyVector>(t), n, frame, u);
      memcpy(v, u, sizeof u);
      return 1;
    }
    case kZvKeyLinear:
      zvKeysInline::LinearVector(Keys<zvKeyVector>(t), n, frame, v);
      return 1;
    // Whole vectors come in step and linear form only; LayoutOf accepts the same two.
    default:
      return 0;
  }
}

// zvEvalRotationTrack's body, inlined into the track scan.
[[gnu::always_inline]] inline int EvalRotation(const zvMotionTrack* track, float frame, zvAngle angles[3], zvQuat* q, uint32_t order) {
  // The result says where the rotation went: 1 into angles, 2 into q, 0 nowhere. Callers OR these
  // values together, so they have to remain separate bits.
  const uint32_t g = track->word0 & kZvChanRotMask;
  const uint32_t fmt = Format(track->word1);
  const uint32_t n = KeyCount(track);
  const bool compact = Compact(track->word0);
  const int axis = Axis(g, kZvChanRotX);
  if (axis >= 0) {
    zvAngle* a = &angles[axis];
    if (compact) {
      // Compact keys hold 16-bit angles, so the evaluators work on a narrowed copy.
      int16_t v = static_cast<int16_t>(*a);
      switch (fmt) {
        case kZvKeyStep:
          zvInterpStepCompact(Keys<zvKeyCompact>(track), n, frame, &v);
          break;
        case kZvKeyLinear:
          zvKeysInline::LinearCompact(Keys<zvKeyCompact>(track), n, frame, &v);
          break;
        case kZvKeyHermite:
          zvInterpHermiteCompact(Keys<zvKeyCompactHermite>(track), n, frame, &v);
          break;
        default:
          return 0;
      }
      // Without keys the narrowed copy must not be stored back, or an angle of 0x12345 would
      // return as 0x2345.
      if (n > 0) *a = v;
      return 1;
    }
    switch (fmt) {
      case kZvKeyStep: {
        uint32_t u = static_cast<uint32_t>(*a);
        zvInterpStepScalar(Keys<zvKeyScalar>(track), n, frame, &u);
        *a = static_cast<zvAngle>(u);
        return 1;
      }
      case kZvKeyLinear:
        zvKeysInline::LinearAngle(Keys<zvKeyScalar>(track), n, frame, a);
        return 1;
      case kZvKeyBezier:
        zvInterpBezierAngle(Keys<zvKeyBezier>(track), n, frame, a);
        return 1;
      case kZvKeyHermite:
        zvInterpHermiteAngle(Keys<zvKeyHermite>(track), n, frame, a);
        return 1;
      default:
        return 0;
    }
  }
  if (g == kZvChanRotXYZ) {
    // Blended angle keys are turned into quaternions, which is why the rotation order is needed
    // here and the result is 2.
    if (QuatBlend(fmt)) {
      const zvQuat* ctl = SquadControlsFor(track, n, order);
      if (compact)
        zvInterpQuatCompact(Keys<zvKeyCompact3>(track), n, frame, q, order, fmt, ctl);
      else
        zvInterpQuatAngles(Keys<zvKeyVector>(track), n, frame, q, order, fmt, ctl);
      return 2;
    }
    // Checked before the compact split, since the branches below take anything that is not step
    // for linear.
    if (fmt != kZvKeyStep && fmt != kZvKeyLinear) return 0;
    if (compact) {
      int16_t v[3] = {static_cast<int16_t>(angles[0]), static_cast<int16_t>(angles[1]),
                      static_cast<int16_t>(angles[2])};
      if (fmt == kZvKeyStep)
        zvInterpStepCompact3(Keys<zvKeyCompact3>(track), n, frame, v);
      else
        zvInterpLinearCompact3(Keys<zvKeyCompact3>(track), n, frame, v);
      // The same guard as for one axis: the full angles stay when there are no keys.
      if (n > 0)
        for (int c = 0; c < 3; c++) angles[c] = v[c];
      return 1;
    }
    if (fmt == kZvKeyStep) {
      // The copy as 32-bit words relies on zvAngle being 4 bytes wide.
      uint32_t u[3];
      memcpy(u, angles, sizeof u);
      zvInterpStepVector(Keys<zvKeyVector>(track), n, frame, u);
      memcpy(angles, u, sizeof u);
    } else {
      zvInterpLinearAngles(Keys<zvKeyVector>(track), n, frame, angles);
    }
    return 1;
  }
  // Quaternion keys do not depend on a rotation order, so the single control set is passed
  // directly.
  if (g == kZvChanRotQuat) {
    if (fmt == kZvKeyStep) {
      zvInterpStepQuat(Keys<zvKeyQuat>(track), n, frame, q);
      return 2;
    }
    if (QuatBlend(fmt)) {
      zvInterpQuat(Keys<zvKeyQuat>(track), n, frame, q, fmt, track->squad);
      return 2;
    }
  }
  // Reached by two-axis combinations and by quaternion keys in a format without an evaluator.
  return 0;
}

// The layout an evaluator reads for a track: key size, alignment, whether
// the frames are i16, and which 4-byte words of a key hold floats (bit i:
// the word at byte 4 i).
struct KeyLayout {
  // 0 means that no evaluator reads this pair of channel and format, and the reader then leaves
  // the keys unchecked.
  uint32_t size;
  uint32_t align;
  // Compact keys keep an i16 frame in the first two bytes; the others start with a float frame.
  bool compactFrames;
  uint32_t floatWords;
};

// Must accept the same pairs as the evaluators' switches. A pair missing here would reach an
// evaluator with unchecked keys, and a wrong size would check the wrong bytes.
KeyLayout LayoutOf(uint32_t word0, uint32_t word1) {
  const uint32_t fmt = Format(word1);
  const KeyLayout none = {0, 4, false, 0};
  // One float or one full-size angle (its value word is no float).
  auto scalar = [&](bool angle) -> KeyLayout {
    // Bit 1 is the value word after the frame. For an angle it holds an integer whose bits could
    // look like a NaN, so it is left out of the finite test.
    const uint32_t value = angle ? 0 : 0x2;
    switch (fmt) {
      case kZvKeyStep:
      case kZvKeyLinear:
        return {8, 4, false, 0x1 | value};
      case kZvKeyBezier:
        // The six words are all floats apart from the value of an angle key: 0x3D covers words 0,
        // 2, 3, 4 and 5, and the value bit makes it 0x3F.
        return {24, 4, false, 0x3D | value};
      case kZvKeyHermite:
        return {16, 4, false, 0xD | value};
      default:
        return none;
    }
  };
  if (word0 == 0) return none;
  switch (GroupOf(word0)) {
    case kGroupRotation: {
      const uint32_t g = word0 & kZvChanRotMask;
      const bool compact = Compact(word0);
      if (Axis(g, kZvChanRotX) >= 0) {
        if (!compact) return scalar(true);
        if (fmt == kZvKeyStep || fmt == kZvKeyLinear) return {4, 2, true, 0};
        // Frame and angle share word 0 as two i16 values, so only words 1 and 2 are floats, hence
        // 0x6.
        if (fmt == kZvKeyHermite) return {12, 4, true, 0x6};
        return none;
      }
      if (g == kZvChanRotXYZ) {
        // A compact key is four i16 values, 8 bytes. A full one is a float frame and three integer
        // angles, so only word 0 is tested.
        if (fmt == kZvKeyStep || fmt == kZvKeyLinear || QuatBlend(fmt))
          return compact ? KeyLayout{8, 2, true, 0} : KeyLayout{16, 4, false, 0x1};
        return none;
      }
      // A frame and four components make five float words, 20 bytes and mask 0x1F.
      if (g == kZvChanRotQuat && (fmt == kZvKeyStep || QuatBlend(fmt))) return {20, 4, false, 0x1F};
      return none;
    }
    case kGroupTranslation:
    case kGroupScale: {
      const uint32_t x = GroupOf(word0) == kGroupTranslation ? kZvChanTransX : kZvChanScaleX;
      const uint32_t g = word0 & (x * 7);
      if (Axis(g, x) >= 0) return scalar(false);
      // A frame and three components, all floats, give 16 bytes and mask 0xF.
      if (g == x * 7 && (fmt == kZvKeyStep || fmt == kZvKeyLinear)) return {16, 4, false, 0xF};
      return none;
    }
    case kGroupEvent:
      if (!(word0 & kZvChanEventInt)) return scalar(false);
      // Integer events have a float frame only. The window format appears in this branch alone.
      if (fmt == kZvKeyStep || fmt == kZvKeyLinear || fmt == kZvKeyWindow) return {8, 4, false, 0x1};
      return none;
    case kGroupSwitch:
      return fmt == kZvKeyStep ? KeyLayout{8, 4, false, 0x1} : none;
    default:
      return none;
  }
}

// Squad tracks carry their control points: one set of key count for
// quaternion keys, one per rotation order for angle keys; 0 for others.
uint32_t SquadSets(uint32_t word0, uint32_t word1) {
  if (Format(word1) != kZvKeySquad || GroupOf(word0) != kGroupRotation) return 0;
  const uint32_t g = word0 & kZvChanRotMask;
  // The number multiplies the key count: 5 angle keys need 15 control points, 5 quaternion keys
  // need 5.
  return g == kZvChanRotQuat ? 1 : g == kZvChanRotXYZ ? 3 : 0;
}

void FillSquadControls(zvQuat* ctl, const zvMotionTrack* t, uint32_t n) {
  if ((t->word0 & kZvChanRotMask) == kZvChanRotQuat) {
    zvSquadControls(ctl, Keys<zvKeyQuat>(t), n);
    return;
  }
  // The order of this list is the order SquadControlsFor counts on. All three sets are built
  // because the rotation order belongs to the node and is not known while a motion is read.
  const uint32_t orders[3] = {0, kZvRotOrderXZY, kZvRotOrderZXY};
  for (uint32_t k = 0; k < 3; k++) {
    zvQuat* set = ctl + static_cast<size_t>(k) * n;
    if (Compact(t->word0))
      zvSquadControlsCompact(set, Keys<zvKeyCompact3>(t), n, orders[k]);
    else
      zvSquadControlsAngles(set, Keys<zvKeyVector>(t), n, orders[k]);
  }
}

void* BuildMotion(zvReader* r, uint32_t at) {
  zvFileMotion h;
  if (!zvReaderCopy(r, &h, at, sizeof h, "motion header")) return nullptr;
  // The result of zvReaderTake is tested only where something is stored, so a null does not end
  // the run: the checks go on and the stores are skipped.
  zvMotion* out = static_cast<zvMotion*>(zvReaderTake(r, sizeof(zvMotion)));
  // Must come before the count is cast to size_t, where a negative number would become enormous.
  if (h.trackCount < 0) {
    zvReaderFail(r, "negative track count %d", h.trackCount);
    return nullptr;
  }
  uint32_t tracksAt = 0;
  // The return value says only whether a pointer is there; errors show in r->failed, so both are
  // looked at.
  const bool present = zvReaderPointer(r, at + offsetof(zvFileMotion, tracks), &tracksAt, "motion tracks");
  if (r->failed) return nullptr;
  zvMotionTrack* tracks = nullptr;
  if (h.trackCount > 0) {
    // A motion without tracks may lack the pointer; it then gets a null track array.
    if (!present) {
      zvReaderFail(r, "%d tracks but no track pointer", h.trackCount);
      return nullptr;
    }
    // Bounds and alignment of the whole array are checked once, before single tracks are copied
    // out.
    if (!zvReaderSpan(r, tracksAt, h.trackCount, sizeof(zvFileMotionTrack), 4, "motion tracks")) return nullptr;
    tracks = static_cast<zvMotionTrack*>(zvReaderTake(r, sizeof(zvMotionTrack) * static_cast<size_t>(h.trackCount)));
  }
  for (int32_t i = 0; i < h.trackCount && !r->failed; i++) {
    const uint32_t ta = tracksAt + static_cast<uint32_t>(sizeof(zvFileMotionTrack)) * static_cast<uint32_t>(i);
    zvFileMotionTrack f;
    if (!zvReaderCopy(r, &f, ta, sizeof f, "motion track")) break;
    zvMotionTrack t;
    // Leaves squad null for tracks that carry no control points.
    memset(&t, 0, sizeof t);
    t.word0 = f.word0;
    t.word1 = f.word1;
    t.node = f.node;
    t.firstActive = f.firstActive;
    t.lastActive = f.lastActive;
    t.rangeStart = f.rangeStart;
    t.rangeEnd = f.rangeEnd;
    t.keyCount = f.keyCount;
    t.reserved = f.reserved;
    uint32_t keysAt = 0;
    const bool hasKeys = zvReaderPointer(r, ta + offsetof(zvFileMotionTrack, keys), &keysAt, "track keys");
    if (r->failed) break;
    const KeyLayout k = LayoutOf(f.word0, f.word1);
    if (k.size == 0) {
      // Never read: no evaluator pairs this channel and format.
      t.keys = hasKeys ? zvReaderLeaf(r, keysAt) : nullptr;
    } else {
      // Applies only to tracks that an evaluator reads; an unread track may have any count.
      if (f.keyCount < 1) {
        zvReaderFail(r, "track %d (node %d) has no keys", i, f.node);
        break;
      }
      if (!hasKeys) {
        zvReaderFail(r, "track %d (node %d): %d keys but no key pointer", i, f.node, f.keyCount);
        break;
      }
      // The loops below read straight from the file memory, so the whole key span has to be proved
      // inside it first.
      if (!zvReaderSpan(r, keysAt, f.keyCount, k.size, k.align, "track keys")) break;
      const uint8_t* p = r->file->base + keysAt;
      for (int32_t j = 1; j < f.keyCount; j++) {
        const uint8_t* a = p + static_cast<size_t>(j - 1) * k.size;
        const uint8_t* b = a + k.size;
        float fa, fb;
        if (k.compactFrames) {
          int16_t ia, ib;
          memcpy(&ia, a, 2);
          memcpy(&ib, b, 2);
          fa = ia;
          fb = ib;
        } else {
          memcpy(&fa, a, 4);
          memcpy(&fb, b, 4);
        }
        // Written as a negated test so that a NaN frame fails too. Frames 0, 5, 5 stop at key 2,
        // since equal frames would leave nothing to interpolate over.
        if (!(fb > fa)) {
          zvReaderFail(r, "track %d (node %d): key %d frame %g does not rise after %g", i, f.node, j, double(fb),
                       double(fa));
          break;
        }
      }
      // An infinite or NaN key makes no motion; the quaternion maths would
      // carry it into every blend (and angle conversions) that touches it.
      for (int32_t j = 0; j < f.keyCount && !r->failed && k.floatWords; j++) {
        const uint8_t* key = p + static_cast<size_t>(j) * k.size;
        for (uint32_t w = 0; w < k.size / 4; w++) {
          // Integer words are skipped; any bit pattern is a valid angle or event value.
          if (!(k.floatWords & (1u << w))) continue;
          float v;
          memcpy(&v, key + 4 * w, 4);
          // Also catches a bad frame in a track with a single key, which the rising test does not
          // compare with anything.
          if (!std::isfinite(v)) {
            zvReaderFail(r, "track %d (node %d): key %d word %u is not a finite number", i, f.node, j, w);
            break;
          }
        }
      }
      // The breaks above leave only the inner loops, so the failure has to be looked at again
      // here.
      if (r->failed) break;
      t.keys = zvReaderLeaf(r, keysAt);
      if (const uint32_t sets = SquadSets(f.word0, f.word1)) {
        const uint32_t n = static_cast<uint32_t>(f.keyCount);
        zvQuat* ctl = static_cast<zvQuat*>(zvReaderTake(r, sizeof(zvQuat) * n * sets));
        if (ctl && t.keys) {
          // Reads the keys through t, so t.keys must already be set.
          FillSquadControls(ctl, &t, n);
          t.squad = ctl;
        }
      }
    }
    if (tracks) tracks[i] = t;
  }
  // A track that failed ends the loop early, and no half-read motion is handed out.
  if (r->failed) return nullptr;
  if (out) {
    out->flags = h.flags;
    out->start = h.start;
    out->end = h.end;
    out->trackCount = h.trackCount;
    out->tracks = tracks;
    out->frameRate = h.frameRate;
  }
  return out;
}

}  // namespace

// Gives 0 for a pair of words that no evaluator reads.
uint32_t zvTrackKeySize(uint32_t word0, uint32_t word1) { return LayoutOf(word0, word1).size; }

zvMotion* zvReadMotion(const zvFileData* file, uint32_t payload, const char* who) {
  return static_cast<zvMotion*>(zvReadPayload(file, payload, who, BuildMotion));
}

int LocateMotionChunk(zvMotion** motion, const void* file, size_t size, const char* name) {
  // Without a place for the result nothing is opened, and this counts as success.
  if (!motion) return 0;
  const char* who = "LocateMotionChunk";
  ChunkFile cf;
  if (!ChunkFileOpen(&cf, file, size, name, who)) return 1;
  uint32_t payload = 0;
  // Negative is an error, 0 means the file holds no motion, positive means one was found. No
  // motion is still a result of 0 with *motion untouched, so callers should set it to null first.
  const int found = LocateMotionPayload(&cf, &payload, who);
  int result = found < 0 ? 1 : 0;
  if (found > 0) {
    zvMotion* m = zvReadMotion(&cf.data, payload, who);
    if (m)
      *motion = m;
    else
      result = 1;
  }
  // Reached on each path after a successful open, including a failed read.
  ChunkFileClose(&cf);
  return result;
}

// Settings -------------------------------------------------------------------

void zvSetMotionFrameStep(float step) { g_frameStep = step; }
float zvGetMotionFrameStep() { return g_frameStep; }
void zvSetMotionEventHandler(zvMotionEventHandler handler) { g_eventHandler = handler; }
zvMotionEventHandler zvGetMotionEventHandler() { return g_eventHandler; }
void zvSetMotionTreeObject(zvObject* object) { g_treeObject = object; }

// Wrapping -------------------------------------------------------------------

int zvWrapMotionFrame(float* out, uint32_t flags, float start, float end, float frame) {
  return WrapFrame(out, flags, start, end, frame);
}

// Evaluators -------------------------------------------------------------------

int zvEvalTranslationTrack(const zvMotionTrack* track, float frame, float t[3]) {
  // Testing the group and not just the mask turns away a track that also has a rotation bit, which
  // the scan would treat as rotation.
  if (GroupOf(track->word0) != kGroupTranslation) return 0;
  return EvalVectorChannel(track, track->word0 & kZvChanTransMask, kZvChanTransX, frame, t);
}

int zvEvalScaleTrack(const zvMotionTrack* track, float frame, float s[3]) {
  if (GroupOf(track->word0) != kGroupScale) return 0;
  return EvalVectorChannel(track, track->word0 & kZvChanScaleMask, kZvChanScaleX, frame, s);
}

// Rotation is the first group tried, so every track with a rotation bit is
// a rotation track; one without any matches none of its channels.
int zvEvalRotationTrack(const zvMotionTrack* track, float frame, zvAngle angles[3], zvQuat* q, uint32_t order) {
  return EvalRotation(track, frame, angles, q, order);
}

namespace {

// zvEvalEventTrack for a track the scan has taken as an event track, with a
// handler set.
int EvalEvent(zvMotionEvent* rec, const zvMotionTrack* track, float frame) {
  // A format without an evaluator still returns 1, and the event then carries the value 0.
  rec->value = 0;
  const uint32_t fmt = Format(track->word1);
  const uint32_t n = KeyCount(track);
  if (track->word0 & kZvChanEventInt) {
    switch (fmt) {
      case kZvKeyStep:
        zvInterpStepScalar(Keys<zvKeyScalar>(track), n, frame, &rec->value);
        break;
      case kZvKeyLinear:
        zvInterpLinearU32(Keys<zvKeyScalar>(track), n, frame, &rec->value);
        break;
      case kZvKeyWindow:
        // Outside a window there is no event: the 0 returned here keeps CallEventHandler from
        // calling the handler.
        if (!zvInterpWindow(Keys<zvKeyScalar>(track), n, frame, &rec->value)) {
          rec->value = 0;
          return 0;
        }
        break;
      default:
        break;
    }
    return 1;
  }
  float v = 0.0f;
  // The float is stored as raw bits, so 1.0 arrives as 0x3F800000. A handler tells the two kinds
  // apart by kZvChanEventInt in the record's word0.
  if (EvalFloat(track, frame, &v)) memcpy(&rec->value, &v, 4);
  return 1;
}

}  // namespace

int zvEvalEventTrack(zvMotionEvent* rec, const zvMotionTrack* track, float frame) {
  // rec is left untouched when 0 is returned here.
  if (!g_eventHandler || GroupOf(track->word0) != kGroupEvent) return 0;
  return EvalEvent(rec, track, frame);
}

int32_t zvEvalSwitchTrack(const zvMotionTrack* track, float frame) {
  // A step track is the only switch form; others read as 0, which means not culled.
  if (GroupOf(track->word0) != kGroupSwitch || Format(track->word1) != kZvKeyStep) return 0;
  uint32_t v = 0;
  zvInterpSwitch(Keys<zvKeyScalar>(track), KeyCount(track), frame, &v);
  return static_cast<int32_t>(v);
}

// Track selection ----------------------------------------------------------------

namespace {

// The track frame: the frame wrapped by the track's word 1 over its range;
// false when the track is not evaluated. A loop track's own range holds
// the frame as it is.
inline bool TrackFrame(const zvMotionTrack* t, uint32_t wrap, float frame, float* tf) {
  *tf = frame;
  // Shortcut for the plain loop case, with the same result as WrapFrame. The step rule is part of
  // the mask because it overrides the play mode.
  if ((wrap & (kZvMotionStepRule | kZvPlayModeMask)) == kZvPlayLoop && t->rangeStart <= frame && frame < t->rangeEnd)
    return true;
  return WrapFrame(tf, wrap, t->rangeStart, t->rangeEnd, frame) != 0;
}

void CallEventHandler(const zvMotionTrack* t, zvMotion* motion, int32_t node, int32_t index, float frame, float tf,
                      zvObject* object) {
  zvMotionEventHandler handler = g_eventHandler;
  if (!handler) return;
  zvMotionEvent rec;
  memset(&rec, 0, sizeof rec);
  // A window event outside its windows ends here, before the handler sees it.
  if (!EvalEvent(&rec, t, tf)) return;
  rec.node = node;
  // The record gets the frame given to the scan, while the value was taken at tf, the frame
  // wrapped by the track.
  rec.frame = frame;
  rec.motion = motion;
  rec.track = index;
  rec.word0 = t->word0;
  rec.word1 = t->word1;
  rec.object = object;
  // The record lives on this stack frame, so a handler that needs it later must copy it.
  handler(&rec);
}

// The scan behind zvScanNodeTracks. Returns the index of the first track of
// a higher node, or -1 when the list ends first.
template <bool kMatrixPath>
[[gnu::always_inline]] inline int32_t Scan(zvNodeChannels* ch, int32_t* sw, zvMotion* motion, int32_t node, uint32_t order, int32_t first,
                    float frame, zvObject* object) {
  // Only the matrix path has this rule; the pose path wraps by the track's own mode at its last
  // frame too.
  const bool clampAtEnd = kMatrixPath && (motion->flags & kZvPlayClamp);
  const zvMotionTrack* tracks = motion->tracks;
  const int32_t count = motion->trackCount;
  // A negative index starts at the beginning of the list.
  for (int32_t i = first < 0 ? 0 : first; i < count; i++) {
    const zvMotionTrack* t = &tracks[i];
    // Relies on tracks sorted by node: nothing after the first higher node can belong to this one.
    if (t->node > node) return i;
    const uint32_t w0 = t->word0;
    // Lower nodes can still lie ahead when the caller did not advance its index, as after an aim
    // or two-bone solve.
    if (t->node < node || w0 == 0) continue;
    // Both ends of the active range count as inside, and a NaN frame fails the test.
    if (!(t->firstActive <= frame && frame <= t->lastActive)) continue;
    // Forces the last frame to be held: a track that loops over 0..10 and is last active at 10 is
    // read at 10, not at 0.
    const uint32_t wrap = (clampAtEnd && frame == t->lastActive) ? static_cast<uint32_t>(kZvPlayClamp) : t->word1;
    float tf;
    if (!TrackFrame(t, wrap, frame, &tf)) continue;
    if (w0 & kZvChanRotMask) {
      // Several tracks may serve one node, for example one per axis. Each overwrites only its own
      // part of ch, and the results gather as bits.
      ch->rRes |= EvalRotation(t, tf, ch->angles, &ch->q, order);
    } else if (w0 & kZvChanTransMask) {
      ch->tRes |= EvalVectorChannel(t, w0 & kZvChanTransMask, kZvChanTransX, tf, ch->t);
    } else if (w0 & kZvChanScaleMask) {
      ch->sRes |= EvalVectorChannel(t, w0 & kZvChanScaleMask, kZvChanScaleX, tf, ch->s);
    } else if (w0 & kZvChanEventMask) {
      // Fires on every scan of the node, so evaluating the same node twice at one frame calls the
      // handler twice.
      CallEventHandler(t, motion, node, i, frame, tf, object);
    } else if (kMatrixPath && (w0 & kZvChanSwitch) && sw) {
      *sw = zvEvalSwitchTrack(t, tf);
    }
  }
  return -1;
}

}  // namespace

int32_t zvScanNodeTracks(zvNodeChannels* ch, int32_t* sw, zvMotion* motion, int32_t node, uint32_t order,
                         int32_t first, float frame, bool matrixPath, zvObject* object) {
  const int32_t r = matrixPath ? Scan<true>(ch, sw, motion, node, order, first, frame, object)
                               : Scan<false>(ch, sw, motion, node, order, first, frame, object);
  // At the end of the list the old index is returned, not the count, so a later node scans the
  // last stretch again and finds nothing of its own.
  return r < 0 ? first : r;
}

void zvSampleObjectPose(zvPoseNode* pose, zvObject* obj, zvMotion* motion, float frame) {
  const zvMotionTrack* tracks = motion->tracks;
  const int32_t count = motion->trackCount;
  const int32_t nodes = obj->nodeCount;
  int32_t r = 0;
  for (int32_t i = 0; i < nodes; i++) {
    const zvNode* n = &obj->nodes[i];
    const uint32_t flags = n->flags;
    zvPoseNode* p = &pose[i];
    // Once the list has ended (or reached a higher node) there is nothing
    // to scan for this node: its rest values go straight to the pose.
    if (!(r < count && tracks[r].node <= i)) {
      p->translation.x = n->translation[0];
      p->translation.y = n->translation[1];
      p->translation.z = n->translation[2];
      // These nodes keep only their X rest angle; Y and Z count as zero.
      const bool rollOnly = (flags & 0x1C000) != 0;
      const zvAngle ax = n->rotation[0], ay = rollOnly ? 0 : n->rotation[1], az = rollOnly ? 0 : n->rotation[2];
      // Flag 2 drops the rest rotation. Three zero angles skip the conversion, as they give the
      // identity in any order.
      if ((flags & 2) || (ax | ay | az) == 0)
        p->rotation = zvQuat{0.0f, 0.0f, 0.0f, 1.0f};
      else
        zvQuatFromAngles(&p->rotation, ax, ay, az, flags & kZvRotOrderMask);
      p->scale.x = n->scale[0];
      p->scale.y = n->scale[1];
      p->scale.z = n->scale[2];
      continue;
    }
    zvNodeChannels ch;
    memcpy(ch.t, n->translation, sizeof ch.t);
    memcpy(ch.s, n->scale, sizeof ch.s);
    if (flags & 2) {
      // Tracks that write a single axis then build on zero angles and not on the rest rotation.
      ch.angles[0] = ch.angles[1] = ch.angles[2] = 0;
    } else {
      const bool rollOnly = (flags & 0x1C000) != 0;
      ch.angles[0] = n->rotation[0];
      ch.angles[1] = rollOnly ? 0 : n->rotation[1];
      ch.angles[2] = rollOnly ? 0 : n->rotation[2];
    }
    // Starting from 0 makes bit 2 of rRes a sure sign that a track wrote q, which is not set
    // before the scan.
    ch.tRes = ch.rRes = ch.sRes = 0;
    const uint32_t order = flags & kZvRotOrderMask;
    const int32_t next = Scan<false>(&ch, nullptr, motion, i, order, r, frame, obj);
    // Here the end of the list becomes count, so the remaining nodes take the short path above
    // without scanning.
    r = next < 0 ? count : next;
    // Unless a quaternion track wrote q, it is the quaternion of the
    // angles; three zero angles give the identity in every order.
    if (!(ch.rRes & 2)) {
      if ((ch.angles[0] | ch.angles[1] | ch.angles[2]) == 0)
        ch.q = zvQuat{0.0f, 0.0f, 0.0f, 1.0f};
      else
        zvQuatFromAngles(&ch.q, ch.angles[0], ch.angles[1], ch.angles[2], order);
    }
    // Flags 1 and 4 are not looked at on this path: the rest translation and scale stand unless a
    // track replaced them.
    p->translation.x = ch.t[0];
    p->translation.y = ch.t[1];
    p->translation.z = ch.t[2];
    p->rotation = ch.q;
    p->scale.x = ch.s[0];
    p->scale.y = ch.s[1];
    p->scale.z = ch.s[2];
  }
}

int32_t zvApplyNodeMotion(zvMatrix* m, int32_t* sw, const zvMatrix* base, const zvNode* node, int32_t index,
                          zvMotion* motion, int32_t first, float frame) {
  const uint32_t nf = node->flags;
  zvNodeChannels ch;
  // m comes in as the parent's matrix and leaves as the node's. The rest values are loaded first,
  // so a track for one axis leaves the others at rest.
  memcpy(ch.t, node->translation, sizeof ch.t);
  memcpy(ch.s, node->scale, sizeof ch.s);
  ch.angles[0] = node->rotation[0];
  const bool rollOnly = (nf & 0x1C000) != 0;
  ch.angles[1] = rollOnly ? 0 : node->rotation[1];
  ch.angles[2] = rollOnly ? 0 : node->rotation[2];
  ch.q = zvQuat{0.0f, 0.0f, 0.0f, 1.0f};
  // A channel begins as 1, meaning apply the rest values, or as 0 if its flag says to skip them. A
  // track that writes the channel sets the bit again, so animated values are applied even on a
  // flagged node.
  ch.tRes = (nf & 1) ? 0 : 1;
  ch.rRes = (nf & 2) ? 0 : 1;
  ch.sRes = (nf & 4) ? 0 : 1;
  // A node without an active switch track reports 0 and not the value of the node before it.
  if (sw) *sw = 0;
  const uint32_t order = nf & kZvRotOrderMask;
  const int32_t r = Scan<true>(&ch, sw, motion, index, order, first, frame, g_treeObject);
  const int32_t resume = r < 0 ? first : r;

  zvMatrix identity;
  const zvMatrix* b = base ? base : zvMatIdentity(&identity);
  if (ch.tRes == 1) {
    // The position is taken through the base and replaces the parent's, while the 3x3 part of m
    // still comes from the parent.
    if (nf & 0x2000) {
      const zvVec t = {ch.t[0], ch.t[1], ch.t[2]};
      zvVec p;
      zvVecTransformPoint(&p, b, &t);
      m->m[12] = p.x;
      m->m[13] = p.y;
      m->m[14] = p.z;
    } else {
      zvMatMulTrans(m, m, ch.t[0], ch.t[1], ch.t[2]);
    }
  }
  // Follows the translation, which still had to run along the parent's axes. The node's own
  // rotation is then applied on top of the base's.
  if (nf & 0x1000)
    for (int c = 0; c < 3; c++)
      for (int r = 0; r < 3; r++) m->m[c * 4 + r] = b->m[c * 4 + r];
  for (int c = 0; c < 3; c++) {
    // Bits 0x40000, 0x80000 and 0x100000 each bring one axis back to unit length, which removes
    // inherited scale.
    if (!(nf & (0x40000u << c))) continue;
    float* col = &m->m[c * 4];
    const float l2 = col[0] * col[0] + col[1] * col[1] + col[2] * col[2];
    // A zero axis has no direction to keep and would make the reciprocal root infinite.
    if (l2 == 0.0f) continue;
    // For a column of (0, 3, 4) the squared length is 25, k is 0.2 and the column becomes (0, 0.6,
    // 0.8).
    const float k = zvRsqrt(l2);
    for (int r = 0; r < 3; r++) col[r] *= k;
  }
  // A quaternion track on a normal node leaves 1 | 2 = 3, so this exact comparison fails and q is
  // used in place of the angles.
  if (ch.rRes == 1) {
    if (order == kZvRotOrderXZY)
      zvMatMulRotXZY(m, m, ch.angles[0], ch.angles[1], ch.angles[2]);
    else if (order == kZvRotOrderZXY)
      zvMatMulRotZXY(m, m, ch.angles[0], ch.angles[1], ch.angles[2]);
    else
      zvMatMulRotXYZ(m, m, ch.angles[0], ch.angles[1], ch.angles[2]);
  } else if (ch.rRes & 2) {
    zvMatMulQuat(m, m, &ch.q);
  }
  // Scale comes last, so it stretches the node's own axes without moving its position.
  if (ch.sRes == 1) zvMatMulScale(m, m, ch.s[0], ch.s[1], ch.s[2]);
  return resume;
}
