// A small RGBA texture for the GL tests, drawn as it is (nearest texels).
#pragma once
#include <GL/gl.h>

#include <cstdint>
#include <vector>

// w x h texels, 4 bytes each; the binding is left at 0.
inline GLuint MakeTestTexture(int w, int h, const std::vector<uint8_t>& texels) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}
