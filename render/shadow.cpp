// Draws round grey shadows as discs seen from a light that follows the camera. ShadowPass sets up
// the light view and projection, lets the casters draw through DrawBlobShadow, copies the result
// into two textures and works out the matrices that project them onto the scene. g_shadow carries
// the light view from the pass to the casters. DrawBlobShadow sets neither the projection nor the
// polygon offset itself, so it belongs inside a caster's callback. Without a usable camera the
// matrices of the last full pass stay in use.
#define GL_GLEXT_PROTOTYPES 1
#include "render/shadow.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>

#include "cabinet/meters.h"
#include "framework/bitset.h"
#include "framework/game_work.h"
#include "framework/task.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/render_init.h"
#include "render/scene_fence.h"
#include "render/scene_render.h"
#include "renderlib/gl/zv_draw_state.h"
#include "renderlib/gl/zv_view.h"
#include "renderlib/scene/zv_hierarchy.h"
#include "renderlib/scene/zv_math.h"

namespace {
constexpr float kShadowGrey = 0.3f;
constexpr float kDiscCentreGrey = 0.4f;
constexpr int kDiscRim = 9;

struct ShadowState {
  zvMatrix lightView;
  zvMatrix texture[2];
};
ShadowState g_shadow = [] {
  ShadowState s;
  zvMatIdentity(&s.lightView);
  zvMatIdentity(&s.texture[0]);
  zvMatIdentity(&s.texture[1]);
  return s;
}();

// Nodes without the hit flag are skipped. The node matrices are already in light space, where the
// light looks down -z, so adding r to z lifts a disc towards the light by its own radius: a node
// at z -30 with rest scale 1 gives r 2 and a disc at z -28.
void Fans(const ModelEntry* e, const InstanceWork* w, bool shaded) {
  for (int32_t n = 0; n < e->object->nodeCount; ++n) {
    if (!(e->hitZones[n] & kHitColl)) continue;
    const float* c = &w->nodeMatrices[n].m[12];
    const float r = 2.0f * e->object->nodes[n].scale[0];
    const float z = c[2] + r;
    SceneFenceNoteDraw();
    glBegin(GL_TRIANGLE_FAN);
    if (shaded) glColor4f(kDiscCentreGrey, kDiscCentreGrey, kDiscCentreGrey, 1.0f);
    glVertex3f(c[0], c[1], z);
    if (shaded) glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Eight steps of 45 degrees, 8192 angle units apart, need nine rim points: k = 8 gives 65536,
    // a full turn, and closes the fan on its first point.
    for (int k = 0; k < kDiscRim; ++k) {
      const zvAngle a = static_cast<zvAngle>(std::lround(k * 360.0 / 8.0 * 182.04443));
      glVertex3f(c[0] + r * zvCos(a), c[1] + r * zvSin(a), z);
    }
    glEnd();
  }
  SceneFenceFlush();
}
}  // namespace

void ShadowLightLookAt(const CameraRecord* camera, float eye[3], float centre[3], float up[3]) {
  zvAngle fov;
  float aspect;
  zvMatrix view;
  const bool known = GetCameraView(&fov, &aspect, &view, camera) != 0;
  const float ex = known ? camera->data.eye[0] : 0.0f, ey = known ? camera->data.eye[1] : 0.0f,
              ez = known ? camera->data.eye[2] : 0.0f;
  // A camera with a target gets a light 30 above its eye, aimed at the point 50 ahead of the eye.
  // An eye at (0, 10, 0) looking along +x gives light eye (0, 40, 0), centre (50, 10, 0) and up
  // (50, 0, 0); gluLookAt needs no unit up vector.
  if (known && camera->type == kZvCameraUpVector) {
    zvVec f = {camera->data.look.target[0] - ex, camera->data.look.target[1] - ey, camera->data.look.target[2] - ez};
    zvVecNormalize(&f, &f);
    zvVecScale(&f, &f, 50.0f);
    eye[0] = ex, eye[1] = ey + 30.0f, eye[2] = ez;
    centre[0] = ex + f.x, centre[1] = ey + f.y, centre[2] = ez + f.z;
    up[0] = f.x, up[1] = f.y, up[2] = f.z;
    return;
  }
  // The light looks straight down from height 30, whatever the camera's own height. The view runs
  // along y here, so the up vector has to be another axis.
  eye[0] = ex, eye[1] = 30.0f, eye[2] = ez;
  centre[0] = ex, centre[1] = 0.0f, centre[2] = ez;
  up[0] = 0.0f, up[1] = 0.0f, up[2] = 1.0f;
}

