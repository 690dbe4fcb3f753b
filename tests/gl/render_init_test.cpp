// Render initialisation on the demo data: target, shadow maps, fonts, and the
// 2D state's pixel mapping.
#define GL_GLEXT_PROTOTYPES 1
#include "render/render_init.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <vector>

#include "framework/data_root.h"
#include "render/draw2d.h"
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

// A 2048-square texture of noise from `seed`, edges clamped: every texel
// differs from its neighbours, so a filter or offset that strays shows.
GLuint NoiseTexture(uint32_t seed) {
  std::vector<uint8_t> noise(2048u * 2048u * 4u);
  for (uint8_t& b : noise) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2048, 2048, 0, GL_BGRA, GL_UNSIGNED_BYTE, noise.data());
  return texture;
}

// The pixels of two RGBA read-backs whose colour bytes differ.
size_t PixelsDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return (a.size() > b.size() ? a.size() : b.size()) / 4;
  size_t differ = 0;
  for (size_t i = 0; i + 3 < a.size(); i += 4)
    if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++differ;
  return differ;
}

// The texels x, y, w, h of a 2048 square over 640 x 480 of the viewport, as
// the region blits lay them.
void RegionQuad(const int src[4]) {
  const float s0 = src[0] / 2048.0f, t0 = src[1] / 2048.0f, s1 = (src[0] + src[2]) / 2048.0f,
              t1 = (src[1] + src[3]) / 2048.0f;
  glBegin(GL_QUADS);
  glTexCoord2f(s0, t1);
  glVertex3f(0.0f, 0.0f, 1.0f);
  glTexCoord2f(s1, t1);
  glVertex3f(640.0f, 0.0f, 1.0f);
  glTexCoord2f(s1, t0);
  glVertex3f(640.0f, 480.0f, 1.0f);
  glTexCoord2f(s0, t0);
  glVertex3f(0.0f, 480.0f, 1.0f);
  glEnd();
}

// Draws `texture`'s rectangle (texels x, y, w, h of a 2048 square) over a
// viewport of vw x vh at the render target's corner the way the region
// blits do, with `program` (0: the fixed function's modulate by white), and
// reads the pixels back.
std::vector<uint8_t> DrawRegion(uint32_t texture, uint32_t program, GLint filter, const int src[4], int vw, int vh) {
  glBindFramebuffer(GL_FRAMEBUFFER, GetRenderTarget()->framebuffer);
  Begin2D();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glViewport(0, 0, vw, vh);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glUseProgram(program);
  RegionQuad(src);
  glUseProgram(0);
  std::vector<uint8_t> pixels(static_cast<size_t>(vw) * vh * 4);
  glReadPixels(0, 0, vw, vh, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return pixels;
}

}  // namespace

