/*
 * Reduces a mesh's material, vertex list and draw words to a record of small integers, packs it
 * into a key and keeps one table entry per distinct key. Registration runs the same chain for each
 * mesh: derive the profile, check its ranges, pack it, then find or append the key in gZvShaders.
 * Packing and unpacking share one layout, kZvProfileFieldDescs for minimum and width and
 * kFieldBits for position, so the two stay inverse for values in range. The range check has to
 * come before packing, which masks silently. New entries are appended unbuilt and hold no GL
 * objects.
 */
#include "renderlib/gl/zv_shader_table.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

// Zero-initialised as a global, so before set-up the capacity is 0: registering returns -1 and the
// key list is null.
zvShaderTable gZvShaders;

// Each row is {field, minimum, width in bits}; the largest storable value is minimum + 2^width -
// 1. The coordinate sources start at -3 with 3 bits, so they span -3 to 4.
const zvProfileFieldDesc kZvProfileFieldDescs[kZvProfileFields] = {
    {0, 0, 1},   {1, 0, 1},   {2, 0, 1},   {3, 0, 2},   {4, 0, 2},   {5, 0, 2},   {6, 0, 1},
    {7, 0, 2},   {8, 0, 1},   {9, 0, 1},   {10, 0, 1},  {11, 0, 1},  {12, 0, 1},  {13, 0, 1},
    {14, 0, 1},  {15, 0, 1},  {16, 0, 1},  {17, 0, 1},  {18, 0, 1},  {19, 0, 1},  {20, 0, 1},
    {21, 0, 1},  {22, 0, 1},  {23, 0, 2},  {24, 0, 1},  {25, 0, 1},  {26, 0, 1},  {27, 0, 1},
    {28, 0, 1},  {29, 0, 1},  {30, -3, 3}, {31, -3, 3}, {32, -3, 3}, {33, -3, 3}, {34, -3, 3},
    {35, -3, 3}, {36, -3, 3}, {37, -3, 3}, {38, 0, 6},  {39, 0, 8},  {40, 0, 3},
};

// The three decal roles share one field and differ only in the value they write. The
// dual-paraboloid row alone takes no coordinate slot.
const zvTexRoleRow kZvTexRoleOrder[20] = {
    {kZvRoleNormal, kZvProfNormalMap, 1, true},
    {kZvRoleBase, kZvProfBase, 1, true},
    {kZvRoleDecal, kZvProfDecals, 1, true},
    {kZvRoleDecal2, kZvProfDecals, 2, true},
    {kZvRoleDecal3, kZvProfDecals, 3, true},
    {kZvRoleSpecular, kZvProfSpecularMap, 1, true},
    {kZvRoleShininess, kZvProfShininess, 1, true},
    {kZvRoleDualParaboloid, kZvProfDualParaboloid, 1, false},
    {kZvRoleEnvMask, kZvProfEnvMask, 1, true},
    {kZvRoleModulate, kZvProfModulate, 1, true},
    {kZvRoleAdd, kZvProfAdd, 1, true},
    {kZvRoleOpacity, kZvProfOpacity, 1, true},
    {kZvRoleUser1 << 0, kZvProfUser1 + 0, 1, true},
    {kZvRoleUser1 << 1, kZvProfUser1 + 1, 1, true},
    {kZvRoleUser1 << 2, kZvProfUser1 + 2, 1, true},
    {kZvRoleUser1 << 3, kZvProfUser1 + 3, 1, true},
    {kZvRoleUser1 << 4, kZvProfUser1 + 4, 1, true},
    {kZvRoleUser1 << 5, kZvProfUser1 + 5, 1, true},
    {kZvRoleUser1 << 6, kZvProfUser1 + 6, 1, true},
    {kZvRoleUser1 << 7, kZvProfUser1 + 7, 1, true},
};

