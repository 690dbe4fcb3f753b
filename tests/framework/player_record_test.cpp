/*
 * Checks the per-player bookkeeping of kills, shots, scores, lives and ranks against numbers
 * worked out by hand. The fixture writes a normal and a bonus stage into a temporary data root,
 * binds the stage lookup and puts a fake model in the manager, so that an enemy can be killed
 * without real assets. Most kill tests make an enemy with Enemy(), hand it to LogPlayerKill, then
 * read the player's stage stats, his play log, the kill order lists and the stage totals. These
 * are shared globals, so a test that loops over cases has to clear what the last case left.
 */
#include "framework/player_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "cabinet/settings.h"
#include "enemy/enemy_work.h"
#include "framework/game_param.h"
#include "framework/game_work.h"
#include "framework/player_walker.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "tests/data/data_test_util.h"
#include "tests/world/stage_collision_fixture.h"
#include "tests/test_walker.h"

namespace {

constexpr int32_t kNormalStage = 10;
constexpr int32_t kBonusStage = 100;
// The walker's target. A killed enemy with this target_no goes into the main-target log and order
// list; the tests give other enemies 1 or 3, which sends them to the other log.
constexpr int32_t kMainTarget = 7;

// Two stages: a normal one and a bonus one (stage_kind 1).
class PlayerRecordTest : public ::testing::Test {
 protected:
  // The stage files have to be written before StageDataInit reads them, and current_stage has to
  // be set after ResetTaskSystem, which clears the game work.
  void SetUp() override {
    WriteNormalAndBonusStages(root_);
    StageDataInit();
    ResetTaskSystem();
    FakeVitalModel();
    ClearTestWalker();
    SetTestWalkerTarget(kMainTarget);
    // The tests compare exact counts in the order lists and totals, so an entry left by an earlier
    // test would shift them.
    for (int list = 0; list < 2; ++list) memset(GetKillOrderList(list), 0, sizeof(KillOrderList));
    memset(GetStageTotals(), 0, sizeof(StageTotals));
    // The stage number is asked for through this callback, so a test switches stage just by
    // writing current_stage.
    StageContextBind(StageProgressCurrentStage, nullptr);
    gGameWork.stage_progress.current_stage = kNormalStage;
    *GetDistanceScoreRate() = GameScoreParam{1.0f, 500, 3000, 9000};
  }
  void TearDown() override {
    StageContextBind(nullptr, nullptr);
    StageDataRelease();
    ResetTaskSystem();
    // The manager holds pointers to object_ and zones_, which die with the fixture, so it must let
    // go of them here.
    ClearModelManager();
  }

  // A bound model whose part 3 is _Vital, so that a vital hit slot on it counts.
  void FakeVitalModel() {
    ModelManager* m = GetModelManager();
    memset(&object_, 0, sizeof object_);
    // Four nodes make part 3, the part Enemy() has hit, the last valid index; zones_ has one word
    // for each node.
    object_.nodeCount = 4;
    zones_[3] = kHitColl | kHitVital;
    m->models[0].object = &object_;
    m->models[0].hitZones = zones_;
    // Enemy() finds the model by this name, so the two strings have to agree.
    snprintf(m->models[0].name, sizeof m->models[0].name, "fake");
    m->modelCount = 1;
  }

  // An enemy of the pool placed at (x, 0, z) from the walker at the origin,
  // killed by the player's hit on part 3.
  EnemyWork* Enemy(int32_t kind, int32_t sub_kind, int32_t spawn_type, float weight, bool vital,
                   float x, float z, int32_t target_no, int player = 0) {
    // The task pool creates the enemy as a task, with the kind as its id; the cast gives access to
    // the enemy's own fields. A null result is handed on to the caller.
    EnemyWork* e = reinterpret_cast<EnemyWork*>(CreateTask(kGroupEnemies, kind));
    if (e == nullptr) return nullptr;
    e->task.position = zvVec{x, 0.0f, z};
    SetModel(&e->task.model, "fake");
    EnemyWork* f = e;
    f->kind = kind;
    f->sub_kind = sub_kind;
    f->spawn_type = spawn_type;
    f->weight = weight;
    f->target_no = target_no;
    // No killer yet; LogPlayerKill puts the player's number here.
    f->killer = -1;
    // Only the given player's slot is filled. The last value is the part hit, 3, which the play
    // log later shows as hit_part; the vital mark counts because the fake model has that part as a
    // vital zone.
    f->hit[player] = EnemyHitSlot{1, static_cast<uint8_t>(vital ? 1 : 0), 0, 3};
    return e;
  }

