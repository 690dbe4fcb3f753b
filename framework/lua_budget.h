// The memory bound of every Lua state: each state counts the bytes it holds,
// and a script that holds more live data than the bound fails with Lua's
// memory error while the rest of the program keeps what it has. The bytes
// held count garbage too, and the allocator may not collect (Lua 5.1's
// collector is not re-entrant): a block past the bound is given, and the
// script collects at its next instruction (LuaBoundLookSoon) and is refused
// there only when still past it. A state holds twice the bound at most,
// garbage included, before its allocator refuses at once. The refusal notes
// the script's chunk and line, which the runner reports in place of Lua's
// bare message.
#pragma once
#include <cstddef>

#include <lua.hpp>

// Bytes one state may hold. The demo data's largest state holds about
// 280 KB; a list of a hundred thousand rows about 24 MB.
constexpr size_t kLuaStateMemoryLimit = 64u << 20;
// Bytes one state may hold with its garbage, between a block past the bound
// and the collection at the next instruction.
constexpr size_t kLuaStateMemoryCeiling = 2 * kLuaStateMemoryLimit;
// Bytes a script makes between two looks at its time (a loop of
// concatenations calls no library function to count its work).
constexpr size_t kLuaBoundLookBytes = 1u << 20;

struct LuaMemoryBudget {
  size_t used;       // bytes the state holds
  lua_State* L;      // the state once it is made, to name the refusing line
  int calls;         // protected calls of the state in progress
  bool over;         // past the bound in a call since the last collection
  bool refuse_next;  // past it after a collection: the next block is refused
  size_t made;       // bytes made in calls since the last look asked for
  char refused[160]; // "chunk:line: ran past N MB ..." of the last refusal; "" none
};

// Whether one block may go from osize to nsize bytes. Only a script's own
// run is refused: inside a protected call (LuaCallProtected counts them),
// where the memory error is caught; the program's reads around the calls,
// where it would end the program, always get their (small) blocks. A
// shrink always may (Lua 5.1 takes a failed shrink for a memory error).
// Past kLuaStateMemoryLimit a block is given and a look asked for, up to
// kLuaStateMemoryCeiling; refused are a block past the ceiling and the one
// after a look found the state past the bound. A refusal is noted.
bool LuaBudgetAllows(LuaMemoryBudget* b, size_t osize, size_t nsize);
// Counts a block that went from osize to nsize bytes; in a call, every
// kLuaBoundLookBytes made ask for a look at the time.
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
