// Stand-in until the shader selection, the library start-up and the fog land:
// fixed-function binds, no fog, the limits this Mesa reports.
#include <GL/gl.h>

#include "renderlib/gl/zv_draw_waiting.h"

namespace {
int32_t QueryUnits() {
  GLint n = 0;
  glGetIntegerv(0x8872 /* GL_MAX_TEXTURE_IMAGE_UNITS */, &n);
  return n > 0 ? n : 8;
}
}  // namespace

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
  for (int b = 0; b < 16; b++)
    if (options & (1u << (10 + b))) mask &= ~roles[b];
  return mask;
}
void zvForgetMaterialShader() {}

void zvApplyFog(int32_t on) {
  if (on) {
    glEnable(GL_FOG);
    return;
  }
  glDisable(GL_FOG);
  glFogf(GL_FOG_START, 10000.0f);
  glFogf(GL_FOG_END, 10001.0f);
  glFogf(GL_FOG_DENSITY, 0.0f);
}
int32_t zvDrawFogSwitch() { return 0; }

int32_t zvDrawTextureUnits() {
  static int32_t units = 0;
  if (!units) units = QueryUnits();
  return units;
}
float zvDrawMaxShininess() { return 128.0f; }
float zvDrawScreenWidth() { return 1280.0f; }
float zvDrawScreenHeight() { return 480.0f; }
