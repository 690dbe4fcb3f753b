// Choosing the variant of each mesh and feeding it: on Mesa's GL for what the
// programs read back, on a recording GL table for which calls are made.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <fstream>
#include <map>
#include <sstream>

#include "renderlib/gl/zv_shader_build.h"
#include "renderlib/gl/zv_shader_select.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/shader_fixture.h"

namespace {

// All bits set marks "no key remembered", the same pattern the table holder writes with 0xFF
// bytes.
bool IsNoKey(const zvShaderKey& k) {
  return k.w[0] == ~0u && k.w[1] == ~0u && k.w[2] == ~0u && k.w[3] == ~0u;
}

// ---------------------------------------------------------------------------
// On Mesa.

class SelectGlTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    table.Init(256);
    // The light counts are global and would otherwise carry over from an earlier test.
    memset(&zvShaderLights, 0, sizeof(zvShaderLights));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    glUseProgram(0);
    zvDeleteShaderPrograms();
    zvResetShaderVariants();
  }
  // Call this after the last Register. The work area is local because the programs do not need it
  // once they are built.
  void BuildAll() {
    auto read = [](const char* name) {
      std::ifstream in(std::string(DINO_DEMO_ROOT) + name, std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      return s.str();
    };
    std::string v = read("zvstdshader/zvstdshader.vert"), f = read("zvstdshader/zvstdshader.frag");
    std::vector<char> work(zvEstimateShaderBuildWorkSize(v.size(), f.size()));
    ASSERT_EQ(zvBuildShaderPrograms(work.data(), v.data(), v.size(), f.data(), f.size()), kZvBuildOk);
  }
  // The profile call returns 0 on success and the table call an index, so a negative index means
  // the variant was not filed.
  void Register(const zvMaterial* material, uint32_t mode) {
    zvShaderProfile p;
    ASSERT_EQ(zvMakeShaderProfile(&p, material, nullptr, mode, 0), 0);
    ASSERT_GE(zvFindOrAddShaderProfile(&p), 0);
  }
  static GLint CurrentProgram() {
    GLint p = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &p);
    return p;
  }
  // Reads from the current program, so a variant must be bound first. A result of -100 means the
  // program has no active uniform of that name, and -99 that GL wrote nothing.
  static GLint Int(const char* name) {
    GLint v = -99;
    GLint program = CurrentProgram();
    GLint loc = glGetUniformLocation(program, name);
    if (loc < 0) return -100;
    glGetUniformiv(program, loc, &v);
    return v;
  }
  static float Float(const char* name) {
    // GL writes every component of the uniform, so a vector needs room even though one value is
    // returned. For an unknown name the -99 stays and GL records an error, which the tests' final
    // error check sees.
    GLfloat v[16] = {-99.0f};  // the first component of a vector
    GLint program = CurrentProgram();
    glGetUniformfv(program, glGetUniformLocation(program, name), v);
    return v[0];
  }
  ShaderTableHolder table;
};

