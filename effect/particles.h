// Dust (class 3), rocket smoke and flame (class 4) and the explosion models
// (class 5). Dust and rocket particles live in static pools owned by their
// class object; an explosion is one object that plays its motion once.
#pragma once
#include <cstdint>

#include "framework/task.h"

enum : int {
  kDustPoolSize = 2048,
  kSmokePoolSize = 4092,
  kFlamePoolSize = 1024,
  kDustPerSpawn = 16,
};

struct DustParticle {
  float x, y, z;
  float vx, vy, vz;  // world units per frame
  uint32_t start_life;
  uint32_t life;  // frames left
  float size;     // half side of the drawn square
  float alpha;
  uint32_t in_use;
};

struct RocketParticle {
  uint32_t in_use;
  float x, y, z;
  float vx, vy, vz;
  float alpha_counter;  // counts down from the start life
  uint32_t life;
};

void SpawnDust(float x, float y, float z, float scale);
// Foot falls and tail strikes: the scale capped at 2.0.
void SpawnFootfallDust(float x, float y, float z, float scale);
// Body falls: nothing below 0.5, the scale capped at 10.0.
void SpawnBodyfallDust(float x, float y, float z, float scale);
void SpawnRocketSmoke(float x, float y, float z);
void SpawnRocketFlame(float x, float y, float z);
// One explosion object at a world point, variant 0 or 1; dropped when the
// effect group is full.
void SpawnRocketExplosion(float x, float y, float z, int variant);
void SpawnWsmkExplosion(float x, float y, float z, int variant);

void DustInit(TaskObject* o);
void DustUpdate(TaskObject* o);
void DustDraw(TaskObject* o);
void RocketParticlesInit(TaskObject* o);
void RocketParticlesUpdate(TaskObject* o);
void RocketParticlesDraw(TaskObject* o);
void ModelEffectInit(TaskObject* o);
void ModelEffectUpdate(TaskObject* o);
void ModelEffectDraw(TaskObject* o);

DustParticle* DustPool();
RocketParticle* SmokePool();
RocketParticle* FlamePool();
