// Texture lists: layout in the caller's buffer, the current list, binds
// limited by the unit count, and the primitive texture state.
#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "renderlib/gl/zv_view.h"
#include "renderlib/gl/zv_texlist.h"
#include "tests/gl/draw_fixture.h"
#include "tests/gl/gl_count.h"

namespace {

// Lays out texture lists in buffers owned by the caller, then binds their entries to texture units
// and reads the GL state back. One list at a time is current, and the bind by index uses it, while
// the primitive texture has its own list, index and mode, applied in a separate call. These
// settings are global, so the tests put them back before their buffers and textures go. Bound
// selects the unit it asks about and leaves it active.
GLint Bound(GLenum unit) {
  glActiveTexture(unit);
  GLint name = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
  return name;
}

}  // namespace

TEST(TexList, EntriesFollowTheRealHeader) {
  EXPECT_EQ(zvEstimateTexListSize(0), sizeof(zvTexList));
  EXPECT_EQ(zvEstimateTexListSize(3), sizeof(zvTexList) + 48);
  // Filled with ones so that the zero names below prove the entries were cleared; 64-bit elements
  // keep the header and its pointer aligned.
  std::vector<uint64_t> buffer(zvEstimateTexListSize(3) / 8, ~0ull);
  zvTexList* list = nullptr;
  zvInitTexList(&list, 3, buffer.data());
  ASSERT_EQ(static_cast<void*>(list), buffer.data());
  EXPECT_EQ(list->count, 3u);
  // The entries start past the whole header (pointer included) and end
  // inside the buffer.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(list->entries), reinterpret_cast<uint8_t*>(buffer.data()) + sizeof(zvTexList));
  for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(list->entries[i].name, 0u);
  // With no entries the pointer still lands just past the header.
  zvInitTexList(&list, 0, buffer.data());
  EXPECT_EQ(reinterpret_cast<uint8_t*>(list->entries), reinterpret_cast<uint8_t*>(list) + sizeof(zvTexList));
}

TEST(TexList, CurrentListAndPrimitiveTexture) {
  // A marker that is never dereferenced: a failed get must leave the caller's pointer as it was.
  zvTexList* out = reinterpret_cast<zvTexList*>(0x1);
  zvSetTexList(nullptr);
  EXPECT_EQ(zvGetTexList(&out), -1);
  EXPECT_EQ(out, reinterpret_cast<zvTexList*>(0x1));
  EXPECT_EQ(zvGetTexList(nullptr), -1);
  std::vector<uint64_t> buffer(zvEstimateTexListSize(2) / 8);
  zvTexList* list;
  zvInitTexList(&list, 2, buffer.data());
  EXPECT_EQ(zvSetTexList(list), 1);
  EXPECT_EQ(zvGetTexList(&out), 1);
  EXPECT_EQ(out, list);
  zvSetTexList(nullptr);
  // A null list or a negative index sets nothing and says so.
  EXPECT_EQ(zvSetPrimitiveTexture(nullptr, 0), 0);
  EXPECT_EQ(zvSetPrimitiveTexture(list, -1), 0);
  // Index 1 is the last entry of a list of two.
  EXPECT_EQ(zvSetPrimitiveTexture(list, 1), 1);
}

class TexListGl : public DrawGlTest {};

TEST_F(TexListGl, BindsByIndexAndSkipsUnitsPastTheCount) {
  GLuint names[2];
  glGenTextures(2, names);
  std::vector<uint64_t> buffer(zvEstimateTexListSize(2) / 8);
  zvTexList* list;
  zvInitTexList(&list, 2, buffer.data());
  list->entries[0].name = names[0];
  list->entries[1].name = names[1];
  zvSetTexList(list);
  zvBindCurrentTexListEntry(1, 1);
  EXPECT_EQ(Bound(GL_TEXTURE1), static_cast<GLint>(names[1]));
  // A negative index activates the unit and keeps what it had.
  zvBindCurrentTexListEntry(1, -1);
  // Read before Bound runs again, since that call selects the unit itself.
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE1);
  EXPECT_EQ(Bound(GL_TEXTURE1), static_cast<GLint>(names[1]));

  InstallCountingGl();
  // Units count from 0, so this number is the first one past the end. The counting GL shows that
  // neither call reaches the driver, and the defaults must return before the next real bind.
  zvBindTexture(static_cast<uint32_t>(zvView.caps.textureUnits), &names[0]);
  zvBindCurrentTexListEntry(static_cast<uint32_t>(zvView.caps.textureUnits), -1);
  EXPECT_EQ(GlCounts().total, 0);
  zvGLUseDefaults();

  zvBindTexListEntry(0, list, 0);
  EXPECT_EQ(Bound(GL_TEXTURE0), static_cast<GLint>(names[0]));
  zvSetTexList(nullptr);
  glDeleteTextures(2, names);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TexListGl, PrimitiveTextureModeReachesTheUnit) {
  GLuint name;
  glGenTextures(1, &name);
  std::vector<uint64_t> buffer(zvEstimateTexListSize(1) / 8);
  zvTexList* list;
  zvInitTexList(&list, 1, buffer.data());
  list->entries[0].name = name;
  zvSetPrimitiveTexture(list, 0);
  zvSetPrimitiveTextureMode(1, 1, 1, 0);
  EXPECT_EQ(zvPrimitiveTextureEnabled(), 1);
  zvApplyPrimitiveTexture();
  GLint env = 0, s = 0, t = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
  // The two wrap modes differ, so swapped axes would show. The queries read the active unit and
  // its bound texture, as the apply call left them.
  EXPECT_EQ(env, GL_REPLACE);
  EXPECT_EQ(s, GL_CLAMP_TO_EDGE);
  EXPECT_EQ(t, GL_REPEAT);
  EXPECT_EQ(Bound(GL_TEXTURE0), static_cast<GLint>(name));
  // Switches the primitive texture off, as the mode would outlast this test.
  zvSetPrimitiveTextureMode(0, 0, 0, 0);
  glDeleteTextures(1, &name);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}
