// The GL entry points the scene library calls, in one table so that tests can
// record the calls without a display. The defaults are the real GL.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>

// Drawing: texture lists, draw state and materials, mesh routines, object
// drawing, debug text and debug primitives. X(result, member, GL function,
// parameter list); tests walk the list to wrap every entry.
#define ZV_GL_DRAW_ENTRIES(X)                                                                     \
  X(void, activeTexture, glActiveTexture, (GLenum))                                               \
  X(void, clientActiveTexture, glClientActiveTexture, (GLenum))                                   \
  X(void, bindTexture, glBindTexture, (GLenum, GLuint))                                           \
  X(void, genTextures, glGenTextures, (GLsizei, GLuint*))                                         \
  X(void, deleteTextures, glDeleteTextures, (GLsizei, const GLuint*))                             \
  X(void, texImage2D, glTexImage2D,                                                               \
    (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))                 \
  X(void, texEnvi, glTexEnvi, (GLenum, GLenum, GLint))                                            \
  X(void, texEnvf, glTexEnvf, (GLenum, GLenum, GLfloat))                                          \
  X(void, texEnvfv, glTexEnvfv, (GLenum, GLenum, const GLfloat*))                                 \
  X(void, texParameteri, glTexParameteri, (GLenum, GLenum, GLint))                                \
  X(void, texParameterf, glTexParameterf, (GLenum, GLenum, GLfloat))                              \
  X(void, texParameterfv, glTexParameterfv, (GLenum, GLenum, const GLfloat*))                     \
  X(void, texGeni, glTexGeni, (GLenum, GLenum, GLint))                                            \
  X(void, texGenfv, glTexGenfv, (GLenum, GLenum, const GLfloat*))                                 \
  X(void, pixelMapusv, glPixelMapusv, (GLenum, GLsizei, const GLushort*))                         \
  X(void, pixelTransferi, glPixelTransferi, (GLenum, GLint))                                      \
  X(void, pushAttrib, glPushAttrib, (GLbitfield))                                                 \
  X(void, popAttrib, glPopAttrib, (void))                                                         \
  X(void, cullFace, glCullFace, (GLenum))                                                         \
  X(void, frontFace, glFrontFace, (GLenum))                                                       \
  X(void, shadeModel, glShadeModel, (GLenum))                                                     \
  X(void, polygonMode, glPolygonMode, (GLenum, GLenum))                                           \
  X(void, lightModeli, glLightModeli, (GLenum, GLint))                                            \
  X(void, depthMask, glDepthMask, (GLboolean))                                                    \
  X(void, depthFunc, glDepthFunc, (GLenum))                                                       \
  X(void, colorMask, glColorMask, (GLboolean, GLboolean, GLboolean, GLboolean))                   \
  X(void, colorMaterial, glColorMaterial, (GLenum, GLenum))                                       \
  X(void, materialfv, glMaterialfv, (GLenum, GLenum, const GLfloat*))                             \
  X(void, materialf, glMaterialf, (GLenum, GLenum, GLfloat))                                      \
  X(void, blendFunc, glBlendFunc, (GLenum, GLenum))                                               \
  X(void, blendFuncSeparate, glBlendFuncSeparate, (GLenum, GLenum, GLenum, GLenum))               \
  X(void, blendColor, glBlendColor, (GLfloat, GLfloat, GLfloat, GLfloat))                         \
  X(void, blendEquation, glBlendEquation, (GLenum))                                               \
  X(void, logicOp, glLogicOp, (GLenum))                                                           \
  X(void, alphaFunc, glAlphaFunc, (GLenum, GLfloat))                                              \
  X(void, loadIdentity, glLoadIdentity, (void))                                                   \
  X(void, multMatrixf, glMultMatrixf, (const GLfloat*))                                           \
  X(void, pushMatrix, glPushMatrix, (void))                                                       \
  X(void, popMatrix, glPopMatrix, (void))                                                         \
  X(void, ortho, glOrtho, (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble))           \
  X(void, enableClientState, glEnableClientState, (GLenum))                                       \
  X(void, disableClientState, glDisableClientState, (GLenum))                                     \
  X(void, enableVertexAttribArray, glEnableVertexAttribArray, (GLuint))                           \
  X(void, disableVertexAttribArray, glDisableVertexAttribArray, (GLuint))                         \
  X(void, vertexPointer, glVertexPointer, (GLint, GLenum, GLsizei, const void*))                  \
  X(void, normalPointer, glNormalPointer, (GLenum, GLsizei, const void*))                         \
  X(void, colorPointer, glColorPointer, (GLint, GLenum, GLsizei, const void*))                    \
  X(void, secondaryColorPointer, glSecondaryColorPointer, (GLint, GLenum, GLsizei, const void*))  \
  X(void, texCoordPointer, glTexCoordPointer, (GLint, GLenum, GLsizei, const void*))              \
  X(void, vertexAttribPointer, glVertexAttribPointer,                                             \
    (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))                                     \
  X(void, interleavedArrays, glInterleavedArrays, (GLenum, GLsizei, const void*))                 \
  X(void, lockArrays, zvGLLockArrays, (GLint, GLsizei))                                          \
  X(void, unlockArrays, zvGLUnlockArrays, (void))                                                \
  X(void, drawArrays, glDrawArrays, (GLenum, GLint, GLsizei))                                     \
  X(void, multiDrawElements, glMultiDrawElements,                                                 \
    (GLenum, const GLsizei*, GLenum, const void* const*, GLsizei))                                \
  X(void, arrayElement, glArrayElement, (GLint))                                                  \
  X(void, begin, glBegin, (GLenum))                                                               \
  X(void, end, glEnd, (void))                                                                     \
  X(void, vertex3fv, glVertex3fv, (const GLfloat*))                                               \
  X(void, normal3f, glNormal3f, (GLfloat, GLfloat, GLfloat))                                      \
  X(void, normal3fv, glNormal3fv, (const GLfloat*))                                               \
  X(void, color3f, glColor3f, (GLfloat, GLfloat, GLfloat))                                        \
  X(void, color3fv, glColor3fv, (const GLfloat*))                                                 \
  X(void, color4f, glColor4f, (GLfloat, GLfloat, GLfloat, GLfloat))                               \
  X(void, color4fv, glColor4fv, (const GLfloat*))                                                 \
  X(void, color4ub, glColor4ub, (GLubyte, GLubyte, GLubyte, GLubyte))                             \
  X(void, secondaryColor3f, glSecondaryColor3f, (GLfloat, GLfloat, GLfloat))                      \
  X(void, secondaryColor3fv, glSecondaryColor3fv, (const GLfloat*))                               \
  X(void, multiTexCoord2fv, glMultiTexCoord2fv, (GLenum, const GLfloat*))                         \
  X(void, texCoord2fv, glTexCoord2fv, (const GLfloat*))                                           \
  X(void, vertexAttrib3f, glVertexAttrib3f, (GLuint, GLfloat, GLfloat, GLfloat))                  \
  X(void, vertexAttrib3fv, glVertexAttrib3fv, (GLuint, const GLfloat*))

