// Pose sampling of the demo chain's motion for 128 instances per update,
// against a plain loop over the same keys with glm (binary search, glm::mix
// for floats and angles, glm::slerp for the quaternion keys). Both run in
// the same process; the time per instance and the ratio are printed after
// the table. The hand's keys are blended by squad on the inner segment, so
// the reference uses glm's squad there (with glm::intermediate controls).

#include <algorithm>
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

constexpr int kInstances = 128;
constexpr float kAngleToRad = 9.58737992e-5f;

struct Chain {
  zvObject* obj = nullptr;
  zvMotion* motion = nullptr;
  std::vector<float> frames;  // one per instance
  std::vector<zvPoseNode> poses;

  Chain() {
    std::vector<uint8_t> model = ModelFileBytes(DemoChainObject());
    std::vector<uint8_t> mot = MotionFileBytes(DemoChainMotion());
    if (LocateObjectChunks(&obj, nullptr, model.data(), model.size(), "chain_model.bin") != 0 ||
        LocateMotionChunk(&motion, mot.data(), mot.size(), "chain_motion.bin") != 0 || !obj || !motion) {
      fprintf(stderr, "bench_motion: demo chain does not load\n");
      exit(1);
    }
    for (int i = 0; i < kInstances; i++) frames.push_back(static_cast<float>(i) * 0.73f);
    poses.resize(static_cast<size_t>(kInstances) * obj->nodeCount);
  }
};

Chain& C() {
  static Chain c;
  return c;
}

// Advances every instance's frame by one update, as the game does.
inline float Advance(float& f) {
  f += 1.0f;
  if (f >= 240.0f) f -= 240.0f;
  return f;
}

void BM_ChainPose_zv(benchmark::State& st) {
  Chain& c = C();
  const int32_t n = c.obj->nodeCount;
  for (auto _ : st) {
    for (int i = 0; i < kInstances; i++)
      zvCalcMotionPose(&c.poses[static_cast<size_t>(i) * n], c.obj, c.motion, Advance(c.frames[i]));
    benchmark::DoNotOptimize(c.poses.data());
    benchmark::ClobberMemory();
  }
}

// The reference: the same keys in plain arrays, sampled with glm.
struct RefTrack {
  std::vector<float> frames;
  std::vector<float> values;     // floats and angles (in radians)
  std::vector<glm::quat> quats;  // quaternion keys
  // Index of the segment start for frame f (the last key at or before it).
  size_t Seg(float f) const {
    const size_t k = static_cast<size_t>(std::upper_bound(frames.begin(), frames.end(), f) - frames.begin());
    return k == 0 ? 0 : k - 1;
  }
  float Lerp(float f) const {
    const size_t lo = Seg(f);
    if (lo + 1 >= frames.size()) return values[lo];
    return glm::mix(values[lo], values[lo + 1], (f - frames[lo]) / (frames[lo + 1] - frames[lo]));
  }
  // Slerp on the outer segments, squad on the inner ones.
  glm::quat Squad(float f) const {
    const size_t lo = Seg(f);
    if (lo + 1 >= frames.size()) return quats[lo];
    const float w = (f - frames[lo]) / (frames[lo + 1] - frames[lo]);
    if (lo == 0 || lo + 2 >= frames.size()) return glm::slerp(quats[lo], quats[lo + 1], w);
    const glm::quat s0 = glm::intermediate(quats[lo - 1], quats[lo], quats[lo + 1]);
    const glm::quat s1 = glm::intermediate(quats[lo], quats[lo + 1], quats[lo + 2]);
    return glm::squad(quats[lo], quats[lo + 1], s0, s1, w);
  }
};

struct RefPose {
  glm::vec3 t[3];
  glm::quat q[3];
  glm::vec3 s[3];
};

struct Ref {
  RefTrack bob, armZ, armY, hand;
  std::vector<float> frames;
  std::vector<RefPose> poses;
  Ref() {
    const zvMotion* m = C().motion;
    auto scalar = [&](int i, bool angle, bool compact, RefTrack* out) {
      const zvMotionTrack& t = m->tracks[i];
      for (int k = 0; k < t.keyCount; k++) {
        if (compact) {
          const zvKeyCompact& c = static_cast<const zvKeyCompact*>(t.keys)[k];
          out->frames.push_back(c.frame);
          out->values.push_back(c.angle * kAngleToRad);
        } else {
          const zvKeyScalar& s = static_cast<const zvKeyScalar*>(t.keys)[k];
          out->frames.push_back(s.frame);
          out->values.push_back(angle ? s.value.i * kAngleToRad : s.value.f);
        }
      }
    };
    scalar(0, false, false, &bob);
    scalar(1, true, false, &armZ);
    scalar(2, true, true, &armY);
    const zvMotionTrack& h = m->tracks[3];
    for (int k = 0; k < h.keyCount; k++) {
      const zvKeyQuat& q = static_cast<const zvKeyQuat*>(h.keys)[k];
      hand.frames.push_back(q.frame);
      hand.quats.push_back(glm::quat(q.q.w, q.q.x, q.q.y, q.q.z));
    }
    frames = C().frames;
    poses.resize(kInstances);
  }
};

Ref& R() {
  static Ref r;
  return r;
}

void BM_ChainPose_glm(benchmark::State& st) {
  Ref& r = R();
  const glm::vec3 ones(1.0f), hand(1.0f, 0.0f, 0.0f);
  for (auto _ : st) {
    for (int i = 0; i < kInstances; i++) {
      float f = Advance(r.frames[i]);
      if (f >= 60.0f) f -= 60.0f * static_cast<float>(static_cast<int>(f / 60.0f));  // the loop
      RefPose& p = r.poses[i];
      p.t[0] = glm::vec3(0.0f, r.bob.Lerp(f), 0.0f);
      p.q[0] = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
      p.t[1] = glm::vec3(0.0f);
      p.q[1] = glm::angleAxis(r.armZ.Lerp(f), glm::vec3(0, 0, 1)) * glm::angleAxis(r.armY.Lerp(f), glm::vec3(0, 1, 0));
      p.t[2] = hand;
      p.q[2] = r.hand.Squad(f);
      p.s[0] = p.s[1] = p.s[2] = ones;
    }
    benchmark::DoNotOptimize(r.poses.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_ChainPose_zv);
BENCHMARK(BM_ChainPose_glm);


}  // namespace

int main(int argc, char** argv) {
  RatioReporter rep;
  if (!RunBenchmarks(argc, argv, &rep)) return 1;
  auto o = rep.cpu.find("BM_ChainPose_zv"), g = rep.cpu.find("BM_ChainPose_glm");
  if (o != rep.cpu.end() && g != rep.cpu.end() && g->second > 0) {
    std::printf("\nDemo chain pose, %d instances per update (time unit as in the table):\n", kInstances);
    std::printf("  zvCalcMotionPose per instance      %10.2f\n", o->second / kInstances);
    std::printf("  glm reference loop per instance    %10.2f\n", g->second / kInstances);
    std::printf("  ratio, ours / glm                  %10.3f\n", o->second / g->second);
  }
  return 0;
}
