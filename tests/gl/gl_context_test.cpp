// The shared GL test context comes up on the display with a usable GL.
#include "tests/gl/gl_context.h"

#include <GL/gl.h>

#include <cstring>

TEST_F(GlTest, ContextIsCurrentAndCompatible) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 1280);
  EXPECT_EQ(viewport[3], 480);
}
