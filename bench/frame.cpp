// Frame time on the GL: a full frame of the scene render (target, region
// blits, text and credit overlays, the copies onto both halves) with the
// demo data's render initialisation, against a bare clear-and-swap frame
// in the same run; and the two ways a blit reads the target it draws into
// (texture barrier, scratch copy). The barrier is cheaper, but on this
// Mesa it does not make a blit see the draw just before it, so the game
// uses the scratch copy (region_copy.cpp). Mesa's rasteriser threads are turned off
// so the process's CPU time is the frame's cost. Needs an X display (Xvfb);
// the data root is the first argument or build/data_root/.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_ratio.h"
#include "framework/data_root.h"
#include "render/region_copy.h"
#include "render/render_init.h"
#include "render/scene_render.h"
#include "render/text_overlay.h"
#include "renderlib/gl/zv_library.h"

namespace {

void Overlays() {
  for (int row = 0; row < 20; ++row)
    PrintText(1, 0, 16, 40 + 16 * row, 2, 0xFFFFFFFFu, "SCORE %08d  HITS %d", row, row);
  for (int row = 0; row < 10; ++row) PrintText8(row & 1, 2, 2 + row, "DEBUG LINE %d", row);
  CreditQueueText("12/15", 3);
  CreditQueueSprite(1, 1);
  CreditQueueCredits(0, 1, 2, 3);
}

void EndFrame() {
  glFinish();
  glutSwapBuffers();
}

void BM_BareFrame(benchmark::State& state) {
  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 1280, 480);
    glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EndFrame();
  }
}

void SceneFrame(benchmark::State& state, RegionReadMode mode) {
  SetRegionReadMode(mode);
  if (GetRegionReadMode() != mode) {
    state.SkipWithError("mode not offered by this GL");
    return;
  }
  SetScreenBgColor(0x203040FFu, 0);
  SetScreenBgColor(0x402010FFu, 1);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Overlays();
    SceneRender();
    DrawTextBuffer(0);
    ClearCreditQueue();
    ClearTextBuffers();
    EndFrame();
  }
}

void BM_SceneFrameBarrier(benchmark::State& state) { SceneFrame(state, kRegionReadBarrier); }
void BM_SceneFrameScratch(benchmark::State& state) { SceneFrame(state, kRegionReadScratch); }

BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneFrameBarrier)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneFrameScratch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("LP_NUM_THREADS", "0", 0);
  std::string root = "build/data_root/";
  if (argc > 1 && argv[1][0] != '-') {
    root = argv[1];
    if (root.back() != '/') root += '/';
    argv[1] = argv[0];
    --argc;
    ++argv;
  }
  if (!getenv("DISPLAY")) {
    fprintf(stderr, "bench_frame: no X display\n");
    return 1;
  }
  int glut_argc = 1;
  char name[] = "bench_frame";
  char* glut_argv[] = {name, nullptr};
  glutInit(&glut_argc, glut_argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(1280, 480);
  glutCreateWindow("bench frame");
  const int32_t screen[2] = {1280, 480};
  zvInitLibrary(screen);
  DataRootSet(root.c_str());
  RenderInit();
  RatioReporter rep;
  if (!RunBenchmarks(argc, argv, &rep)) return 1;
  PrintRatios(rep, "Frame time ratios (lower is cheaper)",
              {{"scene frame (barrier) / bare frame", "BM_SceneFrameBarrier", "BM_BareFrame"},
               {"scene frame (scratch copy) / bare frame", "BM_SceneFrameScratch", "BM_BareFrame"},
               {"barrier / scratch copy", "BM_SceneFrameBarrier", "BM_SceneFrameScratch"}});
  return 0;
}