// The texel copy program stands in for the fixed function in the region
// blits at full strength, so it must give the very same pixels: copied at
// the same size with the nearest texel, and reduced or magnified with the
// linear filter as the monitor, low-resolution, blur and depth-of-field
// copies are, over a texture of noise whose every neighbour differs.
TEST_F(RenderInitTest, TheTexelCopyProgramGivesTheFixedFunctionsPixelsInEveryRegionCopy) {
  const uint32_t program = GetTexelCopyProgram();
  ASSERT_NE(program, 0u);
  const GLuint texture = NoiseTexture(12345u);
  struct Case {
    const char* name;
    int src[4];
    int vw, vh;
    GLint filter;
  };
  const Case cases[] = {
      {"same size, nearest", {1024, 1024, 640, 480}, 640, 480, GL_NEAREST},
      {"scene to monitor", {0, 512, 1024, 512}, 640, 480, GL_LINEAR},
      {"scene to low resolution", {0, 512, 1024, 512}, 160, 120, GL_LINEAR},
      {"low resolution to monitor", {1280, 0, 160, 120}, 640, 480, GL_LINEAR},
      {"monitor inset to blur copy", {32, 32, 576, 416}, 512, 256, GL_LINEAR},
      {"reduced scene over the scene", {1024, 512, 512, 256}, 1024, 512, GL_LINEAR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> fixed = DrawRegion(texture, 0, c.filter, c.src, c.vw, c.vh);
    const std::vector<uint8_t> copied = DrawRegion(texture, program, c.filter, c.src, c.vw, c.vh);
    EXPECT_EQ(PixelsDiffering(fixed, copied), 0u);
  }
  glDeleteTextures(1, &texture);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The flat colour program stands in for the fixed function's fills, opaque
// and blended over the picture below: the same pixels for colours whose
// bytes round differently, laid over noise.
TEST_F(RenderInitTest, TheFlatColourProgramGivesTheFixedFunctionsFillPixels) {
  GLint at = -1;
  const uint32_t program = GetFlatColourProgram(&at);
  ASSERT_NE(program, 0u);
  ASSERT_GE(at, 0);
  const GLuint texture = NoiseTexture(777u);
  const uint32_t colours[] = {0x203040FFu, 0x01FE7FFFu, 0xFF000080u, 0x8040C001u, 0x123456FEu};
  const int whole[4] = {0, 0, 640, 480};
  for (uint32_t c : colours) {
    SCOPED_TRACE(c);
    std::vector<uint8_t> got[2];
    for (int use = 0; use < 2; ++use) {
      DrawRegion(texture, 0, GL_NEAREST, whole, 640, 480);  // the noise below
      glBindFramebuffer(GL_FRAMEBUFFER, GetRenderTarget()->framebuffer);
      Begin2D();
      glDisable(GL_DEPTH_TEST);
      glViewport(0, 0, 640, 480);
      if ((c & 0xFFu) == 0xFFu) glDisable(GL_BLEND);
      if (use) {
        glUseProgram(program);
        glUniform4f(at, static_cast<float>(c >> 24) / 255.0f, static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                    static_cast<float>((c >> 8) & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f);
      }
      FillRect(0.0f, 0.0f, 640.0f, 480.0f, 1.0f, c);
      glUseProgram(0);
      got[use].resize(640u * 480u * 4u);
      glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, got[use].data());
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    EXPECT_EQ(PixelsDiffering(got[0], got[1]), 0u);
  }
  glDeleteTextures(1, &texture);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The texel tint program stands in for the fixed function in the blended
// region blits (blur, cross fade, low-resolution mix, depth of field,
// translucent models): the same pixels, laid over noise at the alphas the
// scene render uses, scaled with the linear filter or copied at the same
// size with the nearest texel.
TEST_F(RenderInitTest, TheTexelTintProgramGivesTheFixedFunctionsBlendedPixels) {
  GLint at = -1;
  const uint32_t program = GetTexelTintProgram(&at);
  ASSERT_NE(program, 0u);
  ASSERT_GE(at, 0);
  const GLuint texture = NoiseTexture(4242u);
  struct Case {
    const char* name;
    int src[4];
    GLint filter;
    float alpha;
  };
  const Case cases[] = {
      {"depth of field layer", {1024, 512, 512, 256}, GL_LINEAR, 0.2f},
      {"blur", {1024, 768, 512, 256}, GL_LINEAR, 0.5f},
      {"cross fade", {1024, 1024, 640, 480}, GL_NEAREST, 192.0f / 255.0f},
      {"low-resolution mix", {1280, 0, 160, 120}, GL_LINEAR, 1.0f - 0.37f},
      {"translucent model", {0, 1024, 640, 480}, GL_NEAREST, 1.0f - 0.6f},
  };
  const int below[4] = {512, 512, 640, 480};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> got[2];
    for (int use = 0; use < 2; ++use) {
      DrawRegion(texture, 0, GL_NEAREST, below, 640, 480);  // the noise below
      glBindFramebuffer(GL_FRAMEBUFFER, GetRenderTarget()->framebuffer);
      Begin2D();
      glDisable(GL_DEPTH_TEST);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, texture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, c.filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, c.filter);
      glViewport(0, 0, 640, 480);
      glColor4f(1.0f, 1.0f, 1.0f, c.alpha);
      if (use) {
        glUseProgram(program);
        glUniform4f(at, 1.0f, 1.0f, 1.0f, c.alpha);
      }
      RegionQuad(c.src);
      glUseProgram(0);
      got[use].resize(640u * 480u * 4u);
      glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, got[use].data());
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    EXPECT_EQ(PixelsDiffering(got[0], got[1]), 0u);
  }
  glDeleteTextures(1, &texture);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}
