// Variant keys, the profile derivation and registration (no GL needed).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "renderlib/gl/zv_shader_table.h"
#include "tests/gl/shader_fixture.h"

namespace {

// Packs shader profiles, one integer per feature, into 76-bit variant keys and checks that a key
// unpacks to the same profile. Other cases register variants in a table of fixed capacity, from
// one profile or by walking an object's meshes, and derive profiles from a material, a mode word,
// an option word and a number of texture units. Zero and Key are the shared tools: Zero gives an
// initialised profile, a test changes some fields, and Key packs the result. The registration
// cases need a ShaderTableHolder initialised first, because the table they use is the global
// gZvShaders.
zvShaderKey Key(const zvShaderProfile& p) {
  zvShaderKey k;
  zvCalcShaderKey(&k, &p);
  return k;
}

zvShaderProfile Zero() {
  zvShaderProfile p;
  zvInitShaderProfile(&p);
  return p;
}

TEST(ShaderKey, KnownKeysAndRoundTrips) {
  struct Case {
    const char* name;
    int field;
    int32_t value;
    zvShaderKey key;
  };
  // Coordinate sources are stored less their minimum of -3, in three bits each from bit 3 of word
  // 1. Source 0 is therefore stored as 3, and eight such slots make 0x036DB6D8; a source of -3
  // stores 0 and takes 0x18 away, giving 0x036DB6C0. The six-bit user field crosses a word
  // boundary: 63 fills bits 27 to 31 of word 1 and bit 0 of word 2.
  const Case cases[] = {
      {"all-zero profile", 0, 0, {{0, 0x036DB6D8, 0, 0}}},
      {"base texture", kZvProfBase, 1, {{0x200, 0x036DB6D8, 0, 0}}},
      {"lowest coordinate source", kZvProfTexCoord0, -3, {{0, 0x036DB6C0, 0, 0}}},
      {"highest vertex blend", kZvProfVertexBlend, 7, {{0, 0x036DB6D8, 0xE00, 0}}},
      {"user profile across words", kZvProfUserMaterial, 63, {{0, 0xFB6DB6D8, 0x1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zvShaderProfile p = Zero();
    p.f[c.field] = c.value;
    zvShaderKey k = Key(p);
    EXPECT_EQ(k.w[0], c.key.w[0]);
    EXPECT_EQ(k.w[1], c.key.w[1]);
    EXPECT_EQ(k.w[2], c.key.w[2]);
    EXPECT_EQ(k.w[3], c.key.w[3]);
    zvShaderProfile back;
    zvUnpackShaderKey(&back, &k);
    // Comparing the whole struct also catches a value that leaked into a neighbouring field.
    EXPECT_EQ(memcmp(&back, &p, sizeof(p)), 0);
  }
}

TEST(ShaderKey, ExtremeProfilesRoundTrip) {
  zvShaderProfile low = Zero(), high = Zero();
  for (const zvProfileFieldDesc& d : kZvProfileFieldDescs) {
    low.f[d.field] = d.minimum;
    // The largest value that fits: a coordinate source has minimum -3 and width 3, so -3 + 8 - 1 =
    // 4.
    high.f[d.field] = d.minimum + (1 << d.width) - 1;
  }
  for (const zvShaderProfile* p : {&low, &high}) {
    zvShaderKey k = Key(*p);
    zvShaderProfile back;
    zvUnpackShaderKey(&back, &k);
    EXPECT_EQ(memcmp(&back, p, sizeof(*p)), 0);
  }
  zvShaderKey top = Key(high);
  // Two full words and twelve bits show that the fields leave no gap between them; the rest of the
  // key stays zero.
  EXPECT_EQ(top.w[0], 0xFFFFFFFFu);
  EXPECT_EQ(top.w[1], 0xFFFFFFFFu);
  EXPECT_EQ(top.w[2], 0xFFFu);  // 76 bits
  EXPECT_EQ(top.w[3], 0u);
}

TEST(ShaderKey, OutOfRangeValuesStayInTheirField) {
  zvShaderProfile p = Zero();
  p.f[kZvProfDecals] = 7;  // two bits wide
  zvShaderProfile q = Zero();
  q.f[kZvProfDecals] = 3;
  // Packing keeps the low two bits, 7 & 3 = 3, so the excess does not carry into the next field.
  EXPECT_TRUE(zvShaderKeysEqual(Key(p), Key(q)));
  p = Zero();
  p.f[kZvProfTexCoord0] = 5;  // -3..4
  // 5 is stored as 5 + 3 = 8, which needs a fourth bit. The mask leaves out the slot's own bits 3
  // to 5, so this asks only that the neighbours are untouched.
  EXPECT_EQ(Key(p).w[1] & ~0x38u, 0x036DB6D8u & ~0x38u);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(zvCheckShaderProfile(&p, "who"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "who: profile field 30 = 5 outside -3 to 4\n");
}

TEST(ShaderTable, SizesAndRegistration) {
  // 70656 / 256 = 276 bytes for each variant.
  EXPECT_EQ(zvEstimateShaderTableSize(256), 70656u);
  ShaderTableHolder h;
  // The standard variants take six of the eight places, so indices 6 and 7 are free for the
  // profiles below.
  h.Init(8);
  EXPECT_EQ(zvGetShaderVariantCount(), kZvStandardShaderCount);
  EXPECT_TRUE(zvShaderKeysEqual(gZvShaders.defaultKey, Key(Zero())));
  zvShaderProfile p = Zero();
  p.f[kZvProfSpecular] = 1;
  int32_t first = zvFindOrAddShaderProfile(&p);
  EXPECT_EQ(first, 6);
  EXPECT_EQ(zvFindOrAddShaderProfile(&p), first);
  EXPECT_EQ(zvGetShaderVariantCount(), 7);
  p.f[kZvProfTwoSided] = 1;
  EXPECT_EQ(zvFindOrAddShaderProfile(&p), 7);
  // A snapshot of the full table, to show that the refused ninth profile overwrites no key.
  zvShaderKey before[8];
  for (int i = 0; i < 8; i++) before[i] = gZvShaders.entries[i].key;
  p.f[kZvProfShininess] = 1;
  EXPECT_EQ(zvFindOrAddShaderProfile(&p), -1);  // full
  EXPECT_EQ(zvGetShaderVariantCount(), 8);
  for (int i = 0; i < 8; i++) EXPECT_TRUE(zvShaderKeysEqual(gZvShaders.entries[i].key, before[i]));
  const zvShaderKey* list = zvGetShaderKeyList();
  EXPECT_TRUE(zvShaderKeysEqual(list[7], before[7]));

  // Six bits hold 0 to 63. The table is already full, so -1 alone would not tell this refusal from
  // the last one; the printed field number does.
  p.f[kZvProfUserMaterial] = 64;
  testing::internal::CaptureStdout();
  EXPECT_EQ(zvFindOrAddShaderProfile(&p), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("zvFindOrAddShaderProfile: profile field 38"),
            std::string::npos);
}

// One mesh per material in one set: the object registration walks them.
struct OneSetObject {
  std::vector<zvMesh> meshes;
  zvMeshSet set{};
  zvObject object{};
  OneSetObject(zvMaterial* materials, int32_t count) {
    for (int32_t i = 0; i < count; i++) {
      zvMesh m{};
      m.material = i;
      m.vertexList = -1;
      meshes.push_back(m);
    }
    set.meshCount = count;
    // Taken after the loop, since push_back can move the vector's storage.
    set.meshes = meshes.data();
    object.materialCount = count;
    object.materials = materials;
    object.meshSetCount = 1;
    // The object points into this struct's own members, so a copy would still refer to the first
    // one. The materials stay the caller's and must outlive it.
    object.meshSets = &set;
  }
};

TEST(ShaderTable, ObjectRegistration) {
  ShaderTableHolder h;
  h.Init(16);
  Material2 lit{{Tex2(kZvRoleBase)}};
  Material2 unlit{{Tex2(kZvRoleBase)}, kZvMatUnlit};
  zvMaterial materials[2] = {lit.entry, unlit.entry};
  OneSetObject o(materials, 2);
  // Lit base texture is new; the unlit one is a standard variant.
  EXPECT_EQ(zvRegisterObjectShaders(&o.object, 0x20000, 0), 7);
  // The result is the table's variant count, six standard and one new, so a repeat leaves it at 7.
  EXPECT_EQ(zvRegisterObjectShaders(&o.object, 0x20000, 0), 7);
  // Colour writes off, unlit, no textures: both meshes give the all-zero profile.
  EXPECT_EQ(zvRegisterObjectShaders(&o.object, 0x80000880, 0), 7);

  materials[1].kind = 0;  // neither kind
  // Meshes are registered one after another with no rollback: the first gives a new profile under
  // this mode and becomes the eighth variant before the second one's kind stops the walk.
  EXPECT_EQ(zvRegisterObjectShaders(&o.object, 0x40020000, 0), -1);
  EXPECT_EQ(zvGetShaderVariantCount(), 8);  // the first mesh stayed registered

  materials[1] = unlit.entry;
  // materials[1] is a copy of the entry, but its record still leads to these textures, so the
  // change is seen.
  unlit.textures[0].coordSource = 9;  // outside -3..4: refused
  testing::internal::CaptureStdout();
  EXPECT_EQ(zvRegisterObjectShaders(&o.object, 0x20000, 0), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("zvRegisterObjectShaders:"), std::string::npos);
}

TEST(ShaderProfile, Derivation) {
  struct Case {
    const char* name;
    std::vector<zvTexEntry2> textures;
    uint32_t mode, options;
    int32_t units;
    std::vector<std::pair<int, int32_t>> fields;  // all others 0
  };
  // Shadow maps get the units that the material's records leave: a base texture and two shadow
  // maps on 2 units give 2 - 1 = 1 map. A switched-off role still costs its unit, so specular and
  // base use up both units and the map asked for by 0x20000000 is dropped. Coordinate slots fill
  // in record order; around the dual paraboloid record they become 1, 2, -1.
  const Case cases[] = {
      {"lit untextured, two fragment lights", {}, 0x20000, 0, 16,
       {{kZvProfLighting, 1}, {kZvProfFragParallel, 2}}},
      {"mode unlit keeps the rest of the lighting", {}, 0x80 | 0x400000, 0, 16, {{kZvProfSpecular, 1}}},
      {"base texture on set 1", {Tex2(kZvRoleBase, 1)}, 0, 0, 16,
       {{kZvProfLighting, 1}, {kZvProfBase, 1}, {kZvProfTexCoord0, 1}}},
      {"no textures mode", {Tex2(kZvRoleBase, 1)}, 0x40000800, 0, 16, {{kZvProfLighting, 1}}},
      {"dual paraboloid takes no coordinate slot",
       {Tex2(kZvRoleNormal | 0x10000000, 1), Tex2(kZvRoleBase, 2), Tex2(kZvRoleDualParaboloid, 3),
        Tex2(kZvRoleEnvMask, -1)},
       0, 0, 16,
       {{kZvProfLighting, 1}, {kZvProfNormalMap, 2}, {kZvProfBase, 1}, {kZvProfDualParaboloid, 1},
        {kZvProfEnvMask, 1}, {kZvProfTexCoord0, 1}, {kZvProfTexCoord0 + 1, 2},
        {kZvProfTexCoord0 + 2, -1}}},
      {"a role switched off by the options is examined but sets nothing",
       {Tex2(kZvRoleSpecular), Tex2(kZvRoleBase)}, 0x20000000, 1u << 11, 2,
       {{kZvProfLighting, 1}, {kZvProfBase, 1}}},
      {"two shadow maps with one unit left give one", {Tex2(kZvRoleBase)}, 0x40000000, 0, 2,
       {{kZvProfLighting, 1}, {kZvProfBase, 1}, {kZvProfShadows, 1}}},
      {"two shadow maps and a user sampler", {}, 0x40000000, (1u << 26) | (0x15u << 2), 4,
       {{kZvProfLighting, 1}, {kZvProfShadows, 2}, {kZvProfSampler2D1, 1}, {kZvProfUserDraw, 0x15}}},
      {"shadow mask 0x60000000 gives none", {}, 0x60000000, 0, 4, {{kZvProfLighting, 1}}},
      {"two roles in one record set nothing", {Tex2(kZvRoleBase | kZvRoleDecal)}, 0, 0, 16,
       {{kZvProfLighting, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Material2 m{{}};
    m.textures = c.textures;
    // Assigning the vector can change its storage, so the record's count and pointer have to be
    // set again.
    m.record.texCount = static_cast<int32_t>(m.textures.size());
    m.record.textures = m.textures.data();
    zvShaderProfile p;
    ASSERT_EQ(zvMakeShaderProfileUnits(&p, &m.entry, nullptr, c.mode, c.options, c.units), 0);
    zvShaderProfile want = Zero();
    for (auto& f : c.fields) want.f[f.first] = f.second;
    // Checking field by field names the one that differs, which memcmp could not.
    for (int i = 0; i < kZvProfileFields; i++) EXPECT_EQ(p.f[i], want.f[i]) << "field " << i;
  }
}

TEST(ShaderProfile, EightCoordinateRecordsStopTheWalk) {
  // Eight user roles on consecutive bits fill the eight coordinate slots, so the ninth record, the
  // base texture, is not reached. Only 8 of the 16 units are used, which leaves room for the
  // shadow map.
  Material2 m{{Tex2(kZvRoleUser1 << 0, 0), Tex2(kZvRoleUser1 << 1, 1), Tex2(kZvRoleUser1 << 2, 2),
               Tex2(kZvRoleUser1 << 3, 3), Tex2(kZvRoleUser1 << 4, -1), Tex2(kZvRoleUser1 << 5, -2),
               Tex2(kZvRoleUser1 << 6, 0), Tex2(kZvRoleUser1 << 7, 1), Tex2(kZvRoleBase, 1)}};
  zvShaderProfile p;
  zvMakeShaderProfileUnits(&p, &m.entry, nullptr, 0x20000000, 0, 16);
  EXPECT_EQ(p.f[kZvProfBase], 0);
  EXPECT_EQ(p.f[kZvProfUser1 + 7], 1);
  EXPECT_EQ(p.f[kZvProfTexCoord0 + 5], -2);
  EXPECT_EQ(p.f[kZvProfShadows], 1);  // units continue after eight records
}

TEST(ShaderProfile, SpecularAndKinds) {
  Material2 k2{{}};
  k2.color.specular[0] = 0.5f;
  k2.color.specularLevel = 0.0f;
  zvShaderProfile p;
  zvMakeShaderProfileUnits(&p, &k2.entry, nullptr, 0, 0, 16);
  EXPECT_EQ(p.f[kZvProfSpecular], 0);  // kind 2 needs a level too
  k2.color.specularLevel = 1.0f;
  zvMakeShaderProfileUnits(&p, &k2.entry, nullptr, 0, 0, 16);
  EXPECT_EQ(p.f[kZvProfSpecular], 1);

  zvColorBlock color{};
  // NaN is unequal to zero but not greater than it, so a test written as > 0 would miss it. Kind 1
  // gets its specular here without a level being set.
  color.specular[2] = std::nanf("");
  zvTexEntry1 tex[3] = {};
  tex[0].envMode = GL_MODULATE;  // first: base
  tex[0].coordFlags = 0x200;
  tex[1].envMode = GL_MODULATE;  // later: modulate
  tex[1].coordFlags = 0x1;
  tex[2].envMode = 0x1234;       // keeps modulate, which is already set
  zvMaterialKind1 k1{};
  k1.renderFlags = 0x8;  // two-sided lighting
  k1.color = &color;
  k1.texCount = 3;
  k1.textures = tex;
  zvMaterial e{};
  e.kind = 1;
  e.record = &k1;
  zvMakeShaderProfileUnits(&p, &e, nullptr, 0, 0, 16);
  EXPECT_EQ(p.f[kZvProfSpecular], 1);  // NaN counts as colour
  EXPECT_EQ(p.f[kZvProfTwoSided], 1);
  EXPECT_EQ(p.f[kZvProfBase], 1);
  EXPECT_EQ(p.f[kZvProfModulate], 1);
  // Taken in record order: flag 0x200 gives source 1, 0x1 gives -1, and no flag gives 0.
  EXPECT_EQ(p.f[kZvProfTexCoord0], 1);
  EXPECT_EQ(p.f[kZvProfTexCoord0 + 1], -1);
  EXPECT_EQ(p.f[kZvProfTexCoord0 + 2], 0);

  e.kind = 0;
  // A leftover value, to show that an unknown kind clears the profile as well as returning -1.
  p.f[0] = 5;
  EXPECT_EQ(zvMakeShaderProfileUnits(&p, &e, nullptr, 0, 0, 16), -1);
  const zvShaderProfile zero = Zero();
  EXPECT_EQ(memcmp(&p, &zero, sizeof(p)), 0);
}

TEST(ShaderProfile, VertexBlendFromTheMatrixIndexAttribute) {
  zvVertexAttrib attribs[2] = {};
  attribs[0].kind = kZvAttrPosition;
  attribs[0].components = 3;
  attribs[1].kind = kZvAttrMatrixIndices;
  // The blend count comes from this attribute's components, three matrix indices per vertex, and
  // only when the hardware blend option is on.
  attribs[1].components = 3;
  zvVertexList list{};
  list.flags = kZvAttrPosition | kZvAttrMatrixIndices;
  list.attribCount = 2;
  list.attribs = attribs;
  zvVertexListEntry entry{kZvListPresent, &list};
  Material2 m{{}};
  zvShaderProfile p;
  zvMakeShaderProfileUnits(&p, &m.entry, &entry, 0, kZvOptHardwareBlend, 16);
  EXPECT_EQ(p.f[kZvProfVertexBlend], 3);
  zvMakeShaderProfileUnits(&p, &m.entry, &entry, 0, 0, 16);
  EXPECT_EQ(p.f[kZvProfVertexBlend], 0);
}

}  // namespace
