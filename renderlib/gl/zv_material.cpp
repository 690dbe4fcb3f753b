/*
 * Turns a mesh's material into fixed-function GL state, then binds its shader. zvSetUpMeshMaterial
 * drives this: it compares the material's render flags, colour block and blend block with g_last,
 * applies those that differ, passes the texture records to ApplyRecords and ends with
 * zvBindMaterialShader. ApplyRecords gives consecutive units to the records that pass the mode's
 * mask; shadow maps and user samplers take the next free units, and units left on by an earlier
 * material are switched off. Draw-mode bits in the context let values in zvOverrides modify or
 * replace the material's own.
 */
#include "renderlib/gl/zv_material.h"

#include <cstring>

#include "renderlib/gl/zv_debug_color.h"
#include "renderlib/gl/zv_draw_state.h"
#include "renderlib/gl/zv_shader_select.h"
#include "renderlib/gl/zv_shader_table.h"
#include "renderlib/gl/zv_fog.h"
#include "renderlib/gl/zv_mesh.h"
#include "renderlib/gl/zv_texlist.h"
#include "renderlib/gl/zv_view.h"
#include "renderlib/scene/zv_gl.h"
#include "renderlib/scene/zv_math.h"
#include "render/scene_fence.h"

namespace {

// Means that no render flags are remembered. A material's flags would need all 32 bits set to
// compare equal and be skipped.
constexpr uint32_t kNoFlags = 0xFFFFFFFFu;

// Colour and blend blocks are remembered by address, not by content, so a block changed in place
// is not applied again until a reset or until another block has been applied in between.
struct Remembered {
  uint32_t renderFlags;
  const zvColorBlock* color;
  const zvBlendState* blend;
  // Texture units this library last switched on, so that fixed-function
  // drawing does not keep a previous material's units.
  uint32_t textureUnitsOn;
};

Remembered g_last = {kNoFlags, nullptr, nullptr, 0};

// t maps to 1 - t.
const float kFlip[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};

// The position in this table is the role index used for zvOverrides.roleOffset and roleBias, so
// the order must match those arrays. The listed values cover each bit of 0xFFFFF once.
const uint32_t kRoleBits[kZvTexRoles] = {0x1,    0x2,    0x4,    0x80,    0x100,   0x8,    0x200,
                                         0x800,  0x10,   0x20,   0x40,    0x1000,  0x2000, 0x4000,
                                         0x8000, 0x10000, 0x20000, 0x40000, 0x80000, 0x400};

// Bits above the low twenty are dropped and the rest must equal one table value: 0x40000080 gives
// index 3, while 0x3, with two role bits set, gives -1.
int32_t RoleIndexOf(uint32_t roleWord) {
  uint32_t role = roleWord & 0xFFFFF;
  for (int32_t i = 0; i < kZvTexRoles; i++)
    if (role == kRoleBits[i]) return i;
  return -1;
}

// Column-major, so the offset sits in the last column. It multiplies onto the current matrix, so
// the texture matrix must be selected; of several such calls, the last one acts on the coordinate
// first.
void Translate(float u, float v) {
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, u, v, 0, 1};
  zvGL.multMatrixf(m);
}

