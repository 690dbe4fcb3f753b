// The held scene fences: each ended scene's fence stays held while it is the
// newest, and the older ones are let go once a later fence reads done, so
// what is held never grows with the scenes drawn.
#define GL_GLEXT_PROTOTYPES 1
#include "render/scene_fence.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "tests/gl/gl_context.h"

namespace {

class SceneFenceTest : public GlTest {};

void DrawTriangle() {
  glBegin(GL_TRIANGLES);
  glVertex2f(-1.0f, -1.0f);
  glVertex2f(1.0f, -1.0f);
  glVertex2f(0.0f, 1.0f);
  glEnd();
}

TEST_F(SceneFenceTest, TheNewestEndedSceneIsHeldAndTheOlderOnesAreLetGo) {
  if (!SceneFenceHolds()) GTEST_SKIP() << "not llvmpipe: the plain calls";
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  struct Ending {
    const char* name;
    void (*end)();
  };
  const Ending endings[] = {
      {"flush", [] { SceneFenceFlush(); }},
      {"framebuffer bind", [] { SceneFenceBindFramebuffer(GL_FRAMEBUFFER, 0); }},
      {"copy", [] { SceneFenceCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 64, 64); }},
      {"blit", [] { SceneFenceBlitFramebuffer(0, 0, 64, 64, 64, 0, 128, 64, GL_COLOR_BUFFER_BIT, GL_NEAREST); }},
  };
  // Many more scenes than are ever held: each ending is waited for before
  // the next, so only the newest may still be held after it.
  for (int round = 0; round < 100; ++round)
    for (const Ending& e : endings) {
      SCOPED_TRACE(e.name);
      DrawTriangle();
      e.end();
      EXPECT_GE(SceneFenceHeldCount(), 1u) << "the newest scene's fence is let go";
      glFinish();
      SceneFenceFlush();
      EXPECT_LE(SceneFenceHeldCount(), 2u) << "done fences are still held";
    }
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &texture);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
