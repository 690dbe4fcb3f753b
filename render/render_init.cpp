// Creates the GL objects that the drawing code shares and sets the fixed-function state it starts
// from. RenderInit runs first, with a GL context current: it makes the offscreen target, the
// shadow maps, the small region programs, the matrix stack and the fonts, and the getters then
// hand out what it stored in file-level variables. A region program that does not build stays 0
// and its users fall back, while a failure of the main shader programs ends the process. For flat
// drawing, Begin2D builds on SetDefaultGLState and ResetTextureUnits, and DrawScreenQuad relies on
// the projection Begin2D loads.
#define GL_GLEXT_PROTOTYPES 1
#include "render/render_init.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cabinet/meters.h"
#include "framework/frame.h"
#include "render/dds_texture.h"
#include "render/model_manager.h"
#include "render/scene_fence.h"
#include "render/scene_render.h"
#include "render/text_overlay.h"
#include "renderlib/gl/zv_light.h"
#include "renderlib/gl/zv_view.h"
#include "renderlib/scene/zv_math.h"

void* gRenderHook = nullptr;

namespace {

// A full turn is 65536 units: 80 / 360 * 65536 = 14563.6, cut to 14563.
constexpr zvAngle kDefaultFov = 14563;  // 80 degrees
constexpr uint32_t kMatrixStackDepth = 256;

// The position in this list is the size class that GetFontTexture takes, so reordering the names
// changes which font a caller gets.
const char* const kFontFiles[kFontCount] = {
    "texture/font/ASCII_font8x8.dds",       "texture/font/ASCII_font8x8_black.dds",
    "texture/font/ASCII_font8x16.dds",      "texture/font/ASCII_font8x16_black.dds",
    "texture/font/ASCII_font16x16.dds",     "texture/font/ASCII_font16x32.dds",
    "texture/font/ASCII_font16x32_white.dds", "texture/font/ASCII_font32x32.dds",
    "texture/font/ASCII_font32x32_white.dds", "texture/font/ASCII_font128x128.dds",
};
const char kCreditSheetFile[] = "texture/font/QWT_credit_tsume.dds";

RenderTarget g_target;
ShadowMap g_shadow[2];
zvMatrix g_identity;
uint32_t g_fonts[kFontCount + 1];  // the word after the fonts is the effect texture
uint32_t g_credit_sheet;
zvMatStack g_matrix_stack;
// Holds one matrix more than the depth passed to zvMatStackInit; change the two together through
// kMatrixStackDepth.
zvMatrix g_matrix_stack_buffer[kMatrixStackDepth + 1];
uint32_t g_texel_copy;
uint32_t g_flat_colour;
uint32_t g_texel_tint;
// GL ignores a uniform set at location -1, so -1 is a harmless value while the program is missing.
int32_t g_texel_tint_location = -1;
int32_t g_flat_colour_location = -1;
uint32_t g_layered_depth;
int32_t g_layered_depth_marks = -1;

// ftransform gives the same positions as the fixed function, so a quad covers the same pixels
// whether the program or its fallback draws it.
const char kTexelCopyVertex[] = "void main() { gl_Position = ftransform(); gl_TexCoord[0] = gl_MultiTexCoord0; }";
const char kTexelCopyFragment[] =
    "uniform sampler2D texels;\nvoid main() { gl_FragColor = texture2D(texels, gl_TexCoord[0].st); }";
const char kTexelTintFragment[] =
    "uniform sampler2D texels;\nuniform vec4 colour;\n"
    "void main() { gl_FragColor = texture2D(texels, gl_TexCoord[0].st) * colour; }";
const char kFlatColourVertex[] = "void main() { gl_Position = ftransform(); }";
// The depth of field's five layers in one pass. The five depths are read
// from the depth texels at `marks` (the passes' quads wrote them there), so
// that they are compared with the scene's depth in the depth buffer's own
// units, as the depth test compares them. Each layer is the blend this
// rasteriser applies to an 8-bit target: source times alpha (51 of 255) and
// destination times 204, each rounded to 8 bits, added and clamped.
const char kLayeredDepthVertex[] =
    "#version 130\n"
    "uniform sampler2D depths;\nuniform ivec2 marks;\nflat out vec4 near_four;\nflat out float farthest;\n"
    "void main() {\n"
    "  gl_Position = ftransform();\n"
    "  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "  farthest = texelFetch(depths, marks, 0).r;\n"
    "  near_four = vec4(texelFetch(depths, marks + ivec2(1, 0), 0).r, texelFetch(depths, marks + ivec2(2, 0), 0).r,\n"
    "                   texelFetch(depths, marks + ivec2(3, 0), 0).r, texelFetch(depths, marks + ivec2(4, 0), 0).r);\n"
    "}\n";
// Counts how many of the five depths are at or in front of the pixel's own depth, then blends the
// filtered source over the pixel that many times. (v + (v >> 8)) >> 8, with 128 added to v first,
// is a rounded division by 255. Source 200 gives 200 * 51 + 128 = 10328, so s = 40; a pixel of 100
// gives 80, so one layer makes 120 and a second makes 96 + 40 = 136. The layers run one by one
// because each rounds the result of the last.
const char kLayeredDepthFragment[] =
    "#version 130\n"
    "uniform sampler2D texels;\nuniform sampler2D depths;\nflat in vec4 near_four;\nflat in float farthest;\n"
    "void main() {\n"
    "  ivec2 at = ivec2(gl_FragCoord.xy);\n"
    "  float here = texelFetch(depths, at, 0).r;\n"
    "  ivec4 beyond = ivec4(lessThanEqual(near_four, vec4(here)));\n"
    "  int layers = beyond.x + beyond.y + beyond.z + beyond.w + (farthest <= here ? 1 : 0);\n"
    "  ivec3 d = ivec3(texelFetch(texels, at, 0).rgb * 255.0 + 0.5);\n"
    "  if (layers > 0) {\n"
    "    ivec3 a = ivec3(texture2D(texels, gl_TexCoord[0].st).rgb * 255.0 + 0.5) * 51 + 128;\n"
    "    ivec3 s = (a + (a >> 8)) >> 8;\n"
    "    for (int k = 0; k < 5; ++k)\n"
    "      if (k < layers) {\n"
    "        ivec3 b = d * 204 + 128;\n"
    "        d = min(s + ((b + (b >> 8)) >> 8), 255);\n"
    "      }\n"
    "  }\n"
    "  gl_FragColor = vec4(vec3(d) / 255.0, 1.0);\n"
    "}\n";
const char kFlatColourFragment[] = "uniform vec4 colour;\nvoid main() { gl_FragColor = colour; }";

// Returns 0 on a compile error, with the shader object already deleted; the message is left to
// RegionProgram.
GLuint CompiledShader(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// A program of the two sources, 0 when it does not compile or link.
GLuint LinkedProgram(const char* vertex, const char* fragment) {
  const GLuint v = CompiledShader(GL_VERTEX_SHADER, vertex);
  const GLuint f = CompiledShader(GL_FRAGMENT_SHADER, fragment);
  GLint linked = 0;
  GLuint p = 0;
  // With either shader missing, linked stays 0 and the function takes the same failure path as a
  // failed link.
  if (v && f) {
    p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
  }
  // A shader still attached to a program is just marked for deletion here and goes when the
  // program does, so the linked program keeps working.
  if (v) glDeleteShader(v);
  if (f) glDeleteShader(f);
  if (!linked) {
    if (p) glDeleteProgram(p);
    return 0;
  }
  return p;
}

// A program of the two sources with its samplers on their units ("texels"
// 0, "depths" 1, where it has them); 0, with "RenderInit: <failure>" logged,
// when it does not build.
GLuint RegionProgram(const char* vertex, const char* fragment, const char* failure) {
  const GLuint p = LinkedProgram(vertex, fragment);
  if (!p) {
    printf("RenderInit: %s\n", failure);
    return 0;
  }
  // glUniform1i writes to the program in use, so it has to be bound first. A program without one
  // of the samplers gets location -1, which GL ignores.
  glUseProgram(p);
  glUniform1i(glGetUniformLocation(p, "texels"), 0);
  glUniform1i(glGetUniformLocation(p, "depths"), 1);
  glUseProgram(0);
  return p;
}

// Needs a current context. Each program is optional: a failure is logged and leaves 0 in its
// variable, which the getters pass on as the sign to draw the other way.
void CreateRegionPrograms() {
  g_texel_copy = RegionProgram(kTexelCopyVertex, kTexelCopyFragment,
                               "the texel copy program did not build; region copies draw with the fixed function");
  g_texel_tint =
      RegionProgram(kTexelCopyVertex, kTexelTintFragment,
                    "the texel tint program did not build; blended region copies draw with the fixed function");
  g_texel_tint_location = g_texel_tint ? glGetUniformLocation(g_texel_tint, "colour") : -1;
  g_flat_colour = RegionProgram(kFlatColourVertex, kFlatColourFragment,
                                "the flat colour program did not build; fills draw with the fixed function");
  g_flat_colour_location = g_flat_colour ? glGetUniformLocation(g_flat_colour, "colour") : -1;
  // Its blend is this software rasteriser's own arithmetic; another GL
  // keeps the five passes, whose pixels its own blend makes.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // The layered program is also skipped when the tint program is missing. In each of these cases
  // g_layered_depth stays 0 and its location -1.
  if (renderer == nullptr || strstr(renderer, "llvmpipe") == nullptr || g_texel_tint == 0) return;
  g_layered_depth = RegionProgram(kLayeredDepthVertex, kLayeredDepthFragment,
                                  "the layered depth program did not build; the depth of field draws its five passes");
  g_layered_depth_marks = g_layered_depth ? glGetUniformLocation(g_layered_depth, "marks") : -1;
}

// Makes a square texture with undefined contents and leaves it bound, which the callers use to set
// more parameters on it. The filters must not be mipmap ones: there is just level 0, and GL's
// default minifying filter would make the texture incomplete.
uint32_t NewTexture(GLenum wrap, GLint internalFormat, GLenum format, GLenum type, int32_t size) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, size, size, 0, format, type, nullptr);
  return t;
}