  TempDataRoot root_;
  // Members rather than locals, since the model manager keeps their addresses for the length of
  // the test.
  zvObject object_;
  uint32_t zones_[4] = {};
};

// One kill and what it should leave behind: the inputs go to Enemy() and the score parameters,
// points is compared with the stats, species and rare with the log entry.
struct ScoreCase {
  const char* name;
  int32_t kind, sub_kind, spawn_type;
  float weight;
  bool vital;
  float x, z;  // the enemy's place; the walker stands at the origin
  // Multiplies the distance in feet; it replaces the fixture's rate of 1 for this case.
  float rate;
  float points;
  // Equals the kind, except that the king, sub_kind 1 of kind 0, is logged as 10.
  uint8_t species;
  uint8_t rare;
};

TEST_F(PlayerRecordTest, KillPointsTruncateEachTermAndAddTheBonuses) {
  // The fixture's parameters give 500 for a vital hit, 3000 for a rare enemy and 9000 for a king.
  // In the third case 250 kg is 551.2 lb, cut to 551, and 3.5 m is 11.48 ft, times 1.25 is 14.35,
  // cut to 14; with the rare bonus that makes 3565. In the last case the rate comes before the
  // cut: 32.8 ft times 2.5 gives 82, where cutting first would give 80.
  const ScoreCase cases[] = {
      // 2204.6 lb + vital + 32.8 ft
      {"1000 kg, vital, 10 m", 0, 0, 0, 1000.0f, true, 6.0f, 8.0f, 1.0f, 2204 + 500 + 32, 0, 0},
      {"king adds its bonus to the pounds", 0, 1, 0, 1000.0f, false, 0.0f, 0.0f, 1.0f, 2204 + 9000,
       10, 0},
      {"spawn type 5 is rare", 3, 0, 5, 250.0f, false, 3.5f, 0.0f, 1.25f, 551 + 14 + 3000, 3, 1},
      {"spawn type 8 is rare", 5, 0, 8, 40.0f, false, 0.0f, 0.0f, 1.0f, 88 + 3000, 5, 1},
      {"spawn types 4 and 9 are not", 5, 0, 4, 40.0f, false, 0.0f, 0.0f, 1.0f, 88, 5, 0},
      {"spawn type 9", 5, 0, 9, 40.0f, false, 0.0f, 0.0f, 1.0f, 88, 5, 0},
      // 0.99 lb and 0.98 ft: summed first they would give 1
      {"each term truncated", 4, 0, 0, 0.45f, false, 0.3f, 0.0f, 1.0f, 0, 4, 0},
      {"rate scales the feet", 1, 0, 0, 0.0f, false, 10.0f, 0.0f, 2.5f, 82, 1, 0},
  };
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Score and log add up from kill to kill, so each case needs empty records. The reset must
    // come before the enemy is made and before the rate is set.
    ResetTaskSystem();
    FakeVitalModel();
    TestWalker();  // the reset clears the game work
    GetDistanceScoreRate()->distance_score_rate = c.rate;
    EnemyWork* e = Enemy(c.kind, c.sub_kind, c.spawn_type, c.weight, c.vital, c.x, c.z, kMainTarget);
    ASSERT_NE(e, nullptr);
    LogPlayerKill(0, e);
    EXPECT_FLOAT_EQ(GetPlayerStageStats(0)->stage_score, c.points);
    const PlayerPlayLog* log = GetPlayerPlayLog(0);
    // An ASSERT, because entry 0 means nothing if the kill was not stored.
    ASSERT_EQ(log->main_target_count, 1u);
    const KillLogEntry& entry = log->main_target_log[0];
    EXPECT_EQ(entry.species, c.species);
    EXPECT_EQ(entry.rare, c.rare);
    EXPECT_EQ(entry.vital, c.vital ? 1 : 0);
    EXPECT_EQ(entry.hit_part, 3u);
    EXPECT_FLOAT_EQ(entry.weight, c.weight);
    // The log keeps the plain distance in metres, without the rate: 10 for the place (6, 8).
    EXPECT_FLOAT_EQ(entry.distance, sqrtf(c.x * c.x + c.z * c.z));
    EXPECT_EQ(e->killer, 0);
    EXPECT_EQ(log->kills, 1u);
    EXPECT_FLOAT_EQ(log->killed_weight, c.weight);
  }
}

