#include "framework/lua_runner.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <signal.h>
#include <unistd.h>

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

long long ThreadCpuMicros() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
LuaBoundClock g_bound_clock = ThreadCpuMicros;

// Which budget stopped a call.
enum BoundStop { kBoundRunning, kBoundInstructions, kBoundTime };

// One LuaCallProtected in progress: the hook its owner had set, put back
// when the call returns, and what the call may still spend. Calls
// nest on the C stack; the innermost is the one whose code runs, also in the
// coroutines of its state.
struct BoundCall {
  lua_State* L;
  LuaMemoryBudget* budget;  // of L's state; null for a state of neither allocator
  lua_Hook saved_hook;      // as the call found the state, put back after it
  int saved_mask;
  int saved_count;
  lua_Hook owner_hook;  // the owner's own hook, which the bound forwards to
  int owner_mask;
  long instructions_left;
  double charged;      // library work not yet a whole step
  int step;            // instructions between two looks now
  long long started;   // g_bound_clock at the call's start
  long long looked;    // g_bound_clock at the last look
  BoundStop stop;
  // The call's thread that runs now: L, or the coroutine it resumed (and
  // the one that resumed, and so on down).
  lua_State* volatile running;
  long long outer_deadline;  // the CPU timer's deadline as the call found it; 0 none
  bool timed;                // the CPU timer watches the call
  BoundCall* outer;
};
BoundCall* volatile g_bound_call = nullptr;

// The CPU timer of the calls: it counts the CPU time of the thread that runs
// the scripts and, at a call's deadline, makes whichever Lua thread runs
// stop at its next instruction, as an interpreter's interrupt does, however
// few instructions it has run and whatever library call it was in. The time
// the hook's looks read decides nothing on its own: a warm look step, a
// coroutine that never runs out of its count, one long library call in a
// loop are all stopped by the timer.
struct CallTimer {
  bool made;
  bool failed;
  pid_t thread;  // whose CPU clock it counts
  timer_t id;
  volatile long long deadline;  // thread CPU micros it is armed for; 0 none
};
CallTimer g_timer;
volatile sig_atomic_t g_time_up;  // the armed deadline passed

void BoundHook(lua_State* L, lua_Debug* record);

void SetBoundHook(lua_State* thread, const BoundCall* call, int count) {
  lua_sethook(thread, BoundHook, call->owner_mask | LUA_MASKCOUNT, count);
}

// Whether the call is past a budget now; notes which.
bool PastABudget(BoundCall* call) {
  if (call->instructions_left <= 0) call->stop = kBoundInstructions;
  else if ((call->timed && g_time_up != 0) || g_bound_clock() - call->started > kLuaCallTimeLimitMicros)
    call->stop = kBoundTime;
  return call->stop != kBoundRunning;
}

// Raises the stop in L at the script's line (the innermost Lua function: the
// stop may come inside a library function).
int Stop(lua_State* L, const BoundCall* call) {
  // From now on every instruction stops the script again, so a pcall
  // inside it cannot catch the stop and go on looping.
  SetBoundHook(L, call, 1);
  lua_Debug ar;
  int level = 0;
  bool found = false;
  while (!found && lua_getstack(L, level++, &ar) != 0) {
    lua_getinfo(L, "Sl", &ar);
    found = ar.currentline > 0;
  }
  if (found) lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
  else lua_pushliteral(L, "");
  if (call->stop == kBoundTime)
    lua_pushfstring(L, "ran past %d ms in one call; stopped", static_cast<int>(kLuaCallTimeLimitMicros / 1000));
  else
    lua_pushfstring(L, "ran past %d instructions in one call; stopped", static_cast<int>(kLuaCallInstructionLimit));
  lua_concat(L, 2);
  return lua_error(L);
}

// At an instruction, after the allocator went past the memory bound: a full
// collection first, so that only more than the bound of live data is
// refused. The refusal is Lua's own memory error, raised by the next block.
void LookAtMemory(lua_State* L, LuaMemoryBudget* b) {
  if (b == nullptr || !b->over) return;
  b->over = false;
  lua_gc(L, LUA_GCCOLLECT, 0);
  if (b->used <= kLuaStateMemoryLimit) return;
  b->refuse_next = true;
  lua_newuserdata(L, 1);
  b->refuse_next = false;  // only when even that block came (it cannot)
}

