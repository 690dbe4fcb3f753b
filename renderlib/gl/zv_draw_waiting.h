// Stand-in: what the draw path needs of the shader selection, declared here
// until it lands.
#pragma once
#include <cstdint>

#include "renderlib/gl/zv_draw_context.h"
#include "renderlib/scene/zv_types.h"

// Shader selection.
void zvBindMaterialShader(zvDrawContext* ctx);
void zvSelectDefaultShader();
void zvSelectBaseTextureShader();
void zvSelectPrimitiveShader(int32_t lighting, int32_t textured, int32_t coordMode);
void zvUploadSkinPalette(const zvMatrix* matrices, const uint16_t* index, int32_t count);
void zvSetDebugColorByShaderKey(zvDrawContext* ctx);
uint32_t zvGetTextureTypeMask(uint32_t mode, uint32_t options);
// Forgets the key of the last material shader bind.
void zvForgetMaterialShader();