// The target number alone picks the log: the enemy with target_no 3 is the only one that lands in
// the other list. The order lists are shared by the players and keep the order of the kills, so
// player 1 stands before player 0 in the main list.
TEST_F(PlayerRecordTest, KillsSortIntoMainTargetAndOtherLogsAndCountDownTheMainTargets) {
  // One target left but two main-target kills to come, so that the second would take the count to
  // -1 if it were not held at 0.
  gGameWork.play.head.main_targets_left = 1;
  LogPlayerKill(1, Enemy(0, 0, 0, 100.0f, false, 1.0f, 0.0f, kMainTarget, 1));
  LogPlayerKill(1, Enemy(2, 0, 0, 200.0f, false, 1.0f, 0.0f, 3, 1));
  LogPlayerKill(0, Enemy(0, 0, 0, 300.0f, false, 1.0f, 0.0f, kMainTarget));
  EXPECT_EQ(gGameWork.play.head.main_targets_left, 0);  // not below 0
  EXPECT_EQ(GetPlayerPlayLog(1)->main_target_count, 1u);
  EXPECT_EQ(GetPlayerPlayLog(1)->other_count, 1u);
  EXPECT_EQ(GetPlayerPlayLog(1)->other_log[0].species, 2);
  EXPECT_EQ(GetPlayerStageStats(1)->kills, 2u);
  EXPECT_EQ(GetPlayerStageStats(0)->kills, 1u);
  const KillOrderList* main = GetKillOrderList(0);
  const KillOrderList* other = GetKillOrderList(1);
  ASSERT_EQ(main->count, 2u);
  EXPECT_EQ(main->player[0], 1);
  EXPECT_EQ(main->player[1], 0);
  ASSERT_EQ(other->count, 1u);
  EXPECT_EQ(other->player[0], 1);
}

TEST_F(PlayerRecordTest, BonusStageKeepsTheCountersButGrowsScoreAndLogs) {
  struct Counter {
    const char* name;
    void (*bump)();
    // Adding the words together lets a single 0 on the bonus stage show that none of them grew.
    uint32_t (*read)();  // the stats word, and the log word when there is one
  };
  const Counter counters[] = {
      {"shots", [] { AddPlayerShots(0, 3); },
       [] { return GetPlayerStageStats(0)->shots + GetPlayerPlayLog(0)->shots; }},
      {"hits", [] { CountPlayerHit(0); },
       [] { return GetPlayerStageStats(0)->hits + GetPlayerPlayLog(0)->hits; }},
      {"credited hits", [] { CountPlayerCreditedHit(0); },
       [] { return GetPlayerStageStats(0)->vital_kills + GetPlayerPlayLog(0)->vital_kills; }},
      {"bonus", [] { AddPlayerBonus(0, 40); },
       [] { return GetPlayerStageStats(0)->clear_time + GetPlayerPlayLog(0)->clear_time; }},
      {"clear time", [] { SetPlayerClearTime(0, 40); },
       [] { return GetPlayerStageStats(0)->bonus + GetPlayerPlayLog(0)->bonus; }},
      {"walk distance", [] { AddWalkDistance(12); },
       [] { return GetPlayerStageStats(0)->walk_distance + GetPlayerStageStats(1)->walk_distance; }},
  };
  // In the order of counters. Three shots go into the stats and again into the log, which makes 6;
  // the walk distance of 12 is read from the stats of both players, which makes 24.
  const uint32_t normal_values[] = {6, 2, 2, 80, 80, 24};
  for (int bonus = 0; bonus < 2; ++bonus) {
    for (size_t i = 0; i < sizeof counters / sizeof counters[0]; ++i) {
      SCOPED_TRACE(std::string(counters[i].name) + (bonus ? " on the bonus stage" : ""));
      memset(gGameWork.player, 0, sizeof gGameWork.player);
      memset(gGameWork.player_stats, 0, sizeof gGameWork.player_stats);
      gGameWork.stage_progress.current_stage = bonus ? kBonusStage : kNormalStage;
      counters[i].bump();
      EXPECT_EQ(counters[i].read(), bonus ? 0u : normal_values[i]);
    }
  }

  // Kills: no stats kill, no main-target count-down, no defeat count; the
  // logs, the kill order and the score still grow.
  gGameWork.stage_progress.current_stage = kBonusStage;
  // The counter loop ends with its own values in the records; the exact counts below need them
  // gone.
  memset(gGameWork.player, 0, sizeof gGameWork.player);
  memset(gGameWork.player_stats, 0, sizeof gGameWork.player_stats);
  gGameWork.play.head.main_targets_left = 2;
  EnemyWork* e = Enemy(0, 0, 0, 1000.0f, true, 6.0f, 8.0f, kMainTarget);
  LogPlayerKill(0, e);
  CountEnemyDefeated(e);
  // Goes to the log's score, which is apart from stage_score: the log ends at 2.5 while the kill's
  // 2736 points are in the stats.
  AddPlayerScore(0, 2.5f);
  EXPECT_EQ(GetPlayerStageStats(0)->kills, 0u);
  EXPECT_EQ(GetPlayerStageStats(0)->enemies_defeated, 0u);
  EXPECT_EQ(gGameWork.play.head.main_targets_left, 2);
  EXPECT_EQ(GetPlayerPlayLog(0)->kills, 1u);
  EXPECT_EQ(GetPlayerPlayLog(0)->main_target_count, 1u);
  EXPECT_EQ(GetKillOrderList(0)->count, 1u);
  EXPECT_FLOAT_EQ(GetPlayerStageStats(0)->stage_score, 2204 + 500 + 32);
  EXPECT_FLOAT_EQ(GetPlayerPlayLog(0)->score, 2.5f);
}

