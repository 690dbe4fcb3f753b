// Chooses the program for a draw and uploads the values it reads. A profile is reduced to a key,
// the key is looked up among the sorted built entries of gZvShaders, and the entry found is bound
// as either a GLSL program or an ARB program pair; the upload helpers branch on that kind. When a
// variant is not built, selection falls back to a standard shader or to fixed function.
// zvInitShaderTable must run first, and registered variants become selectable only after they have
// been built. The table remembers the last material key, so repeated draws can skip the lookup and
// most uploads.
#define GL_GLEXT_PROTOTYPES 1
#include "renderlib/gl/zv_shader_select.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "renderlib/gl/zv_library.h"
#include "renderlib/gl/zv_shader_build.h"
#include "renderlib/scene/zv_gl.h"

namespace {

// The standard variants: lighting, base texture, coordinate source.
struct StandardRow {
  int32_t lighting, base, coord;
};
// Row order matters: zvRegisterStandardShaders takes row 0 as the default key and row 1 as the
// base texture key. A coordinate of -1 is passed on as mode 1.
const StandardRow kStandard[kZvStandardShaderCount] = {
    {0, 0, 0}, {0, 1, 0}, {0, 1, -1}, {1, 0, 0}, {1, 1, 0}, {1, 1, -1},
};

// Program-local parameter numbers of the ARB pair.
enum : uint32_t {
  kArbVtxCounts = 0,          // parallel, point, spot
  // Each fall-off table has four consecutive slots, one per light, which fits the limit of four in
  // CurrentLightCounts.
  kArbVtxPointEnd = 3,
  kArbVtxPointScale = 7,
  kArbVtxSpotEnd = 11,
  kArbVtxSpotScale = 15,
  kArbVtxSpotAngle = 19,
  kArbVtxUserParam = 23,
  // Slots 31 to 94 hold 16 matrices of four columns, and 95 to 142 hold 16 of three columns, so a
  // larger palette would run into the next block.
  kArbVtxPalette = 31,        // four columns each
  kArbVtxNormalMatrix = 95,   // three columns each
  kArbVtxUserUniform = 143,
  kArbFragPointEnd = 0,
  kArbFragPointScale = 4,
  kArbFragBaseAlpha = 8,      // then decal, decal 2, decal 3
  kArbFragShininess = 12,
  kArbFragDualParaboloid = 13,
  kArbFragAddLevel = 14,
  kArbFragShadowColor = 15,   // and 16
  kArbFragUserParam = 17,
  kArbFragDualMatrix = 25,    // three columns
  kArbFragUserUniform = 28,
};

// All ones stands for "nothing remembered", so the next material bind does a fresh lookup.
void NoKey(zvShaderKey* k) { memset(k, 0xFF, sizeof(*k)); }

// Program-local parameters are four-component vectors, so missing parts are sent as 0. They belong
// to the program currently bound to the target, so the entry must be bound first.
void Param(GLenum target, uint32_t index, float x, float y = 0.0f, float z = 0.0f, float w = 0.0f) {
  const float v[4] = {x, y, z, w};
  zvGL.programLocalParameter4fvARB(target, index, v);
}

// Leaves gZvShaders.bound alone; a caller that needs it cleared does so itself.
void FixedFunction() {
  zvGL.useProgram(0);
  zvGL.disable(GL_VERTEX_PROGRAM_ARB);
  zvGL.disable(GL_FRAGMENT_PROGRAM_ARB);
}

void BindEntry(const zvShaderEntry* e) {
  gZvShaders.bound = e;
  if (e->kind == kZvShaderArb) {
    zvGL.bindProgramARB(GL_VERTEX_PROGRAM_ARB, e->arbVertex);
    zvGL.bindProgramARB(GL_FRAGMENT_PROGRAM_ARB, e->arbFragment);
    // A current GLSL program takes precedence over enabled ARB programs, so it has to be released
    // here.
    zvGL.useProgram(0);
    zvGL.enable(GL_VERTEX_PROGRAM_ARB);
    zvGL.enable(GL_FRAGMENT_PROGRAM_ARB);
  } else {
    zvGL.disable(GL_VERTEX_PROGRAM_ARB);
    zvGL.disable(GL_FRAGMENT_PROGRAM_ARB);
    zvGL.useProgram(e->program);
  }
}

// Binds the built variant with this key; false (nothing bound) without one.
bool BindKey(const zvShaderKey& key) {
  int32_t i = zvFindBuiltShader(&key);
  // Updated on a miss too: bound becomes null, so later uploads cannot reach the previous entry.
  gZvShaders.bound = i >= 0 ? &gZvShaders.entries[i] : nullptr;
  if (i < 0) return false;
  BindEntry(gZvShaders.bound);
  return true;
}

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

struct LightCounts {
  int32_t parallel, point, spot;
};

// Takes the smaller of the compiled-in maximum and the lights present, then clamps to 0..4. A
// maximum of 8 with 6 point lights gives 6, then 4; a negative count gives 0.
LightCounts CurrentLightCounts() {
  const int32_t* s = gZvShaders.settings.s;
  LightCounts c = {Min(s[kZvSetMaxParallel], zvShaderLights.parallelCount),
                   Min(s[kZvSetMaxPoint], zvShaderLights.pointCount),
                   Min(s[kZvSetMaxSpot], zvShaderLights.spotCount)};
  // The fall-off tables hold four lights of each kind.
  c.parallel = c.parallel < 0 ? 0 : Min(c.parallel, 4);
  c.point = c.point < 0 ? 0 : Min(c.point, 4);
  c.spot = c.spot < 0 ? 0 : Min(c.spot, 4);
  return c;
}

// Needs e to be bound, since both kinds of upload go to the current program. Tables for a light
// kind with a count of 0 are not sent.
void UploadLights(const zvShaderEntry* e) {
  LightCounts c = CurrentLightCounts();
  const zvShaderLightValues& l = zvShaderLights;
  if (e->kind == kZvShaderArb) {
    Param(GL_VERTEX_PROGRAM_ARB, kArbVtxCounts + 0, static_cast<float>(c.parallel));
    Param(GL_VERTEX_PROGRAM_ARB, kArbVtxCounts + 1, static_cast<float>(c.point));
    Param(GL_VERTEX_PROGRAM_ARB, kArbVtxCounts + 2, static_cast<float>(c.spot));
    for (int32_t i = 0; i < c.point; i++) {
      Param(GL_VERTEX_PROGRAM_ARB, kArbVtxPointEnd + i, l.pointFallOffEnd[i]);
      Param(GL_VERTEX_PROGRAM_ARB, kArbVtxPointScale + i, l.pointFallOffScale[i]);
      // Local parameters are not shared between the two programs of a pair, so the point light
      // values go to both; spot values go to the vertex program only.
      Param(GL_FRAGMENT_PROGRAM_ARB, kArbFragPointEnd + i, l.pointFallOffEnd[i]);
      Param(GL_FRAGMENT_PROGRAM_ARB, kArbFragPointScale + i, l.pointFallOffScale[i]);
    }
    for (int32_t i = 0; i < c.spot; i++) {
      Param(GL_VERTEX_PROGRAM_ARB, kArbVtxSpotEnd + i, l.spotFallOffEnd[i]);
      Param(GL_VERTEX_PROGRAM_ARB, kArbVtxSpotScale + i, l.spotFallOffScale[i]);
      Param(GL_VERTEX_PROGRAM_ARB, kArbVtxSpotAngle + i, l.spotAngleScale[i]);
    }
    return;
  }
  // The counts are int uniforms: the sources loop over them.
  zvGL.uniform1i(e->loc[kZvLocNumParallel], c.parallel);
  zvGL.uniform1i(e->loc[kZvLocNumPoint], c.point);
  zvGL.uniform1i(e->loc[kZvLocNumSpot], c.spot);
  if (c.point > 0) {
    zvGL.uniform1fv(e->loc[kZvLocPointFallOffEnd], c.point, l.pointFallOffEnd);
    zvGL.uniform1fv(e->loc[kZvLocPointFallOffScale], c.point, l.pointFallOffScale);
  }
  if (c.spot > 0) {
    zvGL.uniform1fv(e->loc[kZvLocSpotFallOffEnd], c.spot, l.spotFallOffEnd);
    zvGL.uniform1fv(e->loc[kZvLocSpotFallOffScale], c.spot, l.spotFallOffScale);
    zvGL.uniform1fv(e->loc[kZvLocSpotAngleScale], c.spot, l.spotAngleScale);
  }
}

// The number sent is limited by both the setting and the storage; a setting of 0 or less sends
// nothing.
void UploadUserUniformsTo(const zvShaderEntry* e) {
  int32_t n = Min(gZvShaders.settings.s[kZvSetUserUniforms], kZvUserUniformSlots);
  if (n <= 0) return;
  if (e->kind == kZvShaderArb) {
    for (int32_t i = 0; i < n; i++) {
      zvGL.programLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, kArbVtxUserUniform + i,
                                       gZvShaders.userUniforms[i]);
      zvGL.programLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, kArbFragUserUniform + i,
                                       gZvShaders.userUniforms[i]);
    }
    return;
  }
  zvGL.uniform4fv(e->loc[kZvLocUserUniform], n, &gZvShaders.userUniforms[0][0]);
}

