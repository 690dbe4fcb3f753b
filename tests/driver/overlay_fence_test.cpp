// The game's own 2D path against the scenes llvmpipe ends by itself: sprites
// that each change the texture, with shapes between them, far past what one
// of the driver's scenes holds. Run with the driver's signals held open
// (fence_widen preloaded) and one rasteriser thread, a scene the driver ended
// inside a draw has its fence freed while the thread still signals it, and
// the process dies with a corrupted heap; the draw loops must end their
// scenes through the held calls first. Without the preloaded library (or
// without rasteriser threads) the test skips.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/draw2d.h"
#include "render/render_init.h"
#include "render/scene_fence.h"
#include "tests/gl/gl_context.h"
#include "tests/gl/test_texture.h"

namespace {

GLuint SolidTexture(uint8_t grey) {
  return MakeTestTexture(16, 16, std::vector<uint8_t>(16 * 16 * 4, grey));
}

TEST(OverlayFence, SpritesPastADriverSceneEndNoSceneByThemselves) {
  const char* preload = getenv("LD_PRELOAD");
  const char* threads = getenv("LP_NUM_THREADS");
  auto by_itself = reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "FenceWidenScenesByItself"));
  if (!preload || !strstr(preload, "fence_widen") || !by_itself || !threads || atoi(threads) < 1)
    GTEST_SKIP() << "runs with fence_widen preloaded and rasteriser threads";
  if (!GlTestWindow()) GTEST_SKIP() << "no X display";
  glutSetWindow(GlTestWindow());
  if (!SceneFenceHolds()) GTEST_SKIP() << "not llvmpipe";
  const GLuint textures[2] = {SolidTexture(0x60), SolidTexture(0xC0)};
  const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  // About 1,200 such sprites fill one of the driver's scenes; each frame
  // draws three times that, as a screen full of shot impacts may.
  constexpr int kFrames = 40, kSprites = 3600;
  const struct {
    const char* name;
    bool steady;
  } runs[] = {{"plain run", false}, {"steady run", true}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    for (int frame = 0; frame < kFrames; ++frame) {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      Begin2D();
      if (run.steady) Begin2DSteadyTexturing();
      for (int n = 0; n < kSprites; ++n) {
        const float x = static_cast<float>(n % 60) * 10.0f, y = static_cast<float>(n / 60 % 45) * 10.0f;
        const float points[8] = {x, y, x + 8, y, x + 8, y + 8, x, y + 8};
        DrawTexNameQuadPoints(points, uv, textures[n % 2], 0xFFFFFFFFu);
        if (n % 3 == 0) FillRect(x, y, 4, 4, 1.0f, 0xFF000080u);
      }
      if (run.steady) End2DSteadyTexturing();
      SceneFenceFlush();
      glutSwapBuffers();
    }
  }
  glFinish();
  EXPECT_EQ(by_itself(), 0) << "the driver ended scenes by itself inside the draws";
  glDeleteTextures(2, textures);
}

}  // namespace
