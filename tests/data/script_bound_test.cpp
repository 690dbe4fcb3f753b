// Scripts that never return: every protected call is bounded in
// instructions and time and every state in memory, a data file that loops or
// hogs is stopped with one line naming it and counts as a file that did not
// load, the string functions refuse work that would not end, and the bound
// leaves the real data far below it.
#include <dirent.h>
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/lua_budget.h"
#include "framework/lua_guard.h"
#include "framework/lua_library.h"
#include "framework/lua_runner.h"
#include "framework/stage_table.h"
#include "tests/data/data_test_util.h"

namespace {

class ScriptBoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptErrorClearForTest();
    guard_was_on_ = LuaGuardEnabled();
  }
  void TearDown() override {
    ScriptErrorClearForTest();
    LuaBoundSetClock(nullptr);
    LuaGuardSetEnabled(guard_was_on_);
    LuaGuardFlushFreed();
  }
  struct Ran {
    int result;
    std::string log;
  };
  // Runs text as lua/loop.lua in a new state; a failure must have closed
  // it. The state of a run that went well goes to *kept when asked for.
  Ran RunLoop(const std::string& text, lua_State** kept = nullptr) {
    root_.Write("lua/loop.lua", text);
    lua_State* L = nullptr;
    testing::internal::CaptureStdout();
    const int result = LuaRunDataFile(&L, 0, "lua/loop.lua");
    Ran ran = {result, testing::internal::GetCapturedStdout()};
    if (result != 0) {
      EXPECT_EQ(L, nullptr);
    }
    if (kept != nullptr) *kept = L;
    else LuaStateClose(&L);
    return ran;
  }
  TempDataRoot root_;
  bool guard_was_on_ = false;
};

// A script stopped by a bound, and the line it is stopped at.
struct StopCase {
  const char* what;
  const char* text;
  int line;
};

// Every look at the clock finds the call past its time.
long long g_fake_micros = 0;
long long ClockPastTheBound() { return g_fake_micros += kLuaCallTimeLimitMicros + 1; }
// The memory tests' clock: it stands still, so the time bound never comes
// first, however slow the machine or its allocator (collecting a state near
// 64 MB in the checking allocator on a loaded machine takes more than the
// second a call may run).
long long ClockThatStandsStill() { return 0; }

int g_lines = 0;
void CountLine(lua_State*, lua_Debug* ar) {
  if (ar->event == LUA_HOOKLINE) ++g_lines;
}
long g_instructions = 0;
void CountInstruction(lua_State*, lua_Debug*) { ++g_instructions; }

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(ScriptBoundTest, DataFilesThatNeverEndAreStoppedWithOneLineAndCountAsNotLoaded) {
  struct Case {
    const char* what;
    const char* text;
    int line;      // where the stop finds the script
    int in_state;  // 1: run in the state of the file before
  };
  const Case cases[] = {
      {"an empty loop", "while true do end\n", 1, 0},
      {"a loop after good rows", "a = 1\nb = { 1, 2, 3 }\nwhile a do a = a + 1 end\n", 3, 1},
      {"repeat until false", "repeat local x = 1 until false\n", 1, 0},
      {"a numeric for to 1e300", "for i = 1, 1e300 do end\n", 1, 1},
      {"a function the file calls", "function spin()\n  while true do end\nend\nspin()\n", 2, 0},
      {"an endless tail call", "local function f() return f() end\nf()\n", 1, 1},
      {"a pcall that catches the stop", "while true do\n  pcall(function() while true do end end)\nend\n", 2, 0},
      {"a loop in a coroutine", "local co = coroutine.wrap(function() while true do end end)\nco()\n", 1, 1},
  };
  root_.Write("lua/common_lua/common_def.lua", "END_OF_LIST = -1\n");
  root_.Write("lua/next.lua", "after = END_OF_LIST\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptErrorClearForTest();
    root_.Write("lua/loop.lua", c.text);
    const std::string path = root_.Path("lua/loop.lua");
    lua_State* L = nullptr;
    if (c.in_state != 0) {
      ASSERT_EQ(LuaRunDataFile(&L, 0, "lua/common_lua/common_def.lua"), 0);
    }
    testing::internal::CaptureStdout();
    const int result = LuaRunDataFile(&L, c.in_state, "lua/loop.lua");
    const std::string log = testing::internal::GetCapturedStdout();
    // As for a file that does not load: 1, and the state is gone.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(L, nullptr);
    EXPECT_EQ(Lines(log), 1u) << log;
    EXPECT_EQ(log.rfind("LuaRun: ", 0), 0u) << log;
    EXPECT_NE(log.find(path), std::string::npos) << log;
    EXPECT_NE(log.find("loop.lua:" + std::to_string(c.line) + ": ran past"), std::string::npos) << log;
    ASSERT_NE(ScriptErrorText(), nullptr);
    EXPECT_EQ(ScriptErrorCodeGet(), kScriptErrorRun);
    EXPECT_NE(std::string(ScriptErrorText()).find("loop.lua"), std::string::npos) << ScriptErrorText();
    LuaStateClose(&L);
    // The run goes on: the next file loads and runs as ever.
    ASSERT_EQ(LuaRunDataFile(&L, 0, "lua/common_lua/common_def.lua"), 0);
    ASSERT_EQ(LuaRunDataFile(&L, 1, "lua/next.lua"), 0);
    lua_getglobal(L, "after");
    EXPECT_EQ(lua_tonumber(L, -1), -1);
    LuaStateClose(&L);
  }
}

