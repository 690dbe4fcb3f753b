// GL buffer calls of the rendering library answered from memory, for tests
// that load models without a GL context: each buffer is a byte vector that
// mapping hands out.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "renderlib/scene/zv_gl.h"

inline std::map<GLuint, std::vector<uint8_t>>& FakeBufferStore() {
  static std::map<GLuint, std::vector<uint8_t>> store;
  return store;
}

inline void FakeBuffers() {
  static GLuint bound = 0, next = 1;
  zvGL.genBuffers = [](GLsizei, GLuint* n) { *n = next++; };
  zvGL.bindBuffer = [](GLenum, GLuint n) { bound = n; };
  zvGL.bufferData = [](GLenum, GLsizeiptr size, const void*, GLenum) { FakeBufferStore()[bound].assign(size, 0); };
  zvGL.mapBuffer = [](GLenum, GLenum) -> void* { return FakeBufferStore()[bound].data(); };
  zvGL.unmapBuffer = [](GLenum) -> GLboolean { return GL_TRUE; };
  zvGL.deleteBuffers = [](GLsizei, const GLuint* n) { FakeBufferStore().erase(*n); };
  zvGL.getError = []() -> GLenum { return GL_NO_ERROR; };
}
