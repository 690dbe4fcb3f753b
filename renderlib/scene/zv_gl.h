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
};

extern zvGLTable zvGL;

// Puts the real GL entry points back into zvGL.
void zvGLUseDefaults();
