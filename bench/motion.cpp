// Pose sampling for 128 instances per update, against a reference sampler
// as generic as ours written with glm: the same motion turned into plain
// arrays at set-up (frames, values in radians, quaternions and their squad
// intermediates, which depend only on the keys), then per instance the
// motion's play mode, and per node a scan of its tracks from the previous
// node's resume index with the active window, the track's own play mode
// and range, and the channel and key format of each track (std::upper_bound
// for the segment, glm::mix, glm::slerp, glm::squad, glm::angleAxis in the
// node's rotation order; a node no angle track moves keeps its rest
// quaternion, taken once). Both run in the same process on the demo chain
// (three nodes: a linear translation, a full-size and a compact angle, a
// squad quaternion track) and on the demo rig (translation triples); the
// time per instance and the ratio are printed after the table.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>

#include "bench/bench_ratio.h"
#include "renderlib/scene/zv_keys.h"
#include "renderlib/scene/zv_motion.h"
#include "renderlib/scene/zv_pose.h"
#include "render/chunk_file.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/motion_writer.h"

namespace {

// Two samplers turn the same motion and object into poses: the renderlib call zvCalcMotionPose and
// RefMotion::Sample. A Case loads one model and motion, converts them once into a RefMotion, and
// keeps separate frame counters and pose arrays for the two sides. main first runs SamePoses on
// both cases, which also builds them, so loading stays out of the timed loops. The benchmarks then
// advance each instance by one frame and sample it, and main divides the reported times into
// figures per instance and a ratio.
constexpr int kInstances = 128;
// Radians per unit of the integer angles in nodes and keys: 16384 units give 1.5708, a quarter
// turn.
constexpr float kAngleToRad = 9.58737992e-5f;

// Advances every instance's frame by one update, as the game does.
inline float Advance(float& f) {
  // One subtraction is enough to stay below 240, because the counters start below 93 and grow by 1
  // per call.
  f += 1.0f;
  if (f >= 240.0f) f -= 240.0f;
  return f;
}

// ---------------------------------------------------------------------------
// The reference sampler's own records.

enum RefChannel { kRefTrans, kRefTrans3, kRefScale, kRefScale3, kRefAngle, kRefQuat, kRefNone };
enum RefFormat { kRefStep, kRefLinear, kRefSlerp, kRefNlerp, kRefSquad };
enum RefMode { kRefOnce, kRefClamp, kRefLoop, kRefPingPong, kRefNoMode };

// A mode value outside the four known ones becomes kRefNoMode, which Wrap reports as not playing.
RefMode ModeOf(uint32_t flags) {
  switch (flags & kZvPlayModeMask) {
    case kZvPlayOnce: return kRefOnce;
    case kZvPlayClamp: return kRefClamp;
    case kZvPlayLoop: return kRefLoop;
    case kZvPlayPingPong: return kRefPingPong;
    default: return kRefNoMode;
  }
}

// The frame in start..end by play mode; false outside a once range.
bool Wrap(RefMode mode, float start, float end, float f, float* out) {
  const float len = end - start;
  *out = f;
  switch (mode) {
    case kRefOnce:
      // The end frame is outside a once range, whereas clamp below can return it.
      return f >= start && f < end;
    case kRefClamp:
      *out = std::min(std::max(f, start), end);
      return true;
    case kRefLoop:
      if (f >= start && f < end) return true;
      // Subtracts whole lengths, also for frames before start: with range 10 to 20, frame 37 gives
      // floor(2.7) = 2 and so 17, and frame 20 gives 10. A range of length zero leaves the frame
      // as it came, which avoids the division.
      if (len != 0) *out = f - std::floor((f - start) / len) * len;
      return true;
    case kRefPingPong: {
      if (len == 0) return true;
      // n counts the passes and r is the position within one pass; odd passes run backwards. With
      // range 0 to 10, frame 13 gives n = 1 and r = 3, so 7. Frame -3 gives n = -1 and r = 7, so
      // 3, since fmod(-1, 2) is not 0 either.
      const float n = std::floor((f - start) / len);
      const float r = f - n * len;
      *out = std::fmod(n, 2.0f) == 0 ? r : end - (r - start);
      return true;
    }
    default:
      return false;
  }
}

// One track with its keys unpacked. frames runs parallel to values for vector, scalar and angle
// channels, or to quats and inner for a quaternion channel; the other arrays stay empty.
struct RefTrack {
  RefChannel channel = kRefNone;
  RefFormat format = kRefStep;
  int axis = 0;
  int node = 0;
  float firstActive = 0, lastActive = 0, rangeStart = 0, rangeEnd = 0;
  RefMode mode = kRefLoop;
  std::vector<float> frames;
  std::vector<glm::vec3> values;  // one value in x, or three; angles in radians
  std::vector<glm::quat> quats, inner;

