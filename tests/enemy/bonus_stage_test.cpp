// The bonus stage's enemies: the timetable of the egg stage, the spawn order
// drawn from the special placements with a seeded generator, the waves of
// play frames, and the guards of a bad or missing timetable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "enemy/egg.h"
#include "enemy/kind_veloci.h"
#include "framework/bonus_stage.h"
#include "framework/fade.h"
#include "framework/game_play.h"
#include "framework/player_walker.h"
#include "framework/weapon.h"
#include "render/world_props.h"
#include "screen/bonus_result.h"
#include "sound/game_sound.h"
#include "tests/test_walker.h"
#include "tests/enemy/enemy_fixture.h"

namespace enemy_test {
namespace {

constexpr const char* kTimetableFile = "lua/stage/bonus_01/enemy_param.lua";
constexpr unsigned kSeed = 1234;

int32_t PhaseNow() { return gGameWork.current_phase; }

class BonusStageTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    root_.Write("lua/stage/field/stage_param.lua", "stage_kind = 1\nstage_time_limit = 60\n");
    StageContextBind(StageProgressCurrentStage, PhaseNow);
    gGameWork.current_phase = kPhaseBonusStage;
    memset(&gGameWork.play, 0, sizeof gGameWork.play);
    BonusStateClear();
  }
  void TearDown() override {
    BonusStateClear();
    gGameWork.current_phase = 0;
    EnemyTest::TearDown();
  }
  // One normal placement first, then `specials` of spawn type 2 (ids 11 ...).
  void Placements(int specials) {
    std::vector<Row> rows = {Plain(1)};
    for (int i = 0; i < specials; ++i) {
      Row r = Plain(11 + i, static_cast<float>(i * 3), 10.0f);
      r.spawn_type = 2;
      rows.push_back(r);
    }
    Stage(rows);
  }
  void Timetable(const std::string& rows) {
    root_.Write(kTimetableFile, "bonus_stage_enemy_num_list = {\n" + rows + "}\n");
  }
  // Placement ids of the live enemies in slot order (the creation order).
  static std::vector<int32_t> LiveIds() {
    std::vector<int32_t> ids;
    for (uint32_t i = 0; i < kEnemyPoolSize; ++i) {
      EnemyWork* e = AsEnemy(TaskGroupObject(kGroupEnemies, i));
      if (e != nullptr && e->task.active) ids.push_back(e->id);
    }
    return ids;
  }
  static std::vector<int32_t> OrderIds(uint32_t from, uint32_t to) {
    std::vector<int32_t> ids;
    for (uint32_t k = from; k < to; ++k) ids.push_back(StageEnemyRow(GetBonusStageState()->spawn_order[k])->id);
    return ids;
  }
  // Empty pools for a new start (the task reset clears the game work too).
  static void NewStart() {
    ResetTaskSystem();
    gGameWork.stage_progress.current_stage = kStageId;
    gGameWork.current_phase = kPhaseBonusStage;
    BonusStateClear();
  }
  static void PlayFrame(uint32_t frame) {
    gGameWork.play.head.frames = frame;
    BonusEggWaves();
  }
};

