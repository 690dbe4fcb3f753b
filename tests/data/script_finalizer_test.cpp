// A __gc runs at every collection and at a state's close, outside every
// bound and with no hook: the only userdata a script reaches, the files
// io.open gives, keep their metatable out of its reach.
#include <gtest/gtest.h>

#include <string>

#include "framework/lua_runner.h"
#include "framework/param_reader.h"
#include "tests/data/data_test_util.h"

namespace {

TEST(ScriptFinalizer, AScriptCannotSetAFinalizerOnTheFilesItOpens) {
  ScriptErrorClearForTest();
  TempDataRoot root;
  root.Write("lua/x.lua", "text\n");
  root.Write("lua/try.lua",
             "local f = io.open(ROOT .. 'lua/x.lua')\n"
             "reached = 0\n"
             "local ways = { function() return getmetatable(f) end, function() return f.__index end,\n"
             "  function() return f.read and getmetatable(f.read) end }\n"
             "for _, way in ipairs(ways) do\n"
             "  local ok, mt = pcall(way)\n"
             "  if ok and type(mt) == 'table' then mt.__gc = function() reached = reached + 1 end end\n"
             "end\n"
             // The file still works as a file.
             "text = f:read('*a')\n"
             "kind = io.type(f)\n"
             "named = tostring(f):sub(1, 6)\n"
             "f:close()\n"
             "f = nil\n"
             "collectgarbage()\n");
  root.Write("lua/root.lua", "ROOT = '" + root.dir() + "'\n");
  lua_State* L = nullptr;
  ASSERT_EQ(LuaRunDataFile(&L, 0, "lua/root.lua"), 0);
  ASSERT_EQ(LuaRunDataFile(&L, 1, "lua/try.lua"), 0) << ScriptErrorText();
  char text[16] = "", kind[16] = "", named[16] = "";
  int32_t reached = -1;
  EXPECT_EQ(LuaReadGlobalInt32(L, &reached, "reached"), 1);
  EXPECT_EQ(reached, 0);
  LuaReadGlobalString(L, text, sizeof text, "text");
  LuaReadGlobalString(L, kind, sizeof kind, "kind");
  LuaReadGlobalString(L, named, sizeof named, "named");
  EXPECT_STREQ(text, "text\n");
  EXPECT_STREQ(kind, "file");
  EXPECT_STREQ(named, "file (");
  LuaStateClose(&L);
  EXPECT_EQ(ScriptErrorText(), nullptr);
}

}  // namespace
