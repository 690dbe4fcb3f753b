#include "framework/lua_runner.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "framework/data_root.h"
#include "framework/lua_budget.h"
#include "framework/lua_file.h"
#include "framework/lua_guard.h"
#include "framework/lua_library.h"

namespace {
constexpr size_t kPathMax = 256;

struct ScriptErrorState {
  int code;
  char text[128];
};
ScriptErrorState g_script_error;

// States inside LuaCallProtected (calls nest: a C function may run another
// script of its own state). Scripts run on the game thread only.
constexpr int kRunningMax = 16;
struct RunningState {
  lua_State* L;
  int depth;           // calls of L in progress
  bool close_pending;  // LuaStateClose came while they ran
};
struct RunningStates {
  RunningState rows[kRunningMax];
};
RunningStates g_running;

long long MonotonicMicros() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
LuaBoundClock g_bound_clock = MonotonicMicros;

// Which budget stopped a call.
enum BoundStop { kBoundRunning, kBoundInstructions, kBoundTime };

// One LuaCallProtected in progress: the hook its owner had set, put back
// when the call returns, and what the call may still spend. Calls
// nest on the C stack; the innermost is the one whose code runs, also in the
// coroutines of its state.
struct BoundCall {
  lua_Hook saved_hook;  // as the call found the state, put back after it
  int saved_mask;
  int saved_count;
  lua_Hook owner_hook;  // the owner's own hook, which the bound forwards to
  int owner_mask;
  long steps_left;
  long long started;  // g_bound_clock at the first look; -1 before it
  BoundStop stop;
  BoundCall* outer;
};
BoundCall* g_bound_call = nullptr;

void BoundHook(lua_State* L, lua_Debug* record) {
  BoundCall* call = g_bound_call;
  if (call == nullptr) return;
  if (record->event != LUA_HOOKCOUNT) {
    if (call->owner_hook != nullptr) call->owner_hook(L, record);
    return;
  }
  if (call->stop == kBoundRunning) {
    if (--call->steps_left > 0) {
      // The clock starts at the first look: a short call (every AI think)
      // reads none, and a long one's time counts from one step in.
      const long long now = g_bound_clock();
      if (call->started < 0) call->started = now;
      if (now - call->started <= kLuaCallTimeLimitMicros) return;
    }
    call->stop = call->steps_left > 0 ? kBoundTime : kBoundInstructions;
    // From now on every instruction stops the script again, so a pcall
    // inside it cannot catch the stop and go on looping.
    lua_sethook(L, BoundHook, call->owner_mask | LUA_MASKCOUNT, 1);
  }
  lua_getinfo(L, "Sl", record);
  if (call->stop == kBoundTime)
    lua_pushfstring(L, "%s:%d: ran past %d ms in one call; stopped", record->short_src, record->currentline,
                    static_cast<int>(kLuaCallTimeLimitMicros / 1000));
  else
    lua_pushfstring(L, "%s:%d: ran past %d instructions in one call; stopped", record->short_src,
                    record->currentline, static_cast<int>(kLuaCallInstructionLimit));
  lua_error(L);
}

// Bytes of the place an error object that is no text was raised at.
constexpr size_t kErrorPlaceBytes = 96;

// Message handler of the bounded call. An error object that is no text
// (error({}), error(nil)) carries no place: the first Lua function down the
// stack names it in the buffer of upvalue 1. A table's __tostring is not
// asked, since it is script code; the object itself goes on as raised.
int NoteErrorPlace(lua_State* L) {
  const int type = lua_type(L, 1);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) {
    char* place = static_cast<char*>(lua_touserdata(L, lua_upvalueindex(1)));
    lua_Debug record;
    // Level 0 is this handler, 1 the function that raised the error.
    for (int level = 1; lua_getstack(L, level, &record) != 0; ++level) {
      lua_getinfo(L, "Sl", &record);
      if (record.currentline > 0) {
        snprintf(place, kErrorPlaceBytes, "%s:%d: ", record.short_src, record.currentline);
        break;
      }
    }
  }
  lua_settop(L, 1);
  return 1;
}

RunningState* RunningRow(lua_State* L) {
  for (RunningState& r : g_running.rows)
    if (r.L == L && r.depth > 0) return &r;
  return nullptr;
}

void CloseNow(lua_State* L) {
  if (LuaGuardOwns(L)) LuaGuardClose(L);
  else LuaBudgetClose(L);
}

const char* ErrorPrefix(int code) {
  if (code == kScriptErrorRun) return "AI Run Error : ";
  if (code == kScriptErrorSyntax) return "Syntax Error : ";
  return "Load Error : ";
}