TEST_F(BonusStageTest, ThreeThenFiveInThePermutationOrder) {
  Placements(6);
  Timetable("{ 0, 3, 0.0, 0.0 },\n{ 600, 5, 10.0, 0.0 },\n{ -1 },\n");
  srand(kSeed);
  BonusStageEnemies(kBonusOrderFilled);
  const BonusStageState* s = GetBonusStageState();
  ASSERT_EQ(s->timetable_length, 2u);
  EXPECT_EQ(s->pool_size, 6u);
  // The first six entries are the six special rows, each once; the rest of
  // the 30 are drawn from them; the order ends there.
  std::vector<int32_t> first = OrderIds(0, 6);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<int32_t>{11, 12, 13, 14, 15, 16}));
  for (uint32_t k = 6; k < kBonusOrderFilled; ++k) {
    ASSERT_GE(s->spawn_order[k], 1) << k;
    EXPECT_EQ(StageEnemyRow(s->spawn_order[k])->spawn_type, 2) << k;
  }
  for (uint32_t k = kBonusOrderFilled; k < kBonusOrderSize; ++k) EXPECT_EQ(s->spawn_order[k], -1) << k;

  EXPECT_EQ(LiveIds(), OrderIds(0, 3)) << "the first wave: row 0's three";
  PlayFrame(599);
  EXPECT_EQ(LiveIds().size(), 3u);
  PlayFrame(600);
  EXPECT_EQ(LiveIds(), OrderIds(0, 5)) << "from frame 600 five";
  PlayFrame(601);
  EXPECT_EQ(LiveIds().size(), 5u);
  const float want_x[] = {0, 0, 0, 10, 10};
  for (uint32_t i = 0; i < 5; ++i) {
    EnemyWork* e = AsEnemy(TaskGroupObject(kGroupEnemies, i));
    EXPECT_EQ(e->bonus_walk_x, want_x[i]) << "walk point of enemy " << i;
    EXPECT_EQ(e->bonus_walk_z, 0.0f);
  }

  // The same seed draws the same order.
  std::vector<int32_t> order(s->spawn_order, s->spawn_order + kBonusOrderSize);
  NewStart();
  srand(kSeed);
  BonusStageEnemies(kBonusOrderFilled);
  EXPECT_EQ(std::vector<int32_t>(s->spawn_order, s->spawn_order + kBonusOrderSize), order);
}

TEST_F(BonusStageTest, NoSpecialPlacementCreatesNothing) {
  Placements(0);
  Timetable("{ 0, 3, 0.0, 0.0 },\n{ 600, 5, 10.0, 0.0 },\n{ -1 },\n");
  srand(kSeed);
  BonusStageEnemies(kBonusOrderFilled);
  EXPECT_EQ(GetBonusStageState()->pool_size, 0u);
  for (int8_t entry : GetBonusStageState()->spawn_order) EXPECT_EQ(entry, -1);
  PlayFrame(600);
  PlayFrame(601);
  EXPECT_TRUE(LiveIds().empty());
}

// A bad or missing timetable: the stage plays with what its placement count
// allows, negative counts create nothing, and no more than the order's 30
// filled entries are ever created.
TEST_F(BonusStageTest, TimetableGuards) {
  struct Case {
    const char* name;
    const char* rows;  // null: no file
    uint32_t length;
    uint32_t first_wave;
    uint32_t after_frame_600;
  };
  const Case cases[] = {
      {"missing file: every placement row", nullptr, 0, 9, 9},
      {"first row negative: as missing", "{ -1, 3 },\n{ 600, 5 },\n", 0, 9, 9},
      {"negative count: none", "{ 0, -4 },\n{ 600, 5 },\n{ -1 },\n", 2, 0, 5},
      {"past the 30 filled entries", "{ 0, 40 },\n{ 600, 60 },\n{ -1 },\n", 2, 30, 30},
      {"30 less the kills bound the live ones", "{ 0, 3 },\n{ 600, 40 },\n{ -1 },\n", 2, 3, 30 - 8},
  };
  Placements(8);  // nine rows in all
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewStart();
    SetStageEnemyActiveCount(StageEnemyRows());
    remove(root_.Path(kTimetableFile).c_str());
    if (c.rows != nullptr) Timetable(c.rows);
    srand(kSeed);
    BonusStageEnemies(kBonusOrderFilled);
    EXPECT_EQ(GetBonusStageState()->timetable_length, c.length);
    EXPECT_EQ(LiveIds().size(), c.first_wave);
    if (std::string(c.name).find("kills") != std::string::npos) GetKillOrderList(1)->count = 8;
    PlayFrame(600);
    PlayFrame(601);
    EXPECT_EQ(LiveIds().size(), c.after_frame_600);
    EXPECT_EQ(ScriptErrorText(), nullptr);
  }
}