// Loops of few instructions around long library calls would take hours to
// reach the instruction bound: the time bound stops them at their line.
TEST_F(ScriptBoundTest, LoopsOfLongLibraryCallsAreStoppedByTheTimeBoundAtTheirLine) {
  const StopCase cases[] = {
      // One string, made anew each time (equal strings are one in Lua).
      {"a string made again and again", "local t = {}\nwhile true do t[#t + 1] = string.rep('x', 1000) end\n", 2},
      {"a table sorted again and again",
       "local t = {}\nfor i = 1, 20 do t[i] = -i end\nwhile true do table.sort(t, nil) end\n", 3},
      {"string methods on a long string", "local s = ('ab'):rep(500)\nwhile true do s:upper():reverse() end\n", 2},
      {"a pcall round each call", "while true do\n  pcall(string.rep, 'y', 1000)\nend\n", 2},
  };
  LuaBoundSetClock(ClockPastTheBound);
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptErrorClearForTest();
    const Ran ran = RunLoop(c.text);
    EXPECT_EQ(ran.result, 1);
    EXPECT_EQ(Lines(ran.log), 1u) << ran.log;
    EXPECT_NE(ran.log.find("loop.lua:" + std::to_string(c.line) + ": ran past " +
                           std::to_string(kLuaCallTimeLimitMicros / 1000) + " ms in one call"),
              std::string::npos)
        << ran.log;
    EXPECT_EQ(ScriptErrorCodeGet(), kScriptErrorRun);
  }
}