// Step 6 of the bind: what a newly bound variant reads from the library.
void UploadProgram(const zvShaderEntry* e, const zvShaderProfile* profile, const zvDrawContext* ctx) {
  UploadLights(e);
  int32_t shadows = zvProfileShadowMaps(profile);
  const zvTexProjectionSlot* slot = zvProjection.slot;
  if (e->kind == kZvShaderArb) {
    // Only materials of kind 2 get the dual paraboloid matrix here, sent one column per parameter.
    if (ctx && ctx->materialEntry && zvMaterialKindOf(ctx->materialEntry->kind) == 2) {
      const float* d = zvProjection.dualParaboloid;
      for (uint32_t c = 0; c < 3; c++) Param(GL_FRAGMENT_PROGRAM_ARB, kArbFragDualMatrix + c, d[c * 3], d[c * 3 + 1], d[c * 3 + 2]);
    }
    // At most two shadow maps exist, which fills parameters 15 and 16.
    for (int32_t i = 0; i < shadows; i++)
      Param(GL_FRAGMENT_PROGRAM_ARB, kArbFragShadowColor + i, slot[i].shadowColor[0],
            slot[i].shadowColor[1], slot[i].shadowColor[2]);
    UploadUserUniformsTo(e);
    return;
  }
  zvShaderUnits units;
  // Repeats the assignment made when the defines were written, so each sampler gets the unit its
  // variant was compiled for.
  zvAssignShaderUnits(&units, profile);
  for (int32_t i = 0; i < kZvShaderSamplerCount; i++) {
    if (i == kZvLocTexShadow - kZvLocSamplers)
      zvGL.uniformMatrix3fv(e->loc[kZvLocDualParaboloidMatrix], 1, GL_FALSE, zvProjection.dualParaboloid);
    // The matrix upload above stands before this test, so it happens once per bind even when the
    // profile has no shadow map.
    if (units.unit[i] < 0) continue;
    zvGL.uniform1i(e->loc[kZvLocSamplers + i], units.unit[i]);
    if (i == kZvLocTexShadow - kZvLocSamplers)
      zvGL.uniform3fv(e->loc[kZvLocShadowColor], 1, slot[0].shadowColor);
    if (i == kZvLocTexShadow2 - kZvLocSamplers)
      zvGL.uniform3fv(e->loc[kZvLocShadow2Color], 1, slot[1].shadowColor);
  }
  UploadUserUniformsTo(e);
}

