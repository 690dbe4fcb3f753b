// The window read back after a frame, with y downward as the 2D drawing
// has it. Include it first, or define GL_GLEXT_PROTOTYPES before any GL
// header.
#pragma once
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/screenshot.h"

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
  // Pixels in [x0, x1) x [y0, y1) whose channels sum above a threshold.
  int Bright(int x0, int y0, int x1, int y1, int above = 300) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y)[0] + At(x, y)[1] + At(x, y)[2] > above;
    return n;
  }
  // Mean of a channel over [x0, x1) x [y0, y1).
  float Mean(int channel, int x0, int y0, int x1, int y1) const {
    float sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += At(x, y)[channel];
    return sum / static_cast<float>((x1 - x0) * (y1 - y0));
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

// The picture as an RGB PNG, top row first.
inline bool SaveWindowPng(const Pixels& p, const std::string& path) {
  std::vector<uint8_t> rgb(1280 * 480 * 3);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 1280; ++x)
      for (int c = 0; c < 3; ++c) rgb[(y * 1280 + x) * 3 + c] = p.At(x, y)[c];
  return WritePng(path.c_str(), rgb.data(), 1280, 480);
}

// The picture as name in the folder that the environment variable dir_env
// names; nothing when it is not set.
inline void SaveWindowShot(const Pixels& p, const char* dir_env, const char* name) {
  const char* dir = getenv(dir_env);
  if (dir != nullptr) SaveWindowPng(p, std::string(dir) + "/" + name);
}
