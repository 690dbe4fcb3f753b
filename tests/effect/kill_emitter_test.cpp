#include "effect/kill_emitter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effect/impact.h"
#include "enemy/enemy_work.h"
#include "renderlib/scene/zv_math.h"
#include "tests/effect/effect_fixture.h"
#include "tests/hit_model_fixture.h"

namespace {

constexpr int32_t kPart = 2;

class KillEmitterTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    MakeClass(kEffectShotImpact);
  }
  void TearDown() override {
    models_.Clear();
    EffectTest::TearDown();
  }
  // Without a camera the view is the identity: a part's view-space matrix
  // holds its world position. Moving another part than kPart takes kPart
  // away from the models.
  void MovePart(int32_t part, float x, float y, float z) {
    part_at_[0] = x, part_at_[1] = y, part_at_[2] = z;
    if (part == kPart) {
      models_.MoveNode(kPart, x, y, z);
    } else {
      models_.KeepNodes(kPart);
    }
  }
  // An enemy of the pool's own create function, its model's parts where
  // the last MovePart put them.
  EnemyWork* Enemy(uint32_t id) {
    std::vector<HitPart> parts(kPart + 1, HitPart{part_at_[0], part_at_[1], part_at_[2], 0.5f, kHitColl});
    EnemyWork* e = models_.Enemy(parts, 100);
    e->id = static_cast<int32_t>(id);
    e->task.model.far_fade_distance = 100.0f;
    return e;
  }
  HitModels models_;
  float part_at_[3] = {0, 0, 0};
};

int Particles(uint32_t kind) {
  int n = 0;
  for (int i = 0; i < kKillParticleSlots; ++i) n += KillParticlePool()[i].in_use && KillParticlePool()[i].kind == kind;
  return n;
}

TEST_F(KillEmitterTest, FollowsItsPartFor30FramesAndStartsItsParticles) {
  MovePart(kPart, 0, 0, 0);
  EnemyWork* e = Enemy(7);
  const float hit[3] = {1, 1, 1};
  AttachKillEmitter(e, hit, kPart);
  const KillEmitter& k = KillEmitterPool()[0];
  ASSERT_EQ(k.in_use, 1u);
  EXPECT_EQ(k.id, 1u);
  MovePart(kPart, 0.1f, 0, 0);
  Step(1);
  const KillParticle& drop = KillParticlePool()[1];
  EXPECT_EQ(drop.kind, 1u);
  EXPECT_EQ(drop.texture, 711u);
  EXPECT_FLOAT_EQ(drop.vel[1], 168.0f / 3000.0f);
  EXPECT_LE(fabsf(drop.vel[0]), 50 * 3.5f / 3000.0f);
  for (int f = 2; f <= 30; ++f) {
    MovePart(kPart, 0.1f * f, 0, 0);
    Step(1);
  }
  EXPECT_NEAR(k.x, 4.0f, 1e-4);
  EXPECT_EQ(k.frames_left, 0u);
  // A spurt lives 14 frames after its birth, a drop 20: the oldest are gone.
  EXPECT_EQ(Particles(0), 15);
  EXPECT_EQ(Particles(1), 7);
  EXPECT_EQ(Particles(2), 7);
  Step(20);
  EXPECT_EQ(k.in_use, 0u);  // freed once its last particle went
}

// The emitter holds its enemy by pointer and id: once the enemy is gone,
// its slot holds another enemy or its model lacks the part, it stops.
TEST_F(KillEmitterTest, StopsFollowingAnEnemyThatIsGoneOrReplaced) {
  struct Case {
    const char* name;
    bool reuse_slot;
    bool delete_enemy;
    int32_t part_after;
  };
  const Case cases[] = {
      {"deleted", false, true, kPart},
      {"deleted, slot reused", true, true, kPart},
      {"part no longer there", false, false, kPart + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    models_.Clear();
    ResetTaskSystem();
    MakeClass(kEffectShotImpact);
    MovePart(kPart, 0, 0, 0);
    EnemyWork* e = Enemy(7);
    const float hit[3] = {0, 0, 0};
    AttachKillEmitter(e, hit, kPart);
    MovePart(kPart, 1, 0, 0);
    Step(5);
    const KillEmitter& k = KillEmitterPool()[0];
    EXPECT_NEAR(k.x, 1.0f, 1e-5);
    if (c.delete_enemy) DeleteTask(&e->task);
    if (c.reuse_slot) {
      EnemyWork* other = Enemy(8);
      ASSERT_EQ(other, e);
    }
    MovePart(c.part_after, 5, 0, 0);
    Step(3);
    EXPECT_EQ(k.enemy, nullptr);
    EXPECT_NEAR(k.x, 1.0f, 1e-5);
    Step(60);  // the particles finish where they are, then the emitter goes
    EXPECT_EQ(k.in_use, 0u);
  }
}

TEST_F(KillEmitterTest, ViolenceChoosesTexturesOrNothing) {
  struct Case {
    uint32_t violence;
    bool emitter;
    uint32_t texture;
  };
  const Case cases[] = {{kViolenceRed, true, 710}, {kViolenceYellow, true, 713}, {kViolenceOff, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.violence);
    models_.Clear();
    ResetTaskSystem();
    MakeClass(kEffectShotImpact);
    SetViolence(c.violence);
    MovePart(kPart, 0, 0, 0);
    const float hit[3] = {0, 0, 0};
    AttachKillEmitter(Enemy(1), hit, kPart);
    ASSERT_EQ(KillEmitterPool()[0].in_use != 0, c.emitter);
    if (!c.emitter) continue;
    Step(1);
    EXPECT_EQ(KillParticlePool()[0].texture, c.texture);
  }
}

TEST_F(KillEmitterTest, FatalHitNeedsALivingEnemyThatIsNotDyingYet) {
  EnemyWork* alive = Enemy(1);
  alive->life = 5;
  EnemyWork* dead = Enemy(2);
  dead->task.group_byte1 = 1;
  dead->life = 0;
  EnemyWork* dying = Enemy(3);
  dying->task.group_byte1 = 1;
  dying->life = 0;
  dying->task.group_byte2 = 7;
  EXPECT_FALSE(IsEnemyFatallyHit(nullptr));
  EXPECT_FALSE(IsEnemyFatallyHit(alive));
  EXPECT_TRUE(IsEnemyFatallyHit(dead));
  EXPECT_FALSE(IsEnemyFatallyHit(dying));
}

TEST_F(KillEmitterTest, FullPoolsDropEmittersAndParticles) {
  MovePart(kPart, 0, 0, 0);
  const float hit[3] = {0, 0, 0};
  for (int i = 0; i < kKillEmitterSlots + 1; ++i) AttachKillEmitter(Enemy(static_cast<uint32_t>(i)), hit, kPart);
  EXPECT_EQ(EffectDrops(kPoolKillEmitter), 1u);
  Step(10);
  EXPECT_GT(EffectDrops(kPoolKillParticle), 0u);
  for (int i = 0; i < kKillParticleSlots; ++i) EXPECT_EQ(KillParticlePool()[i].in_use, 1u);
}

}  // namespace
