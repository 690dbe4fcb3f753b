/*
 * Ties the effect class ids to their init functions, creates a stage's class objects and supplies
 * the drawing, projection and colour helpers that effects share. An init passes its update and
 * draw functions to InstallEffectClass; a draw function can then call BeginSceneEffect or
 * BeginScreenEffect to set the GL state its quads rely on. Only the drop counters are kept between
 * calls, and the camera matrices are fetched anew by each helper that needs them.
 */
#include "effect/effect_group.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "effect/damage_overlay.h"
#include "effect/impact.h"
#include "effect/kill_emitter.h"
#include "effect/kill_marker.h"
#include "effect/particles.h"
#include "effect/sun_glare.h"
#include "effect/effect_links.h"
#include "render/angle.h"
#include "render/render_init.h"
#include "render/dds_texture.h"
#include "render/scene_fence.h"
#include "render/scene_render.h"
#include "renderlib/scene/zv_math.h"

const TaskKindEntry kEffectClassTable[kEffectClassCount] = {
    {kEffectSunGlare, SunGlareInit},
    {kEffectSunGlareHalo, SunGlareHaloInit},
    {kEffectLensFlare, LensFlareInit},
    {kEffectDust, DustInit},
    {kEffectRocketParticles, RocketParticlesInit},
    {kEffectModel, ModelEffectInit},
    {kEffectSurfaceImpact, SurfaceImpactInit},
    {kEffectShotImpact, ShotImpactInit},
    {kEffectSparks, SparkInit},
    {kEffectDamageOverlay, DamageOverlayInit},
    {kEffectKillMarker, KillMarkerInit},
};

const float kFacingUVDust[8] = {0, 1, 1, 1, 1, 0, 0, 0};
const float kFacingUVImpact[8] = {0, 0, 1, 0, 1, 1, 0, 1};

namespace {
uint32_t g_drops[kEffectPoolCount];
}  // namespace

void CreateStageEffects() {
  const int32_t order[] = {kEffectDust, kEffectRocketParticles, kEffectSurfaceImpact, kEffectSparks,
                           kEffectKillMarker, kEffectShotImpact};
  for (int32_t c : order) CreateTask(kGroupEffects, c);
  // Made through its own function because that also records the object's pointer, which the
  // overlay's requests go through.
  CreateDamageOverlayTask();
}

void InstallEffectClass(TaskObject* o, TaskFunc update, TaskFunc draw, uint32_t layer, uint8_t visible) {
  SetTaskUpdate(o, update);
  SetTaskDraw(o, draw);
  o->draw_layer = layer;
  // A zero leaves the object's present visibility alone instead of hiding it.
  if (visible) o->visible = 1;
}

void CountEffectDrop(EffectPoolId pool) {
  if (pool < kEffectPoolCount) g_drops[pool] += 1;
}
uint32_t EffectDrops(EffectPoolId pool) { return pool < kEffectPoolCount ? g_drops[pool] : 0; }
void ResetEffectDrops() { memset(g_drops, 0, sizeof g_drops); }

int RandMod(int n) { return rand() % (n > 1 ? n : 1); }

void SetEffectBlend(uint32_t src, uint32_t dst) {
  glEnable(GL_BLEND);
  glBlendFunc(src, dst);
}

void BeginSceneEffect(uint32_t blend_src, uint32_t blend_dst) {
  zvMatrix view, inverse;
  EffectViewMatrices(&view, &inverse);
  // The defaults go first, so the settings below have the last word. With depth writes off,
  // translucent sprites are hidden by nearer geometry without blocking one another.
  SetDefaultGLState(&view);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_LIGHTING);
  glEnable(GL_ALPHA_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  SetViewport(kViewScene);
  SetEffectBlend(blend_src, blend_dst);
}

void BeginScreenEffect() {
  Begin2D();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_FALSE);
  SetViewport(kViewMonitor0);
  glEnable(GL_BLEND);
}

void BindEffectTexture(int32_t number) {
  const uint32_t name = number < 0 ? 0 : GetSceneTexture(static_cast<uint32_t>(number));
  if (name == 0) {
    glDisable(GL_TEXTURE_2D);
    return;
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, name);
}

void DrawFacingSquare(const float at[3], float h, const float uv[8], uint32_t angle, float alpha) {
  zvMatrix view, inverse;
  EffectViewMatrices(&view, &inverse);
  // The inverse view turns camera axes into world axes; with the particle's
  // position as its translation the square faces the camera.
  inverse.m[12] = at[0];
  inverse.m[13] = at[1];
  inverse.m[14] = at[2];
  zvMatrix model_view;
  // The two rotations cancel, leaving an unrotated square at the particle's view-space position.
  zvMatMultiply(&model_view, &view, &inverse);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(model_view.m);
  const float corners[8] = {-h, h, h, h, h, -h, -h, -h};
  const float s = zvSin(static_cast<zvAngle>(angle)), c = zvCos(static_cast<zvAngle>(angle));
  glColor4f(1.0f, 1.0f, 1.0f, alpha);
  SceneFenceNoteDraw();
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    const float x = corners[2 * i], y = corners[2 * i + 1];
    glTexCoord2f(uv[2 * i], uv[2 * i + 1]);
    glVertex3f(x * c - y * s, x * s + y * c, 0.0f);
  }
  glEnd();
}

bool EffectProject(const float world[3], float* x, float* y) {
  float out[3], view_z = 0.0f;
  // Failure here leaves x and y untouched, while a view z of 0 or more is rejected only after they
  // are written.
  if (!ProjectToScreen(out, &view_z, world, GetCurrentCamera())) return false;
  *x = out[0];
  *y = out[1];
  return view_z < 0.0f;
}

float EffectCameraDistance(const float world[3]) {
  float eye[3];
  EffectCameraEye(eye);
  const zvVec a = {world[0], world[1], world[2]}, b = {eye[0], eye[1], eye[2]};
  return zvVecDistance(&a, &b);
}

uint32_t EffectByte(float v) {
  const float b = v * 255.0f;
  // The negated test also catches NaN, and both limits are checked before the cast because
  // converting an out-of-range float is undefined. An input of 0.5 gives 127.5, cut to 127.
  if (!(b > 0.0f)) return 0;
  return b >= 255.0f ? 255u : static_cast<uint32_t>(b);
}

uint32_t GreyColour(float v) {
  const uint32_t b = EffectByte(v);
  return b << 24 | b << 16 | b << 8 | b;
}

float CloseRangeGrowth(float distance, float range, float top) {
  if (!(range > 0.0f)) return 1.0f;
  const float t = 1.0f - distance / range;
  if (!(t >= 0.625f)) return 1.0f;
  // The factor is 1 / 0.375, so growth starts at 0.375 of the range and reaches top at distance 0.
  // With range 100, distance 25 and top 3, t is 0.75, e is 1 and the size doubles.
  const float e = (t - 0.625f) * 2.6666667f * top;
  return 1.0f + (e < top ? e : top);
}