void Scale(float u, float v) {
  const float m[16] = {u, 0, 0, 0, 0, v, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  zvGL.multMatrixf(m);
}

void Enable(GLenum cap, bool on) {
  if (on)
    zvGL.enable(cap);
  else
    zvGL.disable(cap);
}

// offU and offV are the record's own offset. With a record offset of 0.25 and an override of 0.5,
// replace moves by 0.5, add by 0.75 and multiply by 0.125.
void OffsetByOverride(const zvOffsetOverride& o, float offU, float offV) {
  switch (o.mode) {
    case kZvOverrideReplace: Translate(o.u, o.v); break;
    case kZvOverrideAdd: Translate(o.u + offU, o.v + offV); break;
    case kZvOverrideMultiply: Translate(o.u * offU, o.v * offV); break;
    default: break;
  }
}

// Lets callers fall back to another offset, since OffsetByOverride does nothing for other modes.
// The range test needs replace to stay the lowest and multiply the highest of the three codes.
bool IsOverrideMode(int32_t mode) { return mode >= kZvOverrideReplace && mode <= kZvOverrideMultiply; }

// Wrapping, border colour, filter block and level block of a record.
void Sampling(uint32_t wrapS, uint32_t wrapT, const float* border, const zvTexFilter* filter, const zvTexLod* lod,
              bool alwaysBias, float biasOverride, int32_t biasMode) {
  zvGL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
  zvGL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
  if (border) zvGL.texParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  if (filter) {
    zvGL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter->magFilter);
    zvGL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter->minFilter);
    zvGL.texParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, filter->maxAnisotropy);
  }
  if (lod) {
    zvGL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(lod->baseLevel));
    // 1000 is GL's default maximum level, so it is taken as no limit and no call is made.
    if (lod->maxLevel != 1000) zvGL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(lod->maxLevel));
    zvGL.texParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, lod->minLod);
    zvGL.texParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, lod->maxLod);
  }
  // This bias belongs to the texture unit, not to the texture object. With alwaysBias it is
  // written even without a level block, so that a bias left on the unit by an earlier record is
  // overwritten.
  if (lod || alwaysBias) {
    float bias = lod ? lod->lodBias : 0.0f;
    if (alwaysBias) bias = zvApplyOverride(biasMode, bias, biasOverride);
    zvGL.texEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, bias);
  }
}

// A record without its own GL name uses index in the current texture list. The enable and the
// matrix calls act on the active unit, so they rely on the bind having selected it. The texture
// matrix is left selected and at identity, ready for the caller's Translate and Scale.
void BindRecordTexture(uint32_t unit, const uint32_t* glName, uint32_t index) {
  if (glName)
    zvBindTexture(unit, glName);
  else
    zvBindCurrentTexListEntry(unit, static_cast<int32_t>(index));
  zvGL.enable(GL_TEXTURE_2D);
  zvGL.matrixMode(GL_TEXTURE);
  zvGL.loadIdentity();
}

// Units at and above `used` that an earlier material switched on.
void SwitchOffUnits(uint32_t used) {
  uint32_t units = static_cast<uint32_t>(zvView.caps.textureUnits);
  // Stops at 32 because textureUnitsOn holds one bit per unit and a larger shift would be
  // undefined.
  for (uint32_t u = used; u < 32 && u < units; u++)
    if (g_last.textureUnitsOn & (1u << u)) {
      zvGL.activeTexture(GL_TEXTURE0 + u);
      zvGL.disable(GL_TEXTURE_2D);
      g_last.textureUnitsOn &= ~(1u << u);
    }
  zvGL.activeTexture(GL_TEXTURE0);
}

// Units from 32 up are not tracked, so SwitchOffUnits leaves them alone.
void MarkUnit(uint32_t unit) {
  if (unit < 32) g_last.textureUnitsOn |= 1u << unit;
}

// Shadow maps, then user samplers, on the units after the material's.
void BindExtraUnits(zvDrawContext* ctx, uint32_t unit) {
  uint32_t units = static_cast<uint32_t>(zvView.caps.textureUnits);
  uint32_t shadows = ctx->mode & kZvModeShadowMaps;
  // One bit alone asks for one map, the other for two; both bits together bind none.
  int32_t slots = shadows == 0x20000000 ? 1 : shadows == 0x40000000 ? 2 : 0;
  for (int32_t s = 0; s < slots && unit < units; s++) zvBindTexProjection(unit++, 0, s);
  const GLenum targets[kZvUserSamplers] = {GL_TEXTURE_2D,       GL_TEXTURE_2D,       GL_TEXTURE_3D,
                                           GL_TEXTURE_3D,       GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP};
  // Samplers are packed, so the unit is not fixed by the index. With two material textures, two
  // shadow maps and option bits 26 and 28 set, the shadows take units 2 and 3, sampler 0 takes
  // unit 4 and sampler 2 takes unit 5.
  for (int32_t i = 0; i < kZvUserSamplers && unit < units; i++) {
    if (!(ctx->options & (1u << (26 + i)))) continue;
    zvGL.activeTexture(GL_TEXTURE0 + unit++);
    zvGL.bindTexture(targets[i], zvOverrides.userSampler[i]);
  }
  SwitchOffUnits(unit);
}

