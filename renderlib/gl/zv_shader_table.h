// Shader variants: the feature record of a variant (profile), its packed
// 76-bit name (key), the library-wide shader settings and the one variant
// table with its built and registered regions, plus the derivation of a
// profile from a material, a vertex list and the draw words.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "renderlib/scene/zv_object.h"

// ---------------------------------------------------------------------------
// Profile fields (41 signed words) and their key layout.

enum : int32_t {
  kZvProfLighting = 0,
  kZvProfSpecular = 1,
  kZvProfTwoSided = 2,
  kZvProfFragParallel = 3,  // lights evaluated per fragment
  kZvProfFragPoint = 4,
  kZvProfNormalMap = 5,     // 0 none, 1 normal map, 2 alternative axis layout
  kZvProfBase = 6,
  kZvProfDecals = 7,        // count 0-3
  kZvProfSpecularMap = 8,
  kZvProfShininess = 9,
  kZvProfDualParaboloid = 10,
  kZvProfEnvMask = 11,
  kZvProfModulate = 12,
  kZvProfAdd = 13,
  kZvProfOpacity = 14,
  kZvProfUser1 = 15,        // .. 22 for user textures 1 to 8
  kZvProfShadows = 23,      // 0, 1 or 2
  kZvProfSampler2D1 = 24,   // .. 29: 2D 1, 2D 2, 3D 1, 3D 2, cube 1, cube 2
  kZvProfTexCoord0 = 30,    // .. 37: coordinate source of the n-th coordinate-using texture
  kZvProfUserMaterial = 38,
  kZvProfUserDraw = 39,
  kZvProfVertexBlend = 40,  // matrix indices per vertex, 0 = off

  kZvProfileFields = 41,
  kZvTexCoordSlots = 8,
  kZvKeyBits = 76,
};

struct zvShaderProfile {
  int32_t f[kZvProfileFields];
};

// One row of the key layout, in field order; packing walks it from the last
// row down, unpacking from the first up.
struct zvProfileFieldDesc {
  int32_t field;
  int32_t minimum;
  int32_t width;
};
extern const zvProfileFieldDesc kZvProfileFieldDescs[kZvProfileFields];

// Four words, word 0 holding key bits 0-31. Keys order as 16-byte strings
// compared byte by byte (the words' little-endian bytes, as they lie in
// memory), which is what memcmp gives on this machine.
struct zvShaderKey {
  uint32_t w[4];
};
static_assert(sizeof(zvShaderKey) == 16, "a key is a 16-byte string");

// ---------------------------------------------------------------------------
// Library-wide settings: 16 words, each one ZVGLD_PROF_ define.

enum : int32_t {
  kZvSetNormalize = 0,
  kZvSetRescaleNormal = 1,
  kZvSetMaxParallel = 2,   // also caps the counts uploaded per draw
  kZvSetMaxPoint = 3,
  kZvSetMaxSpot = 4,
  kZvSetLightAmbient = 5,
  kZvSetPointDistAtten = 6,
  kZvSetSpotDistAtten = 7,
  kZvSetFogModel = 8,
  kZvSetDistanceFog = 9,
  kZvSetFragFog = 10,
  kZvSetUserUniforms = 11,  // user uniform slots uploaded with every bind, 0 to 256
  kZvSetHalfFloat = 12,
  kZvSetNoScaleEnvelope = 13,
  kZvSetVertexSpecular = 14,
  kZvSetCalcBinormal = 15,
  kZvShaderSettingCount = 16,
};

struct zvShaderSettings {
  int32_t s[kZvShaderSettingCount];
};

// ---------------------------------------------------------------------------
// Texture roles: the bit a texture record carries.

enum : uint32_t {
  kZvRoleNormal = 0x1,
  kZvRoleBase = 0x2,
  kZvRoleDecal = 0x4,
  kZvRoleSpecular = 0x8,
  kZvRoleModulate = 0x10,
  kZvRoleAdd = 0x20,
  kZvRoleOpacity = 0x40,
  kZvRoleDecal2 = 0x80,
  kZvRoleDecal3 = 0x100,
  kZvRoleShininess = 0x200,
  kZvRoleDualParaboloid = 0x400,
  kZvRoleEnvMask = 0x800,
  kZvRoleUser1 = 0x1000,  // .. 0x80000 for user 1 to 8
  kZvRoleAll = 0xFFFFF,
};

