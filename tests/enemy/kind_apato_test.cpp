// The Apatosaurus on its demo model and motions: the stamps test their hit
// on one frame against the ankle nodes, the rage against the player's
// distance; the attack closes the damage gate until the next idle; runs
// walk, and the hurt walk follows the largest damage sum.
#include "enemy/kind_apato.h"

#include <cmath>
#include <string>

#include "enemy/enemy_hit.h"
#include "render/angle.h"
#include "render/model_draw.h"
#include "tests/enemy/kind_art_fixture.h"

namespace enemy_test {
namespace {

// Stages a lone Apatosaurus on its real motions. The cases drive it by script calls, step whole
// frames up to a motion's test frame and then read player 1's hit flag, the action and the damage
// gate.
class KindApatoTest : public KindArtTest {
 protected:
  // Has the player stand 40 units off along z, so tests that need contact move him closer
  // themselves.
  EnemyWork* Apato() {
    EnemyWork* e = Dino(kEnemyApato);
    Face(e, 90.0f);
    Player(0.0f, 0.0f, 40.0f);
    Frame(3);
    return e;
  }
  // The frame before the stamp's test frame, posed as a draw leaves it.
  void ToTestFrame(EnemyWork* e, const char* motion, int32_t test_frame) {
    // The stamp motion need not start with the call, so up to 400 frames are allowed for it to
    // appear.
    for (int f = 0; f < 400 && MotionName(e) != motion; ++f) Frame();
    ASSERT_EQ(MotionName(e), motion);
    UntilFrame(e, static_cast<float>(test_frame - 1));
    // UntilFrame stops at the first frame that is not below its goal. The exact comparison proves
    // nothing was skipped, so the caller's next Frame() is the test frame itself.
    ASSERT_EQ(e->task.model.frame, static_cast<float>(test_frame - 1));
    Pose(&e->task);
  }
  static zvVec Node(EnemyWork* e, const char* name) {
    float p[3] = {0, 0, 0};
    // EXPECT, because an ASSERT cannot be used in a function that returns a value. If the node is
    // missing, the test is marked failed and goes on.
    EXPECT_EQ(GetNodePosByName(&e->task.model, p, name), 1) << name;
    return zvVec{p[0], p[1], p[2]};
  }
};

// Out along x from the node by exactly the attack range, as the stamp
// measures it, or the nearest float beyond.
zvVec AtRange(const zvVec& node, float range) {
  // The sum node.x + range is rounded: near x = 100 floats lie about 0.0000076 apart, so the
  // measured distance can fall just short of the range and count as inside. Each step moves p.x to
  // the next float up until the squared distance is no longer below range * range.
  zvVec p = node;
  p.x = node.x + range;
  for (int i = 0; i < 8; ++i) {
    const float dx = node.x - p.x, dy = node.y - p.y, dz = node.z - p.z;
    if (!(dx * dx + dy * dy + dz * dz < range * range)) break;
    p.x = nextafterf(p.x, 1e9f);
  }
  return p;
}

TEST_F(KindApatoTest, AFootStampHitsOnlyOnItsTestFrameAndWithinTheRangeOfItsAnkle) {
  struct Case {
    const char* name;
    const char* call;
    const char* stamp;
    const char* node;
    float inside;  // share of the attack range from the node
    bool hit;
  };
  // The range is exclusive: a player at 0.9 of it is hit, one at exactly 1.0 is not. When both
  // feet come down, standing near either ankle is enough.
  const Case cases[] = {
      {"left, inside", "left_foot_attack()", "APA_ATK_FOOT_L_DOWN", "Lankle_bone1", 0.9f, true},
      {"left, at the range", "left_foot_attack()", "APA_ATK_FOOT_L_DOWN", "Lankle_bone1", 1.0f, false},
      {"right, inside", "right_foot_attack()", "APA_ATK_FOOT_R_DOWN", "Rankle_bone", 0.9f, true},
      {"right, beyond", "right_foot_attack()", "APA_ATK_FOOT_R_DOWN", "Rankle_bone", 1.5f, false},
      {"both, by the left", "feet_attack()", "APA_ATK_FEET_DOWN", "Lankle_bone1", 0.5f, true},
      {"both, by the right", "feet_attack()", "APA_ATK_FEET_DOWN", "Rankle_bone", 0.5f, true},
  };
  PlayerOnePlays();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's dinosaur, so that a hit can only come from the new one.
    ClearTaskGroup(kGroupEnemies);
    EnemyWork* e = Apato();
    ASSERT_TRUE(Do(e, c.call));
    EXPECT_EQ(e->damage_gate, -1);
    ToTestFrame(e, c.stamp, kStampFootFrame);
    const zvVec node = Node(e, c.node);
    const float range = e->attack_range;
    // Only the case at exactly 1.0 needs the rounding care of AtRange. The others lie well clear
    // of the edge, so a plain offset of range * inside will do.
    zvVec at = c.inside >= 1.0f && c.inside < 1.01f ? AtRange(node, range) : node;
    if (!(c.inside >= 1.0f && c.inside < 1.01f)) at.x += range * c.inside;
    SetTestWalkerPosition(at);
    // Reading the flag also clears it, which drops any hit from the frames before the test frame.
    PlayerOneHit();
    Frame();
    EXPECT_EQ(PlayerOneHit(), c.hit);
    // Later frames do not test again, even with the player under the foot.
    SetTestWalkerPosition(node);
    Frame(5);
    EXPECT_FALSE(PlayerOneHit());
    UntilMotionChanges(e);
    EXPECT_EQ(EnemyAction(e), kActIdle);
    EXPECT_EQ(e->damage_gate, 0);
  }
}

TEST_F(KindApatoTest, TheRageStampsAtOnceAndTestsThePlayersDistanceOnFrame320Only) {
  constexpr int32_t kRageStampCue = 4618;
  PlayerOnePlays();
  EnemyWork* e = Apato();
  // Well within reach from the start, so a miss before frame 320 is due to the frame and not to
  // the distance.
  SetTestWalkerPosition(zvVec{0.0f, 0.0f, 1.0f});
  ASSERT_TRUE(Do(e, "rage_attack()"));
  EXPECT_EQ(MotionName(e), "APA_ATK_RAGE");
  EXPECT_EQ(e->phase, 1);
  // Its stamps before frame 320 only shake and raise dust.
  UntilFrame(e, 161.0f);
  EXPECT_EQ(SoundPlays(kRageStampCue), 1u);
  EXPECT_FALSE(PlayerOneHit());
  UntilFrame(e, 319.0f);
  EXPECT_FALSE(PlayerOneHit());
  Frame();
  EXPECT_TRUE(PlayerOneHit());
  UntilMotionChanges(e);
  // The read above cleared the flag, so this shows that nothing after frame 320 hit again.
  EXPECT_FALSE(PlayerOneHit());
  EXPECT_EQ(EnemyAction(e), kActIdle);
  // Beyond the attack range the rage misses.
  ASSERT_TRUE(Do(e, "rage_attack()"));
  SetTestWalkerPosition(zvVec{0.0f, 0.0f, e->attack_range + 0.5f});
  // One past the test frame, so the distance has been tested by now.
  UntilFrame(e, 321.0f);
  EXPECT_FALSE(PlayerOneHit());
}

TEST_F(KindApatoTest, HitsDuringAStampNeverFlinchUntilTheNextIdleARocketStillDoes) {
  EnemyWork* e = Apato();
  // Any one of the three zones will do; the first matching node is taken, and -1 means the model
  // has none.
  const int32_t part = PartWith(e, kHitChest | kHitWaist | kHitNeck);
  ASSERT_GE(part, 0);
  ASSERT_TRUE(Do(e, "left_foot_attack()"));
  Shoot(e, part, 0);
  ShotFrame();
  EXPECT_EQ(EnemyAction(e), kActAttack);
  // Broken off into a walk, the gate stays closed.
  ASSERT_TRUE(Do(e, "walk_to_target_pos(0, 0, 30, 2)"));
  Shoot(e, part, 0);
  ShotFrame();
  EXPECT_EQ(EnemyAction(e), kActWalk);
  EXPECT_EQ(e->damage_gate, -1);
  // The same part is hit while the gate is still -1; only the weapon differs.
  Shoot(e, part, kWeaponRocket);
  ShotFrame();
  EXPECT_EQ(EnemyAction(e), kActDamage);
  UntilMotionChanges(e);
  EXPECT_EQ(EnemyAction(e), kActIdle);
  EXPECT_EQ(e->damage_gate, 0);
}

TEST_F(KindApatoTest, RunsWalkAndTheHurtWalkFollowsTheLargestDamageSum) {
  struct Case {
    const char* call;
    int action;
    int32_t life;  // percent
    int32_t front, back, body;
    const char* walk;
    const char* stop;
  };
  const Case cases[] = {
      {"run_to_target_pos(0, 0, 4, 2)", kActRun, 100, 0, 0, 0, "APA_WALK", "APA_WALK_STOP"},
      {"full_run_to_target_pos(0, 0, 4, 2)", kActFullRun, 100, 0, 0, 0, "APA_WALK", "APA_WALK_STOP"},
      {"walk_to_target_pos(0, 0, 4, 2)", kActWalk, 30, 5, 9, 2, "APA_DMG_WALK_L3_BACK", "APA_DMG_WALK_L3_BACK_STOP"},
      {"walk_to_target_pos(0, 0, 4, 2)", kActWalk, 30, 9, 5, 2, "APA_DMG_WALK_L3_FRONT", "APA_DMG_WALK_L3_FRONT_STOP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ClearTaskGroup(kGroupEnemies);
    EnemyWork* e = Apato();
    // Multiplied before dividing, as 30 / 100 in whole numbers would be 0.
    e->life = e->max_life * c.life / 100;
    // Set before the call, because the walk motion is checked right after it with no frame in
    // between. With 5, 9 and 2 the back sum is largest, which gives the BACK walk.
    e->front_damage = c.front, e->back_damage = c.back, e->body_damage = c.body;
    ASSERT_TRUE(Do(e, c.call));
    EXPECT_EQ(EnemyAction(e), c.action);
    EXPECT_EQ(MotionName(e), c.walk);
    // Holds for the run calls too: they keep their own action but move at walking speed.
    EXPECT_FLOAT_EQ(e->target_speed, e->walk_speed);
    // Phase 0 lasts as long as it walks; the stop motion is set once the phase moves on.
    for (int f = 0; f < 2000 && e->phase == 0; ++f) Frame();
    EXPECT_EQ(MotionName(e), c.stop);
  }
}

TEST_F(KindApatoTest, NoticeAndLookBackTurnAndAreIdleAtTheirFirstExec) {
  EnemyWork* e = Apato();
  Player(-10.0f, 0.0f, 0.0f);
  for (const char* call : {"notice()", "look_back()"}) {
    SCOPED_TRACE(call);
    ASSERT_TRUE(Do(e, call));
    // Read before any frame runs, since the first one already replaces the turn with the idle.
    // Either side is accepted.
    const std::string turn = MotionName(e);
    EXPECT_TRUE(turn == "APA_NOTICE_L" || turn == "APA_NOTICE_R" || turn == "APA_TURN_AROUND_R" ||
                turn == "APA_TURN_AROUND_L")
        << turn;
    Frame();
    EXPECT_EQ(EnemyAction(e), kActIdle);
    EXPECT_EQ(MotionName(e), "APA_IDLE_A");
  }
}

TEST_F(KindApatoTest, EatingAndRaisingTheNeckEndWithTheirOwnMotions) {
  struct Case {
    const char* start;
    const char* end;
    int action;
    const char* held;
    const char* out;
  };
  const Case cases[] = {
      {"eat_start()", "eat_end()", 13, "APA_EAT_DURING", "APA_EAT_END"},
      {"neckup_start()", "neckup_end()", 14, "APA_NECKUP_DURING", "APA_NECKUP_END"},
  };
  // One dinosaur serves both cases; the second starts from the idle that ended the first.
  EnemyWork* e = Apato();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    ASSERT_TRUE(Do(e, c.start));
    EXPECT_EQ(EnemyAction(e), c.action);
    UntilMotionChanges(e);
    EXPECT_EQ(MotionName(e), c.held);
    ASSERT_TRUE(Do(e, c.end));
    EXPECT_EQ(MotionName(e), c.out);
    UntilMotionChanges(e);
    EXPECT_EQ(EnemyAction(e), kActIdle);
  }
}

TEST_F(KindApatoTest, TheDemoScriptWalksUpToANearPlayerAndStampsOnHim) {
  PlayerOnePlays();
  // The scripts must be in place before the dinosaur that names one is created.
  ASSERT_TRUE(UseDemoScript("ai_apato"));
  EnemyWork* e = Dino(kEnemyApato, 0.0f, 0.0f, "ai_apato");
  ASSERT_NE(e->lua, nullptr) << (ScriptErrorText() ? ScriptErrorText() : "");
  Face(e, 90.0f);
  Player(0.0f, 0.0f, 85.0f);
  Frame(300);
  EXPECT_NE(EnemyAction(e), kActAttack);
  // The player comes up in front of it, wherever its wandering took it.
  float ahead[3];
  ObjGetAxisZ(&e->task, ahead);
  // Ten units along its own forward axis: at (3, 0, -2) facing +x, the player goes to (13, 0, -2).
  const zvVec at = {e->task.position.x + ahead[0] * 10.0f, 0.0f, e->task.position.z + ahead[2] * 10.0f};
  Player(at.x, at.y, at.z);
  Camera(zvVec{at.x, 1.6f, at.z}, e->task.position);
  bool walked = false, stamped = false;
  for (int f = 0; f < 1500 && !stamped; ++f) {
    Frame();
    // Checked on each frame, so a script error ends the test with its own text instead of running
    // out the 1500 frames.
    ASSERT_EQ(ScriptErrorText(), nullptr) << ScriptErrorText();
    // Stays true once seen, as the walk is over by the time the stamp ends the loop.
    walked = walked || MotionName(e) == "APA_WALK";
    stamped = MotionName(e) == "APA_ATK_FEET_DOWN";
  }
  EXPECT_TRUE(walked);
  EXPECT_TRUE(stamped);
}

}  // namespace
}  // namespace enemy_test
