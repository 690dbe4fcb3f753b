/*
 * Emits textured particles from a point that follows one part of an enemy, and separately runs
 * sparks that fly through the scene and leave trails. AttachKillEmitter sets up an emitter;
 * StepKillEmitters then moves it with the part and emits particles, and StepKillParticles animates
 * them. Particles find their emitter by id and not by pointer, so an emitter's slot is kept until
 * its last particle has gone. The sparks have a pool and an update of their own.
 */
#include "effect/kill_emitter.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "effect/effect_group.h"
#include "effect/effect_links.h"
#include "enemy/enemy_work.h"
#include "render/draw2d.h"
#include "render/scene_render.h"

namespace {

enum {
  kKillTexture = 710,
  kSparkTexture = 274,
  kSparkTrailLife = 3,
};
constexpr float kKillParticleSide = 88.0f;
constexpr float kDropGravity = 0.014f;

struct KillKey {
  float sx_from, sy_from, sx_to, sy_to, alpha_from, alpha_to;
  uint32_t frames;
};
const KillKey kSpurtKeys[2] = {{0, 0, 0.4f, 0.4f, 1, 1, 6}, {0.4f, 0.4f, 1.2f, 1.2f, 1, 0, 8}};
const KillKey kDropKeys[2] = {{0, 0, 0.3f, 0.3f, 1, 1, 8}, {0.3f, 0.3f, 1.0f, 1.0f, 1, 0, 12}};
struct KillParticleKind {
  uint32_t kind;
  const KillKey* keys;
  uint32_t key_count;
  uint32_t interval;  // emitted when the frames left are a multiple of it
};
const KillParticleKind kKillKinds[3] = {{0, kSpurtKeys, 2, 1}, {1, kDropKeys, 2, 3}, {2, kDropKeys, 2, 3}};

KillEmitter g_emitters[kKillEmitterSlots];
KillParticle g_particles[kKillParticleSlots];
SparkParticle g_sparks[kSparkSlots];

KillEmitter* EmitterWithId(uint32_t id) {
  for (KillEmitter& e : g_emitters)
    if (e.in_use && e.id == id) return &e;
  return nullptr;
}

bool ParticleOf(uint32_t id) {
  for (const KillParticle& p : g_particles)
    if (p.in_use && p.emitter_id == id) return true;
  return false;
}

// frames_left and key_index stay 0 from the memset, which makes the particle's first step load key
// 0.
void EmitParticle(const KillEmitter& e, uint32_t kind) {
  KillParticle* p = TakeFreeSlot(g_particles, kKillParticleSlots, kPoolKillParticle);
  if (p == nullptr) return;
  memset(p, 0, sizeof *p);
  p->in_use = 1;
  p->origin[0] = e.x;
  p->origin[1] = e.y;
  p->origin[2] = e.z;
  memcpy(p->pos, p->origin, sizeof p->pos);
  p->emitter_id = e.id;
  p->range = e.range;
  p->kind = kind;
  p->key_count = kKillKinds[kind].key_count;
  p->angle = static_cast<float>(rand() % 360);
  // Textures run in threes, one per kind, for each violence value: kind 2 at value 1 is 710 + 2 +
  // 3 = 715.
  p->texture = kKillTexture + kind + 3 * EffectViolence();
  // A larger divisor makes slower particles: sideways speed lies between -1.75 and 1.715 over the
  // divisor, and upward speed is 1.68 over it. A zero divisor counts as 1.
  const float d = static_cast<float>(e.divisor != 0 ? e.divisor : 1) * 100.0f;
  p->vel[0] = (rand() % 100 - 50) * 3.5f / d;
  p->vel[2] = (rand() % 100 - 50) * 3.5f / d;
  p->vel[1] = 168.0f / d;
}

}  // namespace

KillEmitter* KillEmitterPool() { return g_emitters; }
KillParticle* KillParticlePool() { return g_particles; }
SparkParticle* SparkPool() { return g_sparks; }

void ClearKillEmitters() {
  memset(g_emitters, 0, sizeof g_emitters);
  memset(g_particles, 0, sizeof g_particles);
}

