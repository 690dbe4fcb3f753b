// Model files through to the skin: the object read and set up with its
// skinned lists in the block, a skin instance in both modes, and the blend
// with an identity palette, with and without node flags.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_setup.h"
#include "renderlib/scene/zv_skin.h"
#include "tests/fuzz/src/fuzz_support.h"

namespace {
// More palette matrices than any model of ours has; a larger count is left
// to the reader's own bound rather than allocated here.
const int32_t kPaletteLimit = 1 << 16;

void Blend(zvObject* obj, const std::vector<zvMatrix>& palette, uint32_t mode) {
  uint32_t n = zvCalcSkinInstanceSize(obj, mode);
  zvSkinInstance* inst = static_cast<zvSkinInstance*>(malloc(n));
  uint32_t used = zvSetUpSkinInstance(inst, obj, mode);
  if (used != 0 && used != n) FuzzFail("zvSetUpSkinInstance: wrote %u bytes, measured %u", used, n);
  if (used != 0) {
    zvCalcBlendedVertices(inst, palette.data(), 0);
    std::vector<uint32_t> flags(obj->nodeCount > 0 ? obj->nodeCount : 1, 0);
    zvCalcBlendedVerticesMain(inst, palette.data(), flags.data());
    for (size_t i = 0; i < flags.size(); i += 2) flags[i] = 1;  // every other node culled
    zvCalcBlendedVerticesMain(inst, palette.data(), flags.data());
    zvReleaseSkinInstance(inst);
  }
  free(inst);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzUseMemoryGL();
  zvObject* read = nullptr;
  if (LocateObjectChunks(&read, nullptr, data, size, "fuzz_skin.bin") != 0 || read == nullptr) {
    free(read);
    return 0;
  }
  uint32_t n = zvCalcObjectSetUpSize(read, kZvSetUpClientSkinned);
  zvObject* obj = static_cast<zvObject*>(malloc(n));
  if (zvSetUpObject(obj, read, kZvSetUpClientSkinned) == n) {
    if (obj->paletteSize >= 0 && obj->paletteSize <= kPaletteLimit) {
      std::vector<zvMatrix> palette(obj->paletteSize > 0 ? obj->paletteSize : 1);
      for (zvMatrix& m : palette) zvMatIdentity(&m);
      Blend(obj, palette, 0);
      Blend(obj, palette, kZvSkinOwnBuffers);
    }
    zvReleaseObject(obj);
  }
  FuzzDropBuffers();
  free(obj);
  free(read);
  return 0;
}
