// Render initialisation: the off-screen render target, the two shadow maps,
// the default projection, fonts and the credit sheet, the shader table and
// its builds; and the GL state setters every drawer starts from.
#pragma once
#include <cstdint>

#include "renderlib/gl/zv_texlist.h"
#include "renderlib/scene/zv_types.h"

constexpr int32_t kRenderTargetSize = 2048;
// The part of the target the viewport rows use (the rows reach x 1664 and
// y 1536), with the filter's one-texel border, in whole 64-pixel tiles. The
// depth texture is this size, so the framebuffer, its clears and its
// rasterisation stop there; the colour texture keeps the full size its
// texture coordinates count in.
constexpr int32_t kRenderTargetUsedWidth = 1728;
constexpr int32_t kRenderTargetUsedHeight = 1600;
constexpr int32_t kShadowMapSize = 1024;
constexpr int kFontCount = 10;

// One framebuffer with a 2048 x 2048 colour texture and a depth texture of
// the used part; and one of the same colour texture alone, to draw into
// while the depth texture is read.
struct RenderTarget {
  uint32_t framebuffer;
  uint32_t colour;
  uint32_t depth;
  uint32_t status;  // glCheckFramebufferStatus at creation
  uint32_t colour_only;
};

struct ShadowMap {
  int32_t width, height;
  uint32_t texture;
  zvMatrix textureMatrix;    // identity until the shadow pass sets it
  zvMatrix lightProjection;  // orthographic, x and y -30 to 30, depth 0.1 to 1000
};

// Everything, once, after the library has started on the GL context. An
// incomplete render target is logged ("RenderInit: ..."); a shader build
// failure ends the program (ExitOnShaderFailure).
void RenderInit();
const RenderTarget* GetRenderTarget();
const ShadowMap* GetShadowMap(int n);  // 0 or 1, else null
const zvMatrix* GetIdentityModelView();

// GL texture of a font size class (0 to 9; 0 when missing or out of range),
// of the credit sheet, and the effect texture word after the fonts (always 0).
uint32_t GetFontTexture(int size_class);
uint32_t GetCreditTexture();
uint32_t GetEffectTexture();
// The program that draws a texture's texels as they are (the colour, the
// blend and the rest of the state are the caller's): the same pixels as the
// fixed function's modulate by opaque white, at less cost on a software GL.
// 0 when it did not build (RenderInit logs it); the fixed function then.
uint32_t GetTexelCopyProgram();
// The program that draws a texture's texels times its uniform `colour`
// (location in *colour_location): the fixed function's modulate by that
// colour as a vertex colour, at less cost. 0 when it did not build.
uint32_t GetTexelTintProgram(int32_t* colour_location);
// The program that fills with one colour, its uniform `colour` (location in
// *colour_location): the pixels of the fixed function's fill in that colour
// as a vertex colour, at less cost. 0 when it did not build (RenderInit
// logs it).
uint32_t GetFlatColourProgram(int32_t* colour_location);
// The program that lays the depth of field's five reduced layers in one
// pass: texture unit 0 the scratch copy holding the scene and the reduced
// scene at their own coordinates, unit 1 the target's depth texture, the
// five layer depths written far to near in the depth texels from its
// uniform `marks` (location in *marks_location) along x. Drawn at full
// strength into the colour-only framebuffer, it gives the pixels of the five
// depth-tested blits at alpha 0.2 on llvmpipe; 0 on other GLs and when it
// did not build (RenderInit logs that): the five blits then.
uint32_t GetLayeredDepthProgram(int32_t* marks_location);

// The default GL state, then `matrix` loaded as model-view.
void SetDefaultGLState(const zvMatrix* matrix);
// Every texture unit off; then the list's textures bound to units 0, 1, ...
// (null: none).
void ResetTextureUnits(const zvTexList* list);
// State for 2D drawing in 640 x 480 pixels with y downward and z as the
// window depth; the matrix mode is left on the texture matrix.
void Begin2D();
// One quad over the whole 640 x 480 of the current viewport, at depth z,
// in the current colour.
void DrawScreenQuad(float z);

// Shader table and builds. Build results are 1 or -1; a failed build has
// printed its log on standard error.
int BuildShaderPrograms();
void ResetShaderTable();
// Frees the table's memory; its programs must have been deleted and its
// variants dropped first (zvDeleteShaderPrograms, zvResetShaderVariants).
void ReleaseShaderTable();
int RegisterModelShaders(uint32_t model_row);
int RegisterSceneShaders(uint32_t scene);
// Ends the program after a failed shader build (exit status 1): the game
// must not go on without its programs.
void ExitOnShaderFailure(const char* who);

void BeginEffectDraw();
void EndEffectDraw();
void EndFrameHook();
// The render hook handle RenderInit creates (freed at shutdown).
extern void* gRenderHook;
