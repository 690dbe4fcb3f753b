/*
 * Draws the sun as triangle fans around its projected screen point, and a row of flare discs on
 * the line from that point through the screen centre. SunGlareInit creates the halo and flare
 * tasks and links the flare to itself, so the flare reads the position that SunGlareUpdate writes.
 * The draw functions go through BeginSunDraw, which sets the 2D state or reports that there is
 * nothing to draw; after a success they must end with SetCameraProjection.
 */
#include "effect/sun_glare.h"

#include <GL/gl.h>

#include <cmath>

#include "effect/effect_group.h"
#include "render/render_init.h"
#include "render/scene_fence.h"
#include "render/scene_render.h"

namespace {

constexpr float kSun[3] = {25600.0f, 12800.0f, 25600.0f};
constexpr float kPi = 3.14159265358979f;
constexpr int kFanSegments = 32;

struct FlareDisc {
  float k, radius;
};
// k scales the offset from the screen centre: negative values fall on the sun's side, positive
// ones opposite. With the sun at x 420, -0.8 gives 400 and 1.4 gives 180.
const FlareDisc kFlareDiscs[] = {{-0.8f, 30}, {-0.5f, 15}, {-0.25f, 5}, {0.1f, 30}, {0.6f, 80}, {1.4f, 200}};

float g_brightness;

void Fan(float x, float y, float radius, const float centre[4], const float rim[4]) {
  SceneFenceNoteDraw();
  glBegin(GL_TRIANGLE_FAN);
  glColor4fv(centre);
  glVertex3f(x, y, 1.0f);
  glColor4fv(rim);
  // The last of the 33 rim points repeats the first angle, which closes the fan.
  for (int i = 0; i <= kFanSegments; ++i) {
    const float a = i * 2.0f * kPi / kFanSegments;
    glVertex3f(x + radius * cosf(a), y + radius * sinf(a), 1.0f);
  }
  glEnd();
}

// The sun's screen point, or false behind the camera; 2D state on.
bool BeginSunDraw(const TaskObject* o, float* x, float* y, bool depth_test) {
  const float at[3] = {o->position.x, o->position.y, o->position.z};
  // Fails before any state is changed, so the caller may simply return.
  if (!EffectProject(at, x, y)) return false;
  Begin2D();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  SetViewport(kViewScene);
  glDepthMask(GL_FALSE);
  glDisable(GL_TEXTURE_2D);
  if (depth_test) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  return true;
}

}  // namespace

void SunGlareInit(TaskObject* o) {
  InstallEffectClass(o, SunGlareUpdate, SunGlareDraw, 2);
  CreateTask(kGroupEffects, kEffectSunGlareHalo);
  TaskObject* flare = CreateTask(kGroupEffects, kEffectLensFlare);
  if (flare != nullptr) flare->link = o;
}

void SunGlareHaloInit(TaskObject* o) {
  InstallEffectClass(o, SunGlareUpdate, SunGlareHaloDraw, 7);
}

void LensFlareInit(TaskObject* o) {
  InstallEffectClass(o, LensFlareUpdate, LensFlareDraw, o->draw_layer);
}

void SunGlareUpdate(TaskObject* o) { o->position = zvVec{kSun[0], kSun[1], kSun[2]}; }
void LensFlareUpdate(TaskObject*) {}

void SunGlareDraw(TaskObject* o) {
  float x, y;
  if (!BeginSunDraw(o, &x, &y, true)) return;
  SetEffectBlend(GL_ONE, GL_ONE);
  const float centre[4] = {1, 1, 1, 0.9999f}, rim[4] = {0, 0, 0, 0};
  Fan(x, y, 20.0f, centre, rim);
  SetCameraProjection();
}

void SunGlareHaloDraw(TaskObject* o) {
  float x, y;
  if (!BeginSunDraw(o, &x, &y, true)) return;
  const float c1[4] = {0.5f, 0.5f, 0.5f, 0.5f}, r1[4] = {0, 0, 0, 0};
  const float c2[4] = {1, 1, 1, 0.9999f}, r2[4] = {0.5f, 0.25f, 0, 0};
  Fan(x, y, 40.0f, c1, r1);
  Fan(x, y, 20.0f, c2, r2);
  SetCameraProjection();
}

float LensFlareBrightness() { return g_brightness; }

void LensFlareDraw(TaskObject* o) {
  const TaskObject* sun = o->link != nullptr ? o->link : o;
  float x, y;
  if (!BeginSunDraw(sun, &x, &y, false)) return;
  SetEffectBlend(GL_ONE, GL_ONE);
  const float target = GetEffectTexture() / 100000.0f;
  // Moves once per successful draw, not per update; the clamps stop it from overshooting the
  // target.
  if (g_brightness < target)
    g_brightness = fminf(g_brightness + 0.002f, target);
  else
    g_brightness = fmaxf(g_brightness - 0.002f, target);
  const float b = g_brightness;
  const float centre[4] = {0, 0, 0, 0}, rim[4] = {b, b, b, 1.0f};
  for (const FlareDisc& d : kFlareDiscs) Fan(320.0f + (320.0f - x) * d.k, 240.0f + (240.0f - y) * d.k, d.radius, centre, rim);
  SetCameraProjection();
}
