/*
 * Checks how enemy placements and their AI scripts are read from a small temporary data root. A
 * test writes a stage file, calls StageDataInit and reads the rows through the accessors, which
 * ask two callbacks for the current stage and phase; the script tests go on to EnemyScriptLoad and
 * look chunks up by name. Stage data, scripts, callbacks and the script error are global, so the
 * fixture resets them after each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "framework/stage_table.h"
#include "tests/data/mini_root.h"

namespace {

// Returned by the bound callbacks, so assigning to these moves the readers to another stage or
// phase without a reload.
int32_t g_stage_id = -1;
int32_t g_phase = 0;
int32_t TestStageId() { return g_stage_id; }
int32_t TestPhase() { return g_phase; }

class EnemyParamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptErrorClearForTest();
    g_stage_id = 10;
    g_phase = 0;
    StageContextBind(TestStageId, TestPhase);
    WriteCommonFiles(root_);
    root_.Write("lua/stage/stage_list.lua", "stage_list = { { 10, \"alpha\" }, { -1, \"\" } }\n");
  }
  // Releases the loaded data while the callbacks are still bound, then unbinds them.
  void TearDown() override {
    EnemyScriptRelease();
    StageDataRelease();
    StageContextBind(nullptr, nullptr);
    ScriptErrorClearForTest();
  }
  TempDataRoot root_;
};

TEST_F(EnemyParamTest, ColumnsMapToTheFieldOrderWithTheKindValuesAppended) {
  // Each column holds its own number, so a value found in a field names the column it came from.
  // Column 9 is the script name and therefore quoted.
  std::string row = "  {";
  for (int c = 1; c <= 27; ++c) row += (c == 9 ? " \"9\"" : " " + std::to_string(c)) + ",";
  row += " },\n";
  WriteStage(root_, "alpha", PlainStage(row, 0));
  StageDataInit();
  ASSERT_EQ(StageEnemyRows(), 1u);
  const EnemyPlacement* p = StageEnemyRow(0);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->script_name, "9");

  // The 67 words in order: columns 1, 3, 2, 4, 5-8, the name (32 words),
  // 10-15, 18-25, 16, 17, 26, 27, then the nine kind values.
  int32_t words[67];
  // Copies the struct as plain 32-bit words, so a field that moves or changes its size shows up: 8
  // words, 32 for the name, 18 more and 9 kind values make 67.
  memcpy(words, p, sizeof words);
  auto as_float = [&](int w) {
    float f;
    memcpy(&f, &words[w], 4);
    return f;
  };
  // Pairs of word index and expected column: {57, 27} says that word 57 holds column 27.
  const int int_words[][2] = {{0, 1}, {1, 3}, {2, 2}, {3, 4}, {40, 10}, {41, 11},
                              {42, 12}, {43, 13}, {57, 27}};
  for (const auto& iw : int_words) EXPECT_EQ(words[iw[0]], iw[1]) << "word " << iw[0];
  const int float_words[][2] = {{4, 5},   {5, 6},   {6, 7},   {7, 8},   {44, 14}, {45, 15},
                                {46, 18}, {47, 19}, {48, 20}, {49, 21}, {50, 22}, {51, 23},
                                {52, 24}, {53, 25}, {54, 16}, {55, 17}, {56, 26}};
  for (const auto& fw : float_words)
    EXPECT_FLOAT_EQ(as_float(fw[0]), static_cast<float>(fw[1])) << "word " << fw[0];
  // Words 58 to 66 hold 101 to 109. The last is approach_factor, as the named check below
  // confirms.
  for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(as_float(58 + k), 101.0f + k) << "kind value " << k;
  EXPECT_FLOAT_EQ(p->approach_factor, 109.0f);
  EXPECT_FLOAT_EQ(p->view_range, 17.0f);
}

TEST_F(EnemyParamTest, AccessorsFollowTheCurrentStageAndTheBonusPhase) {
  WriteStage(root_, "alpha",
             PlainStage(PlacementRow(7, 0, 5, 0, 0, "a") + PlacementRow(8, 2, 5, 0, 0, "a") +
                            PlacementRow(9, 2, 5, 0, 0, "a"),
                        0));
  StageDataInit();
  EXPECT_EQ(StageEnemyCount(), 3u);
  EXPECT_EQ(StageEnemyFindById(8), StageEnemyRow(1));
  EXPECT_EQ(StageEnemyFindById(99), nullptr);
  EXPECT_EQ(StageEnemyRow(3), nullptr);
  // The active count matters only in phase 19: with 3 rows and 1 active, StageEnemyCount gives 3
  // in phase 0 and 1 in phase 19, while StageEnemyRows stays at 3.
  SetStageEnemyActiveCount(1);
  EXPECT_EQ(StageEnemyCount(), 3u);
  g_phase = 19;
  EXPECT_EQ(StageEnemyCount(), 1u);
  EXPECT_EQ(StageEnemyRows(), 3u);
  // Stage 11 is not in the stage list, so lists come back null and counts 0.
  g_stage_id = 11;
  EXPECT_EQ(StageEnemyList(), nullptr);
  EXPECT_EQ(StageEnemyCount(), 0u);
  EXPECT_EQ(StageObjCount(), 0u);
  EXPECT_EQ(StageObjList(), nullptr);
}

TEST_F(EnemyParamTest, EmptyPlacementListAndMissingKindFile) {
  WriteStage(root_, "alpha", PlainStage("", 0));
  StageDataInit();
  EXPECT_EQ(StageEnemyRows(), 0u);
  EXPECT_EQ(StageEnemyList()->rows, nullptr);
  EXPECT_EQ(ScriptErrorText(), nullptr);

  // A kind file that does not run leaves the kind values at zero.
  remove(root_.Path("lua/kind_param/Velociraptor.lua").c_str());
  // The placement itself must still load; only the values from the kind file are lost, and the
  // error names the full path.
  WriteStage(root_, "alpha", PlainStage(PlacementRow(1, 0, 5, 0, 0, "a"), 0));
  StageDataInit();
  ASSERT_EQ(StageEnemyRows(), 1u);
  EXPECT_FLOAT_EQ(StageEnemyRow(0)->walk_speed, 0.0f);
  EXPECT_EQ(std::string(ScriptErrorText()),
            "Load Error : " + root_.dir() + "lua/kind_param/Velociraptor.lua");
}

// Seven placements name six different scripts. The loaded count is 6 although some cannot be read,
// so it counts names tried, not scripts found.
TEST_F(EnemyParamTest, ScriptsLoadOncePerNameAndUnknownNamesAreNotFound) {
  WriteStage(root_, "alpha",
             PlainStage(PlacementRow(1, 0, 5, 0, 0, "ai_raptor") +
                            PlacementRow(2, 0, 5, 0, 0, "ai_raptor") +
                            PlacementRow(3, 0, 3, 0, 0, "ai_ptera") +
                            PlacementRow(4, 0, 3, 0, 0, "ai_gone") +
                            PlacementRow(5, 0, 3, 0, 0, "ai_empty") +
                            PlacementRow(6, 0, 3, 0, 0, "ai_short") +
                            PlacementRow(7, 0, 3, 0, 0, std::string(120, 'x').c_str()),
                        0));
  const char raptor[] = "function think() end\n";
  root_.Write("lua/enemy_AI/ai_raptor.lua", raptor);
  root_.Write("lua/enemy_AI/ai_ptera.lua", "function think() fly() end\n");
  root_.Write("lua/enemy_AI/ai_empty.lua", "");
  root_.Write(std::string("lua/enemy_AI/") + std::string(120, 'x') + ".lua", "x = 1\n");
  // A file whose size promises more than a read delivers (a short read).
  const char* sys_file = "/sys/devices/system/cpu/online";
  // Files in sysfs report a fixed size larger than their content. Where the file or the link is
  // not available, ai_short is simply missing and its check is skipped, but the name still counts.
  bool short_read = access(sys_file, R_OK) == 0 &&
                    symlink(sys_file, root_.Path("lua/enemy_AI/ai_short.lua").c_str()) == 0;
  StageDataInit();
  EnemyScriptLoad("alpha");
  EXPECT_STREQ(EnemyScriptStageName(), "alpha");
  EXPECT_EQ(EnemyScriptLoadedCount(), 6u);

  LuaChunk a = {"ai_raptor", nullptr, 0};
  LuaChunk b = {"ai_raptor", nullptr, 0};
  EnemyScriptFind(&a);
  EnemyScriptFind(&b);
  ASSERT_NE(a.buffer, nullptr);
  // Equal pointers show that both lookups share one loaded buffer.
  EXPECT_EQ(a.buffer, b.buffer);
  // The size is that of the text, without the terminating zero that sizeof includes.
  EXPECT_EQ(a.size, sizeof raptor - 1);
  EXPECT_EQ(std::string(a.buffer, a.size), raptor);

  struct Case {
    const char* name;
    bool found;
  } cases[] = {
      {"ai_ptera", true}, {"ai_gone", false},  {"ai_empty", false},
      {"unknown", false}, {"ai_raptor.lua", false},
  };
  for (const Case& c : cases) {
    // Starts with a stale buffer and size to show that a miss resets both. Names are matched
    // without the extension, so ai_raptor.lua is not found.
    LuaChunk chunk = {c.name, "stale", 5};
    EnemyScriptFind(&chunk);
    EXPECT_EQ(chunk.buffer != nullptr, c.found) << c.name;
    EXPECT_EQ(chunk.size != 0, c.found) << c.name;
  }
  if (short_read) {
    LuaChunk chunk = {"ai_short", nullptr, 0};
    EnemyScriptFind(&chunk);
    EXPECT_EQ(chunk.buffer, nullptr);
    EXPECT_EQ(chunk.size, 0u);
  }
  // A 120-character name still fits its path below this root.
  LuaChunk long_name = {nullptr, nullptr, 0};
  std::string name(120, 'x');
  long_name.name = name.c_str();
  EnemyScriptFind(&long_name);
  EXPECT_NE(long_name.buffer, nullptr);

  // The enemy start runs a found chunk in its own state.
  lua_State* L = nullptr;
  ASSERT_EQ(LuaStateOpen(&L), 0);
  // Runs the chunk in a state opened beforehand, and before the scripts are released.
  EXPECT_EQ(LuaRunBufferIn(&L, &a), 0);
  LuaStateClose(&L);

  EnemyScriptRelease();
  EXPECT_STREQ(EnemyScriptStageName(), "");
  LuaChunk after = {"ai_raptor", nullptr, 0};
  EnemyScriptFind(&after);
  EXPECT_EQ(after.buffer, nullptr);
}

// A script that cannot be read is named with the reason; a named pipe is
// never opened, so nothing waits for a writer.
TEST_F(EnemyParamTest, AScriptThatCannotBeReadIsNamedWithTheReason) {
  WriteStage(root_, "alpha",
             PlainStage(PlacementRow(1, 0, 5, 0, 0, "ai_pipe") + PlacementRow(2, 0, 5, 0, 0, "ai_folder") +
                            PlacementRow(3, 0, 5, 0, 0, "ai_gone") + PlacementRow(4, 0, 5, 0, 0, "ai_empty"),
                        0));
  root_.Write("lua/enemy_AI/ai_empty.lua", "");
  ASSERT_EQ(mkfifo(root_.Path("lua/enemy_AI/ai_pipe.lua").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(root_.Path("lua/enemy_AI/ai_folder.lua").c_str(), 0755), 0);
  StageDataInit();
  // Captures only the script load, so that output of StageDataInit stays out of the comparison.
  testing::internal::CaptureStdout();
  EnemyScriptLoad("alpha");
  const std::string log = testing::internal::GetCapturedStdout();
  // Compared as a whole: one line for each script, in the order of the placements, and nothing
  // else.
  EXPECT_EQ(log,
            "EnemyScriptLoad: cannot read lua/enemy_AI/ai_pipe.lua: a FIFO, not a regular file\n"
            "EnemyScriptLoad: cannot read lua/enemy_AI/ai_folder.lua: a folder, not a regular file\n"
            "EnemyScriptLoad: cannot read lua/enemy_AI/ai_gone.lua: missing\n"
            "EnemyScriptLoad: cannot read lua/enemy_AI/ai_empty.lua: empty\n");
  EnemyScriptRelease();
}

}  // namespace
