// Choosing and feeding the shader variant of each draw: the table's life
// (initialisation, the standard variants, reset and deletion), the per-mesh
// bind with its uniform uploads, the skin palette, user uniforms and the
// fallback binds of the debug and primitive drawers.
#pragma once
#include <cstdint>

#include "renderlib/gl/zv_draw_context.h"
#include "renderlib/gl/zv_shader_table.h"

enum : int32_t { kZvStandardShaderCount = 6, kZvSkinPaletteMax = 16 };

// Starts a table in the caller's buffer (zvEstimateShaderTableSize(capacity)
// bytes; the caller frees it only after a new table exists or the library has
// stopped): settings copied, nothing registered or built, nothing bound, the
// standard variants registered.
void zvInitShaderTable(const zvShaderSettings* settings, void* buffer, int32_t capacity);
// Registers the six standard variants (those that fit), recording the
// default and base-texture keys.
void zvRegisterStandardShaders();
// Drops the unbuilt variants and registers the standard ones again.
void zvResetShaderVariants();
// Deletes every built variant's GL objects; built := 0, nothing bound, no
// remembered key. Keys and the registered count stay (a reset follows).
void zvDeleteShaderPrograms();

// The per-mesh bind: derives the mesh's variant from the context, binds it
// and uploads what it reads. A key without a built variant binds the default
// variant and forgets the key, so the next mesh searches again; with nothing
// built the mesh draws fixed function.
void zvBindMaterialShader(const zvDrawContext* ctx);
// Binds the all-zero variant, or fixed function without it.
void zvSelectDefaultShader();
// Index of the built variant with this key, or -1.
int32_t zvFindBuiltShader(const zvShaderKey* key);

// Palette matrices matrices[index[i]] and their normal matrices (inverse
// transpose of the upper 3x3; zeros for a singular one) for the bound
// variant; at most 16; nothing without a bound variant.
void zvUploadSkinPalette(const zvMatrix* matrices, const uint16_t* index, int32_t count);

// Slot 0 to 255; others are ignored.
void zvSetUserUniform(int32_t n, float x, float y, float z, float w);
void zvUploadUserUniforms();

// Debug colour from the key of the mesh's variant, black when it has none.
void zvSetDebugColorByShaderKey(const zvDrawContext* ctx);
// The base-texture variant with sampler 0 and alpha 1, or fixed function.
void zvSelectBaseTextureShader();
void zvSelectUnlitShader(int32_t textured);
// One of the standard variants for the primitive drawer (coordinate mode 1:
// generated coordinates), with the light uploads when lit.
void zvSelectPrimitiveShader(int32_t lighting, int32_t textured, int32_t mode);
void zvRegisterUnlitShader(int32_t textured);
void zvRegisterSimpleShader(int32_t lighting, int32_t textured, int32_t mode);