// Step 7: the alphas, levels and user parameters of the material's records.
void UploadMaterial(const zvShaderEntry* e, const zvMaterial* material) {
  int kind = material ? zvMaterialKindOf(material->kind) : 0;
  bool arb = e->kind == kZvShaderArb;
  // Kind 1 supplies no factors here, so base and decal alpha are set to 1.0, replacing what an
  // earlier material left in the program.
  if (kind == 1) {
    if (arb) {
      Param(GL_FRAGMENT_PROGRAM_ARB, kArbFragBaseAlpha, 1.0f);
      Param(GL_FRAGMENT_PROGRAM_ARB, kArbFragBaseAlpha + 1, 1.0f);
    } else {
      zvGL.uniform1f(e->loc[kZvLocBaseAlpha], 1.0f);
      zvGL.uniform1f(e->loc[kZvLocDecalAlpha], 1.0f);
    }
    return;
  }
  if (kind != 2 || !material->kind2) return;
  const zvMaterialKind2* m = material->kind2;
  int32_t r = 0;
  // Texture records are matched to roles by position: the r-th role present in roleSet owns
  // textures[r]. The walk must therefore follow the order in which the records are stored.
  for (const zvTexRoleRow& row : kZvTexRoleOrder) {
    if (!(m->roleSet & row.role)) continue;
    // Role sets that claim more records than the material holds stop here.
    if (r >= m->texCount) break;
    // The record is consumed even if the role turns out to have no uniform. If the second role
    // present is the specular map, textures[1] is passed over and the third role still reads
    // textures[2].
    float v = m->textures[r++].envFactor;
    int32_t loc = -1;
    uint32_t frag = 0, vtx = 0;
    bool user = false;
    switch (row.role) {
      case kZvRoleBase: loc = kZvLocBaseAlpha; frag = kArbFragBaseAlpha; break;
      case kZvRoleDecal: loc = kZvLocDecalAlpha; frag = kArbFragBaseAlpha + 1; break;
      case kZvRoleDecal2: loc = kZvLocDecal2Alpha; frag = kArbFragBaseAlpha + 2; break;
      case kZvRoleDecal3: loc = kZvLocDecal3Alpha; frag = kArbFragBaseAlpha + 3; break;
      case kZvRoleShininess: loc = kZvLocShininessLevel; frag = kArbFragShininess; break;
      case kZvRoleDualParaboloid: loc = kZvLocDualParaboloidLevel; frag = kArbFragDualParaboloid; break;
      case kZvRoleAdd: loc = kZvLocAddLevel; frag = kArbFragAddLevel; break;
      default:
        // The eight user roles map to consecutive slots: for k = 2 the fragment parameter is 17 +
        // 2 = 19 and the vertex parameter 23 + 2 = 25.
        if (row.field >= kZvProfUser1 && row.field < kZvProfUser1 + 8) {
          int32_t k = row.field - kZvProfUser1;
          loc = kZvLocUser1Param + k;
          frag = kArbFragUserParam + k;
          vtx = kArbVtxUserParam + k;
          user = true;
        }
        break;
    }
    if (loc < 0) continue;  // normal, specular, mask, modulate, opacity: only counted
    if (!arb) {
      zvGL.uniform1f(e->loc[loc], v);
      continue;
    }
    Param(GL_FRAGMENT_PROGRAM_ARB, frag, v);
    if (user) Param(GL_VERTEX_PROGRAM_ARB, vtx, v);
  }
}

