// The memory bound of every Lua state: each state counts the bytes it holds
// and its allocator refuses a block that would take it past the bound, so a
// script that hogs memory fails with Lua's memory error while the rest of
// the program keeps what it has. The refusal notes the script's chunk and
// line, which the runner reports in place of Lua's bare message.
#pragma once
#include <cstddef>

#include <lua.hpp>

// Bytes one state may hold. The demo data's largest state holds about
// 280 KB; a list of a hundred thousand rows about 24 MB.
constexpr size_t kLuaStateMemoryLimit = 64u << 20;

struct LuaMemoryBudget {
  size_t used;       // bytes the state holds
  lua_State* L;      // the state once it is made, to name the refusing line
  int calls;         // protected calls of the state in progress
  char refused[160]; // "chunk:line: ran past N MB ..." of the last refusal; "" none
};

// Whether one block may go from osize to nsize bytes. Only a script's own
// run is refused: inside a protected call (LuaCallProtected counts them),
// where the memory error is caught; the program's reads around the calls,
// where it would end the program, always get their (small) blocks. A
// shrink always may (Lua 5.1 takes a failed shrink for a memory error). A
// refusal is noted.
bool LuaBudgetAllows(LuaMemoryBudget* b, size_t osize, size_t nsize);
// Counts a block that went from osize to nsize bytes.
void LuaBudgetCount(LuaMemoryBudget* b, size_t osize, size_t nsize);

// A new state on the C library's allocator under the bound, with the
// runner's panic handler; null when none could be made.
lua_State* LuaBudgetNewState();
// The budget of a state made by LuaBudgetNewState or LuaGuardNewState; null
// for any other.
LuaMemoryBudget* LuaBudgetOf(lua_State* L);
// Closes a state made by LuaBudgetNewState and frees its budget (any other
// state is only closed).
void LuaBudgetClose(lua_State* L);
