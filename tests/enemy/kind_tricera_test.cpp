// The Triceratops on the demo data's own model and motions: its requests
// enter actions that play their motions, the charge's damage gate and its
// end, the damage motions by what it was doing, and the duel of two
// Triceratops from the handshake to its end, or to the death of one.
#include <string>

#include "enemy/enemy_frame.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_query.h"
#include "enemy/kind_tricera.h"
#include "framework/player_record.h"
#include "tests/enemy/kind_fixture.h"

namespace enemy_test {
namespace {

class KindTriceraTest : public KindTest {
 protected:
  void SetUp() override {
    KindTest::SetUp();
    LoadDemoKindArt(kEnemyTricera);
  }
  // Triceratops 1 at the origin facing +z, Triceratops 2 ten ahead facing
  // it; the player 30 behind the second, the camera behind him.
  EnemyWork* Pair() {
    ClearTaskGroup(kGroupEnemies);
    Stage({Kind(1, kEnemyTricera), Kind(2, kEnemyTricera, 0.0f, 10.0f)});
    EnemyWork* e = Spawn(0);
    EnemyWork* b = Spawn(1);
    ObjRotateLocalY(&b->task, 180.0f);
    Player(0.0f, 0.0f, 40.0f);
    Camera(zvVec{0.0f, 1.6f, 50.0f}, e->task.position);
    return e;
  }
};

TEST_F(KindTriceraTest, RequestsEnterActionsThatPlayTheirMotions) {
  struct Case {
    const char* call;
    int action, phase;
    const char* motion;
  };
  const Case cases[] = {
      {"charge_attack(0, 0, 30, 2)", kActAttack, 1, "TRI_CHARGE"},
      {"charge_around_attack(0, 0, 30, 2)", kActAttack, 2, "TRI_CHARGE_AROUND"},
      {"lock_charge_raise_attack(2, 100)", kActAttack, 3, "TRI_CHARGE_RAISE"},
      {"agitate()", kTriceraAgitation, 0, "TRI_AGITATION"},
      {"eat_start()", kTriceraEat, 0, "TRI_EAT_START"},
      {"sleep_start()", kTriceraSleep, 0, "TRI_SLEEP_START"},
      {"escape()", kActEscape, 0, "TRI_IDLE_A"},
      {"run_to_target_pos(0, 0, 60, 1)", kActRun, 0, "TRI_RUN1"},
      {"full_run_to_target_pos(0, 0, 60, 1)", kActFullRun, 0, "TRI_RUN2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EnemyWork* e = Pair();
    ASSERT_TRUE(Do(e, c.call));
    EXPECT_EQ(EnemyAction(e), c.action);
    EXPECT_EQ(e->phase, c.phase);
    EXPECT_EQ(MotionName(e), c.motion);
  }
}

TEST_F(KindTriceraTest, AChargeAbsorbsHitsByThePlayersAndEndsInItsEndMotion) {
  struct Case {
    int players;
    int absorbed;
  };
  const Case cases[] = {{1, 1}, {2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    for (int p = 0; p < 2; ++p) GetPlayerRecord(p)->flags = p < c.players ? 1 : 0;
    EnemyWork* e = Pair();
    e->life = e->max_life = 100000;
    ASSERT_TRUE(Do(e, "charge_attack(0, 0, -60, 2)"));
    EXPECT_EQ(e->damage_gate, c.absorbed);
    for (int hit = 0; hit <= c.absorbed; ++hit) {
      e->hitting_player = 0;
      e->hit[0].part = 0;
      e->hit[0].weapon = 0;
      EnemyApplyHits(e);
      EXPECT_EQ(EnemyAction(e), hit < c.absorbed ? kActAttack : kActDamage) << "hit " << hit;
    }
  }
  for (int p = 0; p < 2; ++p) GetPlayerRecord(p)->flags = 0;
  // Run out at its limit: the end motion, then idle.
  EnemyWork* e = Pair();
  ASSERT_TRUE(Do(e, "lock_charge_attack(1, 20)"));
  ASSERT_TRUE(RunUntil(e, kActAttack, 5, 300));
  EXPECT_EQ(MotionName(e), "TRI_CHARGE_END");
  ASSERT_TRUE(RunUntil(e, kActIdle, 0, 300));
}

// A charge at a point ends there: the point's height is not kept, so a
// height at or above the arrive distance does not leave it circling.
TEST_F(KindTriceraTest, AChargeAtAPointEndsThereWhateverHeightItIsGiven) {
  for (const char* call : {"charge_attack(0, 0, 25, 2)", "charge_attack(0, 3, 25, 2)",
                           "charge_around_attack(0, 8, 25, 2)", "charge_raise_attack(0, -5, 25, 2)"}) {
    SCOPED_TRACE(call);
    ClearTaskGroup(kGroupEnemies);
    Stage({Kind(1, kEnemyTricera)});
    EnemyWork* e = Spawn(0);
    Player(0.0f, 0.0f, -60.0f);
    Camera(zvVec{0.0f, 1.6f, -70.0f}, e->task.position);
    ASSERT_TRUE(Do(e, call));
    EXPECT_EQ(e->move_target.y, 0.0f);
    EXPECT_TRUE(RunUntil(e, kActAttack, 5, 600)) << "the charge's end motion";
    EXPECT_TRUE(RunUntil(e, kActIdle, 0, 300));
  }
}

TEST_F(KindTriceraTest, AHitWhileRunningStumblesAndRunsOnWhileWalkingItIdles) {
  struct Case {
    const char* call;
    const char* motion;
    int after;
  };
  const Case cases[] = {{"run_to_target_pos(0, 0, -80, 1)", "TRI_RUN_1_DMG", kActRun},
                        {"walk_to_target_pos(0, 0, -80, 1)", "TRI_DMG_S_HEAD", kActIdle},
                        {"eat_start()", "TRI_DMG_S_EATTING", kActIdle}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EnemyWork* e = Pair();
    ASSERT_TRUE(Do(e, c.call));
    Frame(2);
    e->hit_zones = kHitHead;
    EnemyChangeAction(e, kActDamage);
    EXPECT_EQ(MotionName(e), c.motion);
    for (int i = 0; i < 300 && EnemyAction(e) == kActDamage; ++i) Frame();
    EXPECT_EQ(EnemyAction(e), c.after);
  }
}

// The action each Triceratops is in when its motion events come, this frame.
int g_action_at_events[2] = {-1, -1};
void NoteActionAtEvents(EnemyWork* e, EnemyFrameStep step) {
  if (step == kStepEvents && e->id >= 1 && e->id <= 2) g_action_at_events[e->id - 1] = EnemyAction(e);
}

// The fight check comes before the motion events: on the frame the duel
// starts, its motion's events are the ones that fire.
TEST_F(KindTriceraTest, TheDuelStartsBeforeTheFramesMotionEvents) {
  EnemyWork* a = Pair();
  ASSERT_TRUE(Do(a, "tricera_fight_start(2)"));
  SetEnemyStepHook(NoteActionAtEvents);
  Frame();
  SetEnemyStepHook(nullptr);
  EXPECT_EQ(g_action_at_events[0], kTriceraFightA);
  EXPECT_EQ(g_action_at_events[1], kTriceraFightB);
}

TEST_F(KindTriceraTest, TwoTriceratopsDuelFromTheHandshakeToItsEnd) {
  EnemyWork* a = Pair();
  EnemyWork* b = EnemyFindById(2);
  ASSERT_TRUE(Do(a, "tricera_fight_start(2)"));
  ASSERT_EQ(a->fight_role, 1);
  ASSERT_EQ(b->fight_role, 2);
  Frame();
  EXPECT_EQ(EnemyAction(a), kTriceraFightA);
  EXPECT_EQ(EnemyAction(b), kTriceraFightB);
  // Both lock horns and wait in the second part for the scripts.
  for (int i = 0; i < 2000 && !(a->phase == 5 && b->phase == 5); ++i) Frame();
  ASSERT_EQ(a->phase, 5);
  ASSERT_EQ(b->phase, 5);
  EXPECT_EQ(MotionName(a), "TRI_FIGHT2_A");
  EXPECT_EQ(MotionName(b), "TRI_FIGHT2_B");
  // They closed in to about three scales each apart, not into each other.
  const float dx = a->task.position.x - b->task.position.x, dz = a->task.position.z - b->task.position.z;
  EXPECT_LT(dx * dx + dz * dz, 10.0f * 10.0f);
  EXPECT_EQ(a->collision & 8u, 0u);
  Frame(300);
  EXPECT_EQ(a->phase, 5);
  ASSERT_TRUE(Do(b, "tricera_fight_end()"));
  EXPECT_EQ(a->phase, 6);
  EXPECT_EQ(b->phase, 6);
  EXPECT_EQ(MotionName(a), "TRI_FIGHT3_A");
  ASSERT_TRUE(RunUntil(a, kActIdle, 0, 400));
  ASSERT_TRUE(RunUntil(b, kActIdle, 0, 400));
  EXPECT_EQ(a->fight_role, 0);
  EXPECT_EQ(b->fight_role, 0);
  EXPECT_NE(a->collision & 8u, 0u);
  EXPECT_FALSE(Truth(a, "check_tricera_fight()"));
}

TEST_F(KindTriceraTest, ThePartnersDeathEndsTheOthersRole) {
  EnemyWork* a = Pair();
  EnemyWork* b = EnemyFindById(2);
  ASSERT_TRUE(Do(a, "tricera_fight_start(2)"));
  Frame(30);
  ASSERT_EQ(EnemyAction(b), kTriceraFightB);
  b->hit_zones = kHitHead;
  EnemyChangeAction(b, kActDie);
  EXPECT_EQ(b->fight_role, 0);
  EXPECT_EQ(MotionName(b), "TRI_DMG_L_BRAIN_FALL");
  Frame();
  EXPECT_EQ(EnemyAction(a), kActIdle);
  EXPECT_EQ(a->fight_role, 0);
  EXPECT_EQ(a->fight_partner, nullptr);
  EXPECT_NE(a->collision & 8u, 0u);
}

}  // namespace
}  // namespace enemy_test
