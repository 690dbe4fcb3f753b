// Hits by zone, armour and vital parts, the damage gate and the rocket,
// damage levels, damage and die rows, kill logging and the corpse.
#include <cstdlib>

#include "enemy/enemy_hit.h"
#include "enemy/enemy_query.h"
#include "framework/player_record.h"
#include "tests/enemy/enemy_fixture.h"
#include "tests/test_walker.h"

namespace enemy_test {
namespace {

class HitTest : public EnemyTest {
 protected:
  EnemyWork* Dino(int32_t life = 100) {
    Row r = Plain(1, 3.0f, 4.0f);
    r.life = life;
    Stage({r});
    EnemyWork* e = Spawn(0);
    e->front_zones = kHitHead | kHitNeck;
    e->back_zones = kHitTail;
    return e;
  }
  // One player's shot as the shot code leaves it, then the enemy's update.
  static void Shoot(EnemyWork* e, int player, int32_t damage, int weapon, int32_t part, bool vital = false) {
    e->hit[player] = EnemyHitSlot{1, static_cast<uint8_t>(vital), static_cast<uint8_t>(weapon), part};
    EnemyDamage(e, damage, player, weapon, part);
    e->hitting_player = player;
  }
};

// The Ankylosaurus's armour rings at the dinosaur when a hard part is hit.
TEST_F(HitTest, AHardPartOfTheAnkylosaurusSoundsItsArmour) {
  constexpr int32_t kArmourCue = 4363;
  struct Case {
    const char* name;
    int32_t kind, part;
    uint32_t plays;
  };
  const Case cases[] = {
      {"Ankylosaurus, hard part", kEnemyAnkylo, kNodeLegHard, 1},
      {"Ankylosaurus, soft part", kEnemyAnkylo, kNodeHip, 0},
      {"another kind's hard part", kEnemyStego, kNodeLegHard, 0},
  };
  HearFromOrigin();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyWork* e = Dino();
    e->kind = c.kind;
    e->appeared = 1;
    SoundLogClear();
    Shoot(e, 0, 7, 1, c.part);
    EXPECT_EQ(SoundPlays(kArmourCue), c.plays);
  }
}

TEST_F(HitTest, DamageByZoneArmourAndVitalParts) {
  struct Case {
    const char* name;
    int32_t life, damage, weapon, part;
    bool vital;
    int32_t life_after, front, body;
    uint8_t action;
    uint32_t zones;
  };
  const Case cases[] = {
      {"gun on the waist", 100, 10, 1, kNodeHip, false, 90, 0, 10, kActDamage, kHitWaist},
      {"7 on a hard part removes 3", 100, 7, 1, kNodeLegHard, false, 97, 0, 3, kActDamage, kHitRleg},
      {"head counts as front", 100, 10, 2, kNodeHead, false, 90, 10, 0, kActDamage, kHitHead},
      {"a vital hit kills whatever the damage", 100, 1, 1, kNodeNeckVital, true, 0, 1, 0, kActDie,
       kHitNeck | kHitVital},
      {"the vital part without the vital flag only hurts", 100, 1, 1, kNodeNeckVital, false, 99, 1, 0, kActDamage,
       kHitNeck},
      {"a part without zone bits counts as 0x001", 100, 5, 1, kNodeWaist, false, 95, 0, 5, kActDamage, kHitColl},
      {"life clamps at 0", 5, 50, 1, kNodeHip, false, 0, 0, 50, kActDie, kHitWaist},
      {"a negative part does nothing", 100, 50, 1, -1, false, 100, 0, 0, kActIdle, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyWork* e = Dino(c.life);
    Shoot(e, 0, c.damage, c.weapon, c.part, c.vital);
    EXPECT_EQ(e->life, c.life_after);
    EXPECT_EQ(e->front_damage, c.front);
    EXPECT_EQ(e->body_damage, c.body);
    EnemyApplyHits(e);
    EXPECT_EQ(EnemyAction(e), c.action);
    EXPECT_EQ(e->hit_zones, c.zones);
    if (c.action == kActDie) {
      EXPECT_EQ(e->killer, 0);
    }
  }
}

TEST_F(HitTest, TheDamageGateAndTheRocket) {
  struct Case {
    const char* name;
    int32_t gate;
    bool in_damage;
    int weapon;
    uint8_t action;
    int32_t gate_after;
  };
  const Case cases[] = {
      {"gate 0 flinches", 0, false, 1, kActDamage, 0},
      {"gate 2 counts down", 2, false, 1, kActIdle, 1},
      {"a negative gate never flinches", -1, false, 1, kActIdle, -1},
      {"the rocket passes a negative gate", -1, false, kWeaponRocket, kActDamage, 0},
      {"already flinching: no restart", 0, true, 1, kActDamage, 0},
      {"nor for the rocket", -1, true, kWeaponRocket, kActDamage, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyWork* e = Dino(100);
    e->damage_gate = c.gate;
    if (c.in_damage) e->task.group_byte2 = kActDamage;
    e->phase = 5;
    Shoot(e, 1, 1, c.weapon, kNodeHip);
    EnemyApplyHits(e);
    EXPECT_EQ(EnemyAction(e), c.action);
    EXPECT_EQ(e->damage_gate, c.gate_after);
    EXPECT_EQ(e->phase, c.action == kActDamage && !c.in_damage ? 0 : 5);
  }
  // With gate 2 the third hit starts the damage action.
  EnemyWork* e = Dino(100);
  e->damage_gate = 2;
  for (int i = 0; i < 3; ++i) {
    Shoot(e, 0, 1, 1, kNodeHip);
    EnemyApplyHits(e);
    EXPECT_EQ(EnemyAction(e), i < 2 ? kActIdle : kActDamage) << i;
  }
}

TEST_F(HitTest, DamageLevelsByPercentOfMaxLife) {
  struct Case {
    int32_t life;
    int level;
  };
  const Case cases[] = {{200, 0}, {199, 0}, {198, 1}, {120, 1}, {119, 0}, {118, 2},
                        {80, 2},  {79, 0},  {78, 3},  {2, 3},   {1, 0},   {0, 0}};
  EnemyWork* e = Dino(200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.life);
    e->life = c.life;
    EXPECT_EQ(EnemyDamageLevel(e), c.level);
  }
}

TEST_F(HitTest, DamageAndDieRowsByZone) {
  const EnemyDamageRow rows[] = {{kHitHead, 2, 1, 3.0f}, {kHitLleg, 3, 2, 3.0f}, {kHitTail, -1, 1, 0.0f},
                                 {0, 7, 3, 5.0f}};
  struct Case {
    const char* name;
    uint32_t zones;
    unsigned seed;
    bool die;
  };
  const Case cases[] = {
      {"head damage row", kHitHead, 1, false},   {"tail keeps the phase", kHitTail, 1, false},
      {"no match: the default", kHitChest, 1, false}, {"head death", kHitHead, 1, true},
      {"leg death, seed 1", kHitLleg, 1, true},  {"leg death, seed 2", kHitLleg, 2, true},
      {"leg death, seed 9", kHitLleg, 9, true},  {"chest death: default", kHitChest, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyWork* e = Dino(50);
    e->hit_zones = c.zones;
    e->phase = 9;
    // What the rows should give, from the same generator.
    srand(c.seed);
    const EnemyDamageRow* want = &rows[3];
    if (c.die) rand();  // the corpse time comes first
    for (const EnemyDamageRow* r = rows; r->zones != 0; ++r) {
      if (!(r->zones & c.zones)) continue;
      if (c.die && (c.zones & (kHitWaist | kHitLleg | kHitRleg)) && rand() % 5 != 0) continue;
      want = r;
      break;
    }
    srand(c.seed);
    if (c.die)
      EnemyPlayDieRow(e, rows);
    else
      EnemyPlayDamageRow(e, rows);
    EXPECT_EQ(e->motion_no, want->motion);
    EXPECT_EQ(e->phase, want->next_phase >= 0 ? want->next_phase : 9);
    if (c.die) {
      const bool fallback = want == &rows[3];
      EXPECT_EQ(e->life, fallback ? 0 : 50);
      EXPECT_EQ(e->no_cull, fallback ? 1 : 0);
      EXPECT_GE(e->move_counter_limit, 60);
      EXPECT_LT(e->move_counter_limit, 300);
    }
  }
}

TEST_F(HitTest, AKillIsLoggedOnceAndTheCorpseFadesAndFreesItsSlot) {
  EnemyWork* e = Dino(10);
  e->target_no = 3;
  SetTestWalkerTarget(3);
  e->task.model.far_fade_distance = 100.0f;
  Shoot(e, 1, 20, 1, kNodeHip);
  Update(e);
  EXPECT_EQ(EnemyAction(e), kActDie);
  EXPECT_EQ(GetPlayerPlayLog(1)->kills, 1u);
  Update(e);  // the hit slot still holds the part: a dying enemy logs nothing more
  EXPECT_EQ(GetPlayerPlayLog(1)->kills, 1u);
  // The death motion (the Stegosaurus's own, some hundred frames) runs to
  // its end: the kill marker, then the dead byte.
  for (int i = 0; i < 400 && !EnemyDead(e); ++i) Update(e);
  EXPECT_TRUE(EnemyDead(e));
  // The kill marker asked for from half the death motion on is checked by
  // the effect tests (it flies only on a normal stage with targets left).
  // The corpse time ends: the far fade drops and the fade takes the alpha.
  for (int i = 0; i < 400 && e->task.model.far_fade_distance > 0.5f; ++i) Update(e);
  EXPECT_FLOAT_EQ(e->task.model.far_fade_distance, 0.001f);
  e->appeared = 1;
  HearFromOrigin();
  SoundLogClear();
  ClearDust();
  e->task.model.alpha = 0.0f;
  Update(e);  // freed inside its own update: nothing runs on the cleared slot
  EXPECT_EQ(e->task.active, 0);
  EXPECT_EQ(e->lua, nullptr);
  EXPECT_EQ(SoundLogCount(), 0u);
  EXPECT_EQ(DustSpawns(), 0u);
  DeleteTask(&e->task);  // a second delete changes nothing
  EXPECT_EQ(e->task.active, 0);
}

TEST_F(HitTest, ACorpseNearThePlayerFadesAtOnce) {
  EnemyWork* e = Dino(10);
  e->task.model.far_fade_distance = 100.0f;
  Shoot(e, 0, 20, 1, kNodeHip);
  for (int i = 0; i < 400 && !EnemyDead(e); ++i) Update(e);
  ASSERT_TRUE(EnemyDead(e));
  Pose(&e->task);
  // The walker stands at the enemy's waist: inside 1.5 body lengths.
  SetTestWalkerPosition(e->task.position);
  e->move_counter_limit = 100000;
  Update(e);
  EXPECT_FLOAT_EQ(e->task.model.far_fade_distance, 0.0001f);
}

}  // namespace
}  // namespace enemy_test
