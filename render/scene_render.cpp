// Stand-in until the scene render lands: there is no scene to draw yet, so a
// frame shows only the clear colour and the text overlay.
#include "render/scene_render.h"

#include <GL/gl.h>
#include <GL/glu.h>

void SceneRender() {}

void SetCameraProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(80.0 * 480.0 / 640.0, 4.0 / 3.0, 0.01, 10000.0);
  glMatrixMode(GL_MODELVIEW);
}
