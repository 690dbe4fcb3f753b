// The stage result: kill values, ratings, the count-up, the states'
// totals with and without a skip, the decision, and the edge cases of the
// kill order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "effect/world_icon.h"
#include "framework/stage_progress.h"
#include "screen/interstitial.h"
#include "screen/result_draw.h"
#include "screen/stage_result.h"
#include "screen/weapon_select.h"
#include "tests/screen/result_fixture.h"

namespace {

// The values left when a screen ends, copied out so that they outlive its task: the next run
// clears the task group, and a watched run can still be compared with a skipped one.
struct Outcome {
  int64_t stage_sum[2];
  int64_t running_total[2];
  float session_total[2];
  uint32_t appearance;
  uint32_t stages_played;
  int32_t decision;
  bool white;
  uint32_t frames;
};

// Run plays one whole screen and the tests compare what it returns. The others create and step the
// screen themselves, because they check a single state or look at the work between steps.
class StageResultTest : public ResultTest {
 protected:
  // A fresh screen over the fixture; skip_state -2 never skips, -1 holds
  // the skip on every frame, else presses it on each frame of that state.
  Outcome Run(int skip_state, uint32_t played_before = 1) {
    // Every run has to begin with the same kills and totals. The screen adds to the session
    // totals, and valuing a king kill rewrites its logged weight, so leftovers would spoil a
    // comparison of two runs.
    FillKills();
    // Removes the screen and sprite items of an earlier run before new ones are created in the
    // same group.
    ClearTaskGroup(kGroupSceneTasks);
    // This is the count before the stage just played. The screen adds one itself, so 1 here ends
    // as 2.
    gGameWork.stage_progress.stages_played = played_before;
    gGameWork.stage_progress.appearance_level = 0;
    CreateResultSpriteItems();
    TaskObject* t = CreateStageResultScreen();
    EXPECT_NE(t, nullptr);
    // The first update goes through the task. The later steps call StageResultStep directly, so
    // that the test and not the input decides the skip.
    t->update(t);
    StageResultWork* w = GetStageResultWork(t);
    Outcome o = {};
    // A decision below 0 means the screen is still running. The limit of 5000 frames turns a
    // screen that never decides into a failed comparison instead of a hang.
    while (StageResultDecision(t) < 0 && o.frames < 5000) {
      // The state is read before the step, so the skip applies to the state the step begins in. No
      // state is numbered -2, which leaves that run unskipped.
      bool skip = skip_state == -1 || w->state == skip_state;
      StageResultStep(t, skip);
      o.frames += 1;
    }
    for (int p = 0; p < 2; ++p) {
      o.stage_sum[p] = w->player[p].stage_sum;
      o.running_total[p] = w->player[p].running_total;
      o.session_total[p] = gGameWork.player_stats[p].total_score;
    }
    o.appearance = gGameWork.stage_progress.appearance_level;
    o.stages_played = gGameWork.stage_progress.stages_played;
    o.decision = StageResultDecision(t);
    o.white = StageResultWhiteFade(t);
    return o;
  }
};

// Each part is cut to a whole number before the sum, so the total is 220 + 49 + 500 + 1000 = 1769
// with no fractions carried over.
TEST_F(StageResultTest, KillValuesTruncateAndTheKingScoresItsPoints) {
  KillLogEntry normal = Kill(1, 100.0f, 1, 10.0f, 1);
  KillValues v = KillValuesOf(&normal);
  EXPECT_EQ(v.weight, 220);   // 220.46 lb
  EXPECT_EQ(v.distance, 49);  // 10 m = 32.8 ft x 1.5
  EXPECT_EQ(v.vital, 500);
  EXPECT_EQ(v.rare, 1000);
  EXPECT_EQ(v.Sum(), 220 + 49 + 500 + 1000);
  // By weight alone 6000 kg would give about 13227 points. The king gets a fixed 20000 instead,
  // and the value is written back into the log entry, which is why the entry is not const.
  KillLogEntry king = Kill(kSpeciesKingTRex, 6000.0f, 0, 0.0f, 0);
  v = KillValuesOf(&king);
  EXPECT_EQ(v.weight, 20000);
  EXPECT_EQ(v.Sum(), 20000);
  EXPECT_FLOAT_EQ(king.weight, 20000.0f) << "later displays show the king points";
  // Converting NaN or infinity to an integer is undefined in C++, so both need an answer of their
  // own: NaN counts as 0 and infinity stops at the largest 32-bit value.
  KillLogEntry bad = Kill(1, NAN, 0, INFINITY, 0);
  v = KillValuesOf(&bad);
  EXPECT_EQ(v.weight, 0);
  EXPECT_EQ(v.distance, 2147483647);
}

// The zero rows guard the divisions: no shots, no hits, no kills, no enemies and no time limit
// must each give 0 and not NaN.
TEST_F(StageResultTest, RatingsStayFiniteWithinZeroAndOne) {
  struct Case {
    const char* name;
    uint32_t shots, hits, kills, vital, enemies;
    int32_t limit;
    uint32_t clear;
    float distance;
    // The wanted values fit these ratios, clamped to 0..1: hits per shot; kills over 80% of the
    // enemies; time left over 60% of the limit at 60 frames a second; distance per hit over 30;
    // vital hits per kill. In the plain row that is 20/40, 8/16, (5400 - 2700)/3240, 22.5/30 and
    // 2/8.
    float want[5];
  };
  const Case cases[] = {
      {"plain", 40, 20, 8, 2, 20, 90, 2700, 450.0f, {0.5f, 0.5f, 2700.0f / 3240.0f, 0.75f, 0.25f}},
      {"no enemies counted", 10, 5, 3, 3, 0, 90, 5400, 30.0f, {0.5f, 0.0f, 0.0f, 0.2f, 1.0f}},
      {"nothing done", 0, 0, 0, 0, 0, 0, 0, 0.0f, {0, 0, 0, 0, 0}},
      {"over the top", 5, 9, 50, 60, 10, 90, 1, 1.0e9f, {1, 1, 1, 1, 1}},
      {"no limit", 4, 4, 1, 0, 30, 0, 100, NAN, {1, 1.0f / 24.0f, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageRatings r = StageRatingsFrom(c.shots, c.hits, c.kills, c.vital, c.enemies, c.limit, c.clear, c.distance);
    for (int i = 0; i < 5; ++i) {
      EXPECT_TRUE(std::isfinite(r.value[i]));
      EXPECT_NEAR(r.value[i], c.want[i], 1e-5f) << "axis " << i;
    }
    // 12 is the last grade ResultGradeCells accepts, so a higher rank would start no grade letter.
    EXPECT_LE(RankFromAverage(r.value, 1), 12u);
    // Five axes, each an x and y pair: axis i lies at points[2i] and points[2i + 1].
    float points[10];
    RatingChartPoints(r.value, 169, 249, 1.0f, 1, points);
    for (float p : points) EXPECT_TRUE(std::isfinite(p));
  }
}

// Screen y grows downwards, so a point above the centre has the smaller y. The radius is 9.5 +
// 123.5 x rating / count: 133 for a full rating, 9.5 for none, and 71.25 for a full rating with a
// count of 2.
TEST_F(StageResultTest, ChartAxisZeroPointsUpAndTheRestFollowClockwise) {
  const float full[5] = {1, 1, 1, 1, 1};
  float p[10];
  RatingChartPoints(full, 100, 200, 1.0f, 1, p);
  EXPECT_NEAR(p[0], 100, 0.01f);
  EXPECT_NEAR(p[1], 200 - 133, 0.01f);
  EXPECT_GT(p[2], 100);  // axis 1 to the right
  EXPECT_LT(p[9], 200);  // axis 4 up on the left
  // A rating of 0 still stands 9.5 from the centre, so an empty chart keeps a small visible shape.
  const float none[5] = {0, 0, 0, 0, 0};
  RatingChartPoints(none, 100, 200, 1.0f, 1, p);
  EXPECT_NEAR(p[1], 200 - 9.5f, 0.01f);
  RatingChartPoints(full, 100, 200, 1.0f, 2, p);
  EXPECT_NEAR(p[1], 200 - (61.75f + 9.5f), 0.01f) << "a count of 2 halves the ratings";
}

// The step is the larger of a tenth of the gap and the step before. From 900 to 1000 a tenth is
// only 10, but the kept step of 100 closes the gap in one go, so the count does not slow down near
// its end. The return value tells whether the count moved by a step; a skip jumps to the target
// and reports false.
TEST_F(StageResultTest, CountUpTakesATenthOfTheGapAtLeastTheLastStep) {
  struct Case {
    const char* name;
    int64_t shown, target, step;
    bool skip;
    int64_t shown_after, step_after;
    bool tick;
  };
  const Case cases[] = {
      {"first tenth", 0, 1000, 0, false, 100, 100, true},
      {"the step stays", 900, 1000, 100, false, 1000, 100, true},
      {"overshoot clamps", 950, 1000, 100, false, 1000, 100, true},
      {"small gap, no step", 0, 9, 0, false, 0, 0, false},
      {"already there", 500, 500, 30, false, 500, 30, false},
      {"skip jumps", 10, 777, 0, true, 777, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both are read and written by the call, so each case works on copies.
    int64_t shown = c.shown, step = c.step;
    EXPECT_EQ(CountUpShown(&shown, c.target, &step, c.skip), c.tick);
    EXPECT_EQ(shown, c.shown_after);
    EXPECT_EQ(step, c.step_after);
  }
}

// The sums are worked out a second time straight from the logs, so that the watched run is checked
// too and not merely used as the yardstick for the skipped ones.
TEST_F(StageResultTest, SkippingInAnyStateGivesTheWatchedTotals) {
  const Outcome watched = Run(-2);
  // The fixture's stage sums by hand: main-target kills, then other kills.
  int64_t want[2] = {0, 0};
  for (int p = 0; p < 2; ++p) {
    PlayerPlayLog& log = gGameWork.player[p].play_log;
    for (uint32_t i = 0; i < log.main_target_count; ++i) want[p] += KillValuesOf(&log.main_target_log[i]).Sum();
    for (uint32_t i = 0; i < log.other_count; ++i) want[p] += KillValuesOf(&log.other_log[i]).Sum();
  }
  EXPECT_EQ(watched.stage_sum[0], want[0]);
  EXPECT_EQ(watched.stage_sum[1], want[1]);
  EXPECT_EQ(watched.running_total[0], 1000 + want[0]);
  EXPECT_FLOAT_EQ(watched.session_total[1], static_cast<float>(2000 + want[1]));
  // The appearance level is shared: both players' stage sums go into it, on top of the 0 set by
  // Run.
  EXPECT_EQ(watched.appearance, static_cast<uint32_t>(want[0] + want[1]));
  EXPECT_EQ(watched.stages_played, 2u);
  // Starts at -1, the skip held throughout, then presses it in one state at a time.
  for (int state = -1; state <= kResultCompleteNotice; ++state) {
    SCOPED_TRACE(state);
    const Outcome o = Run(state);
    for (int p = 0; p < 2; ++p) {
      EXPECT_EQ(o.stage_sum[p], watched.stage_sum[p]);
      EXPECT_EQ(o.running_total[p], watched.running_total[p]);
      EXPECT_EQ(o.session_total[p], watched.session_total[p]);
    }
    EXPECT_EQ(o.appearance, watched.appearance);
    EXPECT_EQ(o.decision, watched.decision);
    // Equal is allowed, since a state the run never enters, or one that a skip does not shorten,
    // saves no frames.
    EXPECT_LE(o.frames, watched.frames);
  }
  EXPECT_LT(Run(-1).frames, watched.frames / 2) << "holding the skip shortens the screen";
}

// The screen's own update reads the skip: a touch only with the TOUCH
// PANEL setting on, a start or trigger only of a playing player. A skip in
// the main-target tally steps every kill at once.
TEST_F(StageResultTest, TheUpdateSkipsOnATouchOrAPlayingPlayersPress) {
  // The tally is reached with unskipped steps, so kill_index is still 0 when the one update under
  // test runs. With a skip that single update passes all five main-target kills, three of player 1
  // and two of player 2; without one it is still on the first.
  for (const SkipInput& c : SkipInputs()) {
    SCOPED_TRACE(c.name);
    FillKills();
    ClearTaskGroup(kGroupSceneTasks);
    CreateResultSpriteItems();
    TaskObject* t = CreateStageResultScreen();
    t->update(t);
    StageResultWork* w = GetStageResultWork(t);
    while (w->state != kResultMainTally) StageResultStep(t, false);
    UpdateWith(t, c);
    EXPECT_EQ(w->kill_index, c.skips ? 5u : 0u);
  }
}

// The count after this stage decides: 3, 6 and 9 lead to the bonus title with a white fade, 13 to
// the staff roll, and 2, 11 and 12 back to the stage select.
TEST_F(StageResultTest, DecisionByTheStagesCleared) {
  struct Case {
    uint32_t played_before;
    int32_t decision;
    bool white;
  };
  const Case cases[] = {{1, kDecisionStageSelect, false}, {2, kDecisionBonusTitle, true},
                        {5, kDecisionBonusTitle, true},   {8, kDecisionBonusTitle, true},
                        {10, kDecisionStageSelect, false}, {11, kDecisionStageSelect, false},
                        {12, kDecisionStaffRoll, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.played_before);
    // Holding the skip keeps the seven runs short and does not change the decision, as the test of
    // the skipped totals shows.
    const Outcome o = Run(-1, c.played_before);
    EXPECT_EQ(o.decision, c.decision);
    EXPECT_EQ(o.white, c.white);
    EXPECT_EQ(o.stages_played, c.played_before + 1);
  }
  // Reads the stage progress that the runs above left behind, so it has to stay after the loop.
  EXPECT_TRUE(IsStageSelectable(kFinalStageId)) << "after the 12th stage the final stage is offered";
}

TEST_F(StageResultTest, EmptyKillOrderGoesStraightToTheOtherKills) {
  // Only the order is emptied. The logs keep their kills, which shows that the tally follows the
  // order and not the logs.
  GetKillOrderList(0)->count = 0;
  CreateResultSpriteItems();
  TaskObject* t = CreateStageResultScreen();
  t->update(t);
  // Keep the fixture's kill order out of the way of the refill in Run.
  StageResultWork* w = GetStageResultWork(t);
  StageResultStep(t, false);
  EXPECT_EQ(w->state, kResultMainTally);
  EXPECT_EQ(w->species, -1) << "no kill, no model";
  StageResultStep(t, false);
  EXPECT_EQ(w->state, kResultOtherSetUp) << "a 0-frame wait ends at once";
}

// Two bad entries follow the fixture's five good ones. The tally has to step past them, without
// reading a third log entry of player 2 or indexing a player beyond the two, and still reach the
// next state.
TEST_F(StageResultTest, KillOrderNamingAMissingEntryAddsNothing) {
  KillOrderList* order = GetKillOrderList(0);
  order->player[5] = 1;  // player 1 logged only two main-target kills
  order->player[6] = 7;  // no such player
  order->count = 7;
  CreateResultSpriteItems();
  TaskObject* t = CreateStageResultScreen();
  t->update(t);
  StageResultWork* w = GetStageResultWork(t);
  for (int i = 0; i < 2000 && w->state <= kResultMainTally; ++i) StageResultStep(t, false);
  EXPECT_EQ(w->player[0].main_tallied, 3u);
  EXPECT_EQ(w->player[1].main_tallied, 2u);
}

// No sprite items are created here, so the first step also has to manage without that task.
TEST_F(StageResultTest, StepLengthByTheCourseAndTheFlightSlotClamps) {
  for (uint8_t complete : {0, 2}) {
    gGameWork.stage_progress.game_complete = complete;
    ClearTaskGroup(kGroupSceneTasks);
    TaskObject* t = CreateStageResultScreen();
    t->update(t);
    StageResultStep(t, false);
    EXPECT_EQ(GetStageResultWork(t)->step_length, complete == 2 ? 180 : 70);
  }
  // There are 15 places, 0 to 14. Kills beyond the fifteenth share the last one, so the index
  // never runs past the place tables.
  EXPECT_EQ(KillFlightSlot(0), 0);
  EXPECT_EQ(KillFlightSlot(14), 14);
  EXPECT_EQ(KillFlightSlot(15), 14);
  EXPECT_EQ(KillFlightSlot(63), 14);
}

TEST_F(StageResultTest, EqualSumsTieWithoutAWinner) {
  PlayerPlayLog& b = gGameWork.player[1].play_log;
  // The same log on both sides makes the stage sums equal. The totals the players bring along
  // still differ, 1000 against 2000, so the tie has to come from the stage sums alone.
  gGameWork.player[1].play_log = gGameWork.player[0].play_log;
  (void)b;
  KillOrderList* order = GetKillOrderList(0);
  // Three kills each, taking turns, to match the three main-target entries both logs now hold.
  const uint8_t kills[] = {0, 1, 0, 1, 0, 1};
  memcpy(order->player, kills, sizeof kills);
  order->count = sizeof kills;
  CreateResultSpriteItems();
  TaskObject* t = CreateStageResultScreen();
  t->update(t);
  StageResultWork* w = GetStageResultWork(t);
  bool saw_versus = false;
  for (int i = 0; i < 5000 && StageResultDecision(t) < 0; ++i) {
    // Every state but the versus one is skipped, so that one runs its full length and would have
    // time to start a winner's sign.
    StageResultStep(t, w->state != kResultVersus);
    saw_versus |= w->state == kResultVersus;
  }
  // Without this the checks below would also pass on a screen that never compared the players.
  EXPECT_TRUE(saw_versus);
  EXPECT_EQ(w->tie, 1);
  EXPECT_EQ(w->player[0].winner + w->player[1].winner, 0);
  EXPECT_EQ(ResultItemAnimator(kItemWinnerFirst), nullptr);
}


// Watches (or skips through) the main-target tally and checks, as each
// kill's step ends, that its model has landed on its place: the kill's
// player's table by his own kill count in two-player play, the centre
// table with one player; the earlier models stay, and all go with the
// other-kill set-up.
TEST_F(StageResultTest, EachKillsModelLandsOnItsPlayersNextPlace) {
  struct Case {
    const char* name;
    bool two_players;
    bool skip;
  };
  const Case cases[] = {{"two players watched", true, false}, {"two players skipped", true, true},
                        {"one player watched", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before the one-player changes below, which overwrite part of what it sets up.
    FillKills();
    KillOrderList* order = GetKillOrderList(0);
    if (!c.two_players) {
      // With player 2 not counted in the stage the screen takes the one-player path. The order
      // then names player 1 only, three times, for his three logged kills.
      gGameWork.play.head.stage_counted[1] = 0;
      const uint8_t kills[] = {0, 0, 0};
      memcpy(order->player, kills, sizeof kills);
      order->count = sizeof kills;
    }
    ClearTaskGroup(kGroupSceneTasks);
    CreateResultSpriteItems();
    TaskObject* t = CreateStageResultScreen();
    t->update(t);
    StageResultWork* w = GetStageResultWork(t);
    // landed is the number of kills already checked, and before[p] how many of them were player
    // p's, which is also his next place. With one player the kills 0, 1 and 2 go to the centre
    // places 0, 1 and 2.
    uint32_t landed = 0, before[2] = {0, 0};
    for (int i = 0; i < 2000 && w->state <= kResultMainTally; ++i) {
      uint32_t k = w->kill_index;
      StageResultStep(t, c.skip && w->state == kResultMainTally);
      // A skip can end several kills in one step, so the loop catches up with all of them. It
      // stops once the state has changed, because the models are gone by then.
      for (; landed < w->kill_index && w->state == kResultMainTally; ++landed) {
        int p = order->player[landed];
        const zvVec& want = c.two_players ? kFlightPlayer[p][KillFlightSlot(before[p])]
                                          : kFlightCentre[KillFlightSlot(before[p])];
        before[p] += 1;
        TaskObject* m = InterstitialModelAt(landed);
        ASSERT_NE(m, nullptr) << "kill " << landed;
        EXPECT_TRUE(InterstitialModelArrived(landed)) << "kill " << landed;
        EXPECT_FLOAT_EQ(m->position.x, want.x) << "kill " << landed;
        EXPECT_FLOAT_EQ(m->position.y, want.y) << "kill " << landed;
        EXPECT_FLOAT_EQ(m->position.z, want.z) << "kill " << landed;
      }
      // Looks only at frames in which no kill ended. The models are then the landed ones plus the
      // one for the current kill, hence kill_index + 1.
      if (w->state == kResultMainTally && w->kill_index < order->count && k == w->kill_index) {
        EXPECT_EQ(InterstitialModelCount(), w->kill_index + 1) << "one model per kill shown so far";
      }
    }
    EXPECT_EQ(landed, order->count);
    EXPECT_EQ(w->state, kResultOtherSetUp);
    EXPECT_EQ(InterstitialModelCount(), 0u) << "the models go when the other kills come";
  }
}

// The flourish of a vital kill starts while the tally is watched, never
// while it is skipped.
TEST_F(StageResultTest, VitalKillsStartTheFlourishUnlessSkipped) {
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "watched");
    ClearTaskGroup(kGroupSceneTasks);
    CreateResultSpriteItems();
    TaskObject* t = CreateStageResultScreen();
    t->update(t);
    StageResultWork* w = GetStageResultWork(t);
    // The most spawners seen at once in each state. The loop stops past the other-kill tally, so
    // that state is the last index needed.
    uint32_t seen[kResultOtherTally + 1] = {};
    for (int i = 0; i < 3000 && w->state <= kResultOtherTally; ++i) {
      // Taken before the step, so that a flourish started by the step counts for the state it ran
      // in, even when the step moves on to the next.
      int32_t state = w->state;
      StageResultStep(t, skip);
      if (ActiveEffectSpawners() > seen[state]) seen[state] = ActiveEffectSpawners();
    }
    EXPECT_EQ(seen[kResultMainTally] > 0, !skip);
    // The other kills' first entries are not vital: a skip on the state's
    // first frame leaves no vital kill to tally one by one.
    EXPECT_EQ(seen[kResultOtherTally] > 0, !skip);
  }
}

// With one player the weapon he holds turns on the touch panel twice, the
// two models turning opposite ways; two players show none.
TEST_F(StageResultTest, OnePlayerShowsTheHeldWeaponTurningBothWays) {
  for (int players : {1, 2}) {
    SCOPED_TRACE(players);
    FillKills();
    // Takes out player 1, so the weapon shown must be that of player 2: the screen has to find who
    // is playing and not assume the first.
    if (players == 1) gGameWork.play.head.stage_counted[0] = 0;
    gGameWork.player[1].status = 2;
    // Weapon models are cleared by a call of their own next to the task group, so that none from
    // the pass before enter the count.
    ClearTaskGroup(kGroupSceneTasks);
    ClearWeaponModels();
    TaskObject* t = CreateStageResultScreen();
    t->update(t);
    ASSERT_EQ(WeaponModelCount(), players == 1 ? 2u : 0u);
    if (players == 2) continue;
    EXPECT_FLOAT_EQ(WeaponModelAt(0)->position.x, -0.8f);
    EXPECT_FLOAT_EQ(WeaponModelAt(1)->position.x, 0.8f);
    EXPECT_EQ(WeaponModelAt(0)->model.model, WeaponModelAt(1)->model.model);
    // Both models need time to turn, since at the start the two orientations could not be told
    // apart.
    for (int i = 0; i < 30; ++i) StageResultStep(t, false);
    // For a turn about the upright axis m[8] holds the sine and m[0] the cosine. Opposite angles
    // give sines of opposite sign and equal cosines. A sine above 0.1 means a turn of about 6
    // degrees or more.
    const zvMatrix& a = WeaponModelAt(0)->orientation_matrix;
    const zvMatrix& b = WeaponModelAt(1)->orientation_matrix;
    EXPECT_GT(std::fabs(a.m[8]), 0.1f) << "turned";
    EXPECT_FLOAT_EQ(a.m[8], -b.m[8]) << "the other way";
    EXPECT_FLOAT_EQ(a.m[0], b.m[0]);
  }
}

}  // namespace