// The rope-bridge stage: a live, visible Velociraptor closer than 7 to the
// walker takes the playing players' triggers and, 60 frames later, sets the
// bridge-reached byte (the stage then fails); others never do.
TEST_F(BonusStageTest, AVelociraptorAtThePlayersReachesThemSixtyFramesLater) {
  struct Case {
    const char* name;
    int32_t kind;
    float distance;
    bool dead, hidden;
    bool reaches;
  };
  const Case cases[] = {
      {"closer than 7", kEnemyVeloci, 6.9f, false, false, true},
      {"at 7", kEnemyVeloci, 7.0f, false, false, false},
      {"dead", kEnemyVeloci, 2.0f, true, false, false},
      {"hidden", kEnemyVeloci, 2.0f, false, true, false},
      {"another kind", kEnemyStego, 2.0f, false, false, false},
  };
  root_.Write("lua/stage/field/stage_param.lua", "stage_kind = 3\nstage_time_limit = 60\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Row r = Plain(1, 0.0f, c.distance);
    r.kind = c.kind;
    r.spawn_type = 2;
    Stage({r});
    NewStart();
    gGameWork.player[0].flags = kPlayerPlaying;
    ClearTestWalker();
    SetTestWalkerPosition(zvVec{0.0f, 0.0f, 0.0f});
    PlayerWeapons* weapons = GetPlayerWeapons(0);
    ASSERT_NE(weapons, nullptr);
    weapons->trigger_enabled = 1;
    EnemyWork* e = EnemyCreate(StageEnemyRow(0));
    ASSERT_NE(e, nullptr);
    e->task.position = zvVec{0.0f, 0.0f, c.distance};
    e->task.visible = c.hidden ? 0 : 1;
    e->task.group_byte1 = c.dead ? 1 : 0;
    BonusBridgeStep();
    EXPECT_EQ(weapons->trigger_enabled, c.reaches ? 0 : 1);
    for (int f = 1; f < kBonusReachFrames; ++f) BonusBridgeStep();
    EXPECT_EQ(BonusBridgeReached(), 0) << "not before 60 frames";
    BonusBridgeStep();
    EXPECT_EQ(BonusBridgeReached(), c.reaches ? 1 : 0);
  }
}

