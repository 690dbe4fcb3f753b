// Motion files: the motion reader, then the demo rig posed and its node
// matrices made from the motion at frames inside and outside its range,
// layered in each mode, with an event handler set.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_matrix_path.h"
#include "renderlib/scene/zv_motion.h"
#include "renderlib/scene/zv_pose.h"
#include "tests/fuzz/src/fuzz_demo_object.h"

namespace {
const int32_t kFlagNodesLimit = 1 << 16;
uint32_t g_events;
void CountEvent(zvMotionEvent*) { ++g_events; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zvObject* rig = FuzzRigObject();
  zvMotion* motion = nullptr;
  if (LocateMotionChunk(&motion, data, size, "fuzz_motion.bin") != 0 || motion == nullptr) return 0;
  zvSetMotionEventHandler(CountEvent);
  zvSetMotionTreeObject(rig);
  const int32_t nodes = rig->nodeCount;
  std::vector<zvPoseNode> rest(nodes), pose(nodes), layered(nodes);
  std::vector<zvMatrix> matrices(nodes);
  // The switch flags are indexed by the tracks' own node numbers (the call
  // has no object): room for the highest one the motion names, when that
  // is a plausible node count.
  int32_t highest = nodes - 1;
  for (int32_t i = 0; i < motion->trackCount; ++i)
    if (motion->tracks[i].node > highest) highest = motion->tracks[i].node;
  const bool switch_flags = highest < kFlagNodesLimit;
  std::vector<uint32_t> flags(switch_flags ? highest + 1 : 1);
  zvGetRestPose(rest.data(), rig);
  // The motion's own range decides the frames; a range that is not finite
  // still gets the fixed ones.
  std::vector<float> frames = {0.0f, 0.5f, 1.0f, 7.25f, -1.0f, 1000.0f};
  if (std::isfinite(motion->start) && std::isfinite(motion->end)) {
    frames.push_back(motion->start);
    frames.push_back(motion->end);
    frames.push_back(0.5f * motion->start + 0.5f * motion->end);
    frames.push_back(motion->end + 1.0f);
  }
  for (float frame : frames) {
    zvCalcMotionPose(pose.data(), rig, motion, frame);
    for (int32_t mode = 0; mode < 3; ++mode)
      zvCalcMotionPoseLayered(layered.data(), rest.data(), rig, motion, frame, mode);
    zvBlendPoses(layered.data(), rest.data(), pose.data(), nodes, 0.5f);
    zvCalcNodeMatricesMotionWrapped(matrices.data(), rig, motion, frame, nullptr);
    if (switch_flags) zvCalcMotionSwitchFlags(flags.data(), motion, frame);
  }
  zvSetMotionEventHandler(nullptr);
  free(motion);
  return 0;
}
