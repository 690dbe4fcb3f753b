/*
 * Covers two layers: loading data files from the root into memory, and running Lua files or text
 * buffers in a state. The runner functions take the address of the state handle, and a failed run
 * closes the state and sets the handle to null. The first failure is also kept as an error text
 * and code until it is cleared, so tests with several failures clear it between them. Log lines go
 * to stdout and are captured where their wording matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "framework/datafile.h"
#include "framework/lua_file.h"
#include "framework/lua_runner.h"
#include "tests/data/data_test_util.h"

namespace {

class DataFileTest : public ::testing::Test {
 protected:
  TempDataRoot root_;
};

TEST_F(DataFileTest, LoadsWholeFilesAndTreatsEmptyOrMissingAlike) {
  // The length is given because the text has a zero byte in the middle; without it the string
  // would end after "abc".
  root_.Write("a/full.bin", std::string("abc\0def", 7));
  root_.Write("a/empty.bin", "");

  uint32_t size = 99;
  char* data = static_cast<char*>(DataFileLoad("a/full.bin", &size));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(std::string(data, size), std::string("abc\0def", 7));
  // The loaded buffer belongs to the caller, who frees it with MemFree.
  MemFree(data);
  EXPECT_EQ(DataFileSize("a/full.bin"), 7);

  // A leading slash still reads below the root (the path holds "//").
  data = static_cast<char*>(DataFileLoad("/a/full.bin"));
  ASSERT_NE(data, nullptr);
  MemFree(data);

  struct Case {
    // The last path, "a", is the folder that holds the test files.
    const char* path;
  } missing[] = {{"a/empty.bin"}, {"a/none.bin"}, {"a"}};
  for (const Case& c : missing) {
    // Starts at a wrong value, so a load that fails must write 0 itself.
    size = 99;
    EXPECT_EQ(DataFileLoad(c.path, &size), nullptr) << c.path;
    EXPECT_EQ(size, 0u) << c.path;
  }
  // 0 stands for an empty file as well as for a missing one; the size alone cannot tell them
  // apart.
  EXPECT_EQ(DataFileSize("a/none.bin"), 0);
  EXPECT_EQ(DataFileSize("a/empty.bin"), 0);
}

TEST_F(DataFileTest, PathThatDoesNotFitIsMissing) {
  // A 300-character name gives the same null and 0 as a missing file, so a caller needs no
  // separate check for length.
  std::string name(300, 'n');
  EXPECT_EQ(DataFileLoad(name.c_str()), nullptr);
  EXPECT_EQ(DataFileSize(name.c_str()), 0);
}

TEST(DataFileSystem, ArchiveStaysOff) {
  DataFileSystemInit();
  DataArchiveMount();
  // Mounting is called and the switch still reads 0.
  EXPECT_EQ(DataArchiveSwitch(), 0);
  DataFileSystemEnd();
}

class LuaRunnerTest : public ::testing::Test {
 protected:
  // The error record outlives a test and keeps the first entry, so an old one would hide what this
  // test causes.
  void SetUp() override { ScriptErrorClearForTest(); }
  void TearDown() override { ScriptErrorClearForTest(); }
  TempDataRoot root_;
};

TEST_F(LuaRunnerTest, RunsFilesAndKeepsGlobalsAcrossFiles) {
  root_.Write("one.lua", "a = 1\n");
  // Can only be computed if a from one.lua is still set, which shows that both files ran in one
  // state.
  root_.Write("two.lua", "b = a + 1\n");
  lua_State* L = nullptr;
  ASSERT_EQ(LuaRunFile(&L, root_.Path("one.lua").c_str()), 0);
  ASSERT_EQ(LuaRunFileIn(&L, root_.Path("two.lua").c_str()), 0);
  lua_getglobal(L, "b");
  EXPECT_EQ(lua_tonumber(L, -1), 2);
  EXPECT_EQ(LuaStateClose(&L), 0);
  EXPECT_EQ(L, nullptr);
  // Closing has set the handle to null, so a second close is harmless and cleanup code may call it
  // freely.
  EXPECT_EQ(LuaStateClose(&L), 0);  // closed handle: nothing happens
  EXPECT_EQ(ScriptErrorText(), nullptr);
}

TEST_F(LuaRunnerTest, FailuresRecordTheFirstErrorOnlyAndCloseTheState) {
  root_.Write("syntax.lua", "a = = 1\n");
  // This file is never written.
  std::string missing = root_.Path("A.lua");
  std::string syntax = root_.Path("syntax.lua");

  lua_State* L = nullptr;
  EXPECT_EQ(LuaRunFile(&L, missing.c_str()), 1);
  EXPECT_EQ(L, nullptr);
  // The second failure is returned but not recorded: the text below still names A.lua, not
  // syntax.lua.
  EXPECT_EQ(LuaRunFile(&L, syntax.c_str()), 1);
  EXPECT_EQ(L, nullptr);
  ASSERT_NE(ScriptErrorText(), nullptr);
  EXPECT_EQ(std::string(ScriptErrorText()), "Load Error : " + missing);

  ScriptErrorClearForTest();
  EXPECT_EQ(ScriptErrorText(), nullptr);
  EXPECT_EQ(LuaRunFile(&L, syntax.c_str()), 1);
  EXPECT_EQ(std::string(ScriptErrorText()), "Syntax Error : " + syntax);
  EXPECT_EQ(ScriptErrorCodeGet(), kScriptErrorSyntax);

  // The failing run in an existing state closes that state too.
  ASSERT_EQ(LuaStateOpen(&L), 0);
  // A caller must not use its old state after a failed run; the handle is null now and anything
  // loaded before is gone.
  EXPECT_EQ(LuaRunFileIn(&L, missing.c_str()), 1);
  EXPECT_EQ(L, nullptr);
}

TEST_F(LuaRunnerTest, RunTimeErrorInATopLevelIsRecordedNotFatal) {
  // error() with a text puts the script name and line in front, hence "boom.lua:2:" below.
  root_.Write("boom.lua", "x = 1\nerror('broken data')\n");
  lua_State* L = nullptr;
  EXPECT_EQ(LuaRunFile(&L, root_.Path("boom.lua").c_str()), 1);
  EXPECT_EQ(L, nullptr);
  ASSERT_NE(ScriptErrorText(), nullptr);
  std::string text = ScriptErrorText();
  EXPECT_EQ(ScriptErrorCodeGet(), kScriptErrorRun);
  EXPECT_NE(text.find("boom.lua:2:"), std::string::npos) << text;
  EXPECT_NE(text.find("broken data"), std::string::npos) << text;
}

TEST_F(LuaRunnerTest, LongTextsAreCutTo127Characters) {
  std::string path = root_.Path(std::string(200, 'p') + ".lua");
  lua_State* L = nullptr;
  EXPECT_EQ(LuaRunFile(&L, path.c_str()), 1);
  std::string text = ScriptErrorText();
  EXPECT_EQ(text.size(), 127u);
  // "Load Error : " takes 13 characters, which leaves 114 for the path.
  EXPECT_EQ(text, ("Load Error : " + path).substr(0, 127));
}

TEST_F(LuaRunnerTest, PathOf300CharactersIsAMissingFile) {
  // 5 characters of "/tmp/" and 295 letters make 300.
  std::string path = "/tmp/" + std::string(295, 'q');
  lua_State* L = nullptr;
  EXPECT_EQ(LuaRunFile(&L, path.c_str()), 1);
  EXPECT_EQ(L, nullptr);
  EXPECT_EQ(ScriptErrorCodeGet(), kScriptErrorFile);
  EXPECT_EQ(std::string(ScriptErrorText()), ("Load Error : " + path).substr(0, 127));

  // The same through a data path built from a long name.
  ScriptErrorClearForTest();
  std::string name(300, 'r');
  // The path is a printf-style pattern, filled in and placed below the data root.
  EXPECT_EQ(LuaRunDataFile(&L, 0, "lua/stage/%s/stage_param.lua", name.c_str()), 1);
  EXPECT_EQ(L, nullptr);
  // rfind with position 0 tests whether the text starts with the given string. The end is not
  // compared because long texts are cut.
  EXPECT_EQ(std::string(ScriptErrorText()).rfind("Load Error : " + root_.dir() + "lua/stage/rrr", 0),
            0u);
}

// A Lua data file is read through the data files' one opening: a FIFO (no
// writer ever comes), a folder or a file past the Lua files' limit is a load
// error at once, recorded as a missing file is, with the reason on the
// stack as Lua's own file load gives it.
TEST_F(LuaRunnerTest, WhatIsNoUsableLuaFileIsALoadErrorWithoutWaiting) {
  // Also creates the lua folder, which mkfifo and mkdir below need and do not make themselves.
  root_.Write("lua/huge.lua", "");
  // Stretches the file to one byte past the limit, 8388608 + 1 = 8388609, the first size that must
  // be refused.
  ASSERT_EQ(truncate(root_.Path("lua/huge.lua").c_str(), static_cast<off_t>(kLuaFileMaxBytes) + 1), 0);
  // Opening a FIFO for reading normally waits for a writer, so a plain open would hang the test
  // here.
  ASSERT_EQ(mkfifo(root_.Path("lua/pipe.lua").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(root_.Path("lua/folder.lua").c_str(), 0755), 0);
  struct Case {
    const char* what;
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"a FIFO", "lua/pipe.lua", "a FIFO, not a regular file"},
      {"a folder", "lua/folder.lua", "a folder, not a regular file"},
      {"past the Lua files' limit", "lua/huge.lua", "8388609 bytes, larger than the 8388608 its reader can use"},
      {"missing", "lua/none.lua", "missing"},
  };
  // A case goes through both entries: LuaRunFile, which logs and records the failure, and
  // LuaLoadDataFile, which returns Lua's own code and leaves the message on the stack.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptErrorClearForTest();
    const std::string path = root_.Path(c.name);
    lua_State* L = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(LuaRunFile(&L, path.c_str()), 1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(L, nullptr);
    EXPECT_EQ(log.rfind("LuaRun: cannot load " + path, 0), 0u) << log;
    EXPECT_EQ(ScriptErrorCodeGet(), kScriptErrorFile);
    // LuaRunFile left the handle null, so the direct load needs a new state.
    ASSERT_EQ(LuaStateOpen(&L), 0);
    EXPECT_EQ(LuaLoadDataFile(L, path.c_str()), LUA_ERRFILE);
    EXPECT_EQ(std::string(lua_tostring(L, -1)), "cannot open " + path + ": " + c.reason);
    LuaStateClose(&L);
  }
  // What loads is named and numbered as Lua's own file load does: "@path",
  // a first line "#..." left out but counted.
  root_.Write("lua/hash.lua", "#!/no/such/shell\nlocal x = 1\nerror('line three')\n");
  lua_State* L = nullptr;
  ASSERT_EQ(LuaStateOpen(&L), 0);
  // Loading just compiles the file; the error comes when lua_pcall runs it.
  ASSERT_EQ(LuaLoadDataFile(L, root_.Path("lua/hash.lua").c_str()), 0);
  EXPECT_NE(lua_pcall(L, 0, 0, 0), 0);
  EXPECT_EQ(std::string(lua_tostring(L, -1)), root_.Path("lua/hash.lua") + ":3: line three");
  LuaStateClose(&L);
}

TEST_F(LuaRunnerTest, ChunksRunInExistingStatesAndReportTheirName) {
  lua_State* L = nullptr;
  ASSERT_EQ(LuaStateOpen(&L), 0);
  const char ok[] = "function think() return 1 end";
  // sizeof counts the terminator, which is not part of the script, so it is taken off.
  LuaChunk chunk = {"ai_ok", ok, sizeof ok - 1};
  EXPECT_EQ(LuaRunBufferIn(&L, &chunk), 0);
  // Running the chunk defines think but does not call it.
  lua_getglobal(L, "think");
  EXPECT_TRUE(lua_isfunction(L, -1));
  LuaStateClose(&L);

  // No buffer: an empty chunk, which loads and defines nothing.
  LuaChunk empty = {"ai_missing", nullptr, 0};
  // A null buffer succeeds and gives an open state, so success does not mean that think exists.
  EXPECT_EQ(LuaRunBuffer(&L, &empty), 0);
  LuaStateClose(&L);

  const char bad[] = "function think( end";
  LuaChunk broken = {"ai_broken", bad, sizeof bad - 1};
  ASSERT_EQ(LuaStateOpen(&L), 0);
  EXPECT_EQ(LuaRunBufferIn(&L, &broken), 1);
  EXPECT_EQ(L, nullptr);
  // A buffer has no path, so its chunk name takes that place in the recorded text.
  EXPECT_STREQ(ScriptErrorText(), "Syntax Error : ai_broken");
}

// Error lines name the script file and the line, whatever the script raised
// (a table's own __tostring is not asked), and a file that does not load is
// named with the reason.
TEST_F(LuaRunnerTest, ErrorLinesNameTheFileTheLineAndTheReason) {
  struct Case {
    const char* what;
    const char* text;
    // Just the start is compared, since Lua may add more after it, as it does for the arithmetic
    // error. The looping __tostring would never return if it were asked.
    const char* says;  // after "<name>: "
  };
  const Case cases[] = {
      {"a text", "x = 1\nerror('oops')\n", "ai_t_rex.lua:2: oops"},
      {"a run-time error", "x = 1\nlocal y = nil + x\n", "ai_t_rex.lua:2: attempt to perform arithmetic"},
      {"a table", "x = 1\n\nerror({})\n", "ai_t_rex.lua:3: error object is a table value"},
      {"a table whose __tostring loops",
       "error(setmetatable({}, { __tostring = function() while true do end end }))\n",
       "ai_t_rex.lua:1: error object is a table value"},
      {"nil", "local function f()\n  error()\nend\nf()\n", "ai_t_rex.lua:2: error object is a nil value"},
      // Named where it comes out of the coroutine.
      {"a table from a coroutine", "coroutine.wrap(function()\n  error({})\nend)()\n",
       "ai_t_rex.lua:3: error object is a table value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptErrorClearForTest();
    lua_State* L = nullptr;
    ASSERT_EQ(LuaStateOpen(&L), 0);
    // The name is given without ".lua", yet the expected lines read "ai_t_rex.lua:2:". The runner
    // adds the ending for Lua's line prefix, while its own log prefix keeps the bare name.
    LuaChunk chunk = {"ai_t_rex", c.text, static_cast<uint32_t>(strlen(c.text))};
    testing::internal::CaptureStdout();
    EXPECT_EQ(LuaRunBufferIn(&L, &chunk), 1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(L, nullptr);
    EXPECT_EQ(log.rfind(std::string("LuaRun: run error in ai_t_rex: ") + c.says, 0), 0u) << log;
    ASSERT_NE(ScriptErrorText(), nullptr);
    // Run errors from a buffer are recorded with the prefix "AI Run Error : ".
    EXPECT_EQ(std::string(ScriptErrorText()).rfind(std::string("AI Run Error : ") + c.says, 0), 0u)
        << ScriptErrorText();
  }

  // A file that does not load: the reason after its path.
  ASSERT_EQ(mkdir(root_.Path("weapon_param.lua").c_str(), 0755), 0);
  const struct {
    const char* name;
    const char* reason;
  } files[] = {{"weapon_param.lua", "a folder, not a regular file"}, {"none.lua", "missing"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    ScriptErrorClearForTest();
    lua_State* L = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(LuaRunFile(&L, root_.Path(f.name).c_str()), 1);
    const std::string log = testing::internal::GetCapturedStdout();
    // The whole output is compared, so a second log line would fail the test.
    EXPECT_EQ(log, "LuaRun: cannot load " + root_.Path(f.name) + ": " + f.reason + "\n");
    // The reason appears in the log line but not in the recorded text.
    EXPECT_EQ(std::string(ScriptErrorText()), "Load Error : " + root_.Path(f.name));
  }
}

}  // namespace
