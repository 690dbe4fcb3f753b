/*
 * Screens an input in two stages: a scan of the raw text for keywords, then a trial run in a
 * throwaway Lua state. The allocator and the count hook bound that run, and going over either
 * budget makes the run fail, so the input is refused. Writing goes through the root getter, so the
 * first write also sets up the data root.
 */
#include "tests/fuzz/src/fuzz_lua.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <lua.hpp>

#include "framework/data_root.h"
#include "tests/fuzz/src/fuzz_support.h"

namespace {
const size_t kMemoryBudget = 8u << 20;
const int kInstructionBudget = 200000;
const int kHookStep = 1000;

struct Budget {
  size_t used;
};

void* BudgetAlloc(void* ud, void* ptr, size_t old_size, size_t new_size) {
  Budget* b = static_cast<Budget*>(ud);
  if (new_size == 0) {
    free(ptr);
    b->used -= old_size;
    return nullptr;
  }
  // Only growth is checked, since Lua assumes that shrinking a block cannot fail. On null the old
  // block stays valid and Lua raises a memory error.
  if (new_size > old_size && b->used + (new_size - old_size) > kMemoryBudget) return nullptr;
  void* p = realloc(ptr, new_size);
  if (p != nullptr) b->used = b->used - old_size + new_size;
  return p;
}

int g_steps;
void CountHook(lua_State* L, lua_Debug*) {
  g_steps += kHookStep;
  // With steps of 1000 the 201st call reaches 201000 and raises the error, which unwinds to
  // lua_pcall.
  if (g_steps > kInstructionBudget) luaL_error(L, "instruction budget spent");
}

// Whole words only: "format" is a name, "for" a keyword.
bool HasWord(const char* text, size_t size, const char* word) {
  size_t n = strlen(word);
  // The text has no terminator, so each read is bounded by size; words inside strings and comments
  // match too.
  for (size_t i = 0; i + n <= size; ++i) {
    if (memcmp(text + i, word, n) != 0) continue;
    auto ident = [](char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    bool before = i > 0 && ident(text[i - 1]);
    bool after = i + n < size && ident(text[i + n]);
    if (!before && !after) return true;
  }
  return false;
}
}  // namespace

const std::string& FuzzLuaRoot() {
  static const std::string root = [] {
    std::string r = FuzzScratchDir() + "/root/";
    const char* def = "lua/common_lua/common_def.lua";
    std::vector<uint8_t> bytes = FuzzReadFile(std::string(FuzzDemoRoot()) + def);
    FuzzWriteFile(r + def, bytes.data(), bytes.size());
    if (!DataRootSet(r.c_str())) FuzzFail("FuzzLuaRoot: %s does not fit", r.c_str());
    return r;
  }();
  return root;
}

bool FuzzLuaIsData(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  for (const char* word : {"while", "for", "repeat", "function", "goto"})
    if (HasWord(text, size, word)) return false;
  Budget budget = {0};
  lua_State* L = lua_newstate(BudgetAlloc, &budget);
  if (L == nullptr) return false;
  g_steps = 0;
  lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookStep);
  bool ok = luaL_loadbuffer(L, text, size, "fuzz") == 0 && lua_pcall(L, 0, 0, 0) == 0;
  // Closing frees through BudgetAlloc, so budget must outlive the state.
  lua_close(L);
  return ok;
}

void FuzzLuaWrite(const char* relative, const uint8_t* data, size_t size) {
  FuzzWriteFile(FuzzLuaRoot() + relative, data, size);
}