void CreateRenderTarget() {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  g_target.colour = NewTexture(GL_CLAMP, GL_RGB, GL_BGRA, GL_UNSIGNED_BYTE, kRenderTargetSize);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // NewTexture makes squares, so it is given size 0 here and the next call sets the real,
  // rectangular size on the texture still bound.
  g_target.depth = NewTexture(GL_CLAMP_TO_EDGE, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_FLOAT, 0);
  // The depth texture covers the used part, while the colour texture is the full square. Drawing
  // reaches just the area that both attachments share, so every viewport row has to fit inside the
  // used size.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, kRenderTargetUsedWidth, kRenderTargetUsedHeight, 0,
               GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  for (int row = 0; row < kViewportRows; ++row) {
    const ViewportRect& r = kViewportTable[row];
    // A row that ends exactly on the used edge is reported too, since the one-texel border read by
    // the bilinear filter would lie outside. The message does not stop the start-up.
    if (r.x + r.width >= kRenderTargetUsedWidth || r.y + r.height >= kRenderTargetUsedHeight)
      printf("RenderInit: viewport row %d reaches past the target's used %dx%d\n", row, kRenderTargetUsedWidth,
             kRenderTargetUsedHeight);
  }
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glGenFramebuffers(1, &g_target.framebuffer);
  SceneFenceBindFramebuffer(GL_FRAMEBUFFER, g_target.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g_target.colour, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g_target.depth, 0);
  // The status is stored in the target as well as logged, and the start-up goes on with an
  // incomplete framebuffer.
  g_target.status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (g_target.status != GL_FRAMEBUFFER_COMPLETE)
    printf("RenderInit: the %dx%d render target is incomplete (status 0x%04x)\n", kRenderTargetSize,
           kRenderTargetSize, g_target.status);
  // A second framebuffer over the same colour texture but with no depth attached: drawing through
  // it changes the same pixels, without a depth test, and the depth texture is free to be sampled
  // meanwhile.
  glGenFramebuffers(1, &g_target.colour_only);
  SceneFenceBindFramebuffer(GL_FRAMEBUFFER, g_target.colour_only);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g_target.colour, 0);
  SceneFenceBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Map 0 is a depth texture with hardware comparison, map 1 an RGBA colour texture of the same
