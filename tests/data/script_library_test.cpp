// The library of the data and AI scripts: what would end the program, run a
// command, write a file, load C code or read outside the data root is not
// there, and a call of it is a run-time error at its line; what the data
// uses is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "framework/datafile.h"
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

int AddBytes(lua_State*, const void* bytes, size_t size, void* out) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
  return 0;
}

// `text` compiled to Lua 5.1 bytecode.
std::string Precompiled(const char* text) {
  std::string bytes;
  lua_State* L = luaL_newstate();
  if (luaL_loadstring(L, text) == 0) lua_dump(L, AddBytes, &bytes);
  lua_close(L);
  return bytes;
}

// Lua's bytecode checker does not make hostile bytecode safe: no load takes a
// precompiled chunk, neither the scripts' nor the program's, and the chunk
// never runs.
TEST_F(ScriptLibraryTest, APrecompiledChunkIsRefusedByEveryLoad) {
  const std::string bytes = Precompiled("ran = 1");
  ASSERT_GT(bytes.size(), 4u);
  root_.Write("lua/bin.lua", bytes);
  root_.Write("lua/bin_after_line.lua", "#!/usr/bin/lua\n" + bytes);
  root_.Write("lua/source.lua", "#!/usr/bin/lua\nsource = 1\n");
  const std::string bin = root_.Path("lua/bin.lua"), after_line = root_.Path("lua/bin_after_line.lua");
  struct Case {
    const char* what;
    std::string call;  // sets `said` to the failure's message
    std::string says;
  };
  const Case cases[] = {
      {"loadstring", "local f, m = loadstring(string.dump(function() ran = 1 end)) said = m",
       "loadstring: precompiled chunk refused"},
      {"load", "local d = string.dump(function() ran = 1 end)\nlocal f, m = load(function() local p = d d = nil return p end) said = m",
       "load: precompiled chunk refused"},
      {"loadfile", "local f, m = loadfile('" + bin + "') said = m", bin + ": precompiled chunk refused"},
      {"loadfile after a first line of #", "local f, m = loadfile('" + after_line + "') said = m",
       after_line + ": precompiled chunk refused"},
      {"dofile", "local ok, m = pcall(dofile, '" + bin + "') said = m", bin + ": precompiled chunk refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lua_State* L = nullptr;
    root_.Write("lua/call.lua", c.call + "\nassert(loadfile('" + root_.Path("lua/source.lua") + "'))()\n");
    ASSERT_EQ(LuaRunDataFile(&L, 0, "lua/call.lua"), 0) << ScriptErrorText();
    lua_getglobal(L, "ran");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_getglobal(L, "said");
    EXPECT_EQ(std::string(lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : ""), c.says);
    // Source after a first line of "#" loads as ever.
    lua_getglobal(L, "source");
    EXPECT_EQ(lua_tonumber(L, -1), 1);
    LuaStateClose(&L);
  }

  // The program's own loads of a data file or an in-memory chunk: a syntax
  // error with one line naming the file.
  for (const std::string& path : {bin, after_line}) {
    SCOPED_TRACE(path);
    ScriptErrorClearForTest();
    lua_State* L = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(LuaRunFile(&L, path.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "LuaRun: " + path + ": precompiled chunk refused\n");
    EXPECT_EQ(L, nullptr);
    EXPECT_EQ(ScriptErrorCodeGet(), kScriptErrorSyntax);
  }
  ScriptErrorClearForTest();
  lua_State* L = nullptr;
  const LuaChunk chunk = {"ai_bin.lua", bytes.data(), static_cast<uint32_t>(bytes.size())};
  testing::internal::CaptureStdout();
  EXPECT_EQ(LuaRunBuffer(&L, &chunk), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "LuaRun: ai_bin.lua: precompiled chunk refused\n");
  EXPECT_EQ(L, nullptr);
  EXPECT_STREQ(ScriptErrorText(), "Syntax Error : ai_bin.lua");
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

// io.open hands the script the file its check opened: a FIFO put in the
// path's place right after that opening (by the seam, where a second
// opening by name would have come) is never opened, and nothing waits. The
// handle is the library's own: it reads, says its type and closes; a
// missing file answers as the library's open does.
std::string g_swapped_path;
void SwapInAFifo(const char* path) {
  if (g_swapped_path != path) return;
  const std::string fifo = g_swapped_path + ".fifo";
  if (mkfifo(fifo.c_str(), 0600) == 0) rename(fifo.c_str(), path);
}

TEST_F(ScriptLibraryTest, IoOpenReadsTheFileItsCheckOpened) {
  root_.Write("lua/notes.txt", "first line\nsecond line\n");
  g_swapped_path = root_.Path("lua/notes.txt");
  DataFileSetOpenedHook(SwapInAFifo);
  root_.Write("lua/reads.lua",
              "local root = ...\n"
              "local f = assert(io.open(root .. 'lua/notes.txt'))\n"
              "first = f:read('*l')\n"
              "rest = f:read('*a')\n"
              "kind = io.type(f)\n"
              "f:close()\n"
              "closed = io.type(f)\n"
              "local none, why = io.open(root .. 'lua/none.txt')\n"
              "missing = tostring(none) .. ' ' .. why\n");
  lua_State* L = nullptr;
  ASSERT_EQ(LuaStateOpen(&L), 0);
  ASSERT_EQ(luaL_loadfile(L, root_.Path("lua/reads.lua").c_str()), 0);
  lua_pushstring(L, root_.dir().c_str());
  const int result = lua_pcall(L, 1, 0, 0);
  DataFileSetOpenedHook(nullptr);
  ASSERT_EQ(result, 0) << lua_tostring(L, -1);
  struct stat st;
  ASSERT_EQ(stat(g_swapped_path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the seam swapped the path";
  const std::pair<const char*, std::string> expected[] = {
      {"first", "first line"},
      {"rest", "second line\n"},
      {"kind", "file"},
      {"closed", "closed file"},
      {"missing", "nil " + root_.Path("lua/none.txt") + ": No such file or directory"},
  };
  for (const auto& [name, text] : expected) {
    lua_getglobal(L, name);
    EXPECT_EQ(std::string(lua_tostring(L, -1) ? lua_tostring(L, -1) : "(none)"), text) << name;
    lua_pop(L, 1);
  }
  LuaStateClose(&L);
}

}  // namespace
