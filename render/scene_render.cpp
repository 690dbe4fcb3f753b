// Stand-in until the scene render lands: there is no scene to draw yet, so a
// frame shows the clear colour, the screen fades and the text overlay.
#include "render/scene_render.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include "framework/bitset.h"
#include "framework/fade.h"
#include "framework/game_work.h"
#include "render/render_init.h"

namespace {
uint32_t g_fade_colour[2];

// A full-screen quad of the colour over one monitor's half of the window.
void FillMonitor(int screen, uint32_t rgba) {
  if ((rgba & 0xFFu) == 0) return;
  int half = screen == 0 ? 1 : 0;
  if (BitSetTest(gGameWork.SettingsBits, kSettingScreensSwapped)) half = 1 - half;
  glViewport(640 * half, 0, 640, 480);
  glColor4ub(rgba >> 24, (rgba >> 16) & 0xFF, (rgba >> 8) & 0xFF, rgba & 0xFF);
  DrawScreenQuad(0.0f);
}
}  // namespace

void SceneRender() {
  if (!glutGet(GLUT_INIT_STATE)) return;
  Begin2D();
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_FALSE);
  FillMonitor(1, g_fade_colour[1]);
  // The cross fade of screen 0 blends a frozen picture, which the stand-in
  // does not keep: only a plain fade covers screen 0.
  if (FadeGetState(0) != kFadeInScreen0) FillMonitor(0, g_fade_colour[0]);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  SetCameraProjection();
}

void SetCameraProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(80.0 * 480.0 / 640.0, 4.0 / 3.0, 0.01, 10000.0);
  glMatrixMode(GL_MODELVIEW);
}

void SetScreenFadeColor(uint32_t rgba, uint8_t screen) {
  if (screen < 2) g_fade_colour[screen] = rgba;
}

uint32_t GetScreenFadeColor(uint8_t screen) { return screen < 2 ? g_fade_colour[screen] : 0; }
