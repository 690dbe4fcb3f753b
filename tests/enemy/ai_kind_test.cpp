// The kinds' own functions: attack kinds with their variants and follow
// bits, jumps, hunting, Triceratops fights, the Pteranodon's and the
// Oviraptor's requests, and the kind descriptor they reach kind fields by.
#include <string>

#include "enemy/enemy_ai_kind.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_query.h"
#include "tests/enemy/ai_fixture.h"

namespace enemy_test {
namespace {

float Flat(const zvVec& a, const zvVec& b) { return hypotf(a.x - b.x, a.z - b.z); }

class AiKindTest : public AiTest {
 protected:
  EnemyWork* One(int32_t kind) {
    ClearTaskGroup(kGroupEnemies);
    Stage({Kind(1, kind), Kind(2, kEnemyTricera, 20.0f, 0.0f), Kind(3, kEnemyTRex, -20.0f, 0.0f)});
    EnemyWork* e = Spawn(0);
    Spawn(1);
    Spawn(2);
    return e;
  }
};

TEST_F(AiKindTest, AttacksSetTheirKindTheirGoalAndAction) {
  struct Case {
    int32_t kind;
    const char* call;
    int32_t attack_kind;
    bool to_player;  // the move target is the player
  };
  // The previous attack's kind, which must not stay behind unless the
  // request leaves it (the one-variant kinds' point attacks).
  constexpr int32_t kKept = 0x1ff;
  const Case cases[] = {
      {kEnemyTRex, "charge_bite_attack(5, 0, 6, 2)", 0, false},
      {kEnemyTRex, "lock_charge_bite_attack(2, 90)", 0x100, true},
      {kEnemyTRex, "spot_bite_attack()", 1, false},
      {kEnemyTRex, "tail_attack()", 2, false},
      {kEnemyStego, "tail_attack_S()", 0, false},
      {kEnemyStego, "tail_attack_L()", 1, false},
      {kEnemyAnkylo, "tail_strike_attack()", 2, false},
      {kEnemyStego, "move_tail_attack_S(5, 0, 6, 2)", 0x200, false},
      {kEnemyAnkylo, "move_tail_attack_L(5, 0, 6, 2)", 0x201, false},
      {kEnemyStego, "move_tail_strike_attack(5, 0, 6, 2)", 0x202, false},
      {kEnemyStego, "lock_move_tail_attack_S(2, 90)", 0x300, true},
      {kEnemyAnkylo, "lock_move_tail_attack_L(2, 90)", 0x301, true},
      {kEnemyStego, "lock_move_tail_strike_attack(2, 90)", 0x302, true},
      {kEnemyTricera, "charge_around_attack(5, 0, 6, 2)", 1, false},
      {kEnemyTricera, "lock_charge_raise_attack(2, 90)", 0x102, true},
      {kEnemyOvi, "scratch_attack(5, 6, 2)", kKept, false},
      {kEnemyVeloci, "lock_scratch_attack(2, 90)", 0x100, true},
      {kEnemyPachyce, "attack_to_target_pos(5, 6, 2)", kKept, false},
      {kEnemyPachyce, "lock_attack_to_target_pos(2, 90)", 0x100, true},
      {kEnemyApato, "rage_attack()", 3, false},
      {kEnemyPtera, "fly_pick_attack_to_target_pos(5, 0, 6, 2)", 1, false},
      {kEnemyPtera, "lock_fly_rush_attack(2, 90)", 0x100, true},
      {kEnemyPtera, "fly_pick_attack_to_target_chara(2, 3)", 0x101, false},
  };
  Player(0.0f, 0.0f, -30.0f);
  // The Pteranodon's swoop follows a target -1 to the game camera's eye.
  Camera(zvVec{0.0f, 1.6f, -30.0f}, zvVec{0.0f, 0.0f, 0.0f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EnemyWork* e = One(c.kind);
    e->attack_kind = kKept;
    ASSERT_TRUE(Do(e, c.call));
    EXPECT_EQ(EnemyAction(e), kActAttack);
    EXPECT_EQ(e->attack_kind, c.attack_kind);
    if (c.to_player) {
      EXPECT_FLOAT_EQ(e->move_target.z, -30.0f);
      EXPECT_FLOAT_EQ(e->arrive_distance, 2.0f);
      EXPECT_EQ(e->move_counter_limit, 90);
      // The swoop's enter takes the target's place once, and counts it.
      EXPECT_EQ(e->move_counter, c.kind == kEnemyPtera ? 1 : 0);
    }
  }
}

TEST_F(AiKindTest, ALockedChargeBiteFollowsThePlayer) {
  EnemyWork* e = One(kEnemyTRex);
  Player(0.0f, 0.0f, -30.0f);
  ASSERT_TRUE(Do(e, "lock_charge_bite_attack(1, 200)"));
  ASSERT_EQ(e->attack_kind & kAttackFollowPlayer, kAttackFollowPlayer);
  float before = EnemyPlayerDistance(e);
  // After the wind-up the charge runs after him.
  for (int i = 0; i < 200 && !(EnemyAction(e) == kActAttack && e->phase == 1); ++i) Frame();
  ASSERT_EQ(e->phase, 1);
  for (int f = 1; f <= 60; ++f) {
    Player(static_cast<float>(f) * 0.1f, 0.0f, -30.0f);
    Frame();
    EXPECT_FLOAT_EQ(e->move_target.x, static_cast<float>(f) * 0.1f);
  }
  EXPECT_LT(EnemyPlayerDistance(e), before);
  // Again while attacking: the attack goes on.
  const int phase = e->phase;
  ASSERT_TRUE(Do(e, "lock_charge_bite_attack(1, 200)"));
  EXPECT_EQ(e->phase, phase);
}

// A point attack after a lock form keeps the lock's follow bit: the charge
// still runs after the player, not to the point.
TEST_F(AiKindTest, APointAttackAfterALockFormStillFollowsThePlayer) {
  struct Case {
    int32_t kind;
    const char* lock;
    const char* point;
  };
  const Case cases[] = {
      {kEnemyOvi, "lock_scratch_attack(1, 400)", "scratch_attack(5, 6, 1)"},
      {kEnemyVeloci, "lock_scratch_attack(1, 400)", "scratch_attack(5, 6, 1)"},
      {kEnemyPachyce, "lock_attack_to_target_pos(1, 400)", "attack_to_target_pos(5, 6, 1)"},
  };
  Player(0.0f, 0.0f, -30.0f);
  Camera(zvVec{0.0f, 1.6f, -30.0f}, zvVec{0.0f, 0.0f, 0.0f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    EnemyWork* e = One(c.kind);
    ASSERT_TRUE(Do(e, c.lock));
    ASSERT_TRUE(Do(e, c.point));
    EXPECT_EQ(e->attack_kind & kAttackFollowPlayer, kAttackFollowPlayer);
    ASSERT_FLOAT_EQ(e->move_target.x, 5.0f);
    bool followed = false;
    for (int i = 0; i < 200 && EnemyAction(e) == kActAttack && !followed; ++i) {
      Frame();
      followed = e->move_target.x == 0.0f && e->move_target.z == -30.0f;
    }
    EXPECT_TRUE(followed);
  }
}

// A point attack after a lock form that ran out of its frames: the point
// form starts its own count and charges, where the spent count broke it off
// on its first frame.
TEST_F(AiKindTest, APointAttackAfterAnExpiredLockFormStillCharges) {
  struct Case {
    int32_t kind;
    const char* lock;
    const char* point;
    int32_t charge_phase;
  };
  const Case cases[] = {
      {kEnemyOvi, "lock_scratch_attack(1, 30)", "scratch_attack(14, 14, 1)", 1},
      {kEnemyPachyce, "lock_attack_to_target_pos(1, 30)", "attack_to_target_pos(14, 14, 1)", 1},
  };
  Player(0.0f, 0.0f, -300.0f);
  Camera(zvVec{0.0f, 1.6f, -300.0f}, zvVec{0.0f, 0.0f, 0.0f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    EnemyWork* e = One(c.kind);
    ASSERT_TRUE(Do(e, c.lock));
    e->move_counter = e->move_counter_limit + 1;  // the lock form's frames are spent
    EnemyChangeAction(e, kActIdle);
    ASSERT_TRUE(Do(e, c.point));
    EXPECT_EQ(e->move_counter, 0);
    bool charged = false;
    for (int i = 0; i < 200 && EnemyAction(e) == kActAttack && !charged; ++i) {
      Frame();
      charged = e->phase == c.charge_phase && e->move_counter > 0;
    }
    EXPECT_TRUE(charged) << "phase " << e->phase << ", action " << EnemyAction(e);
  }
}

// A move at a point arrives or ends, wherever the point lies: one beside
// the dinosaur, inside the circle its turn draws at its speed, was circled
// for ever (an Oviraptor's scratch at (14, 14) never came nearer than 9.85).
TEST_F(AiKindTest, AMoveAtAPointInsideItsTurningCircleEnds) {
  struct Case {
    int32_t kind;
    const char* call;  // printf form of the point's x and z
    int32_t action;    // the move's action while it lasts
  };
  const Case cases[] = {
      {kEnemyOvi, "scratch_attack(%g, %g, 1)", kActAttack},
      {kEnemyPachyce, "attack_to_target_pos(%g, %g, 1)", kActAttack},
      {kEnemyOvi, "run_to_target_pos(%g, 0, %g, 1)", kActRun},
      {kEnemyStego, "run_to_target_pos(%g, 0, %g, 1)", kActRun},
      {kEnemyStego, "full_run_to_target_pos(%g, 0, %g, 1)", kActFullRun},
      {kEnemyStego, "move_tail_attack_S(%g, 0, %g, 1)", kActAttack},
  };
  Player(0.0f, 0.0f, -300.0f);
  Camera(zvVec{0.0f, 1.6f, -300.0f}, zvVec{0.0f, 0.0f, 0.0f});
  for (const Case& c : cases) {
    for (float degrees : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f}) {
      for (float distance : {5.0f, 14.0f, 14.0f * 1.41421356f, 30.0f, 60.0f}) {  // (14, 14) at 45
        // Off the facing (+z) to the right.
        const float x = distance * sinf(degrees * 0.01745329f), z = distance * cosf(degrees * 0.01745329f);
        char call[96];
        snprintf(call, sizeof call, c.call, x, z);
        SCOPED_TRACE(call);
        ClearTaskGroup(kGroupEnemies);
        Stage({Kind(1, c.kind)});
        EnemyWork* e = Spawn(0);
        ASSERT_TRUE(Do(e, call));
        int frames = 0;
        for (; frames < 3000 && EnemyAction(e) == c.action; ++frames) Frame();
        EXPECT_NE(EnemyAction(e), c.action) << "still moving after " << frames << " frames, "
                                           << Flat(e->task.position, e->move_target) << " from the point";
      }
    }
  }
}

TEST_F(AiKindTest, JumpsSplitThePowerByTheAngleAndEnterTheKindsJump) {
  struct Case {
    int32_t kind;
    const char* call;
    float speed, vertical;
    int action;
    int32_t option;
  };
  const Case cases[] = {
      {kEnemyVeloci, "jump(120, 2)", 0.0f, 2.0f, 13, 0},
      {kEnemyOvi, "jump(120, 2)", 0.0f, 2.0f, 14, 0},
      {kEnemyOvi, "jump(-30, 2)", 2.0f, 0.0f, 14, 0},
      {kEnemyVeloci, "jump(30, 2)", 1.7320508f, 1.0f, 13, 0},
      {kEnemyVeloci, "jump(0/0, 2)", 0.0f, 2.0f, 13, 0},
      {kEnemyOvi, "jump_target_dir(45, 1, 10, 10)", 0.70710678f, 0.70710678f, 14, 1},
      {kEnemyVeloci, "jump_target_dir_no_coll(45, 1, 10, 10)", 0.70710678f, 0.70710678f, 13, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EnemyWork* e = One(c.kind);
    e->collision |= 1u;
    ASSERT_TRUE(Do(e, c.call));
    EXPECT_NEAR(e->target_speed, c.speed, 1e-3f);
    EXPECT_NEAR(e->jump_speed, c.vertical, 1e-3f);
    EXPECT_EQ(EnemyAction(e), c.action);
    EXPECT_EQ(e->action_option, c.option);
    EXPECT_EQ((e->collision & 1u) == 0, std::string(c.call).find("no_coll") != std::string::npos);
  }
}

TEST_F(AiKindTest, HuntingTakesOneLivePreyButNeverItself) {
  EnemyWork* e = One(kEnemyTRex);
  EnemyWork* prey = EnemyFindById(2);
  ASSERT_TRUE(Do(e, "hunting(99, 5)"));
  EXPECT_EQ(e->prey, nullptr);
  ASSERT_TRUE(Do(e, "hunting(1, 5)"));
  EXPECT_EQ(e->prey, nullptr);
  EXPECT_EQ(EnemyAction(e), kActIdle);
  ASSERT_TRUE(Do(e, "hunting_no_eat(2, 5)"));
  EXPECT_EQ(e->prey, prey);
  EXPECT_EQ(e->action_option, 1);
  EXPECT_EQ(EnemyAction(e), 15);
  EXPECT_TRUE(Truth(e, "check_hunting()"));
  // Held: nothing changes.
  ASSERT_TRUE(Do(e, "hunting(3, 9)"));
  EXPECT_EQ(e->prey, prey);
  EXPECT_FLOAT_EQ(e->arrive_distance, 5.0f);
  // A dying prey is stored without leaving the action.
  e->prey = nullptr;
  e->task.group_byte2 = kActIdle;
  prey->task.group_byte2 = kActDie;
  ASSERT_TRUE(Do(e, "hunting(2, 5)"));
  EXPECT_EQ(e->prey, prey);
  EXPECT_EQ(EnemyAction(e), kActIdle);
}

TEST_F(AiKindTest, TriceratopsFightInPairs) {
  EnemyWork* e = One(kEnemyTricera);
  EnemyWork* other = EnemyFindById(2);
  ASSERT_TRUE(Do(e, "tricera_fight_start(1)"));  // itself
  EXPECT_EQ(e->fight_role, 0);
  ASSERT_TRUE(Do(e, "tricera_fight_start(3)"));  // a Tyrannosaurus
  EXPECT_EQ(e->fight_role, 0);
  ASSERT_TRUE(Do(e, "tricera_fight_start(2)"));
  EXPECT_EQ(e->fight_role, 1);
  EXPECT_EQ(e->fight_partner, other);
  EXPECT_EQ(other->fight_role, 2);
  EXPECT_EQ(other->fight_partner, e);
  EXPECT_TRUE(Truth(other, "check_tricera_fight()"));
  // Ending it before the two stand locked together leaves both in it.
  ASSERT_TRUE(Do(other, "tricera_fight_end()"));
  EXPECT_EQ(e->fight_role, 1);
  EXPECT_EQ(other->fight_role, 2);
  EXPECT_TRUE(Truth(e, "check_tricera_fight()"));
}

TEST_F(AiKindTest, KindRequestsEnterTheirActions) {
  struct Case {
    int32_t kind;
    const char* call;
    int action;
    int32_t option;  // -1: not checked
  };
  const Case cases[] = {
      {kEnemyTRex, "eat_start()", 17, -1},
      {kEnemyStego, "eat_start()", 14, -1},
      {kEnemyOvi, "eat_start()", 15, -1},
      {kEnemyApato, "eat_start()", 13, -1},
      {kEnemyTricera, "agitate()", 13, -1},
      {kEnemyTricera, "sleep_start()", 15, -1},
      {kEnemyOvi, "sleep_start()", 17, 1},
      {kEnemyOvi, "sit_start()", 16, 0},
      {kEnemyOvi, "sit_sleep_start()", 17, 1},
      {kEnemyOvi, "catch_egg(1)", kActIdle, -1},  // no egg 1 here: the catch ends at once
      {kEnemyTRex, "threat()", 13, -1},
      {kEnemyAnkylo, "tail_attack_to_trex(3)", 15, -1},
      {kEnemyAnkylo, "lie_flat_start()", 16, -1},
      {kEnemyAnkylo, "dust_bathing()", 17, -1},
      {kEnemyApato, "neckup_start()", 14, -1},
      {kEnemyParasauro, "shout()", 14, -1},
      {kEnemyPtera, "fly_to_target_pos(5, 9, 6, 2, 1)", kActWalk, -1},
      {kEnemyPtera, "hsp_fly_to_target_pos(5, 9, 6, 2, 1)", kActRun, -1},
      {kEnemyPtera, "flutter_fly_to_target_pos(50, 0, 6, 2, 1)", kActFullRun, -1},
      {kEnemyPtera, "flutter_fly_to_target_pos(0.5, 0, 0, 2, 1)", kActIdle, -1},
      {kEnemyPtera, "fly_high_from_ground(10)", 14, -1},
      {kEnemyPtera, "landing()", 15, -1},
      {kEnemyPtera, "land_rotate_to_target_angle(30)", 16, -1},
      {kEnemyPtera, "peck_left()", 18, 2},
      {kEnemyPtera, "warm_egg_start()", 19, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EnemyWork* e = One(c.kind);
    ASSERT_TRUE(Do(e, c.call));
    EXPECT_EQ(EnemyAction(e), c.action);
    if (c.option >= 0) {
      EXPECT_EQ(e->action_option, c.option);
    }
  }
  // Held egg: no catch.
  EnemyWork* ovi = One(kEnemyOvi);
  ovi->task.link = &EnemyFindById(2)->task;
  ASSERT_TRUE(Do(ovi, "catch_egg(1)"));
  EXPECT_EQ(EnemyAction(ovi), kActIdle);
  ovi->task.link = nullptr;
  // A Pteranodon in the air does not warm eggs.
  EnemyWork* ptera = One(kEnemyPtera);
  EXPECT_FALSE(Truth(ptera, "check_now_flying()"));
  ptera->task.group_byte2 = 13;  // aerial idle
  EXPECT_TRUE(Truth(ptera, "check_now_flying()"));
  ASSERT_TRUE(Do(ptera, "warm_egg_start()"));
  EXPECT_EQ(EnemyAction(ptera), 13);
  ASSERT_TRUE(Do(ptera, "set_invalid_grand_correct()"));
  EXPECT_EQ(ptera->collision & 2u, 0u);
  ASSERT_TRUE(Do(ptera, "set_effective_grand_correct()"));
  EXPECT_EQ(ptera->collision & 2u, 2u);
}

int g_ends;
void CountEnd(EnemyWork*) { ++g_ends; }

TEST_F(AiKindTest, SharedNamesReachTheKindThroughItsDescriptor) {
  EnemyKindDesc d = *EnemyKindDescOf(kEnemyStego);
  d.eat_end = CountEnd;
  d.sleep_end = CountEnd;
  d.eat_action = 15;
  EnemyKindDescRegister(kEnemyStego, d);
  EnemyKindDescRegister(kEnemyKinds, d);  // refused
  EXPECT_EQ(EnemyKindDescOf(kEnemyKinds), nullptr);
  EnemyWork* e = One(kEnemyStego);
  g_ends = 0;
  ASSERT_TRUE(Do(e, "eat_start()"));
  EXPECT_EQ(EnemyAction(e), 15);
  ASSERT_TRUE(Do(e, "eat_end() sleep_end()"));
  EXPECT_EQ(g_ends, 2);
  // Another kind keeps its own.
  EnemyWork* t = One(kEnemyTRex);
  ASSERT_TRUE(Do(t, "eat_start() eat_end()"));
  EXPECT_EQ(g_ends, 2);
  // Its eating starts; the end waits for the eating loop.
  EXPECT_EQ(EnemyAction(t), 17);
  EXPECT_EQ(t->phase, 0);
  ASSERT_TRUE(Do(t, "stop_atk_move()"));
  EXPECT_EQ(t->stop_attack_move, 1);
}

}  // namespace
}  // namespace enemy_test
