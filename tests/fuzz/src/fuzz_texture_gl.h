// The texture calls of the DDS uploader, defined here in place of the
// driver's: the executable's own definitions win over the GL library's, so
// uploads run without a display. Every upload reads each byte the call's
// size and format say it takes (a read past the file is the sanitizer's to
// see) and checks what the driver would refuse. Include in one source of a
// target only.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstring>

#include "tests/fuzz/src/fuzz_support.h"

namespace fuzz_gl {
inline GLuint g_next_texture = 1;
inline GLuint g_bound_texture = 0;
inline volatile uint32_t g_sink = 0;

inline void Touch(const void* data, size_t bytes) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes; ++i) sum += p[i];
  g_sink = sum;
}

inline size_t PixelBytes(GLenum format, GLenum type) {
  size_t components = format == GL_RGBA || format == GL_BGRA ? 4 : format == GL_RGB ? 3
                      : format == GL_LUMINANCE_ALPHA                                ? 2
                                                                                    : 1;
  switch (type) {
    case GL_UNSIGNED_BYTE: return components;
    case GL_UNSIGNED_BYTE_3_3_2: return 1;
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_1_5_5_5_REV:
    case GL_UNSIGNED_SHORT_4_4_4_4_REV: return 2;
    case GL_UNSIGNED_INT_8_8_8_8_REV:
    case GL_UNSIGNED_INT_2_10_10_10_REV: return 4;
  }
  FuzzFail("glTexImage2D: type 0x%X", type);
}

inline void CheckLevel(const char* call, GLint level, GLsizei width, GLsizei height) {
  if (g_bound_texture == 0) FuzzFail("%s: no texture bound", call);
  if (level < 0 || level > 31 || width < 1 || height < 1 || width > 65535 || height > 65535)
    FuzzFail("%s: level %d of %dx%d", call, level, width, height);
}
}  // namespace fuzz_gl

extern "C" {
void glGenTextures(GLsizei n, GLuint* names) {
  for (GLsizei i = 0; i < n; ++i) names[i] = fuzz_gl::g_next_texture++;
}
void glBindTexture(GLenum, GLuint name) { fuzz_gl::g_bound_texture = name; }
void glDeleteTextures(GLsizei n, const GLuint* names) {
  for (GLsizei i = 0; i < n; ++i)
    if (names[i] == fuzz_gl::g_bound_texture) fuzz_gl::g_bound_texture = 0;
}
void glTexParameteri(GLenum, GLenum name, GLint value) {
  if (name == GL_TEXTURE_MAX_LEVEL && (value < 0 || value > 31)) FuzzFail("glTexParameteri: max level %d", value);
}
void glTexParameterf(GLenum, GLenum, GLfloat) {}
void glPixelStorei(GLenum, GLint) {}
void glGetIntegerv(GLenum, GLint* values) { values[0] = 4; }
const GLubyte* glGetString(GLenum) { return reinterpret_cast<const GLubyte*>(""); }
void glTexImage2D(GLenum, GLint level, GLint, GLsizei width, GLsizei height, GLint, GLenum format, GLenum type,
                  const void* pixels) {
  fuzz_gl::CheckLevel("glTexImage2D", level, width, height);
  // Rows packed (an unpack alignment of 1, as the uploader sets it).
  fuzz_gl::Touch(pixels, size_t(width) * size_t(height) * fuzz_gl::PixelBytes(format, type));
}
void glCompressedTexImage2D(GLenum, GLint level, GLenum format, GLsizei width, GLsizei height, GLint,
                            GLsizei bytes, const void* data) {
  fuzz_gl::CheckLevel("glCompressedTexImage2D", level, width, height);
  size_t block = format == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT ? 8 : 16;
  size_t need = size_t((width + 3) / 4) * size_t((height + 3) / 4) * block;
  if (bytes < 0 || size_t(bytes) != need) FuzzFail("glCompressedTexImage2D: %d bytes for %dx%d", bytes, width, height);
  fuzz_gl::Touch(data, need);
}
}
