// Stand-in test menu until the operator menu lands: one screen with the EXIT
// item; TEST selects it and ends the program.
#include "cabinet/test_mode.h"

#include <GL/gl.h>

#include "cabinet/io_thread.h"
#include "framework/game_work.h"
#include "render/render_init.h"
#include "render/scene_render.h"
#include "render/text_overlay.h"

void TestModeEnter() {
  SetIoTestMode(1);
  SetInTestMenu(1);
}

void TestModeFrame() {
  Begin2D();
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_FALSE);
  for (int half = 0; half < 2; ++half) {
    glViewport(640 * half, 0, 640, 480);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    DrawScreenQuad(1.0f);
  }
  SetCameraProjection();
  for (int screen = 0; screen < 2; ++screen) {
    PrintText8(screen, 10, 6, "TEST MODE");
    PrintText8(screen, 10, 10, "> EXIT");
    PrintText8(screen, 10, 14, "PRESS TEST BUTTON");
  }
  // The latch, not the snapshot's edge: a press shorter than a frame counts.
  if (TestButtonLatched()) TestModeExit();
}

void TestModeExit() {
  gGameWork.test_mode = 0;
  SetInTestMenu(0);
  SetIoTestMode(0);
  QuitRequest();
}