// Unit 0 is right because base is the only texture SimpleProfile turns on, so zvAssignShaderUnits
// gives it the first unit. ARB programs name their units in their own text and need only the
// alpha.
void UploadBaseTexture(const zvShaderEntry* e, bool textured) {
  if (e->kind == kZvShaderArb) {
    Param(GL_FRAGMENT_PROGRAM_ARB, kArbFragBaseAlpha, 1.0f);
    return;
  }
  if (!textured) return;
  zvGL.uniform1i(e->loc[kZvLocTexBase], 0);
  zvGL.uniform1f(e->loc[kZvLocBaseAlpha], 1.0f);
}

// Without a texture, mode has no effect. With one, mode 1 stores coordinate source -1 and other
// modes store 0.
void SimpleProfile(zvShaderProfile* p, int32_t lighting, int32_t textured, int32_t mode) {
  zvInitShaderProfile(p);
  p->f[kZvProfLighting] = lighting ? 1 : 0;
  if (textured) {
    p->f[kZvProfBase] = 1;
    p->f[kZvProfTexCoord0] = mode == 1 ? -1 : 0;
  }
}

// Adds to the table only; the variant cannot be bound until it is built. The result is dropped, so
// a variant that did not fit shows up later as a failed lookup.
void RegisterProfile(const zvShaderProfile* p) {
  zvShaderKey key;
  zvFindOrAddShaderVariant(zvCalcShaderKey(&key, p));
}

}  // namespace

