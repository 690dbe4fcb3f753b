// Per-mesh material set-up: a mesh's material turned into GL state (render
// flags, colours, blend state, texture units, shadow maps, user samplers),
// then the shader variant. What was applied last is remembered within one
// object draw, so the same material again makes no GL call.
#pragma once
#include <cstdint>

#include "renderlib/gl/zv_draw_context.h"
#include "renderlib/gl/zv_shader_table.h"
#include "renderlib/scene/zv_object.h"

// Render-flag bits of a material.
enum : uint32_t {
  kZvRenderNoCull = 0x1,
  kZvRenderUnlit = 0x2,
  kZvRenderNoFog = 0x4,
  kZvRenderTwoSided = 0x8,
  kZvRenderTwoSidedColors = 0x10,  // kind 1: separate front and back colour blocks
  kZvRenderNoDepthWrite = 0x100,
  kZvRenderNoRed = 0x200,          // .. 0x1000 alpha
};

// Draw-mode bits of the material set-up (with those of the shader profile).
enum : uint32_t {
  kZvModeCullMask = 0x60,
  kZvModeCullNone = 0x20,
  kZvModeCullFront = 0x40,
  kZvModeCullBack = 0x60,
  kZvModeDiffuseOverride = 0x100000,
  kZvModeAmbientOverride = 0x200000,
  kZvModeSpecularOverride = 0x400000,
  kZvModeAlphaOverride = 0x800000,
  kZvModeTexGenMatrix = 0x1000000,
  kZvModeBlendOverride = 0x2000000,
  kZvModeLodBiasOverride = 0x4000000,
  kZvModeOffsetOverride = 0x10000000,
  kZvModeShadowMaps = 0x60000000,
  kZvModeNoColorWrites = 0x80000000,
};

enum : uint32_t {
  kZvOptNoAlphaTest = 0x1,
};

// Returns 1; the default material hook.
int32_t zvSetUpMeshMaterial(zvDrawContext* ctx);
// Forgets the remembered render flags, colour block, blend state and
// shader key.
void zvResetMaterialState();
void zvApplyRenderFlags(zvDrawContext* ctx, uint32_t flags);
void zvApplyMaterialColors(uint32_t face, zvDrawContext* ctx, const zvColorBlock* block);
void zvApplyBlendState(zvDrawContext* ctx, const zvBlendState* state);
void zvApplyTexturesKind1(zvDrawContext* ctx, const zvTexEntry1* records, int32_t count);
void zvApplyTextures(zvDrawContext* ctx, const zvTexEntry2* records, int32_t count);
void zvApplyTexEntryKind1(uint32_t unit, zvDrawContext* ctx, const zvTexEntry1* record);
void zvApplyTexEntry(uint32_t unit, zvDrawContext* ctx, const zvTexEntry2* record);
// Binds projection slot on unit with its matrix as the unit's texture matrix.
void zvBindTexProjection(uint32_t unit, uint32_t ignored, int32_t slot);
