#define GL_GLEXT_PROTOTYPES 1
#include "renderlib/scene/zv_gl.h"

#include <GL/glext.h>

namespace {

constexpr zvGLTable kRealGL = {
    glGenBuffers, glBindBuffer, glBufferData, glMapBuffer, glUnmapBuffer, glDeleteBuffers, glGetError,
    // View, projection, capabilities, lights and fog.
    glGetString, glGetIntegerv, glGetFloatv, glMatrixMode, glLoadMatrixf, glEnable, glDisable, glLightfv, glLightf,
    glLightModelfv, glFogf, glFogfv, glFogi,
};

}  // namespace

zvGLTable zvGL = kRealGL;

void zvGLUseDefaults() { zvGL = kRealGL; }
