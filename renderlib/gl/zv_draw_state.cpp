/*
 * Stores what callers set to alter later draws: colour, alpha, texture and blend overrides in
 * zvOverrides, shadow and dual-paraboloid projection in zvProjection. The setters only write these
 * records and make no GL call, so a value holds until it is set again. zvApplyOverride is the
 * arithmetic by which a mode combines a value with its override.
 */
#include "renderlib/gl/zv_draw_state.h"

#include <cstring>

#include "renderlib/gl/zv_draw_context.h"
#include "renderlib/scene/zv_math.h"

namespace {

zvDrawOverrides MakeDefaults() {
  zvDrawOverrides o;
  memset(&o, 0, sizeof o);
  o.texGenMode = 1;
  zvMatIdentity(&o.texGen);
  return o;
}

void SetColor(zvColorOverride* o, int32_t mode, float r, float g, float b) {
  o->mode = mode;
  o->rgb[0] = r, o->rgb[1] = g, o->rgb[2] = b;
}

// The projection slots start with identity matrices and no texture.
struct ProjectionDefaults {
  ProjectionDefaults() {
    for (zvTexProjectionSlot& s : zvProjection.slot) zvMatIdentity(&s.matrix);
    // i % 4 == 0 picks entries 0, 4 and 8, the diagonal of the 3x3 matrix.
    for (int i = 0; i < 9; i++) zvProjection.dualParaboloid[i] = (i % 4 == 0) ? 1.0f : 0.0f;
  }
};
ProjectionDefaults g_projectionDefaults;

}  // namespace

zvDrawOverrides zvOverrides = MakeDefaults();

// The result is not clamped. With value 0.5 and over 0.25, replace gives 0.25, add 0.75 and
// multiply 0.125; other modes return 0.5.
float zvApplyOverride(int32_t mode, float value, float over) {
  switch (mode) {
    case kZvOverrideReplace: return over;
    case kZvOverrideAdd: return value + over;
    case kZvOverrideMultiply: return value * over;
    default: return value;
  }
}

void zvSetDiffuseOverride(int32_t mode, float r, float g, float b) { SetColor(&zvOverrides.diffuse, mode, r, g, b); }
void zvSetAmbientOverride(int32_t mode, float r, float g, float b) { SetColor(&zvOverrides.ambient, mode, r, g, b); }
void zvSetSpecularOverride(int32_t mode, float r, float g, float b) {
  SetColor(&zvOverrides.specular, mode, r, g, b);
}
void zvSetAlphaOverride(int32_t mode, float value) {
  zvOverrides.alphaMode = mode;
  zvOverrides.alpha = value;
}
void zvSetTexGenMatrix(int32_t mode, const zvMatrix* m) {
  zvOverrides.texGenMode = mode;
  // The matrix is copied, so m may go away after the call, but it must not be null.
  zvOverrides.texGen = *m;
}
void zvSetBlendMode(int32_t mode) { zvOverrides.blendMode = mode; }

void zvSetTexUnitOffsetOverride(int32_t unit, int32_t mode, float u, float v) {
  // An index out of range is ignored, here and in the slot and role setters below, to keep the
  // write inside its array.
  if (unit < 0 || unit >= kZvTexUnitOverrides) return;
  zvOverrides.unitOffset[unit] = {mode, u, v};
}
void zvSetTexRoleOffsetOverride(int32_t role, int32_t mode, float u, float v) {
  if (role < 0 || role >= kZvTexRoles) return;
  zvOverrides.roleOffset[role] = {mode, u, v};
}
void zvSetTexLodBiasOverride(int32_t role, int32_t mode, float bias) {
  if (role < 0 || role >= kZvTexRoles) return;
  zvOverrides.roleBias[role] = {mode, bias};
}

void zvSetTexProjection(int32_t slot, uint32_t texture, const zvMatrix* m, float r, float g, float b) {
  if (slot < 0 || slot > 1) return;
  zvTexProjectionSlot& s = zvProjection.slot[slot];
  s.texture = texture;
  s.matrix = *m;
  s.shadowColor[0] = r, s.shadowColor[1] = g, s.shadowColor[2] = b;
}

void zvSetDualParaboloidMatrix(const zvMatrix* m) {
  // Drops entries 3, 7, 11 and the whole fourth column, leaving the upper 3x3: entry 3 of the
  // result is m->m[4].
  const int keep[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
  for (int i = 0; i < 9; i++) zvProjection.dualParaboloid[i] = m->m[keep[i]];
}

void zvSetUserSamplerTexture(int32_t slot, uint32_t texture) {
  if (slot < 0 || slot >= kZvUserSamplers) return;
  zvOverrides.userSampler[slot] = texture;
}