// The end sub-states by result, with a jingle that plays on and fades that
// never finish: each wait gives up after its bound, and says so.
TEST_F(BonusStageTest, EndSubStatesGoOnWhenAJingleOrAFadeNeverEnds) {
  struct Case {
    const char* name;
    uint8_t result;
    bool jingle_stuck;
    std::vector<uint8_t> substates;  // after each call, until sub-state 4
    int give_ups;
  };
  const Case cases[] = {
      {"cleared, jingle done: straight to the fade", 5, false, {3, 4}, 0},
      {"cleared, jingle stuck", 5, true, {3}, 1},
      {"failed, jingle stuck", 2, true, {3}, 1},
      {"all down: the 240-frame wait first", 1, false, {1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewStart();
    gGameWork.play.head.end_result = c.result;
    GetGameSoundWork()->jingle_state = c.jingle_stuck ? kJinglePlaying : kJingleDone;
    std::vector<uint8_t> seen;
    testing::internal::CaptureStdout();
    for (size_t i = 0; i < c.substates.size(); ++i) {
      BonusEndStep();
      seen.push_back(GetBonusStageState()->end_substate);
    }
    int frames = 0;
    while (GetBonusStageState()->end_substate != 4 && frames < 2000) {
      BonusEndStep();
      ++frames;
    }
    const uint8_t reached = GetBonusStageState()->end_substate;
    // Fades that nobody runs: the last wait gives up too.
    for (int f = 0; f < kBonusEndWaitBound; ++f) BonusEndStep();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(seen, c.substates);
    EXPECT_EQ(reached, 4);
    if (c.result == 1) {
      EXPECT_GE(frames, 240);
    }
    if (c.jingle_stuck) {
      EXPECT_EQ(frames, kBonusEndWaitBound) << "gives up on its 600th frame";
    }
    size_t n = 0;
    for (size_t at = log.find("gave up waiting"); at != std::string::npos; at = log.find("gave up waiting", at + 1)) ++n;
    EXPECT_EQ(n, static_cast<size_t>(c.give_ups + 1)) << log;
    EXPECT_NE(log.find("gave up waiting for the fades"), std::string::npos) << log;
    EXPECT_TRUE(FadeIsBusy(0));
    GetGameSoundWork()->jingle_state = kJingleIdle;
  }
}

// The rope-bridge stage's fall: the planks of the bridge (surface group
// 256) west of x = 0, plain ground east of it, the walker far off.
constexpr uint32_t kBridgeGround = 0x100, kPlainGround = 0x1;
constexpr uint8_t kRaptorJump = 13, kRaptorShake = 15;

struct Raptor {
  const char* name;
  int32_t kind;
  float x;
  uint8_t action;
  bool visible;
  bool falls, logged, shakes;  // on the drop; while the base falls
};

class BridgeDropTest : public BonusStageTest {
 protected:
  void SetUp() override {
    BonusStageTest::SetUp();
    root_.Write("lua/stage/field/stage_param.lua", "stage_kind = 3\nstage_time_limit = 60\n");
    std::vector<CollisionTriangle> floor;
    AddFloor(&floor, -100, -100, 0, 100, 0.0f, kBridgeGround);
    AddFloor(&floor, 0, -100, 100, 100, 0.0f, kPlainGround);
    InstallStageCollision(floor, {});
  }
  void TearDown() override {
    ResetRopeBridge();
    BonusStageTest::TearDown();
  }
  // The enemies of the rows in slot order; the stage counts all but the
  // last `uncounted`.
  std::vector<EnemyWork*> Raptors(const std::vector<Raptor>& raptors, uint32_t uncounted) {
    std::vector<Row> rows;
    for (size_t i = 0; i < raptors.size(); ++i) {
      Row r = Plain(static_cast<int32_t>(i + 1), raptors[i].x, 10.0f + 2.0f * static_cast<float>(i));
      r.kind = raptors[i].kind;
      r.spawn_type = 2;
      rows.push_back(r);
    }
    Stage(rows);
    NewStart();
    gGameWork.player[0].flags = kPlayerPlaying;
    ClearTestWalker();
    SetTestWalkerPosition(zvVec{0.0f, 0.0f, -80.0f});
    GetPlayerWeapons(0)->trigger_enabled = 1;
    gGameWork.play.head.time_running = 1;
    CreateRopeBridge();
    std::vector<EnemyWork*> out;
    for (size_t i = 0; i < raptors.size(); ++i) {
      EnemyWork* e = EnemyCreate(StageEnemyRow(static_cast<uint32_t>(i)));
      if (e == nullptr) return {};
      e->task.group_byte2 = raptors[i].action;
      e->task.visible = raptors[i].visible ? 1 : 0;
      Veloci(e)->call_delay = -1;
      out.push_back(e);
    }
    SetStageEnemyActiveCount(static_cast<uint32_t>(raptors.size()) - uncounted);
    return out;
  }
  static void CutAllRopes() {
    for (int i = 0; i < kBridgeRopes; ++i) GetBridgeRope(i)->done = 1;
  }
};

const std::vector<Raptor>& DropCases() {
  static const std::vector<Raptor> cases = {
      {"standing on the planks", kEnemyVeloci, -10.0f, 0, true, true, true, true},
      {"standing on plain ground", kEnemyVeloci, 10.0f, 0, true, true, true, false},
      {"jumping over the planks", kEnemyVeloci, -20.0f, kRaptorJump, true, true, true, false},
      {"jumping over plain ground", kEnemyVeloci, 20.0f, kRaptorJump, true, false, false, false},
      {"dying on the planks", kEnemyVeloci, -30.0f, kActDie, true, true, false, false},
      {"already shaking", kEnemyVeloci, -40.0f, kRaptorShake, true, true, true, true},
      {"hidden", kEnemyVeloci, -50.0f, 0, false, false, false, false},
      {"another kind", kEnemyStego, -60.0f, 0, true, false, false, false},
      {"beyond the stage's enemy count", kEnemyVeloci, -70.0f, 0, true, false, false, false},
  };
  return cases;
}

// Once every rope is done the bridge goes down once: the clock stops, the
// triggers go off, the walker is held, and every visible Velociraptor falls
// after 5 to 29 frames, except one jumping where no plank lies under it;
// the bonus log takes the fallen ones that were not dying.
TEST_F(BridgeDropTest, TheLastRopeDropsTheBridgeAndTheRaptorsOnIt) {
  const std::vector<Raptor>& cases = DropCases();
  std::vector<EnemyWork*> e = Raptors(cases, 1);
  ASSERT_EQ(e.size(), cases.size());
  srand(kSeed);
  BonusBridgeStep();
  EXPECT_EQ(GetBonusStageState()->bridge_down, 0) << "ropes still hang";
  EXPECT_EQ(GetBridgeFallenLog()->count, 0u);
  CutAllRopes();
  BonusBridgeStep();
  const BonusStageState* s = GetBonusStageState();
  EXPECT_EQ(s->bridge_down, 1);
  EXPECT_EQ(gGameWork.play.head.time_running, 0);
  EXPECT_EQ(GetPlayerWeapons(0)->trigger_enabled, 0);
  EXPECT_EQ(TestWalker()->hold, 1);
  EXPECT_EQ(GetBridgePart(kBridgeBase)->task.visible, 0);
  uint32_t logged = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    if (cases[i].kind != kEnemyVeloci) continue;
    const VelociWork* v = Veloci(e[i]);
    EXPECT_EQ(v->bridge_fall, cases[i].falls ? 1 : 0);
    if (cases[i].falls) {
      EXPECT_GE(v->call_delay, 5);
      EXPECT_LE(v->call_delay, 29);
      EXPECT_EQ(v->called, 0);
    } else {
      EXPECT_EQ(v->call_delay, -1);
    }
    logged += cases[i].logged;
  }
  ASSERT_EQ(GetBridgeFallenLog()->count, logged);
  for (uint32_t k = 0; k < logged; ++k)
    EXPECT_EQ(GetBridgeFallenLog()->entry[k].species, EnemySpeciesIndex(kEnemyVeloci, 0)) << k;
  // The bridge goes down once.
  BonusBridgeStep();
  EXPECT_EQ(GetBridgeFallenLog()->count, logged);
}

// While the bridge's base falls, the Velociraptors still standing on the
// planks shake; jumping, dying or shaking ones and those off the planks do
// not change.
TEST_F(BridgeDropTest, RaptorsStandingOnTheFallingBaseShake) {
  const std::vector<Raptor>& cases = DropCases();
  std::vector<EnemyWork*> e = Raptors(cases, 1);
  ASSERT_EQ(e.size(), cases.size());
  PropObject* base = GetBridgePart(kBridgeBase);
  ASSERT_NE(base, nullptr);
  BonusBridgeStep();
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(EnemyAction(e[i]), cases[i].action) << cases[i].name;
  base->falling = 1;
  BonusBridgeStep();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(EnemyAction(e[i]), cases[i].shakes ? kRaptorShake : cases[i].action);
  }
}

