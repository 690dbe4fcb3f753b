// A view set up without a display: the GL calls of the projection setters
// and the start-up probe go to quiet fakes, the library is started for a
// screen, and a projection can be recorded as the game would set it.
#pragma once
#include <gtest/gtest.h>

#include "renderlib/gl/zv_library.h"
#include "renderlib/gl/zv_view.h"
#include "renderlib/scene/zv_gl.h"
#include "renderlib/scene/zv_math.h"

namespace view_fixture {
inline const GLubyte* NoExtensions(GLenum) { return reinterpret_cast<const GLubyte*>(""); }
inline void FourUnits(GLenum, GLint* v) { *v = 4; }
inline void NoFloat(GLenum, GLfloat*) {}
inline void NoMode(GLenum) {}
inline void NoLoad(const GLfloat*) {}
}  // namespace view_fixture

class ViewTest : public testing::Test {
 protected:
  void SetUp() override {
    zvGLUseDefaults();
    zvGL.getString = view_fixture::NoExtensions;
    zvGL.getIntegerv = view_fixture::FourUnits;
    zvGL.getFloatv = view_fixture::NoFloat;
    zvGL.matrixMode = view_fixture::NoMode;
    zvGL.loadMatrixf = view_fixture::NoLoad;
    Screen(1280, 480);
  }
  void TearDown() override { zvGLUseDefaults(); }

  static void Screen(int32_t w, int32_t h) {
    const int32_t size[2] = {w, h};
    zvInitLibrary(size);
  }
  // fov in degrees, as the game's cameras give it.
  static void Perspective(float degrees, float aspect, float near = 0.01f, float far = 10000.0f) {
    zvMatrix p;
    zvMatPerspective(&p, static_cast<zvAngle>(degrees * 182.04443f), aspect, near, far);
    zvSetProjectionMatrix(&p, 0);
  }
  static void Ortho(float l, float r, float b, float t) {
    zvMatrix p;
    zvMatOrtho(&p, l, r, b, t, 0.1f, 1000.0f);
    zvSetProjectionMatrix(&p, kZvProjectionOrtho);
  }
};