void BoundHook(lua_State* L, lua_Debug* record) {
  BoundCall* call = g_bound_call;
  if (call == nullptr) return;
  if (record->event != LUA_HOOKCOUNT) {
    if (call->owner_hook != nullptr) call->owner_hook(L, record);
    return;
  }
  if (call->stop == kBoundRunning) {
    // A look asked for sooner (LuaBoundLookSoon, or a coroutine made while
    // one was) leaves the step as it was.
    const int count = lua_gethookcount(L);
    call->instructions_left -= count;
    const long long now = g_bound_clock();
    if (count == call->step)
      call->step = now - call->looked < kLuaBoundLookMicros ? std::min(call->step * 2, kLuaBoundStep)
                                                             : std::max(call->step / 16, 1);
    call->looked = now;
    SetBoundHook(L, call, call->step);
    if (!PastABudget(call)) {
      LookAtMemory(L, call->budget);
      return;
    }
  }
  Stop(L, call);
}

int CallTimerSignal() { return SIGRTMIN + 2; }

// On the scripts' thread (the timer's signal goes to it alone).
void OnCallTimer(int, siginfo_t*, void*) {
  const int saved_errno = errno;
  const long long deadline = g_timer.deadline;
  // A signal of a deadline since disarmed (or moved on) stops nothing.
  if (deadline != 0 && ThreadCpuMicros() >= deadline) {
    g_time_up = 1;
    BoundCall* call = g_bound_call;
    lua_State* running = call != nullptr ? call->running : nullptr;
    if (running != nullptr) lua_sethook(running, BoundHook, call->owner_mask | LUA_MASKCOUNT, 1);
  }
  errno = saved_errno;
}

// The timer of this thread, made at its first call here (and again when
// calls come from another thread). False where the system has none: the
// looks alone bound the time then.
bool CallTimerReady() {
  const pid_t self = gettid();
  if (g_timer.made && g_timer.thread == self) return true;
  if (g_timer.failed) return false;
  if (g_timer.made) {
    timer_delete(g_timer.id);
    g_timer.made = false;
  }
  struct sigaction action = {};
  action.sa_sigaction = OnCallTimer;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigevent event = {};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = CallTimerSignal();
  event._sigev_un._tid = self;  // the field glibc has no name for
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, CallTimerSignal());
  if (sigaction(CallTimerSignal(), &action, nullptr) != 0 ||
      pthread_sigmask(SIG_UNBLOCK, &one, nullptr) != 0 ||
      timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &g_timer.id) != 0) {
    printf("LuaCallProtected: no CPU timer (%s); a call's time is looked at between its instructions only\n",
           strerror(errno));
    g_timer.failed = true;
    return false;
  }
  g_timer.made = true;
  g_timer.thread = self;
  return true;
}