long long ThreadCpuMicros() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The real clock on hostile scripts: loops of few instructions round library
// calls that work long (sorting, moving, reading or making much), one call
// that works long, and a pattern whose set is long, each stopped at its line
// in a small multiple of the time bound, on the thread's own CPU time.
TEST_F(ScriptBoundTest, LongLibraryWorkIsStoppedWithinAFewTimesTheBoundAtItsLine) {
  const StopCase cases[] = {
      {"a loop round a sort of 20,000 numbers",
       "local t = {}\nfor i = 1, 20000 do t[i] = (i * 7919) % 20000 end\nwhile true do table.sort(t) end\n", 3},
      {"one sort of two million numbers",
       "local t = {}\nfor i = 1, 2e6 do t[i] = (i * 7919) % 2e6 end\ntable.sort(t)\n", 3},
      {"a sort whose own comparator is a library function",
       "local t = {}\nfor i = 1, 20000 do t[i] = i end\nwhile true do table.sort(t, rawequal) end\n", 3},
      {"a loop round a concat of 100,000 pieces",
       "local t = {}\nfor i = 1, 1e5 do t[i] = 'abc' end\nwhile true do local s = table.concat(t) end\n", 3},
      {"a loop inserting at the front of a long table",
       "local t = {}\nfor i = 1, 1e6 do t[i] = i end\nwhile true do table.insert(t, 1, 0); table.remove(t, 1) end\n", 3},
      {"a loop round sub of a long string, which makes nothing new",
       "local s = string.rep('ab', 1.5e7)\nwhile true do local t = s:sub(1) end\n", 2},
      {"a loop round upper of a long string", "local s = string.rep('ab', 5e6)\nwhile true do local t = s:upper() end\n",
       2},
      {"a loop round gsub of a long string",
       "local s = string.rep('a', 1e6)\nwhile true do local t = s:gsub('a', 'b') end\n", 2},
      {"a loop of concatenations", "local s = string.rep('ab', 5e6)\nlocal i = 0\nwhile true do i = i + 1; local t = s .. i end\n",
       3},
      {"a loop of concatenations that make nothing new (the result is kept)",
       "local s = string.rep('ab', 1e7)\nlocal kept = s .. 'c'\nwhile true do local t = s .. 'c' end\n", 3},
      {"a long set over a long subject",
       "local set = '[' .. string.rep('a', 1e5) .. ']'\nlocal s = string.rep('b', 1e5)\nr = s:find(set)\n", 3},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptErrorClearForTest();
    const long long before = ThreadCpuMicros();
    const Ran ran = RunLoop(c.text);
    const long long spent = ThreadCpuMicros() - before;
    EXPECT_EQ(ran.result, 1);
    EXPECT_EQ(Lines(ran.log), 1u) << ran.log;
    EXPECT_NE(ran.log.find("loop.lua:" + std::to_string(c.line) + ": "), std::string::npos) << ran.log;
    const bool bound = ran.log.find(": ran past ") != std::string::npos;
    const bool refused = ran.log.find("string.find: pattern") != std::string::npos;
    EXPECT_TRUE(bound || refused) << ran.log;
    EXPECT_LT(spent, 3 * kLuaCallTimeLimitMicros) << ran.log;
  }
}

// The time bound counts from the call's start, on the thread's CPU clock: a
// call that spends its time before the first look is stopped at that look,
// and one that waits (its machine stopped, a swap storm) spends nothing.
long long g_advanced = 0;
long long AdvancedClock() { return g_advanced; }
int Advance(lua_State*) {
  g_advanced += 2 * kLuaCallTimeLimitMicros;
  return 0;
}
int Wait(lua_State*) {
  timespec wait = {1, 200000000};
  nanosleep(&wait, nullptr);
  return 0;
}