// size. Both start with an identity texture matrix and the same light projection.
void CreateShadowMaps() {
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  // Outside map 0 the border depth is 1, the farthest, so the LEQUAL comparison passes there and
  // ground beyond the map counts as lit.
  const float border[4] = {1.0f, 1.0f, 1.0f, 0.0f};
  for (int n = 0; n < 2; n++) {
    ShadowMap& s = g_shadow[n];
    s.width = s.height = kShadowMapSize;
    if (n == 0) {
      // GL_DEPTH_BITS describes the framebuffer bound at this moment, which is why
      // CreateRenderTarget binds 0 again when it ends. Any depth other than 16 bits gets a 24-bit
      // map.
      GLint internal = depthBits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;
      s.texture = NewTexture(GL_CLAMP_TO_BORDER, internal, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, kShadowMapSize);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
      glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    } else {
      s.texture = NewTexture(GL_CLAMP_TO_BORDER, GL_RGBA, GL_RGBA, GL_UNSIGNED_INT, kShadowMapSize);
    }
    // This and the comparison settings act on the texture NewTexture left bound.
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    zvMatIdentity(&s.textureMatrix);
    // The light sees a box 60 units wide and high, from 0.1 to 1000 units away.
    zvMatOrtho(&s.lightProjection, -30.0f, 30.0f, -30.0f, 30.0f, 0.1f, 1000.0f);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

// The order matters: the render target and shadow maps come before anything draws, and the shader
// table is reset before its programs are built. Running it a second time would create new GL
// objects over the names of the old ones without deleting them.
void RenderInit() {
  CreateRenderTarget();
  ClearTextureTable(GetSceneTextureTable());
  ClearTextureTable(GetStaticTextureTable());
  gRenderHook = RenderHookCreate();
  RenderHookBegin(gRenderHook);
  CreateShadowMaps();
  glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
  glClearDepth(1.0);
  RenderHookEnd(gRenderHook);

  zvMatIdentity(&g_identity);
  zvMatrix projection;
  zvMatPerspective(&projection, kDefaultFov, 4.0f / 3.0f, 0.01f, 10000.0f);
  zvSetProjectionMatrix(&projection, 0);
  glMatrixMode(GL_MODELVIEW);

  ClearModelManager();
  ResetShaderTable();
  // These programs have no fallback, unlike the region programs built next, so a negative result
  // ends the process.
  if (BuildShaderPrograms() < 0) ExitOnShaderFailure("RenderInit");
  CreateRegionPrograms();

  zvMatStackInit(&g_matrix_stack, g_matrix_stack_buffer, kMatrixStackDepth);
  zvInitLights();

  ClearCreditQueue();
  g_credit_sheet = LoadLinearTexture(kCreditSheetFile);
  ClearTextBuffers();
  for (int i = 0; i < kFontCount; i++) g_fonts[i] = LoadLinearTexture(kFontFiles[i]);
  glBindTexture(GL_TEXTURE_2D, 0);
  SetScreenFadeColor(0, 0);
  SetScreenFadeColor(0, 1);
}

const RenderTarget* GetRenderTarget() { return &g_target; }
// Any index but 0 and 1 gives null, so a caller with a computed index has to check.
const ShadowMap* GetShadowMap(int n) { return n == 0 || n == 1 ? &g_shadow[n] : nullptr; }
const zvMatrix* GetIdentityModelView() { return &g_identity; }
// An index out of range gives 0, which GL treats as no texture.
uint32_t GetFontTexture(int size_class) { return size_class >= 0 && size_class < kFontCount ? g_fonts[size_class] : 0; }
uint32_t GetCreditTexture() { return g_credit_sheet; }
uint32_t GetEffectTexture() { return g_fonts[kFontCount]; }
uint32_t GetTexelCopyProgram() { return g_texel_copy; }
// The location pointer may be null. A result of 0 means the program did not build, and the
// location is then -1; the two getters below work the same way.
uint32_t GetTexelTintProgram(int32_t* colour_location) {
  if (colour_location) *colour_location = g_texel_tint_location;
  return g_texel_tint;
}
uint32_t GetFlatColourProgram(int32_t* colour_location) {
  if (colour_location) *colour_location = g_flat_colour_location;
  return g_flat_colour;
}
uint32_t GetLayeredDepthProgram(int32_t* marks_location) {
  if (marks_location) *marks_location = g_layered_depth_marks;
  return g_layered_depth;
}

// Resets shading, blending, depth, material, lighting and vertex array state, then loads the
// matrix, which must not be null, as the modelview. Texture units are left alone;
// ResetTextureUnits does those. The matrix mode is GL_MODELVIEW on return.
void SetDefaultGLState(const zvMatrix* matrix) {
  glUseProgram(0);
  glShadeModel(GL_SMOOTH);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glDisable(GL_VERTEX_PROGRAM_TWO_SIDE);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_ALPHA_TEST);
  // Pixels with alpha 0 are dropped before the depth write, so the clear parts of a texture do not
  // hide what is drawn behind them later.
  glAlphaFunc(GL_GREATER, 0.0f);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBlendEquation(GL_FUNC_ADD);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glSecondaryColor3f(1.0f, 1.0f, 1.0f);
  // Colour material feeds ambient and diffuse from glColor, so specular and emission need to be
  // set to black here, or the last material's values would carry over.
  const float specular[4] = {0, 0, 0, 1}, emission[4] = {0, 0, 0, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 128.0f);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  glEnable(GL_LIGHTING);
  zvApplyLights();
  // While a buffer is bound, GL takes array pointers as offsets into it, so code that draws from
  // client memory needs both bindings cleared.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
  glDisable(GL_FOG);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(matrix->m);
}

// Turns texturing off on each fixed-function unit and then, given a list, puts its textures on the
// units from 0 up. Null just clears. Texture matrices are reset for the units the list fills, not
// for the others.
void ResetTextureUnits(const zvTexList* list) {
  GLint units = 1;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  for (GLint u = 0; u < units; u++) {
    glActiveTexture(GL_TEXTURE0 + u);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);
    // Coordinate arrays follow their own unit selector, separate from glActiveTexture, so both
    // have to move together.
    glClientActiveTexture(GL_TEXTURE0 + u);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  if (list) {
    // Extra entries are dropped: with 8 units, a list of 3 fills 3 and a list of 10 fills 8.
    GLint n = static_cast<GLint>(list->count) < units ? static_cast<GLint>(list->count) : units;
    for (GLint u = 0; u < n; u++) {
      glActiveTexture(GL_TEXTURE0 + u);
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, list->entries[u].name);
      // The wrap mode belongs to the texture object, not the unit, so it stays with the texture
      // after this draw and replaces a clamp set earlier.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      // The first texture is multiplied by the lit colour; each further one is laid over the
      // result by its own alpha.
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, u == 0 ? GL_MODULATE : GL_DECAL);
      glMatrixMode(GL_TEXTURE);
      glLoadIdentity();
    }
    glMatrixMode(GL_MODELVIEW);
  }
  // Later texture calls act on the selected unit, so both selectors go back to 0.
  glActiveTexture(GL_TEXTURE0);
  glClientActiveTexture(GL_TEXTURE0);
}

