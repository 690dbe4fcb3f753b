// Building variants from the standard sources on Mesa's GL.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <fstream>
#include <sstream>

#include "renderlib/gl/zv_shader_build.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/shader_fixture.h"

namespace {

// The name is appended to the root with nothing between them, so the root has to end in a
// separator. A file that can't be opened comes back as an empty string, which SetUp turns into a
// failure.
std::string ReadDemoFile(const char* name) {
  std::ifstream in(std::string(DINO_DEMO_ROOT) + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Holds the two standard sources, the build's work memory and the shader table. SetUp only loads
// the sources: each test calls table.Init itself, since the settings and the registered variants
// differ from test to test, and then Build.
class ShaderBuildTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // A skip raised in the base SetUp only returns from that function, so it has to be asked for
    // again here before going on.
    if (IsSkipped()) return;
    vert = ReadDemoFile("zvstdshader/zvstdshader.vert");
    frag = ReadDemoFile("zvstdshader/zvstdshader.frag");
    ASSERT_FALSE(vert.empty());
    ASSERT_FALSE(frag.empty());
  }
  // Runs after a skipped test too, hence the check. The programs are deleted before the variants
  // are reset, and both happen before the base fixture tears down.
  void TearDown() override {
    if (!IsSkipped()) {
      zvDeleteShaderPrograms();
      zvResetShaderVariants();
    }
  }
  // The work memory is sized from both source lengths and zeroed anew on each call, so nothing
  // carries over from an earlier build. As a member it also outlives the call.
  int32_t Build(const std::string& v, const std::string& f) {
    work.assign(zvEstimateShaderBuildWorkSize(v.size(), f.size()), 0);
    return zvBuildShaderPrograms(work.data(), v.data(), v.size(), f.data(), f.size());
  }
  int32_t Build() { return Build(vert, frag); }
  // The log starts as an empty string, so a name that is no program also reads as an empty log; an
  // empty result alone doesn't prove the program exists. Logs are cut at 4095 characters.
  static std::string ProgramLog(GLuint program) {
    char log[4096] = "";
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    return log;
  }
  // Starts from the library's initial profile and overrides only the listed fields, so a test
  // names just what it is about.
  static zvShaderProfile Profile(std::initializer_list<std::pair<int, int32_t>> fields) {
    zvShaderProfile p;
    zvInitShaderProfile(&p);
    for (auto& f : fields) p.f[f.first] = f.second;
    return p;
  }
  // Checks the built region only; variants registered but not yet built are left out. The
  // comparison is strict, so a key present twice fails as well as one out of order.
  void ExpectSorted() {
    for (int32_t i = 1; i < gZvShaders.built; i++)
      EXPECT_LT(zvCompareShaderKeys(gZvShaders.keys[i - 1], gZvShaders.keys[i]), 0) << i;
    // The key is held twice, in the key array and in the entry, and an insertion has to move both
    // together.
    for (int32_t i = 0; i < gZvShaders.built; i++)
      EXPECT_TRUE(zvShaderKeysEqual(gZvShaders.keys[i], gZvShaders.entries[i].key)) << i;
  }
  std::string vert, frag;
  std::vector<char> work;
  ShaderTableHolder table;
};

TEST_F(ShaderBuildTest, StandardVariantsBuildFromOurSources) {
  table.Init(256);
  StdoutCapture out;
  out.Start();
  EXPECT_EQ(Build(), kZvBuildOk);
  EXPECT_EQ(out.Stop(), "");
  ASSERT_EQ(gZvShaders.built, kZvStandardShaderCount);
  EXPECT_EQ(gZvShaders.registered, kZvStandardShaderCount);
  ExpectSorted();
  for (int32_t i = 0; i < gZvShaders.built; i++) {
    const zvShaderEntry& e = gZvShaders.entries[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(e.kind, kZvShaderGlsl);
    EXPECT_TRUE(glIsProgram(e.program));
    EXPECT_EQ(ProgramLog(e.program), "");
  }
  EXPECT_EQ(zvGetErrorVertexSource(), nullptr);
  // The textured ones read their base sampler, the lit ones their light count.
  int32_t base = zvFindBuiltShader(&gZvShaders.baseTextureKey);
  // The index is used as a subscript next, so a variant not found must end the test here.
  ASSERT_GE(base, 0);
  EXPECT_GE(gZvShaders.entries[base].loc[kZvLocTexBase], 0);
  EXPECT_GE(gZvShaders.entries[base].loc[kZvLocBaseAlpha], 0);
  zvShaderProfile lit = Profile({{kZvProfLighting, 1}});
  zvShaderKey key;
  int32_t litIndex = zvFindBuiltShader(zvCalcShaderKey(&key, &lit));
  ASSERT_GE(litIndex, 0);
  EXPECT_GE(gZvShaders.entries[litIndex].loc[kZvLocNumParallel], 0);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  // Nothing left to build: no compile at all, even of a broken source.
  EXPECT_EQ(Build("broken", "broken"), kZvBuildOk);
}

TEST_F(ShaderBuildTest, EveryFeatureCompilesAndLinks) {
  struct Case {
    const char* name;
    std::vector<zvShaderProfile> profiles;
    std::vector<std::pair<int32_t, int32_t>> settings;  // word, value
  };
  std::vector<zvShaderProfile> roles;
  // Every field in the range is built twice: unlit with no parallel light per fragment, and lit
  // with two.
  for (int field = kZvProfNormalMap; field <= kZvProfSampler2D1 + 5; field++) {
    for (int32_t lit = 0; lit <= 1; lit++) {
      zvShaderProfile p = Profile({{field, 1}, {kZvProfLighting, lit}, {kZvProfFragParallel, 2 * lit}});
      roles.push_back(p);
    }
  }
  zvShaderProfile together = Profile({{kZvProfLighting, 1}, {kZvProfSpecular, 1}, {kZvProfFragParallel, 2}});
  for (int field = kZvProfNormalMap; field <= kZvProfSampler2D1 + 5; field++) together.f[field] = 1;
  // These counts are set after the loop, so that it can't put them back to 1 where its range
  // covers them.
  together.f[kZvProfDecals] = 3;
  together.f[kZvProfShadows] = 2;
  // Slots 0 to 5 get -2, -1, 0, 1, 2 and 3, and slot 6 starts again at -2, so negative, zero and
  // positive values are mixed in one shader.
  for (int s = 0; s < kZvTexCoordSlots; s++) together.f[kZvProfTexCoord0 + s] = s % 6 - 2;
  std::vector<zvShaderProfile> extras = {
      together,
      Profile({{kZvProfNormalMap, 2}, {kZvProfDecals, 2}}),
      Profile({{kZvProfDecals, 3}, {kZvProfLighting, 1}}),
      Profile({{kZvProfShadows, 1}, {kZvProfBase, 1}, {kZvProfLighting, 1}, {kZvProfFragParallel, 2}}),
      Profile({{kZvProfShadows, 2}, {kZvProfBase, 1}, {kZvProfLighting, 1}, {kZvProfFragParallel, 2}}),
      Profile({{kZvProfShadows, 2}}),
      Profile({{kZvProfLighting, 1}, {kZvProfTwoSided, 1}, {kZvProfSpecular, 1}}),
      Profile({{kZvProfLighting, 1}, {kZvProfTwoSided, 1}, {kZvProfFragParallel, 3}, {kZvProfFragPoint, 2}}),
      Profile({{kZvProfBase, 1}, {kZvProfTexCoord0, -1}, {kZvProfUserMaterial, 63}, {kZvProfUserDraw, 255}}),
  };
  std::vector<zvShaderProfile> blends;
  // Both ends count: eight blend values with two profiles each make 16 variants.
  for (int32_t n = 0; n <= 7; n++) {
    blends.push_back(Profile({{kZvProfVertexBlend, n}, {kZvProfLighting, 1}, {kZvProfBase, 1}, {kZvProfFragParallel, 2}}));
    blends.push_back(Profile({{kZvProfVertexBlend, n}, {kZvProfNormalMap, 1}, {kZvProfLighting, 1}, {kZvProfFragParallel, 1}}));
  }
  const Case cases[] = {
      {"each texture role alone", roles, {}},
      {"roles together, shadows, lighting", extras, {}},
      {"skinned and rigid", blends, {}},
      {"point and spot lights with fall-off",
       {Profile({{kZvProfLighting, 1}, {kZvProfFragPoint, 1}, {kZvProfSpecular, 1}})},
       {{kZvSetMaxPoint, 4}, {kZvSetMaxSpot, 4}, {kZvSetPointDistAtten, 1}}},
      {"vertex fog, exponential, ambient, binormals",
       {Profile({{kZvProfLighting, 1}, {kZvProfNormalMap, 1}, {kZvProfFragParallel, 1}})},
       {{kZvSetFragFog, 0}, {kZvSetFogModel, 3}, {kZvSetCalcBinormal, 1}}},
      {"spot fall-off, light ambient, user uniforms",
       {Profile({{kZvProfLighting, 1}})},
       {{kZvSetSpotDistAtten, 1}, {kZvSetLightAmbient, 1}, {kZvSetUserUniforms, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes a fresh copy of the game's settings, so one case's words don't reach the
    // next.
    zvShaderSettings s = GameShaderSettings();
    for (auto& w : c.settings) s.s[w.first] = w.second;
    table.Init(256, s);
    // A profile that was refused would be missing from both counts compared below and go
    // unnoticed, so it has to stop the test here.
    for (const zvShaderProfile& p : c.profiles) ASSERT_GE(zvFindOrAddShaderProfile(&p), 0);
    StdoutCapture out;
    out.Start();
    // The result is kept and judged after the capture has stopped, so a failure message isn't
    // swallowed by it.
    int32_t result = Build();
    std::string log = out.Stop();
    EXPECT_EQ(result, kZvBuildOk);
    EXPECT_EQ(log, "");
    EXPECT_EQ(gZvShaders.built, gZvShaders.registered);
    ExpectSorted();
    for (int32_t i = 0; i < gZvShaders.built; i++)
      EXPECT_EQ(ProgramLog(gZvShaders.entries[i].program), "") << i;
    // The next case sets up the table again, while TearDown runs once, after the last case.
    zvDeleteShaderPrograms();
  }
}

// All standard variants are built first and one more is registered, so each broken source pair is
// compiled for that one variant alone.
TEST_F(ShaderBuildTest, FailuresPrintTheLogAndKeepTheBuiltVariants) {
  // These two shaders are valid and agree on the varying, so a case fails only through the shader
  // it replaces. The mismatched fragment shader compiles by itself but declares the varying as
  // vec4 against vec3, which only the link can notice.
  const char* kVertexOnly = "varying vec3 zvvX;\nvoid main() { gl_Position = gl_Vertex; zvvX = vec3(1.0); }\n";
  const char* kFragmentOnly = "varying vec3 zvvX;\nvoid main() { gl_FragColor = vec4(zvvX, 1.0); }\n";
  const char* kMismatch = "varying vec4 zvvX;\nvoid main() { gl_FragColor = zvvX; }\n";
  struct Case {
    const char* name;
    const char* vertex;
    const char* fragment;
    int32_t result;
    const char* stage;
  };
  const Case cases[] = {
      {"vertex shader", "void main() { gl_Position = nothing; }\n", kFragmentOnly, kZvBuildVertexFailed, "vertex shader"},
      {"fragment shader", kVertexOnly, "void main() { gl_FragColor = nothing; }\n", kZvBuildFragmentFailed, "fragment shader"},
      {"link", kVertexOnly, kMismatch, kZvBuildLinkFailed, "link"},
  };
  table.Init(256);
  ASSERT_EQ(Build(), kZvBuildOk);
  zvShaderProfile extra = Profile({{kZvProfDecals, 1}});
  // The standard variants take indices 0 to count - 1, so the first one added gets the count
  // itself.
  ASSERT_EQ(zvFindOrAddShaderProfile(&extra), kZvStandardShaderCount);
  zvShaderKey key;
  zvCalcShaderKey(&key, &extra);
  char keyText[64];
  // The key is printed from its highest word to its lowest, eight hex digits each. The text is 55
  // characters long, which fits the 64 with its terminator.
  snprintf(keyText, sizeof(keyText), "failed for variant %08x %08x %08x %08x:", key.w[3], key.w[2], key.w[1], key.w[0]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StdoutCapture out;
    out.Start();
    EXPECT_EQ(Build(c.vertex, c.fragment), c.result);
    std::string log = out.Stop();
    EXPECT_NE(log.find(std::string("zvBuildShaderPrograms: ") + c.stage + " " + keyText), std::string::npos) << log;
    // The longest heading, the fragment shader's, is 94 characters, so a log above 120 must hold
    // more than the heading.
    EXPECT_GT(log.size(), 120u) << "the compiler's own message follows";
    // The failed variant stays registered and unbuilt, and is handed out again as the next
    // profile. That is what lets the following case fail on the same one.
    EXPECT_EQ(gZvShaders.built, kZvStandardShaderCount);
    EXPECT_EQ(zvGetUnbuiltShaderCount(), 1);
    zvShaderProfile next;
    EXPECT_EQ(zvGetNextShaderProfile(&next), 1);
    EXPECT_EQ(memcmp(&next, &extra, sizeof(next)), 0);
    EXPECT_NE(zvGetErrorVertexSource(), nullptr);
    GLuint failed = c.result == kZvBuildVertexFailed ? zvGetErrorVertexShader()
                    : c.result == kZvBuildFragmentFailed ? zvGetErrorFragmentShader()
                                                         : 0;
    if (c.result == kZvBuildLinkFailed) {
      EXPECT_EQ(zvGetErrorShaderProgram(), 0u);  // deleted with its shaders
    } else {
      // The failing shader stays for its log; the caller deletes it.
      EXPECT_TRUE(glIsShader(failed));
      glDeleteShader(failed);
    }
    EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  // The variants built before still draw.
  for (int32_t i = 0; i < gZvShaders.built; i++) EXPECT_TRUE(glIsProgram(gZvShaders.entries[i].program));
  // With good sources again the leftover variant builds, and has to land at its sorted place among
  // the others.
  EXPECT_EQ(Build(), kZvBuildOk);
  EXPECT_EQ(gZvShaders.built, kZvStandardShaderCount + 1);
  ExpectSorted();
}

TEST_F(ShaderBuildTest, RegisteringABuiltKeyReplacesItsProgram) {
  table.Init(256);
  ASSERT_EQ(Build(), kZvBuildOk);
  int32_t index = zvFindBuiltShader(&gZvShaders.baseTextureKey);
  ASSERT_GE(index, 0);
  // Kept before registering, which overwrites the entry. The new program is created while this one
  // still exists, so the two names can't be the same.
  GLuint old = gZvShaders.entries[index].program;
  GLuint fresh = glCreateProgram();
  glLinkProgram(fresh);  // locations are only asked of linked programs
  zvShaderProfile base = Profile({{kZvProfBase, 1}});
  zvShaderProgramIds ids = {kZvShaderGlsl, fresh, 0, 0};
  zvRegisterShaderProgram(&ids, &base);
  EXPECT_FALSE(glIsProgram(old));
  // The same count and the same index show that the entry was replaced in place, not added beside
  // the old one.
  EXPECT_EQ(gZvShaders.built, kZvStandardShaderCount);
  EXPECT_EQ(zvFindBuiltShader(&gZvShaders.baseTextureKey), index);
  EXPECT_EQ(gZvShaders.entries[index].program, fresh);
  EXPECT_EQ(gZvShaders.entries[index].loc[kZvLocTexBase], -1);  // an empty program reads nothing
  ExpectSorted();

  // A program for a new key goes straight into the sorted region.
  zvShaderProfile spec = Profile({{kZvProfSpecular, 1}});
  // Only the program changes; the ids keep the GLSL kind from above.
  ids.program = glCreateProgram();
  glLinkProgram(ids.program);
  zvRegisterShaderProgram(&ids, &spec);
  // This key was never added as a profile first, so registering the program has to raise both
  // counts.
  EXPECT_EQ(gZvShaders.built, kZvStandardShaderCount + 1);
  EXPECT_EQ(gZvShaders.registered, kZvStandardShaderCount + 1);
  ExpectSorted();

  ids.kind = 7;
  testing::internal::CaptureStdout();
  zvRegisterShaderProgram(&ids, &spec);
  // The whole output is compared, so the message must be printed once and with nothing around it.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "zvRegisterShaderProgram: unknown program kind 7\n");
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