// Indexed by the kZvLoc constants, so both lists must change together: 25 uniforms, 28 samplers,
// then 4 matrices and arrays. The array size is fixed, so a dropped name would still compile,
// shift the later ones and leave a null at the end.
const char* const kZvShaderLocationNames[kZvShaderLocationCount] = {
    "zvgluNumParallelLight", "zvgluNumPointLight", "zvgluNumSpotLight",
    "zvgluPointLightFallOffEnd", "zvgluPointLightFallOffScale", "zvgluSpotLightFallOffEnd",
    "zvgluSpotLightFallOffScale", "zvgluSpotLightAngleScale", "zvgluTexBaseAlpha",
    "zvgluTexDecalAlpha", "zvgluTexDecal2Alpha", "zvgluTexDecal3Alpha", "zvgluTexShininessLevel",
    "zvgluTexDualParaboloidLevel", "zvgluTexAddLevel", "zvgluTexShadowColor",
    "zvgluTexShadow2Color", "zvgluTexUser1Param", "zvgluTexUser2Param", "zvgluTexUser3Param",
    "zvgluTexUser4Param", "zvgluTexUser5Param", "zvgluTexUser6Param", "zvgluTexUser7Param",
    "zvgluTexUser8Param",
    "zvgltexNormal", "zvgltexBase", "zvgltexDecal", "zvgltexDecal2", "zvgltexDecal3",
    "zvgltexSpecular", "zvgltexShininess", "zvgltexDualParaboloid", "zvgltexEnvMask",
    "zvgltexModulate", "zvgltexAdd", "zvgltexOpacity", "zvgltexUser1", "zvgltexUser2",
    "zvgltexUser3", "zvgltexUser4", "zvgltexUser5", "zvgltexUser6", "zvgltexUser7",
    "zvgltexUser8", "zvgltexShadow", "zvgltexShadow2", "zvgltexUserSampler2D1",
    "zvgltexUserSampler2D2", "zvgltexUserSampler3D1", "zvgltexUserSampler3D2",
    "zvgltexUserSamplerCube1", "zvgltexUserSamplerCube2",
    "zvgluDualParaboloidMatrix", "zvgluUserUniform", "zvgluPositionMatrix", "zvgluNormalMatrix",
};

namespace {

// First key bit of each field: the widths of the fields before it.
struct FieldBits {
  int32_t first[kZvProfileFields];
  constexpr FieldBits() : first() {
    int32_t bit = 0;
    for (int32_t i = 0; i < kZvProfileFields; i++) {
      first[i] = bit;
      bit += kWidths[i];
    }
  }
  // Must repeat the width column of kZvProfileFieldDescs row by row. The assertion below checks
  // only the sum, so two widths exchanged here would pass it and make fields overlap.
  static constexpr int32_t kWidths[kZvProfileFields] = {
      1, 1, 1, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
      1, 1, 2, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 6, 8, 3};
};
constexpr FieldBits kFieldBits;
static_assert(kFieldBits.first[40] + 3 == kZvKeyBits, "widths sum to the key length");

// Texture environment modes of kind-1 records.
constexpr uint32_t kEnvCombine = 0x8570;  // GL_COMBINE

// Kind-1 records carry no role bit, so the role is inferred from the texture environment mode.
// Modulate means base on unit 0 and a modulating map on later units; an unlisted mode repeats the
// role of the record before it.
uint32_t Kind1Role(uint32_t envMode, int32_t u, uint32_t previous) {
  switch (envMode) {
    case GL_REPLACE: return kZvRoleBase;
    case GL_MODULATE: return u == 0 ? kZvRoleBase : kZvRoleModulate;
    case GL_DECAL:
    case kEnvCombine: return kZvRoleDecal;
    case GL_BLEND: return kZvRoleModulate;
    case GL_ADD: return kZvRoleAdd;
    default: return previous;
  }
}

// The highest-priority flag wins: 0x100 is tested first, and 0x1 gives -1 only when none of the
// four above it is set.
int32_t Kind1CoordSource(uint32_t coordFlags) {
  if (coordFlags & 0x100) return 0;
  if (coordFlags & 0x200) return 1;
  if (coordFlags & 0x400) return 2;
  if (coordFlags & 0x800) return 3;
  if (coordFlags & 0x1) return -1;
  return 0;
}

// Matches the whole value, not single bits: a role of 0, or one with two role bits set, finds no
// row and the caller skips the record.
const zvTexRoleRow* RoleRow(uint32_t role) {
  for (const zvTexRoleRow& row : kZvTexRoleOrder)
    if (row.role == role) return &row;
  return nullptr;
}

bool SpecularOn(const zvColorBlock* c, int kind) {
  if (!c) return false;
  // A NaN compares unequal to zero and so counts as colour.
  bool colour = c->specular[0] != 0.0f || c->specular[1] != 0.0f || c->specular[2] != 0.0f;
  if (kind == 2) return colour && c->specularLevel != 0.0f;
  return colour;
}

}  // namespace

