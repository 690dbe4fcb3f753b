// Stand-in until the render target, fonts and shader table land: only the
// 2D state, the render hook handle and the default projection.
#include "render/render_init.h"

#include <GL/gl.h>

#include "cabinet/meters.h"
#include "framework/frame.h"
#include "render/scene_render.h"

void* gRenderHook = nullptr;

void RenderInit() {
  gRenderHook = RenderHookCreate();
  RenderHookBegin(gRenderHook);
  glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
  glClearDepth(1.0);
  RenderHookEnd(gRenderHook);
  SetCameraProjection();
}

void Begin2D() {
  glShadeModel(GL_SMOOTH);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 640, 480, 0, 0, -1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_FOG);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
}

// The shader build comes with the shader table; nothing to build yet.
void ResetShaderTable() {}
int RegisterModelShaders(uint32_t) { return 1; }
int RegisterSceneShaders(uint32_t) { return 1; }

void EndFrameHook() {}

void DrawScreenQuad(float z) {
  BeginPrimitive(GL_QUADS);
  glVertex3f(0.0f, 0.0f, z);
  glVertex3f(640.0f, 0.0f, z);
  glVertex3f(640.0f, 480.0f, z);
  glVertex3f(0.0f, 480.0f, z);
  EndPrimitive();
}
