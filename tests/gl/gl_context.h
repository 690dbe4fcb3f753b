// One GL context for every GL test of this executable: a hidden-by-default
// 1280x480 GLUT window on the X display the test script provides (Xvfb with
// Mesa's software GL). Tests derive from GlTest; without a display they skip.
#pragma once
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "renderlib/gl/zv_library.h"
#include "renderlib/scene/zv_gl.h"

// Creates the window once per process; 0 when there is no display.
inline int GlTestWindow() {
  static int window = -1;
  if (window >= 0) return window;
  window = 0;
  if (!getenv("DISPLAY")) return window;
  int argc = 1;
  char name[] = "gl_test";
  char* argv[] = {name, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowPosition(0, 0);
  glutInitWindowSize(1280, 480);
  window = glutCreateWindow("gl test");
  return window;
}

// Unbinds and switches off what a test may have left in the shared context
// and resets the viewport, matrices and the material library's memory.
void ResetGlTestState();
void ResetRenderTestState();

class GlTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!GlTestWindow()) GTEST_SKIP() << "no X display";
    glutSetWindow(GlTestWindow());
    zvGLUseDefaults();
    ResetGlTestState();
    ResetRenderTestState();
    // Started on the context as the boot does, so the capability record
    // (texture units and the like) is the real GL's.
    const int32_t screen[2] = {1280, 480};
    zvInitLibrary(screen);
  }
  // Drains the GL error queue; returns the first error seen (0 for none).
  static GLenum TakeGlError() {
    GLenum first = glGetError(), e;
    while ((e = glGetError()) != GL_NO_ERROR) (void)e;
    return first;
  }
};