  // Index of the last key at or before f, or 0 before the first key. With keys at 0, 10 and 20,
  // frame 10 gives 1 and frame 25 gives 2. The frames must be in ascending order for the binary
  // search.
  size_t Seg(float f) const {
    const size_t k = static_cast<size_t>(std::upper_bound(frames.begin(), frames.end(), f) - frames.begin());
    return k == 0 ? 0 : k - 1;
  }
  // Needs a key after lo, so callers rule out the last key first. Where Seg found a key at or
  // before f, the next key is strictly later, so the divisor is positive even if some keys share a
  // frame.
  float Weight(size_t lo, float f) const { return (f - frames[lo]) / (frames[lo + 1] - frames[lo]); }
  glm::vec3 Value(float f) const {
    const size_t lo = Seg(f);
    // Past the last key there is no segment to blend, so its value holds. The track needs at least
    // one key, since values[lo] is read in either case.
    if (format == kRefStep || lo + 1 >= frames.size()) return values[lo];
    return glm::mix(values[lo], values[lo + 1], Weight(lo, f));
  }
  glm::quat Quat(float f) const {
    const size_t lo = Seg(f);
    if (format == kRefStep || lo + 1 >= frames.size()) return quats[lo];
    const float w = Weight(lo, f);
    if (format == kRefNlerp) {
      // q and -q are the same rotation, so the second key is negated when the two point apart;
      // otherwise the blend would take the long way round or pass near zero length before the
      // normalize.
      const glm::quat b = glm::dot(quats[lo], quats[lo + 1]) <= 0 ? -quats[lo + 1] : quats[lo + 1];
      return glm::normalize(quats[lo] * (1 - w) + b * w);
    }
    // squad needs a neighbour on both sides of the segment. With five keys, segments 1 and 2 use
    // it, while 0 and 3 fall through to slerp.
    if (format == kRefSquad && lo > 0 && lo + 2 < frames.size())
      return glm::squad(quats[lo], quats[lo + 1], inner[lo], inner[lo + 1], w);
    // Linear quaternion tracks end here as well; glm::slerp picks the shorter arc itself.
    return glm::slerp(quats[lo], quats[lo + 1], w);
  }
};

// The rest state of a node, which Sample uses for each channel that no playing track replaces.
struct RefNode {
  glm::vec3 t, angles, s;  // angles in radians
  uint32_t order;
  glm::quat rest;  // of the angles (identity without rotation), taken once
};

struct RefPose {
  glm::vec3 t;
  glm::quat q;
  glm::vec3 s;
};

// The rightmost factor turns first, so y * z * x applies x, then z, then y. An order value other
// than the two tested is treated as x, then y, then z.
glm::quat FromAngles(const glm::vec3& a, uint32_t order) {
  const glm::quat x = glm::angleAxis(a.x, glm::vec3(1, 0, 0)), y = glm::angleAxis(a.y, glm::vec3(0, 1, 0)),
                  z = glm::angleAxis(a.z, glm::vec3(0, 0, 1));
  if (order == kZvRotOrderXZY) return y * z * x;
  if (order == kZvRotOrderZXY) return y * x * z;
  return z * y * x;
}

// The motion and object of one case in the reference's records.
struct RefMotion {
  RefMode mode;
  float start, end;
  std::vector<RefTrack> tracks;  // by node, as the file keeps them
  std::vector<RefNode> nodes;

  // Copies all it needs from the motion and object, so that Sample touches only plain arrays.
  // Nodes keep the object's order, because a track names its node by index.
  RefMotion(const zvMotion* m, const zvObject* obj) : mode(ModeOf(m->flags)), start(m->start), end(m->end) {
    for (int32_t i = 0; i < obj->nodeCount; i++) {
      const zvNode& n = obj->nodes[i];
      const float k = kAngleToRad;
      const bool roll = (n.flags & 0x1C000) != 0;
      const bool none = (n.flags & 2) != 0;
      RefNode r;
      r.t = glm::vec3(n.translation[0], n.translation[1], n.translation[2]);
      // Bit 2 clears all three angles and takes precedence; otherwise any of the roll bits keeps
      // only the x angle.
      r.angles = none ? glm::vec3(0)
                      : glm::vec3(n.rotation[0] * k, roll ? 0 : n.rotation[1] * k, roll ? 0 : n.rotation[2] * k);
      r.s = glm::vec3(n.scale[0], n.scale[1], n.scale[2]);
      r.order = n.flags & kZvRotOrderMask;
      r.rest = FromAngles(r.angles, r.order);
      nodes.push_back(r);
    }
    for (int32_t i = 0; i < m->trackCount; i++) tracks.push_back(Convert(m->tracks[i]));
  }

