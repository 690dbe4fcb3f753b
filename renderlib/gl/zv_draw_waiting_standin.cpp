// Stand-in until the shader selection lands: fixed-function binds.
#include <GL/gl.h>

#include "renderlib/gl/zv_draw_waiting.h"

// Fills in the shader selection interface with empty bodies, apart from a black immediate-mode
// colour and a texture type mask worked out from option bits.
void zvBindMaterialShader(zvDrawContext*) {}
void zvSelectDefaultShader() {}
void zvSelectBaseTextureShader() {}
void zvSelectPrimitiveShader(int32_t, int32_t, int32_t) {}
void zvUploadSkinPalette(const zvMatrix*, const uint16_t*, int32_t) {}
void zvSetDebugColorByShaderKey(zvDrawContext*) { glColor4f(0, 0, 0, 1); }
uint32_t zvGetTextureTypeMask(uint32_t, uint32_t options) {
  if ((options & 0x3FFFC00) == 0) return 0xFFFFF;
  const uint32_t roles[16] = {0x1, 0x8, 0x200, 0x400, 0x800, 0x10, 0x20, 0x40,
                              0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000, 0x40000, 0x80000};
  uint32_t mask = 0xFFFFF;
  // Option bit 10 + b drops roles[b]: options 0x800 is bit 11, so 0x8 goes and 0xFFFF7 is
  // returned.
  for (int b = 0; b < 16; b++)
    if (options & (1u << (10 + b))) mask &= ~roles[b];
  return mask;
}
void zvForgetMaterialShader() {}