void ShadowPass(TaskObject* const* casters, uint32_t count) {
  if (!BitSetTest(gGameWork.SettingsBits, kSettingShadowRequest)) return;
  const CameraRecord* camera = GetCurrentCamera();
  zvAngle fov;
  float aspect;
  zvMatrix view;
  if (camera && GetCameraView(&fov, &aspect, &view, camera)) {
    const ShadowMap* map0 = GetShadowMap(0);
    RenderHookBegin(gRenderHook);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    float eye[3], centre[3], up[3];
    ShadowLightLookAt(camera, eye, centre, up);
    gluLookAt(eye[0], eye[1], eye[2], centre[0], centre[1], centre[2], up[0], up[1], up[2]);
    // Read back before the callbacks run, because DrawBlobShadow builds its matrices from it.
    glGetFloatv(GL_MODELVIEW_MATRIX, g_shadow.lightView.m);
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLint viewport[4], matrixMode;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glViewport(0, 0, map0->width, map0->height);
    zvSetProjectionMatrix(&map0->lightProjection, kZvProjectionOrtho);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 2.0f);
    for (uint32_t n = 0; n < count; ++n)
      if (casters[n]->shadow_caster) casters[n]->shadow_caster(casters[n]);
    glDisable(GL_POLYGON_OFFSET_FILL);
    for (int m = 0; m < 2; ++m) {
      glBindTexture(GL_TEXTURE_2D, GetShadowMap(m)->texture);
      SceneFenceCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, map0->width, map0->height);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    SetCameraProjection();
    glMatrixMode(static_cast<GLenum>(matrixMode));
    zvMatrix inverse, a, b;
    zvMatInverse(&inverse, &view);
    for (int m = 0; m < 2; ++m) {
      // Camera space goes back to world, then into light view and light clip space. The scale and
      // shift by 0.5 turn clip x and y into texture coordinates: -1 becomes 0 and 1 becomes 1.
      zvMatMultiply(&a, &g_shadow.lightView, &inverse);
      zvMatPreProj(&b, &GetShadowMap(m)->lightProjection, &a);
      zvMatPreScale(&a, 0.5f, 0.5f, 1.0f, &b);
      zvMatPreTrans(&g_shadow.texture[m], 0.5f, 0.5f, 1.0f, &a);
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    RenderHookEnd(gRenderHook);
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (int m = 0; m < 2; ++m)
    zvSetTexProjection(m, GetShadowMap(m)->texture, &g_shadow.texture[m], kShadowGrey, kShadowGrey, kShadowGrey);
}

void DrawBlobShadow(ModelInstance* i, const zvMatrix* orientation, const float position[3]) {
  if (!BitSetTest(gGameWork.SettingsBits, kSettingShadowRequest) || !i) return;
  if ((i->flags & (kInstanceBound | kInstanceWorkHeld)) != (kInstanceBound | kInstanceWorkHeld)) return;
  const ModelEntry* e = GetInstanceModel(i);
  InstanceWork* w = GetInstanceWork(i);
  if (!e || !w) return;
  zvMatrix world, m;
  zvMatCopy(&world, orientation);
  const zvVec p = {position[0], position[1], position[2]};
  zvMatSetTrans(&world, &p);
  zvMatMulScale(&world, &world, i->scale, i->scale, i->scale);
  // This leaves the instance's node matrices in light space, so they must be computed again before
  // the model itself is drawn.
  zvMatMultiply(&m, &g_shadow.lightView, &world);
  const int32_t nodes = e->object->nodeCount;
  memset(w->nodeFlags, 0, sizeof(uint32_t) * static_cast<size_t>(nodes));
  if (i->flags & kInstanceMotionSet) zvCalcNodeMatricesPose(w->nodeMatrices, e->object, w->currentPose, &m);
  else zvCalcNodeMatrices(w->nodeMatrices, e->object, &m);

  const ShadowMap* map0 = GetShadowMap(0);
  glViewport(0, 0, map0->width, map0->height);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glUseProgram(0);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_BLEND);
  // The first round of discs writes depth alone. The second runs with the depth test off, which
  // also stops depth writes, and multiplies the target by the disc colour: a white rim changes
  // nothing, a centre leaves 0.4 and two centres on one spot leave 0.16.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  if (!e->nodeNames || !e->hitZones) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return;
  }
  Fans(e, w, false);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_DST_COLOR, GL_ZERO);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  Fans(e, w, true);
}

const zvMatrix* GetShadowLightView() { return &g_shadow.lightView; }
const zvMatrix* GetShadowTextureMatrix(int m) { return m == 0 || m == 1 ? &g_shadow.texture[m] : nullptr; }