// On the egg stage an egg carried off stops the players and takes the
// clear away for good; its frame creates no enemies.
TEST_F(BonusStageTest, ACarriedEggStopsThePlayersAndTheStageCanNoLongerBeCleared) {
  root_.Write("lua/stage/field/stage_obj_param.lua", "stage_obj_param = {\n  { 0, 3, 5, 2, 0, 1 },\n}\n");
  Placements(6);
  Timetable("{ 0, 3, 0.0, 0.0 },\n{ 600, 5, 10.0, 0.0 },\n{ -1 },\n");
  srand(kSeed);
  BonusStageEnemies(kBonusOrderFilled);
  ASSERT_EQ(LiveIds().size(), 3u);
  TaskObject* egg = CreateTask(kGroupProps, 0);
  ASSERT_NE(egg, nullptr);
  reinterpret_cast<EggWork*>(egg)->type = 0;
  gGameWork.play.head.players_active = 1;
  PlayFrame(599);
  EXPECT_EQ(BonusStageClearable(), 1u);
  EXPECT_EQ(gGameWork.play.head.players_active, 1);
  // Carried on the frame of the five-enemy row: no wave, the row's frame
  // goes by.
  egg->group_byte2 = kEggCarried;
  PlayFrame(600);
  EXPECT_EQ(gGameWork.play.head.players_active, 0);
  EXPECT_EQ(BonusStageClearable(), 0u);
  EXPECT_EQ(LiveIds().size(), 3u);
  EXPECT_EQ(GetBonusStageState()->timetable_index, 1u);
  // Dropped again: the clear stays lost and the waves go on from the rows
  // still to come.
  egg->group_byte2 = kEggResting;
  gGameWork.play.head.players_active = 1;
  PlayFrame(601);
  EXPECT_EQ(BonusStageClearable(), 0u);
  EXPECT_EQ(gGameWork.play.head.players_active, 1);
  EXPECT_EQ(LiveIds().size(), 3u);
  // A new stage starts clearable.
  NewStart();
  EXPECT_EQ(BonusStageClearable(), 1u);
}

}  // namespace
}  // namespace enemy_test
