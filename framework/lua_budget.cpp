/*
 * Puts a memory budget behind a Lua state's allocator. BudgetAlloc asks LuaBudgetAllows first,
 * then resizes the block, and calls LuaBudgetCount only on success, so a failed request leaves the
 * count unchanged. The budget is the allocator's user data, which is how it is found again from
 * the state.
 */
#include "framework/lua_budget.h"

#include <cstdio>
#include <cstdlib>

#include "framework/lua_guard.h"
#include "framework/lua_runner.h"

namespace {
// Where the script stands: the innermost Lua function on the stack (the
// block may be asked for by a library function it called).
void NoteRefusal(LuaMemoryBudget* b) {
  const int mb = static_cast<int>(kLuaStateMemoryLimit >> 20);
  lua_Debug ar;
  for (int level = 0; b->L != nullptr && lua_getstack(b->L, level, &ar) != 0; ++level) {
    lua_getinfo(b->L, "Sl", &ar);
    // A C function has no current line (-1), so the walk goes on to its caller.
    if (ar.currentline <= 0) continue;
    snprintf(b->refused, sizeof b->refused, "%s:%d: ran past %d MB of memory; stopped", ar.short_src,
             ar.currentline, mb);
    return;
  }
  snprintf(b->refused, sizeof b->refused, "ran past %d MB of memory; stopped", mb);
}

void* BudgetAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
  LuaMemoryBudget* b = static_cast<LuaMemoryBudget*>(ud);
  if (nsize == 0) {
    free(ptr);
    LuaBudgetCount(b, ptr != nullptr ? osize : 0, 0);
    return nullptr;
  }
  if (!LuaBudgetAllows(b, ptr != nullptr ? osize : 0, nsize)) return nullptr;
  void* block = realloc(ptr, nsize);
  if (block != nullptr) LuaBudgetCount(b, ptr != nullptr ? osize : 0, nsize);
  return block;
}
}  // namespace

bool LuaBudgetAllows(LuaMemoryBudget* b, size_t osize, size_t nsize) {
  if (b->calls <= 0 || nsize <= osize) return true;
  // With 63 MB used, a block growing from 2 to 4 MB gives 65 MB: past the 64 MB limit but under
  // the 128 MB ceiling, so it is granted and a look requested.
  const size_t after = b->used - osize + nsize;
  if (!b->refuse_next && after <= kLuaStateMemoryLimit) return true;
  if (!b->refuse_next && after <= kLuaStateMemoryCeiling) {
    // Garbage may fill the rest: the script collects before it is refused.
    if (!b->over) {
      b->over = true;
      LuaBoundLookSoon(b);
    }
    return true;
  }
  // Cleared so that one look refuses one block; later requests are judged by size again.
  b->refuse_next = false;
  NoteRefusal(b);
  return false;
}

void LuaBudgetCount(LuaMemoryBudget* b, size_t osize, size_t nsize) {
  b->used = b->used - osize + nsize;
  if (b->calls <= 0 || nsize <= osize) return;
  b->made += nsize - osize;
  if (b->made < kLuaBoundLookBytes) return;
  b->made = 0;
  LuaBoundLookSoon(b);
}

lua_State* LuaBudgetNewState() {
  LuaMemoryBudget* b = static_cast<LuaMemoryBudget*>(calloc(1, sizeof(LuaMemoryBudget)));
  if (b == nullptr) return nullptr;
  lua_State* L = lua_newstate(BudgetAlloc, b);
  if (L == nullptr) {
    free(b);
    return nullptr;
  }
  // While lua_newstate runs, L is null and calls is 0, so nothing is refused.
  b->L = L;
  lua_atpanic(L, LuaPanic);
  return L;
}

LuaMemoryBudget* LuaBudgetOf(lua_State* L) {
  void* ud = nullptr;
  if (L == nullptr) return nullptr;
  if (lua_getallocf(L, &ud) == BudgetAlloc) return static_cast<LuaMemoryBudget*>(ud);
  return LuaGuardBudget(L);
}

void LuaBudgetClose(lua_State* L) {
  void* ud = nullptr;
  const bool ours = L != nullptr && lua_getallocf(L, &ud) == BudgetAlloc;
  if (L != nullptr) lua_close(L);
  // lua_close still frees blocks through the budget, so it goes last.
  if (ours) free(ud);
}