  // Unpacks the channel, format and key type from the two words once, so that no bit tests remain
  // at sampling time.
  static RefTrack Convert(const zvMotionTrack& t) {
    RefTrack r;
    r.node = t.node;
    r.firstActive = t.firstActive;
    r.lastActive = t.lastActive;
    r.rangeStart = t.rangeStart;
    r.rangeEnd = t.rangeEnd;
    r.mode = ModeOf(t.word1);
    const uint32_t fmt = t.word1 & kZvKeyFormatMask;
    r.format = fmt == kZvKeyStep     ? kRefStep
               : fmt == kZvKeyLinear ? kRefLinear
               : fmt == kZvKeySlerp  ? kRefSlerp
               : fmt == kZvKeyNlerp  ? kRefNlerp
               : fmt == kZvKeySquad  ? kRefSquad
                                     : kRefStep;
    const uint32_t rot = t.word0 & kZvChanRotMask, trans = t.word0 & kZvChanTransMask,
                   scale = t.word0 & kZvChanScaleMask;
    const bool compact = (t.word0 & kZvValueTypeMask) == kZvValueCompact;
    // Maps a single axis bit to 0, 1 or 2, given the x bit of its group; a combination of bits
    // gives -1.
    auto axisOf = [](uint32_t g, uint32_t x) { return g == x ? 0 : g == x << 1 ? 1 : g == x << 2 ? 2 : -1; };
    const int n = t.keyCount;
    if (rot == kZvChanRotQuat) {
      r.channel = kRefQuat;
      for (int k = 0; k < n; k++) {
        const zvKeyQuat& q = static_cast<const zvKeyQuat*>(t.keys)[k];
        r.frames.push_back(q.frame);
        // glm's quaternion constructor takes w first, unlike the x, y, z order of the other
        // arguments.
        r.quats.push_back(glm::quat(q.q.w, q.q.x, q.q.y, q.q.z));
      }
      // A second pass, since an intermediate needs the key after it. The first and last entries
      // only keep the indices aligned: Quat uses squad on inner segments alone and never reads
      // them.
      for (int k = 0; k < n; k++)
        r.inner.push_back(k == 0 || k + 1 == n ? r.quats[k]
                                               : glm::intermediate(r.quats[k - 1], r.quats[k], r.quats[k + 1]));
    } else if (rot && axisOf(rot, kZvChanRotX) >= 0 && fmt <= kZvKeyStep) {
      r.channel = kRefAngle;
      r.axis = axisOf(rot, kZvChanRotX);
      for (int k = 0; k < n; k++) {
        if (compact) {
          const zvKeyCompact& c = static_cast<const zvKeyCompact*>(t.keys)[k];
          r.frames.push_back(c.frame);
          // Angles are stored as plain numbers and later mixed as such, so an angle track follows
          // the key values and does not look for the shorter way round.
          r.values.push_back(glm::vec3(c.angle * kAngleToRad, 0, 0));
        } else {
          const zvKeyScalar& s = static_cast<const zvKeyScalar*>(t.keys)[k];
          r.frames.push_back(s.frame);
          r.values.push_back(glm::vec3(s.value.i * kAngleToRad, 0, 0));
        }
      }
    } else if (!rot && (trans || scale) && fmt <= kZvKeyStep) {
      const uint32_t g = trans ? trans : scale, x = trans ? kZvChanTransX : kZvChanScaleX;
      // x * 7 is the x bit and the two above it, so all three axes are keyed together and each key
      // holds a vector.
      const bool three = g == x * 7;
      r.channel = trans ? (three ? kRefTrans3 : kRefTrans) : (three ? kRefScale3 : kRefScale);
      r.axis = three ? 0 : axisOf(g, x);
      for (int k = 0; k < n; k++) {
        if (three) {
          const zvKeyVector& v = static_cast<const zvKeyVector*>(t.keys)[k];
          r.frames.push_back(v.frame);
          r.values.push_back(glm::vec3(v.value[0].f, v.value[1].f, v.value[2].f));
        } else {
          const zvKeyScalar& s = static_cast<const zvKeyScalar*>(t.keys)[k];
          r.frames.push_back(s.frame);
          r.values.push_back(glm::vec3(s.value.f, 0, 0));
        }
      }
    } else {
      // Stopping here keeps a track that the reference cannot sample from being timed as if it
      // were handled.
      fprintf(stderr, "bench_motion: the reference has no evaluator for word0 0x%x word1 0x%x\n", t.word0, t.word1);
      exit(1);
    }
    return r;
  }

