// Model files: the object and texture-list readers, then the object set-up
// in each mode through the in-memory GL table, and its release.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_setup.h"
#include "tests/fuzz/src/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzUseMemoryGL();
  zvObject* obj = nullptr;
  ModelTextureListDesc* textures = nullptr;
  if (LocateObjectChunks(&obj, &textures, data, size, "fuzz_model.bin") != 0 || obj == nullptr) {
    free(obj);
    free(textures);
    return 0;
  }
  const uint32_t modes[] = {0, kZvSetUpClientSkinned, kZvSetUpSeparateArrays,
                            kZvSetUpClientSkinned | kZvSetUpSeparateArrays};
  for (uint32_t mode : modes) {
    uint32_t n = zvCalcObjectSetUpSize(obj, mode);
    // The exact measured size: ASan sees any write past it.
    zvObject* copy = static_cast<zvObject*>(malloc(n));
    uint32_t used = zvSetUpObject(copy, obj, mode);
    if (used != 0 && used != n) FuzzFail("zvSetUpObject: wrote %u bytes, measured %u (mode %u)", used, n, mode);
    if (used != 0) zvReleaseObject(copy);
    if (FuzzLiveBuffers() != 0) FuzzFail("zvReleaseObject: %zu buffers left (mode %u)", FuzzLiveBuffers(), mode);
    free(copy);
  }
  free(obj);
  free(textures);
  return 0;
}