// One key and one entry per variant, 16 + 260 = 276 bytes, so 10 variants need 2760. The cast
// comes before the product so that it is not computed in 32-bit signed arithmetic.
size_t zvEstimateShaderTableSize(int32_t n) {
  return n > 0 ? static_cast<size_t>(n) * (sizeof(zvShaderKey) + sizeof(zvShaderEntry)) : 0;
}

void zvInitShaderSettings(zvShaderSettings* out) {
  memset(out, 0, sizeof(*out));
  out->s[kZvSetHalfFloat] = 1;
}

void zvInitShaderProfile(zvShaderProfile* out) { memset(out, 0, sizeof(*out)); }

// Stores each value as its distance from the minimum. An all-zero profile therefore does not give
// an all-zero key: each of the eight coordinate fields is stored as 0 - (-3) = 3.
zvShaderKey* zvCalcShaderKey(zvShaderKey* out, const zvShaderProfile* profile) {
  uint32_t w[4] = {0, 0, 0, 0};
  for (int32_t i = 0; i < kZvProfileFields; i++) {
    const zvProfileFieldDesc& d = kZvProfileFieldDescs[i];
    // Masked, so that a value out of range cannot spill into the next field.
    uint32_t v = static_cast<uint32_t>(profile->f[d.field] - d.minimum) & ((1u << d.width) - 1u);
    int32_t bit = kFieldBits.first[i];
    w[bit >> 5] |= v << (bit & 31);
    // Carries the high bits of a field that crosses a word boundary. Only field 38 does: it starts
    // at bit 59, which is bit 27 of word 1, and 27 + 6 = 33, so its top bit goes to bit 0 of word
    // 2.
    if ((bit & 31) + d.width > 32) w[(bit >> 5) + 1] |= v >> (32 - (bit & 31));
  }
  memcpy(out->w, w, sizeof(w));
  return out;
}

void zvUnpackShaderKey(zvShaderProfile* out, const zvShaderKey* key) {
  for (int32_t i = 0; i < kZvProfileFields; i++) {
    const zvProfileFieldDesc& d = kZvProfileFieldDescs[i];
    int32_t bit = kFieldBits.first[i];
    uint64_t pair = key->w[bit >> 5];
    // Joining two words lets a crossing field be read with one shift; the test keeps the read
    // inside the four words.
    if ((bit >> 5) < 3) pair |= static_cast<uint64_t>(key->w[(bit >> 5) + 1]) << 32;
    uint32_t v = static_cast<uint32_t>(pair >> (bit & 31)) & ((1u << d.width) - 1u);
    out->f[d.field] = static_cast<int32_t>(v) + d.minimum;
  }
}

// Stops at the first bad field. Without this check a value of 64 in the 6-bit field 38 would be
// masked to 0 and share the key of a different profile.
bool zvCheckShaderProfile(const zvShaderProfile* profile, const char* who) {
  for (const zvProfileFieldDesc& d : kZvProfileFieldDescs) {
    int32_t v = profile->f[d.field];
    int64_t top = static_cast<int64_t>(d.minimum) + (1 << d.width) - 1;
    if (v < d.minimum || v > top) {
      printf("%s: profile field %d = %d outside %d to %d\n", who, d.field, v, d.minimum,
             static_cast<int32_t>(top));
      return false;
    }
  }
  return true;
}

// The first parameter is ignored. Base and the decals are missing from the table below, so no
// option bit can remove them; bit 10 removes the normal map and bit 25 the eighth user texture.
uint32_t zvGetTextureTypeMask(uint32_t, uint32_t options) {
  if ((options & kZvOptRolesOff) == 0) return kZvRoleAll;
  // Option bits 10 to 25 in order switch these roles off.
  static const uint32_t kOff[16] = {
      kZvRoleNormal,   kZvRoleSpecular, kZvRoleShininess, kZvRoleDualParaboloid,
      kZvRoleEnvMask,  kZvRoleModulate, kZvRoleAdd,       kZvRoleOpacity,
      kZvRoleUser1,    kZvRoleUser1 << 1, kZvRoleUser1 << 2, kZvRoleUser1 << 3,
      kZvRoleUser1 << 4, kZvRoleUser1 << 5, kZvRoleUser1 << 6, kZvRoleUser1 << 7};
  uint32_t mask = kZvRoleAll;
  for (int i = 0; i < 16; i++)
    if (options & (1u << (10 + i))) mask &= ~kOff[i];
  return mask;
}