TEST_F(ScriptBoundTest, TheTimeBoundCountsTheCallsOwnCpuTimeFromItsStart) {
  struct Case {
    const char* what;
    LuaBoundClock clock;  // null: the real one
    lua_CFunction host;   // `host()` in the script
    const char* text;
    int result;
  };
  const Case cases[] = {
      {"two seconds before the first look", AdvancedClock, Advance,
       "for i = 1, 3000 do end\nhost()\nfor i = 1, 30000 do end\n", LUA_ERRRUN},
      {"a wait of 1.2 s between two looks", nullptr, Wait, "for i = 1, 15000 do end\nhost()\nfor i = 1, 30000 do end\n",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_advanced = 0;
    LuaBoundSetClock(c.clock);
    lua_State* L = nullptr;
    ASSERT_EQ(LuaStateOpen(&L), 0);
    lua_register(L, "host", c.host);
    ASSERT_EQ(luaL_loadstring(L, c.text), 0);
    char message[256] = "";
    EXPECT_EQ(LuaCallProtected(L, message, sizeof message, nullptr), c.result) << message;
    if (c.result != 0) {
      EXPECT_NE(std::string(message).find(":3: ran past 1000 ms in one call"), std::string::npos) << message;
    }
    LuaStateClose(&L);
  }
  LuaBoundSetClock(nullptr);
}

// The CPU timer stops what the looks alone did not: coroutines that each
// run fewer instructions than a look's step, a chain that makes a new one
// after a stop, and, once a warm-up has made the step long, loops round
// library calls that work long inside one instruction and allocate nothing.
// Each is stopped at its line within the time bound and a small slack of
// the thread's CPU time. A case's first part runs in a call of its own,
// under a clock that stands still, so a slow machine spends no part of the
// second call's time on it.
TEST_F(ScriptBoundTest, CoroutinesAndLongLibraryCallsAfterAWarmUpAreStoppedByTheTimer) {
  struct Case {
    const char* what;
    const char* setup;
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"a tree of coroutines, six a node and nine deep", "",
       "local function node(d) if d > 0 then for i = 1, 6 do coroutine.wrap(node)(d - 1) end end end\nnode(9)\n", 1},
      {"a chain that makes the next coroutine after a stop", "",
       "local function link() pcall(coroutine.wrap(function() while true do end end)); coroutine.wrap(link)() end\n"
       "link()\n",
       1},
      {"the same chain through coroutine.resume", "",
       "local function link() coroutine.resume(coroutine.create(function() while true do end end)); "
       "coroutine.resume(coroutine.create(link)) end\nlink()\n",
       1},
      {"collections of 400,000 tables", "keep = {}\nfor i = 1, 4e5 do keep[i] = {} end\n",
       "for i = 1, 30000 do end\nwhile true do collectgarbage('collect') end\n", 2},
      {"loadstring of a 28 MB comment", "src = '--' .. string.rep('x', 28e6)\n",
       "for i = 1, 30000 do end\nwhile true do local f = loadstring(src) end\n", 2},
      {"table.maxn of 600,000 entries", "t = {}\nfor i = 1, 6e5 do t[i] = i end\n",
       "for i = 1, 30000 do end\nwhile true do local n = table.maxn(t) end\n", 2},
      {"a concatenation whose result is kept", "s = string.rep('ab', 8e6)\nkept = s .. 'c'\n",
       "for i = 1, 30000 do end\nwhile true do local x = s .. 'c' end\n", 2},
      {"a comparison of two 16 MB strings", "a = string.rep('x', 16e6) .. 'a'\nb = string.rep('x', 16e6) .. 'b'\n",
       "for i = 1, 30000 do end\nwhile true do local c = a < b end\n", 2},
  };
  // Past the bound: the timer's stop comes at the next instruction, after
  // the library call that runs then (a few milliseconds here, tens in the
  // checking allocator).
  constexpr long long kSlackMicros = 400000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lua_State* L = nullptr;
    ASSERT_EQ(LuaStateOpen(&L), 0);
    LuaBoundSetClock(ClockThatStandsStill);
    ASSERT_EQ(luaL_loadstring(L, c.setup), 0);
    char message[256] = "";
    ASSERT_EQ(LuaCallProtected(L, message, sizeof message, nullptr), 0) << message;
    LuaBoundSetClock(nullptr);
    ASSERT_EQ(luaL_loadbuffer(L, c.text, strlen(c.text), "=loop.lua"), 0);
    const long long before = ThreadCpuMicros();
    const int result = LuaCallProtected(L, message, sizeof message, nullptr);
    const long long spent = ThreadCpuMicros() - before;
    EXPECT_EQ(result, LUA_ERRRUN) << message;
    EXPECT_NE(std::string(message).find("loop.lua:" + std::to_string(c.line) + ": ran past "), std::string::npos)
        << message;
    EXPECT_LT(spent, kLuaCallTimeLimitMicros + kSlackMicros) << message;
    LuaStateClose(&L);
  }
}

