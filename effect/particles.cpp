/*
 * Keeps dust, rocket smoke and rocket flame in fixed pools and plays each explosion as a single
 * model object. The spawn calls fill free slots; the update of the owning task then ages the used
 * slots and frees them at the end of their life, and its draw shows the rest as squares. The Init
 * of a pool's task clears the pool, so particles spawned before it are lost. An explosion takes no
 * slot: its task object carries the model and deletes itself when the motion ends.
 */
#include "effect/particles.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "effect/effect_group.h"
#include "effect/effect_links.h"
#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/scene_render.h"
#include "renderlib/scene/zv_math.h"

namespace {

enum {
  kDustTexture = 200,
  kSmokeTexture = 600,
  kFlameTexture = 601,
  kSmokeLife = 300,
  kFlameLife = 10,
};

DustParticle g_dust[kDustPoolSize];
RocketParticle g_smoke[kSmokePoolSize];
RocketParticle g_flame[kFlamePoolSize];

struct ExplosionNames {
  const char* model[2];
  const char* motion[2];
};
const ExplosionNames kRocketExplosion = {{"ROCKET_EXP01", "ROCKET_EXP02"}, {"MOT_ROCKET_EXP01", "MOT_ROCKET_EXP02"}};
const ExplosionNames kWsmkExplosion = {{"WSMK_EXP01", "WSMK_EXP02"}, {"MOT_WSMK_EXP01", "MOT_WSMK_EXP02"}};

void SpawnExplosion(const ExplosionNames& names, float x, float y, float z, int variant) {
  TaskObject* o = CreateTask(kGroupEffects, kEffectModel);
  if (o == nullptr) return;
  const int v = variant == 1 ? 1 : 0;
  o->position = zvVec{x, y, z};
  zvMatrix view;
  EffectViewMatrices(&view, &o->orientation_matrix);
  SetModel(&o->model, names.model[v]);
  SetMotion(&o->model, names.motion[v]);
  SetMaterialMotion(&o->model, names.model[v]);
}

void StepRocketPool(RocketParticle* pool, int count, bool moves) {
  for (int i = 0; i < count; ++i) {
    RocketParticle& p = pool[i];
    if (p.in_use == 0 || p.life == 0) continue;
    if (moves) {
      p.x += p.vx;
      p.y += p.vy;
      p.z += p.vz;
    }
    // The life before the decrement decides: a smoke slot that starts at 300 is freed in its 300th
    // step, so its alpha counter is still 1 after the step before.
    const uint32_t was = p.life;
    p.life -= 1;
    p.alpha_counter = p.alpha_counter > 0.0f ? p.alpha_counter - 1.0f : 0.0f;
    if (was == 1) p.in_use = 0;
  }
}

}  // namespace

DustParticle* DustPool() { return g_dust; }
RocketParticle* SmokePool() { return g_smoke; }
RocketParticle* FlamePool() { return g_flame; }

void SpawnDust(float x, float y, float z, float scale) {
  float f = 0.5f * scale;
  if (f < 0.0f) f = 0.0f;
  // One spawn asks for 16 of the 2048 slots, so 128 spawns are enough to use them up.
  for (int n = 0; n < kDustPerSpawn; ++n) {
    DustParticle* p = TakeFreeSlot(g_dust, kDustPoolSize, kPoolDust);
    if (p == nullptr) continue;
    p->in_use = 1;
    p->x = x;
    p->y = y;
    p->z = z;
    // Life and start life are rolled apart, each 270 to 329 times f. At scale 2, f is 1, and a
    // life of 329 over a start life of 270 is about 1.2, so DustUpdate can see a share above 1.
    p->life = static_cast<uint32_t>((300 + (rand() % 60 - 30)) * f);
    p->start_life = static_cast<uint32_t>((300 + (rand() % 60 - 30)) * f);
    p->vx = (rand() % 200 - 100) / 800.0f * f;
    p->vz = (rand() % 200 - 100) / 800.0f * f;
    p->vy = (rand() % 200) / 10000.0f * f;
  }
}

void SpawnFootfallDust(float x, float y, float z, float scale) { SpawnDust(x, y, z, scale > 2.0f ? 2.0f : scale); }

void SpawnBodyfallDust(float x, float y, float z, float scale) {
  if (scale < 0.5f) return;
  SpawnDust(x, y, z, scale > 10.0f ? 10.0f : scale);
}

void SpawnRocketSmoke(float x, float y, float z) {
  RocketParticle* p = TakeFreeSlot(g_smoke, kSmokePoolSize, kPoolSmoke);
  if (p == nullptr) return;
  zvMatrix view, m;
  EffectViewMatrices(&view, &m);
  // The x drift is scaled by 1 plus element 8, the z drift by element 10 alone: with both at 0 the
  // smoke still spreads along x but not along z.
  const float sx = 1.0f + m.m[8], sz = m.m[10];
  p->in_use = 1;
  p->alpha_counter = static_cast<float>(kSmokeLife);
  p->life = kSmokeLife;
  p->x = x;
  p->y = y;
  p->z = z;
  p->vx = (rand() % 100 - 50) / 20000.0f * sx;
  p->vy = (rand() % 50) / 20000.0f;
  p->vz = (rand() % 100 - 50) / 20000.0f * sz;
}

void SpawnRocketFlame(float x, float y, float z) {
  RocketParticle* p = TakeFreeSlot(g_flame, kFlamePoolSize, kPoolFlame);
  if (p == nullptr) return;
  p->in_use = 1;
  p->life = kFlameLife;
  p->alpha_counter = static_cast<float>(kFlameLife);
  p->x = x;
  p->y = y;
  p->z = z;
}

