#define GL_GLEXT_PROTOTYPES 1
#include "renderlib/scene/zv_gl.h"

#include <GL/glext.h>
#include <GL/glx.h>

namespace {

// The ARB program calls are not among the core entry points of the GL
// library we link: fetched on first use.
template <typename F>
F ArbEntry(F* slot, const char* name) {
  if (!*slot) *slot = reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
  return *slot;
}
void BindProgramArb(GLenum target, GLuint program) {
  static PFNGLBINDPROGRAMARBPROC fn;
  if (ArbEntry(&fn, "glBindProgramARB")) fn(target, program);
}
void ProgramLocalParameter4fvArb(GLenum target, GLuint index, const GLfloat* values) {
  static PFNGLPROGRAMLOCALPARAMETER4FVARBPROC fn;
  if (ArbEntry(&fn, "glProgramLocalParameter4fvARB")) fn(target, index, values);
}
void DeleteProgramsArb(GLsizei n, const GLuint* programs) {
  static PFNGLDELETEPROGRAMSARBPROC fn;
  if (ArbEntry(&fn, "glDeleteProgramsARB")) fn(n, programs);
}

constexpr zvGLTable kRealGL = {
    glGenBuffers, glBindBuffer, glBufferData, glMapBuffer, glUnmapBuffer, glDeleteBuffers, glGetError,
    // View, projection, capabilities, lights and fog.
    glGetString, glGetIntegerv, glGetFloatv, glMatrixMode, glLoadMatrixf, glEnable, glDisable, glLightfv, glLightf,
    glLightModelfv, glFogf, glFogfv, glFogi,
    // Shader variants.
    glCreateProgram, glCreateShader, glShaderSource, glCompileShader, glGetShaderiv,
    glGetShaderInfoLog, glAttachShader, glDeleteShader, glBindAttribLocation, glLinkProgram,
    glGetProgramiv, glGetProgramInfoLog, glDeleteProgram, glGetUniformLocation, glUseProgram,
    glUniform1i, glUniform1f, glUniform1fv, glUniform3fv, glUniform4fv, glUniformMatrix3fv,
    glUniformMatrix4fv, BindProgramArb, ProgramLocalParameter4fvArb,
    DeleteProgramsArb, glColor4f,
};

}  // namespace

zvGLTable zvGL = kRealGL;

void zvGLUseDefaults() { zvGL = kRealGL; }
