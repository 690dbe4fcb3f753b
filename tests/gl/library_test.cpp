// Library start-up: the extension probe and the screen set-up.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "renderlib/gl/zv_library.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/view_fixture.h"

// An extension counts only as a whole word in the list. In "GL_NV_half_float2 GL_NV_half_float"
// the first match, at offset 0, is followed by a 2, so the search has to go on to the one at
// offset 18. A null list gives 0 like an empty one.
TEST(ExtensionNames, WholeNamesOnly) {
  struct Case {
    const char* name;
    const char* list;
    int32_t want;
  } const cases[] = {
      {"alone", "GL_NV_half_float", 1},
      {"last, no trailing space", "GL_ARB_a GL_NV_half_float", 1},
      {"first", "GL_NV_half_float GL_ARB_a", 1},
      {"only as a longer name", "GL_NV_half_float_extra GL_ARB_a", 0},
      {"longer name, then the exact one", "GL_NV_half_float2 GL_NV_half_float", 1},
      {"exact one, then a longer name", "GL_NV_half_float GL_NV_half_float2", 1},
      {"longer name at the end", "GL_ARB_a GL_NV_half_floatX", 0},
      {"absent", "GL_ARB_a GL_ARB_b", 0},
      {"empty list", "", 0},
      {"no list", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zvHasExtension(c.list, "GL_NV_half_float"), c.want);
  }
}

namespace {
const char* g_extensions;
int g_queries;
// The fakes count each call, including those for names they do not answer, so a zero count proves
// that none of the three was used.
const GLubyte* FakeExtensions(GLenum name) {
  ++g_queries;
  return name == GL_EXTENSIONS ? reinterpret_cast<const GLubyte*>(g_extensions) : nullptr;
}
// Writes only for the image unit query; for another name the caller's variable keeps its value.
void FakeUnits(GLenum name, GLint* v) {
  ++g_queries;
  if (name == GL_MAX_TEXTURE_IMAGE_UNITS) *v = 16;
}
void FakeShininess(GLenum name, GLfloat* v) {
  ++g_queries;
  if (name == GL_MAX_SHININESS_NV) *v = 1024.0f;
}
}  // namespace

class ProbeTest : public ViewTest {
 protected:
  // The fakes go in after the base set-up and the counter is cleared last, so only queries made by
  // the test body are counted.
  void SetUp() override {
    ViewTest::SetUp();
    zvGL.getString = FakeExtensions;
    zvGL.getIntegerv = FakeUnits;
    zvGL.getFloatv = FakeShininess;
    g_queries = 0;
  }
};

TEST_F(ProbeTest, FlagsUnitsAndShininessLimit) {
  struct Case {
    const char* name;
    const char* list;
    // The second value is the light exponent flag and the third the shininess limit, which have to
    // change together.
    zvCapabilities want;
  } const cases[] = {
      {"none", "GL_ARB_multitexture", {16, 0, 128.0f, 0, 0, 0}},
      {"all four",
       "GL_NV_fragment_program2 GL_NV_vertex_program3 GL_NV_half_float GL_NV_light_max_exponent",
       {16, 1, 1024.0f, 1, 1, 1}},
      {"light exponent only as a prefix", "GL_NV_light_max_exponentX GL_NV_half_float", {16, 0, 128.0f, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_extensions = c.list;
    zvCapabilities caps;
    // Fills the record with a non-zero pattern, so a flag the probe forgets to write cannot pass
    // as 0.
    memset(&caps, 0x55, sizeof(caps));
    zvProbeCapabilities(&caps);
    EXPECT_EQ(caps.textureUnits, c.want.textureUnits);
    EXPECT_EQ(caps.lightMaxExponent, c.want.lightMaxExponent);
    // The fake would answer 1024 in every row, yet 128 is expected without the extension: the
    // queried limit may be used only when the exact name is listed.
    EXPECT_EQ(caps.maxShininess, c.want.maxShininess);
    EXPECT_EQ(caps.halfFloat, c.want.halfFloat);
    EXPECT_EQ(caps.vertexProgram3, c.want.vertexProgram3);
    EXPECT_EQ(caps.fragmentProgram2, c.want.fragmentProgram2);
  }
}

TEST_F(ProbeTest, ScreenSetUpOnEveryCallProbeOnlyOnce) {
  g_extensions = "";
  const int32_t game[2] = {1280, 480};
  zvInitLibrary(game);  // the fixture's start-up already probed
  EXPECT_EQ(g_queries, 0);
  EXPECT_EQ(zvView.started, 1);
  // A reference to the live state, so the checks after the resize read the new values through it.
  const zvViewState& v = zvView;
  EXPECT_EQ(v.width, 1280.0f);
  EXPECT_EQ(v.height, 480.0f);
  EXPECT_EQ(v.cx, 640.0f);
  EXPECT_EQ(v.cy, 240.0f);
  // Field order x1, x0, y1, y0.
  const float rect[4] = {1279, 0, 479, 0}, rel[4] = {639, -640, 239, -240};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v.viewport[i], rect[i]) << i;
    EXPECT_EQ(v.viewportRel[i], rel[i]) << i;
  }
  EXPECT_EQ(v.near, 1.0f);
  EXPECT_EQ(v.far, 10000.0f);

  // A resize: new centre and rectangle, near and far back to the defaults,
  // the projection and its planes kept, no new queries.
  Perspective(80, 4.0f / 3.0f);
  // Real copies, taken before zvSetNearFar, so the comparisons at the end cover both that call and
  // the resize.
  const zvMatrix projection = v.projection;
  float planes[4][2];
  memcpy(planes, v.planes, sizeof(planes));
  // Moves both distances off their defaults; otherwise the check that the resize restores them
  // would prove nothing.
  zvSetNearFar(0.5f, 50.0f);
  const int32_t half[2] = {640, 480};
  zvInitLibrary(half);
  EXPECT_EQ(g_queries, 0);
  EXPECT_EQ(v.cx, 320.0f);
  EXPECT_EQ(v.viewport[kZvViewX1], 639.0f);
  EXPECT_EQ(v.viewportRel[kZvViewX0], -320.0f);
  EXPECT_EQ(v.near, 1.0f);
  EXPECT_EQ(v.far, 10000.0f);
  EXPECT_EQ(memcmp(&v.projection, &projection, sizeof(projection)), 0);
  EXPECT_EQ(memcmp(v.planes, planes, sizeof(planes)), 0);
  // Returns the shared view state to the window's size.
  zvInitLibrary(game);
}

// The real GL of the test display: at least one texture unit, and the
// shininess limit matches the extension string.
TEST_F(GlTest, ProbeOfThisGl) {
  zvCapabilities caps;
  zvProbeCapabilities(&caps);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_GE(caps.textureUnits, 1);
  // Only the case without the extension has a known value; with it, the limit depends on the
  // driver.
  if (!caps.lightMaxExponent) {
    EXPECT_EQ(caps.maxShininess, 128.0f);
  }
  const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  EXPECT_EQ(caps.halfFloat, zvHasExtension(list, "GL_NV_half_float"));
}