// The enemy carries the mark defeat_counted, so the second call for the same enemy adds nothing.
// The count goes to both players, whoever made the kill.
TEST_F(PlayerRecordTest, EnemyDefeatCountsOnceForBothPlayers) {
  EnemyWork* e = Enemy(1, 0, 0, 10.0f, false, 1.0f, 0.0f, 1);
  CountEnemyDefeated(e);
  CountEnemyDefeated(e);
  EXPECT_EQ(GetPlayerStageStats(0)->enemies_defeated, 1u);
  EXPECT_EQ(GetPlayerStageStats(1)->enemies_defeated, 1u);
  EXPECT_EQ(e->defeat_counted, 1);
}

TEST_F(PlayerRecordTest, KillsPastTheSixtyFourthCountAndScoreButAreNotStored) {
  // Marker values in the fields checked below: a write past the end of a list would be likely to
  // change them.
  GetStageTotals()->enemy_weight = 1234.0f;
  GetPlayerPlayLog(0)->stage_weight = 99.0f;
  EnemyWork* main = Enemy(0, 0, 0, 10.0f, false, 0.0f, 0.0f, kMainTarget);
  EnemyWork* other = Enemy(6, 0, 0, 20.0f, false, 0.0f, 0.0f, 1);
  // The same enemy can be logged again and again, since LogPlayerKill keeps no once-only mark. One
  // kill more than the 64 places is enough to test the limit; the other list gets two more.
  for (int i = 0; i < 65; ++i) LogPlayerKill(0, main);
  for (int i = 0; i < 66; ++i) LogPlayerKill(0, other);
  const PlayerPlayLog* log = GetPlayerPlayLog(0);
  EXPECT_EQ(log->kills, 131u);
  EXPECT_EQ(log->main_target_count, 64u);
  EXPECT_EQ(log->other_count, 64u);
  for (int i = 0; i < kKillLogSize; ++i) {
    EXPECT_EQ(log->main_target_log[i].species, 0) << i;
    EXPECT_EQ(log->other_log[i].species, 6) << i;
  }
  // What follows each list is untouched.
  EXPECT_FLOAT_EQ(log->killed_weight, 65 * 10.0f + 66 * 20.0f);
  EXPECT_FLOAT_EQ(log->stage_weight, 99.0f);
  EXPECT_EQ(GetKillOrderList(0)->count, 64u);
  EXPECT_EQ(GetKillOrderList(1)->count, 64u);
  EXPECT_FLOAT_EQ(GetStageTotals()->enemy_weight, 1234.0f);
  EXPECT_EQ(GetPlayerStageStats(0)->kills, 131u);
  // 10 kg is 22.05 lb and 20 kg is 44.09 lb, each cut per kill, and the distance is 0: 1430 + 2904
  // = 4334 points, the kills that were not stored included.
  EXPECT_FLOAT_EQ(GetPlayerStageStats(0)->stage_score, 65 * 22 + 66 * 44);
  // The other player's record after this one is untouched.
  EXPECT_EQ(GetPlayerRecord(1)->player_number, 0u);
  EXPECT_EQ(GetPlayerPlayLog(1)->kills, 0u);
}