// Kind-1 coordinates by the first word: plain sets switch generation off;
// generated ones sphere-map, or eye-linear under the texture-generation
// matrix.
void Coordinates(uint32_t flags, uint32_t mode) {
  // The masked bits must match exactly; a mixture such as 0x101 leaves the unit's generation state
  // as it was.
  uint32_t kind = flags & 0xF01;
  if (kind == 0x100 || kind == 0x200 || kind == 0x400 || kind == 0x800) {
    const GLenum gens[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
    for (GLenum g : gens) zvGL.disable(g);
    return;
  }
  if (kind != 0x001) return;
  zvGL.enable(GL_TEXTURE_GEN_S);
  zvGL.enable(GL_TEXTURE_GEN_T);
  zvGL.disable(GL_TEXTURE_GEN_R);
  if ((mode & kZvModeTexGenMatrix) && zvOverrides.texGenMode == 0) {
    const float* m = zvOverrides.texGen.m;
    // The matrix is column-major, so these are its first two rows: s becomes m[0]*x + m[4]*y +
    // m[8]*z + m[12]*w in eye space. The q plane yields the eye-space w.
    const float s[4] = {m[0], m[4], m[8], m[12]}, t[4] = {m[1], m[5], m[9], m[13]}, q[4] = {0, 0, 0, 1};
    zvGL.matrixMode(GL_MODELVIEW);
    zvGL.pushMatrix();
    // GL transforms an eye plane by the inverse of the model-view matrix current when the plane is
    // set. Identity keeps the planes in eye space; otherwise the object's transform would be mixed
    // in.
    zvGL.loadIdentity();
    zvGL.texGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    zvGL.texGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    zvGL.texGeni(GL_Q, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    zvGL.texGenfv(GL_S, GL_EYE_PLANE, s);
    zvGL.texGenfv(GL_T, GL_EYE_PLANE, t);
    zvGL.texGenfv(GL_Q, GL_EYE_PLANE, q);
    zvGL.enable(GL_TEXTURE_GEN_Q);
    zvGL.popMatrix();
    // The callers go on working on the texture matrix, so it is selected again.
    zvGL.matrixMode(GL_TEXTURE);
    return;
  }
  zvGL.texGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  zvGL.texGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  zvGL.disable(GL_TEXTURE_GEN_Q);
  // Multiplied before the flip, so the generated coordinate is flipped first and then goes through
  // this matrix.
  if (mode & kZvModeTexGenMatrix) zvGL.multMatrixf(zvOverrides.texGen.m);
  zvGL.multMatrixf(kFlip);
}

// A cull choice in the mode wins over the material's flags. Without one, back faces are culled
// unless the flags carry kZvRenderNoCull.
void CullFromMode(uint32_t mode, uint32_t flags) {
  switch (mode & kZvModeCullMask) {
    case kZvModeCullFront:
      zvGL.enable(GL_CULL_FACE);
      zvGL.cullFace(GL_FRONT);
      break;
    case kZvModeCullNone: zvGL.disable(GL_CULL_FACE); break;
    case kZvModeCullBack:
      zvGL.enable(GL_CULL_FACE);
      zvGL.cullFace(GL_BACK);
      break;
    default:
      if (flags & kZvRenderNoCull) {
        zvGL.disable(GL_CULL_FACE);
      } else {
        zvGL.enable(GL_CULL_FACE);
        zvGL.cullFace(GL_BACK);
      }
      break;
  }
}

int32_t MaterialTexCount(const zvMaterial* m) {
  switch (zvMaterialKindOf(m->kind)) {
    case 1: return m->kind1->texCount;
    case 2: return m->kind2->texCount;
    default: return 0;
  }
}

// Other kinds report no flags, so DebugMaterial culls back faces for them unless the mode chooses
// otherwise.
uint32_t MaterialRenderFlags(const zvMaterial* m) {
  switch (zvMaterialKindOf(m->kind)) {
    case 1: return m->kind1->renderFlags;
    case 2: return m->kind2->renderFlags;
    default: return 0;
  }
}

void DebugMaterial(zvDrawContext* ctx) {
  zvDisableUpperTexCoordArrays();
  zvSetDebugDrawState();
  // Line drawing needs neither culling nor a debug colour from here, so both stay as
  // zvSetDebugDrawState left them.
  if (ctx->mode & (kZvModeNormalLines | kZvModeTangentLines)) return;
  CullFromMode(ctx->mode, MaterialRenderFlags(ctx->materialEntry));
  switch ((ctx->mode >> 12) & 7) {
    case 1: zvApplyDebugFlatColor(); break;
    case 2: zvSetDebugColorFromTable(MaterialTexCount(ctx->materialEntry)); break;
    case 4: zvSetDebugColorByMesh(ctx->mesh, ctx->meshSet); break;
    case 5: zvSetDebugColorByMaterialIndex(ctx->material); break;
    case 6: zvSetDebugColorBySkinKind(ctx->vertexListEntry); break;
    case 7: zvSetDebugColorByShaderKey(ctx); break;
    default: break;
  }
}

// Takes the coordinate arrays of client units 1 to 3 out of use and makes client unit 0 active
// again, then switches off all the units that g_last records as on.
void NoTextures() {
  for (uint32_t u = 1; u < 4; u++) {
    zvGL.clientActiveTexture(GL_TEXTURE0 + u);
    zvGL.disableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  zvGL.clientActiveTexture(GL_TEXTURE0);
  SwitchOffUnits(0);
}

template <class Record, class Apply>
void ApplyRecords(zvDrawContext* ctx, const Record* records, int32_t count, uint32_t (*firstWord)(const Record&),
                  Apply apply) {
  // A record is used if its word shares a bit with this mask. Skipped records take no unit: if the
  // second of three is filtered out, the third goes to unit 1.
  uint32_t mask = zvGetTextureTypeMask(ctx->mode, ctx->options);
  uint32_t units = static_cast<uint32_t>(zvView.caps.textureUnits);
  uint32_t unit = 0;
  for (int32_t i = 0; i < count; i++) {
    if (!(firstWord(records[i]) & mask)) continue;
    if (unit >= units) {
      // Every unit is taken: no shadow maps or samplers follow.
      zvGL.matrixMode(GL_MODELVIEW);
      return;
    }
    apply(unit, ctx, &records[i]);
    MarkUnit(unit);
    unit++;
  }
  BindExtraUnits(ctx, unit);
  // Applying records leaves the texture matrix selected; later matrix calls expect model-view.
  zvGL.matrixMode(GL_MODELVIEW);
}

uint32_t Kind1Word(const zvTexEntry1& r) { return r.coordFlags; }
uint32_t Kind2Word(const zvTexEntry2& r) { return r.role; }

}  // namespace

// textureUnitsOn is kept on purpose: those units are still enabled in GL, and clearing the record
// would leave them on with nothing to switch them off.
void zvResetMaterialState() {
  g_last.renderFlags = kNoFlags;
  g_last.color = nullptr;
  g_last.blend = nullptr;
  memset(&gZvShaders.rememberedKey, 0xFF, sizeof gZvShaders.rememberedKey);
}

void zvApplyRenderFlags(zvDrawContext* ctx, uint32_t flags) {
  CullFromMode(ctx->mode, flags);
  // Separate colours for the two faces need two-sided lighting as well, so either flag turns it
  // on.
  bool twoSided = (flags & (kZvRenderTwoSided | kZvRenderTwoSidedColors)) != 0;
  zvGL.lightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSided ? 1 : 0);
  Enable(GL_VERTEX_PROGRAM_TWO_SIDE, twoSided);
  Enable(GL_LIGHTING, !(ctx->mode & kZvModeUnlit) && !(flags & kZvRenderUnlit));
  zvApplyFog(zvFog.on && !(flags & kZvRenderNoFog));
  // Set from the bit every time: a material without it writes depth again.
  zvGL.depthMask((flags & kZvRenderNoDepthWrite) ? GL_FALSE : GL_TRUE);
  if (ctx->mode & kZvModeNoColorWrites) {
    zvGL.colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  } else {
    // The flag bits forbid writing, hence the negation: flags 0x1200 hold back red and alpha while
    // green and blue are written.
    zvGL.colorMask(!(flags & 0x200), !(flags & 0x400), !(flags & 0x800), !(flags & 0x1000));
  }
  g_last.renderFlags = flags;
}

// Sets the colours for one face or both and remembers block as the last applied. A caller that
// sets the two faces separately must put the front block back into g_last.
void zvApplyMaterialColors(uint32_t face, zvDrawContext* ctx, const zvColorBlock* block) {
  const uint32_t mode = ctx->mode;
  if (block->flags & 1) {
    // The mode is chosen before enabling, because enabling at once makes the tracked parameters
    // follow the current colour. While tracking is on, materialfv calls below for those parameters
    // have no effect.
    zvGL.colorMaterial(face, block->colorMaterialMode);
    zvGL.enable(GL_COLOR_MATERIAL);
  } else {
    zvGL.disable(GL_COLOR_MATERIAL);
  }
  zvGL.color4f(1, 1, 1, 1);
  zvGL.secondaryColor3f(1, 1, 1);

  float ambient[4];
  memcpy(ambient, block->ambient, sizeof ambient);
  if (mode & kZvModeAmbientOverride) {
    const zvColorOverride& o = zvOverrides.ambient;
    for (int i = 0; i < 3; i++) ambient[i] = zvApplyOverride(o.mode, ambient[i], o.rgb[i]);
    // A replaced colour becomes opaque; the other modes keep the block's alpha.
    if (o.mode == kZvOverrideReplace) ambient[3] = 1.0f;
  }
  zvGL.materialfv(face, GL_AMBIENT, ambient);

  float diffuse[4];
  memcpy(diffuse, block->diffuse, sizeof diffuse);
  if (mode & kZvModeDiffuseOverride)
    for (int i = 0; i < 3; i++) diffuse[i] = zvApplyOverride(zvOverrides.diffuse.mode, diffuse[i], zvOverrides.diffuse.rgb[i]);
  // Diffuse alpha has its own mode bit and value, so replacing the diffuse RGB leaves the
  // material's transparency alone.
  if (mode & kZvModeAlphaOverride) diffuse[3] = zvApplyOverride(zvOverrides.alphaMode, diffuse[3], zvOverrides.alpha);
  zvGL.materialfv(face, GL_DIFFUSE, diffuse);

  float specular[4] = {0, 0, 0, 1};
  if (!(mode & kZvModeNoSpecular)) {
    // The level is applied before the override: specular 0.8 at level 0.5 reaches the override as
    // 0.4. Without flag 2 the stored level is ignored.
    float level = (block->flags & 2) ? block->specularLevel : 1.0f;
    for (int i = 0; i < 3; i++) specular[i] = block->specular[i] * level;
    specular[3] = block->specularAlpha;
    if (mode & kZvModeSpecularOverride) {
      const zvColorOverride& o = zvOverrides.specular;
      for (int i = 0; i < 3; i++) specular[i] = zvApplyOverride(o.mode, specular[i], o.rgb[i]);
      if (o.mode == kZvOverrideReplace) specular[3] = 1.0f;
    }
  }
  zvGL.materialfv(face, GL_SPECULAR, specular);
  float limit = zvView.caps.maxShininess;
  // GL rejects a shininess above its limit and would keep the previous material's value, so larger
  // values are cut to the limit.
  zvGL.materialf(face, GL_SHININESS, block->shininess < limit ? block->shininess : limit);
  zvGL.materialfv(face, GL_EMISSION, block->emission);
  g_last.color = block;
}

// The mode's override replaces just the blending part; logic op, alpha test and depth test still
// come from state, which must therefore not be null even then.
void zvApplyBlendState(zvDrawContext* ctx, const zvBlendState* state) {
  if (ctx->mode & kZvModeBlendOverride) {
    zvGL.enable(GL_BLEND);
    switch (zvOverrides.blendMode) {
      case 0:
        zvGL.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        zvGL.blendEquation(GL_FUNC_ADD);
        break;
      case 1:
        zvGL.blendFunc(GL_SRC_ALPHA, GL_ONE);
        zvGL.blendEquation(GL_FUNC_ADD);
        break;
      // Subtracts the source from what is drawn: destination 0.9, source 0.4 and alpha 0.5 give
      // 0.9 - 0.2 = 0.7.
      case 2:
        zvGL.blendFunc(GL_SRC_ALPHA, GL_ONE);
        zvGL.blendEquation(GL_FUNC_REVERSE_SUBTRACT);
        break;
      // Blending stays on with the function and equation that were set last.
      default: break;
    }
  } else if (state->flags & 1) {
    zvGL.enable(GL_BLEND);
    if (state->flags & 2)
      zvGL.blendFuncSeparate(state->srcFactor, state->dstFactor, state->srcAlphaFactor, state->dstAlphaFactor);
    else
      zvGL.blendFunc(state->srcFactor, state->dstFactor);
    zvGL.blendColor(state->color[0], state->color[1], state->color[2], state->color[3]);
    zvGL.blendEquation(state->equation);
  } else {
    zvGL.disable(GL_BLEND);
  }
  if (state->flags & 4) {
    zvGL.enable(GL_COLOR_LOGIC_OP);
    zvGL.logicOp(state->logicOp);
  } else {
    zvGL.disable(GL_COLOR_LOGIC_OP);
  }
  if (!(ctx->options & kZvOptNoAlphaTest) && (state->flags & 8)) {
    zvGL.enable(GL_ALPHA_TEST);
    zvGL.alphaFunc(state->alphaFunc, state->alphaRef);
  } else {
    zvGL.disable(GL_ALPHA_TEST);
  }
  if (state->flags & 16) {
    zvGL.enable(GL_DEPTH_TEST);
    zvGL.depthFunc(state->depthFunc);
  } else {
    // With the depth test off GL writes no depth either, whatever depthMask says.
    zvGL.disable(GL_DEPTH_TEST);
  }
  g_last.blend = state;
}

void zvApplyTexEntryKind1(uint32_t unit, zvDrawContext* ctx, const zvTexEntry1* r) {
  const uint32_t mode = ctx->mode;
  BindRecordTexture(unit, r->glName, r->texture);
  bool overridden = false;
  // A valid unit override takes the place of the record's offset, and applies even when bit
  // 0x40000000 suppresses that offset.
  if ((mode & kZvModeOffsetOverride) && unit < kZvTexUnitOverrides) {
    const zvOffsetOverride& o = zvOverrides.unitOffset[unit];
    if (IsOverrideMode(o.mode)) {
      OffsetByOverride(o, r->offsetU, r->offsetV);
      overridden = true;
    }
  }
  if (!overridden && !(r->coordFlags & 0x40000000)) Translate(r->offsetU, r->offsetV);
  // Multiplied after the offset, so the coordinate is scaled first: 0.5 with scale 2 and offset
  // 0.25 gives 1.25.
  if (r->coordFlags & 0x10000) Scale(r->scaleU, r->scaleV);
  Coordinates(r->coordFlags, mode);
  zvGL.texEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(r->envMode));
  if (r->combine) {
    // The order must match combine->values, which is read by the same index.
    const GLenum names[14] = {GL_COMBINE_RGB,     GL_SOURCE0_RGB,     GL_OPERAND0_RGB,   GL_SOURCE1_RGB,
                              GL_OPERAND1_RGB,    GL_SOURCE2_RGB,     GL_OPERAND2_RGB,   GL_COMBINE_ALPHA,
                              GL_SOURCE0_ALPHA,   GL_OPERAND0_ALPHA,  GL_SOURCE1_ALPHA,  GL_OPERAND1_ALPHA,
                              GL_SOURCE2_ALPHA,   GL_OPERAND2_ALPHA};
    for (int i = 0; i < 14; i++) zvGL.texEnvi(GL_TEXTURE_ENV, names[i], r->combine->values[i]);
  }
  zvGL.texEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, r->envColor);
  Sampling(r->wrapS, r->wrapT, r->border, r->filter, r->lod, false, 0.0f, 0);
}

