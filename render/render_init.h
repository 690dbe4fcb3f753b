// Render initialisation, the shader build and the shared GL state setters.
#pragma once
#include <cstdint>

void RenderInit();
// State for 2D drawing in 640 x 480 pixels with y downward.
void Begin2D();
// One quad over the whole 640 x 480 of the current viewport, at depth z,
// in the current colour.
void DrawScreenQuad(float z);
void ResetShaderTable();
int RegisterModelShaders(uint32_t model_row);
int RegisterSceneShaders(uint32_t scene);
void EndFrameHook();
// The render hook handle RenderInit creates (freed at shutdown).
extern void* gRenderHook;