// A call whose deadline passes while a call it made (into another state)
// runs: the inner call is stopped at the outer's deadline, and the outer
// one at its next instruction once it runs again, not a look's step of
// long library calls later.
int RunInnerUntilStopped(lua_State*) {
  lua_State* inner = nullptr;
  if (LuaStateOpen(&inner) != 0) return 0;
  const char text[] = "local t = {}\nfor i = 1, 6e5 do t[i] = i end\nwhile true do local n = table.maxn(t) end\n";
  char message[256] = "";
  if (luaL_loadstring(inner, text) == 0) LuaCallProtected(inner, message, sizeof message, nullptr);
  LuaStateClose(&inner);
  return 0;
}

TEST_F(ScriptBoundTest, ACallWhoseDeadlinePassedInANestedCallStopsAtItsNextInstruction) {
  lua_State* L = nullptr;
  ASSERT_EQ(LuaStateOpen(&L), 0);
  lua_register(L, "inner", RunInnerUntilStopped);
  LuaBoundSetClock(ClockThatStandsStill);
  ASSERT_EQ(luaL_loadstring(L, "t = {}\nfor i = 1, 6e5 do t[i] = i end\n"), 0);
  char message[256] = "";
  ASSERT_EQ(LuaCallProtected(L, message, sizeof message, nullptr), 0) << message;
  LuaBoundSetClock(nullptr);
  const char text[] = "for i = 1, 30000 do end\ninner()\nwhile true do local n = table.maxn(t) end\n";
  ASSERT_EQ(luaL_loadbuffer(L, text, strlen(text), "=loop.lua"), 0);
  const long long before = ThreadCpuMicros();
  EXPECT_EQ(LuaCallProtected(L, message, sizeof message, nullptr), LUA_ERRRUN) << message;
  const long long spent = ThreadCpuMicros() - before;
  EXPECT_NE(std::string(message).find("loop.lua:3: ran past 1000 ms in one call"), std::string::npos) << message;
  EXPECT_LT(spent, kLuaCallTimeLimitMicros + 400000) << message;
  LuaStateClose(&L);
}

// The memory bound is one of live data: garbage is collected before a
// refusal, so a script that keeps 40 MB and makes and drops 100 MB more runs
// to its end (the checking allocator of the sanitizer builds is slow for
// more), and one that keeps 70 MB is refused at its line, in either
// allocator.
TEST_F(ScriptBoundTest, OnlyMoreThanTheBoundOfLiveDataIsRefused) {
  LuaBoundSetClock(ClockThatStandsStill);
  struct Case {
    const char* what;
    const char* text;
    int line;  // 0: runs to its end
  };
  const Case cases[] = {
      {"40 MB kept and 100 MB dropped",
       "local big = string.rep('x', 1e6)\nlocal keep = {}\nfor i = 1, 40 do keep[i] = big .. i end\n"
       "for i = 1, 100 do local s = big .. -i end\ndone = #keep\n",
       0},
      {"40 MB kept and 100 MB dropped in tables",
       "local big = string.rep('x', 1e6)\nlocal keep = {}\nfor i = 1, 40 do keep[i] = big .. i end\n"
       "for i = 1, 50 do local t = { big .. -i, { big .. i .. i } } end\ndone = #keep\n",
       0},
      {"70 MB kept", "local big = string.rep('x', 1e6)\nlocal keep = {}\nfor i = 1, 70 do keep[i] = big .. i end\n", 3},
  };
  for (bool guarded : {false, true}) {
    LuaGuardSetEnabled(guarded);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (guarded ? ", checking allocator" : ""));
      ScriptErrorClearForTest();
      lua_State* L = nullptr;
      const Ran ran = RunLoop(c.text, &L);
      if (c.line == 0) {
        ASSERT_EQ(ran.result, 0) << ran.log;
        lua_getglobal(L, "done");
        EXPECT_EQ(lua_tonumber(L, -1), 40);
      } else {
        EXPECT_EQ(ran.result, 1);
        EXPECT_NE(ran.log.find("loop.lua:" + std::to_string(c.line) + ": ran past 64 MB of memory"), std::string::npos)
            << ran.log;
      }
      LuaStateClose(&L);
    }
  }
}

