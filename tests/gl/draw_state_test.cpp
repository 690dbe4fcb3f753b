// Draw-state overrides: the projection slots and the dual-paraboloid
// matrix, the colour overrides as the material colours apply them, and a
// material's blend state as GL state.
#include <GL/gl.h>

#include <cstring>

#include "renderlib/gl/zv_draw_state.h"
#include "renderlib/gl/zv_material.h"
#include "tests/gl/draw_fixture.h"

// Checks draw state by setting it through the library and reading it back, from zvProjection
// directly or from a live GL context. The colour overrides are stored by their setters, but act in
// zvApplyMaterialColors only when the context's mode holds the matching bit. The blend state
// likewise goes through zvApplyBlendState, where mode and options can overrule its own flags. The
// stored overrides, projection and blend mode are global, so the tests put neutral values back at
// their end.
TEST(DrawState, ProjectionSlotsAndDualParaboloid) {
  zvMatrix m;
  // Each element differs, element i holding i + 1, so a copy from a wrong index shows: m[13] must
  // read 14.
  for (int i = 0; i < 16; i++) m.m[i] = static_cast<float>(i + 1);
  EXPECT_FLOAT_EQ(zvProjection.slot[1].matrix.m[0], 1.0f);  // identity at start
  zvSetTexProjection(1, 42, &m, 0.5f, 0.25f, 0.125f);
  EXPECT_EQ(zvProjection.slot[1].texture, 42u);
  EXPECT_FLOAT_EQ(zvProjection.slot[1].matrix.m[13], 14.0f);
  EXPECT_FLOAT_EQ(zvProjection.slot[1].shadowColor[2], 0.125f);
  zvSetTexProjection(2, 7, &m, 0, 0, 0);  // no such slot
  // Slot 0 was not set here, so a texture other than 0 would mean the call for slot 2 had written
  // to it.
  EXPECT_EQ(zvProjection.slot[0].texture, 0u);
  zvSetDualParaboloidMatrix(&m);
  // The upper 3x3 of the 4x4: elements 0-2, 4-6 and 8-10, skipping 3, 7 and 11 and the last four.
  const float want[9] = {1, 2, 3, 5, 6, 7, 9, 10, 11};
  for (int i = 0; i < 9; i++) EXPECT_FLOAT_EQ(zvProjection.dualParaboloid[i], want[i]) << i;
  // Slot 1 goes back to identity, which the first check of this test expects to find.
  zvMatrix identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  zvSetTexProjection(1, 0, &identity, 0, 0, 0);
  zvSetDualParaboloidMatrix(&identity);
  EXPECT_FLOAT_EQ(zvApplyOverride(kZvOverrideAdd, 1.0f, 0.5f), 1.5f);
  EXPECT_FLOAT_EQ(zvApplyOverride(kZvOverrideMultiply, 3.0f, 0.5f), 1.5f);
  EXPECT_FLOAT_EQ(zvApplyOverride(kZvOverrideReplace, 3.0f, 0.5f), 0.5f);
  // An operation that is none of the three returns the base value unchanged.
  EXPECT_FLOAT_EQ(zvApplyOverride(7, 3.0f, 0.5f), 3.0f);
}

class DrawStateGl : public DrawGlTest {
 protected:
  // glGetMaterialfv takes one face at a time, so the front stands for both faces set by
  // GL_FRONT_AND_BACK.
  static void Material(GLenum what, float out[4]) { glGetMaterialfv(GL_FRONT, what, out); }
};