TEST_F(SelectGlTest, LitBaseTexturedMaterialWithTwoLights) {
  // Point and spot lights exist in these variants, so their counts are read.
  zvShaderSettings s = GameShaderSettings();
  s.s[kZvSetMaxPoint] = 2;
  s.s[kZvSetMaxSpot] = 1;
  // Replaces the table made in SetUp. The maximums have to be in force before the variant is
  // registered and built.
  table.Init(256, s);
  Material2 m{{Tex2(kZvRoleBase, 0, 0.75f)}};
  Register(&m.entry, 0x20000);
  BuildAll();
  // Counts are uploaded when a variant is bound, so they are set before that call.
  zvShaderLights.parallelCount = 2;
  zvShaderLights.pointCount = 0;
  zvShaderLights.spotCount = 3;  // capped by the settings' maximum
  zvDrawContext ctx = MeshContext(&m.entry, 0x20000);
  zvBindMaterialShader(&ctx);
  ASSERT_NE(gZvShaders.bound, nullptr);
  // Without this check a silent fallback to the default program could go unnoticed.
  EXPECT_NE(gZvShaders.bound->program, gZvShaders.entries[zvFindBuiltShader(&gZvShaders.defaultKey)].program);
  EXPECT_EQ(CurrentProgram(), static_cast<GLint>(gZvShaders.bound->program));
  EXPECT_EQ(Int("zvgluNumParallelLight"), 2);
  EXPECT_EQ(Int("zvgluNumPointLight"), 0);
  // Three spot lights are requested and the maximum is 1, so the program receives 1.
  EXPECT_EQ(Int("zvgluNumSpotLight"), 1);
  EXPECT_EQ(Int("zvgltexBase"), 0);
  EXPECT_FLOAT_EQ(Float("zvgluTexBaseAlpha"), 0.75f);
  // The remembered key must name the bound entry, since the next mesh is compared against it.
  EXPECT_TRUE(zvShaderKeysEqual(gZvShaders.rememberedKey, gZvShaders.bound->key));
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Five textures occupy units 0 to 4, and the two shadow maps that this mode brings in follow at 5
// and 6.
TEST_F(SelectGlTest, SamplerUnitsFollowRoleOrder) {
  Material2 m{{Tex2(kZvRoleNormal), Tex2(kZvRoleBase), Tex2(kZvRoleDecal, 1, 0.5f),
               Tex2(kZvRoleDecal2, 1, 0.25f), Tex2(kZvRoleModulate)}};
  Register(&m.entry, 0x40020000);
  BuildAll();
  // Float returns the first component, so setting that one is enough for the check below.
  zvProjection.slot[0].shadowColor[0] = 0.3f;
  zvDrawContext ctx = MeshContext(&m.entry, 0x40020000);
  zvBindMaterialShader(&ctx);
  ASSERT_NE(gZvShaders.bound, nullptr);
  struct Unit {
    const char* name;
    GLint unit;
  };
  const Unit units[] = {{"zvgltexNormal", 0}, {"zvgltexBase", 1},    {"zvgltexDecal", 2},
                        {"zvgltexDecal2", 3}, {"zvgltexModulate", 4}, {"zvgltexShadow", 5},
                        {"zvgltexShadow2", 6}};
  for (const Unit& u : units) EXPECT_EQ(Int(u.name), u.unit) << u.name;
  // Each decal's alpha comes from its own envFactor, so the two values differ to expose a mix-up.
  EXPECT_FLOAT_EQ(Float("zvgluTexDecalAlpha"), 0.5f);
  EXPECT_FLOAT_EQ(Float("zvgluTexDecal2Alpha"), 0.25f);
  EXPECT_FLOAT_EQ(Float("zvgluTexShadowColor"), 0.3f);
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A mesh whose key has no variant must still draw, and must not spoil the lookup for the mesh
// after it.
TEST_F(SelectGlTest, UnregisteredKeyBindsTheDefaultAndSearchesAgain) {
  Material2 lit{{Tex2(kZvRoleBase)}};
  Register(&lit.entry, 0x20000);
  BuildAll();
  Material2 decal{{Tex2(kZvRoleDecal)}};
  zvDrawContext ctx = MeshContext(&decal.entry, 0x20000);
  zvBindMaterialShader(&ctx);
  GLuint defaultProgram = gZvShaders.entries[zvFindBuiltShader(&gZvShaders.defaultKey)].program;
  EXPECT_EQ(CurrentProgram(), static_cast<GLint>(defaultProgram));
  // The key is cleared because the default program is bound in place of the one asked for.
  // Remembering the failed key would make the next comparison wrong.
  EXPECT_TRUE(IsNoKey(gZvShaders.rememberedKey));
  // The next mesh, with a variant of its own, is searched and bound.
  ctx = MeshContext(&lit.entry, 0x20000, 1);
  // The previous index differs from this mesh's index of 1, so the material counts as changed.
  ctx.prevMaterial = 0;
  zvBindMaterialShader(&ctx);
  EXPECT_NE(CurrentProgram(), static_cast<GLint>(defaultProgram));
  EXPECT_EQ(Int("zvgltexBase"), 0);

  zvSelectPrimitiveShader(1, 1, 1);
  zvShaderProfile p;
  // The bound entry stores a packed key; unpacking it shows which features the primitive selector
  // asked for.
  zvUnpackShaderKey(&p, &gZvShaders.bound->key);
  EXPECT_EQ(p.f[kZvProfLighting], 1);
  EXPECT_EQ(p.f[kZvProfTexCoord0], -1);
  EXPECT_EQ(Int("zvgltexBase"), 0);
  zvSelectBaseTextureShader();
  EXPECT_TRUE(zvShaderKeysEqual(gZvShaders.bound->key, gZvShaders.baseTextureKey));
  EXPECT_EQ(TakeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---------------------------------------------------------------------------
// On a recording table.

struct Recorder {
  // Reading a name that was never counted inserts 0, so the tests can compare against zero without
  // looking it up first.
  std::map<std::string, int> calls;
  // Incremented before use, so the first id handed out is 100 and never the 0 that GL uses for no
  // program.
  GLuint program = 99;
  // Floats of the latest upload, replaced each time, not appended.
  std::vector<float> matrices3, matrices4;
  float color[4] = {};
};
// The recording functions capture nothing and reach the current test's recorder through this
// pointer, so it is valid only between SetUp and TearDown.
Recorder* rec;

void Count(const char* what) { rec->calls[what]++; }

class SelectRecordTest : public testing::Test {
 protected:
  void SetUp() override {
    rec = &r;
    // The defaults are filled in first; the assignments below then replace the entries under
    // observation.
    zvGLUseDefaults();
    zvGL.createProgram = [] { return ++rec->program; };
    // A uniform's location is its index in the name list, so the matrix recorder can compare a
    // location with kZvLocNormalMatrix. Every listed name is found, as if each program used all of
    // them.
    zvGL.getUniformLocation = [](GLuint, const char* name) {
      for (int32_t i = 0; i < kZvShaderLocationCount; i++)
        if (strcmp(name, kZvShaderLocationNames[i]) == 0) return static_cast<GLint>(i);
      return -1;
    };
    zvGL.deleteProgram = [](GLuint) { Count("deleteProgram"); };
    zvGL.deleteProgramsARB = [](GLsizei, const GLuint*) { Count("deleteProgramsARB"); };
    zvGL.useProgram = [](GLuint) { Count("useProgram"); };
    zvGL.uniform1i = [](GLint, GLint) { Count("uniform1i"); };
    zvGL.uniform1f = [](GLint, GLfloat) { Count("uniform1f"); };
    zvGL.uniform1fv = [](GLint, GLsizei, const GLfloat*) { Count("uniform1fv"); };
    zvGL.uniform3fv = [](GLint, GLsizei, const GLfloat*) { Count("uniform3fv"); };
    // Adds the number of vectors, not calls, so one upload of three vectors counts as 3.
    zvGL.uniform4fv = [](GLint, GLsizei n, const GLfloat*) { rec->calls["uniform4fv"] += n; };
    zvGL.uniformMatrix3fv = [](GLint loc, GLsizei n, GLboolean, const GLfloat* m) {
      Count("uniformMatrix3fv");
      // Other 3x3 uploads are counted but their contents are not kept.
      if (loc == kZvLocNormalMatrix) rec->matrices3.assign(m, m + 9 * n);
    };
    zvGL.uniformMatrix4fv = [](GLint, GLsizei n, GLboolean, const GLfloat* m) {
      Count("uniformMatrix4fv");
      rec->matrices4.assign(m, m + 16 * n);
    };
    zvGL.enable = [](GLenum) { Count("enable"); };
    zvGL.disable = [](GLenum) { Count("disable"); };
    zvGL.bindProgramARB = [](GLenum, GLuint) { Count("bindProgramARB"); };
    zvGL.programLocalParameter4fvARB = [](GLenum, GLuint, const GLfloat*) { Count("param"); };
    zvGL.color4f = [](GLfloat a, GLfloat b, GLfloat c, GLfloat d) {
      rec->color[0] = a, rec->color[1] = b, rec->color[2] = c, rec->color[3] = d;
      Count("color4f");
    };
    memset(&zvShaderLights, 0, sizeof(zvShaderLights));
    table.Init(32);
  }
  void TearDown() override {
    // The default functions go back in before the pointer is cleared, because the recording ones
    // dereference it.
    zvGLUseDefaults();
    rec = nullptr;
  }
  // Files a recorded program for the material's variant, then for every
  // variant still unbuilt.
  void BuildFake(const zvMaterial* material, uint32_t mode) {
    zvShaderProfile p;
    ASSERT_EQ(zvMakeShaderProfile(&p, material, nullptr, mode, 0), 0);
    zvShaderProgramIds ids = {kZvShaderGlsl, zvGL.createProgram(), 0, 0};
    zvRegisterShaderProgram(&ids, &p);
    // Each registration raises built by one. The built entries come first in the table, so index
    // built is the next one without a program, and the loop ends when both counts agree.
    while (gZvShaders.built < gZvShaders.registered) {
      zvShaderProfile s;
      zvGetShaderVariantProfile(&s, gZvShaders.built);
      zvShaderProgramIds more = {kZvShaderGlsl, zvGL.createProgram(), 0, 0};
      zvRegisterShaderProgram(&more, &s);
    }
    // Calls made while filing programs are dropped, so the tests count from the first bind.
    r.calls.clear();
  }
  Recorder r;
  ShaderTableHolder table;
};

// The first bind uploads everything; the steps after it depend on the state their predecessor
// left, so their order matters.
TEST_F(SelectRecordTest, UploadsOnlyWhatChanged) {
  Material2 a{{Tex2(kZvRoleBase, 0, 0.5f)}};
  Material2 b{{Tex2(kZvRoleBase, 0, 0.25f)}};
  BuildFake(&a.entry, 0x20000);
  zvShaderLights.parallelCount = 2;

  zvDrawContext ctx = MeshContext(&a.entry, 0x20000, 0);
  zvBindMaterialShader(&ctx);
  EXPECT_EQ(r.calls["useProgram"], 1);
  EXPECT_EQ(r.calls["uniform1i"], 4);  // three counts, the base sampler
  EXPECT_EQ(r.calls["uniform1f"], 1);  // base alpha
  EXPECT_EQ(r.calls["uniformMatrix3fv"], 1);

  struct Step {
    const char* name;
    const Material2* material;
    int32_t index, prev;
    uint32_t setUp;
    int useProgram, uniform1i, uniform1f;
  };
  // Step one repeats index 0 after 0 and sends nothing. Step two has the same key, so program,
  // counts and sampler stay, but the alpha changes from 0.5 to 0.25 and costs one uniform1f. In
  // step three the index is unchanged, yet the set-up word forces the material values out again.
  const Step steps[] = {
      {"same material and list again", &a, 0, 0, 0, 0, 0, 0},
      {"same key, another material", &b, 1, 0, 0, 0, 0, 1},
      {"same material with the set-up word", &b, 1, 1, 1, 0, 0, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // Only the counts are cleared; the library's bound entry and remembered key carry over into
    // the step.
    r.calls.clear();
    ctx = MeshContext(&s.material->entry, 0x20000, s.index);
    ctx.prevMaterial = s.prev;
    ctx.setUp = s.setUp;
    zvBindMaterialShader(&ctx);
    EXPECT_EQ(r.calls["useProgram"], s.useProgram);
    EXPECT_EQ(r.calls["uniform1i"], s.uniform1i);
    EXPECT_EQ(r.calls["uniform1f"], s.uniform1f);
  }
}

// With no variant built there is not even a default to fall back on, so the bind must leave no
// entry bound and upload no uniforms.
TEST_F(SelectRecordTest, NothingBuiltDrawsFixedFunction) {
  Material2 a{{Tex2(kZvRoleBase)}};
  zvDrawContext ctx = MeshContext(&a.entry, 0x20000);
  zvBindMaterialShader(&ctx);
  EXPECT_EQ(r.calls["useProgram"], 1);
  EXPECT_EQ(r.calls["disable"], 2);
  EXPECT_EQ(r.calls["uniform1i"], 0);
  EXPECT_EQ(gZvShaders.bound, nullptr);
  // With no variant bound, the debug colour is opaque with colour channels that add up to 0.
  zvSetDebugColorByShaderKey(&ctx);
  EXPECT_EQ(r.calls["color4f"], 1);
  EXPECT_EQ(r.color[3], 1.0f);
  EXPECT_EQ(r.color[0] + r.color[1] + r.color[2], 0.0f);
}

TEST_F(SelectRecordTest, SkinPaletteAndNormalMatrices) {
  Material2 a{{}};
  BuildFake(&a.entry, 0);
  // Null pointers prove that the function returns before it touches its arguments when no variant
  // is bound.
  zvUploadSkinPalette(nullptr, nullptr, 1);  // nothing bound: nothing read
  EXPECT_EQ(r.calls["uniformMatrix4fv"], 0);
  zvSelectDefaultShader();
  zvMatrix m[3] = {};
  m[0].m[0] = 2.0f, m[0].m[5] = 4.0f, m[0].m[10] = 8.0f, m[0].m[15] = 1.0f;
  m[0].m[4] = 2.0f;  // shear: row 0, column 1
  // The upper 3x3 part has a zero third column, so its determinant is 0 and there is no inverse.
  m[1].m[0] = 1.0f, m[1].m[5] = 1.0f;  // singular
  m[2].m[12] = 5.0f;
  // Palette slot 0 takes matrix 1 and slot 1 takes matrix 0. Matrix 2 is not listed and must not
  // be uploaded, so 2 times 16 and 2 times 9 floats are expected.
  const uint16_t index[2] = {1, 0};
  zvUploadSkinPalette(m, index, 2);
  ASSERT_EQ(r.matrices4.size(), 32u);
  EXPECT_EQ(memcmp(r.matrices4.data(), m[1].m, 64), 0);
  EXPECT_EQ(memcmp(r.matrices4.data() + 16, m[0].m, 64), 0);
  ASSERT_EQ(r.matrices3.size(), 18u);
  // For the singular matrix the normal matrix is all zeros, not the result of a division by zero.
  for (int i = 0; i < 9; i++) EXPECT_EQ(r.matrices3[i], 0.0f) << i;
  // Inverse of [[2, 2, 0], [0, 4, 0], [0, 0, 8]] is [[.5, -.25, 0], [0, .25, 0], [0, 0, .125]];
  // its transpose, column-major, lists the inverse's rows.
  const float want[9] = {0.5f, -0.25f, 0.0f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0.125f};
  // The second slot starts at float 9. Its entries are 1/2, -2/(2*4) = -0.25, 1/4 and 1/8.
  for (int i = 0; i < 9; i++) EXPECT_FLOAT_EQ(r.matrices3[9 + i], want[i]) << i;
}

TEST_F(SelectRecordTest, UserUniforms) {
  zvShaderSettings s = GameShaderSettings();
  s.s[kZvSetUserUniforms] = 3;
  // The number of user uniforms is a table setting, so the table is set up again before the
  // variant is filed.
  table.Init(32, s);
  Material2 a{{}};
  BuildFake(&a.entry, 0);
  zvSetUserUniform(2, 1.0f, 2.0f, 3.0f, 4.0f);
  // Indices outside the store are ignored. They are not clamped either, or entry 255 below would
  // hold 9.
  zvSetUserUniform(256, 9.0f, 9.0f, 9.0f, 9.0f);
  zvSetUserUniform(-1, 9.0f, 9.0f, 9.0f, 9.0f);
  EXPECT_EQ(gZvShaders.userUniforms[2][3], 4.0f);
  EXPECT_EQ(gZvShaders.userUniforms[255][0], 0.0f);
  zvDrawContext ctx = MeshContext(&a.entry, 0);
  zvBindMaterialShader(&ctx);
  // Binding uploads as many vectors as the setting says, here 3, whether or not each was set.
  EXPECT_EQ(r.calls["uniform4fv"], 3);
  zvUploadUserUniforms();
  // The count was not cleared, so a direct upload adds another 3.
  EXPECT_EQ(r.calls["uniform4fv"], 6);
}

// The bound entry points into the table's buffer, so deleting the programs or installing another
// table must drop it along with the remembered key.
TEST_F(SelectRecordTest, TableLifeClearsWhatPointsIntoIt) {
  Material2 a{{Tex2(kZvRoleBase)}};
  BuildFake(&a.entry, 0x20000);
  zvDrawContext ctx = MeshContext(&a.entry, 0x20000);
  zvBindMaterialShader(&ctx);
  ASSERT_NE(gZvShaders.bound, nullptr);
  ASSERT_FALSE(IsNoKey(gZvShaders.rememberedKey));
  // Saved first, because deleting sets the count back to 0.
  int32_t built = gZvShaders.built;
  zvDeleteShaderPrograms();
  EXPECT_EQ(r.calls["deleteProgram"], built);
  EXPECT_EQ(gZvShaders.built, 0);
  EXPECT_EQ(gZvShaders.bound, nullptr);
  EXPECT_TRUE(IsNoKey(gZvShaders.rememberedKey));
  zvResetShaderVariants();
  // Resetting removes the material's variant but keeps the standard ones, which stay registered
  // without programs.
  EXPECT_EQ(gZvShaders.registered, kZvStandardShaderCount);

  // A new table forgets the old one's bound entry and key.
  BuildFake(&a.entry, 0x20000);
  zvBindMaterialShader(&ctx);
  ASSERT_NE(gZvShaders.bound, nullptr);
  // This holder saves the current table when it is initialised and puts it back at the end of the
  // test body, before the fixture's own holder goes.
  ShaderTableHolder small;
  small.Init(3);
  EXPECT_EQ(gZvShaders.bound, nullptr);
  EXPECT_TRUE(IsNoKey(gZvShaders.rememberedKey));
  EXPECT_EQ(gZvShaders.registered, 3);  // the standard variants that fit
  // On a table with 3 entries the reset must again stop at its capacity, not at the full standard
  // count.
  zvDeleteShaderPrograms();
  zvResetShaderVariants();
  EXPECT_EQ(gZvShaders.registered, 3);
  table.Init(32);
}

// An ARB variant has no GLSL program id; it carries a pair of program ids, which are enabled,
// bound and deleted separately.
TEST_F(SelectRecordTest, ArbVariantsBindTheirProgramPair) {
  zvShaderProfile p;
  zvInitShaderProfile(&p);
  // A profile with nothing but a base texture has the key that zvSelectBaseTextureShader looks up,
  // so the pair filed below is the one it binds.
  p.f[kZvProfBase] = 1;
  zvShaderProgramIds ids = {kZvShaderArb, 0, 11, 12};
  zvRegisterShaderProgram(&ids, &p);
  r.calls.clear();
  zvSelectBaseTextureShader();
  EXPECT_EQ(r.calls["bindProgramARB"], 2);
  EXPECT_EQ(r.calls["enable"], 2);
  EXPECT_EQ(r.calls["param"], 1);  // base alpha
  zvDeleteShaderPrograms();
  // One delete call for each program of the pair.
  EXPECT_EQ(r.calls["deleteProgramsARB"], 2);
}

}  // namespace
