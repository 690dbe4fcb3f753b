// Kill emitters: fixed to the hit point of a killed dinosaur's body part,
// each throws out particles for 30 frames while following the part. They
// and their particles belong to the shot impact object (class 7), whose
// update and draw call the steps below. Also the spark class (class 8),
// which the game creates but never feeds.
#pragma once
#include <cstdint>

#include "framework/task.h"

struct EnemyWork;

enum : int {
  kKillEmitterSlots = 32,
  kKillParticleSlots = 256,
  kKillEmissionFrames = 30,
  kSparkSlots = 1024,
};

struct KillEmitter {
  uint8_t in_use;
  uint32_t id;  // slot + 1
  uint32_t frames_left;
  uint32_t divisor;
  // Followed only while that enemy is still in use with the same id and
  // its model has the part; null once it stops following.
  EnemyWork* enemy;
  uint32_t enemy_id;
  uint32_t part;
  float x, y, z;  // the hit point, moved with the part
  float part_x, part_y, part_z;
  float range;  // far fade distance of the enemy's model
};

struct KillParticle {
  uint8_t in_use;
  uint32_t emitter_id;
  uint32_t kind;  // 0 spurt at the wound, 1 and 2 drops
  uint32_t frames_left;
  uint32_t key_index;
  uint32_t key_count;
  uint32_t texture;
  float origin[3];
  float pos[3];
  float offset[3];
  float vel[3];
  float step_x, step_y;
  float scale_x, scale_y;
  float alpha_step;
  float alpha;
  float angle;
  float range;
};

struct SparkParticle {
  uint8_t in_use;
  uint8_t trail;
  float pos[3];
  float prev[3];
  float vel[3];
  uint32_t life;
  uint32_t start_life;
  float alpha;
  float size;
};

// Nothing with VIOLENCE OFF or with every emitter in use.
void AttachKillEmitter(EnemyWork* enemy, const float hit_point[3], uint32_t part);
// False for null or a dying enemy (action 7); else whether its life is 0
// or below.
bool IsEnemyFatallyHit(const EnemyWork* enemy);

void ClearKillEmitters();
void StepKillParticles();
void StepKillEmitters();
// Inside the shot impact draw, in its 2D state.
void DrawKillParticles();

void SpawnSparks(float x, float y, float z, int count, float speed_range, uint32_t life);
void SparkInit(TaskObject* o);
void SparkUpdate(TaskObject* o);
void SparkDraw(TaskObject* o);

KillEmitter* KillEmitterPool();
KillParticle* KillParticlePool();
SparkParticle* SparkPool();