// The kill target goes down by the order entries taken out, not by the player's kills. In the
// first case player 1 fills 60 of the 64 places, so only 4 of player 0's 10 kills are stored: 60
// entries stay and the target goes from 20 to 16. In the last case 2 are stored and 2 - 2 is held
// at 1.
TEST_F(PlayerRecordTest, PlayerStageLogResetTakesOutOnlyTheStoredOrderEntries) {
  struct Case {
    const char* name;
    int p1_kills_first;  // player 1's main-target kills before player 0's
    int p0_kills;
    int32_t kill_target;
    uint32_t order_left;
    int32_t target_left;
  };
  const Case cases[] = {
      {"list filled by the other player", 60, 10, 20, 60, 16},
      {"nothing full", 2, 3, 20, 2, 17},
      {"kill target not below 1", 62, 5, 2, 62, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    FakeVitalModel();
    TestWalker();  // the reset clears the game work
    // The counts expected below start from an empty list.
    memset(GetKillOrderList(0), 0, sizeof(KillOrderList));
    EnemyWork* e = Enemy(0, 0, 0, 10.0f, false, 0.0f, 0.0f, kMainTarget);
    for (int i = 0; i < c.p1_kills_first; ++i) LogPlayerKill(1, e);
    for (int i = 0; i < c.p0_kills; ++i) LogPlayerKill(0, e);
    *GetStageTotals() = StageTotals{0, 500.0f, 9, c.kill_target};
    GetPlayerStageStats(0)->targets_present = 4;
    ResetPlayerStageLog(0);
    const KillOrderList* order = GetKillOrderList(0);
    EXPECT_EQ(order->count, c.order_left);
    // The entries that stay must be the other player's, closed up without gaps.
    for (uint32_t i = 0; i < order->count; ++i) EXPECT_EQ(order->player[i], 1) << i;
    EXPECT_EQ(GetStageTotals()->kill_target, c.target_left);
    const PlayerPlayLog* log = GetPlayerPlayLog(0);
    EXPECT_EQ(log->kills, 0u);
    EXPECT_EQ(log->main_target_count, 0u);
    EXPECT_FLOAT_EQ(log->stage_weight, 500.0f);
    EXPECT_FLOAT_EQ(GetPlayerStageStats(0)->stage_score, 0.0f);
    // The reset adds the stage's enemy count to what was there: 4 + 9. It does not start again
    // from 0.
    EXPECT_EQ(GetPlayerStageStats(0)->targets_present, 13u);
    EXPECT_EQ(gGameWork.play.head.stage_counted[0], 1);
    EXPECT_EQ(GetPlayerPlayLog(1)->kills, static_cast<uint32_t>(c.p1_kills_first));
  }
}

// ResetStageLogs first works out the stage's totals from the living enemies, then resets the log
// of each player who is in the game.
TEST_F(PlayerRecordTest, StageLogResetFindsTheTargetsAndResetsThePlayersInTheGame) {
  struct Case {
    const char* name;
    int32_t stage;
    uint32_t targets;
  };
  const Case cases[] = {{"normal stage counts its targets", kNormalStage, 2},
                        {"stage kind 1 has 30", kBonusStage, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTaskSystem();
    FakeVitalModel();
    TestWalker();  // the reset clears the game work
    gGameWork.stage_progress.current_stage = c.stage;
    EnemyWork* a = Enemy(0, 0, 0, 100.0f, false, 0.0f, 0.0f, kMainTarget);
    EnemyWork* b = Enemy(1, 0, 0, 50.0f, false, 0.0f, 0.0f, 1);
    EnemyWork* dead = Enemy(2, 0, 0, 70.0f, false, 0.0f, 0.0f, 1);
    EnemyWork* plain = Enemy(3, 0, 0, 30.0f, false, 0.0f, 0.0f, 1);
    // Only the enemies that do not wait hidden count.
    a->appear_mode = b->appear_mode = dead->appear_mode = 1;
    // Marks the task as dead, so its 70 kg stay out of the total: 100 + 50 = 150. The plain enemy
    // is left out because its appear_mode stays 0.
    dead->task.group_byte1 = 1;
    (void)plain;
    // The two ways of being in the game: one player is playing, the other is at the continue.
    gGameWork.player[0].flags = kPlayerPlaying;
    gGameWork.player[1].entry_state = kEntryContinue;
    LogPlayerKill(0, a);
    LogPlayerKill(1, a);
    // targets_present is added to, so it has to start from 0 for the 2 expected on the normal
    // stage. On the bonus stage it stays 0, though the totals say 30.
    memset(&gGameWork.player_stats, 0, sizeof gGameWork.player_stats);
    ResetStageLogs();
    EXPECT_FLOAT_EQ(GetStageTotals()->enemy_weight, 150.0f);
    EXPECT_EQ(GetStageTotals()->enemy_count, c.targets);
    EXPECT_EQ(GetStageTotals()->kill_target, c.stage == kNormalStage ? 3 : 5);
    EXPECT_EQ(GetKillOrderList(0)->count, 0u);
    for (int p = 0; p < 2; ++p) {
      EXPECT_EQ(GetPlayerPlayLog(p)->kills, 0u) << p;
      EXPECT_FLOAT_EQ(GetPlayerPlayLog(p)->stage_weight, 150.0f) << p;
      EXPECT_EQ(GetPlayerStageStats(p)->targets_present, c.stage == kNormalStage ? 2u : 0u) << p;
      EXPECT_EQ(gGameWork.play.head.stage_counted[p], 1) << p;
    }
  }

  // A player neither playing nor continuing keeps his log.
  memset(gGameWork.player, 0, sizeof gGameWork.player);
  gGameWork.player[1].entry_state = 3;
  GetPlayerPlayLog(1)->kills = 4;
  ResetStageLogs();
  EXPECT_EQ(GetPlayerPlayLog(1)->kills, 4u);
  // The loop above left this flag at 1, so the call also clears it for a player it passes over.
  EXPECT_EQ(gGameWork.play.head.stage_counted[1], 0);
}

// The average of the five values, in percent and cut to a whole number, is looked up in a falling
// table; the index found is the rank, and 12 stands for no entry found. 0.75 gives 75, which is
// below 90 but not below 70: rank 1. Over two stages the sums 2, 2, 2, 2, 1 give 9 / 10, so 90 and
// rank 0.
TEST_F(PlayerRecordTest, RankFromAverageTakesTheFirstEntryNotAbove) {
  int32_t table[] = {90, 70, 50};
  DefaultRanking* ranking = GetDefaultRanking();
  // The ranking is global and is about to point at the local table, so it must be put back before
  // the test returns. The checks in between are EXPECTs, which do not leave early.
  DefaultRanking saved = *ranking;
  ranking->rank_table = table;
  ranking->rank_count = 3;
  struct Case {
    const char* name;
    float values[5];
    int32_t divisor;
    uint32_t rank;
  };
  const Case cases[] = {
      {"75", {0.75f, 0.75f, 0.75f, 0.75f, 0.75f}, 1, 1},
      {"90", {1.0f, 1.0f, 1.0f, 1.0f, 0.5f}, 1, 0},
      {"40", {0.5f, 0.5f, 0.5f, 0.5f, 0.0f}, 1, 12},
      {"50 exactly", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 1, 2},
      {"sums over two stages", {2.0f, 2.0f, 2.0f, 2.0f, 1.0f}, 2, 0},
      {"49.9 truncates below 50", {0.499f, 0.499f, 0.499f, 0.499f, 0.499f}, 1, 12},
      {"divisor 0 is the lowest rank", {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 0, 12},
      {"zero over zero too", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 0, 12},
  };
  for (const Case& c : cases) EXPECT_EQ(RankFromAverage(c.values, c.divisor), c.rank) << c.name;
  ranking->rank_count = 0;
  const float all[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  EXPECT_EQ(RankFromAverage(all, 1), 12u) << "empty table";
  *ranking = saved;
  EXPECT_EQ(GetCompletionTitle(), 13u);
}

TEST_F(PlayerRecordTest, RecordOperationsTakeTheirValuesFromSettingsAndParameters) {
  GetGameSettings()[kSettingLives] = 5;
  GetGameParam()->chance_num = 3;
  ResetPlayerLives(1);
  ResetPlayerChances(1);
  EXPECT_EQ(GetPlayerRecord(1)->lives, 5);
  EXPECT_EQ(GetPlayerRecord(1)->start_lives, 5);
  EXPECT_EQ(GetPlayerRecord(1)->chances, 3);
  // The chances are there, but this getter gives 0 until the player has the playing flag.
  EXPECT_EQ(GetPlayingChances(1), 0);
  gGameWork.player[1].flags = kPlayerPlaying;
  EXPECT_EQ(GetPlayingChances(1), 3);
  EXPECT_EQ(CountPlayingPlayers(), 1);

  SetPlayerStatus(1, 2);
  // Push keeps the old status, 2, beside the new one, so that the restore below can bring it back.
  PushPlayerStatus(GetPlayerRecord(1), 3);
  EXPECT_EQ(GetPlayerStatus(1), 3);
  EXPECT_EQ(GetPlayerRecord(1)->status_changed, 1);
  RestorePlayerStatus(GetPlayerRecord(1));
  EXPECT_EQ(GetPlayerStatus(1), 2);

  GetPlayerRecord(1)->ranking.grade = 4;
  GetPlayerRecord(1)->ranking.title = 2;
  GetPlayerRecord(1)->play_log.kills = 8;
  // Clears the ranking part of the record and leaves the play log alone.
  ClearPlayerExtra(1);
  EXPECT_EQ(GetPlayerRecord(1)->ranking.grade, 0u);
  EXPECT_EQ(GetPlayerRecord(1)->ranking.title, 0u);
  EXPECT_EQ(GetPlayerRecord(1)->play_log.kills, 8u);

  gGameWork.player[1].entry_state = 3;
  ResetBothPlayerEntries();
  EXPECT_EQ(GetPlayerRecord(1)->entry_state, 0u);
  EXPECT_EQ(CountPlayingPlayers(), 0);
  EXPECT_EQ(GetPlayerStatus(1), 0);

  gGameWork.stage_progress.stages_played = 4;
  EXPECT_EQ(GetStageNumber(), 5u);
  // Players are 0 and 1; any call with a number outside that has no record to work on.
  EXPECT_EQ(GetPlayerRecord(2), nullptr);
  AddPlayerShots(2, 1);  // ignored
  GetGameSettings()[kSettingLives] = 0;
}

// With ground only the height changes, here up from 3 to 4.5. Without it all three coordinates go
// back to the previous position, not just the height.
TEST_F(PlayerRecordTest, SnapToGroundFollowsTheGroundQuery) {
  // A floor at 4.5 over x, z in [0, 4]; (10, 10) stands over a hole.
  std::vector<CollisionTriangle> floor;
  AddFloor(&floor, 0, 0, 4, 4, 4.5f, 0x002);
  InstallStageCollision(floor, {});
  struct Case {
    const char* name;
    zvVec start;
    zvVec expect;
  };
  const Case cases[] = {
      {"ground found", {1.0f, 3.0f, 2.0f}, {1.0f, 4.5f, 2.0f}},
      {"no ground: back to the previous position", {10.0f, 3.0f, 10.0f}, {7.0f, 8.0f, 9.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerWalker walker;
    memset(&walker, 0, sizeof walker);
    walker.task.position = c.start;
    walker.previous_position = zvVec{7.0f, 8.0f, 9.0f};
    PlayerSnapToGround(&walker.task);
    EXPECT_FLOAT_EQ(walker.task.position.x, c.expect.x);
    EXPECT_FLOAT_EQ(walker.task.position.y, c.expect.y);
    EXPECT_FLOAT_EQ(walker.task.position.z, c.expect.z);
  }
  // The collision data is global and would otherwise reach the next test.
  ClearStageCollision();
}

TEST_F(PlayerRecordTest, PartWorldPositionOfAnInstanceWithoutNodesIsTheOrigin) {
  // Instances with node matrices need a loaded model: the GL tests cover them.
  ModelInstance instance;
  memset(&instance, 0, sizeof instance);
  // Starts away from 0, so that a call which leaves out unwritten fails the check.
  zvVec out = {9.0f, 9.0f, 9.0f};
  GetPartWorldPosition(&instance, &out, 5);
  EXPECT_EQ(out.x + out.y + out.z, 0.0f);
}

}  // namespace
