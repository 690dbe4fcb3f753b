// The 2D forms in a steady run draw the pixels of a plain run: sprites,
// shapes, lines and a raw untextured draw after a sprite, over each other,
// with the untextured ones sampling the run's white texel. The run's end
// leaves texturing off with no texture bound.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

#include "render/draw2d.h"
#include "render/render_init.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"
#include "tests/gl/test_texture.h"

namespace {

class Draw2DSteadyTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
};

GLuint Checker() {
  std::vector<uint8_t> texels(8 * 8 * 4);
  for (int i = 0; i < 64; ++i)
    for (int c = 0; c < 4; ++c) texels[size_t(i) * 4 + c] = ((i + i / 8) % 2) ? 0xE0 : (c == 3 ? 0x80 : 0x20);
  return MakeTestTexture(8, 8, texels);
}

std::vector<uint8_t> Draw(bool steady, GLuint texture) {
  glViewport(0, 0, 1280, 480);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Begin2D();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (steady) Begin2DSteadyTexturing();
  const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  for (int n = 0; n < 24; ++n) {
    const float x = 20.0f + 22.0f * n, y = 40.0f + 9.0f * (n % 5);
    const float points[8] = {x, y, x + 64, y, x + 64, y + 64, x, y + 64};
    DrawTexNameQuadPoints(points, uv, texture, 0xFFC08040u | static_cast<uint32_t>(n * 8));
    FillRect(x + 8, y + 30, 40, 12, 1.0f, 0x30A0F0A0u);
    DrawLine(x, y, x + 60, y + 70, 2.0f, 1.0f, 0xFFFF00C0u);
    DrawRectFrame(x + 4, y + 4, 30, 30, 1.0f, 1.0f, 0x00FF80FFu);
    // What the effects draw raw after a sprite: untextured, as the forms
    // leave texturing off (or on the white texel).
    glColor4f(0.9f, 0.2f, 0.6f, 0.5f);
    glBegin(GL_TRIANGLES);
    glVertex3f(x, y + 80, 1.0f);
    glVertex3f(x + 20, y + 120, 1.0f);
    glVertex3f(x + 40, y + 80, 1.0f);
    glEnd();
  }
  if (steady) End2DSteadyTexturing();
  glFinish();
  std::vector<uint8_t> px(640 * 480 * 4);
  glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

TEST_F(Draw2DSteadyTest, ASteadyRunDrawsThePixelsOfAPlainOneAndEndsWithTexturingOff) {
  const GLuint texture = Checker();
  const std::vector<uint8_t> plain = Draw(false, texture), steady = Draw(true, texture);
  size_t differ = 0;
  for (size_t i = 0; i < plain.size(); ++i) differ += plain[i] != steady[i];
  EXPECT_EQ(differ, 0u) << "bytes that differ between the plain and the steady run";
  size_t lit = 0;
  for (size_t i = 0; i < plain.size(); i += 4) lit += plain[i] | plain[i + 1] | plain[i + 2];
  EXPECT_GT(lit, 0u) << "nothing was drawn";
  GLint bound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(bound, 0);
  glDeleteTextures(1, &texture);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
