// The bonus stage's enemies: the timetable of the egg stage, the spawn order
// drawn from the special placements with a seeded generator, the waves of
// play frames, and the guards of a bad or missing timetable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "framework/bonus_stage.h"
#include "framework/fade.h"
#include "framework/weapon.h"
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

}  // namespace
}  // namespace enemy_test
