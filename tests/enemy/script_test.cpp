// The AI script host: registration sets, the protected top level and think,
// the first recorded error and the error screen, the calling convention,
// the blackboard and refused script names.
#include <set>
#include <string>

#include "cabinet/io_thread.h"
#include "enemy/enemy_script.h"
#include "framework/game_start.h"
#include "framework/lua_guard.h"
#include "framework/sequence.h"
#include "tests/enemy/enemy_fixture.h"
#include "tests/hostile_globals.h"

namespace enemy_test {
namespace {

// Puts one enemy with a given script through the game's own creation and updates, then looks at
// its Lua state from outside. Run stores the text, stages a single row that names it and spawns
// it. Global reads back what the script left behind, and ErrorScreenCode shows what the recorded
// error leads to on the game side.
class ScriptTest : public EnemyTest {
 protected:
  // An enemy of the given kind running the script text, three updates in.
  EnemyWork* Run(const std::string& text, int32_t kind = kEnemyStego, int updates = 3, int32_t spawn_type = 0) {
    // The text has to be stored before Spawn, because creating the enemy already loads the script
    // and runs its top level.
    Script("s", text);
    Row r = Plain(1);
    r.kind = kind;
    r.script = "s";
    r.spawn_type = spawn_type;
    Stage({r});
    return Spawn(0, updates);
  }
  // A nil global reads as -999, so a name the script never set cannot pass for a result of 0. The
  // value is popped again to leave the stack level unchanged.
  static double Global(EnemyWork* e, const char* name) {
    lua_getglobal(e->lua, name);
    double v = lua_isnil(e->lua, -1) ? -999.0 : lua_tonumber(e->lua, -1);
    lua_pop(e->lua, 1);
    return v;
  }
  // The game's next frame with the recorded error: the error screen's code.
  static int ErrorScreenCode() {
    // Cleared first, so that a code left by an earlier call cannot count as this one's result.
    IoErrorCode = 0;
    SequenceSlot* slot = GetSequenceSlot(0);
    // With the slot zeroed, step stays null unless ScriptErrorGate installs one, and the check
    // below relies on that.
    memset(slot, 0, sizeof *slot);
    RunningSlot = slot;
    ScriptErrorGate(slot);
    if (slot->step != nullptr) slot->step(slot);
    RunningSlot = nullptr;
    return IoErrorCode;
  }
};

// The common sets are numbered from 1 and the kind sets from 0, so index 10 is the first one past
// the last kind. The sets hold 101 common and 124 own rows, 225 together, but only 189 different
// names: 36 rows repeat a name that another row already has.
TEST_F(ScriptTest, SetsHoldTheirCountsAndEveryKindGetsItsOwn) {
  const uint32_t common[] = {80, 16, 5};
  const uint32_t own[kEnemyKinds] = {11, 14, 14, 26, 21, 7, 4, 16, 8, 3};
  std::set<std::string> names;
  for (int n = 1; n <= 3; ++n) {
    ASSERT_EQ(EnemyApiCommonSet(n)->count, common[n - 1]);
    for (uint32_t i = 0; i < common[n - 1]; ++i) names.insert(EnemyApiCommonSet(n)->rows[i].name);
  }
  for (int k = 0; k < kEnemyKinds; ++k) {
    ASSERT_EQ(EnemyApiKindSet(k)->count, own[k]);
    for (uint32_t i = 0; i < own[k]; ++i) names.insert(EnemyApiKindSet(k)->rows[i].name);
  }
  EXPECT_EQ(names.size(), 189u);
  EXPECT_EQ(EnemyApiKindSet(10), nullptr);
  // Scripts find a function by its exact name, so these spellings are part of the interface.
  // Changing one in the table would leave the scripts that call it with a nil value.
  EXPECT_TRUE(names.count("check_palyer_now_move") && names.count("get_taget_dir_dis_pos") &&
              names.count("check_putera_grand_obstacle"));

  struct Case {
    const char* name;
    int32_t kind;
    uint32_t globals;
    const char* present;
    const char* absent;
  };
  // The totals add up from the set sizes: 112 is 80 + 16 + 5 + 11 and 104 is 80 + 16 + 5 + 3,
  // while 111 is 80 + 5 + 26, without the common set of 16.
  const Case cases[] = {
      {"Tyrannosaurus", kEnemyTRex, 112, "spot_bite_attack", "fly_to_target_pos"},
      {"Pteranodon: no walking set", kEnemyPtera, 111, "landing", "walk_to_target_pos"},
      {"Parasaurolophus", kEnemyParasauro, 104, "shout", "jump"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTaskGroup(kGroupEnemies);
    EnemyWork* e = Run("function think() end\n", c.kind, 0);
    ASSERT_NE(e->lua, nullptr);
    uint32_t found = 0;
    // Goes through the names of all sets, not just those expected for this kind, so a function
    // registered from a foreign set raises the count and fails the test.
    for (const std::string& n : names) {
      lua_getglobal(e->lua, n.c_str());
      found += lua_isfunction(e->lua, -1);
      lua_pop(e->lua, 1);
    }
    EXPECT_EQ(found, c.globals);
    lua_getglobal(e->lua, "string");  // the standard libraries are open
    EXPECT_TRUE(lua_istable(e->lua, -1));
    lua_pop(e->lua, 1);
    lua_getglobal(e->lua, c.present);
    EXPECT_TRUE(lua_isfunction(e->lua, -1));
    lua_getglobal(e->lua, c.absent);
    EXPECT_TRUE(lua_isnil(e->lua, -1));
    lua_pop(e->lua, 2);
  }
}

TEST_F(ScriptTest, TheFirstErrorIsRecordedAndShowsErrorTen) {
  struct Case {
    const char* name;
    const char* text;
    int32_t kind, spawn_type;
    const char* recorded;
    bool state_left;
  };
  // Errors at creation leave no state, while errors inside think keep it, except when the memory
  // bound was hit. The memory case appends #t to each million-character string because Lua keeps
  // equal strings only once: without the suffix the table would hold one string many times and
  // hardly grow.
  const Case cases[] = {
      {"syntax error at creation", "function think(\n", kEnemyStego, 0, "Syntax Error : s", false},
      {"run-time error at the top level", "x = nil + 1\n", kEnemyStego, 0, "AI Run Error : ", false},
      {"run-time error in think names the script and line",
       "function think()\n  local a = 1\n  error('oops')\nend\n", kEnemyStego, 0, "AI Run Error : s.lua : 3 line",
       true},
      {"a Pteranodon has no walk_to_target_pos",
       "function think()\n  walk_to_target_pos(1, 2, 3, 4)\nend\n", kEnemyPtera, 0, "AI Run Error : s.lua : 2 line",
       true},
      {"a death-scene enemy calls think_die_script", "function think() end\n", kEnemyStego, 1,
       "AI Run Error : s.lua", true},
      {"a missing script defines nothing: think fails", nullptr, kEnemyStego, 0, "AI Run Error : none.lua", true},
      {"a think that never returns is stopped at its loop's line",
       "function think()\n  local a = 0\n  while true do a = a + 1 end\nend\n", kEnemyStego, 0,
       "AI Run Error : s.lua : 3 line", true},
      {"a top level that never returns", "x = 1\nwhile true do end\n", kEnemyStego, 0, "AI Run Error : ", false},
      {"a think past the memory bound gives its state back",
       "function think()\n  local t = {}\n  while true do t[#t + 1] = string.rep('x', 1e6) .. #t end\nend\n",
       kEnemyStego, 0, "AI Run Error : s.lua : 3 line", false},
      {"a think that calls os.exit", "function think()\n  os.exit(7)\nend\n", kEnemyStego, 0,
       "AI Run Error : s.lua : 2 line", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTaskGroup(kGroupEnemies);
    // Only the first error is kept, so without this every case after the first would be compared
    // with the first one's text.
    ScriptErrorClearForTest();
    EnemyWork* e;
    if (c.text != nullptr) {
      e = Run(c.text, c.kind, 3, c.spawn_type);
    } else {
      Row r = Plain(1);
      // No text was stored under this name. Unlike a refused name, a missing script still gives
      // the enemy a state, and the error comes only when think is called.
      r.script = "none";
      Stage({r});
      e = Spawn(0, 3);
    }
    ASSERT_NE(ScriptErrorText(), nullptr);
    // rfind with position 0 matches at the start only, so this is a prefix test: the recorded text
    // may go on after the expected part.
    EXPECT_EQ(std::string(ScriptErrorText()).rfind(c.recorded, 0), 0u) << ScriptErrorText();
    EXPECT_EQ(e->lua != nullptr, c.state_left);
    EXPECT_EQ(e->task.active, 1);  // the enemy lives on without its script
    // Later errors of the run are not recorded.
    const std::string first = ScriptErrorText();
    ClearTaskGroup(kGroupEnemies);
    // Fails with a different message and without clearing in between, so the text would change if
    // a later error replaced the first.
    Run("function think() error('later') end\n");
    EXPECT_EQ(first, ScriptErrorText());
    EXPECT_EQ(ErrorScreenCode(), 10);
  }
}

// A script that set a metatable on its globals: the program's look-up of
// think and think_die_script runs none of it (a missing one is a call of nil
// at every frame, the enemy lives on), and the script's own read of a global
// it never set is stopped in its think call with the script's line.
TEST_F(ScriptTest, AMetatableOnTheGlobalsRunsOnlyInsideTheScriptsOwnCalls) {
  struct Case {
    const char* what;
    const char* text;
    int32_t spawn_type;
    const char* recorded;  // null: no error
  };
  const Case cases[] = {
      {"a think that counts", "count = 0\nfunction think() count = count + 1 end\n", 0, nullptr},
      {"a death-scene enemy without think_die_script", "function think() end\n", 1, "AI Run Error : s.lua"},
      {"a think that reads a global it never set", "function think()\n  local a = never_set\nend\n", 0,
       "AI Run Error : s.lua : "},
  };
  for (const HostileGlobals& h : kHostileGlobals) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(h.what) + ", " + c.what);
      ClearTaskGroup(kGroupEnemies);
      ScriptErrorClearForTest();
      // The recorded text stops at the script and line, while Lua's own message goes to stdout.
      // The output is captured to check that message and to show it when an expectation fails.
      testing::internal::CaptureStdout();
      // The case's text comes before the hostile chunk, so count and think are already set as
      // plain globals when the metatable arrives.
      EnemyWork* e = Run(std::string(c.text) + h.chunk, kEnemyStego, 3, c.spawn_type);
      const std::string log = testing::internal::GetCapturedStdout();
      EXPECT_EQ(e->task.active, 1);
      if (c.recorded == nullptr) {
        EXPECT_EQ(ScriptErrorText(), nullptr) << log;
        ASSERT_NE(e->lua, nullptr);
        // Read raw, because lua_getglobal would honour the metatable and could run the script's
        // handler here, outside any protected call.
        lua_pushstring(e->lua, "count");
        lua_rawget(e->lua, LUA_GLOBALSINDEX);
        EXPECT_EQ(lua_tonumber(e->lua, -1), 1) << "three updates in, think has run once";
        lua_pop(e->lua, 1);
        continue;
      }
      ASSERT_NE(ScriptErrorText(), nullptr) << log;
      EXPECT_EQ(std::string(ScriptErrorText()).rfind(c.recorded, 0), 0u) << ScriptErrorText();
      // Without think_die_script the raw look-up yields nil and calling it gives Lua's standard
      // message. In the other failing case the script itself reads the global, so the message
      // comes from the chunk's handler.
      const char* says = c.spawn_type == 1 ? "attempt to call a nil value" : h.says;
      EXPECT_NE(log.find(says), std::string::npos) << log;
    }
  }
}

TEST_F(ScriptTest, ArgumentsCountFromTheLastAndMissingOnesReadZero) {
  Script("s", "");
  struct Case {
    const char* call;
    double want;
  };
  // Global reads numbers, so a comparison is written as "... and 1": true becomes 1, and false
  // reads as 0. In "(set(...) or 0) + get(...)" the setter runs first and its empty result counts
  // as 0, so the sum is what the getter returns; 7.9 comes back as 7 because the slots are
  // integers.
  const Case cases[] = {
      {"get_distance_pos_to_pos(0, 0, 0, 0, 3, 4)", 5},
      {"get_distance_pos_to_pos(3, 4)", 5},  // x2 = 0, y2 = 3, z2 = 4; the rest 0
      {"get_distance_pos_to_pos(9, 9, 9, 9, 9, 9, 0, 0, 0, 0, 3, 4)", 5},  // extra leading ones ignored
      {"get_distance_pos_to_pos('a', {}, 0, 0, 3, 4)", 5},
      {"get_distance_pos_to_pos()", 0},
      {"get_rand_num(3, 3)", 3},
      {"get_rand_num(5, 4) >= 4 and get_rand_num(4, 5) <= 5 and 1", 1},  // bounds either way round
      {"get_rand_num()", 0},
      {"get_life(0)", 100},
      {"get_life(1)", 100},
      {"get_life(2) == nil and 1", 1},
      {"get_life() ", 100},
      {"(decrease_life(1000) or 0) + get_life(0)", 1},
      {"get_my_id(0)", 1},
      {"get_my_id(7) == nil and 1", 1},
      {"get_front_length()", kBodyLength},
      {"(set_enemy_reference_info(3, 7.9) or 0) + get_enemy_reference_info(3)", 7},
      {"get_enemy_reference_info(20) == nil and 1", 1},
      {"(set_enemy_reference_info(-1, 5) or 0) + get_enemy_reference_info(0)", 0},
      {"check_move_think() and 1", 1},  // idle, no wait
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ClearTaskGroup(kGroupEnemies);
    // The blackboard belongs to the game and not to an enemy, so values written by one case would
    // still be there for the next.
    memset(ScriptBlackboard(), 0, sizeof(int32_t) * kBlackboardSlots);
    EnemyWork* e = Run(std::string("function think() result = ") + c.call + " end\n");
    ASSERT_NE(e->lua, nullptr) << (ScriptErrorText() ? ScriptErrorText() : "");
    EXPECT_DOUBLE_EQ(Global(e, "result"), c.want);
  }
  // One check after the loop is enough, since the first error stays recorded until it is cleared.
  EXPECT_EQ(ScriptErrorText(), nullptr);
}

TEST_F(ScriptTest, StatesAreSeparateTheTopLevelActsOnItsEnemyAndTheBlackboardIsShared) {
  // me is set at the top level, so the script must already be bound to its enemy when the chunk
  // runs, before the first think.
  Script("s", "me = get_my_id(0)\nn = 0\nfunction think() n = n + 1\n set_enemy_reference_info(me, n) end\n");
  Row a = Plain(4), b = Plain(6);
  a.script = b.script = "s";
  Stage({a, b});
  // Think first runs in the third update, so three updates give n = 1 and five give n = 3. The
  // first enemy's n stays at 1 while the second is updated, which shows that the two states share
  // no globals.
  EnemyWork* ea = Spawn(0, 3);
  EnemyWork* eb = Spawn(1, 5);
  EXPECT_EQ(Global(ea, "me"), 4);
  EXPECT_EQ(Global(eb, "me"), 6);
  EXPECT_EQ(Global(ea, "n"), 1);
  EXPECT_EQ(Global(eb, "n"), 3);
  EXPECT_EQ(ScriptBlackboard()[4], 1);
  EXPECT_EQ(ScriptBlackboard()[6], 3);
  // The blackboard lies in the game-play block and goes with it.
  memset(&gGameWork.play, 0, sizeof gGameWork.play);
  EXPECT_EQ(ScriptBlackboard()[6], 0);
}

TEST_F(ScriptTest, NamesThatLeaveTheScriptFolderAreRefused) {
  struct Case {
    const char* name;
    bool ok;
  };
  // Two dots are refused anywhere in the name, even without a slash as in "x..y".
  const Case cases[] = {{"ai_t_rex", true}, {"../../etc/passwd", false}, {"a/b", false},
                        {"x..y", false},   {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EnemyScriptNameOk(c.name), c.ok);
  }
  EXPECT_FALSE(EnemyScriptNameOk(std::string(130, 'a').c_str()));
  Row r = Plain(1);
  // A working script is stored under "s", and still the enemy gets no state and a load error that
  // quotes the name as the row gave it.
  r.script = "../s";
  Script("s", "function think() end\n");
  Stage({r});
  EnemyWork* e = Spawn(0);
  EXPECT_EQ(e->lua, nullptr);
  ASSERT_NE(ScriptErrorText(), nullptr);
  EXPECT_STREQ(ScriptErrorText(), "Load Error : ../s");
}

TEST_F(ScriptTest, AnEnemyErasedByItsOwnScriptStopsThinking) {
  EnemyWork* e = Run("n = 0\nfunction think() n = n + 1\n erase() end\n");
  // The enemy erased itself in its first think, so three more updates must leave n at 1. Its state
  // outlives the erase, which is why n can still be read.
  UpdatePool(3);
  EXPECT_EQ(Global(e, "n"), 1);
  EXPECT_EQ(e->task.visible, 0);
  EXPECT_EQ(e->appeared, 0);
  EnemySetAppear(e, 1);  // something else shows it again
  EXPECT_EQ(Global(e, "n"), 2);
}

// Stands in for what deletes an enemy under its own script (a corpse's
// update run from one of its calls): deletes the enemy the script runs for.
int DeleteCurrentEnemy(lua_State*) {
  // Does nothing when no enemy's script is running. Returning 0 tells Lua that the function has no
  // results.
  if (EnemyScriptCurrent() != nullptr) DeleteTask(&EnemyScriptCurrent()->task);
  return 0;
}

TEST_F(ScriptTest, AnEnemyDeletedInsideItsOwnScriptKeepsItsStateUntilTheScriptReturns) {
  // The checking allocator sees liblua write into a state freed under it.
  const bool guard_was_on = LuaGuardEnabled();
  // Must be on before Run creates the state, or the state's blocks would not come from the
  // checking allocator; LuaGuardOwns confirms this below.
  LuaGuardSetEnabled(true);
  // After the delete, the first script keeps allocating tables in its state and the second leaves
  // through an error, so both ways out of think are covered.
  struct Case {
    const char* think;
    bool error_recorded;
  } cases[] = {
      {"function think() delete_me()\n local t = {}\n for i = 1, 100 do t[i] = { i } end\n n = #t end\n", false},
      {"function think() delete_me()\n error('after the delete') end\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.think);
    ScriptErrorClearForTest();
    // No updates yet: delete_me has to be registered before think runs for the first time.
    EnemyWork* e = Run(c.think, kEnemyStego, 0);
    ASSERT_NE(e->lua, nullptr);
    ASSERT_TRUE(LuaGuardOwns(e->lua));
    lua_register(e->lua, "delete_me", DeleteCurrentEnemy);
    UpdatePool(8);
    // The enemy's slot can still be read after the delete; only its task is inactive and its state
    // pointer cleared.
    EXPECT_EQ(e->task.active, 0);
    EXPECT_EQ(e->lua, nullptr);
    EXPECT_EQ(ScriptErrorText() != nullptr, c.error_recorded);
    // Ends the program if anything wrote into the state's freed blocks.
    LuaGuardFlushFreed();
  }
  // The switch is global, so the earlier setting is put back for the tests that follow.
  LuaGuardSetEnabled(guard_was_on);
}

TEST_F(ScriptTest, ThinkLeavesTheStackAsItFoundItFrameAfterFrame) {
  // Covers results that are stored, results that are dropped, an error raised in think and a think
  // that cannot be called.
  const char* const thinks[] = {
      "function think() local x, y, z = get_my_pos()\n local a, b, c = get_player_pos() end\n",
      "function think() get_my_pos() get_rand_num(1, 3) end\n",
      "function think() error('every frame') end\n",
      "think = 5\n",  // no function: each call fails
  };
  for (const char* think : thinks) {
    SCOPED_TRACE(think);
    ScriptErrorClearForTest();
    EnemyWork* e = Run(think, kEnemyStego, 0);
    ASSERT_NE(e->lua, nullptr);
    // Taken before the first think. Even one value left behind per frame would add up until the
    // Lua stack overflowed, so the level is compared after every update.
    const int before = lua_gettop(e->lua);
    for (int frame = 0; frame < 30; ++frame) {
      Update(e);
      ASSERT_EQ(lua_gettop(e->lua), before) << "frame " << frame;
    }
    DeleteTask(&e->task);
  }
}

}  // namespace
}  // namespace enemy_test
