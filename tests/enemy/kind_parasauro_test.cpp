// The Parasaurolophus on its demo model and motions: the script requests
// play the motions its table names, the shout's cue fires on its frame, and
// what it was doing picks its damage and death motions.
#include <string>

#include "enemy/enemy_hit.h"
#include "tests/enemy/kind_art_fixture.h"

namespace enemy_test {
namespace {

// Puts one enemy at a time into an action, by a script call through Do or directly through
// EnemyChangeAction, and checks the action and motion that follow. Para() supplies an enemy whose
// script already responds. The damage and death cases depend on order: the earlier action comes
// first, then the hit data, then the damage or death action, whose motion is read before another
// frame runs.
class KindParasauroTest : public KindArtTest {
 protected:
  EnemyWork* Para() {
    EnemyWork* e = Dino(kEnemyParasauro);
    Frame(3);  // the script thinks from the third update
    return e;
  }
};

TEST_F(KindParasauroTest, ScriptRequestsEnterTheirActionsWithTheirMotions) {
  struct Case {
    const char* call;
    int action;
    const char* motion;
  };
  const Case cases[] = {
      {"walk_to_target_pos(0, 0, 40, 2)", kActWalk, "PARA_WALK"},
      {"run_to_target_pos(0, 0, 40, 2)", kActRun, "PARA_RUN_1"},
      {"full_run_to_target_pos(0, 0, 40, 2)", kActFullRun, "PARA_RUN_2"},
      {"eat_start()", 13, "PARA_EAT_START"},
      {"shout()", 14, "PARA_SHOUT"},
      {"motion_loop()", kActMotionLoop, "PARA_IDLE_A"},
  };
  // One enemy serves all the rows, so each pass goes back to idle first. The motion_loop row
  // expects the idle motion, so there only the action shows that the request took hold.
  EnemyWork* e = Para();
  ASSERT_EQ(MotionName(e), "PARA_IDLE_A");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EnemyChangeAction(e, kActIdle);
    ASSERT_TRUE(Do(e, c.call));
    EXPECT_EQ(EnemyAction(e), c.action);
    EXPECT_EQ(MotionName(e), c.motion);
  }
  // The full run keeps the run speed.
  EnemyChangeAction(e, kActIdle);
  ASSERT_TRUE(Do(e, "full_run_to_target_pos(0, 0, 40, 2)"));
  EXPECT_FLOAT_EQ(e->target_speed, e->run_speed);
}

TEST_F(KindParasauroTest, EatingRunsInHeldAndOutOnlyWhenTheScriptEndsIt) {
  EnemyWork* e = Para();
  // Do still returns true here, so its result does not tell whether the request changed anything;
  // the action check does.
  ASSERT_TRUE(Do(e, "eat_end()"));  // not eating: nothing
  EXPECT_EQ(EnemyAction(e), kActIdle);
  ASSERT_TRUE(Do(e, "eat_start()"));
  UntilMotionChanges(e);
  EXPECT_EQ(MotionName(e), "PARA_EAT_DURING");
  // Twice the motion's last frame outlasts a single play, so an eating motion that ended by itself
  // would show up here.
  Frame(LastFrame(e) * 2);  // held
  EXPECT_EQ(MotionName(e), "PARA_EAT_DURING");
  EXPECT_EQ(EnemyAction(e), 13);
  ASSERT_TRUE(Do(e, "eat_end()"));
  EXPECT_EQ(MotionName(e), "PARA_EAT_END");
  UntilMotionChanges(e);
  EXPECT_EQ(EnemyAction(e), kActIdle);
  EXPECT_EQ(MotionName(e), "PARA_IDLE_A");
}

TEST_F(KindParasauroTest, TheShoutCuePlaysOnFrameFortyOfEveryShout) {
  constexpr int32_t kShoutCue = 4873;
  EnemyWork* e = Para();
  ASSERT_TRUE(Do(e, "shout()"));
  // Stopping one frame short pins the cue to frame 40: no play at 39, one at 40, and still one at
  // 41.
  UntilFrame(e, 39.0f);
  EXPECT_EQ(SoundPlays(kShoutCue), 0u);
  Frame();
  EXPECT_EQ(e->task.model.frame, 40.0f);
  EXPECT_EQ(SoundPlays(kShoutCue), 1u);
  Frame();
  EXPECT_EQ(SoundPlays(kShoutCue), 1u);
  // A call while shouting enters the shout again; the motion plays on.
  ASSERT_TRUE(Do(e, "shout()"));
  EXPECT_EQ(EnemyAction(e), 14);
  EXPECT_EQ(MotionName(e), "PARA_SHOUT");
  UntilMotionChanges(e);
  EXPECT_EQ(EnemyAction(e), kActIdle);
  // The second call came at frame 41 and did not rewind the motion, so frame 40 was not passed
  // again and the count stays at 1. The next shout starts from idle and brings the running total
  // to 2.
  EXPECT_EQ(SoundPlays(kShoutCue), 1u);
  ASSERT_TRUE(Do(e, "shout()"));
  UntilFrame(e, 41.0f);
  EXPECT_EQ(SoundPlays(kShoutCue), 2u);
}

TEST_F(KindParasauroTest, AHitPicksItsMotionByWhatItWasDoing) {
  struct Case {
    const char* name;
    int before;
    const char* flinch;
    int after;
  };
  const Case cases[] = {
      {"running", kActRun, "PARA_RUN_1_DMG", kActRun},
      {"fully running", kActFullRun, "PARA_RUN_2_DMG", kActFullRun},
      {"eating", 13, "PARA_DMG_S_EATTING", kActIdle},
      {"standing, head", kActIdle, "PARA_DMG_S_HEAD", kActIdle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyWork* e = Para();
    // The action is entered without a request, so the destination is set by hand, far enough off
    // that the run is still under way after the flinch.
    e->move_target = zvVec{0.0f, 0.0f, 90.0f};
    e->arrive_distance = 1.0f;
    EnemyChangeAction(e, c.before);
    Frame(2);
    // Each row is hit in the head, so the differing flinches come from the earlier action.
    e->hit_zones = kHitHead;
    EnemyChangeAction(e, kActDamage);
    EXPECT_EQ(MotionName(e), c.flinch);
    UntilMotionChanges(e);
    EXPECT_EQ(EnemyAction(e), c.after);
    ClearTaskGroup(kGroupEnemies);
  }
}

TEST_F(KindParasauroTest, ADeathPicksItsMotionByWhatItWasDoingBeforeTheZone) {
  struct Case {
    const char* name;
    int before;
    uint32_t die_flags;
    int rocket;
    const char* motion;
  };
  // Some rows set competing inputs to show which wins: a rocket does not displace the running or
  // eating death, while the held corpse flag overrides running.
  const Case cases[] = {
      {"running", kActRun, 0, 0, "PARA_DMG_L_RUN_INST"},
      {"fully running", kActFullRun, 0, 1, "PARA_DMG_L_RUN_INST"},
      {"eating", 13, 0, 1, "PARA_DMG_L_EATTING"},
      {"held corpse", kActRun, kDieHeldCorpse, 0, "PARA_DMG_ACCUM_DIE"},
      {"rocket", kActIdle, 0, 1, "PARA_DMG_L_BRAIN_FALL"},
      {"head shot", kActIdle, 0, 0, "PARA_DMG_L_BRAIN_FALL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyWork* e = Para();
    e->move_target = zvVec{0.0f, 0.0f, 90.0f};
    e->arrive_distance = 1.0f;
    EnemyChangeAction(e, c.before);
    // Zone, flags and rocket must be in place before the change to kActDie, because the motion is
    // picked on entry.
    e->hit_zones = kHitHead;
    e->die_flags = c.die_flags;
    e->rocket_kill = c.rocket;
    EnemyChangeAction(e, kActDie);
    EXPECT_EQ(MotionName(e), c.motion);
    ClearTaskGroup(kGroupEnemies);
  }
}

TEST_F(KindParasauroTest, AttackAndEscapeDoNothingUntilTheScriptMovesOn) {
  EnemyWork* e = Para();
  for (int action : {kActAttack, kActEscape}) {
    SCOPED_TRACE(action);
    EnemyChangeAction(e, action);
    // Long enough for either action to time out if it could. Escape is entered straight from
    // attack, with no idle between.
    Frame(400);
    EXPECT_EQ(EnemyAction(e), action);
    EXPECT_EQ(MotionName(e), "PARA_IDLE_A");
  }
}

}  // namespace
}  // namespace enemy_test
