// The define block in front of the standard sources (no GL needed).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "renderlib/gl/zv_shader_build.h"
#include "tests/gl/shader_fixture.h"

namespace {

// The all-zero profile under the game's settings.
const char kZeroDefines[] =
    "#define ZVGLD_PROF_NORMALIZE_VTX_NORMAL (1)\n"
    "#define ZVGLD_PROF_RESCALE_NORMAL (0)\n"
    "#define ZVGLD_PROF_VTX_SPECULAR (0)\n"
    "#define ZVGLD_PROF_MAX_PARALLEL_LIGHT ( 2)\n"
    "#define ZVGLD_PROF_MAX_POINT_LIGHT ( 0)\n"
    "#define ZVGLD_PROF_MAX_SPOT_LIGHT ( 0)\n"
    "#define ZVGLD_PROF_LIGHT_AMBIENT (0)\n"
    "#define ZVGLD_PROF_POINTLIGHT_DISTATTEN ( 0)\n"
    "#define ZVGLD_PROF_SPOTLIGHT_DISTATTEN ( 0)\n"
    "#define ZVGLD_PROF_CALC_VTX_BINORMAL (0)\n"
    "#define ZVGLD_PROF_FOG_MODEL ( 1)\n"
    "#define ZVGLD_PROF_DISTANCE_FOG (1)\n"
    "#define ZVGLD_PROF_FRAG_FOG (1)\n"
    "#define ZVGLD_PROF_MAX_USER_UNIFORM (0)\n"
    "#define ZVGLD_PROF_HALF_FLOAT (1)\n"
    "#define ZVGLD_PROF_NO_SCALE_ENVELOPE (0)\n"
    "#define ZVGLD_OPT_LIGHTING (0)\n"
    "#define ZVGLD_OPT_SPECULAR (0)\n"
    "#define ZVGLD_OPT_TWOSIDED_LIGHTING (0)\n"
    "#define ZVGLD_OPT_TANGENT_SPACE (0)\n"
    "#define ZVGLD_OPT_FRAG_LIGHTING (0)\n"
    "#define ZVGLD_OPT_NUM_FRAG_PARALLEL_LIGHT ( 0)\n"
    "#define ZVGLD_OPT_NUM_FRAG_POINT_LIGHT ( 0)\n"
    "#define ZVGLD_OPT_TEX_NORMAL (-1)\n"
    "#define ZVGLD_OPT_NORMALMAP_AXLY ( 0)\n"
    "#define ZVGLD_OPT_TEXCOORD_NORMAL ( 0)\n"
    "#define ZVGLD_OPT_TEX_BASE (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_BASE ( 0)\n"
    "#define ZVGLD_OPT_TEX_DECAL (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_DECAL ( 0)\n"
    "#define ZVGLD_OPT_TEX_DECAL2 (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_DECAL2 ( 0)\n"
    "#define ZVGLD_OPT_TEX_DECAL3 (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_DECAL3 ( 0)\n"
    "#define ZVGLD_OPT_TEX_SPECULAR (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_SPECULAR ( 0)\n"
    "#define ZVGLD_OPT_TEX_SHININESS (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_SHININESS ( 0)\n"
    "#define ZVGLD_OPT_TEX_DUALPARABOLOID (-1)\n"
    "#define ZVGLD_OPT_TEX_ENVMASK (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_ENVMASK ( 0)\n"
    "#define ZVGLD_OPT_TEX_MODULATE (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_MODULATE ( 0)\n"
    "#define ZVGLD_OPT_TEX_ADD (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_ADD ( 0)\n"
    "#define ZVGLD_OPT_TEX_OPACITY (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_OPACITY ( 0)\n"
    "#define ZVGLD_OPT_TEX_USER1 (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_USER1 ( 0)\n"
    "#define ZVGLD_OPT_TEX_USER2 (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_USER2 ( 0)\n"
    "#define ZVGLD_OPT_TEX_USER3 (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_USER3 ( 0)\n"
    "#define ZVGLD_OPT_TEX_USER4 (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_USER4 ( 0)\n"
    "#define ZVGLD_OPT_TEX_USER5 (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_USER5 ( 0)\n"
    "#define ZVGLD_OPT_TEX_USER6 (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_USER6 ( 0)\n"
    "#define ZVGLD_OPT_TEX_USER7 (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_USER7 ( 0)\n"
    "#define ZVGLD_OPT_TEX_USER8 (-1)\n"
    "#define ZVGLD_OPT_TEXCOORD_USER8 ( 0)\n"
    "#define ZVGLD_OPT_TEX_SHADOW (-1)\n"
    "#define ZVGLD_OPT_TEX_SHADOW2 (-1)\n"
    "#define ZVGLD_OPT_TEX_SAMPLER2D1 (-1)\n"
    "#define ZVGLD_OPT_TEX_SAMPLER2D2 (-1)\n"
    "#define ZVGLD_OPT_TEX_SAMPLER3D1 (-1)\n"
    "#define ZVGLD_OPT_TEX_SAMPLER3D2 (-1)\n"
    "#define ZVGLD_OPT_TEX_SAMPLERCUBE1 (-1)\n"
    "#define ZVGLD_OPT_TEX_SAMPLERCUBE2 (-1)\n"
    "#define ZVGLD_USER_PROFILE ( 0)\n"
    "#define ZVGLD_USER_PROFILE_DRAWOBJ ( 0)\n"
    "#define ZVGLD_OPT_VERTEX_BLEND ( 0)\n";

// The PROF lines come from the settings handed to the table and the OPT lines from the profile, so
// a table must be initialised before a preamble is written. A test that needs other settings calls
// table.Init again.
class PreambleTest : public testing::Test {
 protected:
  void SetUp() override { table.Init(16); }
  // Returns exactly kZvPreambleSize characters, padding and closing newline included, so callers
  // can index the last byte directly.
  std::string Preamble(const zvShaderProfile& p) {
    // Eight spare bytes follow the block, filled with a value that no define text contains. If the
    // writer ran over, the first of them would change.
    std::string out(kZvPreambleSize + 8, '\x7f');
    EXPECT_TRUE(zvMakeShaderPreamble(&out[0], &p));
    EXPECT_EQ(out[kZvPreambleSize], '\x7f');  // nothing written past the block
    out.resize(kZvPreambleSize);
    return out;
  }
  // The value of one define line, as text between the parentheses.
  static std::string Value(const std::string& text, const std::string& name) {
    // The leading space and the trailing " (" make the whole name match. Without them
    // ZVGLD_OPT_TEX_DECAL could also be found inside the DECAL2 line.
    size_t at = text.find(" " + name + " (");
    if (at == std::string::npos) return "missing";
    // The match starts at the leading space, so the value begins after that space, the name, a
    // space and the parenthesis: name.size() + 3. Padding is kept, so "( 2)" yields " 2".
    size_t open = at + name.size() + 3;
    return text.substr(open, text.find(')', open) - open);
  }
  ShaderTableHolder table;
};

// Compares the text itself, then the filler behind it, so a change in order, padding or number
// width shows up here.
TEST_F(PreambleTest, AllZeroProfileIsExactToTheByte) {
  zvShaderProfile p;
  zvInitShaderProfile(&p);
  std::string text = Preamble(p);
  // Ties the literal 2755 used below to the expected text. When a define is added or its format
  // changes, both must be updated together.
  ASSERT_EQ(sizeof(kZeroDefines) - 1, 2755u);
  EXPECT_EQ(text.substr(0, 2755), kZeroDefines);
  // One newline ends every define line, and one more closes the block.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kZvPreambleDefineLines + 1);
  // A terminator from string formatting must not stay in the block, because the filler has to run
  // on from the last define.
  EXPECT_EQ(text.find('\0'), std::string::npos);
  // From byte 2755 there are only spaces until the last byte, which is the closing newline checked
  // next.
  EXPECT_EQ(text.find_first_not_of(' ', 2755), static_cast<size_t>(kZvPreambleSize - 1));
  EXPECT_EQ(text[kZvPreambleSize - 1], '\n');
}

// Units are counted from 0 over the textures that are present, while coordinates are taken from
// consecutive kZvProfTexCoord0 slots. The two counts can drift apart, which is why the cases check
// both.
TEST_F(PreambleTest, UnitsAndCoordinatesFollowRoleOrder) {
  struct Case {
    const char* name;
    // Profile field index and the value to store there.
    std::vector<std::pair<int, int32_t>> fields;
    // Define name and its expected text, with the padding space that some lines have and others
    // lack.
    std::vector<std::pair<const char*, const char*>> lines;
  };
  // In the first case the normal map, base and two decals take units 0 to 3 and read coordinate
  // slots 0 to 3, giving 3, 2, 1 and -1. In the second, the dual paraboloid map takes unit 1 but
  // no slot, so the mask gets unit 2 yet reads slot 1, which holds 4. In the third, base takes
  // unit 0, the shadows 1 and 2, and the one requested sampler 3.
  const Case cases[] = {
      {"normal map, base and two decals",
       {{kZvProfNormalMap, 1}, {kZvProfBase, 1}, {kZvProfDecals, 2}, {kZvProfTexCoord0, 3},
        {kZvProfTexCoord0 + 1, 2}, {kZvProfTexCoord0 + 2, 1}, {kZvProfTexCoord0 + 3, -1}},
       {{"ZVGLD_OPT_TEX_NORMAL", " 0"}, {"ZVGLD_OPT_TEXCOORD_NORMAL", " 3"},
        {"ZVGLD_OPT_TEX_BASE", " 1"}, {"ZVGLD_OPT_TEXCOORD_BASE", " 2"},
        {"ZVGLD_OPT_TEX_DECAL", " 2"}, {"ZVGLD_OPT_TEXCOORD_DECAL", " 1"},
        {"ZVGLD_OPT_TEX_DECAL2", " 3"}, {"ZVGLD_OPT_TEXCOORD_DECAL2", "-1"},
        {"ZVGLD_OPT_TEX_DECAL3", "-1"}, {"ZVGLD_OPT_TANGENT_SPACE", "1"},
        {"ZVGLD_OPT_NORMALMAP_AXLY", " 0"}}},
      {"dual paraboloid takes a unit, not a coordinate",
       {{kZvProfNormalMap, 2}, {kZvProfDualParaboloid, 1}, {kZvProfEnvMask, 1},
        {kZvProfTexCoord0 + 1, 4}},
       {{"ZVGLD_OPT_NORMALMAP_AXLY", " 1"}, {"ZVGLD_OPT_TEX_DUALPARABOLOID", " 1"},
        {"ZVGLD_OPT_TEX_ENVMASK", " 2"}, {"ZVGLD_OPT_TEXCOORD_ENVMASK", " 4"}}},
      {"two shadows after the textures, then the samplers",
       {{kZvProfBase, 1}, {kZvProfShadows, 2}, {kZvProfSampler2D1 + 5, 1}},
       {{"ZVGLD_OPT_TEX_SHADOW", " 1"}, {"ZVGLD_OPT_TEX_SHADOW2", " 2"},
        {"ZVGLD_OPT_TEX_SAMPLERCUBE2", " 3"}, {"ZVGLD_OPT_TEX_SAMPLER2D1", "-1"}}},
      {"one shadow", {{kZvProfShadows, 1}},
       {{"ZVGLD_OPT_TEX_SHADOW", " 0"}, {"ZVGLD_OPT_TEX_SHADOW2", "-1"}}},
      {"lights, user values and blending",
       {{kZvProfLighting, 1}, {kZvProfFragParallel, 2}, {kZvProfUserMaterial, 63},
        {kZvProfUserDraw, 255}, {kZvProfVertexBlend, 4}},
       {{"ZVGLD_OPT_LIGHTING", "1"}, {"ZVGLD_OPT_FRAG_LIGHTING", "1"},
        {"ZVGLD_OPT_NUM_FRAG_PARALLEL_LIGHT", " 2"}, {"ZVGLD_USER_PROFILE", " 63"},
        {"ZVGLD_USER_PROFILE_DRAWOBJ", " 255"}, {"ZVGLD_OPT_VERTEX_BLEND", " 4"}}},
      {"per-fragment point lights alone switch fragment lighting on", {{kZvProfFragPoint, 1}},
       {{"ZVGLD_OPT_FRAG_LIGHTING", "1"}, {"ZVGLD_OPT_NUM_FRAG_POINT_LIGHT", " 1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zvShaderProfile p;
    zvInitShaderProfile(&p);
    // Fields that a case leaves out keep their initial zero, so each case describes a complete
    // profile.
    for (auto& f : c.fields) p.f[f.first] = f.second;
    std::string text = Preamble(p);
    for (auto& l : c.lines) EXPECT_EQ(Value(text, l.first), l.second) << l.first;
    // The define text varies in length between cases, so the filler must shrink or grow to keep
    // the newline on the last byte.
    EXPECT_EQ(text[kZvPreambleSize - 1], '\n');
  }
}

// The same defines written as command-line options, without the padding inside the values.
TEST_F(PreambleTest, CompilerOptionForm) {
  zvShaderProfile p;
  zvInitShaderProfile(&p);
  p.f[kZvProfBase] = 1;
  char text[4096];
  // The last argument selects the option form. The result points at the terminating NUL, and a
  // null result would mean the text did not fit.
  char* end = zvWriteShaderDefines(text, sizeof(text), &p, 1);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(*end, '\0');
  std::string s(text);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(s.rfind("-DZVGLD_PRECOMPILE_BY_CGC -DZVGLD_PROF_NORMALIZE_VTX_NORMAL=1 ", 0), 0u);
  EXPECT_NE(s.find(" -DZVGLD_OPT_TEX_BASE=0 -DZVGLD_OPT_TEXCOORD_BASE=0 "), std::string::npos);
  EXPECT_NE(s.find(" -DZVGLD_OPT_TEX_DECAL=-1 "), std::string::npos);
  // A space follows each define and the leading precompile option, hence one more than the number
  // of lines. A padded value would raise the count.
  EXPECT_EQ(std::count(s.begin(), s.end(), ' '), kZvPreambleDefineLines + 1);
}

TEST_F(PreambleTest, DefinesThatDoNotFitAreRefused) {
  zvShaderSettings s = GameShaderSettings();
  for (int32_t& w : s.s) w = -2000000000;  // 11 characters each: about 160 bytes more
  // The defines read the table's settings, not this local copy, so the table has to be set up
  // again. The holder still keeps the library table it saved first.
  table.Init(16, s);
  zvShaderProfile p;
  zvInitShaderProfile(&p);
  char out[kZvPreambleSize + 1];
  // Guard byte directly behind the block: a refused write must not spill over either.
  out[kZvPreambleSize] = 'x';
  // The refusal is also reported on standard output, so the output is captured around the call and
  // checked below.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(zvMakeShaderPreamble(out, &p));
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("zvMakeShaderPreamble: define text longer than 2799 bytes"), std::string::npos);
  EXPECT_EQ(out[kZvPreambleSize], 'x');
}

}  // namespace
