/*
 * Reads the demo rig and makes its set-up copy, each on first use, and keeps both for the life of
 * the process.
 */
#include "tests/fuzz/src/fuzz_demo_object.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_setup.h"
#include "tests/fuzz/src/fuzz_support.h"

zvObject* FuzzRigObject() {
  static zvObject* rig = [] {
    std::string path = std::string(FuzzDemoRoot()) + "model/demo/rig_model.bin";
    std::vector<uint8_t> file = FuzzReadFile(path);
    zvObject* obj = nullptr;
    if (LocateObjectChunks(&obj, nullptr, file.data(), file.size(), path.c_str()) != 0 || obj == nullptr)
      FuzzFail("FuzzRigObject: %s does not read", path.c_str());
    return obj;
  }();
  return rig;
}

zvObject* FuzzRigSetUp() {
  static zvObject* copy = [] {
    // Must come before the set-up, which goes through the GL table.
    FuzzUseMemoryGL();
    zvObject* read = FuzzRigObject();
    // The size is asked for first; the set-up must then report the same n.
    uint32_t n = zvCalcObjectSetUpSize(read, kZvSetUpClientSkinned);
    zvObject* obj = static_cast<zvObject*>(malloc(n));
    if (zvSetUpObject(obj, read, kZvSetUpClientSkinned) != n) FuzzFail("FuzzRigSetUp: set-up failed");
    return obj;
  }();
  return copy;
}
