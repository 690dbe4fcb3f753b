// What the draw path relies on of file data is checked once when the object
// is read: palette slots of skinned sets name nodes, and texture indices lie
// inside the model's texture list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "render/chunk_file.h"
#include "renderlib/scene/zv_object.h"
#include "tools/lib/demo_models.h"
#include "tools/lib/object_writer.h"

namespace {

zvObject* Read(const ObjectDesc& desc, std::vector<uint8_t>* bytes) {
  *bytes = ModelFileBytes(desc);
  zvObject* obj = nullptr;
  if (LocateObjectChunks(&obj, nullptr, bytes->data(), bytes->size(), "test.bin") != 0) return nullptr;
  return obj;
}

}  // namespace

TEST(DrawReaderChecks, SkinnedSetPaletteSlotsNameNodes) {
  struct Case {
    const char* name;
    uint16_t slot;
    bool ok;
  };
  const Case cases[] = {{"last node", 2, true}, {"past the nodes", 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectDesc d = DemoChainObject();
    d.paletteSize = 8;  // room in the palette, but not among the nodes
    d.vertexLists[0].palette[1] = c.slot;
    std::vector<uint8_t> bytes;
    testing::internal::CaptureStdout();
    zvObject* obj = Read(d, &bytes);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(obj != nullptr, c.ok) << log;
    if (!c.ok) {
      EXPECT_NE(log.find("palette slot 1 names node 3 of 3"), std::string::npos) << log;
    }
    free(obj);
  }
}

TEST(DrawReaderChecks, TextureIndicesAgainstTheList) {
  std::vector<uint8_t> bytes;
  zvObject* obj = Read(DemoBoxObject(), &bytes);
  ASSERT_NE(obj, nullptr);
  EXPECT_TRUE(zvCheckObjectTextureIndices(obj, 1, "box"));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(zvCheckObjectTextureIndices(obj, 0, "box"));
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(log, "box: material 0 texture 0: index 0 not below the 0 textures of the list\n");
  free(obj);
}
