// The checking allocator of the Lua states: a clean state gives every block
// back; a write before a block, past it, or into it after its free ends the
// program with a line that says which; so does a C function that pushes past
// its stack without asking for room; and a state closed by one of its own C
// functions stays whole until its call returns.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/lua_guard.h"
#include "framework/lua_runner.h"

namespace {

class LuaGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    was_on_ = LuaGuardEnabled();
    LuaGuardSetEnabled(true);
    ScriptErrorClearForTest();
  }
  void TearDown() override {
    LuaGuardFlushFreed();
    LuaGuardSetEnabled(was_on_);
    ScriptErrorClearForTest();
  }
  static lua_State* Open() {
    lua_State* L = nullptr;
    EXPECT_EQ(LuaStateOpen(&L), 0);
    EXPECT_TRUE(LuaGuardOwns(L));
    return L;
  }
  static void Run(lua_State* L, const char* text) {
    ASSERT_EQ(luaL_dostring(L, text), 0) << lua_tostring(L, -1);
  }
  bool was_on_ = false;
};

TEST_F(LuaGuardTest, AStateThatKeepsToItsBlocksRunsChecksCleanAndGivesThemAllBack) {
  lua_State* L = Open();
  Run(L,
      "local t = {}\n"
      "for i = 1, 2000 do t[i] = string.rep('x', i % 97) .. i end\n"
      "for i = 1, 2000, 2 do t[i] = nil end\n"
      "collectgarbage('collect')\n"
      "local function deep(n) if n == 0 then return 0 end return 1 + deep(n - 1) end\n"
      "depth = deep(150)\n");
  LuaGuardReport report;
  ASSERT_TRUE(LuaGuardCheck(L, &report));
  EXPECT_EQ(report.broken, 0u) << report.first;
  EXPECT_GT(report.live_blocks, 100u);
  lua_getglobal(L, "depth");
  EXPECT_EQ(lua_tonumber(L, -1), 150);
  lua_pop(L, 1);
  // Closing checks the blocks and that Lua gave every one back.
  LuaStateClose(&L);
  EXPECT_EQ(L, nullptr);
  LuaGuardFlushFreed();

  // Switched off, states are Lua's own and the check says so.
  LuaGuardSetEnabled(false);
  ASSERT_EQ(LuaStateOpen(&L), 0);
  EXPECT_FALSE(LuaGuardOwns(L));
  EXPECT_FALSE(LuaGuardCheck(L, &report));
  LuaStateClose(&L);
}

// The environment decides at the first state of a run, in either build.
TEST(LuaGuardSwitch, TheEnvironmentTurnsTheGuardOnOrOffForTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* value;
    int exit_code;  // 1 guarded, 2 not
  } cases[] = {{"1", 1}, {"yes", 1}, {"0", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EXIT(
        {
          setenv("DINO_LUA_GUARD", c.value, 1);
          lua_State* L = nullptr;
          LuaStateOpen(&L);
          const bool guarded = LuaGuardOwns(L);
          LuaStateClose(&L);
          exit(guarded ? 1 : 2);
        },
        testing::ExitedWithCode(c.exit_code), "");
  }
}

// One block of 40 bytes from the state's allocator, spoilt by `spoil`, then
// handed back (or the state closed, or the held blocks flushed).
struct SpoilCase {
  const char* name;
  void (*spoil)(unsigned char* block);
  bool free_first;   // the block is freed before it is spoilt
  bool close_state;  // the state is closed with the block still held
  const char* says;
};
const SpoilCase kSpoilCases[] = {
    {"one byte past the end", [](unsigned char* b) { b[40] = 0; }, false, false,
     "LuaGuard: free: block .* of 40 bytes was written past its end \\(byte 0 after it\\)"},
    {"the last canary byte", [](unsigned char* b) { b[55] ^= 1; }, false, false, "written past its end \\(byte 15"},
    {"one byte before the start", [](unsigned char* b) { b[-1] = 0; }, false, false,
     "LuaGuard: free: block .* was written before its start \\(byte -1\\)"},
    {"the size in the header", [](unsigned char* b) { b[-40] ^= 8; }, false, false,
     "given back as 40 bytes holds 32"},
    {"past the end, found when the state closes", [](unsigned char* b) { b[41] = 7; }, false, true,
     "LuaGuard: close: block .* written past its end \\(byte 1 after it\\)"},
    {"a write after its free", [](unsigned char* b) { b[8] = 0; }, true, false,
     "LuaGuard: a freed block of 40 bytes at .* was written after its free \\(byte 8: 0x00\\)"},
};

