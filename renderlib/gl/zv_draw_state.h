// Library-wide draw-state overrides that draws ask for with draw-mode bits:
// colours, alpha, texture generation, blend mode, texture offsets and LOD
// biases, user sampler textures, and the texture-projection slots (the
// shadow maps) with the dual-paraboloid matrix (kept in zvProjection).
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

// Override modes; any other value leaves the material's value.
enum : int32_t {
  kZvOverrideReplace = 1,
  kZvOverrideAdd = 2,
  kZvOverrideMultiply = 3,
};

enum {
  kZvTexUnitOverrides = 8,
  kZvTexRoles = 20,
  kZvUserSamplers = 6,
  kZvTexRoleDualParaboloid = 19,  // zvTexRoleIndex of the dual-paraboloid map
};

struct zvColorOverride {
  int32_t mode;
  float rgb[3];
};

struct zvOffsetOverride {
  int32_t mode;
  float u, v;
};

struct zvBiasOverride {
  int32_t mode;
  float bias;
};

struct zvDrawOverrides {
  zvColorOverride diffuse, ambient, specular;  // mode bits 20, 21, 22
  int32_t alphaMode;                           // bit 23
  float alpha;
  int32_t texGenMode;                          // bit 24; 1 at start
  zvMatrix texGen;                             // identity at start
  int32_t blendMode;                           // bit 25: 0 alpha, 1 additive, 2 reverse-subtractive
  zvOffsetOverride unitOffset[kZvTexUnitOverrides];  // bit 28
  zvOffsetOverride roleOffset[kZvTexRoles];          // bit 28, kind-2 materials
  zvBiasOverride roleBias[kZvTexRoles];              // bit 26, kind-2 materials
  uint32_t userSampler[kZvUserSamplers];  // 0-1 2D, 2-3 3D, 4-5 cube map
};

extern zvDrawOverrides zvOverrides;

void zvSetDiffuseOverride(int32_t mode, float r, float g, float b);
void zvSetAmbientOverride(int32_t mode, float r, float g, float b);
void zvSetSpecularOverride(int32_t mode, float r, float g, float b);
void zvSetAlphaOverride(int32_t mode, float value);
void zvSetTexGenMatrix(int32_t mode, const zvMatrix* m);
void zvSetBlendMode(int32_t mode);
// Out-of-range units, roles and slots are ignored.
void zvSetTexUnitOffsetOverride(int32_t unit, int32_t mode, float u, float v);
void zvSetTexRoleOffsetOverride(int32_t role, int32_t mode, float u, float v);
void zvSetTexLodBiasOverride(int32_t role, int32_t mode, float bias);
void zvSetTexProjection(int32_t slot, uint32_t texture, const zvMatrix* m, float r, float g, float b);
// Keeps the upper-left 3x3 of m.
void zvSetDualParaboloidMatrix(const zvMatrix* m);
void zvSetUserSamplerTexture(int32_t slot, uint32_t texture);

// value combined with the override by its mode (replace, add, multiply), or
// value itself for any other mode.
float zvApplyOverride(int32_t mode, float value, float over);