void SpawnRocketExplosion(float x, float y, float z, int variant) {
  SpawnExplosion(kRocketExplosion, x, y, z, variant);
}
void SpawnWsmkExplosion(float x, float y, float z, int variant) { SpawnExplosion(kWsmkExplosion, x, y, z, variant); }

void DustInit(TaskObject* o) {
  InstallEffectClass(o, DustUpdate, DustDraw, 6);
  memset(g_dust, 0, sizeof g_dust);
}

void DustUpdate(TaskObject*) {
  for (DustParticle& p : g_dust) {
    if (p.in_use == 0) continue;
    // Zero is tested before the decrement because the count is unsigned: a particle spawned with
    // scale 0 would otherwise wrap and live on for billions of frames.
    if (p.life == 0 || --p.life == 0) {
      p.in_use = 0;
      continue;
    }
    // The drag bounds the travel: a sideways speed v adds up to at most 19 v (0.95 / 0.05), so
    // 0.125 gives under 2.4 units.
    p.vx *= 0.95f;
    p.vz *= 0.95f;
    p.vy *= 0.99f;
    p.x += p.vx;
    p.y += p.vy;
    p.z += p.vz;
    // A start life of 0 would divide by zero; such a particle shows nothing.
    const float start = p.start_life != 0 ? static_cast<float>(p.start_life) : 1.0f;
    const float left = p.start_life != 0 ? p.life / start : 0.0f;
    p.alpha = 0.4f * left;
    // With a start life of 300 the half side grows from 0.5 to 1.5 as left falls from 1 to 0.
    p.size = (p.start_life / 300.0f) * (1.5f - left);
  }
}

void DustDraw(TaskObject*) {
  BeginSceneEffect(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  BindEffectTexture(kDustTexture);
  for (const DustParticle& p : g_dust) {
    if (p.in_use == 0) continue;
    const float at[3] = {p.x, p.y, p.z};
    float sx, sy;
    if (!EffectProject(at, &sx, &sy)) continue;
    DrawFacingSquare(at, p.size, kFacingUVDust, 0, p.alpha);
  }
  SetCameraProjection();
}

void RocketParticlesInit(TaskObject* o) {
  InstallEffectClass(o, RocketParticlesUpdate, RocketParticlesDraw, 6);
  memset(g_smoke, 0, sizeof g_smoke);
  memset(g_flame, 0, sizeof g_flame);
}

void RocketParticlesUpdate(TaskObject*) {
  StepRocketPool(g_smoke, kSmokePoolSize, true);
  StepRocketPool(g_flame, kFlamePoolSize, false);
}

void RocketParticlesDraw(TaskObject*) {
  BeginSceneEffect(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  BindEffectTexture(kSmokeTexture);
  for (const RocketParticle& p : g_smoke) {
    if (p.in_use == 0) continue;
    const float at[3] = {p.x, p.y, p.z};
    float sx, sy;
    if (!EffectProject(at, &sx, &sy)) continue;
    const float t = p.alpha_counter / kSmokeLife;
    const float side = 1.0f - t + 0.2f;
    // 182.04443 is 65536 / 360, which turns degrees into a 16-bit angle. One count is 300 * 90 =
    // 27000 degrees, or 75 whole turns, so the masked angle stays within about a degree of a whole
    // turn.
    const uint32_t angle = static_cast<uint32_t>(static_cast<int64_t>(p.alpha_counter * 300.0f * 90.0f * 182.04443f));
    // Corners (-h, -h), (h, -h), (h, h), (-h, h) with (0, 0) .. (0, 1) are the
    // same square as the dust corners with the dust coordinates.
    DrawFacingSquare(at, 0.5f * side, kFacingUVDust, angle & 0xFFFFu, t);
  }
  // Flames add their light to what is behind them, so the blend changes once the smoke is drawn.
  SetEffectBlend(GL_SRC_ALPHA, GL_ONE);
  BindEffectTexture(kFlameTexture);
  for (const RocketParticle& p : g_flame) {
    if (p.in_use == 0) continue;
    const float at[3] = {p.x, p.y, p.z};
    float sx, sy;
    if (!EffectProject(at, &sx, &sy)) continue;
    const float t = p.alpha_counter / kFlameLife;
    DrawFacingSquare(at, 0.5f * t, kFacingUVDust, 0, t);
  }
  SetCameraProjection();
}

void ModelEffectInit(TaskObject* o) {
  // Shown from its first own update on.
  InstallEffectClass(o, ModelEffectUpdate, ModelEffectDraw, 6, 0);
}

void ModelEffectUpdate(TaskObject* o) {
  zvMatrix view;
  EffectViewMatrices(&view, &o->orientation_matrix);
  // Tested before the step: with a last frame of 20 the object goes once its frame reaches 19. The
  // return keeps the deleted object from being posed.
  if (o->model.frame >= static_cast<float>(GetMotionLastFrame(&o->model) - 1)) {
    DeleteTask(o);
    return;
  }
  o->visible = 1;
  StepMotion(&o->model);
  UpdateModelPose(&o->model);
}

void ModelEffectDraw(TaskObject* o) {
  const float at[3] = {o->position.x, o->position.y, o->position.z};
  UpdateModelMatrices(&o->model, &o->orientation_matrix, at);
  DrawModelInScene(&o->model, 0);
}
