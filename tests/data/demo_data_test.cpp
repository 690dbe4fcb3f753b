// Loads the whole demo data set through the readers, so that the data and the
// readers stay in step.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cabinet/settings.h"
#include "enemy/enemy_ai_sense.h"
#include "framework/enemy_param.h"
#include "framework/game_param.h"
#include "framework/param_reader.h"
#include "framework/stage_table.h"
#include "tests/data/data_test_util.h"

namespace {

// The built demo root when it is there, else the hand-written source data.
std::string DemoRoot() {
  // The stage list stands for the whole built set: if it is there, the built root is used. Both
  // roots must end in a slash, because relative paths are appended without a separator.
  struct stat st;
  std::string built = DINO_DEMO_ROOT;
  if (stat((built + "lua/stage/stage_list.lua").c_str(), &st) == 0) return built;
  return std::string(DINO_SOURCE_DIR) + "/data/";
}

// The current stage as the readers see it through the bound callback. A test sets it before a
// lookup that takes no stage argument; -1 matches none of the expected stages.
int32_t g_stage_id = -1;
int32_t TestStageId() { return g_stage_id; }

// The stage data is loaded once for the whole suite and the tests share the records, so a test
// must not change them.
class DemoDataTest : public ::testing::Test {
 protected:
  // The order matters: the old error is cleared first so that only errors of this load remain, and
  // the root and stage callback are set before StageDataInit reads the files.
  static void SetUpTestSuite() {
    ScriptErrorClearForTest();
    ASSERT_TRUE(DataRootSet(DemoRoot().c_str()));
    StageContextBind(TestStageId, nullptr);
    StageDataInit();
  }
  // Puts back the default root and unbinds the callback, because this state is global and would
  // otherwise reach other suites in the same process.
  static void TearDownTestSuite() {
    EnemyScriptRelease();
    StageDataRelease();
    StageContextBind(nullptr, nullptr);
    DataRootSet(kDefaultDataRoot);
    ScriptErrorClearForTest();
  }
  // Some tests read further files themselves, such as the weapon and ranking data, so the demo
  // root is set again before each test.
  void SetUp() override { ASSERT_TRUE(DataRootSet(DemoRoot().c_str())); }
};

// What a game stage must hold. species is compared with main_target_species and clear_num with the
// number of main target kills that clears the stage.
struct StageExpect {
  int32_t id;
  const char* name;
  const char* scene;
  int32_t kind;
  int32_t species;
  int32_t clear_num;
};
// Stages 10 to 22 are of kind 0, while 100, 101 and 102 have the kinds 1, 2 and 3. A stage added
// to the data needs a row here or in kDemoStages, since the total is compared exactly.
const StageExpect kStages[] = {
    {10, "jungle_a_01", "jungle_a_01", 0, 5, 3},  {11, "jungle_a_02", "jungle_a_02", 0, 2, 2},
    {12, "jungle_a_03", "jungle_a_03", 0, 0, 1},  {13, "jungle_b_01", "jungle_b_01", 0, 4, 3},
    {14, "jungle_b_02", "jungle_b_02", 0, 6, 3},  {15, "jungle_b_03", "jungle_b_03", 0, 7, 2},
    {16, "meadow_01", "meadow_01", 0, 0, 2},      {17, "meadow_02", "meadow_02", 0, 9, 3},
    {18, "meadow_03", "meadow_03", 0, 8, 1},      {19, "ruins_01", "ruins_01", 0, 3, 3},
    {20, "ruins_02", "ruins_02", 0, 5, 4},        {21, "ruins_03", "ruins_03", 0, 2, 2},
    {22, "final_01", "final_01", 0, 10, 1},       {100, "bonus_01", "bonus_01", 1, 4, 1},
    {101, "bonus_02", "bonus_02", 2, 6, 1},       {102, "bonus_03", "bonus_03", 3, 5, 1},
};

// The demos' stages: the opening demo, the two play demos and the two staff
// rolls, each on a game stage's scene, without time limit or main target.
struct DemoStageExpect {
  int32_t id;
  const char* name;
  const char* scene;
  int32_t spawn_type;  // of every placement
};
// A spawn type of -1 means that the placements' spawn types are not compared, as for the opening
// demo; 0 and 3 must hold for every row of the stage.
const DemoStageExpect kDemoStages[] = {
    {200, "opening_01", "meadow_01", -1},     {400, "play_demo_01", "jungle_a_01", 0},
    {401, "play_demo_02", "meadow_01", 0},    {500, "staff_roll_01", "meadow_01", 3},
    {501, "staff_roll_02", "ruins_01", 3},
};

TEST_F(DemoDataTest, EveryStageLoadsWithoutAScriptError) {
  EXPECT_EQ(ScriptErrorText(), nullptr) << ScriptErrorText();
  // 16 game stages and 5 demo stages make 21. The exact count also catches a stage in the list
  // that neither table expects.
  ASSERT_EQ(StageCount(), sizeof kStages / sizeof kStages[0] + sizeof kDemoStages / sizeof kDemoStages[0]);
  for (const DemoStageExpect& e : kDemoStages) {
    // Demo stages are looked up by name and their id is compared; the game stages below go the
    // other way, so both lookups are exercised.
    const StageRecord* r = StageFindByName(e.name);
    ASSERT_NE(r, nullptr) << e.name;
    EXPECT_EQ(r->id, e.id) << e.name;
    EXPECT_STREQ(r->params.stage_scene, e.scene) << e.name;
    EXPECT_EQ(r->params.stage_time_limit, 0) << e.name;
    EXPECT_EQ(r->params.stage_clear_main_target_kill_num, 0) << e.name;
    EXPECT_GT(r->walk.position_count, 0u) << e.name;
    ASSERT_GT(r->enemies.count, 0u) << e.name;
    // The spawn type test sits in the loop condition, so -1 skips the loop altogether. The
    // assertion above makes sure that there is at least one row to compare otherwise.
    for (uint32_t i = 0; e.spawn_type >= 0 && i < r->enemies.count; ++i)
      EXPECT_EQ(r->enemies.rows[i].spawn_type, e.spawn_type) << e.name << " row " << i;
  }
  // Unlike the demos, a game stage needs a time limit and a main target above 0, and also
  // waypoints with end ids and shoot points. Its texture must carry the same name as its scene.
  for (const StageExpect& e : kStages) {
    const StageRecord* r = StageFindById(e.id);
    ASSERT_NE(r, nullptr) << e.id;
    EXPECT_STREQ(r->name, e.name) << e.id;
    EXPECT_STREQ(r->params.stage_scene, e.scene) << e.id;
    EXPECT_STREQ(r->params.stage_texture, e.scene) << e.id;
    EXPECT_EQ(r->params.stage_kind, e.kind) << e.id;
    EXPECT_GT(r->params.stage_time_limit, 0) << e.id;
    EXPECT_EQ(r->params.main_target_species, e.species) << e.id;
    EXPECT_GT(r->params.main_target_num, 0) << e.id;
    EXPECT_EQ(r->params.stage_clear_main_target_kill_num, e.clear_num) << e.id;
    EXPECT_GT(r->enemies.count, 0u) << e.id;
    EXPECT_GT(r->walk.position_count, 0u) << e.id;
    EXPECT_GT(r->auto_walk.count, 0u) << e.id;
    EXPECT_GT(r->auto_walk.end_id_count, 0u) << e.id;
    EXPECT_GT(r->shoot_points.count, 0u) << e.id;
  }
  // The egg stage has its eggs.
  const StageRecord* eggs = StageFindById(100);
  // These two are assertions rather than expectations because the next line reads the first row
  // and would crash without a record or a row.
  ASSERT_NE(eggs, nullptr);
  ASSERT_GT(eggs->objects.count, 0u);
  EXPECT_EQ(eggs->objects.rows[0].type, 0);
}

// Coordinates are measured from the middle of the map, so half the size is the limit on either
// side: a width of 200 would allow x from -100 to 100. Index 0 is x and index 2 is z; the height
// is not limited here.
TEST_F(DemoDataTest, PlacementsLieInsideTheMapAndCarryTheirKindValues) {
  const CommonStageParam* map = GetCommonStageParam();
  ASSERT_GT(map->stage_map_width, 0.0f);
  ASSERT_GT(map->stage_map_height, 0.0f);
  float half_w = map->stage_map_width / 2, half_h = map->stage_map_height / 2;
  for (uint32_t s = 0; s < StageCount(); ++s) {
    const StageRecord* r = StageRecordAt(s);
    // Created anew for each stage: ids must be unique within a stage but may come back in another.
    std::set<int32_t> ids;
    for (uint32_t i = 0; i < r->enemies.count; ++i) {
      const EnemyPlacement& p = r->enemies.rows[i];
      // insert reports false in second when the id is already in the set, which is how a duplicate
      // shows.
      EXPECT_TRUE(ids.insert(p.id).second) << r->name << " duplicate id " << p.id;
      EXPECT_LE(std::abs(p.pos[0]), half_w) << r->name << " enemy " << p.id;
      EXPECT_LE(std::abs(p.pos[2]), half_h) << r->name << " enemy " << p.id;
      EXPECT_GT(p.life, 0) << r->name << " enemy " << p.id;
      EXPECT_GT(p.walk_speed, 0.0f) << r->name << " enemy " << p.id;
      EXPECT_GT(p.approach_factor, 0.0f) << r->name << " enemy " << p.id;
      EXPECT_NE(p.script_name[0], '\0') << r->name << " enemy " << p.id;
    }
    for (uint32_t i = 0; i < r->auto_walk.count; ++i) {
      const AutoWalkParam& w = r->auto_walk.rows[i];
      EXPECT_LE(std::abs(w.x), half_w) << r->name << " waypoint " << w.id;
      EXPECT_LE(std::abs(w.z), half_h) << r->name << " waypoint " << w.id;
      for (uint32_t l = 0; l < w.link_count; ++l) {
        // AutoWalkParamFind gets only a waypoint id and searches the current stage, so the stage
        // must be this record's. With the id of an earlier stage, a link would be looked up in the
        // wrong list.
        g_stage_id = r->id;
        EXPECT_NE(AutoWalkParamFind(w.links[l]), nullptr) << r->name << " waypoint " << w.id;
      }
    }
    for (uint32_t i = 0; i < r->walk.position_count; ++i) {
      EXPECT_LE(std::abs(r->walk.position_list[i].value[0]), half_w) << r->name;
      EXPECT_LE(std::abs(r->walk.position_list[i].value[2]), half_h) << r->name;
    }
  }
}

// The kinds with actions of their own stand on the demo stages, and one
// normal stage is won by killing a Tyrannosaurus that is not the king.
TEST_F(DemoDataTest, TheBigKindsArePlacedAndATyrannosaurusIsAMainTarget) {
  // Collects the kinds over all stages, demos included; being a set, its count per kind is 0 or 1
  // however many placements there are.
  std::set<int32_t> kinds;
  bool trex_target = false;
  for (uint32_t s = 0; s < StageCount(); ++s) {
    const StageRecord* r = StageRecordAt(s);
    for (uint32_t i = 0; i < r->enemies.count; ++i) kinds.insert(r->enemies.rows[i].kind);
    // All three conditions must hold in the same stage. By the table above, stages 12 and 16 have
    // kind 0 and species 0.
    if (r->params.stage_kind == 0 && r->params.main_target_species == 0 && r->params.main_target_num > 0)
      trex_target = true;
  }
  for (int32_t k : {0, 1, 2}) EXPECT_EQ(kinds.count(k), 1u) << "kind " << k;
  EXPECT_TRUE(trex_target);
}

// The weapon load depends on the game settings, so the test fixes them for the load and then
// checks the loaded tables against the values for that state.
TEST_F(DemoDataTest, WeaponsTitlesAndRankings) {
  // The settings are one global buffer, so the whole block is copied here and written back after
  // the load.
  uint8_t saved[kGameSettingsSize];
  memcpy(saved, GetGameSettings(), sizeof saved);
  // Clears everything from byte 9 on and leaves the first nine bytes as they are. The difficulty
  // is set afterwards because the clearing could wipe it.
  memset(GetGameSettings() + 9, 0, kGameSettingsSize - 9);
  GetGameSettings()[kSettingDifficulty] = 1;
  ASSERT_EQ(WeaponParamLoad(), 0);
  // The settings are needed only while loading; the checks below read the tables that the load has
  // filled.
  memcpy(GetGameSettings(), saved, sizeof saved);
  ASSERT_EQ(GetWeaponParamCount(), 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    const WeaponParam* w = GetWeaponParam(i);
    // The row index must equal the weapon number, so a reordered weapon list fails here.
    EXPECT_EQ(w->weapon_no, i);
    EXPECT_GT(w->attack_power, 0u);
    EXPECT_GT(w->magazine_size, 0u);
    EXPECT_GT(w->reserve, 0);
  }
  // The reserve under the settings fixed above, with difficulty 1. The attack rate of that
  // difficulty is 100.
  EXPECT_EQ(GetWeaponParam(0)->reserve, 40);
  EXPECT_EQ(GetWeaponParams()->bonus_count, 3u);
  EXPECT_EQ(DifficultyAttackRate(1), 100);
  EXPECT_GT(GetRocketParam()->life, 0u);

  const DefaultRanking* d = GetDefaultRanking();
  ASSERT_EQ(d->title_count, 8u);  // one row per criterion
  EXPECT_EQ(d->title_rows[0].value[1], 30 * 60);
  EXPECT_EQ(d->title_rows[1].value[1], 60);
  EXPECT_EQ(d->rank_count, 12u);
  EXPECT_GT(GetChanceNum(), 0u);
  EXPECT_GT(GetCommonPlayerParam()->speed_fast, 0.0f);

  // The 20 default ranking rows of the same file.
  lua_State* L = nullptr;
  // Runs the file again in a state of the test's own to look at rows that the reader's struct
  // checks above do not cover. L starts null and is filled by the call; the test has to close it.
  ASSERT_EQ(LuaRunDataFile(&L, 0, "lua/common_lua/default_ranking.lua"), 0);
  EXPECT_EQ(LuaCountArray(L, "ranking_param", kLuaListMax), 20u);
  char name[4] = "";
  // Rows and columns count from 0, so row 19 is the last of the 20. The buffer of 4 holds three
  // letters and the terminator.
  EXPECT_EQ(LuaReadCellString(L, name, sizeof name, "ranking_param", 19, 0), 1);
  EXPECT_EQ(strlen(name), 3u);
  LuaStateClose(&L);
}

// The functions the enemy script interface registers, by set.
const char* const kSetAll[] = {
    "get_current_data_folder_path", "get_target_distance", "get_target_direction",
    "get_target_direction_ab", "get_player_pos", "get_player_pitch_angle", "get_default_pos",
    "get_stage_wh", "set_wait", "get_timer", "get_frame", "get_game_main_frame",
    "check_target_in_view_range", "check_in_player_view", "get_rand_num", "check_wall_to_pos",
    "check_wall_to_dir", "check_grand_obstacle_to_pos", "check_grand_obstacle_to_dir",
    "check_obstacle_to_pos_from_player", "check_obstacle_to_dir_from_player",
    "check_obstacle_to_player_from_lock_pos", "check_division_to_dir", "notice", "look_back",
    "look_back_right_or_left", "debug_log_print", "check_enemy_ID", "check_enemy_work_ID",
    "get_enemy_ID_pos", "get_enemy_ID_kind", "get_my_pos", "check_caution_condition",
    "set_effective_caution", "set_invalid_caution", "get_caution_type", "check_move_think",
    "set_effective_look_at", "check_effective_look_at", "check_other_enemy_effective_look_at",
    "set_disable_effective_look_at", "check_palyer_now_move", "get_my_id",
    "get_distance_pos_to_pos", "get_front_length", "get_now_player", "check_in_range_from_player",
    "get_taget_dir_dis_pos", "get_target_dir_dis_pos_from_player", "get_player_end_status",
    "check_player_damage", "check_pos_coll_water", "check_view_point_in_player_view",
    "get_vital_die_enemy_id", "check_vital_die_enemy", "clear_look_at_flag",
    "check_look_at_main_enemy", "check_now_status_damage", "stop_atk_move",
    "set_enemy_reference_info", "get_enemy_reference_info", "get_life", "decrease_life", "appear",
    "erase", "check_appear", "get_now_stage", "get_damage_lv", "check_group_member",
    "get_group_member_pos", "set_group_member_reference_info", "get_group_member_reference_info",
    "get_group_member_life", "get_group_member_num", "get_appear_group_member_num",
    "get_group_member_enemy_id", "get_my_group_id", "play_sound_effect", "play_notice_se",
    "check_touch_lock_enemy",
    // second set of every kind
    "motion_loop", "end_die_script", "escape", "walk_u_turn", "run_u_turn"};
// Movement on the ground, registered for every kind except 3, whose own list has flying and
// landing functions instead. A kind 3 script that calls one of these fails the test.
const char* const kSetWalkers[] = {
    "walk_to_target_pos", "walk_to_target_dir", "walk_to_player_offset", "run_to_target_pos",
    "run_to_target_dir", "run_to_player_offset", "lock_run_to_player", "full_run_to_target_pos",
    "full_run_to_target_dir", "full_run_to_player_offset", "lock_full_run_to_player",
    "rotate_to_target_angle", "rotate_to_target_pos", "walk_to_player_opposite",
    "run_to_player_opposite", "enemy_move_stop"};
// Indexed by enemy kind, so the order of the ten lists is fixed: the first is kind 0, the last
// kind 9. A new kind needs its list at the end before a stage places it. A name shared by several
// kinds is repeated in each of their lists.
const std::vector<std::vector<const char*>> kKindSets = {
    {"charge_bite_attack", "lock_charge_bite_attack", "spot_bite_attack", "tail_attack", "threat",
     "hunting", "hunting_eat_end", "check_hunting", "eat_start", "eat_end", "hunting_no_eat"},
    {"tail_attack_S", "tail_attack_L", "tail_strike_attack", "move_tail_attack_S",
     "move_tail_attack_L", "move_tail_strike_attack", "lock_move_tail_attack_S",
     "lock_move_tail_attack_L", "lock_move_tail_strike_attack", "agitate", "eat_start", "eat_end",
     "sleep_start", "sleep_end"},
    {"charge_attack", "charge_around_attack", "charge_raise_attack", "lock_charge_attack",
     "lock_charge_around_attack", "lock_charge_raise_attack", "agitate", "eat_start", "eat_end",
     "sleep_start", "sleep_end", "tricera_fight_start", "tricera_fight_end", "check_tricera_fight"},
    {"fly_to_target_pos", "hsp_fly_to_target_pos", "flutter_fly_to_target_pos",
     "fly_high_from_ground", "landing", "landing_target_height", "land_rotate_to_target_angle",
     "land_rotate_to_target_pos", "fly_rush_attack_to_target_pos", "fly_pick_attack_to_target_pos",
     "fly_rush_attack_to_target_chara", "fly_pick_attack_to_target_chara", "lock_fly_rush_attack",
     "lock_fly_pick_attack", "peck_front", "peck_right", "peck_left", "peck_chewing",
     "warm_egg_start", "warm_egg_end", "check_now_flying", "set_effective_grand_correct",
     "set_invalid_grand_correct", "check_status_atk_return", "get_wing_length",
     "check_putera_grand_obstacle"},
    {"check_egg", "catch_egg", "catch_egg_end", "check_egg_catch", "check_any_egg_catch",
     "check_my_egg_catch", "get_egg_pos", "get_near_egg_id", "jump", "jump_target_dir",
     "jump_target_dir_no_coll", "scratch_attack", "lock_scratch_attack", "eat_start", "eat_end",
     "sit_idle_start", "sit_sleep_start", "sit_start", "sit_end", "sleep_start", "sleep_end"},
    {"jump", "jump_target_dir", "jump_target_dir_no_coll", "eat_start", "eat_end",
     "scratch_attack", "lock_scratch_attack"},
    {"attack_to_target_pos", "lock_attack_to_target_pos", "eat_start", "eat_end"},
    {"tail_attack_S", "tail_attack_L", "tail_strike_attack", "move_tail_attack_S",
     "move_tail_attack_L", "move_tail_strike_attack", "lock_move_tail_attack_S",
     "lock_move_tail_attack_L", "lock_move_tail_strike_attack", "agitate", "eat_start", "eat_end",
     "tail_attack_to_trex", "lie_flat_start", "lie_flat_end", "dust_bathing"},
    {"left_foot_attack", "right_foot_attack", "feet_attack", "rage_attack", "eat_start", "eat_end",
     "neckup_start", "neckup_end"},
    {"eat_start", "eat_end", "shout"},
};

// A stand-in for every registered function: returns the test's current
// value three times (enough for positions).
double g_stub_value = 0;
// Lua fits the number of results to the caller: a script that wants one value takes the first and
// drops the others, one that wants a position gets all three.
int Stub(lua_State* L) {
  for (int i = 0; i < 3; ++i) lua_pushnumber(L, g_stub_value);
  return 3;
}

// Works in two passes. The first collects each script that the stages name, together with its
// kind; the second runs each in a state that knows just the functions of that kind. A call to any
// other undefined name is a call of nil, which ends in a Lua error and fails the test.
TEST_F(DemoDataTest, AiScriptsExistAndCallOnlyRegisteredFunctions) {
  std::set<std::pair<std::string, int>> scripts;  // name, kind
  for (uint32_t s = 0; s < StageCount(); ++s) {
    const StageRecord* r = StageRecordAt(s);
    // The current stage and the name passed to the load must belong to the same record.
    g_stage_id = r->id;
    EnemyScriptLoad(r->name);
    for (uint32_t i = 0; i < r->enemies.count; ++i) {
      // The chunk goes in with only a name; the search fills in the buffer, and a null buffer
      // means that the script was not loaded.
      LuaChunk chunk = {r->enemies.rows[i].script_name, nullptr, 0};
      EnemyScriptFind(&chunk);
      EXPECT_NE(chunk.buffer, nullptr) << r->name << ": " << chunk.name;
      // Name and kind form the key, so a script used by many placements of one kind is run once,
      // but one shared by two kinds would be run for each. The name is copied into a string.
      scripts.insert({chunk.name, r->enemies.rows[i].kind});
    }
  }
  // Ten kinds, the bridge deck's Velociraptors and the egg stage's Oviraptors.
  EXPECT_EQ(scripts.size(), 12u);
  // A new state for each script keeps globals defined by one from hiding a name that another
  // lacks.
  for (const auto& script : scripts) {
    lua_State* L = nullptr;
    ASSERT_EQ(LuaStateOpen(&L), 0);
    for (const char* name : kSetAll) lua_register(L, name, Stub);
    if (script.second != 3)
      for (const char* name : kSetWalkers) lua_register(L, name, Stub);
    for (const char* name : kKindSets[script.second]) lua_register(L, name, Stub);
    // The scripts read their shared part from below the data directory.
    lua_register(L, "get_current_data_folder_path", Ai_get_current_data_folder_path);
    // Running the file defines think and think_die_script as globals. The real folder function was
    // registered last and so replaced the stub of the same name; a number in its place would give
    // no usable path. The 1 goes with a state that is already open, unlike the 0 with a null state
    // in the ranking test.
    ASSERT_EQ(LuaRunDataFile(&L, 1, "lua/enemy_AI/%s.lua", script.first.c_str()), 0)
        << script.first << ": " << (ScriptErrorText() ? ScriptErrorText() : "");
    // Near, in reach and far away, then the death scene.
    for (double value : {1.0, 30.0, 1000.0}) {
      // Every stub returns this number, whether the script takes it as a distance, an angle or a
      // flag. The state is kept between the three calls, so what think stores in one round is seen
      // by the next.
      g_stub_value = value;
      lua_getglobal(L, "think");
      // On failure lua_pcall leaves the message on top of the stack, where lua_tostring reads it.
      // The stack is then emptied so that the next round starts clean.
      EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0) << script.first << ": " << lua_tostring(L, -1);
      lua_settop(L, 0);
    }
    // The stubs still return 1000 here, the last value of the loop.
    lua_getglobal(L, "think_die_script");
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0) << script.first << ": " << lua_tostring(L, -1);
    LuaStateClose(&L);
  }
}

}  // namespace