void AttachKillEmitter(EnemyWork* enemy, const float hit_point[3], uint32_t part) {
  if (EffectViolence() == kViolenceOff) return;
  KillEmitter* e = TakeFreeSlot(g_emitters, kKillEmitterSlots, kPoolKillEmitter);
  if (e == nullptr) return;
  memset(e, 0, sizeof *e);
  e->in_use = 1;
  // A reused slot repeats its id, so StepKillEmitters must not free the slot while particles still
  // carry it. Starting at 1 keeps 0 from naming an emitter.
  e->id = static_cast<uint32_t>(e - g_emitters) + 1;
  e->x = hit_point[0];
  e->y = hit_point[1];
  e->z = hit_point[2];
  e->part = part;
  e->frames_left = kKillEmissionFrames;
  e->divisor = kKillEmissionFrames;
  float p[3];
  // The part's position is kept so that later steps can add just its movement, which preserves the
  // gap between hit point and part. Without an enemy or a part position, enemy stays null and the
  // emitter stands still.
  if (enemy != nullptr && EffectEnemyPartWorld(enemy, static_cast<int32_t>(part), p)) {
    e->enemy = enemy;
    e->enemy_id = EffectEnemyId(enemy);
    e->part_x = p[0];
    e->part_y = p[1];
    e->part_z = p[2];
    e->range = enemy->task.model.far_fade_distance;
  }
}

// True only between the life running out and the dying state, so an enemy already dying does not
// count a second time.
bool IsEnemyFatallyHit(const EnemyWork* enemy) {
  if (enemy == nullptr || EffectEnemyDying(enemy)) return false;
  return EffectEnemyLife(enemy) <= 0;
}

void StepKillParticles() {
  for (KillParticle& p : g_particles) {
    if (!p.in_use) continue;
    if (p.frames_left == 0) {
      if (p.key_index >= p.key_count || p.kind > 2) {
        p.in_use = 0;
        continue;
      }
      const KillKey& k = kKillKinds[p.kind].keys[p.key_index];
      const float n = static_cast<float>(k.frames);
      p.scale_x = k.sx_from;
      p.scale_y = k.sy_from;
      // Steps are from minus to and are subtracted below, so growth has a negative step: 0 to 0.4
      // over 6 frames is -0.0667 a frame and ends at 0.4.
      p.step_x = (k.sx_from - k.sx_to) / n;
      p.step_y = (k.sy_from - k.sy_to) / n;
      p.alpha = k.alpha_from;
      p.alpha_step = (k.alpha_from - k.alpha_to) / n;
      p.frames_left = k.frames;
      p.key_index += 1;
    }
    p.alpha -= p.alpha_step;
    p.frames_left -= 1;
    p.scale_x -= p.step_x;
    p.scale_y -= p.step_y;
    const KillEmitter* e = EmitterWithId(p.emitter_id);
    // Once the enemy is gone the particle no longer moves, but it still scales and fades until its
    // keys run out.
    if (e == nullptr || e->enemy == nullptr) continue;
    if (p.kind == 0) {
      p.origin[0] = p.pos[0] = e->x;
      p.origin[1] = p.pos[1] = e->y;
      p.origin[2] = p.pos[2] = e->z;
      continue;
    }
    for (int i = 0; i < 3; ++i) p.offset[i] += p.vel[i];
    p.vel[1] -= kDropGravity;
    for (int i = 0; i < 3; ++i) p.pos[i] = p.origin[i] + p.offset[i];
  }
}

void StepKillEmitters() {
  for (KillEmitter& e : g_emitters) {
    if (!e.in_use) continue;
    if (e.frames_left == 0) {
      if (!ParticleOf(e.id)) e.in_use = 0;
      continue;
    }
    float p[3];
    // The enemy may have been deleted, or its slot given to another enemy,
    // since the kill: then the emitter stays where it is.
    if (e.enemy != nullptr &&
        (!EffectEnemyStillIs(e.enemy, e.enemy_id) || !EffectEnemyPartWorld(e.enemy, static_cast<int32_t>(e.part), p)))
      e.enemy = nullptr;
    // p is filled only when both checks above passed, which is the one case where enemy is still
    // set, so it is never read uninitialised.
    if (e.enemy != nullptr) {
      e.x += p[0] - e.part_x;
      e.y += p[1] - e.part_y;
      e.z += p[2] - e.part_z;
      e.part_x = p[0];
      e.part_y = p[1];
      e.part_z = p[2];
    }
    // With 9 frames left all three kinds are emitted, with 8 only kind 0.
    for (uint32_t k = 0; k < 3; ++k)
      if (e.frames_left % kKillKinds[k].interval == 0) EmitParticle(e, k);
    e.frames_left -= 1;
  }
}