  // Writes one pose per node, so pose must have room for nodes.size() entries. Outside a once
  // range, or without a known mode, the whole object gets its rest pose.
  void Sample(RefPose* pose, float frame) const {
    float f;
    if (!Wrap(mode, start, end, frame, &f)) {
      for (size_t i = 0; i < nodes.size(); i++) pose[i] = {nodes[i].t, nodes[i].rest, nodes[i].s};
      return;
    }
    // r is not reset between nodes, so the tracks are walked once per call. This relies on their
    // being sorted by node: a track met after its node has passed is skipped.
    size_t r = 0;
    for (size_t i = 0; i < nodes.size(); i++) {
      const RefNode& n = nodes[i];
      glm::vec3 t = n.t, a = n.angles, s = n.s;
      glm::quat q;
      bool quat = false, angle = false;
      for (; r < tracks.size() && tracks[r].node <= static_cast<int>(i); r++) {
        const RefTrack& k = tracks[r];
        // The active window is tested against the motion's wrapped frame and includes both ends;
        // only then does the track's own mode map that frame into its range.
        if (k.node < static_cast<int>(i) || !(k.firstActive <= f && f <= k.lastActive)) continue;
        float tf;
        if (!Wrap(k.mode, k.rangeStart, k.rangeEnd, f, &tf)) continue;
        switch (k.channel) {
          case kRefTrans: t[k.axis] = k.Value(tf).x; break;
          case kRefTrans3: t = k.Value(tf); break;
          case kRefScale: s[k.axis] = k.Value(tf).x; break;
          case kRefScale3: s = k.Value(tf); break;
          case kRefAngle:
            // Replaces one axis and keeps the rest angles of the others, so the quaternion can
            // only be built after the last track of the node.
            a[k.axis] = k.Value(tf).x;
            angle = true;
            break;
          case kRefQuat:
            q = k.Quat(tf);
            quat = true;
            break;
          default: break;
        }
      }
      // A quaternion track wins over angle tracks on the same node. q is read only when quat is
      // set, as it has no value before that.
      pose[i] = {t, quat ? q : angle ? FromAngles(a, n.order) : n.rest, s};
    }
  }
};

// ---------------------------------------------------------------------------
// The two cases.

struct Case {
  zvObject* obj = nullptr;
  zvMotion* motion = nullptr;
  // Each side advances its own copy, so both see the same sequence of frames whichever runs first.
  std::vector<float> frames, refFrames;  // one per instance
  std::vector<zvPoseNode> poses;
  RefMotion* ref = nullptr;
  std::vector<RefPose> refPoses;