void zvApplyTexEntry(uint32_t unit, zvDrawContext* ctx, const zvTexEntry2* r) {
  const uint32_t mode = ctx->mode;
  BindRecordTexture(unit, r->glName, r->texture);
  // The table search is needed for the role-based overrides alone; otherwise -1 stands for no
  // role.
  int32_t role = (mode & (kZvModeLodBiasOverride | kZvModeOffsetOverride)) ? RoleIndexOf(r->role) : -1;
  // This role keeps the identity texture matrix: offset, scale, generation matrix and flip are all
  // skipped.
  bool dualParaboloid = (r->role & 0xFFFFF) == 0x400;
  if (!dualParaboloid) {
    bool applyOwn = !(r->role & 0x40000000);
    // In override mode the role's entry comes first, then the unit's, then the record's own
    // offset. A record with no recognised role gets no offset at all in this mode.
    if (mode & kZvModeOffsetOverride) {
      if (role < 0) {
        applyOwn = false;
      } else if (IsOverrideMode(zvOverrides.roleOffset[role].mode)) {
        OffsetByOverride(zvOverrides.roleOffset[role], r->offsetU, r->offsetV);
        applyOwn = false;
      } else if (unit < kZvTexUnitOverrides && IsOverrideMode(zvOverrides.unitOffset[unit].mode)) {
        OffsetByOverride(zvOverrides.unitOffset[unit], r->offsetU, r->offsetV);
        applyOwn = false;
      }
    }
    if (applyOwn) Translate(r->offsetU, r->offsetV);
    if (r->role & 0x20000000) Scale(r->scaleU, r->scaleV);
    int32_t source = static_cast<int32_t>(r->coordSource);
    // Both of these sources take the generation matrix, but -1 also flips t, and the flip acts on
    // the coordinate before the matrix does.
    if (source == -2 || source == -1) {
      if (mode & kZvModeTexGenMatrix) zvGL.multMatrixf(zvOverrides.texGen.m);
      if (source == -1) zvGL.multMatrixf(kFlip);
    }
  }
  bool biasOverride = (mode & kZvModeLodBiasOverride) && role >= 0;
  Sampling(r->wrapS, r->wrapT, r->border, r->filter, r->lod, true, biasOverride ? zvOverrides.roleBias[role].bias : 0.0f,
           biasOverride ? zvOverrides.roleBias[role].mode : 0);
}

