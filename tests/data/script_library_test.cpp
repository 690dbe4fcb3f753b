// The library of the data and AI scripts: what would end the program, run a
// command, write a file, load C code or read outside the data root is not
// there, and a call of it is a run-time error at its line; what the data
// uses is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "framework/lua_runner.h"
#include "tests/data/data_test_util.h"

namespace {

class ScriptLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ScriptErrorClearForTest(); }
  void TearDown() override { ScriptErrorClearForTest(); }
  TempDataRoot root_;
};

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TEST_F(ScriptLibraryTest, ACallOutsideTheScriptsLibraryIsARunTimeErrorAtItsLine) {
  const std::string root = root_.dir();
  root_.Write("lua/keep.lua", "kept = 1\n");
  const std::string made = root + "lua/made.txt";
  // Opened the library's own way, a FIFO waits for a writer for good.
  const std::string pipe = root + "lua/pipe.lua";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::string call;  // line 2 of the file
    std::string says;
  };
  const Case cases[] = {
      {"os.exit", "os.exit(7)", "attempt to call field 'exit'"},
      {"os.execute", "os.execute('touch " + made + "')", "attempt to call field 'execute'"},
      {"os.remove", "os.remove('" + root + "lua/keep.lua')", "attempt to call field 'remove'"},
      {"os.rename", "os.rename('" + root + "lua/keep.lua', '" + made + "')", "attempt to call field 'rename'"},
      {"os.tmpname", "os.tmpname()", "attempt to call field 'tmpname'"},
      {"io.popen", "io.popen('touch " + made + "')", "attempt to call field 'popen'"},
      {"io.open for writing", "io.open('" + made + "', 'w')", "files open for reading below the data root only"},
      {"io.open for appending", "io.open('" + root + "lua/keep.lua', 'a+')", "files open for reading below"},
      {"io.open outside the root", "io.open('/dev/null')", "files open for reading below"},
      {"io.lines", "io.lines('" + root + "lua/keep.lua')", "attempt to call field 'lines'"},
      {"io.read", "io.read()", "attempt to call field 'read'"},
      {"io.stdout", "io.stdout:close()", "attempt to index field 'stdout'"},
      {"package.loadlib", "package.loadlib('libc.so.6', 'exit')", "attempt to index global 'package'"},
      {"require", "require('os')", "attempt to call global 'require'"},
      {"dofile outside the root", "dofile('/dev/null')", "dofile: /dev/null is not below the data root"},
      {"dofile through ..", "dofile('" + root + "lua/../lua/keep.lua')", "is not below the data root"},
      {"dofile of standard input", "dofile()", "dofile: standard input is not below the data root"},
      {"loadfile outside the root", "loadfile('/dev/null')", "loadfile: /dev/null is not below the data root"},
      {"io.open of a FIFO", "io.open('" + pipe + "')", "io.open: " + pipe + ": a FIFO, not a regular file"},
      {"dofile of a FIFO", "dofile('" + pipe + "')", "dofile: " + pipe + ": a FIFO, not a regular file"},
      {"loadfile of a FIFO", "loadfile('" + pipe + "')", "loadfile: " + pipe + ": a FIFO, not a regular file"},
      {"debug.sethook", "debug.sethook()", "attempt to index global 'debug'"},
      {"newproxy", "newproxy(true)", "attempt to call global 'newproxy'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptErrorClearForTest();
    root_.Write("lua/call.lua", "x = 1\n" + c.call + "\n");
    lua_State* L = nullptr;
    testing::internal::CaptureStdout();
    const int result = LuaRunDataFile(&L, 0, "lua/call.lua");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(L, nullptr);
    EXPECT_NE(log.find("call.lua:2: "), std::string::npos) << log;
    EXPECT_NE(log.find(c.says), std::string::npos) << log;
    EXPECT_EQ(ScriptErrorCodeGet(), kScriptErrorRun);
    EXPECT_FALSE(Exists(made));
    EXPECT_TRUE(Exists(root + "lua/keep.lua"));
    LuaStateClose(&L);
  }
}

// The AI scripts read a shared file with dofile below the data root; the
// rest of what stays answers as ever.
TEST_F(ScriptLibraryTest, WhatTheScriptsUseStays) {
  root_.Write("lua/keep.lua", "kept = (kept or 0) + 1\n");
  root_.Write("lua/uses.lua",
              "local root = ...\n"
              "dofile(root .. 'lua/keep.lua')\n"
              "assert(loadfile(root .. 'lua/keep.lua'))()\n"
              "local f = assert(io.open(root .. 'lua/keep.lua'))\n"
              "text = f:read('*a')\n"
              "f:close()\n"
              "assert(os.time() > 0 and os.clock() >= 0 and os.date('%Y') and os.difftime(2, 1) == 1)\n"
              "assert(math.floor(math.sqrt(16)) == 4 and math.abs(-2) == 2 and math.min(3, 1) == 1)\n"
              "local t = { 3, 1, 2 }\n"
              "table.sort(t)\n"
              "assert(table.concat(t, ',') == '1,2,3' and select('#', unpack(t)) == 3)\n"
              "assert(pcall(error, 'x') == false and loadstring('return 5')() == 5)\n"
              "assert(coroutine.wrap(function() coroutine.yield(4) end)() == 4)\n"
              "assert(tostring(12) == '12' and tonumber('7') == 7 and type(io.write) == 'function')\n"
              "done = 1\n");
  lua_State* L = nullptr;
  ASSERT_EQ(LuaStateOpen(&L), 0);
  ASSERT_EQ(luaL_loadfile(L, root_.Path("lua/uses.lua").c_str()), 0);
  lua_pushstring(L, root_.dir().c_str());
  ASSERT_EQ(lua_pcall(L, 1, 0, 0), 0) << lua_tostring(L, -1);
  for (const char* name : {"kept", "done"}) {
    lua_getglobal(L, name);
    EXPECT_EQ(lua_tonumber(L, -1), std::string(name) == "kept" ? 2 : 1) << name;
    lua_pop(L, 1);
  }
  lua_getglobal(L, "text");
  EXPECT_STREQ(lua_tostring(L, -1), "kept = (kept or 0) + 1\n");
  LuaStateClose(&L);
  EXPECT_EQ(ScriptErrorText(), nullptr);
}

}  // namespace