  Case(const ObjectDesc& o, const MotionDesc& m, const char* name) {
    std::vector<uint8_t> model = ModelFileBytes(o);
    std::vector<uint8_t> mot = MotionFileBytes(m);
    if (LocateObjectChunks(&obj, nullptr, model.data(), model.size(), name) != 0 ||
        LocateMotionChunk(&motion, mot.data(), mot.size(), name) != 0 || !obj || !motion) {
      fprintf(stderr, "bench_motion: %s does not load\n", name);
      exit(1);
    }
    // Spreads the instances over the motion, from frame 0 to 92.71 for the last one, with
    // fractional positions between them.
    for (int i = 0; i < kInstances; i++) frames.push_back(static_cast<float>(i) * 0.73f);
    refFrames = frames;
    // One flat array with the nodes of an instance side by side: with three nodes, instance 5
    // starts at entry 15.
    poses.resize(static_cast<size_t>(kInstances) * obj->nodeCount);
    ref = new RefMotion(motion, obj);
    refPoses.resize(static_cast<size_t>(kInstances) * obj->nodeCount);
  }
};

// Built on the first call and shared by both benchmarks of the pair.
Case& Chain() {
  static Case c(DemoChainObject(), DemoChainMotion(), "chain");
  return c;
}

Case& Rig() {
  static Case c(DemoRigObject(), DemoRigMotion(), "rig");
  return c;
}

void Ours(benchmark::State& st, Case& c) {
  const int32_t n = c.obj->nodeCount;
  for (auto _ : st) {
    for (int i = 0; i < kInstances; i++)
      zvCalcMotionPose(&c.poses[static_cast<size_t>(i) * n], c.obj, c.motion, Advance(c.frames[i]));
    // Nothing reads the poses afterwards, so these two calls keep the compiler from dropping the
    // writes. One iteration covers all instances.
    benchmark::DoNotOptimize(c.poses.data());
    benchmark::ClobberMemory();
  }
}

void Reference(benchmark::State& st, Case& c) {
  const size_t n = static_cast<size_t>(c.obj->nodeCount);
  for (auto _ : st) {
    for (int i = 0; i < kInstances; i++) c.ref->Sample(&c.refPoses[i * n], Advance(c.refFrames[i]));
    benchmark::DoNotOptimize(c.refPoses.data());
    benchmark::ClobberMemory();
  }
}

void BM_ChainPose_zv(benchmark::State& st) { Ours(st, Chain()); }
void BM_ChainPose_glm(benchmark::State& st) { Reference(st, Chain()); }
void BM_RigPose_zv(benchmark::State& st) { Ours(st, Rig()); }
void BM_RigPose_glm(benchmark::State& st) { Reference(st, Rig()); }

BENCHMARK(BM_ChainPose_zv);
BENCHMARK(BM_ChainPose_glm);
BENCHMARK(BM_RigPose_zv);
BENCHMARK(BM_RigPose_glm);

// The reference must sample the same poses: compared once before the runs.
bool SamePoses(Case& c, const char* name) {
  const size_t n = static_cast<size_t>(c.obj->nodeCount);
  std::vector<zvPoseNode> ours(n);
  std::vector<RefPose> ref(n);
  float worst = 0;
  // Starts below 0 and runs past 240, beyond the frames of the timed loops, so that the handling
  // of frames outside a range is compared too.
  for (float f = -30; f < 300; f += 0.37f) {
    zvCalcMotionPose(ours.data(), c.obj, c.motion, f);
    c.ref->Sample(ref.data(), f);
    for (size_t i = 0; i < n; i++) {
      const zvPoseNode& p = ours[i];
      const RefPose& r = ref[i];
      // Takes the nearer of q and -q, which are the same rotation: (0, 0, 0, 1) against (0, 0, 0,
      // -1) gives 2 and 0, so the difference is 0.
      const float dq = std::min(glm::length(glm::vec4(p.rotation.x - r.q.x, p.rotation.y - r.q.y,
                                                      p.rotation.z - r.q.z, p.rotation.w - r.q.w)),
                                glm::length(glm::vec4(p.rotation.x + r.q.x, p.rotation.y + r.q.y,
                                                      p.rotation.z + r.q.z, p.rotation.w + r.q.w)));
      worst = std::max({worst, dq, glm::length(glm::vec3(p.translation.x, p.translation.y, p.translation.z) - r.t),
                        glm::length(glm::vec3(p.scale.x, p.scale.y, p.scale.z) - r.s)});
    }
  }
  printf("%s: largest difference between our poses and the reference's: %.2g\n", name, worst);
  if (worst > 2e-3f) {
    fprintf(stderr, "bench_motion: the reference samples other poses than ours\n");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!SamePoses(Chain(), "demo chain") || !SamePoses(Rig(), "demo rig")) return 1;
  RatioReporter rep;
  if (!RunBenchmarks(argc, argv, &rep)) return 1;
  struct Row {
    const char* what;
    const char* ours;
    const char* ref;
  };
  for (const Row& r : {Row{"demo chain", "BM_ChainPose_zv", "BM_ChainPose_glm"},
                       Row{"demo rig", "BM_RigPose_zv", "BM_RigPose_glm"}}) {
    auto o = rep.cpu.find(r.ours), g = rep.cpu.find(r.ref);
    // A benchmark that did not run has no entry, so its row is left out; the last test avoids
    // dividing by zero.
    if (o == rep.cpu.end() || g == rep.cpu.end() || g->second <= 0) continue;
    std::printf("\n%s pose, %d instances per update (time unit as in the table):\n", r.what, kInstances);
    // The recorded time is for one update of all instances: 12800 would print as 100. The ratio
    // needs no such division, since it cancels.
    std::printf("  zvCalcMotionPose per instance      %10.2f\n", o->second / kInstances);
    std::printf("  generic glm sampler per instance   %10.2f\n", g->second / kInstances);
    std::printf("  ratio, ours / reference            %10.3f\n", o->second / g->second);
  }
  return 0;
}
