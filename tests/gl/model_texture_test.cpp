// A demo model with a texture list loads its textures from the model's own
// directory, and releasing the model deletes them.
#include <GL/gl.h>

#include "framework/data_root.h"
#include "render/model_manager.h"
#include "tests/gl/gl_context.h"
#include "tools/lib/demo_models.h"

namespace {

// Loads one model from the demo data root, checks the GL texture behind its texture list, then
// releases the model and checks that both the texture and the entry are gone.
class ModelTextureTest : public GlTest {};

TEST_F(ModelTextureTest, BoxModelBindsItsCheckerAndReleaseDeletesIt) {
  DataRootSet(DINO_DEMO_ROOT);
  ModelEntry e = {};
  LoadModel(&e, kDemoBoxModelPath, nullptr, "box");
  // Restored before the first ASSERT, since a failing ASSERT returns at once and would leave the
  // demo root set for later tests.
  DataRootSet(kDefaultDataRoot);
  ASSERT_NE(e.object, nullptr);
  ASSERT_NE(e.texList, nullptr);
  ASSERT_EQ(e.texList->count, 1u);
  // Copied out so the texture can still be queried after ReleaseModel.
  uint32_t name = e.texList->entries[0].name;
  ASSERT_TRUE(glIsTexture(name));
  glBindTexture(GL_TEXTURE_2D, name);
  GLint w = 0, min = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(min, GL_LINEAR);
  for (uint32_t i = 0; i < static_cast<uint32_t>(e.object->nodeCount); i++) EXPECT_EQ(e.hitZones[i], 0u);
  EXPECT_EQ(e.nodeNames, nullptr);
  ReleaseModel(&e);
  EXPECT_FALSE(glIsTexture(name));
  EXPECT_EQ(e.object, nullptr);
  EXPECT_EQ(e.name[0], '\0');
}

}  // namespace