// Fills the profile in order of claim on the texture units: material textures first, then shadow
// maps, then user samplers, each taking what is left. Values are not range-checked here, so
// callers run zvCheckShaderProfile before packing.
int32_t zvMakeShaderProfileUnits(zvShaderProfile* out, const zvMaterial* material,
                                 const zvVertexListEntry* vertexList, uint32_t mode,
                                 uint32_t options, int32_t units) {
  memset(out, 0, sizeof(*out));
  int kind = material ? zvMaterialKindOf(material->kind) : 0;
  if (kind == 0 || !material->record) return -1;
  const zvMaterialKind1* m1 = kind == 1 ? material->kind1 : nullptr;
  const zvMaterialKind2* m2 = kind == 2 ? material->kind2 : nullptr;
  uint32_t renderFlags = m1 ? m1->renderFlags : m2->renderFlags;
  const zvColorBlock* color = m1 ? m1->color : m2->color;
  int32_t* f = out->f;

  // An unlit material leaves all five lighting fields at 0. Otherwise the draw words outrank the
  // material: the no-specular bit beats the specular bit, and the colour decides only when neither
  // is set.
  if (!(renderFlags & kZvMatUnlit)) {
    f[kZvProfLighting] = (mode & kZvModeUnlit) ? 0 : 1;
    if (mode & kZvModeNoSpecular)
      f[kZvProfSpecular] = 0;
    else if (mode & kZvModeSpecular)
      f[kZvProfSpecular] = 1;
    else
      f[kZvProfSpecular] = SpecularOn(color, kind) ? 1 : 0;
    f[kZvProfTwoSided] = (renderFlags >> 3) & 1;
    f[kZvProfFragParallel] = (mode >> 16) & 3;
    f[kZvProfFragPoint] = (mode >> 18) & 3;
  }

  int32_t u = 0;
  if (!(mode & kZvModeNoTextures)) {
    uint32_t mask = zvGetTextureTypeMask(mode, options);
    int32_t count = m1 ? m1->texCount : m2->texCount;
    int32_t n = count < units ? count : units;
    int32_t s = 0;
    uint32_t role1 = 0;
    // u counts texture units and s coordinate slots. A record without a usable role is skipped but
    // still uses up its unit, so later records keep their unit numbers. The loop also ends once
    // the eight slots are full.
    for (; u < n && s < kZvTexCoordSlots; u++) {
      if (m2) {
        const zvTexEntry2& t = m2->textures[u];
        const zvTexRoleRow* row = RoleRow(t.role & mask);
        if (!row) continue;
        // The mask has already removed bit 0x10000000 for the row lookup, so it is read from the
        // unmasked role: 0x10000001 finds the normal-map row and stores 2 instead of 1.
        f[row->field] = row->role == kZvRoleNormal && (t.role & 0x10000000) ? 2 : row->value;
        if (row->takesCoords) f[kZvProfTexCoord0 + s++] = static_cast<int32_t>(t.coordSource);
      } else {
        const zvTexEntry1& t = m1->textures[u];
        // Runs before the mask is applied, so a switched-off role is still inherited by a
        // following record with an unlisted mode.
        role1 = Kind1Role(t.envMode, u, role1);
        const zvTexRoleRow* row = RoleRow(role1 & mask);
        if (!row) continue;
        f[row->field] = row->value;
        f[kZvProfTexCoord0 + s++] = Kind1CoordSource(t.coordFlags);
      }
    }
  }

  if (m2 && (material->kind & 0x4)) f[kZvProfUserMaterial] = static_cast<int32_t>(m2->userProfile);

  if (!(mode & kZvModeNoTextures)) {
    // With both shadow bits set neither comparison holds, and no shadow map is assigned.
    uint32_t shadow = mode & kZvModeShadowMask;
    if (shadow == kZvModeShadowOne && u < units) {
      f[kZvProfShadows] = 1;
      u += 1;
    } else if (shadow == kZvModeShadowTwo) {
      // Two maps fall back to one when a single unit remains: with 8 units and u = 7, 7 + 1 < 8
      // fails, so the field becomes 1 and u becomes 8.
      if (u + 1 < units) {
        f[kZvProfShadows] = 2;
        u += 2;
      } else if (u < units) {
        f[kZvProfShadows] = 1;
        u += 1;
      }
    }
    // Option bits 26 to 31 ask for the samplers in field order; once the units run out, later
    // requests are dropped without an error.
    for (int32_t i = 0; i < 6; i++)
      if ((options & (kZvOptSampler2D1 << i)) && u < units) {
        f[kZvProfSampler2D1 + i] = 1;
        u += 1;
      }
  }

  f[kZvProfUserDraw] = (options >> 2) & 0xFF;

  if ((options & kZvOptHardwareBlend) && vertexList && (vertexList->flags & kZvListPresent) &&
      vertexList->list && (vertexList->list->flags & kZvAttrMatrixIndices)) {
    const zvVertexList* list = vertexList->list;
    // The first matrix-index attribute decides the count.
    for (int32_t i = 0; i < list->attribCount; i++)
      if (list->attribs[i].kind == kZvAttrMatrixIndices) {
        f[kZvProfVertexBlend] = list->attribs[i].components;
        break;
      }
  }
  return 0;
}