void DrawKillParticles() {
  SetEffectBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (const KillParticle& p : g_particles) {
    float x, y;
    if (!p.in_use || !EffectProject(p.pos, &x, &y)) continue;
    const float grow = CloseRangeGrowth(EffectCameraDistance(p.pos), p.range, 3.0f);
    DrawTexRotated(x, y, p.scale_x * kKillParticleSide * grow, p.scale_y * kKillParticleSide * grow,
                   static_cast<int32_t>(p.texture), p.angle, 0xFFFFFF00u | EffectByte(p.alpha));
  }
}

void SpawnSparks(float x, float y, float z, int count, float speed_range, uint32_t life) {
  const int span = static_cast<int>(speed_range * 100.0f);
  for (int n = 0; n < count; ++n) {
    SparkParticle* s = TakeFreeSlot(g_sparks, kSparkSlots, kPoolSpark);
    if (s == nullptr) continue;
    memset(s, 0, sizeof *s);
    s->in_use = 1;
    s->pos[0] = x;
    s->pos[1] = y;
    s->pos[2] = z;
    for (float& v : s->vel) v = (RandMod(2 * span + 1) - span) / 100.0f;
    s->life = s->start_life = life;
    s->alpha = 1.0f;
    s->size = 0.1f;
  }
}

void SparkInit(TaskObject* o) {
  InstallEffectClass(o, SparkUpdate, SparkDraw, o->draw_layer);
  memset(g_sparks, 0, sizeof g_sparks);
}

void SparkUpdate(TaskObject*) {
  for (SparkParticle& s : g_sparks) {
    if (!s.in_use) continue;
    if (s.life == 0) {
      s.in_use = 0;
      continue;
    }
    if (!s.trail) {
      memcpy(s.prev, s.pos, sizeof s.prev);
      for (int i = 0; i < 3; ++i) s.pos[i] += s.vel[i];
      s.vel[1] -= 0.01f;
      // Each moving spark drops two trail sparks, one at its new position and one halfway back.
      // Trail sparks skip this block, so they never multiply; a full pool costs only the trail.
      for (int t = 0; t < 2; ++t) {
        SparkParticle* d = TakeFreeSlot(g_sparks, kSparkSlots, kPoolSpark);
        if (d == nullptr) break;
        memset(d, 0, sizeof *d);
        d->in_use = 1;
        d->trail = 1;
        for (int i = 0; i < 3; ++i) d->pos[i] = t == 0 ? s.pos[i] : (s.pos[i] + s.prev[i]) * 0.5f;
        d->life = d->start_life = kSparkTrailLife;
        d->alpha = 1.0f;
        d->size = 0.05f;
      }
    }
    s.life -= 1;
  }
}

void SparkDraw(TaskObject*) {
  BeginSceneEffect(GL_SRC_ALPHA, GL_ONE);
  BindEffectTexture(kSparkTexture);
  for (const SparkParticle& s : g_sparks) {
    if (!s.in_use) continue;
    // One factor drives size and alpha: a trail spark with life 2 gets 0.67 and a size of 0.033. A
    // start_life of 0 yields 0 rather than a division by zero.
    const float a = s.trail ? s.life / static_cast<float>(kSparkTrailLife)
                            : (s.start_life ? s.life / static_cast<float>(s.start_life) : 0.0f);
    DrawFacingSquare(s.pos, a * s.size, kFacingUVDust, 0, a);
  }
  glDisable(GL_TEXTURE_2D);
  SetCameraProjection();
}