// A script that takes more memory than a state may hold fails with a memory
// error at its line, in either allocator; its state is closed and gives all
// of it back, and the next file runs as ever.
TEST_F(ScriptBoundTest, AScriptPastTheMemoryBoundFailsAtItsLineAndItsStateIsClosed) {
  LuaBoundSetClock(ClockThatStandsStill);
  const StopCase cases[] = {
      {"megabyte strings kept in a table", "local t = {}\nwhile true do t[#t + 1] = string.rep('x', 1e6) .. #t end\n",
       2},
      {"a string doubled", "local s = 'x'\nwhile true do s = s .. s end\n", 2},
      {"a table of numbers", "local t = {}\nlocal i = 0\nwhile true do i = i + 1; t[i] = i end\n", 3},
  };
  root_.Write("lua/next.lua", "after = 1\n");
  const std::string says = "ran past " + std::to_string(kLuaStateMemoryLimit >> 20) + " MB of memory";
  for (bool guarded : {false, true}) {
    LuaGuardSetEnabled(guarded);
    const size_t open_before = LuaGuardOpenStates();
    for (const StopCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (guarded ? ", checking allocator" : ""));
      ScriptErrorClearForTest();
      const Ran ran = RunLoop(c.text);
      EXPECT_EQ(ran.result, 1);
      EXPECT_EQ(Lines(ran.log), 1u) << ran.log;
      EXPECT_NE(ran.log.find("loop.lua:" + std::to_string(c.line) + ": " + says), std::string::npos) << ran.log;
      EXPECT_EQ(ScriptErrorCodeGet(), kScriptErrorRun);
      EXPECT_EQ(LuaGuardOpenStates(), open_before);
      lua_State* L = nullptr;
      ASSERT_EQ(LuaRunDataFile(&L, 0, "lua/next.lua"), 0);
      lua_getglobal(L, "after");
      EXPECT_EQ(lua_tonumber(L, -1), 1);
      LuaStateClose(&L);
    }
  }
}

// A script may fill its state to the bound and return; the program's own
// reads after it (a name no script used makes a new string) still get their
// blocks, where a refusal would end the program.
TEST_F(ScriptBoundTest, TheProgramsReadsOfAStateFilledToTheBoundGetTheirBlocks) {
  LuaBoundSetClock(ClockThatStandsStill);
  for (bool guarded : {false, true}) {
    SCOPED_TRACE(guarded ? "checking allocator" : "plain allocator");
    LuaGuardSetEnabled(guarded);
    lua_State* L = nullptr;
    const Ran ran = RunLoop(
        "local t = {}\n"
        "local function big() t[#t + 1] = string.rep('x', 1e5) .. #t end\n"
        "while pcall(big) do end\n"
        "local function small() head = { next = head } end\n"
        "while pcall(small) do end\n"
        "full = 1\n",
        &L);
    ASSERT_EQ(ran.result, 0) << ran.log;
    ASSERT_GT(LuaBudgetOf(L)->used + (1u << 20), kLuaStateMemoryLimit);
    for (int i = 0; i < 100; ++i) {
      lua_getglobal(L, ("a_name_no_script_used_" + std::to_string(i)).c_str());
      EXPECT_TRUE(lua_isnil(L, -1));
      lua_pop(L, 1);
    }
    lua_pushstring(L, std::string(4000, 'y').c_str());
    lua_pop(L, 1);
    LuaStateClose(&L);
  }
}