// Binary search for the last key not greater than the one wanted, then a test for equality. With 6
// built keys and a match at 4, lo goes 0, 3, 4, then hi drops to 5 and the loop ends. It needs
// keys[0..built) sorted; unbuilt variants are not found.
int32_t zvFindBuiltShader(const zvShaderKey* key) {
  const zvShaderTable& t = gZvShaders;
  if (t.built <= 0) return -1;
  int32_t lo = 0, hi = t.built;
  while (hi - lo > 1) {
    int32_t mid = (lo + hi) / 2;
    if (zvCompareShaderKeys(t.keys[mid], *key) > 0)
      hi = mid;
    else
      lo = mid;
  }
  return zvShaderKeysEqual(t.keys[lo], *key) ? lo : -1;
}

// The caller owns buffer and must keep it while the table is in use. It holds capacity keys
// followed by capacity entries. GL programs of an earlier table are not deleted here, so
// zvDeleteShaderPrograms has to run before this to release them.
void zvInitShaderTable(const zvShaderSettings* settings, void* buffer, int32_t capacity) {
  zvShaderTable& t = gZvShaders;
  t.settings = *settings;
  t.buffer = buffer;
  // A null buffer forces capacity 0, whatever the caller passed.
  t.capacity = buffer && capacity > 0 ? capacity : 0;
  t.registered = t.built = 0;
  t.keys = static_cast<zvShaderKey*>(buffer);
  t.entries = buffer ? reinterpret_cast<zvShaderEntry*>(t.keys + t.capacity) : nullptr;
  // The old table's memory may already be gone: nothing may point into it.
  t.bound = nullptr;
  NoKey(&t.rememberedKey);
  t.errorVertexShader = t.errorFragmentShader = t.errorProgram = 0;
  t.buildVertexText = t.buildFragmentText = nullptr;
  // Comes last because registering needs the settings, pointers and counters set above.
  zvRegisterStandardShaders();
}

void zvRegisterStandardShaders() {
  for (int32_t i = 0; i < kZvStandardShaderCount; i++) {
    zvShaderProfile p;
    SimpleProfile(&p, kStandard[i].lighting, kStandard[i].base, kStandard[i].coord == -1 ? 1 : 0);
    zvShaderKey key;
    zvCalcShaderKey(&key, &p);
    // The two fallback keys are stored whether or not the variant finds room in the table.
    if (i == 0) gZvShaders.defaultKey = key;
    if (i == 1) gZvShaders.baseTextureKey = key;
    zvFindOrAddShaderVariant(&key);
  }
}

// Drops the unbuilt variants and keeps the built ones: with 10 built and 14 registered, the last 4
// go. The standard set is registered again because some of it may have been among those dropped.
void zvResetShaderVariants() {
  gZvShaders.registered = gZvShaders.built;
  zvRegisterStandardShaders();
}

void zvDeleteShaderPrograms() {
  zvShaderTable& t = gZvShaders;
  for (int32_t i = 0; i < t.built; i++) {
    zvShaderEntry& e = t.entries[i];
    if (e.program) zvGL.deleteProgram(e.program);
    if (e.arbVertex) zvGL.deleteProgramsARB(1, &e.arbVertex);
    if (e.arbFragment) zvGL.deleteProgramsARB(1, &e.arbFragment);
    e.program = e.arbVertex = e.arbFragment = 0;
  }
  // registered and the entries' keys stay, so the deleted variants count as unbuilt and
  // zvBuildShaderPrograms can make them again.
  t.built = 0;
  t.bound = nullptr;
  NoKey(&t.rememberedKey);
}

