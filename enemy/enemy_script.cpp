#include "enemy/enemy_script.h"

#include <cstdio>
#include <cstdint>
#include <cstring>

#include "framework/enemy_param.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/param_reader.h"

namespace {
EnemyWork* g_current = nullptr;
int g_last_line = 0;

void Register(lua_State* L, const EnemyApiSet* set) {
  for (uint32_t i = 0; i < set->count; ++i) {
    lua_pushcfunction(L, set->rows[i].fn);
    lua_setglobal(L, set->rows[i].name);
  }
}
}  // namespace

bool EnemyScriptNameOk(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  if (strnlen(name, kEnemyScriptNameBytes) >= static_cast<size_t>(kEnemyScriptNameBytes)) return false;
  return strchr(name, '/') == nullptr && strstr(name, "..") == nullptr;
}

EnemyWork* EnemyScriptCurrent() { return g_current; }
void EnemyScriptSetCurrent(EnemyWork* enemy) { g_current = enemy; }
int EnemyScriptLastLine() { return g_last_line; }

void EnemyScriptLineHook(lua_State*, lua_Debug* record) { g_last_line = record->currentline; }

int32_t* ScriptBlackboard() { return gGameWork.play.script_blackboard; }

int RegisterEnemyAiApi(EnemyWork* e) {
  if (LuaStateOpen(&e->lua) != 0) {
    e->lua = nullptr;
    printf("RegisterEnemyAiApi: no Lua state for enemy %d\n", e->id);
    return 1;
  }
  lua_State* L = e->lua;
  Register(L, EnemyApiCommonSet(1));
  if (e->kind != kEnemyPtera) Register(L, EnemyApiCommonSet(2));
  Register(L, EnemyApiCommonSet(3));
  const EnemyApiSet* own = EnemyApiKindSet(e->kind);
  if (own != nullptr) Register(L, own);

  if (!EnemyScriptNameOk(e->script_name)) {
    printf("RegisterEnemyAiApi: enemy %d: script name \"%.64s\" refused\n", e->id, e->script_name);
    ScriptErrorRecord(kScriptErrorFile, e->script_name);
    LuaStateClose(&e->lua);
    return 1;
  }
  char chunk_name[kEnemyScriptNameBytes];
  snprintf(chunk_name, sizeof chunk_name, "%s", e->script_name);
  LuaChunk chunk = {chunk_name, nullptr, 0};
  EnemyScriptFind(&chunk);
  // The top level may call the registered functions: they act on this enemy.
  EnemyScriptSetCurrent(e);
  // Closes the state and clears the handle on failure.
  return LuaRunBufferIn(&e->lua, &chunk) != 0 ? 1 : 0;
}

int EnemyRunScript(EnemyWork* e, const char* name) {
  lua_State* L = e->lua;
  if (L == nullptr) return 0;
  lua_sethook(L, EnemyScriptLineHook, LUA_MASKLINE, 0);
  EnemyScriptSetCurrent(e);
  // Read as stored: a script's __index on its globals runs no code here.
  LuaRawGetGlobal(L, name);
  // The script may delete this enemy, whose state then closes after the call.
  char message[256];
  bool closed = false;
  const int code = LuaCallProtected(L, message, sizeof message, &closed);
  if (code == 0) return 0;
  printf("EnemyRunScript: %s.lua: %s\n", e->script_name, message[0] != '\0' ? message : "(no message)");
  char text[192];
  snprintf(text, sizeof text, "%.127s.lua : %d line", e->script_name, g_last_line);
  ScriptErrorRecord(kScriptErrorRun, text);
  // A state that ran out of memory gives it all back; the enemy goes on
  // without its script.
  if (code == LUA_ERRMEM && !closed && e->lua == L) LuaStateClose(&e->lua);
  return code;
}

double EnemyArg(lua_State* L, int i, int n) {
  const int at = lua_gettop(L) - n + 1 + i;
  if (at < 1) return 0.0;
  return lua_tonumber(L, at);
}

int32_t EnemyClampInt(double v) {
  // A NaN reads as 0; infinities and values past the 32-bit range end at its
  // bounds, so that no conversion leaves the range.
  if (v != v) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t EnemyArgInt(lua_State* L, int i, int n) { return EnemyClampInt(EnemyArg(L, i, n)); }
