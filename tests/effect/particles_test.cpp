/*
 * Tests the dust, smoke, flame and explosion effects by filling their fixed pools, spawning from a
 * known random seed and stepping frames. The particle tests make the effect class first, then read
 * the pool entries directly, where a non-zero in_use marks a taken entry. Particles that find no
 * room are looked up in the drop counters. The explosion has no pool here: its test follows one
 * task object through its first two updates.
 */
#include "effect/particles.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/effect/effect_fixture.h"

namespace {

class ParticlesTest : public EffectTest {};

int InUse(const DustParticle* pool, int n) {
  int used = 0;
  for (int i = 0; i < n; ++i) used += pool[i].in_use != 0;
  return used;
}
int InUse(const RocketParticle* pool, int n) {
  int used = 0;
  for (int i = 0; i < n; ++i) used += pool[i].in_use != 0;
  return used;
}

TEST_F(ParticlesTest, FullPoolsTakeWhatFitsAndCountTheRest) {
  MakeClass(kEffectDust);
  MakeClass(kEffectRocketParticles);
  // Each call takes one entry, so one call more than the pool holds must leave the pool full and
  // exactly one drop counted.
  for (int i = 0; i < kSmokePoolSize + 1; ++i) SpawnRocketSmoke(0, 0, 0);
  for (int i = 0; i < kFlamePoolSize + 1; ++i) SpawnRocketFlame(0, 0, 0);
  EXPECT_EQ(InUse(SmokePool(), kSmokePoolSize), 4092);
  EXPECT_EQ(EffectDrops(kPoolSmoke), 1u);
  EXPECT_EQ(InUse(FlamePool(), kFlamePoolSize), 1024);
  EXPECT_EQ(EffectDrops(kPoolFlame), 1u);

  // With 2040 of 2048 entries taken, 8 are free. One SpawnDust call wants 16, so 8 fit and the
  // other 8 are counted as drops.
  for (int i = 0; i < 2040; ++i) DustPool()[i].in_use = 1;
  SpawnDust(0, 0, 0, 1.0f);
  EXPECT_EQ(InUse(DustPool(), kDustPoolSize), 2048);
  EXPECT_EQ(EffectDrops(kPoolDust), 8u);
}

// The spawner draws its random numbers in a fixed order: life, start life,
// x, z, y for each of the 16 particles.
TEST_F(ParticlesTest, DustFollowsTheSeededRandomSequenceAndTheScaleCaps) {
  // f is the factor expected after the cap, half the scale: 3.0 is capped to 2.0 and gives 1.0,
  // 12.0 to 10.0 and gives 5.0. A negative f still means 16 particles, but with the factor clamped
  // to 0.
  struct Case {
    const char* name;
    void (*spawn)(float, float, float, float);
    float scale;
    float f;  // 0: nothing spawns
  };
  const Case cases[] = {
      {"foot fall capped at 2.0", SpawnFootfallDust, 3.0f, 1.0f},
      {"body fall below 0.5", SpawnBodyfallDust, 0.4f, 0.0f},
      {"body fall capped at 10.0", SpawnBodyfallDust, 12.0f, 5.0f},
      {"negative scale spawns lifeless dust", SpawnDust, -2.0f, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeClass(kEffectDust);
    srand(1234);
    c.spawn(1, 2, 3, c.scale);
    if (c.f == 0.0f) {
      EXPECT_EQ(InUse(DustPool(), kDustPoolSize), 0);
      continue;
    }
    const float f = c.f < 0.0f ? 0.0f : c.f;
    // The same seed again replays the numbers the spawner drew, so every draw below must stay in
    // its place.
    srand(1234);
    for (int i = 0; i < 16; ++i) {
      SCOPED_TRACE(i);
      const DustParticle& p = DustPool()[i];
      // The random part runs from -30 to 29, so the base is 270 to 329; with f at 5 that gives the
      // 1350 to 1645 checked below.
      const uint32_t life = static_cast<uint32_t>((300 + (rand() % 60 - 30)) * f);
      const uint32_t start = static_cast<uint32_t>((300 + (rand() % 60 - 30)) * f);
      const float vx = (rand() % 200 - 100) / 800.0f * f;
      const float vz = (rand() % 200 - 100) / 800.0f * f;
      const float vy = (rand() % 200) / 10000.0f * f;
      EXPECT_EQ(p.life, life);
      EXPECT_EQ(p.start_life, start);
      EXPECT_FLOAT_EQ(p.vx, vx);
      EXPECT_FLOAT_EQ(p.vz, vz);
      EXPECT_FLOAT_EQ(p.vy, vy);
      if (c.f == 5.0f) {
        EXPECT_GE(p.life, 1350u);
        EXPECT_LE(p.life, 1645u);
      }
    }
    EXPECT_EQ(DustPool()[16].in_use, 0u);
    ResetTaskSystem();
  }
}

TEST_F(ParticlesTest, DustAgesMovesAndFreesItself) {
  MakeClass(kEffectDust);
  DustParticle& last = DustPool()[0];
  last = DustParticle{5, 5, 5, 1, 1, 1, 300, 1, 0, 0, 1};
  DustParticle& young = DustPool()[1];
  // Life 150 of 300 drops to 149 before alpha and size are worked out: alpha 0.4 * 149 / 300 is
  // about 0.199, size 1.5 - 149 / 300 about 1.003.
  young = DustParticle{0, 0, 0, 1, 1, 1, 300, 150, 0, 0, 1};
  DustParticle& dead_start = DustPool()[2];
  dead_start = DustParticle{0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 1};
  Step(1);
  EXPECT_EQ(last.in_use, 0u);
  EXPECT_FLOAT_EQ(last.x, 5.0f);  // freed without moving
  EXPECT_FLOAT_EQ(young.x, 0.95f);
  EXPECT_FLOAT_EQ(young.y, 0.99f);
  EXPECT_NEAR(young.alpha, 0.4f * 149 / 300, 1e-6);
  EXPECT_NEAR(young.size, 1.0f * (1.5f - 149.0f / 300), 1e-6);
  // A start life of 0 cannot serve as a divisor for the fade, so alpha is expected to be plain 0
  // while the particle lives on.
  EXPECT_EQ(dead_start.in_use, 1u);
  EXPECT_EQ(dead_start.alpha, 0.0f);
}

TEST_F(ParticlesTest, RocketParticlesLiveTheirFramesAndSmokeDrifts) {
  MakeClass(kEffectRocketParticles);
  srand(5);
  SpawnRocketSmoke(0, 0, 0);
  SpawnRocketFlame(1, 1, 1);
  // A copy, so the spawn velocity is still at hand after the steps change the pool entry.
  const RocketParticle smoke = SmokePool()[0];
  Step(10);
  EXPECT_EQ(FlamePool()[0].in_use, 0u);
  EXPECT_FLOAT_EQ(FlamePool()[0].x, 1.0f);
  EXPECT_EQ(SmokePool()[0].in_use, 1u);
  EXPECT_NEAR(SmokePool()[0].x, 10 * smoke.vx, 1e-6);
  EXPECT_FLOAT_EQ(SmokePool()[0].alpha_counter, 290.0f);
  Step(290);
  EXPECT_EQ(SmokePool()[0].in_use, 0u);
  EXPECT_EQ(EffectDrops(kPoolSmoke), 0u);
}

TEST_F(ParticlesTest, ExplosionWithoutItsModelIsDeletedAfterOneUpdate) {
  SpawnRocketExplosion(1, 2, 3, 0);
  TaskObject* o = TaskGroupObject(kGroupEffects, 0);
  ASSERT_EQ(o->active, 1u);
  EXPECT_EQ(o->kind, static_cast<uint32_t>(kEffectModel));
  EXPECT_FLOAT_EQ(o->position.z, 3.0f);
  Step(1);  // the init
  EXPECT_EQ(o->active, 1u);
  EXPECT_EQ(o->visible, 0u);
  Step(1);
  EXPECT_EQ(o->active, 0u);
}

}  // namespace