// Binds the variant for a draw and sends only what changed. A new key means lookup, bind and full
// upload; an unchanged key skips these and at most refreshes the material values.
void zvBindMaterialShader(const zvDrawContext* ctx) {
  zvShaderTable& t = gZvShaders;
  if (t.built <= 0) {
    FixedFunction();
    return;
  }
  zvShaderProfile profile;
  zvMakeShaderProfile(&profile, ctx->materialEntry, ctx->vertexListEntry, ctx->mode, ctx->options);
  zvShaderKey key;
  zvCalcShaderKey(&key, &profile);

  bool same = zvShaderKeysEqual(key, t.rememberedKey);
  if (same && !t.bound) return;
  if (!same) {
    int32_t i = zvFindBuiltShader(&key);
    if (i < 0) {
      // The default program is about to be bound; with the old key kept, a later draw using that
      // key would be taken as unchanged and not rebound.
      NoKey(&t.rememberedKey);
      zvSelectDefaultShader();
      return;
    }
    BindEntry(&t.entries[i]);
    UploadProgram(t.bound, &profile, ctx);
  }
  // The material values are skipped only if the variant and the material are unchanged and setUp
  // is 0. A new variant needs them even for the same material, since uniform values are stored per
  // program.
  if (!(same && ctx->material == ctx->prevMaterial && ctx->setUp == 0))
    UploadMaterial(t.bound, ctx->materialEntry);
  t.rememberedKey = key;
}

// Last stop before fixed function. It uploads nothing, and clears bound when no program could be
// selected.
void zvSelectDefaultShader() {
  if (gZvShaders.built <= 0 || !BindKey(gZvShaders.defaultKey)) {
    gZvShaders.bound = nullptr;
    FixedFunction();
  }
}

// Sends the chosen matrices and, for normals, the inverse transpose of their upper 3x3 parts. Slot
// i of the palette receives matrices[index[i]], and slots beyond kZvSkinPaletteMax are dropped. It
// does nothing without a bound entry, so the bind must come first.
void zvUploadSkinPalette(const zvMatrix* matrices, const uint16_t* index, int32_t count) {
  const zvShaderEntry* e = gZvShaders.bound;
  if (!e || count <= 0) return;
  if (count > kZvSkinPaletteMax) count = kZvSkinPaletteMax;
  float palette[kZvSkinPaletteMax][16];
  float normal[kZvSkinPaletteMax][9];
  for (int32_t i = 0; i < count; i++) {
    const float* m = matrices[index[i]].m;
    memcpy(palette[i], m, sizeof(palette[i]));
    // a(r, c) = m[c * 4 + r]; the inverse transpose is the cofactor matrix
    // over the determinant.
    auto a = [m](int r, int c) { return m[c * 4 + r]; };
    float cof[3][3];
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++) {
        // Cyclic indices give the cofactor with its sign included: for r = 0, c = 1 this is
        // a(1,2)*a(2,0) - a(1,0)*a(2,2), already negated.
        int r0 = (r + 1) % 3, r1 = (r + 2) % 3, c0 = (c + 1) % 3, c1 = (c + 2) % 3;
        cof[r][c] = a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0);
      }
    float det = a(0, 0) * cof[0][0] + a(0, 1) * cof[0][1] + a(0, 2) * cof[0][2];
    // Stored by columns, as GL expects. A uniform scale of 2 has diagonal cofactors of 4 and a
    // determinant of 8, which gives 0.5; a determinant of 0 gives a zero matrix instead of a
    // division by zero.
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++) normal[i][c * 3 + r] = det != 0.0f ? cof[r][c] / det : 0.0f;
  }
  if (e->kind == kZvShaderArb) {
    // Bone 2 uses parameters 39 to 42 for its position matrix and 101 to 103 for its normal
    // matrix.
    for (int32_t i = 0; i < count; i++) {
      for (uint32_t c = 0; c < 4; c++)
        zvGL.programLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, kArbVtxPalette + 4 * i + c, &palette[i][c * 4]);
      for (uint32_t c = 0; c < 3; c++)
        Param(GL_VERTEX_PROGRAM_ARB, kArbVtxNormalMatrix + 3 * i + c, normal[i][c * 3],
              normal[i][c * 3 + 1], normal[i][c * 3 + 2]);
    }
    return;
  }
  zvGL.uniformMatrix4fv(e->loc[kZvLocPositionMatrix], count, GL_FALSE, &palette[0][0]);
  zvGL.uniformMatrix3fv(e->loc[kZvLocNormalMatrix], count, GL_FALSE, &normal[0][0]);
}