int32_t zvMakeShaderProfile(zvShaderProfile* out, const zvMaterial* material,
                            const zvVertexListEntry* vertexList, uint32_t mode, uint32_t options) {
  return zvMakeShaderProfileUnits(out, material, vertexList, mode, options, zvShaderTextureUnits());
}

// Searches built and unbuilt entries alike, so a key is never appended twice. The cost grows with
// the number of registered variants.
int32_t zvFindOrAddShaderVariant(const zvShaderKey* key) {
  zvShaderTable& t = gZvShaders;
  for (int32_t i = 0; i < t.registered; i++)
    if (zvShaderKeysEqual(t.entries[i].key, *key)) return i;
  if (t.registered >= t.capacity) return -1;
  zvShaderEntry& e = t.entries[t.registered];
  memset(&e, 0, sizeof(e));
  e.key = *key;
  e.kind = kZvShaderUnbuilt;
  // Zero is a valid uniform location in GL, so the cleared entry needs -1 to mark a location as
  // unused.
  for (int32_t& loc : e.loc) loc = -1;
  return t.registered++;
}

int32_t zvFindOrAddShaderProfile(const zvShaderProfile* profile) {
  if (!zvCheckShaderProfile(profile, "zvFindOrAddShaderProfile")) return -1;
  zvShaderKey key;
  return zvFindOrAddShaderVariant(zvCalcShaderKey(&key, profile));
}

int32_t zvRegisterObjectShaders(const zvObject* object, uint32_t mode, uint32_t options) {
  for (int32_t s = 0; s < object->meshSetCount; s++) {
    const zvMeshSet& set = object->meshSets[s];
    for (int32_t m = 0; m < set.meshCount; m++) {
      const zvMesh& mesh = set.meshes[m];
      // A material index out of range becomes null, which makes the derivation fail and ends the
      // registration with -1. A vertex-list index out of range is tolerated and only leaves vertex
      // blending off.
      const zvMaterial* material = mesh.material >= 0 && mesh.material < object->materialCount
                                       ? &object->materials[mesh.material]
                                       : nullptr;
      const zvVertexListEntry* list =
          mesh.vertexList >= 0 && mesh.vertexList < object->vertexListCount
              ? &object->vertexLists[mesh.vertexList]
              : nullptr;
      zvShaderProfile profile;
      if (zvMakeShaderProfile(&profile, material, list, mode, options) != 0) return -1;
      if (!zvCheckShaderProfile(&profile, "zvRegisterObjectShaders")) return -1;
      zvShaderKey key;
      if (zvFindOrAddShaderVariant(zvCalcShaderKey(&key, &profile)) < 0) return -1;
    }
  }
  return gZvShaders.registered;
}

// An index out of range yields the all-zero profile, which cannot be told apart from a registered
// all-zero variant.
void zvGetShaderVariantProfile(zvShaderProfile* out, int32_t n) {
  if (n < 0 || n >= gZvShaders.registered) {
    zvInitShaderProfile(out);
    return;
  }
  zvUnpackShaderKey(out, &gZvShaders.entries[n].key);
}

const zvShaderKey* zvGetShaderKeyList() {
  zvShaderTable& t = gZvShaders;
  // Starts at built because the slots below it hold the sorted keys of the built entries, which
  // must not be disturbed. Only the first registered elements of the returned list are meaningful.
  for (int32_t i = t.built; i < t.registered; i++) t.keys[i] = t.entries[i].key;
  return t.keys;
}

int32_t zvGetShaderVariantCount() { return gZvShaders.registered; }
