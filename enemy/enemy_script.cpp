#include "enemy/enemy_script.h"

#include <cstdio>
#include <cstring>

#include "framework/enemy_param.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"

namespace {
constexpr int kSetCount = 3;
EnemyWork* g_current = nullptr;
int g_last_line = 0;

// A function of sets 1 to 3 that is not built yet: the script's call does
// nothing and the first one says so. Upvalues: its name and a flag byte.
int NotBuilt(lua_State* L) {
  uint8_t* logged = static_cast<uint8_t*>(lua_touserdata(L, lua_upvalueindex(2)));
  if (logged != nullptr && *logged == 0) {
    *logged = 1;
    printf("EnemyScript: %s does nothing yet\n", lua_tostring(L, lua_upvalueindex(1)));
  }
  return 0;
}

// One flag per row of every set, the kind sets after the common ones.
uint8_t g_logged[kSetCount + kEnemyKinds][96];

void Register(lua_State* L, const EnemyApiSet* set, int which) {
  for (uint32_t i = 0; i < set->count; ++i) {
    const EnemyApiRow& row = set->rows[i];
    if (row.fn != nullptr) {
      lua_pushcfunction(L, row.fn);
    } else {
      lua_pushstring(L, row.name);
      lua_pushlightuserdata(L, i < sizeof g_logged[0] ? &g_logged[which][i] : nullptr);
      lua_pushcclosure(L, NotBuilt, 2);
    }
    lua_setglobal(L, row.name);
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
  Register(L, EnemyApiCommonSet(1), 0);
  if (e->kind != kEnemyPtera) Register(L, EnemyApiCommonSet(2), 1);
  Register(L, EnemyApiCommonSet(3), 2);
  const EnemyApiSet* own = EnemyApiKindSet(e->kind);
  if (own != nullptr) Register(L, own, kSetCount + e->kind);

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
  lua_getglobal(L, name);
  const int code = lua_pcall(L, 0, 0, 0);
  if (code == 0) return 0;
  const char* message = lua_tostring(L, -1);
  printf("EnemyRunScript: %s.lua: %s\n", e->script_name, message != nullptr ? message : "(no message)");
  lua_pop(L, 1);
  char text[192];
  snprintf(text, sizeof text, "%.127s.lua : %d line", e->script_name, g_last_line);
  ScriptErrorRecord(code, text);
  return code;
}

double EnemyArg(lua_State* L, int i, int n) {
  const int at = lua_gettop(L) - n + 1 + i;
  if (at < 1) return 0.0;
  return lua_tonumber(L, at);
}

int32_t EnemyArgInt(lua_State* L, int i, int n) {
  const double v = EnemyArg(L, i, n);
  // Truncated toward zero; out of range or NaN reads as 0.
  if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
  return static_cast<int32_t>(v);
}