// The hook cannot stop a library call in the middle: the string functions
// refuse work that would run too long (or past the memory bound) at the
// script's line, and answer every other call as the library does.
TEST_F(ScriptBoundTest, StringCallsThatWouldWorkTooLongAreRefusedAndTheRestAnswerAsEver) {
  struct Case {
    const char* what;
    const char* text;  // sets r, or fails on line 2
    const char* says;  // null: runs and sets r to 1
  };
  const Case cases[] = {
      {"a lazy repeat over a long subject", "local s = string.rep('a', 20000)\nr = s:find('.-b')\n",
       "loop.lua:2: string.find: pattern \".-b\" over 20000 characters may take"},
      {"optional items that double the paths",
       "local s = string.rep('a', 20)\nr = string.match(s, string.rep('a?', 20) .. string.rep('a', 20) .. 'b')\n",
       "loop.lua:2: string.match: pattern"},
      {"two greedy repeats in gsub", "local s = string.rep('ab', 300)\nr = s:gsub('a.*b.*c', '')\n",
       "loop.lua:2: string.gsub: pattern"},
      {"a greedy repeat in gmatch", "local s = string.rep('x', 20000)\nfor w in s:gmatch('x*y') do end\n",
       "loop.lua:2: string.gmatch: pattern"},
      {"a long set over a long subject",
       "local s = string.rep('b', 1e5)\nr = s:find('[' .. string.rep('a', 1e5) .. ']')\n",
       "loop.lua:2: string.find: pattern \"[aaaa"},
      {"a long set anchored", "local s = string.rep('b', 1e5)\nr = not s:find('^[' .. string.rep('a', 1e5) .. ']') and 1\n",
       nullptr},
      {"a pattern too long for the C stack", "local p = string.rep('a*', 300)\nr = (''):find(p)\n",
       "loop.lua:2: string.find: a pattern of 300 items, at most 200"},
      {"a string past the memory bound at once", "local n = 1e9\nr = string.rep('x', n)\n",
       "loop.lua:2: string.rep: 1000000000 times 1 characters is past the memory bound"},
      // The library's own checks name the line and the function as called.
      {"a malformed pattern", "local s = 'a'\nr = s:find('[a')\n", "loop.lua:2: malformed pattern (missing ']')"},
      {"a bad replacement", "local s = 'a'\nr = s:gsub('.', true)\n",
       "loop.lua:2: bad argument #2 to 'gsub' (string/function/table expected)"},
      {"an empty string repeated two thousand million times", "r = string.rep('', 2e9) == '' and 1\n", nullptr},
      {"a count that is no number", "local n = 0 / 0\nr = string.rep('x', n)\n",
       "loop.lua:2: bad argument #2 to 'rep' (the count is not a number (nan))"},
      {"a plain find", "r = select(2, ('hello world'):find('o w')) == 7 and 1\n", nullptr},
      {"a plain find of special characters", "r = string.find('a.b', '.', 1, true) == 2 and 1\n", nullptr},
      {"a find from a place", "r = string.find('abcabc', 'b', 3) == 5 and string.find('abcabc', 'c', -2) == 6 and 1\n",
       nullptr},
      {"an anchored match with captures",
       "local k, v = string.match('key = value', '^(%w+)%s*=%s*(%w+)$')\nr = k == 'key' and v == 'value' and 1\n",
       nullptr},
      {"gsub counts", "r = select(2, string.gsub('a,b,,c', ',', ';')) == 3 and 1\n", nullptr},
      {"gsub with a function", "r = ('abc'):gsub('%w', string.upper) == 'ABC' and 1\n", nullptr},
      {"gmatch", "local n = 0\nfor w in ('one two three'):gmatch('%a+') do n = n + 1 end\nr = n == 3 and 1\n",
       nullptr},
      {"a balance", "r = string.match('f(a(b)c) d', '%b()') == '(a(b)c)' and 1\n", nullptr},
      {"a repeated string", "r = #string.rep('ab', 1000) == 2000 and 1\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptErrorClearForTest();
    lua_State* L = nullptr;
    const Ran ran = RunLoop(c.text, &L);
    if (c.says != nullptr) {
      EXPECT_EQ(ran.result, 1);
      EXPECT_NE(ran.log.find(c.says), std::string::npos) << ran.log;
    } else {
      ASSERT_EQ(ran.result, 0) << ran.log;
      lua_getglobal(L, "r");
      EXPECT_EQ(lua_tonumber(L, -1), 1);
    }
    LuaStateClose(&L);
  }
}

// A loader keeps what it keeps for a missing file: a stage list that loops
// gives no stages, as a missing one does.
TEST_F(ScriptBoundTest, AStageListThatNeverEndsLeavesTheTableAsAMissingOneDoes) {
  WriteNormalAndBonusStages(root_);
  for (const char* file : {"game_param", "common_player_param", "common_stage_param", "default_ranking", "item_param"})
    root_.Write(std::string("lua/common_lua/") + file + ".lua", "\n");
  StageDataInit();
  ASSERT_NE(StageFindById(10), nullptr);

  root_.Write("lua/stage/stage_list.lua", "stage_list = { { 10, \"normal\" } }\nwhile true do end\n");
  testing::internal::CaptureStdout();
  StageDataInit();
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(StageFindById(10), nullptr);
  EXPECT_EQ(Lines(log), 1u) << log;
  EXPECT_NE(log.find("stage_list.lua:2: ran past"), std::string::npos) << log;
  StageDataRelease();
}

// A call that stops leaves no trace on the state's hooks: the owner's own
// hook is back, with its mask and count, and an ordinary call runs as before.
TEST_F(ScriptBoundTest, TheOwnersHookIsForwardedDuringACallAndBackAfterIt) {
  lua_State* L = nullptr;
  ASSERT_EQ(LuaStateOpen(&L), 0);
  lua_sethook(L, CountLine, LUA_MASKLINE, 0);
  struct Case {
    const char* what;
    const char* text;
    int result;
  };
  const Case cases[] = {
      {"a call that returns", "local a = 1\nlocal b = 2\nlocal c = 3\n", 0},
      {"a call that is stopped", "local a = 1\nwhile true do end\n", LUA_ERRRUN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_lines = 0;
    ASSERT_EQ(luaL_loadstring(L, c.text), 0);
    char message[256] = "";
    EXPECT_EQ(LuaCallProtected(L, message, sizeof message, nullptr), c.result);
    EXPECT_GE(g_lines, 2) << "the line hook ran during the call";
    EXPECT_EQ(lua_gethook(L), &CountLine);
    EXPECT_EQ(lua_gethookmask(L), LUA_MASKLINE);
    EXPECT_EQ(lua_gethookcount(L), 0);
    EXPECT_EQ(lua_gettop(L), 0);
  }
  LuaStateClose(&L);
}
// The bound is far above the real data: every Lua file of the demo data
// runs in a small part of it (the common definitions first, as the game
// runs them).
TEST(ScriptBound, EveryDemoDataFileRunsFarBelowTheBound) {
  std::vector<std::string> files;
  std::vector<std::string> folders = {std::string(DINO_DEMO_ROOT) + "lua"};
  while (!folders.empty()) {
    const std::string folder = folders.back();
    folders.pop_back();
    DIR* d = opendir(folder.c_str());
    ASSERT_NE(d, nullptr) << folder;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      // The AI scripts' top levels call the host's functions; they run in
      // their enemies' states, not as data files.
      if (e->d_type == DT_DIR && name != "enemy_AI") folders.push_back(folder + "/" + name);
      else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lua") == 0) files.push_back(folder + "/" + name);
    }
    closedir(d);
  }
  ASSERT_GT(files.size(), 100u);
  const std::string common = std::string(DINO_DEMO_ROOT) + "lua/common_lua/";
  long most = 0;
  std::string largest;
  for (const std::string& file : files) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    for (const char* def : {"common_def.lua", "common_sound_area_def.lua"}) {
      if (luaL_dofile(L, (common + def).c_str()) != 0) lua_pop(L, 1);
    }
    g_instructions = 0;
    lua_sethook(L, CountInstruction, LUA_MASKCOUNT, 1);
    ASSERT_EQ(luaL_loadfile(L, file.c_str()), 0) << file;
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0) << file << ": " << lua_tostring(L, -1);
    if (g_instructions > most) {
      most = g_instructions;
      largest = file;
    }
    lua_close(L);
  }
  EXPECT_LT(most * 1000, kLuaCallInstructionLimit) << largest << " runs " << most << " instructions";
  printf("largest demo data file: %s, %ld instructions\n", largest.c_str(), most);
}

}  // namespace
