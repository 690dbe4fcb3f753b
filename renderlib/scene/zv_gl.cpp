// Fills the call table zvGL with the real GL functions and wraps its drawing calls. kRealGL lists
// the functions in the member order of zvGLTable, WithNotedDraws replaces three drawing entries
// with versions that first call SceneFenceNoteDraw, and zvGL starts as a copy of the result. The
// ARB program and array-lock calls are looked up at run time and skipped when the lookup gives
// null.
#define GL_GLEXT_PROTOTYPES 1
#include "renderlib/scene/zv_gl.h"

#include <GL/freeglut.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include "render/scene_fence.h"

namespace {

template <class F>
F Fetch(const char* name) {
  return reinterpret_cast<F>(glutGetProcAddress(name));
}


// The ARB program calls are not among the core entry points of the GL
// library we link: fetched on first use.
template <typename F>
F ArbEntry(F* slot, const char* name) {
  // The slot is the calling wrapper's static pointer, null at first. A failed lookup leaves it
  // null, so the next call tries again.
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

// Keeps only the function name of each list entry, giving one initialiser per member in list
// order.
#define ZV_GL_REAL_ENTRY(result, member, function, params) function,

// Initialisers are matched by position. Swapping two with the same signature, such as glEnable and
// glDisable, would still compile and call the wrong function.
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
    // Drawing.
    ZV_GL_DRAW_ENTRIES(ZV_GL_REAL_ENTRY)
};

// The drawing entries note their draws, so that a scene the meshes fill is
// ended by a held flush before the driver would end it by itself.
void NotedBegin(GLenum mode) {
  SceneFenceNoteDraw();
  glBegin(mode);
}
void NotedDrawArrays(GLenum mode, GLint first, GLsizei count) {
  SceneFenceNoteDraw();
  glDrawArrays(mode, first, count);
}
void NotedMultiDrawElements(GLenum mode, const GLsizei* count, GLenum type, const void* const* indices,
                            GLsizei draws) {
  // One call issues several draws, so each is noted: draws = 3 gives three notes, 0 gives none.
  for (GLsizei d = 0; d < draws; ++d) SceneFenceNoteDraw();
  glMultiDrawElements(mode, count, type, indices, draws);
}

// Works on a copy, so kRealGL keeps the plain functions.
zvGLTable WithNotedDraws(zvGLTable t) {
  t.begin = NotedBegin;
  t.drawArrays = NotedDrawArrays;
  t.multiDrawElements = NotedMultiDrawElements;
  return t;
}
// Must stay above zvGL: globals in one file are initialised in order, and zvGL copies this table.
const zvGLTable kNotedGL = WithNotedDraws(kRealGL);

}  // namespace

void zvGLLockArrays(GLint first, GLsizei count) {
  // The lookup runs once, on the first call, and its result is kept even when null. Locking only
  // speeds up drawing, so skipping it leaves the picture unchanged.
  static PFNGLLOCKARRAYSEXTPROC lock = Fetch<PFNGLLOCKARRAYSEXTPROC>("glLockArraysEXT");
  if (lock) lock(first, count);
}

void zvGLUnlockArrays() {
  static PFNGLUNLOCKARRAYSEXTPROC unlock = Fetch<PFNGLUNLOCKARRAYSEXTPROC>("glUnlockArraysEXT");
  if (unlock) unlock();
}

zvGLTable zvGL = kNotedGL;

void zvGLUseDefaults() { zvGL = kNotedGL; }