// The compiled-vertex-array calls are fetched from the driver on first use.
void zvGLLockArrays(GLint first, GLsizei count);
// Ends the lock begun by zvGLLockArrays, and does nothing when the driver lookup gave null.
void zvGLUnlockArrays();

// Turns one list entry into a function pointer member and ignores the GL function name. The
// activeTexture entry, for example, becomes void(*activeTexture)(GLenum);
#define ZV_GL_DECLARE_ENTRY(result, member, function, params) result(*member) params;

// A plain aggregate of function pointers, so a whole table can be assigned at once and a single
// member replaced on its own. The members written out here come first and those of
// ZV_GL_DRAW_ENTRIES follow; an initialiser has to keep that order. Members that an initialiser
// leaves off at the end become null, and calling one would crash.
struct zvGLTable {
  // Only reserves names: a buffer object comes into being when its name is first bound.
  void (*genBuffers)(GLsizei n, GLuint* names);
  // The store, map and unmap calls act on whatever buffer is bound to target, so bind first. Name
  // 0 unbinds, after which array pointers mean client memory again.
  void (*bindBuffer)(GLenum target, GLuint name);
  // Replaces the bound buffer's whole store, even when the size is unchanged. Null data reserves
  // size bytes with undefined contents.
  void (*bufferData)(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
  // Null on failure, so test the result before writing. The pointer holds only until unmapBuffer,
  // which must come before the buffer is drawn from.
  void* (*mapBuffer)(GLenum target, GLenum access);
  // GL_FALSE means the contents were lost while mapped and have to be written again.
  GLboolean (*unmapBuffer)(GLenum target);
  // Name 0 and unused names are ignored. Deleting a bound buffer sets that binding back to 0.
  void (*deleteBuffers)(GLsizei n, const GLuint* names);
  // Returns one recorded error and clears it, so an error left by an earlier call can show up at a
  // later check.
  GLenum (*getError)(void);

  // View, projection, capabilities, lights and fog.
  const GLubyte* (*getString)(GLenum name);
  // The GL writes as many values as name has, one for GL_MAX_TEXTURE_IMAGE_UNITS but four for
  // GL_VIEWPORT, so the array must be large enough.
  void (*getIntegerv)(GLenum name, GLint* values);
  // A name the driver does not know records an error and leaves values untouched, so a fallback
  // has to be in place before the call. Matrix queries write 16 floats.
  void (*getFloatv)(GLenum name, GLfloat* values);
  // Selects the stack that loadMatrixf and the matrix calls of the drawing list change.
  // zvSetProjectionMatrix leaves GL_PROJECTION selected, so choose GL_MODELVIEW before loading a
  // modelview.
  void (*matrixMode)(GLenum mode);
  // Reads 16 floats column by column, with the translation in elements 12 to 14, and replaces the
  // top of the selected stack instead of multiplying it.
  void (*loadMatrixf)(const GLfloat* m);
  // Texture capabilities such as GL_TEXTURE_2D are kept per unit, so this acts on the unit last
  // chosen with activeTexture.
  void (*enable)(GLenum cap);
  // Switching a light or fog off keeps its parameters, which hold again once it is enabled.
  void (*disable)(GLenum cap);
  // A position or spot direction is transformed by the modelview matrix in force at the call, so
  // that matrix must be loaded first. A position with w = 0 is a direction.
  void (*lightfv)(GLenum light, GLenum name, const GLfloat* values);
  // Takes the single-valued parameters. GL_SPOT_CUTOFF accepts 0 to 90, or exactly 180 for a light
  // without a cone.
  void (*lightf)(GLenum light, GLenum name, GLfloat value);
  // The ambient colour reads four floats, alpha included.
  void (*lightModelfv)(GLenum name, const GLfloat* values);
  // Linear fog keeps (end - z) / (end - start) of the fragment's colour: start 10, end 30 and z 15
  // give 0.75. Start and end must therefore differ.
  void (*fogf)(GLenum name, GLfloat value);
  // GL_FOG_COLOR reads four floats, so a three-component colour needs a fourth element behind it.
  void (*fogfv)(GLenum name, const GLfloat* values);
  // Suits enumerated settings such as GL_FOG_MODE. The GL starts in GL_EXP, where start and end
  // have no effect until GL_LINEAR is chosen.
  void (*fogi)(GLenum name, GLint value);
  // Drawing.
  ZV_GL_DRAW_ENTRIES(ZV_GL_DECLARE_ENTRY)
};

// One table shared by the whole program: a replaced member redirects every later call made through
// it until zvGLUseDefaults. The real entries need a current GL context on the calling thread.
extern zvGLTable zvGL;

// Puts the real GL entry points back into zvGL.
void zvGLUseDefaults();
