// Render initialisation on the demo data: target, shadow maps, fonts, and the
// 2D state's pixel mapping.
#define GL_GLEXT_PROTOTYPES 1
#include "render/render_init.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "framework/data_root.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/render_fixture.h"

namespace {

class RenderInitTest : public GlTest {
 protected:
  static void SetUpTestSuite() {}
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    RenderInitOnDemoData();
    TakeGlError();
  }
};

TEST_F(RenderInitTest, TargetIsCompleteAndShadowMapsAreSetUp) {
  const RenderTarget* t = GetRenderTarget();
  EXPECT_EQ(t->status, static_cast<uint32_t>(GL_FRAMEBUFFER_COMPLETE));
  GLint w = 0, h = 0;
  glBindTexture(GL_TEXTURE_2D, t->colour);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  EXPECT_EQ(w, 2048);
  EXPECT_EQ(h, 2048);

  const ShadowMap* s = GetShadowMap(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 1024);
  glBindTexture(GL_TEXTURE_2D, s->texture);
  GLint depthSize = 0, compare = 0, func = 0, wrap = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_DEPTH_SIZE, &depthSize);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compare);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, &func);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  EXPECT_GE(depthSize, 16);
  EXPECT_EQ(compare, GL_COMPARE_R_TO_TEXTURE);
  EXPECT_EQ(func, GL_LEQUAL);
  EXPECT_EQ(wrap, GL_CLAMP_TO_BORDER);
  EXPECT_EQ(s->textureMatrix.m[0], 1.0f);
  EXPECT_FLOAT_EQ(s->lightProjection.m[0], 1.0f / 30.0f);
  EXPECT_EQ(GetShadowMap(2), nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderInitTest, FontsAndCreditSheetLoadAndTheEffectWordStaysZero) {
  for (int i = 0; i < kFontCount; i++) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(glIsTexture(GetFontTexture(i)));
  }
  EXPECT_EQ(GetFontTexture(10), 0u);
  EXPECT_TRUE(glIsTexture(GetCreditTexture()));
  GLint w = 0;
  glBindTexture(GL_TEXTURE_2D, GetCreditTexture());
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  EXPECT_EQ(w, 512);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(GetEffectTexture(), 0u);
}

TEST_F(RenderInitTest, Begin2DMapsPixelsOfAMonitorHalfWithYDown) {
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  glViewport(0, 0, 1280, 480);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(640, 0, 640, 480);
  Begin2D();
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_TEXTURE);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  glColor4f(1, 1, 1, 1);
  glBegin(GL_POINTS);
  glVertex3f(0.5f, 0.5f, 0.0f);  // the centres of pixels (0, 0) and (639, 479)
  glVertex3f(639.5f, 479.5f, 0.0f);
  glEnd();
  glFinish();
  uint8_t px[4];
  struct Probe {
    int x, y;  // GL window coordinates (rows from the bottom)
    bool lit;
  };
  const Probe probes[] = {{640, 479, true}, {1279, 0, true}, {641, 479, false}, {640, 0, false}, {639, 479, false}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    glReadPixels(p.x, p.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0] == 255, p.lit);
  }
  glViewport(0, 0, 1280, 480);
}

}  // namespace