// Records a failed load or run, closes the state and clears the handle.
int FailRun(lua_State** handle, int code, const char* name) {
  ScriptErrorRecord(code, name);
  LuaStateClose(handle);
  return 1;
}

// Runs the chunk on top of the stack, protected. A run-time error is recorded
// with Lua's own message (it names the chunk and line).
int RunLoaded(lua_State** handle, const char* name) {
  char message[256];
  int result = LuaCallProtected(*handle, message, sizeof message, nullptr);
  if (result == 0) return 0;
  // Lua's message names the chunk and the line; the record keeps its start.
  printf("LuaRun: run error in %s: %s\n", name, message[0] != '\0' ? message : "(no message)");
  return FailRun(handle, kScriptErrorRun, message[0] != '\0' ? message : name);
}

int RunFileInState(lua_State** handle, const char* path) {
  if (path == nullptr) path = "";
  if (strlen(path) >= kPathMax) {
    printf("LuaRun: path too long, treated as missing: %.64s...\n", path);
    return FailRun(handle, kScriptErrorFile, path);
  }
  int result = LuaLoadDataFile(*handle, path);
  if (result != 0) {
    if (result == kScriptErrorSyntax) {
      const char* message = lua_tostring(*handle, -1);
      printf("LuaRun: %s\n", message != nullptr ? message : path);
    } else {
      // Lua's own message ends with the reason ("Is a directory").
      const char* message = lua_tostring(*handle, -1);
      const char* reason = message != nullptr ? strstr(message, path) : nullptr;
      reason = reason != nullptr ? reason + strlen(path) : ": unreadable";
      printf("LuaRun: cannot load %s%s\n", path, reason);
    }
    return FailRun(handle, result, path);
  }
  return RunLoaded(handle, path);
}

int RunChunkInState(lua_State** handle, const LuaChunk* chunk) {
  const char* name = chunk->name != nullptr ? chunk->name : "";
  // An empty chunk (no buffer) loads as an empty script.
  const char* buffer = chunk->buffer != nullptr ? chunk->buffer : "";
  size_t size = chunk->buffer != nullptr ? chunk->size : 0;
  // Lua's messages name the chunk as the file it was read from.
  char source[kPathMax + 8];
  snprintf(source, sizeof source, "@%s.lua", name);
  int result = luaL_loadbuffer(*handle, buffer, size, source);
  if (result != 0) {
    if (result == kScriptErrorSyntax) {
      const char* message = lua_tostring(*handle, -1);
      printf("LuaRun: %s: %s\n", name, message != nullptr ? message : "syntax error");
    }
    return FailRun(handle, result, name);
  }
  return RunLoaded(handle, name);
}
}  // namespace

void ScriptErrorRecord(int code, const char* text) {
  if (g_script_error.code != 0) return;
  g_script_error.code = code != 0 ? code : kScriptErrorFile;
  // Prefix and text, cut to the 127 characters the record holds.
  const char* prefix = ErrorPrefix(code);
  size_t used = strlen(prefix);
  memcpy(g_script_error.text, prefix, used);
  size_t room = sizeof g_script_error.text - 1 - used;
  size_t length = text != nullptr ? strnlen(text, room) : 0;
  if (length > 0) memcpy(g_script_error.text + used, text, length);
  g_script_error.text[used + length] = '\0';
}

const char* ScriptErrorText() { return g_script_error.code != 0 ? g_script_error.text : nullptr; }

int ScriptErrorCodeGet() { return g_script_error.code; }

void ScriptErrorClearForTest() { memset(&g_script_error, 0, sizeof g_script_error); }

int LuaPanic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", message != nullptr ? message : "?");
  return 0;
}

int LuaStateOpen(lua_State** handle) {
  // The checking allocator keeps every block apart, to see stray writes.
  lua_State* L = LuaGuardEnabled() ? LuaGuardNewState() : LuaBudgetNewState();
  *handle = L;
  if (L == nullptr) return 1;
  lua_atpanic(L, LuaPanic);
  LuaOpenScriptLibrary(L);
  return 0;
}

int LuaStateClose(lua_State** handle) {
  if (handle == nullptr || *handle == nullptr) return 0;
  lua_State* L = *handle;
  *handle = nullptr;
  if (RunningState* r = RunningRow(L)) {
    r->close_pending = true;
    return 0;
  }
  CloseNow(L);
  return 0;
}

