// The standard library as the data and AI scripts see it. They read and
// compute; none of them may end the program, run a command, write a file,
// load C code or reach outside the data root, so those calls are left out:
// os keeps clock, date, difftime and time; io keeps write, close, type and
// an open that reads below the data root; dofile and loadfile take files
// below the data root only; there is no package library (no require or
// module), no debug library (the bounds' hook stays) and no newproxy (no
// garbage-collection hook to run at close). A call of a missing one is a
// run-time error at its line. loadstring, load, loadfile and dofile load
// source only: a precompiled chunk (Lua's checker does not make hostile
// bytecode safe) fails as a load does, "...: precompiled chunk refused".
//
// The hook that bounds a call runs between instructions only, so the
// library functions that may work long inside one call count their work to
// the call's budgets (LuaBoundCharge, lua_runner.h): table.sort per
// comparison, table.concat, insert, remove and unpack per element, rep,
// upper, lower, reverse, format, sub and gsub per byte read or made.
// string.rep refuses a result past the memory bound at once, and find,
// match, gmatch and gsub refuse a pattern of more than kLuaPatternItemLimit
// items or one whose worst case for its subject passes kLuaPatternWorkLimit
// steps, and look at the time after a call whose worst case is long. A
// concatenation (the `..` operator) is no function: its size is bounded by
// the memory bound, so the time of one, and the allocator asks for a look
// at the time every kLuaBoundLookBytes a script makes (lua_budget.h).
#pragma once
#include <cstddef>

#include <lua.hpp>

// Items of one pattern at most (each may nest the matcher once on the C
// stack; Lua's own later versions stop at 200 levels).
constexpr int kLuaPatternItemLimit = 200;
// Matcher steps one call may need in the worst case: the starting places
// (one when anchored) times, for each repeated item, the subject's length
// (2 for '?'), times the characters of class the items read (a set its
// length, any other item one). 10^8 of them run in about 0.1 s; "a*b"
// passes it on a subject of about 5,800 characters, an anchored
// "^%s*(.-)%s*$" on one of about 250, a set of 10,000 characters on a
// subject of 10,000. No demo data file matches patterns.
constexpr double kLuaPatternWorkLimit = 1e8;

// Opens that library into a new state.
void LuaOpenScriptLibrary(lua_State* L);

// The worst-case steps of matching `pattern` over a subject of `length`
// characters (anchored: whether a leading '^' anchors it; plain: a plain
// find), and its items into *items.
double LuaPatternWork(const char* pattern, size_t size, size_t length, bool anchored, bool plain, int* items);

// Whether a chunk is precompiled: Lua reads it as bytecode when its first
// byte is the signature's.
bool LuaChunkIsPrecompiled(const char* text, size_t size);
