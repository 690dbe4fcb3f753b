// The drawing tests' fixture: the shared GL window with the library started
// on it for the whole 1280 x 480 window.
#pragma once
#include "renderlib/gl/zv_library.h"
#include "tests/gl/gl_context.h"

class DrawGlTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    const int32_t size[2] = {1280, 480};
    zvInitLibrary(size);
  }
};