// The roles in the order units and coordinate slots are handed out.
struct zvTexRoleRow {
  uint32_t role;
  int32_t field;      // profile field the role sets
  int32_t value;      // the field's value (decals count up)
  bool takesCoords;   // fills a coordinate slot
};
extern const zvTexRoleRow kZvTexRoleOrder[20];

// ---------------------------------------------------------------------------
// Draw words read by the derivation.

enum : uint32_t {
  kZvModeUnlit = 0x80,
  kZvModeNoSpecular = 0x400,
  kZvModeNoTextures = 0x800,
  kZvModeSpecular = 0x400000,
  kZvModeShadowMask = 0x60000000,
  kZvModeShadowOne = 0x20000000,
  kZvModeShadowTwo = 0x40000000,

  kZvOptHardwareBlend = 0x2,
  kZvOptRolesOff = 0x3FFFC00,  // bits 10-25
  kZvOptSampler2D1 = 0x4000000,  // .. bit 31 for the six user samplers

  kZvMatUnlit = 0x2,           // material render flag bit 1
};

// ---------------------------------------------------------------------------
// The variant table.

enum : uint32_t {
  kZvShaderUnbuilt = 0,
  kZvShaderGlsl = 1,
  kZvShaderArb = 2,
};

// Uniform, sampler and matrix locations of a GLSL variant, in the order of
// kZvShaderLocationNames.
enum : int32_t {
  kZvLocNumParallel = 0,
  kZvLocNumPoint,
  kZvLocNumSpot,
  kZvLocPointFallOffEnd,
  kZvLocPointFallOffScale,
  kZvLocSpotFallOffEnd,
  kZvLocSpotFallOffScale,
  kZvLocSpotAngleScale,
  kZvLocBaseAlpha,
  kZvLocDecalAlpha,
  kZvLocDecal2Alpha,
  kZvLocDecal3Alpha,
  kZvLocShininessLevel,
  kZvLocDualParaboloidLevel,
  kZvLocAddLevel,
  kZvLocShadowColor,
  kZvLocShadow2Color,
  kZvLocUser1Param,  // .. +7
  kZvLocSamplers = 25,  // 28 samplers from here, role order then shadows and user samplers
  kZvLocTexNormal = kZvLocSamplers,
  kZvLocTexBase,
  kZvLocTexDecal,
  kZvLocTexDecal2,
  kZvLocTexDecal3,
  kZvLocTexSpecular,
  kZvLocTexShininess,
  kZvLocTexDualParaboloid,
  kZvLocTexEnvMask,
  kZvLocTexModulate,
  kZvLocTexAdd,
  kZvLocTexOpacity,
  kZvLocTexUser1,  // .. +7
  kZvLocTexShadow = kZvLocTexUser1 + 8,
  kZvLocTexShadow2,
  kZvLocTexSampler2D1,  // .. +5
  kZvLocDualParaboloidMatrix = kZvLocSamplers + 28,
  kZvLocUserUniform,
  kZvLocPositionMatrix,
  kZvLocNormalMatrix,
  kZvShaderLocationCount,
};
static_assert(kZvShaderLocationCount == 57, "25 uniforms, 28 samplers, 4 matrices and arrays");
extern const char* const kZvShaderLocationNames[kZvShaderLocationCount];

struct zvShaderEntry {
  zvShaderKey key;
  uint32_t kind;        // kZvShaderUnbuilt, kZvShaderGlsl, kZvShaderArb
  uint32_t program;     // GLSL program object, 0 = none
  uint32_t arbVertex;   // ARB program names
  uint32_t arbFragment;
  int32_t loc[kZvShaderLocationCount];  // kind 1 only; -1 where unused
};
static_assert(sizeof(zvShaderEntry) == 260, "entry layout");

enum : int32_t { kZvUserUniformSlots = 256 };

