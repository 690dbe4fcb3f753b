// The enemy AI script host: one Lua state per enemy with the registered
// function sets, the protected think call with its line hook, the error
// text, and the blackboard shared by every enemy script.
#pragma once
#include <cstdint>

#include <lua.hpp>

#include "enemy/enemy_work.h"

constexpr int kBlackboardSlots = 20;

struct EnemyApiRow {
  const char* name;
  lua_CFunction fn;  // null: not built yet, logs once that it does nothing
};
struct EnemyApiSet {
  const EnemyApiRow* rows;
  uint32_t count;
};
// Set 1 (80), set 2 (16, not for the Pteranodon), set 3 (5).
const EnemyApiSet* EnemyApiCommonSet(int n);
// The kind's own set; null outside 0 to 9.
const EnemyApiSet* EnemyApiKindSet(int32_t kind);

// A script name that may go into a path: not empty, shorter than 128, and
// without "/" or "..".
bool EnemyScriptNameOk(const char* name);

// Opens the enemy's state, registers the sets and runs its script's top
// level, protected, with this enemy current: 0, or 1 (the error recorded,
// the state closed).
int RegisterEnemyAiApi(EnemyWork* enemy);
// Calls the global `name` protected: 0, or the Lua error code after the
// error "<script>.lua : <line> line" was recorded.
int EnemyRunScript(EnemyWork* enemy, const char* name);
void EnemyScriptLineHook(lua_State* L, lua_Debug* record);
// The last line a script ran.
int EnemyScriptLastLine();

// Set by the runner before every call into a script.
EnemyWork* EnemyScriptCurrent();
void EnemyScriptSetCurrent(EnemyWork* enemy);

// The 20 slots in the game-play block.
int32_t* ScriptBlackboard();

// The calling convention of the registered functions: parameter i of n,
// counted from the script's last argument; a missing or non-number
// argument reads 0.
double EnemyArg(lua_State* L, int i, int n);
int32_t EnemyArgInt(lua_State* L, int i, int n);
