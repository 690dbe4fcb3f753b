// The standard sources draw what their features say: one quad facing the
// eye per case, the centre pixel read back.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "renderlib/gl/zv_shader_build.h"
#include "renderlib/gl/zv_shader_select.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/shader_fixture.h"

namespace {

// The name is appended to the root without a separator. A file that cannot be opened yields an
// empty string, not an error here.
std::string ReadDemoFile(const char* name) {
  std::ifstream in(std::string(DINO_DEMO_ROOT) + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A test registers its variants first, then calls Build, and then resets the state, binds and
// draws for each picture.
class ShaderRenderTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be checked before GL
    // is touched.
    if (IsSkipped()) return;
    table.Init(256);
    std::string v = ReadDemoFile("zvstdshader/zvstdshader.vert");
    std::string f = ReadDemoFile("zvstdshader/zvstdshader.frag");
    // The work area is sized from both source lengths, so it must follow the reads.
    work.assign(zvEstimateShaderBuildWorkSize(v.size(), f.size()), 0);
    vert = v;
    frag = f;
    glGenTextures(1, &texture);
  }
  void TearDown() override {
    // TearDown also runs after a skip, when there is no texture or program to delete.
    if (IsSkipped()) return;
    // GL keeps a deleted program alive while it is current, so it is released first.
    glUseProgram(0);
    glDeleteTextures(1, &texture);
    // Programs go before the variants are reset, while the table entries still hold their ids.
    zvDeleteShaderPrograms();
    zvResetShaderVariants();
  }
  // Variants have to be in the table by now. The assertion leaves this helper only, so the calling
  // test carries on after a failure.
  void Build() {
    ASSERT_EQ(zvBuildShaderPrograms(work.data(), vert.data(), vert.size(), frag.data(), frag.size()), kZvBuildOk);
  }
  // A neutral GL state: identity matrices, no fog reach, one white light
  // along the view axis, a grey-free material.
  void ResetState() {
    glViewport(0, 0, 1280, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    // The quad lies at distance 0.5, far before the start, so the fog factor clamps to 1 and
    // colours stay unfogged.
    glFogf(GL_FOG_START, 1000.0f);
    glFogf(GL_FOG_END, 2000.0f);
    const float fogColor[4] = {0, 0, 1, 1};
    glFogfv(GL_FOG_COLOR, fogColor);
    const float zero[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, dir[4] = {0, 0, 1, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
    glLightfv(GL_LIGHT0, GL_AMBIENT, zero);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, zero);
    // A w of 0 makes the light directional. GL transforms the position by the current modelview
    // matrix, so the identity must be loaded before this.
    glLightfv(GL_LIGHT0, GL_POSITION, dir);
    const float diffuse[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char green[4] = {0, 255, 0, 255};
    // With a single texel, every coordinate gives the same green, and the result does not depend
    // on interpolation.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
    // The default minifying filter expects mipmaps. With level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    memset(&zvShaderLights, 0, sizeof(zvShaderLights));
    zvShaderLights.parallelCount = 1;
  }
  // A quad over the whole viewport at eye distance 0.5, normal to the eye.
  void DrawQuad(float r, float g, float b) {
    glColor4f(r, g, b, 1.0f);
    glNormal3f(0, 0, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex3f(-1, -1, -0.5f);
    glTexCoord2f(1, 0), glVertex3f(1, -1, -0.5f);
    glTexCoord2f(1, 1), glVertex3f(1, 1, -0.5f);
    glTexCoord2f(0, 1), glVertex3f(-1, 1, -0.5f);
    glEnd();
    glFinish();
  }
  static void Centre(unsigned char out[4]) {
    // Nothing swaps the buffers here, so the picture is still in the back buffer.
    glReadBuffer(GL_BACK);
    glReadPixels(640, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
  }
  std::string vert, frag;
  std::vector<char> work;
  GLuint texture = 0;
  ShaderTableHolder table;
};

TEST_F(ShaderRenderTest, FeaturesShowInThePicture) {
  Material2 lit{{}};
  Material2 litTextured{{Tex2(kZvRoleBase)}};
  zvShaderProfile p;
  // Both textures sets are registered for both modes before Build; a key without a built variant
  // would fall back to the default one.
  for (uint32_t mode : {0u, 0x20000u}) {
    zvMakeShaderProfile(&p, &lit.entry, nullptr, mode, 0);
    zvFindOrAddShaderProfile(&p);
    zvMakeShaderProfile(&p, &litTextured.entry, nullptr, mode, 0);
    zvFindOrAddShaderProfile(&p);
  }
  Build();

  struct Case {
    const char* name;
    std::function<void()> bind;
    float color[3];
    unsigned char want[3];
  };
  // The lambdas below capture this context by reference, so it is declared outside them and
  // outlives the case table.
  zvDrawContext ctx{};
  ctx.prevMaterial = -1;
  // Expected bytes are 255 times the product of the inputs. Unlit green (0, 1, 0) times (1, 0.5,
  // 1) gives 128 in green. The lit diffuse (0.5, 0.25, 1) gives 128, 64, 255, and with the green
  // texture only 64 remains. For fog, (0.25 - 0.5) / 0.25 is -1, clamped to 0, which leaves pure
  // fog blue.
  const Case cases[] = {
      {"default variant shows the vertex colour", [] { zvSelectDefaultShader(); }, {1, 0, 0}, {255, 0, 0}},
      {"unlit texture times the vertex colour", [] { zvSelectUnlitShader(1); }, {1, 0.5f, 1}, {0, 128, 0}},
      {"per-vertex parallel light",
       [&] {
         ctx = MeshContext(&lit.entry, 0);
         zvBindMaterialShader(&ctx);
       },
       {1, 1, 1},
       {128, 64, 255}},
      {"per-fragment parallel light",
       [&] {
         ctx = MeshContext(&lit.entry, 0x20000);
         zvBindMaterialShader(&ctx);
       },
       {1, 1, 1},
       {128, 64, 255}},
      {"lit base texture",
       [&] {
         ctx = MeshContext(&litTextured.entry, 0x20000);
         zvBindMaterialShader(&ctx);
       },
       {1, 1, 1},
       {0, 64, 0}},
      {"fog inside its range",
       [] {
         zvSelectDefaultShader();
         glFogf(GL_FOG_START, 0.0f);
         glFogf(GL_FOG_END, 0.25f);
       },
       {1, 0, 0},
       {0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset comes before bind: the fog case overrides the range set here, and the light count
    // must be in place when a variant is bound.
    ResetState();
    c.bind();
    DrawQuad(c.color[0], c.color[1], c.color[2]);
    unsigned char px[4];
    Centre(px);
    // The tolerance of 2 absorbs rounding, such as 127.5 becoming 127 or 128.
    for (int i = 0; i < 3; i++) EXPECT_NEAR(px[i], c.want[i], 2) << "channel " << i;
    EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

}  // namespace
