// The GL entry points the scene library calls, in one table so that tests can
// record the calls without a display. The defaults are the real GL.
#pragma once
#include <GL/gl.h>

struct zvGLTable {
  void (*genBuffers)(GLsizei n, GLuint* names);
  void (*bindBuffer)(GLenum target, GLuint name);
  void (*bufferData)(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
  void* (*mapBuffer)(GLenum target, GLenum access);
  GLboolean (*unmapBuffer)(GLenum target);
  void (*deleteBuffers)(GLsizei n, const GLuint* names);
  GLenum (*getError)(void);

  // View, projection, capabilities, lights and fog.
  const GLubyte* (*getString)(GLenum name);
  void (*getIntegerv)(GLenum name, GLint* values);
  void (*getFloatv)(GLenum name, GLfloat* values);
  void (*matrixMode)(GLenum mode);
  void (*loadMatrixf)(const GLfloat* m);
  void (*enable)(GLenum cap);
  void (*disable)(GLenum cap);
  void (*lightfv)(GLenum light, GLenum name, const GLfloat* values);
  void (*lightf)(GLenum light, GLenum name, GLfloat value);
  void (*lightModelfv)(GLenum name, const GLfloat* values);
  void (*fogf)(GLenum name, GLfloat value);
  void (*fogfv)(GLenum name, const GLfloat* values);
  void (*fogi)(GLenum name, GLint value);
};

extern zvGLTable zvGL;

// Puts the real GL entry points back into zvGL.
void zvGLUseDefaults();