TEST_F(LuaGuardTest, ABlockWrittenOutsideItsBytesOrAfterItsFreeEndsTheProgramSayingWhich) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const SpoilCase& c : kSpoilCases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          lua_State* L = Open();
          void* ud = nullptr;
          lua_Alloc alloc = lua_getallocf(L, &ud);
          unsigned char* block = static_cast<unsigned char*>(alloc(ud, nullptr, 0, 40));
          memset(block, 1, 40);
          if (c.free_first) alloc(ud, block, 40, 0);
          c.spoil(block);
          if (c.free_first) LuaGuardFlushFreed();
          if (c.close_state) LuaStateClose(&L);
          alloc(ud, block, 40, 0);
        },
        c.says);
  }
}

// Pushes without lua_checkstack until the guard sees the stack's block
// broken (which must come at the first value past it), then returns.
int PushPastTheStack(lua_State* L) {
  LuaGuardReport report;
  for (int i = 0; i < 400; ++i) {
    lua_pushnumber(L, i);
    LuaGuardCheck(L, &report);
    if (report.broken != 0) {
      fprintf(stderr, "pushed %d: %s\n", i + 1, report.first);
      break;
    }
  }
  lua_settop(L, 0);
  return 0;
}

TEST_F(LuaGuardTest, ACFunctionPushingPastItsStackIsCaughtAtTheFirstValuePastTheBlock) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        lua_State* L = Open();
        lua_register(L, "push_past", PushPastTheStack);
        luaL_dostring(L, "push_past()");
        LuaStateClose(&L);
      },
      "pushed [0-9]+: block .* was written past its end \\(byte 0 after it\\).*LuaGuard: ");
  // With room asked for first, the same pushes are fine.
  lua_State* L = Open();
  lua_register(L, "push_with_room", [](lua_State* S) {
    EXPECT_TRUE(lua_checkstack(S, 400));
    for (int i = 0; i < 400; ++i) lua_pushnumber(S, i);
    return 0;
  });
  Run(L, "push_with_room()");
  LuaGuardReport report;
  ASSERT_TRUE(LuaGuardCheck(L, &report));
  EXPECT_EQ(report.broken, 0u) << report.first;
  LuaStateClose(&L);
}

// A C function deleting the object whose handle owns its state, as an enemy
// deleted by its own script does; the script goes on after it.
lua_State* g_owned;
int DeleteOwner(lua_State*) {
  LuaStateClose(&g_owned);
  return 0;
}

TEST_F(LuaGuardTest, AStateClosedByItsOwnCFunctionClosesWhenTheCallReturns) {
  const char* kThink =
      "function think()\n"
      "  delete_owner()\n"
      "  local t = {}\n"
      "  for i = 1, 200 do t[i] = { i, tostring(i) } end\n"
      "  done = #t\n"
      "end\n"
      "function think_failing() delete_owner() error('after the delete') end\n";
  struct Case {
    const char* function;
    int code;
    const char* message;
  } cases[] = {{"think", 0, ""}, {"think_failing", LUA_ERRRUN, "after the delete"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    g_owned = Open();
    lua_State* L = g_owned;
    lua_register(L, "delete_owner", DeleteOwner);
    Run(L, kThink);
    lua_getglobal(L, c.function);
    char message[128] = "unset";
    bool closed = false;
    EXPECT_EQ(LuaCallProtected(L, message, sizeof message, &closed), c.code);
    EXPECT_TRUE(closed);
    EXPECT_EQ(g_owned, nullptr);
    EXPECT_NE(std::string(message).find(c.message), std::string::npos) << message;
    // Nothing wrote into the state's blocks after they were freed.
    LuaGuardFlushFreed();
  }

  // Nested calls of one state: the close waits for the outermost.
  g_owned = Open();
  lua_State* L = g_owned;
  lua_register(L, "delete_owner", DeleteOwner);
  lua_register(L, "nested", [](lua_State* S) {
    lua_getglobal(S, "inner");
    bool closed = true;
    EXPECT_EQ(LuaCallProtected(S, nullptr, 0, &closed), 0);
    EXPECT_FALSE(closed);
    return 0;
  });
  Run(L, "function inner() delete_owner() end\nfunction outer() nested() after = 1 end\n");
  lua_getglobal(L, "outer");
  bool closed = false;
  EXPECT_EQ(LuaCallProtected(L, nullptr, 0, &closed), 0);
  EXPECT_TRUE(closed);
  LuaGuardFlushFreed();
}

}  // namespace
