/*
 * Turns strings into textured quads in a vertex queue the caller supplies and draws the whole
 * queue in one call over the screen. zvInitDebugText has to run first; putting text then only
 * writes memory, and zvFlushDebugText is the one place that draws and empties the queue. Colour
 * and cell size are shared state read when text is put, so a change affects only text put later.
 * The flush restores only the projection matrix and leaves its other GL settings in place, so the
 * next draw must set its own.
 */
#include "renderlib/gl/zv_debug_text.h"

#include <cstdarg>
#include <cstdio>

#include "renderlib/gl/zv_debug_font.h"
#include "renderlib/gl/zv_draw_waiting.h"
#include "renderlib/gl/zv_fog.h"
#include "renderlib/gl/zv_view.h"
#include "renderlib/scene/zv_gl.h"

namespace {

struct DebugText {
  zvDebugTextVertex* queue;
  int32_t capacity;
  int32_t count;
  uint8_t color[4];
  float cellW, cellH;
  uint32_t texture;
  int32_t ownFont;
};

DebugText g_text;

// Colour-index upload: index 1 black, 2 white, both opaque; 0 and 3 clear.
const GLushort kMapRgb[4] = {0, 0, 65535, 0};
// GL wants power-of-two sizes for maps looked up by colour index, so the font's three values sit
// in tables of four.
const GLushort kMapAlpha[4] = {0, 65535, 65535, 0};

// Where colour-index texture images are not taken, the same image goes up
// as RGBA through the same mapping.
void UploadFontRgba(const uint8_t* image) {
  static uint8_t rgba[kZvDebugFontSize * kZvDebugFontSize * 4];
  for (int i = 0; i < kZvDebugFontSize * kZvDebugFontSize; i++) {
    uint8_t v = image[i] & 3;
    uint8_t c = static_cast<uint8_t>(kMapRgb[v] >> 8), a = static_cast<uint8_t>(kMapAlpha[v] >> 8);
    rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = c;
    rgba[4 * i + 3] = a;
  }
  zvGL.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kZvDebugFontSize, kZvDebugFontSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void MakeFontTexture() {
  const uint8_t* image = zvDebugFontImage();
  zvGL.pixelMapusv(GL_PIXEL_MAP_I_TO_R, 4, kMapRgb);
  zvGL.pixelMapusv(GL_PIXEL_MAP_I_TO_G, 4, kMapRgb);
  zvGL.pixelMapusv(GL_PIXEL_MAP_I_TO_B, 4, kMapRgb);
  zvGL.pixelMapusv(GL_PIXEL_MAP_I_TO_A, 4, kMapAlpha);
  GLuint name = 0;
  zvGL.genTextures(1, &name);
  g_text.texture = name;
  zvGL.bindTexture(GL_TEXTURE_2D, name);
  zvGL.texEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  zvGL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  zvGL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  zvGL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  zvGL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Errors left by earlier calls are drained first, since the check after the upload must report
  // on the upload alone.
  while (zvGL.getError() != GL_NO_ERROR) {
  }
  // Colour mapping is switched on for this one upload; the pop puts it back, or later texture
  // uploads would be remapped too.
  zvGL.pushAttrib(GL_PIXEL_MODE_BIT);
  zvGL.pixelTransferi(GL_MAP_COLOR, 1);
  zvGL.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA2, kZvDebugFontSize, kZvDebugFontSize, 0, GL_COLOR_INDEX,
                  GL_UNSIGNED_BYTE, image);
  zvGL.popAttrib();
  // The texture name is still bound here, so the RGBA image fills the same texture.
  if (zvGL.getError() != GL_NO_ERROR) {
    static bool logged;
    if (!logged) printf("zvInitDebugText: colour-index textures not taken, font uploaded as RGBA\n");
    logged = true;
    UploadFontRgba(image);
  }
}

}  // namespace

uint32_t zvEstimateDebugTextSize(uint32_t n) { return n * 4 * sizeof(zvDebugTextVertex); }

// buffer must hold 96 bytes per character of capacity; a negative capacity becomes 0 and queues
// nothing. The caller's texture name is copied here, and ownFont records that zvTermDebugText must
// not delete it.
void zvInitDebugText(void* buffer, int32_t capacity, const uint32_t* texture) {
  g_text.color[0] = g_text.color[1] = g_text.color[2] = 192;
  g_text.color[3] = 255;
  g_text.capacity = capacity > 0 ? capacity : 0;
  g_text.queue = static_cast<zvDebugTextVertex*>(buffer);
  g_text.cellW = g_text.cellH = 16.0f;
  if (texture) {
    g_text.ownFont = 0;
    g_text.texture = *texture;
  } else {
    g_text.ownFont = 1;
    MakeFontTexture();
  }
  g_text.count = 0;
}

void zvTermDebugText() {
  if (g_text.ownFont && g_text.texture) {
    GLuint name = g_text.texture;
    zvGL.deleteTextures(1, &name);
  }
  g_text.texture = 0;
  g_text.ownFont = 0;
  g_text.queue = nullptr;
  g_text.capacity = 0;
  g_text.count = 0;
}

void zvSetDebugTextCellSize(float w, float h) {
  g_text.cellW = w;
  g_text.cellH = h;
}

