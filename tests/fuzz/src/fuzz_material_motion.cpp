// Material-motion files: the reader, then the demo rig's material copy made
// for the motion and the motion applied at frames inside and outside it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "renderlib/scene/zv_matanim.h"
#include "tests/fuzz/src/fuzz_demo_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zvObject* rig = FuzzRigSetUp();
  zvMaterialMotion* motion = nullptr;
  if (zvLocateMaterialMotion(&motion, data, size, "fuzz_mate_motion.bin") != 0 || motion == nullptr) {
    free(motion);
    return 0;
  }
  uint32_t n = zvCalcMaterialCopySize(rig, motion);
  // The exact measured size: ASan sees any write past it.
  zvObject* copy = static_cast<zvObject*>(malloc(n > 0 ? n : 1));
  zvCopyMaterials(copy, rig, motion);
  std::vector<float> frames = {0.0f, 0.5f, 3.75f, -1.0f, 1000.0f};
  if (std::isfinite(motion->start) && std::isfinite(motion->end)) {
    frames.push_back(motion->start);
    frames.push_back(motion->end);
    frames.push_back(0.5f * motion->start + 0.5f * motion->end);
  }
  for (float frame : frames) zvApplyMaterialMotion(copy, rig, motion, frame);
  free(copy);
  free(motion);
  return 0;
}
