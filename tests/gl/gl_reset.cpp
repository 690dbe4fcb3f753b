// Puts the shared test context back to a fresh context's state, so that no
// GL test sees what an earlier one left bound or switched on.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "render/scene_render.h"
#include "renderlib/gl/zv_material.h"
#include "tests/gl/gl_context.h"

// Sets GL state back to its defaults with direct GL calls, then clears the error queue and the
// material library's cached state. GlTest::SetUp runs it with the window current before each test,
// followed by ResetRenderTestState for the settings that live outside GL. Order matters in places:
// texture units end on unit 0, and the matrices are reset before the light positions.
void ResetGlTestState() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glUseProgram(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  // Starts at 1 so that unit 0 is still reset if the query writes nothing.
  GLint units = 1;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  // Counts down so that unit 0 is left active for both server and client state, as in a new
  // context. With 4 units the order is 3, 2, 1, 0.
  for (GLint u = units - 1; u >= 0; --u) {
    glActiveTexture(GL_TEXTURE0 + u);
    glClientActiveTexture(GL_TEXTURE0 + u);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_CUBE_MAP);
    for (GLenum g : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}) glDisable(g);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // Each unit has its own texture matrix, so this belongs inside the loop. It leaves the matrix
    // mode on GL_TEXTURE until the projection and model-view loop below changes it.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
  }
  for (GLenum a : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY}) glDisableClientState(a);
  for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_FOG,
                     GL_LIGHTING, GL_NORMALIZE, GL_COLOR_MATERIAL, GL_POLYGON_OFFSET_FILL, GL_CLIP_PLANE0})
    glDisable(cap);
  for (int l = 0; l < 8; ++l) glDisable(GL_LIGHT0 + l);
  // glClear obeys the write masks, so a mask left off would let old depth or colour survive the
  // next test's clear.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthFunc(GL_LESS);
  glDepthRange(0.0, 1.0);
  glBlendFunc(GL_ONE, GL_ZERO);
  glBlendEquation(GL_FUNC_ADD);
  glAlphaFunc(GL_ALWAYS, 0.0f);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glShadeModel(GL_SMOOTH);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  glViewport(0, 0, 1280, 480);
  glScissor(0, 0, 1280, 480);
  // Model-view comes last because that is the default mode, and because glLightfv transforms
  // positions and spot directions by the current model-view matrix.
  for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(m);
    glLoadIdentity();
  }
  // Light, material and fog parameters as a fresh context has them (the
  // positions under the identity just loaded): a test that lights with GL's
  // defaults must not see the colours an earlier scene set.
  const GLfloat black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, grey[4] = {0.2f, 0.2f, 0.2f, 1};
  const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1}, toward_z[4] = {0, 0, 1, 0}, down_z[3] = {0, 0, -1};
  for (int l = 0; l < 8; ++l) {
    const GLenum light = GL_LIGHT0 + l;
    glLightfv(light, GL_AMBIENT, black);
    // Only light 0 starts with white diffuse and specular; lights 1 to 7 start black.
    glLightfv(light, GL_DIFFUSE, l == 0 ? white : black);
    glLightfv(light, GL_SPECULAR, l == 0 ? white : black);
    glLightfv(light, GL_POSITION, toward_z);
    glLightfv(light, GL_SPOT_DIRECTION, down_z);
    glLightf(light, GL_SPOT_EXPONENT, 0.0f);
    // A cutoff of 180 means no spot cone, so the light shines in all directions.
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
    glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
  }
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, grey);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
  // These calls take full effect only because GL_COLOR_MATERIAL was disabled above; while it is
  // on, the tracked colours follow glColor instead.
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, grey);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  const GLfloat no_fog[4] = {0, 0, 0, 0};
  glFogi(GL_FOG_MODE, GL_EXP);
  glFogf(GL_FOG_DENSITY, 1.0f);
  glFogf(GL_FOG_START, 0.0f);
  glFogf(GL_FOG_END, 1.0f);
  glFogfv(GL_FOG_COLOR, no_fog);
  // glGetError hands back one recorded error per call, so it is repeated until none is left.
  // Otherwise an enum this GL rejects above would appear as the next test's error.
  while (glGetError() != GL_NO_ERROR) {
  }
  // The material library's memory of what it last set matches the GL again.
  zvResetMaterialState();
}

// These values are kept by the scene render, not by GL, so the GL reset cannot clear them.
// Background and fade are set for screens 0 and 1 separately; the flash and the low-resolution mix
// take no screen.
void ResetRenderTestState() {
  for (uint8_t screen = 0; screen < 2; ++screen) {
    SetScreenBgColor(0x000000FFu, screen);
    SetScreenFadeColor(0, screen);
  }
  StartScreenFlash(0);
  SetLowResMixFactor(1.0f);
}