// Only stores the value; a slot out of range is ignored. It reaches GL when zvBindMaterialShader
// binds a different variant or when zvUploadUserUniforms is called, so a change between draws of
// one variant needs that call.
void zvSetUserUniform(int32_t n, float x, float y, float z, float w) {
  if (n < 0 || n >= kZvUserUniformSlots) return;
  float* v = gZvShaders.userUniforms[n];
  v[0] = x;
  v[1] = y;
  v[2] = z;
  v[3] = w;
}

void zvUploadUserUniforms() {
  if (gZvShaders.bound) UploadUserUniformsTo(gZvShaders.bound);
}

// Colours by variant without changing the bound program. The key is worked out again from the mesh
// named in ctx, with mode bits 12 to 14 cleared; black means the variant is not built or there is
// no object.
void zvSetDebugColorByShaderKey(const zvDrawContext* ctx) {
  if (gZvShaders.built > 0 && ctx->object) {
    const zvObject* o = ctx->object;
    const zvVertexListEntry* list = nullptr;
    // Indices are checked at each level; one out of range leaves list null and the profile is made
    // without a vertex list.
    if (ctx->meshSet >= 0 && ctx->meshSet < o->meshSetCount) {
      const zvMeshSet& set = o->meshSets[ctx->meshSet];
      if (ctx->mesh >= 0 && ctx->mesh < set.meshCount) {
        int32_t v = set.meshes[ctx->mesh].vertexList;
        if (v >= 0 && v < o->vertexListCount) list = &o->vertexLists[v];
      }
    }
    zvShaderProfile profile;
    zvMakeShaderProfile(&profile, ctx->materialEntry, list, ctx->mode & ~0x7000u, ctx->options);
    zvShaderKey key;
    zvCalcShaderKey(&key, &profile);
    if (zvFindBuiltShader(&key) >= 0) {
      zvSetDebugColorByIndexList(key.w, 4);
      return;
    }
  }
  zvGL.color4f(0.0f, 0.0f, 0.0f, 1.0f);
}

// On a miss this goes straight to fixed function, whereas zvSelectUnlitShader tries the default
// shader first.
void zvSelectBaseTextureShader() {
  if (gZvShaders.built <= 0 || !BindKey(gZvShaders.baseTextureKey)) {
    FixedFunction();
    return;
  }
  UploadBaseTexture(gZvShaders.bound, true);
}

void zvSelectUnlitShader(int32_t textured) {
  if (gZvShaders.built <= 0) {
    FixedFunction();
    return;
  }
  if (!BindKey(textured ? gZvShaders.baseTextureKey : gZvShaders.defaultKey)) {
    zvSelectDefaultShader();
    return;
  }
  UploadBaseTexture(gZvShaders.bound, textured != 0);
}

// Finds only variants registered with the same three arguments, through zvRegisterSimpleShader or
// the standard set, and built since.
void zvSelectPrimitiveShader(int32_t lighting, int32_t textured, int32_t mode) {
  if (gZvShaders.built <= 0) {
    FixedFunction();
    return;
  }
  zvShaderProfile p;
  SimpleProfile(&p, lighting, textured, mode);
  zvShaderKey key;
  if (!BindKey(*zvCalcShaderKey(&key, &p))) {
    zvSelectDefaultShader();
    return;
  }
  // Covers the parts SimpleProfile can switch on; user uniforms are not sent here and need
  // zvUploadUserUniforms.
  if (lighting) UploadLights(gZvShaders.bound);
  if (textured) UploadBaseTexture(gZvShaders.bound, true);
}

// The two profiles it can make equal standard rows 0 and 1, whose keys zvSelectUnlitShader binds.
void zvRegisterUnlitShader(int32_t textured) {
  zvShaderProfile p;
  SimpleProfile(&p, 0, textured, 0);
  RegisterProfile(&p);
}

// Makes its profile just as zvSelectPrimitiveShader does, so equal arguments lead to the same key.
// Call it before the build, or the select call falls back to the default shader.
void zvRegisterSimpleShader(int32_t lighting, int32_t textured, int32_t mode) {
  zvShaderProfile p;
  SimpleProfile(&p, lighting, textured, mode);
  RegisterProfile(&p);
}
