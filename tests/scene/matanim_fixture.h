// Shared by the material-motion tests: an object set up from a description,
// and a material motion read back from its written file.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_matanim.h"
#include "renderlib/scene/zv_setup.h"
#include "tools/lib/matanim_writer.h"
#include "tools/lib/object_writer.h"

// Each struct turns a description into file bytes in memory and loads them through the real
// loader, so tests start from data that has passed through the file format. Loading failures are
// reported with EXPECT because the ASSERT macros cannot be used in a constructor, so a test must
// check the pointer before use. Loader results are freed in the destructors, and copying is
// deleted because it would free them twice.
struct MaterialBase {
  zvObject* read = nullptr;
  std::vector<uint8_t> block;
  zvObject* obj = nullptr;
  explicit MaterialBase(const ObjectDesc& desc) {
    std::vector<uint8_t> file = ModelFileBytes(desc);
    EXPECT_EQ(LocateObjectChunks(&read, nullptr, file.data(), file.size(), "materials"), 0);
    block.resize(zvCalcObjectSetUpSize(read, kZvSetUpClientSkinned));
    obj = reinterpret_cast<zvObject*>(block.data());
    EXPECT_EQ(zvSetUpObject(obj, read, kZvSetUpClientSkinned), block.size());
  }
  ~MaterialBase() { free(read); }
  MaterialBase(const MaterialBase&) = delete;
  MaterialBase& operator=(const MaterialBase&) = delete;
};

// A failed load leaves m null, which free accepts.
struct MaterialMotionFile {
  std::vector<uint8_t> file;
  zvMaterialMotion* m = nullptr;
  explicit MaterialMotionFile(const MaterialMotionDesc& d) {
    file = MaterialMotionFileBytes(d);
    EXPECT_EQ(zvLocateMaterialMotion(&m, file.data(), file.size(), "motion"), 0);
  }
  ~MaterialMotionFile() { free(m); }
  MaterialMotionFile(const MaterialMotionFile&) = delete;
  MaterialMotionFile& operator=(const MaterialMotionFile&) = delete;
};
