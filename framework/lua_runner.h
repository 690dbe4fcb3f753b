// The program's layer over Lua 5.1: states, running files and chunks, and the
// run's first script error.
#pragma once
#include <cstdint>

#include <lua.hpp>

// An in-memory script (the enemy AI scripts are read raw into memory). The
// records name it by `name`; Lua's own messages call it "<name>.lua", the
// file it was read from ("ai_t_rex.lua:24: ...").
struct LuaChunk {
  const char* name;
  const char* buffer;
  uint32_t size;
};

// Error codes kept by the record: 2 run-time error, 3 syntax error, any other
// non-zero value a load error.
enum ScriptErrorCode {
  kScriptErrorRun = 2,
  kScriptErrorSyntax = 3,
  kScriptErrorFile = 6,
};

// Keeps the first error of the run: later calls do nothing. The formatted
// text is cut to 127 characters.
void ScriptErrorRecord(int code, const char* text);
// The recorded message, or null when nothing was recorded.
const char* ScriptErrorText();
// The recorded code, 0 when none.
int ScriptErrorCodeGet();
// Forgets the recorded error. Tests only: the game never clears the record.
void ScriptErrorClearForTest();

// The panic function of every state: what the library does with an error
// outside any protected call is to print its message here, then end the
// program.
int LuaPanic(lua_State* L);

// A new state with the scripts' library (lua_library.h): 0 ok, 1 when none
// could be made. Its memory is bounded (lua_budget.h); it gets the checking
// allocator of lua_guard.h when that is on.
int LuaStateOpen(lua_State** handle);
// Closes the state if the handle is set and clears the handle; returns 0.
// A state inside LuaCallProtected (one of its C functions deleted the object
// that owns it) is closed when that call returns, not under liblua's feet.
int LuaStateClose(lua_State** handle);

// Instructions one protected call may run. A script that never returns (a
// data file that loops, an AI think or camera script stuck in a loop) is
// stopped there with a run-time error naming its chunk and line, which its
// caller reports as for any other run-time error. The largest demo data file
// runs about 2,000 instructions, ten thousand times fewer; a list of a
// hundred thousand rows still fits. A stopped script costs a tenth of a
// second or so. Library work counts too (LuaBoundCharge).
constexpr long kLuaCallInstructionLimit = 20000000;
// CPU time one protected call may take, on the thread's own CPU clock (a
// machine stopped for a while costs a script nothing), counted from the
// call's start by a CPU timer: at the deadline whichever Lua thread of the
// call runs, the call's own or a coroutine, stops at its next instruction.
// A library function running then finishes first; the ones whose work grows
// with their arguments are charged (LuaBoundCharge), and the memory bound
// caps the rest. The slowest demo data file runs in about 1.2 ms, an AI
// think in about a microsecond, a list of a hundred thousand rows in about
// 0.1 s.
constexpr long kLuaCallTimeLimitMicros = 1000000;
// Instructions between two looks at the instruction and memory budgets: a
// call looks first after kLuaBoundFirstStep, then twice as many each time
// while a step takes less than kLuaBoundLookMicros, up to kLuaBoundStep; a
// slower step makes the next one sixteen times shorter, down to one
// instruction. The instructions of the call's coroutines count too: each
// resume counts as at least its first step (kLuaBoundCoroutineStep at
// most), since a coroutine that gives control back before its count runs
// out tells nobody how many it ran.
constexpr int kLuaBoundStep = 10000;
constexpr int kLuaBoundFirstStep = 100;
constexpr int kLuaBoundCoroutineStep = 100;
constexpr long kLuaBoundLookMicros = 10000;
// Library work counted as one instruction: an element a table function
// touches (a comparison of table.sort, a slot table.insert moves), or this
// many bytes a string function reads or makes.
constexpr int kLuaBoundBytesPerInstruction = 64;

// Test seam: the clock of the time bound, in microseconds (the thread's CPU
// clock by default; null restores it). With a clock of its own the CPU timer
// is not armed, and that clock alone decides.
typedef long long (*LuaBoundClock)();
void LuaBoundSetClock(LuaBoundClock clock);

// Counts library work as `instructions` of the innermost protected call of
// L's state: the scripts' library charges it before the work where the work
// is known, after it where only the result tells. At every kLuaBoundStep of
// them both budgets are looked at as the hook does, and a call past one is
// stopped there (the bound's error at the script's line, raised in L).
// Outside a call it does nothing.
void LuaBoundCharge(lua_State* L, double instructions);
// Looks at both budgets now, without counting: after a library call whose
// work is not known but may have been long (a pattern with a costly worst
// case).
void LuaBoundLook(lua_State* L);
// The allocator's side (it may neither collect nor raise): the state of
// `budget` went past the memory bound, or made kLuaBoundLookBytes more, in a
// call; the call's thread looks at its next instruction (a coroutine at its
// next step), and collects first when past the memory bound.
struct LuaMemoryBudget;
void LuaBoundLookSoon(LuaMemoryBudget* budget);

// lua_resume of co (a coroutine of L's state, its nargs arguments moved to
// it) under the bounds of the call it runs in: no coroutine is resumed once
// the call is stopped, its instructions count, and a stop in it stops L too
// (raised in L, with the coroutine's words where they came from it).
// Outside a call, lua_resume itself.
int LuaBoundResume(lua_State* L, lua_State* co, int nargs);

// lua_pcall of the function on top of the stack with no arguments and no
// results, bounded by kLuaCallInstructionLimit and kLuaCallTimeLimitMicros
// and, for the state, kLuaStateMemoryLimit (the owner's hook, such as a line
// hook, keeps working during the call and is set again after it). On an
// error its message is copied to `message` and popped; an error object that
// is no string or number is named by the place that raised it and its type
// ("x.lua:3: error object is a table value"); a memory error (the state ran past kLuaStateMemoryLimit) gets the
// chunk and line where it came. A LuaStateClose of L meanwhile is carried
// out here, after the call: *closed (when given) tells whether L is gone.
int LuaCallProtected(lua_State* L, char* message, size_t size, bool* closed);

// Loads a file (full path) and runs its top level, protected, in a new state
// (LuaRunFile) or in the state already in *handle (LuaRunFileIn). 0 ok; on
// failure the error is recorded, the state closed, *handle := 0, result 1.
// A path of 256 characters or more is a missing file; a precompiled chunk
// is refused as a syntax error (lua_file.h, LuaLoadDataFile).
int LuaRunFile(lua_State** handle, const char* path);
int LuaRunFileIn(lua_State** handle, const char* path);

// The same for an in-memory chunk; an error is recorded with the chunk name.
int LuaRunBuffer(lua_State** handle, const LuaChunk* chunk);
int LuaRunBufferIn(lua_State** handle, const LuaChunk* chunk);

// Formats a path relative to the data root and runs root + path in a new
// state (in_state 0) or the existing one (in_state 1). A path that does not
// fit in 256 bytes is a missing file (load error recorded, state closed).
int LuaRunDataFile(lua_State** handle, int in_state, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
