// Library start-up: the one-time GL capability probe and the screen set-up
// that every later call repeats.
#include "renderlib/gl/zv_library.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "renderlib/scene/zv_gl.h"

namespace {

constexpr float kDefaultMaxShininess = 128.0f;  // the fixed-function limit without the extension
constexpr float kDefaultNear = 1.0f;
constexpr float kDefaultFar = 10000.0f;

}  // namespace

int32_t zvHasExtension(const char* list, const char* name) {
  // An empty name would match at every position without moving p forward, so the loop below might
  // not end.
  if (!list || !name || !*name) return 0;
  const size_t n = strlen(name);
  // A rejected hit moves the search on by the name's length, so a longer name early in the list
  // does not hide an exact one after it.
  for (const char* p = strstr(list, name); p; p = strstr(p + n, name)) {
    if (p[n] == ' ' || p[n] == '\0') return 1;
  }
  return 0;
}

void zvProbeCapabilities(zvCapabilities* caps) {
  const char* list = reinterpret_cast<const char*>(zvGL.getString(GL_EXTENSIONS));
  GLint units = 0;
  zvGL.getIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
  caps->textureUnits = units;
  caps->lightMaxExponent = zvHasExtension(list, "GL_NV_light_max_exponent");
  caps->halfFloat = zvHasExtension(list, "GL_NV_half_float");
  caps->vertexProgram3 = zvHasExtension(list, "GL_NV_vertex_program3");
  caps->fragmentProgram2 = zvHasExtension(list, "GL_NV_fragment_program2");
  caps->maxShininess = kDefaultMaxShininess;
  // GL_MAX_SHININESS_NV exists only with the extension, so the query depends on the flag and the
  // default set above stands otherwise.
  if (caps->lightMaxExponent) zvGL.getFloatv(GL_MAX_SHININESS_NV, &caps->maxShininess);
}

void zvInitLibrary(const int32_t size[2]) {
  zvViewState& v = zvView;
  if (!v.started) {
    v.started = 1;
    zvProbeCapabilities(&v.caps);
    zvBuildDebugSphereTable();
  }
  v.width = static_cast<float>(size[0]);
  v.height = static_cast<float>(size[1]);
  v.cx = v.width * 0.5f;
  v.cy = v.height * 0.5f;
  v.viewport[kZvViewX0] = 0.0f;
  v.viewport[kZvViewY0] = 0.0f;
  v.viewport[kZvViewX1] = v.width - 1.0f;
  v.viewport[kZvViewY1] = v.height - 1.0f;
  // The relative viewport is measured from the screen centre: a width of 1280 gives cx 640 and a
  // range of -640 to 639, the last pixel column being 1279.
  v.viewportRel[kZvViewX1] = v.width - 1.0f - v.cx;
  v.viewportRel[kZvViewX0] = -v.cx;
  v.viewportRel[kZvViewY1] = v.height - 1.0f - v.cy;
  v.viewportRel[kZvViewY0] = -v.cy;
  v.near = kDefaultNear;
  v.far = kDefaultFar;
}