void zvSetDebugTextColor(uint32_t rgba) {
  for (int i = 0; i < 4; i++) g_text.color[i] = static_cast<uint8_t>(rgba >> (24 - 8 * i));
}

void zvPutDebugText(int32_t x, int32_t y, const char* s) {
  if (y < 0 || !s) return;
  const float d = 0.0625f, w = g_text.cellW, h = g_text.cellH;
  for (int32_t i = 0; s[i] && g_text.count < g_text.capacity; i++) {
    // Widened to 64 bits so that x + i cannot overflow. With x = -2, "abc" queues only c, at
    // column 0.
    int64_t column = static_cast<int64_t>(x) + i;
    if (column < 0) continue;
    uint8_t c = static_cast<uint8_t>(s[i]);
    // Code 0x41 is column 1, row 4 of the font, so s0 = 0.0625 and t0 = 0.25; d is one cell, 1/16.
    float s0 = (c & 15) / 16.0f, t0 = (c >> 4) / 16.0f;
    float px = column * w, py = y * h;
    const float corner[4][4] = {{s0, t0, px, py}, {s0 + d, t0, px + w, py}, {s0 + d, t0 + d, px + w, py + h},
                                {s0, t0 + d, px, py + h}};
    zvDebugTextVertex* q = g_text.queue + 4 * g_text.count;
    for (int k = 0; k < 4; k++) {
      q[k].s = corner[k][0];
      q[k].t = corner[k][1];
      for (int b = 0; b < 4; b++) q[k].rgba[b] = g_text.color[b];
      q[k].x = corner[k][2];
      q[k].y = corner[k][3];
      q[k].z = 0.0f;
    }
    g_text.count++;
  }
}

void zvPrintDebugText(int32_t x, int32_t y, const char* format, ...) {
  char text[kZvDebugTextFormatBytes];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // vsnprintf returns the untruncated length, so only a negative result means failure.
  if (n < 0) return;
  zvPutDebugText(x, y, text);
}

void zvFlushDebugText() {
  if (g_text.count == 0) return;
  zvGL.shadeModel(GL_FLAT);
  zvGL.disable(GL_CULL_FACE);
  zvGL.lightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  zvGL.disable(GL_VERTEX_PROGRAM_TWO_SIDE);
  zvGL.disable(GL_LIGHTING);
  zvApplyFog(0);
  zvGL.polygonMode(GL_FRONT_AND_BACK, GL_FILL);
  zvGL.enable(GL_BLEND);
  zvGL.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  zvGL.blendEquation(GL_FUNC_ADD);
  zvGL.enable(GL_ALPHA_TEST);
  zvGL.alphaFunc(GL_GREATER, 0.0f);
  zvGL.enable(GL_DEPTH_TEST);
  // Depth is written only while the depth test is on, so the test stays enabled and passes
  // everywhere.
  zvGL.depthFunc(GL_ALWAYS);
  zvGL.depthMask(GL_TRUE);
  zvGL.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  zvGL.disable(GL_COLOR_MATERIAL);
  const GLuint attribs[4] = {1, 5, 6, 7};
  for (GLuint a : attribs) zvGL.disableVertexAttribArray(a);
  // With a buffer bound, GL would read the queue pointer as an offset into it.
  zvGL.bindBuffer(GL_ARRAY_BUFFER, 0);
  zvGL.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  zvSelectBaseTextureShader();
  const GLfloat white[4] = {1, 1, 1, 1};
  zvGL.materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
  // glInterleavedArrays sets only the active unit's texture coordinates; arrays left on for units
  // 1 to 3 would still be fetched by the draw.
  zvGL.clientActiveTexture(GL_TEXTURE0 + 1);
  zvGL.disableClientState(GL_TEXTURE_COORD_ARRAY);
  zvGL.clientActiveTexture(GL_TEXTURE0 + 2);
  zvGL.disableClientState(GL_TEXTURE_COORD_ARRAY);
  zvGL.clientActiveTexture(GL_TEXTURE0 + 3);
  zvGL.disableClientState(GL_TEXTURE_COORD_ARRAY);
  zvGL.activeTexture(GL_TEXTURE0);
  zvGL.clientActiveTexture(GL_TEXTURE0);
  zvGL.enable(GL_TEXTURE_2D);
  zvGL.bindTexture(GL_TEXTURE_2D, g_text.texture);
  zvGL.texEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  zvGL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  zvGL.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  zvGL.matrixMode(GL_TEXTURE);
  zvGL.loadIdentity();
  zvGL.matrixMode(GL_PROJECTION);
  zvGL.pushMatrix();
  zvGL.loadIdentity();
  // Bottom and top are swapped so that y runs down from the upper edge in pixels, as
  // zvPutDebugText counts rows.
  zvGL.ortho(0, zvView.width, zvView.height, 0, 0, 1);
  zvGL.matrixMode(GL_MODELVIEW);
  zvGL.loadIdentity();
  zvGL.interleavedArrays(GL_T2F_C4UB_V3F, 0, g_text.queue);
  zvGL.drawArrays(GL_QUADS, 0, 4 * g_text.count);
  zvGL.matrixMode(GL_PROJECTION);
  zvGL.popMatrix();
  g_text.count = 0;
}

int32_t zvDebugTextCount() { return g_text.count; }
const zvDebugTextVertex* zvDebugTextQueue() { return g_text.queue; }
