// The three kinds with actions of their own die the same way: a killing
// hit plays the kind's death motion, the corpse lies for its time, fades,
// and frees its slot inside its own update, after which nothing of it runs.
#include "enemy/enemy_hit.h"
#include "tests/enemy/kind_fixture.h"

namespace enemy_test {
namespace {

TEST_F(KindTest, AKilledDinosaurPlaysItsDeathFadesAndFreesItsSlot) {
  struct Case {
    int32_t kind;
    const char* head_death;
  };
  const Case cases[] = {{kEnemyTRex, "TREX_DMG_L_BRAIN_FALL"},
                        {kEnemyStego, "STEGO_DMG_L_BRAIN_FALL"},
                        {kEnemyTricera, "TRI_DMG_L_BRAIN_FALL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head_death);
    LoadDemoKindArt(c.kind);
    ClearTaskGroup(kGroupEnemies);
    Stage({Kind(1, c.kind)});
    EnemyWork* e = Spawn(0, 3);
    Player(0.0f, 0.0f, 80.0f);  // away from the corpse: it lies for its time
    e->task.model.far_fade_distance = 100.0f;
    e->life = 0;
    e->hit_zones = kHitHead;
    EnemyChangeAction(e, kActDie);
    EXPECT_EQ(MotionName(e), c.head_death);
    for (int i = 0; i < 400 && !EnemyDead(e); ++i) Update(e);
    EXPECT_TRUE(EnemyDead(e));
    for (int i = 0; i < 400 && e->task.model.far_fade_distance > 0.5f; ++i) Update(e);
    EXPECT_FLOAT_EQ(e->task.model.far_fade_distance, 0.001f);
    e->appeared = 1;
    HearFromOrigin();
    SoundLogClear();
    ClearDust();
    e->task.model.alpha = 0.0f;
    Update(e);
    EXPECT_EQ(e->task.active, 0);
    EXPECT_EQ(SoundLogCount(), 0u);
    EXPECT_EQ(DustSpawns(), 0u);
  }
}

}  // namespace
}  // namespace enemy_test
