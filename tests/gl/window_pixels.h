// The window read back after a frame, with y downward as the 2D drawing
// has it. Include it first, or define GL_GLEXT_PROTOTYPES before any GL
// header.
#pragma once
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <vector>

struct Pixels {
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[4 * ((479 - y) * 1280 + x)]; }  // y downward
  bool Lit(int x, int y) const {
    const uint8_t* p = At(x, y);
    return p[0] > 40 || p[1] > 40 || p[2] > 40;
  }
  // Lit pixels in [x0, x1) x [y0, y1).
  int Count(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Lit(x, y);
    return n;
  }
};

inline Pixels ReadWindow() {
  Pixels p;
  p.rgba.resize(1280 * 480 * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glFinish();
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 1280, 480, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
  return p;
}
