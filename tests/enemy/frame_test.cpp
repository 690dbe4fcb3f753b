// The frame update: the order of its steps, the action machine, motion
// events and the enemy camera shake.
#include <string>
#include <vector>

#include "enemy/enemy_kinds.h"
#include "tests/enemy/enemy_fixture.h"

namespace enemy_test {
namespace {

// Filled through the step hook and never emptied by it, so a case must clear the list right before
// the update it checks, or earlier steps would count too.
std::vector<EnemyFrameStep> g_steps;
// Ignores which enemy a step belongs to, so the order can only be compared while a single enemy is
// being updated.
void Record(EnemyWork*, EnemyFrameStep s) { g_steps.push_back(s); }

TEST_F(EnemyTest, OneUpdateRunsItsStepsInOrderAndThinksFromTheThirdUpdate) {
  // The script counts its own think calls in a Lua global, which shows that think really ran and
  // not merely that its step was reported.
  Script("count", "calls = 0\nfunction think() calls = calls + 1 end\n");
  Row r = Plain(1);
  r.script = "count";
  Stage({r});
  EnemyWork* e = EnemyCreate(StageEnemyRow(0));
  ASSERT_NE(e, nullptr);
  // Installed after the create call, so steps run during creation are not recorded.
  SetEnemyStepHook(Record);
  const std::vector<EnemyFrameStep> plain = {kStepOnScreen, kStepMotion, kStepDistance, kStepHits,
                                             kStepExec,     kStepPose,   kStepEvents};
  std::vector<EnemyFrameStep> thinking = plain;
  // Index 4 lies behind on-screen, motion, distance and hits, so think comes before exec.
  thinking.insert(thinking.begin() + 4, kStepThink);
  struct Case {
    const char* name;
    bool die_first;
    const std::vector<EnemyFrameStep>& steps;
    int calls;  // think calls so far
  };
  // The rows share one enemy and must stay in this order: the number of updates decides when
  // thinking starts, and the call count adds up from row to row.
  const Case cases[] = {
      {"first update (the create function shows it and runs it once)", false, plain, 0},
      {"second", false, plain, 0},
      {"third thinks first", false, thinking, 1},
      {"fourth", false, thinking, 2},
      {"dying: no think", true, plain, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.die_first) EnemyChangeAction(e, kActDie);
    g_steps.clear();
    Update(e);
    EXPECT_EQ(g_steps, c.steps);
    lua_getglobal(e->lua, "calls");
    EXPECT_EQ(lua_tointeger(e->lua, -1), c.calls);
    // lua_getglobal pushed one value; popping it keeps the Lua stack level across the cases.
    lua_pop(e->lua, 1);
  }
}

int g_enters;
void CountEnter(EnemyWork*) { ++g_enters; }

TEST_F(EnemyTest, ActionChangesRestartUnlessNewOrDying) {
  Stage({Plain(1)});
  EnemyWork* e = Spawn(0);
  const EnemyActionRow rows[] = {{CountEnter, nullptr}, {CountEnter, nullptr}, {CountEnter, nullptr},
                                 {CountEnter, nullptr}, {CountEnter, nullptr}, {CountEnter, nullptr},
                                 {CountEnter, nullptr}, {CountEnter, nullptr}, {CountEnter, nullptr}};
  // The count must match the rows above. Every row has the same enter function, so g_enters counts
  // an entry whichever action starts.
  const EnemyActionTable table = {rows, 9};
  e->actions = &table;
  struct Case {
    const char* name;
    bool if_new;
    int action;
    int want_action, want_previous, want_phase, enters;
  };
  // Starts walking in phase 4.
  const Case cases[] = {
      {"if-new keeps a running walk", true, kActWalk, kActWalk, kActIdle, 4, 0},
      {"change restarts it", false, kActWalk, kActWalk, kActWalk, 0, 1},
      {"damage remembers the run before it", false, kActDamage, kActDamage, kActWalk, 0, 1},
      {"die", false, kActDie, kActDie, kActDamage, 0, 1},
      {"nothing changes a dying enemy", false, kActRun, kActDie, kActDamage, 4, 0},
  };
  e->task.group_byte2 = kActIdle;
  EnemyChangeAction(e, kActWalk);
  // Overwrites what the change to walk left here, giving the first case a known previous action.
  // From then on each case inherits action and previous action from the one before.
  e->previous_action = kActIdle;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A marker value: an accepted change resets the phase to 0, a refused one leaves the 4.
    e->phase = 4;
    g_enters = 0;
    if (c.if_new)
      EnemyChangeActionIfNew(e, c.action);
    else
      EnemyChangeAction(e, c.action);
    EXPECT_EQ(EnemyAction(e), c.want_action);
    EXPECT_EQ(e->previous_action, c.want_previous);
    EXPECT_EQ(e->phase, c.want_phase);
    EXPECT_EQ(g_enters, c.enters);
  }
  // The damage action still counts as the walk that ran before it.
  e->task.group_byte2 = kActDamage;
  // With damage current and run as the previous action, run counts as being in action and walk
  // does not.
  e->previous_action = kActRun;
  EXPECT_TRUE(EnemyInAction(e, kActRun));
  EXPECT_FALSE(EnemyInAction(e, kActWalk));
  EXPECT_EQ(EnemyIsActionBusy(e), 1);
  e->task.group_byte2 = 14;  // the Stegosaurus eats: a free action
  EXPECT_EQ(EnemyIsActionBusy(e), 0);
}

// The events reach the real services: dust in the effects' pool, a shake
// of the game camera and the foot-fall sound at the sound manager.
TEST_F(EnemyTest, MotionEventsFireOnceAtTheirFrameAndShakeByDistance) {
  Stage({Plain(1)});
  EnemyWork* e = Spawn(0);
  e->appeared = 1;
  e->weight = 2000.0f;  // r = 2 with the reference weight of 1000
  CameraObject* camera = CreateGameCamera();
  ASSERT_NE(camera, nullptr);
  HearFromOrigin();
  const EventFactor& foot = kDinoKinds[kEnemyStego].foot_fall;
  constexpr int32_t kWalk = 6;  // the Stegosaurus's walk: a foot fall at frame 50
  struct Case {
    const char* name;
    int32_t stage;
    float player_x;  // the enemy stands at the origin
    bool drawn, dead;
    int32_t motion;
    float frame_before, frame;
    uint32_t dust, shakes, sounds;
    float strength;
  };
  // The strength falls in a straight line to zero at R. At R / 2 it is foot.shake * 2 * (1 - 0.5)
  // = foot.shake.
  const float R = foot.shake * 2.0f * 30.0f;  // strength x the shake radius factor
  // The event sits at frame 50. Going from 49 to 50 fires it, but 49.5 to 50.5 steps over it
  // without landing on it, and 50 to 50 is no new arrival.
  const Case cases[] = {
      {"foot fall at its frame, player at the enemy: full strength", kStageId, 0.0f, true, false, kWalk, 49, 50, 1, 1,
       1, foot.shake * 2.0f},
      {"half the radius away: half strength", kStageId, R / 2, true, false, kWalk, 49, 50, 1, 1, 1, foot.shake},
      {"beyond the radius: no shake", kStageId, R + 1, true, false, kWalk, 49, 50, 1, 0, 1, 0},
      {"not drawn: shake and sound, no dust", kStageId, 0.0f, false, false, kWalk, 49, 50, 0, 1, 1,
       foot.shake * 2.0f},
      {"stage 101 never shakes", 101, 0.0f, true, false, kWalk, 49, 50, 1, 0, 1, 0},
      {"between frames nothing fires", kStageId, 0.0f, true, false, kWalk, 49.5f, 50.5f, 0, 0, 0, 0},
      {"a dead enemy's frame standing still fires no more", kStageId, 0.0f, true, true, kWalk, 50, 50, 0, 0, 0, 0},
      {"a motion without events", kStageId, 0.0f, true, false, 0, 49, 50, 0, 0, 0, 0},
  };
  const float dust_scale = foot.dust * 2.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gGameWork.stage_progress.current_stage = c.stage;
    // Written straight into the field, since the events are fired directly here and no update runs
    // to measure the distance.
    e->player_distance = c.player_x;
    e->task.model.drawn = c.drawn ? 1 : 0;
    e->motion_no = c.motion;
    e->event_frame = c.frame_before;
    e->task.model.frame = c.frame;
    // Dust, shake and sound log all outlast a case, so each is emptied to count only what this
    // call causes.
    ClearDust();
    StopCameraShake(camera);
    SoundLogClear();
    EnemyFireMotionEvents(e, &kDinoKinds[kEnemyStego]);
    EXPECT_EQ(DustSpawns(), c.dust);
    if (c.dust) {
      // A puff's life is (300 +- 30) x half its scale.
      const DustParticle& p = DustPool()[0];
      // The shortest life is 300 - 30 = 270; 269 leaves a little slack for rounding.
      EXPECT_GE(p.start_life, static_cast<uint32_t>(269 * 0.5f * dust_scale));
      EXPECT_LE(p.start_life, static_cast<uint32_t>(330 * 0.5f * dust_scale));
    }
    // The shake was stopped above, so a nonzero total means this call started one.
    EXPECT_EQ(camera->shake_total != 0 ? 1u : 0u, c.shakes);
    if (c.shakes) {
      EXPECT_FLOAT_EQ(camera->shake_strength, c.strength);
      EXPECT_EQ(camera->shake_total, foot.frames);
    }
    // A result of -2 means the log holds no play of that cue.
    EXPECT_EQ(SoundLogLastPlay(kFootfallCue) != -2 ? 1u : 0u, c.sounds);
  }
  // The game work is global, so stage 101 or any other case's stage must not carry over into later
  // tests.
  gGameWork.stage_progress.current_stage = kStageId;
}

TEST_F(EnemyTest, ADeadEnemysEventFiresOnceWhileItsMotionStandsStill) {
  Stage({Plain(1)});
  EnemyWork* e = Spawn(0, 3);
  e->appeared = 1;
  HearFromOrigin();
  e->motion_no = 37;  // the Stegosaurus's heart fall: its body fall at frame 58
  e->task.model.frame = 57.0f;
  e->task.group_byte1 = 1;  // dead: the motion no longer steps
  SoundLogClear();
  for (int i = 0; i < 5; ++i) {
    // The frame is 58 on all five passes and the test never sets event_frame. A single play
    // therefore depends on the call itself remembering the frame it last handled.
    e->task.model.frame = 58.0f;
    EnemyFireMotionEvents(e, &kDinoKinds[kEnemyStego]);
  }
  constexpr int32_t kStegoBodyFallCue = 2080;
  EXPECT_EQ(SoundPlays(kStegoBodyFallCue), 1u);
}

}  // namespace
}  // namespace enemy_test