TEST_F(DrawStateGl, ColourOverridesByModeBits) {
  zvColorBlock block;
  memset(&block, 0, sizeof block);
  for (int i = 0; i < 4; i++) block.ambient[i] = block.diffuse[i] = 0.5f;
  block.specular[0] = block.specular[1] = block.specular[2] = 0.4f;
  block.specularAlpha = 0.8f;
  zvSetDiffuseOverride(kZvOverrideReplace, 1, 0, 0);
  zvSetAlphaOverride(kZvOverrideMultiply, 0.5f);
  zvSetAmbientOverride(kZvOverrideAdd, 0.25f, 0.25f, 0.25f);
  zvSetSpecularOverride(kZvOverrideReplace, 1, 1, 1);
  zvDrawContext ctx{};
  // The specular bit is left out although its override is set, to show that a stored override
  // alone changes nothing.
  ctx.mode = kZvModeDiffuseOverride | kZvModeAlphaOverride | kZvModeAmbientOverride;
  zvApplyMaterialColors(GL_FRONT_AND_BACK, &ctx, &block);
  float c[4];
  Material(GL_DIFFUSE, c);
  EXPECT_FLOAT_EQ(c[0], 1.0f);
  EXPECT_FLOAT_EQ(c[1], 0.0f);
  // The replace covers red, green and blue only; alpha has its own override, 0.5 x 0.5 = 0.25.
  EXPECT_FLOAT_EQ(c[3], 0.25f);
  Material(GL_AMBIENT, c);
  // 0.5 + 0.25 = 0.75, while the ambient alpha stays 0.5: the alpha override reaches the diffuse
  // colour only.
  EXPECT_FLOAT_EQ(c[0], 0.75f);
  EXPECT_FLOAT_EQ(c[3], 0.5f);
  Material(GL_SPECULAR, c);
  EXPECT_FLOAT_EQ(c[0], 0.4f);  // no specular override without its bit
  ctx.mode = kZvModeSpecularOverride;
  zvApplyMaterialColors(GL_FRONT_AND_BACK, &ctx, &block);
  Material(GL_SPECULAR, c);
  EXPECT_FLOAT_EQ(c[0], 1.0f);
  EXPECT_FLOAT_EQ(c[3], 1.0f);
  // No specular wins over the override.
  ctx.mode = kZvModeSpecularOverride | kZvModeNoSpecular;
  zvApplyMaterialColors(GL_FRONT_AND_BACK, &ctx, &block);
  Material(GL_SPECULAR, c);
  EXPECT_FLOAT_EQ(c[0], 0.0f);
  EXPECT_FLOAT_EQ(c[3], 1.0f);
  zvSetDiffuseOverride(0, 0, 0, 0);
  zvSetAlphaOverride(0, 0);
  zvSetAmbientOverride(0, 0, 0, 0);
  zvSetSpecularOverride(0, 0, 0, 0);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawStateGl, BlendStateTurnsIntoBlendingLogicOpAlphaAndDepthTests) {
  struct Case {
    const char* name;
    uint32_t flags, mode, options;
    GLboolean blend, logic, alpha, depth;
    GLint src, dst, srcAlpha, dstAlpha, equation;
  };
  // Flag 1 blends, 2 takes the separate alpha factors, 4, 8 and 16 switch on logic op, alpha test
  // and depth test. A -1 marks blend values that are not read because blending is off.
  const Case cases[] = {
      {"nothing", 0, 0, 0, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE, -1, -1, -1, -1, -1},
      {"blend with the first two factors", 1, 0, 0, GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE, GL_SRC_ALPHA, GL_ONE,
       GL_SRC_ALPHA, GL_ONE, GL_FUNC_REVERSE_SUBTRACT},
      {"separate factors", 1 | 2, 0, 0, GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE, GL_SRC_ALPHA, GL_ONE, GL_ZERO,
       GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_REVERSE_SUBTRACT},
      {"logic op, alpha and depth tests", 4 | 8 | 16, 0, 0, GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE, -1, -1, -1, -1, -1},
      {"no alpha test by the options", 8, 0, kZvOptNoAlphaTest, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE, -1, -1, -1, -1,
       -1},
      {"library additive blend wins", 0, kZvModeBlendOverride, 0, GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE, GL_SRC_ALPHA,
       GL_ONE, GL_SRC_ALPHA, GL_ONE, GL_FUNC_ADD},
  };
  zvBlendState s;
  memset(&s, 0, sizeof s);
  // These values all differ from GL's initial ones, so reading them back proves that the call set
  // them.
  s.srcFactor = GL_SRC_ALPHA;
  s.dstFactor = GL_ONE;
  s.srcAlphaFactor = GL_ZERO;
  s.dstAlphaFactor = GL_ONE_MINUS_SRC_ALPHA;
  s.equation = GL_FUNC_REVERSE_SUBTRACT;
  s.logicOp = GL_XOR;
  s.alphaFunc = GL_GEQUAL;
  s.alphaRef = 0.5f;
  s.depthFunc = GL_GREATER;
  // Only the last case has the mode bit that uses this. Its factors equal those in s, so the
  // equation, GL_FUNC_ADD instead of reverse subtract, tells the two sources apart.
  zvSetBlendMode(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.flags = c.flags;
    zvDrawContext ctx{};
    ctx.mode = c.mode;
    ctx.options = c.options;
    zvApplyBlendState(&ctx, &s);
    // GL state carries over between cases, so an expected GL_FALSE also checks switching off:
    // blending is on after the separate factors and must be off in the next case.
    EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend);
    EXPECT_EQ(glIsEnabled(GL_COLOR_LOGIC_OP), c.logic);
    EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), c.alpha);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.depth);
    GLint v = 0;
    if (c.blend) {
      const GLenum names[5] = {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA,
                               GL_BLEND_EQUATION_RGB};
      const GLint want[5] = {c.src, c.dst, c.srcAlpha, c.dstAlpha, c.equation};
      for (int i = 0; i < 5; ++i) {
        glGetIntegerv(names[i], &v);
        EXPECT_EQ(v, want[i]) << i;
      }
    }
    if (c.logic) {
      glGetIntegerv(GL_LOGIC_OP_MODE, &v);
      EXPECT_EQ(v, GL_XOR);
    }
    if (c.alpha) {
      glGetIntegerv(GL_ALPHA_TEST_FUNC, &v);
      EXPECT_EQ(v, GL_GEQUAL);
      GLfloat ref = 0;
      glGetFloatv(GL_ALPHA_TEST_REF, &ref);
      EXPECT_FLOAT_EQ(ref, 0.5f);
    }
    if (c.depth) {
      glGetIntegerv(GL_DEPTH_FUNC, &v);
      EXPECT_EQ(v, GL_GREATER);
    }
  }
  zvSetBlendMode(0);
  glDisable(GL_COLOR_LOGIC_OP);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBlendEquation(GL_FUNC_ADD);
  glDepthFunc(GL_LEQUAL);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}