int LuaCallProtected(lua_State* L, char* message, size_t size, bool* closed) {
  if (closed != nullptr) *closed = false;
  // The message handler goes below the function first: its memory is taken
  // before anything here is marked as running.
  char place[kErrorPlaceBytes] = "";
  lua_pushlightuserdata(L, place);
  lua_pushcclosure(L, NoteErrorPlace, 1);
  lua_insert(L, -2);
  const int handler = lua_gettop(L) - 1;
  RunningState* r = RunningRow(L);
  for (int i = 0; r == nullptr && i < kRunningMax; ++i)
    if (g_running.rows[i].depth == 0) {
      r = &g_running.rows[i];
      *r = RunningState{L, 0, false};
    }
  // Sixteen states deep no script goes; past that a close is not held off.
  if (r == nullptr) printf("LuaCallProtected: more than %d states running at once\n", kRunningMax);
  if (r != nullptr) r->depth += 1;
  // The owner's line hook (the AI and camera scripts keep their last line)
  // goes on through the bound's hook.
  BoundCall call = {lua_gethook(L),  lua_gethookmask(L), lua_gethookcount(L),
                    nullptr,         0,                  kLuaCallInstructionLimit / kLuaBoundStep,
                    -1,              kBoundRunning,      g_bound_call};
  call.owner_hook = call.saved_hook;
  call.owner_mask = call.saved_mask & ~LUA_MASKCOUNT;
  if (call.saved_hook == BoundHook) {
    // A call inside a call of the same state (or a coroutine that took the
    // bound's hook with it): forward to what the outer call forwards to.
    call.owner_hook = call.outer != nullptr ? call.outer->owner_hook : nullptr;
    call.owner_mask = call.outer != nullptr ? call.outer->owner_mask : 0;
  }
  g_bound_call = &call;
  LuaMemoryBudget* budget = LuaBudgetOf(L);
  if (budget != nullptr) {
    budget->refused[0] = '\0';
    budget->calls += 1;
  }
  lua_sethook(L, BoundHook, call.owner_mask | LUA_MASKCOUNT, kLuaBoundStep);
  const int result = lua_pcall(L, 0, 0, handler);
  g_bound_call = call.outer;
  if (budget != nullptr) budget->calls -= 1;
  if (result != 0) {
    const char* text = lua_tostring(L, -1);
    // Lua's memory error names no place; the refusal noted one.
    if (result == LUA_ERRMEM && budget != nullptr && budget->refused[0] != '\0') text = budget->refused;
    if (message != nullptr && size > 0) {
      if (text != nullptr) snprintf(message, size, "%s", text);
      else snprintf(message, size, "%serror object is a %s value", place, luaL_typename(L, -1));
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);  // the handler
  bool gone = false;
  if (r != nullptr) {
    r->depth -= 1;
    if (r->depth == 0 && r->close_pending) {
      *r = RunningState{nullptr, 0, false};
      CloseNow(L);
      gone = true;
    }
  }
  if (!gone) lua_sethook(L, call.saved_hook, call.saved_mask, call.saved_count);
  if (closed != nullptr) *closed = gone;
  return result;
}

void LuaBoundSetClock(LuaBoundClock clock) { g_bound_clock = clock != nullptr ? clock : MonotonicMicros; }

int LuaRunFile(lua_State** handle, const char* path) {
  if (LuaStateOpen(handle) != 0) return FailRun(handle, 4, path);
  return RunFileInState(handle, path);
}

int LuaRunFileIn(lua_State** handle, const char* path) {
  if (*handle == nullptr) return 1;
  return RunFileInState(handle, path);
}

int LuaRunBuffer(lua_State** handle, const LuaChunk* chunk) {
  if (LuaStateOpen(handle) != 0) return FailRun(handle, 4, chunk->name);
  return RunChunkInState(handle, chunk);
}

int LuaRunBufferIn(lua_State** handle, const LuaChunk* chunk) {
  if (*handle == nullptr) return 1;
  return RunChunkInState(handle, chunk);
}

int LuaRunDataFile(lua_State** handle, int in_state, const char* format, ...) {
  char relative[kPathMax];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(relative, sizeof relative, format, args);
  va_end(args);
  char full[kPathMax];
  bool fits = n >= 0 && static_cast<size_t>(n) < sizeof relative &&
              DataPath(full, sizeof full, relative);
  if (!fits) {
    // Report what fits of root + path; the file counts as missing.
    snprintf(full, sizeof full, "%s%s", DataRoot(), relative);
    printf("LuaRun: path too long, treated as missing: %.64s...\n", full);
    return FailRun(handle, kScriptErrorFile, full);
  }
  return in_state != 0 ? LuaRunFileIn(handle, full) : LuaRunFile(handle, full);
}