// Arms the timer for a deadline of the thread's CPU time (0 disarms it). A
// deadline already passed fires at once.
void CallTimerArm(long long deadline) {
  g_timer.deadline = deadline;
  itimerspec when = {};
  when.it_value.tv_sec = static_cast<time_t>(deadline / 1000000);
  when.it_value.tv_nsec = static_cast<long>(deadline % 1000000) * 1000;
  if (deadline != 0 && when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
  timer_settime(g_timer.id, TIMER_ABSTIME, &when, nullptr);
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
  if (LuaChunkIsPrecompiled(buffer, size)) {
    printf("LuaRun: %s: precompiled chunk refused\n", name);
    return FailRun(handle, kScriptErrorSyntax, name);
  }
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
  BoundCall call = {};
  call.L = L;
  call.budget = LuaBudgetOf(L);
  call.saved_hook = lua_gethook(L);
  call.saved_mask = lua_gethookmask(L);
  call.saved_count = lua_gethookcount(L);
  call.owner_hook = call.saved_hook;
  call.owner_mask = call.saved_mask & ~LUA_MASKCOUNT;
  call.instructions_left = kLuaCallInstructionLimit;
  call.step = kLuaBoundFirstStep;
  call.started = g_bound_clock();
  call.looked = call.started;
  call.stop = kBoundRunning;
  call.running = L;
  call.outer = g_bound_call;
  // The timer counts the thread's CPU time; a clock of the tests' own
  // decides alone.
  call.timed = g_bound_clock == ThreadCpuMicros && CallTimerReady();
  call.outer_deadline = g_timer.deadline;
  if (call.saved_hook == BoundHook) {
    // A call inside a call of the same state (or a coroutine that took the
    // bound's hook with it): forward to what the outer call forwards to.
    call.owner_hook = call.outer != nullptr ? call.outer->owner_hook : nullptr;
    call.owner_mask = call.outer != nullptr ? call.outer->owner_mask : 0;
  }
  g_bound_call = &call;
  LuaMemoryBudget* budget = call.budget;
  if (budget != nullptr) {
    budget->refused[0] = '\0';
    budget->calls += 1;
  }
  SetBoundHook(L, &call, call.step);
  if (call.timed) {
    // A call inside another ends by the outer one's deadline at the latest.
    const long long deadline = call.started + kLuaCallTimeLimitMicros;
    g_time_up = 0;
    CallTimerArm(call.outer_deadline != 0 ? std::min(call.outer_deadline, deadline) : deadline);
  }
  const int result = lua_pcall(L, 0, 0, handler);
  // The outer call runs again before its deadline comes back: one already
  // passed fires at once, and stops the outer call's running thread.
  g_bound_call = call.outer;
  if (call.timed) {
    g_time_up = 0;
    CallTimerArm(call.outer_deadline);
  }
  if (budget != nullptr) {
    budget->calls -= 1;
    budget->refuse_next = false;
  }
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

void LuaBoundSetClock(LuaBoundClock clock) { g_bound_clock = clock != nullptr ? clock : ThreadCpuMicros; }

void LuaBoundCharge(lua_State* L, double instructions) {
  BoundCall* call = g_bound_call;
  if (call == nullptr || call->budget != LuaBudgetOf(L)) return;
  if (call->stop != kBoundRunning) {
    Stop(L, call);
    return;
  }
  call->charged += instructions;
  if (call->charged < kLuaBoundStep) return;
  const double whole = floor(call->charged);
  call->charged -= whole;
  call->instructions_left =
      whole < static_cast<double>(call->instructions_left) ? call->instructions_left - static_cast<long>(whole) : 0;
  if (PastABudget(call)) Stop(L, call);
}

void LuaBoundLook(lua_State* L) {
  BoundCall* call = g_bound_call;
  if (call == nullptr || call->budget != LuaBudgetOf(L)) return;
  if (call->stop != kBoundRunning || PastABudget(call)) Stop(L, call);
}

void LuaBoundLookSoon(LuaMemoryBudget* budget) {
  for (BoundCall* call = g_bound_call; call != nullptr; call = call->outer) {
    if (call->budget != budget) continue;
    if (call->stop != kBoundRunning) return;  // every instruction looks already
    // The allocator knows no thread: the call's thread that runs now.
    SetBoundHook(call->running, call, 1);
    return;
  }
}

int LuaBoundResume(lua_State* L, lua_State* co, int nargs) {
  BoundCall* call = g_bound_call;
  if (call == nullptr || call->budget != LuaBudgetOf(L)) return lua_resume(co, nargs);
  // Once the call is stopped no coroutine of it runs again.
  if (call->stop != kBoundRunning || PastABudget(call)) Stop(L, call);
  // A new coroutine starts with the count it copied from its maker; a
  // short one gives it back before the count runs out, so each resume is
  // counted as its whole first step (kLuaBoundCoroutineStep at most).
  SetBoundHook(co, call, std::min(call->step, kLuaBoundCoroutineStep));
  lua_State* const resumer = call->running;
  call->running = co;
  // The timer may have fired before co was the running thread.
  if (g_time_up != 0 && call->timed) {
    call->running = resumer;
    return Stop(L, call);
  }
  const int status = lua_resume(co, nargs);
  call->running = resumer;
  const long uncounted = lua_gethookcount(co);
  call->instructions_left = uncounted < call->instructions_left ? call->instructions_left - uncounted : 0;
  if (call->stop == kBoundRunning && !PastABudget(call)) return status;
  // The resumer stops too: with the stop's own words where they came from
  // the coroutine (they name the line it was stopped at), else at its own.
  if (status != 0 && status != LUA_YIELD && lua_type(co, -1) == LUA_TSTRING && lua_objlen(co, -1) > 0) {
    SetBoundHook(L, call, 1);
    lua_xmove(co, L, 1);
    return lua_error(L);
  }
  return Stop(L, call);
}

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
