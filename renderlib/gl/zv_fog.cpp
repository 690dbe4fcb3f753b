// Fog switch and parameters.
#include "renderlib/gl/zv_fog.h"

#include <GL/gl.h>

#include "renderlib/gl/zv_view.h"
#include "renderlib/scene/zv_gl.h"

// Keeps the fog parameters in zvFog and hands them to GL in two stages. Mode and colour reach GL
// as soon as they are set, while range and density wait in zvFog for the next zvApplyFog(1).
zvFogState zvFog = {0, 0.0f, 1.0f, 1.0f};

int32_t zvSetFogEnable(int32_t on) {
  zvFog.on = on;
  return on;
}

void zvSetFogColor(float r, float g, float b) {
  const float c[4] = {r, g, b, 1.0f};
  zvGL.fogfv(GL_FOG_COLOR, c);
}

void zvSetFogLinear(float start, float end) {
  zvGL.fogi(GL_FOG_MODE, GL_LINEAR);
  zvFog.start = start;
  zvFog.end = end;
}

void zvSetFogLinear2(float start, float end) { zvSetFogLinear(start, end); }

void zvSetFogExp(float density) {
  zvGL.fogi(GL_FOG_MODE, GL_EXP);
  zvFog.density = density;
}

void zvSetFogExp2(float density) {
  zvGL.fogi(GL_FOG_MODE, GL_EXP2);
  zvFog.density = density;
}

void zvSetFogDensity(float density) { zvFog.density = density; }

void zvApplyFog(int32_t on) {
  if (on) {
    zvGL.enable(GL_FOG);
    zvGL.fogf(GL_FOG_START, zvFog.start);
    zvGL.fogf(GL_FOG_END, zvFog.end);
    zvGL.fogf(GL_FOG_DENSITY, zvFog.density);
    return;
  }
  zvGL.disable(GL_FOG);
  // The one-unit width keeps a linear fog factor from dividing by zero; with far at 10000 the
  // range is 10000 to 10001.
  zvGL.fogf(GL_FOG_START, zvView.far);
  zvGL.fogf(GL_FOG_END, zvView.far + 1.0f);
  zvGL.fogf(GL_FOG_DENSITY, 0.0f);
}