// Replaces the projection without saving it, so 3D drawing afterwards must load its own. It
// returns with the matrix mode at GL_TEXTURE: a caller that wants to move its drawing has to
// select GL_MODELVIEW first.
void Begin2D() {
  SetDefaultGLState(&g_identity);
  ResetTextureUnits(nullptr);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The origin is the top left corner with y downwards. With near 0 and far -1, z maps to 2z - 1:
  // z = 0 lies at the front, 0.5 in the middle and 1 at the back.
  glOrtho(0, 640, 480, 0, 0, -1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  // Without the alpha test, a fully transparent pixel still writes its depth.
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_DEPTH_TEST);
  // Flat layers are sorted by z, and at equal z the one drawn later wins.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
}

// Covers the 640 by 480 area of Begin2D at depth z, which should lie between 0 and 1 or the quad
// is clipped away. It sends no colour or texture coordinates, so the current colour applies to the
// whole quad.
void DrawScreenQuad(float z) {
  SceneFenceBeforeSampling();
  BeginPrimitive(GL_QUADS);
  glVertex3f(0.0f, 0.0f, z);
  glVertex3f(640.0f, 0.0f, z);
  glVertex3f(640.0f, 480.0f, z);
  glVertex3f(0.0f, 480.0f, z);
  EndPrimitive();
}

// Does not return, so code after a failed build never runs with programs missing. Standard output
// is flushed so that messages printed earlier appear before the exit handlers run.
void ExitOnShaderFailure(const char* who) {
  fprintf(stderr, "%s: the shader programs did not build; the game cannot go on\n", who);
  fflush(stdout);
  exit(1);
}

void BeginEffectDraw() {}
void EndEffectDraw() {}
void EndFrameHook() {}
