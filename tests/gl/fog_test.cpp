// The fog switch-off rule and the stored fog parameters, read back from GL.
#include "renderlib/gl/zv_fog.h"
#include "renderlib/gl/zv_library.h"
#include "tests/gl/gl_context.h"

namespace {

// Drives the fog calls on a GL context and compares what GL then holds. zvFog keeps the parameters
// between calls and is global, so SetUp resets it to off, range 0 to 1 and density 1, whatever an
// earlier test stored.
class FogTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    const int32_t size[2] = {1280, 480};
    zvInitLibrary(size);
    zvFog = {0, 0.0f, 1.0f, 1.0f};
  }
  void TearDown() override { zvApplyFog(0); }
  struct GlFog {
    bool on;
    float start, end, density;
    GLint mode;
  };
  static GlFog Read() {
    GlFog f;
    f.on = glIsEnabled(GL_FOG);
    glGetFloatv(GL_FOG_START, &f.start);
    glGetFloatv(GL_FOG_END, &f.end);
    glGetFloatv(GL_FOG_DENSITY, &f.density);
    glGetIntegerv(GL_FOG_MODE, &f.mode);
    return f;
  }
};

}  // namespace

TEST_F(FogTest, OffMovesTheRangePastTheFarDistance) {
  zvApplyFog(0);
  const GlFog f = Read();
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_FALSE(f.on);
  // At distance z linear fog gives 10001 - z, at least 1 up to 10000, so nothing nearer is fogged
  // even by a shader that ignores the GL_FOG switch.
  EXPECT_EQ(f.start, 10000.0f);
  EXPECT_EQ(f.end, 10001.0f);
  EXPECT_EQ(f.density, 0.0f);
}

TEST_F(FogTest, OnAppliesTheStoredParameters) {
  // Before any range is set: the initial values.
  zvApplyFog(1);
  GlFog f = Read();
  EXPECT_TRUE(f.on);
  EXPECT_EQ(f.start, 0.0f);
  EXPECT_EQ(f.end, 1.0f);
  EXPECT_EQ(f.density, 1.0f);

  zvSetFogLinear(10, 100);
  // Off overwrites GL's range, so 10 and 100 can only come back from the stored values.
  zvApplyFog(0);
  zvApplyFog(1);
  f = Read();
  EXPECT_TRUE(f.on);
  EXPECT_EQ(f.start, 10.0f);
  EXPECT_EQ(f.end, 100.0f);
  EXPECT_EQ(f.mode, GL_LINEAR);

  zvSetFogExp2(0.25f);
  zvApplyFog(1);
  f = Read();
  EXPECT_EQ(f.mode, GL_EXP2);
  EXPECT_EQ(f.density, 0.25f);
  // The exponential setter leaves the stored range alone.
  EXPECT_EQ(f.start, 10.0f);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FogTest, SwitchAndColour) {
  // The return value is the new state, not the previous one.
  EXPECT_EQ(zvSetFogEnable(1), 1);
  EXPECT_EQ(zvFog.on, 1);
  EXPECT_EQ(zvSetFogEnable(0), 0);
  zvSetFogColor(0.25f, 0.5f, 0.75f);
  float c[4];
  // The colour reaches GL without a zvApplyFog call, its alpha filled in as 1.
  glGetFloatv(GL_FOG_COLOR, c);
  EXPECT_EQ(c[0], 0.25f);
  EXPECT_EQ(c[1], 0.5f);
  EXPECT_EQ(c[2], 0.75f);
  EXPECT_EQ(c[3], 1.0f);
}