// The library's one table. The buffer belongs to the caller: the sorted key
// list of the built entries (capacity keys), then the entries.
struct zvShaderTable {
  zvShaderSettings settings;
  void* buffer;
  int32_t capacity;
  int32_t registered;
  int32_t built;
  zvShaderKey* keys;
  zvShaderEntry* entries;
  const zvShaderEntry* bound;    // bound last, or null
  zvShaderKey rememberedKey;     // key of the last material bind; all ones = none
  zvShaderKey defaultKey;        // the all-zero profile
  zvShaderKey baseTextureKey;    // base texture alone
  float userUniforms[kZvUserUniformSlots][4];
  // The last build: failing objects (0 after a success) and the texts it compiled.
  uint32_t errorVertexShader;
  uint32_t errorFragmentShader;
  uint32_t errorProgram;
  const char* buildVertexText;
  const char* buildFragmentText;
};

extern zvShaderTable gZvShaders;

// ---------------------------------------------------------------------------
// Calls.

// Bytes of a table buffer for n variants (276 each).
size_t zvEstimateShaderTableSize(int32_t n);
// Defaults: all 0 except half-float vertex data (word 12) = 1.
void zvInitShaderSettings(zvShaderSettings* out);
void zvInitShaderProfile(zvShaderProfile* out);

// Packs the profile (each field masked to its width) into out; returns out.
zvShaderKey* zvCalcShaderKey(zvShaderKey* out, const zvShaderProfile* profile);
void zvUnpackShaderKey(zvShaderProfile* out, const zvShaderKey* key);
// True when every field lies in its range; otherwise logs one line naming
// who, the field and the value, and returns false.
bool zvCheckShaderProfile(const zvShaderProfile* profile, const char* who);

// Roles the draw words allow (base and decals always).
uint32_t zvGetTextureTypeMask(uint32_t mode, uint32_t options);
// Derives a mesh's profile; 0, or -1 (all-zero profile) for a material of
// unknown kind. The vertex-list entry may be null. Units is the count of
// texture image units the variant may use.
int32_t zvMakeShaderProfileUnits(zvShaderProfile* out, const zvMaterial* material,
                                 const zvVertexListEntry* vertexList, uint32_t mode,
                                 uint32_t options, int32_t units);
// As above with the GL's texture image unit count.
int32_t zvMakeShaderProfile(zvShaderProfile* out, const zvMaterial* material,
                            const zvVertexListEntry* vertexList, uint32_t mode, uint32_t options);

// Index of the registered entry with this key; appended unbuilt when new;
// -1 when the table is full (nothing changes).
int32_t zvFindOrAddShaderVariant(const zvShaderKey* key);
// Keys the profile first; a profile with a field out of range is refused
// (-1, logged).
int32_t zvFindOrAddShaderProfile(const zvShaderProfile* profile);
// Registers the variant of every mesh of the object for these draw words.
// Returns the registered count, or -1 at the first mesh whose material has no
// known kind, whose profile is out of range (logged) or that finds the table
// full; variants registered before stay.
int32_t zvRegisterObjectShaders(const zvObject* object, uint32_t mode, uint32_t options);

void zvGetShaderVariantProfile(zvShaderProfile* out, int32_t n);
// Copies the keys of the unbuilt entries into the key list at their indices
// and returns the list.
const zvShaderKey* zvGetShaderKeyList();
int32_t zvGetShaderVariantCount();

// Texture image units the derivation may assign (the capability probe's count).
int32_t zvShaderTextureUnits();

inline int zvCompareShaderKeys(const zvShaderKey& a, const zvShaderKey& b) {
  return memcmp(&a, &b, sizeof(zvShaderKey));
}
inline bool zvShaderKeysEqual(const zvShaderKey& a, const zvShaderKey& b) {
  return a.w[0] == b.w[0] && a.w[1] == b.w[1] && a.w[2] == b.w[2] && a.w[3] == b.w[3];
}
// The shadow-map count a profile's field 23 asks for (0, 1 or 2; other values none).
inline int32_t zvProfileShadowMaps(const zvShaderProfile* p) {
  int32_t v = p->f[kZvProfShadows];
  return (v == 1 || v == 2) ? v : 0;
}
