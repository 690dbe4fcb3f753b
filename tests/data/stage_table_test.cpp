/*
 * Checks that the stage table turns a data root's Lua files into one record per listed stage. The
 * fixture writes the common files to a temporary root; a test adds a stage list and stage files,
 * calls StageDataInit, then compares the records with what it wrote. The main-target rule is
 * checked on records built by hand, with no files. The last test loads the committed corrupt root,
 * so it sets and restores the data root itself. Script errors and the bound stage id outlive a
 * test, so they are reset around the tests that load files.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/game_param.h"
#include "framework/stage_table.h"
#include "tests/data/mini_root.h"

namespace {

// The stage id that TestStageId reports. Changing it is enough to switch the current stage, with
// no new bind, because the table follows the bound function. No stage here has id -1, so -1 means
// no current stage.
int32_t g_stage_id = -1;
int32_t TestStageId() { return g_stage_id; }

// SetUp puts the common files in a fresh root, so a test writes only its stage list and stages
// before it calls StageDataInit. root_ is built before SetUp and destroyed after TearDown, so it
// outlasts the release.
class StageTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptErrorClearForTest();
    g_stage_id = -1;
    StageContextBind(TestStageId, nullptr);
    WriteCommonFiles(root_);
  }
  // Runs after a failed ASSERT too, so no loaded table reaches the next test. The release has to
  // accept a table already released, since ReadsEveryFileOfEveryListedStage releases its own
  // first.
  void TearDown() override {
    StageDataRelease();
    StageContextBind(nullptr, nullptr);
    ScriptErrorClearForTest();
  }
  TempDataRoot root_;
};

TEST_F(StageTableTest, ReadsEveryFileOfEveryListedStage) {
  root_.Write("lua/stage/stage_list.lua",
              "stage_list = { { 10, \"alpha\" }, { 22, \"beta\" }, { -1, \"\" } }\n");
  StageFiles alpha = PlainStage(PlacementRow(1, 0, 5, 0, 0, "ai_a") +
                                    PlacementRow(2, 0, 3, 0, 2, "ai_b") +
                                    PlacementRow(3, 0, 5, 0, 2, "ai_a") +
                                    PlacementRow(4, 0, 0, 0, 1, "ai_c"),
                                5);
  // Appending keeps PlainStage's scene, texture and time limit. The assignments below replace a
  // file's whole text instead, so a walking value left out there, such as speed_slow, has to come
  // from the common file.
  alpha.stage_param +=
      "stage_appearance_point = 7\nstage_difficulty = 2\nstage_tree_hunting_clear_kill_num = 4\n";
  alpha.player_param =
      "vitality = 9\nspeed_fast = 0.75\ncamera_pos = { 4.0, 5.0, 6.0 }\n"
      "touch_in_limit_distance = 2.5\nbridge_lookat_pos = { 7.0, 8.0, 9.0 }\n"
      "first_angle = 99.0\n"
      "position_list = { { 3, 1.0, 2.0, 3.0, 45.0 }, { 4, -1.0, -2.0, -3.0, -45.0 },"
      " { -1, 0, 0, 0, 0 } }\n";
  // A row is id, x, y, z, value, link count, then the links. The stated count sets the length of
  // the array, not the number of links written: row 1 states 3 and gives 2 and 3, so its third
  // slot reads as -1.
  alpha.auto_walk_param =
      "auto_walk_end_id = { 3, 1, -1 }\n"
      "auto_walk_param_list = {\n"
      "  { 1, 10.0, 0.0, 20.0, 0.5, 3, 2, 3 },\n"  // three links, two written
      "  { 2, 30.0, 0.0, 40.0, 0.0, 1, 1 },\n"
      "  { 3, 50.0, 0.0, 60.0, 0.0, 0 },\n"
      "  { -1 },\n}\n";
  // The type 2 row carries nines so that the 0 expected for its egg number shows they were
  // dropped.
  alpha.stage_obj_param =
      "stage_obj_param = { { 0, 5, 1.0, 2.0, 3.0, 4.0 }, { 2, 9, 9.0, 9.0, 9.0, 9.0 },"
      " { -1 } }\n";
  alpha.shoot_point_param =
      "shoot_point_list = { { 8, 1, 2, 3, 4, 5, 6, 7 }, { -1, 0, 0, 0, 0, 0, 0, 0 } }\n";
  WriteStage(root_, "alpha", alpha);
  WriteStage(root_, "beta", PlainStage(PlacementRow(1, 0, 0, 1, 1, "ai_king"), 3));

  StageDataInit();
  EXPECT_EQ(ScriptErrorText(), nullptr) << ScriptErrorText();
  ASSERT_EQ(StageCount(), 2u);
  // Index 2 would be the closing row with id -1, which ends the list and gets no record.
  EXPECT_EQ(StageRecordAt(2), nullptr);
  EXPECT_EQ(StageFindById(11), nullptr);
  EXPECT_EQ(StageFindByName("gamma"), nullptr);
  EXPECT_STREQ(StageNameById(22), "beta");
  // Points into the table, not at a copy: the other lookups and the current-stage accessors are
  // expected to return addresses in this same record. It must not be followed after
  // StageDataRelease.
  StageRecord* a = StageFindById(10);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(StageFindByName("alpha"), a);
  EXPECT_EQ(StageRecordAt(0), a);

  const StageParams& p = a->params;
  EXPECT_STREQ(p.stage_scene, "scene_a");
  EXPECT_STREQ(p.stage_texture, "tex_a");
  EXPECT_EQ(p.stage_time_limit, 120);
  EXPECT_EQ(p.stage_appearance_point, 7);
  EXPECT_EQ(p.stage_difficulty, 2);
  EXPECT_EQ(p.stage_tree_hunting_clear_kill_num, 4);
  // Targets {0, 2, 2, 1} with clear number 5: target 2, two of them.
  EXPECT_EQ(p.main_target_num, 2);
  // The two placements with target 2 have kinds 3 and 5. The first gives the species, but both
  // count towards the kill number.
  EXPECT_EQ(p.main_target_species, 3);
  EXPECT_EQ(p.stage_clear_main_target_kill_num, 2);
  EXPECT_EQ(a->enemies.count, 4u);
  EXPECT_EQ(a->enemies.active_count, 4u);

  // Walking values: read keys over the common defaults.
  const StageWalkParams& w = a->walk;
  EXPECT_EQ(w.vitality, 9);
  EXPECT_FLOAT_EQ(w.speed_fast, 0.75f);
  EXPECT_FLOAT_EQ(w.speed_slow, 0.2f);
  EXPECT_FLOAT_EQ(w.camera_pos[2], 6.0f);
  EXPECT_FLOAT_EQ(w.first_angle, 33.0f);  // not read per stage
  EXPECT_FLOAT_EQ(w.touch_in_limit_distance, 2.5f);
  EXPECT_FLOAT_EQ(w.touch_out_limit_distance, 0.0f);
  EXPECT_FLOAT_EQ(w.bridge_lookat_pos[1], 8.0f);
  EXPECT_FLOAT_EQ(w.bridge_camera_pos[0], 0.0f);
  ASSERT_EQ(w.position_count, 2u);
  EXPECT_EQ(w.position_list[1].id, 4);
  EXPECT_FLOAT_EQ(w.position_list[1].value[3], -45.0f);

  const AutoWalkList& r = a->auto_walk;
  ASSERT_EQ(r.end_id_count, 2u);
  EXPECT_EQ(r.end_ids[0], 3);
  EXPECT_EQ(r.end_ids[1], 1);
  ASSERT_EQ(r.count, 3u);
  EXPECT_FLOAT_EQ(r.rows[0].z, 20.0f);
  EXPECT_FLOAT_EQ(r.rows[0].value, 0.5f);
  ASSERT_EQ(r.rows[0].link_count, 3u);
  EXPECT_EQ(r.rows[0].links[0], 2);
  EXPECT_EQ(r.rows[0].links[1], 3);
  EXPECT_EQ(r.rows[0].links[2], -1);
  EXPECT_EQ(r.rows[2].link_count, 0u);
  // No links means a null array, so a reader has to check link_count before touching links.
  EXPECT_EQ(r.rows[2].links, nullptr);

  ASSERT_EQ(a->objects.count, 2u);
  EXPECT_EQ(a->objects.rows[0].egg_no, 5);
  EXPECT_FLOAT_EQ(a->objects.rows[0].value[3], 4.0f);
  EXPECT_EQ(a->objects.rows[1].type, 2);
  EXPECT_EQ(a->objects.rows[1].egg_no, 0);  // only the type is kept

  ASSERT_EQ(a->shoot_points.count, 1u);
  EXPECT_FLOAT_EQ(a->shoot_points.rows[0].value[6], 7.0f);

  // A king Tyrannosaurus gives species 10; clear number 3 drops to 1.
  StageRecord* b = StageFindById(22);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->params.main_target_species, 10);
  EXPECT_EQ(b->params.main_target_num, 1);
  EXPECT_EQ(b->params.stage_clear_main_target_kill_num, 1);
  // No player_param keys but the positions: every value is the common one.
  EXPECT_EQ(b->walk.vitality, 6);
  EXPECT_FLOAT_EQ(b->walk.drag_move_range, 11.0f);
  EXPECT_FLOAT_EQ(b->walk.camera_pos[1], 1.5f);
  EXPECT_EQ(b->walk.auto_move_time, 240);
  EXPECT_EQ(b->walk.touch_off_auto_walk_time, 120);
  EXPECT_FLOAT_EQ(b->walk.angle_of_depression, 8.0f);

  // Current-stage accessors follow the bound stage id.
  EXPECT_EQ(CurrentStageParams(), nullptr);
  EXPECT_EQ(AutoWalkParamFind(1), nullptr);
  g_stage_id = 10;
  EXPECT_EQ(CurrentStageParams(), &a->params);
  EXPECT_EQ(CurrentStageWalkParams(), &a->walk);
  EXPECT_EQ(AutoWalkParamFind(2), &a->auto_walk.rows[1]);
  // The closing row's id is not stored, so it matches nothing even while a stage is current.
  EXPECT_EQ(AutoWalkParamFind(-1), nullptr);
  EXPECT_EQ(ShootPointFind(8), &a->shoot_points.rows[0]);
  EXPECT_EQ(ShootPointFind(9), nullptr);
  EXPECT_EQ(CurrentAutoWalkList(), &a->auto_walk);

  StageDataRelease();
  EXPECT_EQ(StageCount(), 0u);
  EXPECT_EQ(StageFindById(10), nullptr);
  // g_stage_id is still 10, so the null comes from the emptied table, not from a missing stage id.
  EXPECT_EQ(CurrentStageParams(), nullptr);
}

// Only spawn type 0 counts. The first row with the main target number gives the species: its kind,
// or 10 for kind 0 with sub-kind 1. A clear number above the count of such rows drops to it: 5
// with two rows gives 2, while 1 with two rows stays 1. Without a target, species and number are 0
// and the clear number is kept.
TEST(StageMainTarget, RuleOverTheNormalPlacements) {
  struct P {
    int spawn, kind, sub, target;
  };
  struct Case {
    const char* what;
    P rows[5];
    // Says how many rows are in use. The unused ones are zero and would otherwise pass for normal
    // placements of kind 0.
    int count;
    int clear;
    int species, number, clear_after;
  } cases[] = {
      {"targets 0 2 2 1", {{0, 5, 0, 0}, {0, 3, 0, 2}, {0, 4, 0, 2}, {0, 1, 0, 1}}, 4, 5, 3, 2, 2},
      {"no main target", {{0, 5, 0, 0}, {0, 3, 0, 0}}, 2, 4, 0, 0, 4},
      {"king", {{0, 0, 1, 1}}, 1, 1, 10, 1, 1},
      {"sub-kind 1 of another kind", {{0, 2, 1, 1}}, 1, 1, 2, 1, 1},
      {"five with three placements", {{0, 6, 0, 1}, {0, 6, 0, 1}, {0, 6, 0, 1}}, 3, 5, 6, 1, 3},
      {"clear number below the count", {{0, 6, 0, 1}, {0, 6, 0, 1}}, 2, 1, 6, 1, 1},
      {"other spawn types ignored",
       {{2, 8, 0, 9}, {0, 7, 0, 1}, {5, 7, 0, 1}, {0, 7, 0, 1}},
       4, 5, 7, 1, 2},
      {"no placements", {}, 0, 3, 0, 0, 3},
  };
  for (const Case& c : cases) {
    EnemyPlacement rows[5];
    memset(rows, 0, sizeof rows);
    for (int i = 0; i < c.count; ++i) {
      rows[i].spawn_type = c.rows[i].spawn;
      rows[i].kind = c.rows[i].kind;
      rows[i].sub_kind = c.rows[i].sub;
      rows[i].target_no = c.rows[i].target;
    }
    StageRecord record;
    memset(&record, 0, sizeof record);
    // The record borrows the local array, which works because it is never handed to
    // StageDataRelease.
    record.enemies = {static_cast<uint32_t>(c.count), static_cast<uint32_t>(c.count), rows};
    // This field is both input and output: it goes in as the stage's clear number and comes back
    // limited by the main targets present.
    record.params.stage_clear_main_target_kill_num = c.clear;
    StageDeriveMainTarget(&record);
    EXPECT_EQ(record.params.main_target_species, c.species) << c.what;
    EXPECT_EQ(record.params.main_target_num, c.number) << c.what;
    EXPECT_EQ(record.params.stage_clear_main_target_kill_num, c.clear_after) << c.what;
  }
}

TEST_F(StageTableTest, MissingStageFileRecordsTheLoadErrorAndKeepsDefaults) {
  root_.Write("lua/stage/stage_list.lua", "stage_list = { { 10, \"alpha\" }, { -1, \"\" } }\n");
  StageFiles alpha = PlainStage(PlacementRow(1, 0, 5, 0, 1, "ai_a"), 1);
  // With an empty text WriteStage leaves the file out, which the load error below depends on.
  alpha.player_param.clear();
  WriteStage(root_, "alpha", alpha);
  StageDataInit();
  ASSERT_NE(ScriptErrorText(), nullptr);
  EXPECT_EQ(std::string(ScriptErrorText()),
            "Load Error : " + root_.dir() + "lua/stage/alpha/player_param.lua");
  StageRecord* a = StageFindById(10);
  ASSERT_NE(a, nullptr);
  // The stage keeps its record: the walking values are the common ones, and the stage's other
  // files are still read.
  EXPECT_EQ(a->walk.vitality, 6);
  EXPECT_FLOAT_EQ(a->walk.speed_fast, 0.4f);
  EXPECT_EQ(a->walk.position_count, 0u);
  EXPECT_STREQ(a->params.stage_scene, "scene_a");
  EXPECT_EQ(a->enemies.count, 1u);
}

TEST_F(StageTableTest, EmptyOrMissingStageListGivesAnEmptyTable) {
  // The closing row comes first, so stage 10 behind it is not read. An empty list is no script
  // error.
  root_.Write("lua/stage/stage_list.lua", "stage_list = { { -1, \"never\" }, { 10, \"x\" } }\n");
  StageDataInit();
  EXPECT_EQ(StageCount(), 0u);
  EXPECT_EQ(ScriptErrorText(), nullptr);

  // Its list's global missing: one line says so.
  root_.Write("lua/stage/stage_list.lua", "other = 1\n");
  testing::internal::CaptureStdout();
  StageDataInit();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "StageDataInit: lua/stage/stage_list.lua: no table \"stage_list\"; read as an empty list\n");
  EXPECT_EQ(StageCount(), 0u);

  // Now the file itself is gone, which is recorded as a load error, not just printed as a line.
  remove(root_.Path("lua/stage/stage_list.lua").c_str());
  StageDataInit();
  EXPECT_EQ(StageCount(), 0u);
  EXPECT_EQ(std::string(ScriptErrorText()),
            "Load Error : " + root_.dir() + "lua/stage/stage_list.lua");
}

// The committed corrupt data root: every fault there ends in a logged line
// and a fallback, never in a crash, a loop or an overflow.
TEST(StageTableCorrupt, CorruptFilesAreHandled) {
  ScriptErrorClearForTest();
  // DINO_SOURCE_DIR has to be a string literal, because it is joined to the path at compile time.
  ASSERT_TRUE(DataRootSet(DINO_SOURCE_DIR "/tests/data/fixtures/corrupt_root"));
  StageContextBind(nullptr, nullptr);
  StageDataInit();

  // The list has no closing row: it ends at its last row.
  ASSERT_EQ(StageCount(), 5u);

  // A run-time error in stage_param.lua is the run's first script error and
  // leaves the stage's parameter block zero.
  ASSERT_NE(ScriptErrorText(), nullptr);
  EXPECT_EQ(ScriptErrorCodeGet(), kScriptErrorRun);
  // Only the end of the path and the line number are compared, since the front depends on where
  // the source tree lies.
  EXPECT_NE(std::string(ScriptErrorText()).find("run_error/stage_param.lua:2:"),
            std::string::npos)
      << ScriptErrorText();
  StageRecord* run_error = StageFindById(10);
  ASSERT_NE(run_error, nullptr);
  EXPECT_STREQ(run_error->params.stage_scene, "");
  EXPECT_EQ(run_error->params.stage_time_limit, 0);

  // Rows with a kind outside 0 to 9 are dropped; the others stay in order.
  StageRecord* bad_kind = StageFindById(11);
  ASSERT_NE(bad_kind, nullptr);
  ASSERT_EQ(bad_kind->enemies.count, 2u);
  EXPECT_EQ(bad_kind->enemies.rows[0].id, 1);
  EXPECT_EQ(bad_kind->enemies.rows[1].id, 4);
  // An overlong scene name is cut to its 127 characters.
  EXPECT_EQ(strlen(bad_kind->params.stage_scene), 127u);

  // A huge link count is capped; the links that are there are read.
  StageRecord* links = StageFindById(12);
  ASSERT_NE(links, nullptr);
  ASSERT_EQ(links->auto_walk.count, 1u);
  // The array really has the capped length: slots without a written link hold -1 up to the last
  // one.
  EXPECT_EQ(links->auto_walk.rows[0].link_count, kAutoWalkLinkMax);
  EXPECT_EQ(links->auto_walk.rows[0].links[0], 5);
  EXPECT_EQ(links->auto_walk.rows[0].links[1], 6);
  EXPECT_EQ(links->auto_walk.rows[0].links[kAutoWalkLinkMax - 1], -1);

  // A stage name too long for a path: its files are missing, nothing more.
  StageRecord* long_name = StageFindById(13);
  ASSERT_NE(long_name, nullptr);
  EXPECT_EQ(long_name->enemies.count, 0u);
  EXPECT_EQ(long_name->walk.vitality, 6);

  // Lists without closing rows and rows that are no tables end the lists.
  StageRecord* open_lists = StageFindById(14);
  ASSERT_NE(open_lists, nullptr);
  EXPECT_EQ(open_lists->enemies.count, 1u);
  EXPECT_EQ(open_lists->shoot_points.count, 2u);
  EXPECT_EQ(open_lists->objects.count, 1u);
  EXPECT_EQ(open_lists->walk.position_count, 1u);
  EXPECT_EQ(open_lists->auto_walk.end_id_count, 2u);

  StageDataRelease();
  // The data root outlives the test, so the default goes back for whatever runs next in the
  // process.
  DataRootSet(kDefaultDataRoot);
  ScriptErrorClearForTest();
}

}  // namespace
