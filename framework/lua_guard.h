// A checking allocator for the program's Lua states. Each block Lua asks
// for carries a header (its size, a magic word, a canary before the data)
// and a canary after its end; a freed block is filled with a pattern and
// held back a while before it goes to the C library. Every realloc and free
// checks the block, closing a state checks all of its blocks, and a block
// leaving the hold checks that nothing wrote into it after its free. A
// broken block ends the program with one "LuaGuard:" line (the crash report
// then prints the backtrace).
//
// This sees what the sanitizers cannot: liblua is not instrumented, so its
// own writes past a block (its value stack pushed past its end by a C
// function that did not call lua_checkstack) or into a block after its free
// (a state closed while one of its C functions runs) land unseen there.
//
// On in the sanitizer builds; in the other builds when the environment
// variable DINO_LUA_GUARD is set to anything but "0" at start-up.
#pragma once
#include <cstddef>

#include <lua.hpp>

// Whether new states get the checking allocator.
bool LuaGuardEnabled();
// Turns it on or off for states opened from now on (tests; states already
// open keep the allocator they were made with).
void LuaGuardSetEnabled(bool on);

// A new state with the checking allocator and the panic handler of
// luaL_newstate; null when none could be made.
lua_State* LuaGuardNewState();
// Whether the state was made by LuaGuardNewState.
bool LuaGuardOwns(lua_State* L);
// The memory budget of a guarded state (lua_budget.h); null for any other.
struct LuaMemoryBudget;
LuaMemoryBudget* LuaGuardBudget(lua_State* L);
// Checks every block of the state, closes it and checks that Lua gave every
// block back. Ends the program on a broken block.
void LuaGuardClose(lua_State* L);

struct LuaGuardReport {
  size_t live_blocks;  // blocks the state holds now
  size_t live_bytes;   // the bytes Lua asked for in them
  size_t broken;       // blocks whose header or canaries are broken
  char first[160];     // what broke in the first of them; "" when none
};
// Checks every block of a guarded state without ending the program; false
// when the state is not guarded.
bool LuaGuardCheck(lua_State* L, LuaGuardReport* report);
// Guarded states open now (tests: a state dropped without a close stays
// counted).
size_t LuaGuardOpenStates();
// Checks every freed block still held back, and hands them all to the C
// library. Ends the program when one was written after its free.
void LuaGuardFlushFreed();
