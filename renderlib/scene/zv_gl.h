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
  // Shader variants: program building, binding and uniform uploads.
  GLuint (*createProgram)(void);
  GLuint (*createShader)(GLenum type);
  void (*shaderSource)(GLuint shader, GLsizei count, const char* const* text, const GLint* length);
  void (*compileShader)(GLuint shader);
  void (*getShaderiv)(GLuint shader, GLenum name, GLint* value);
  void (*getShaderInfoLog)(GLuint shader, GLsizei size, GLsizei* length, char* log);
  void (*attachShader)(GLuint program, GLuint shader);
  void (*deleteShader)(GLuint shader);
  void (*bindAttribLocation)(GLuint program, GLuint index, const char* name);
  void (*linkProgram)(GLuint program);
  void (*getProgramiv)(GLuint program, GLenum name, GLint* value);
  void (*getProgramInfoLog)(GLuint program, GLsizei size, GLsizei* length, char* log);
  void (*deleteProgram)(GLuint program);
  GLint (*getUniformLocation)(GLuint program, const char* name);
  void (*useProgram)(GLuint program);
  void (*uniform1i)(GLint location, GLint value);
  void (*uniform1f)(GLint location, GLfloat value);
  void (*uniform1fv)(GLint location, GLsizei count, const GLfloat* values);
  void (*uniform3fv)(GLint location, GLsizei count, const GLfloat* values);
  void (*uniform4fv)(GLint location, GLsizei count, const GLfloat* values);
  void (*uniformMatrix3fv)(GLint location, GLsizei count, GLboolean transpose, const GLfloat* m);
  void (*uniformMatrix4fv)(GLint location, GLsizei count, GLboolean transpose, const GLfloat* m);
  void (*bindProgramARB)(GLenum target, GLuint program);
  void (*programLocalParameter4fvARB)(GLenum target, GLuint index, const GLfloat* values);
  void (*deleteProgramsARB)(GLsizei n, const GLuint* programs);
  void (*color4f)(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
};

extern zvGLTable zvGL;

// Puts the real GL entry points back into zvGL.
void zvGLUseDefaults();
