/*
 * Writes small Lua data files into a temporary root, runs the parameter loaders on them and reads
 * the results back through the getters. The fixture saves the game settings before a test and puts
 * them back afterwards, because the weapon loader mixes the difficulty and further settings bytes
 * into the reserve ammunition. Files and settings therefore have to be in place before
 * WeaponParamLoad is called. The last test also binds a stage id callback and loads stage data,
 * since the bonus weapon depends on the kind of the current stage.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cabinet/settings.h"
#include "framework/game_param.h"
#include "framework/stage_table.h"
#include "tests/data/mini_root.h"

namespace {

// Column order is number, attack power, reserve, magazine, rounds per pump, range, spread,
// cool-down, ready frames, alert rate, two-player rate. The fixed values differ from one another,
// so two swapped columns show up in a test.
std::string WeaponRow(int number, int reserve) {
  return "  { " + std::to_string(number) + ", 100, " + std::to_string(reserve) +
         ", 6, 1, 60.5, 8.25, 20, 30, 90, 80 },\n";
}

class GameParamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptErrorClearForTest();
    // The settings are one buffer shared by the whole test program, so bytes a test changes must
    // not reach the next one.
    memcpy(saved_, GetGameSettings(), sizeof saved_);
  }
  void TearDown() override {
    memcpy(GetGameSettings(), saved_, sizeof saved_);
    CommonParamRelease();
    ScriptErrorClearForTest();
  }
  // Closes the weapon rows with { -1 } and adds the tables the loader reads beside them. A
  // difficulty row holds the attack rate, then the reserve change for weapon numbers 0 to 3: at
  // difficulty 0, weapon 2 gets +5. Text in extra goes after the rocket values. A second call
  // replaces the file.
  void WriteWeapons(const std::string& rows, const std::string& extra = "") {
    root_.Write("lua/common_lua/weapon_param.lua",
                "weapon_param = {\n" + rows + "  { -1 },\n}\n"
                "difficulty_attack_pow_rate = {\n"
                "  { 120, 10, 10, 5, 1 },\n  { 100, -15, 0, 0, 0 },\n"
                "  { 90, -5, -5, -3, 0 },\n  { 80, -10, -10, -5, -1 },\n}\n"
                "rocket_param = { 3.5, 0.25, 180, 20 }\n" + extra);
  }
  uint8_t saved_[kGameSettingsSize];
  TempDataRoot root_;
};

TEST_F(GameParamTest, WeaponRowsAreReadColumnByColumn) {
  WriteWeapons(WeaponRow(0, 40) + WeaponRow(1, 30),
               "bonus_stage_weapon_param = {\n" + WeaponRow(0, -1) + WeaponRow(1, -1) +
                   WeaponRow(2, -1) + WeaponRow(2, -1) + "}\n");
  // Picks the first difficulty row, { 120, 10, 10, 5, 1 }.
  GetGameSettings()[kSettingDifficulty] = 0;
  ASSERT_EQ(WeaponParamLoad(), 0);
  ASSERT_EQ(GetWeaponParamCount(), 2u);
  const WeaponParam* w = GetWeaponParam(1);
  ASSERT_NE(w, nullptr);
  // The closing { -1 } row is not counted, so index 2 is already past the end.
  EXPECT_EQ(GetWeaponParam(2), nullptr);
  EXPECT_EQ(w->weapon_no, 1u);
  EXPECT_EQ(w->attack_power, 100u);
  EXPECT_FLOAT_EQ(w->range, 60.5f);
  EXPECT_FLOAT_EQ(w->spread, 8.25f);
  EXPECT_EQ(w->magazine_size, 6u);
  EXPECT_EQ(w->rounds_per_pump, 1u);
  // Row 1 also adds settings byte 10, so 40 holds while that byte is 0.
  EXPECT_EQ(w->reserve, 40);  // 30 + 10 for difficulty 0
  EXPECT_EQ(w->cool_down_frames, 20u);
  EXPECT_EQ(w->ready_frames, 30u);
  EXPECT_EQ(w->alert_rate, 90u);
  EXPECT_EQ(w->two_player_rate, 80u);
  EXPECT_FLOAT_EQ(GetRocketParam()->gravity, 0.25f);
  EXPECT_EQ(GetRocketParam()->straight_frames, 20u);

  struct Rate {
    uint32_t difficulty;
    int32_t rate;
  } rates[] = {{0, 120}, {1, 100}, {3, 80}, {4, -1}, {255, -1}};
  // The table has rows for difficulties 0 to 3; past them the answer is -1, not the rate of the
  // last row.
  for (const Rate& r : rates) EXPECT_EQ(DifficultyAttackRate(r.difficulty), r.rate);

  // Bonus rows: at most three, no reserve adjustment.
  EXPECT_EQ(GetWeaponParams()->bonus_count, 3u);
  // The fourth row is weapon 2 as well and is dropped.
  EXPECT_EQ(GetWeaponParams()->bonus[2].weapon_no, 2u);
  // With the difficulty 0 change for weapon 2 applied, this would be -1 + 5 = 4.
  EXPECT_EQ(GetWeaponParams()->bonus[2].reserve, -1);
}

TEST_F(GameParamTest, ReserveRuleWithDifficultyAndSettingsBytes) {
  struct Case {
    const char* what;
    uint8_t difficulty;
    int weapon_no;
    int reserve;
    uint8_t settings_byte;  // byte 9 + row
    // base is the row's reserve plus the difficulty change, not below 0, and adjusted adds the
    // settings byte to that. Reserve 10 with change -15 gives base 0, and byte 4 then makes 4, not
    // -1.
    int base, adjusted;
  } cases[] = {
      {"normal, no change", 1, 1, 30, 0, 30, 30},
      {"10 - 15 is 0 before the byte", 1, 0, 10, 4, 0, 4},
      {"easy adds 10 then the byte", 0, 0, 10, 2, 20, 22},
      {"rocket launcher column", 3, 3, 3, 0, 2, 2},
      {"difficulty out of range: no change", 9, 0, 10, 1, 10, 11},
      {"weapon number out of range: no change", 0, 7, 10, 0, 10, 10},
      {"byte read unsigned", 1, 1, 5, 200, 5, 205},
  };
  for (const Case& c : cases) {
    WriteWeapons(WeaponRow(c.weapon_no, c.reserve));
    GetGameSettings()[kSettingDifficulty] = c.difficulty;
    // The byte goes by the row's place in the list, the difficulty change by its weapon number.
    // Weapon 3 in row 0 still uses byte 9.
    GetGameSettings()[9] = c.settings_byte;
    ASSERT_EQ(WeaponParamLoad(), 0) << c.what;
    const WeaponParam* w = GetWeaponParam(0);
    ASSERT_NE(w, nullptr) << c.what;
    EXPECT_EQ(w->base_reserve, c.base) << c.what;
    EXPECT_EQ(w->reserve, c.adjusted) << c.what;
    EXPECT_EQ(w->adjusted_reserve, c.adjusted) << c.what;
  }
}

TEST_F(GameParamTest, WeaponRowsBeyondEightAreDroppedAndSettingsEndAtByte15) {
  std::string rows;
  // Weapon 1 has change 0 at difficulty 1, so what is added to 10 + r comes from the settings
  // bytes alone.
  for (int r = 0; r < 10; ++r) rows += WeaponRow(1, 10 + r);
  WriteWeapons(rows);
  GetGameSettings()[kSettingDifficulty] = 1;
  // A byte holds its own index, so row r gains 9 + r: row 3 ends at 13 + 12 = 25.
  for (int b = 9; b < kGameSettingsSize; ++b) GetGameSettings()[b] = static_cast<uint8_t>(b);
  ASSERT_EQ(WeaponParamLoad(), 0);
  ASSERT_EQ(GetWeaponParamCount(), 8u);
  for (uint32_t r = 0; r < 7; ++r) EXPECT_EQ(GetWeaponParam(r)->reserve, 10 + 9 + 2 * static_cast<int>(r));
  // Row 7 would add byte 16, past the end of the settings: nothing is added.
  EXPECT_EQ(GetWeaponParam(7)->reserve, 17);
}

TEST_F(GameParamTest, MissingWeaponFileLeavesZeros) {
  EXPECT_EQ(WeaponParamLoad(), 1);
  EXPECT_EQ(GetWeaponParamCount(), 0u);
  // Without a loaded table a difficulty in range reads 0; -1 is kept for one out of range.
  EXPECT_EQ(DifficultyAttackRate(0), 0);
  EXPECT_EQ(std::string(ScriptErrorText()),
            "Load Error : " + root_.dir() + "lua/common_lua/weapon_param.lua");
}

TEST_F(GameParamTest, CommonFilesFillTheirBlocks) {
  WriteCommonFiles(root_);
  ASSERT_EQ(GameParamLoad(), 0);
  ASSERT_EQ(CommonStageParamLoad(), 0);
  ASSERT_EQ(CommonPlayerParamLoad(), 0);
  ASSERT_EQ(DefaultRankingLoad(), 0);
  ASSERT_EQ(ItemParamLoad(), 0);
  // common_player_param.lua sets chance_num to 4, so 3 shows the value came from game_param.lua.
  EXPECT_EQ(GetChanceNum(), 3u);
  EXPECT_FLOAT_EQ(GetDistanceScoreRate()->distance_score_rate, 1.25f);
  EXPECT_EQ(GetDistanceScoreRate()->king_t_rex_bonus_point, 9000);
  EXPECT_EQ(GetCommonStageParam()->default_score_point, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(GetCommonStageParam()->stage_map_height, 150.0f);
  EXPECT_FLOAT_EQ(GetCommonPlayerParam()->position[2], 3.0f);
  // The script does not set this field, so it stays 0.
  EXPECT_FLOAT_EQ(GetCommonPlayerParam()->touch_in_limit_distance, 0.0f);

  // Title row 1 {1, 30, 5} becomes {1, 1800, 5}; row 2 stays as written.
  const DefaultRanking* d = GetDefaultRanking();
  ASSERT_EQ(d->title_count, 2u);
  EXPECT_EQ(d->title_rows[0].value[0], 1);
  // 30 times 60.
  EXPECT_EQ(d->title_rows[0].value[1], 1800);
  EXPECT_EQ(d->title_rows[0].value[2], 5);
  EXPECT_EQ(d->title_rows[1].value[1], 30);
  ASSERT_EQ(d->rank_count, 3u);
  EXPECT_EQ(d->rank_table[2], 70);

  ASSERT_NE(GetItemTableEntry(3), nullptr);
  // The index is zero-based: entry 3 is the fourth row, { 4, 40 }.
  EXPECT_EQ(GetItemTableEntry(3)[1], 40);
  EXPECT_EQ(GetItemTableEntry(4), nullptr);
  EXPECT_EQ(GetItemParam()->item_get_condition[2].count, 7);

  // Reading again replaces the tables (the old ones are freed).
  ASSERT_EQ(DefaultRankingLoad(), 0);
  // The factor must be applied to freshly read rows; applied again to the old one it would give
  // 108000.
  EXPECT_EQ(GetDefaultRanking()->title_rows[0].value[1], 1800);
}

// The stage id callback takes no argument, so the test passes it the wanted stage through this
// variable.
int32_t g_stage_id = -1;
int32_t TestStageId() { return g_stage_id; }

TEST_F(GameParamTest, BonusWeaponFollowsTheCurrentStageKind) {
  WriteCommonFiles(root_);
  // The first bonus row is weapon 2, so a row index cannot be mistaken for a weapon number.
  WriteWeapons(WeaponRow(0, 40),
               "bonus_stage_weapon_param = {\n" + WeaponRow(2, -1) + WeaponRow(1, -1) +
                   WeaponRow(0, -1) + "  { -1 },\n}\n");
  root_.Write("lua/stage/stage_list.lua",
              "stage_list = { { 10, \"n\" }, { 100, \"b1\" }, { 101, \"b2\" }, { -1, \"\" } }\n");
  WriteStage(root_, "n", PlainStage("", 0));
  StageFiles b1 = PlainStage("", 0);
  // PlainStage already sets stage_kind to 0; the later assignment wins when the script runs.
  b1.stage_param += "stage_kind = 1\n";
  WriteStage(root_, "b1", b1);
  StageFiles b2 = PlainStage("", 0);
  b2.stage_param += "stage_kind = 5\n";
  WriteStage(root_, "b2", b2);
  StageContextBind(TestStageId, nullptr);
  StageDataInit();
  ASSERT_EQ(WeaponParamLoad(), 0);
  struct Case {
    int32_t stage;
    // Kind 1 takes the first bonus row, weapon 2. A plain stage, kind 5 and stage 55, which is not
    // in the list, give -1.
    int32_t weapon;
  } cases[] = {{10, -1}, {100, 2}, {101, -1}, {55, -1}};
  for (const Case& c : cases) {
    g_stage_id = c.stage;
    EXPECT_EQ(BonusWeaponForStage(), c.weapon) << c.stage;
  }
  StageDataRelease();
  // Unbinds TestStageId, so later tests do not get their stage from it.
  StageContextBind(nullptr, nullptr);
}

}  // namespace