void zvApplyTexturesKind1(zvDrawContext* ctx, const zvTexEntry1* records, int32_t count) {
  ApplyRecords(ctx, records, count, Kind1Word, zvApplyTexEntryKind1);
}

void zvApplyTextures(zvDrawContext* ctx, const zvTexEntry2* records, int32_t count) {
  ApplyRecords(ctx, records, count, Kind2Word, zvApplyTexEntry);
}

// Slots other than 0 and 1 are ignored. On success the texture matrix stays selected, and
// ApplyRecords goes back to model-view afterwards.
void zvBindTexProjection(uint32_t unit, uint32_t, int32_t slot) {
  if (slot < 0 || slot > 1) return;
  const zvTexProjectionSlot& s = zvProjection.slot[slot];
  // The projected maps (the shadows) are copied into each frame.
  SceneFenceBeforeSampling();
  zvBindTexture(unit, &s.texture);
  if (unit >= static_cast<uint32_t>(zvView.caps.textureUnits)) return;
  zvGL.matrixMode(GL_TEXTURE);
  zvGL.loadMatrixf(s.matrix.m);
  // Recorded so that a later material using fewer units switches this one off.
  MarkUnit(unit);
}

int32_t zvSetUpMeshMaterial(zvDrawContext* ctx) {
  const uint32_t mode = ctx->mode;
  // The debug modes bypass the remembered state and the normal shader binding.
  if (mode & 0x7300) {
    DebugMaterial(ctx);
    return 1;
  }
  // At the start of an object, or when setUp is non-zero, GL state may have been changed
  // elsewhere, so nothing remembered is relied on.
  if (ctx->prevMaterial == -1 || ctx->setUp != 0) {
    zvResetMaterialState();
  } else if (ctx->material == ctx->prevMaterial) {
    // With the same material the GL state still holds, but under GPU blending a new vertex list
    // can call for another shader binding.
    if ((ctx->options & kZvOptGpuBlend) && ctx->vertexList != ctx->prevVertexList) zvBindMaterialShader(ctx);
    return 1;
  }
  const zvMaterial* m = ctx->materialEntry;
  int kind = zvMaterialKindOf(m->kind);
  if (kind == 2) {
    const zvMaterialKind2* k = m->kind2;
    if (k->renderFlags != g_last.renderFlags) zvApplyRenderFlags(ctx, k->renderFlags);
    if (k->color != g_last.color) zvApplyMaterialColors(GL_FRONT_AND_BACK, ctx, k->color);
    if (k->blend != g_last.blend) zvApplyBlendState(ctx, k->blend);
    // Textures are not compared with the previous material: whenever this point is reached, they
    // are applied again.
    if (mode & kZvModeNoTextures)
      NoTextures();
    else
      zvApplyTextures(ctx, k->textures, k->texCount);
  } else if (kind == 1) {
    const zvMaterialKind1* k = m->kind1;
    if (k->renderFlags != g_last.renderFlags) zvApplyRenderFlags(ctx, k->renderFlags);
    if (k->color != g_last.color) {
      if ((k->renderFlags & kZvRenderTwoSidedColors) && k->backColor) {
        zvApplyMaterialColors(GL_FRONT, ctx, k->color);
        zvApplyMaterialColors(GL_BACK, ctx, k->backColor);
        // The back-face call left the back block in g_last; the comparison above is against the
        // front block, so without this the next material sharing it would apply its colours again.
        g_last.color = k->color;
      } else {
        zvApplyMaterialColors(GL_FRONT_AND_BACK, ctx, k->color);
      }
    }
    if (k->blend != g_last.blend) zvApplyBlendState(ctx, k->blend);
    if (mode & kZvModeNoTextures)
      NoTextures();
    else
      zvApplyTexturesKind1(ctx, k->textures, k->texCount);
  }
  // Also reached by a material of any other kind, for which no state was set above.
  zvBindMaterialShader(ctx);
  return 1;
}
