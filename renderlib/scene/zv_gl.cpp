#define GL_GLEXT_PROTOTYPES 1
#include "renderlib/scene/zv_gl.h"

#include <GL/freeglut.h>
#include <GL/glext.h>

namespace {

template <class F>
F Fetch(const char* name) {
  return reinterpret_cast<F>(glutGetProcAddress(name));
}


#define ZV_GL_REAL_ENTRY(result, member, function, params) function,

constexpr zvGLTable kRealGL = {
    glGenBuffers, glBindBuffer, glBufferData, glMapBuffer, glUnmapBuffer, glDeleteBuffers, glGetError,
    // View, projection, capabilities, lights and fog.
    glGetString, glGetIntegerv, glGetFloatv, glMatrixMode, glLoadMatrixf, glEnable, glDisable, glLightfv, glLightf,
    glLightModelfv, glFogf, glFogfv, glFogi,
    // Drawing.
    ZV_GL_DRAW_ENTRIES(ZV_GL_REAL_ENTRY)
};

}  // namespace

void zvGLLockArrays(GLint first, GLsizei count) {
  static PFNGLLOCKARRAYSEXTPROC lock = Fetch<PFNGLLOCKARRAYSEXTPROC>("glLockArraysEXT");
  if (lock) lock(first, count);
}

void zvGLUnlockArrays() {
  static PFNGLUNLOCKARRAYSEXTPROC unlock = Fetch<PFNGLUNLOCKARRAYSEXTPROC>("glUnlockArraysEXT");
  if (unlock) unlock();
}

zvGLTable zvGL = kRealGL;

void zvGLUseDefaults() { zvGL = kRealGL; }
