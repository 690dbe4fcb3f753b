#include "framework/lua_library.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/data_root.h"
#include "framework/datafile.h"
#include "framework/lua_budget.h"
#include "framework/lua_file.h"
#include "framework/lua_runner.h"

namespace {
// The libraries the scripts get (no package, no debug).
const luaL_Reg kLibraries[] = {
    {"", luaopen_base},           {LUA_TABLIBNAME, luaopen_table}, {LUA_IOLIBNAME, luaopen_io},
    {LUA_OSLIBNAME, luaopen_os},  {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math},
};

// What a library table keeps; the rest goes. Null ends a list.
struct KeptFields {
  const char* table;
  const char* const* names;
};
const char* const kOsKept[] = {"clock", "date", "difftime", "time", nullptr};
const char* const kIoKept[] = {"write", "close", "type", "open", nullptr};
const KeptFields kKept[] = {{LUA_OSLIBNAME, kOsKept}, {LUA_IOLIBNAME, kIoKept}};
// Globals of the base library that go.
const char* const kBaseDropped[] = {"newproxy"};

bool Listed(const char* const* names, const char* name) {
  for (; *names != nullptr; ++names)
    if (strcmp(*names, name) == 0) return true;
  return false;
}

// Clears every field of the table on top of the stack not in `names`.
void KeepOnly(lua_State* L, const char* const* names) {
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    lua_pop(L, 1);
    if (lua_type(L, -1) == LUA_TSTRING && Listed(names, lua_tostring(L, -1))) continue;
    lua_pushvalue(L, -1);
    lua_pushnil(L);
    lua_rawset(L, -4);  // clearing a field the traversal has seen is allowed
  }
}

// Runs upvalue 1 (the library's own function) on the arguments as given, in
// the wrapper's own frame, so that its errors name the script's line and
// the function as the script called it.
int CallOriginal(lua_State* L) { return lua_tocfunction(L, lua_upvalueindex(1))(L); }

// Whether a path names a file below the data root: it starts with the root
// and no part of it is "..".
bool BelowDataRoot(const char* path) {
  const char* root = DataRoot();
  const size_t n = strlen(root);
  if (n == 0 || strncmp(path, root, n) != 0) return false;
  for (const char* part = path; *part != '\0';) {
    const size_t length = strcspn(part, "/");
    if (length == 2 && part[0] == '.' && part[1] == '.') return false;
    part += length;
    if (*part == '/') ++part;
  }
  return true;
}

// The path argument of dofile and loadfile, or an error: a file below the
// data root (not standard input).
const char* DataFileArgument(lua_State* L, const char* name) {
  const char* path = lua_tostring(L, 1);
  if (path == nullptr || !BelowDataRoot(path))
    luaL_error(L, "%s: %s is not below the data root", name, path != nullptr ? path : "standard input");
  char reason[96];
  if (const char* refused = LuaDataFileRefusal(path, reason, sizeof reason))
    luaL_error(L, "%s: %s: %s", name, path, refused);
  return path;
}

// loadfile and dofile as the library has them, on the loader that refuses
// a precompiled chunk.
int DataLoadfile(lua_State* L) {
  const char* path = DataFileArgument(L, "loadfile");
  if (LuaLoadDataFile(L, path) == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

int DataDofile(lua_State* L) {
  const char* path = DataFileArgument(L, "dofile");
  const int n = lua_gettop(L);
  if (LuaLoadDataFile(L, path) != 0) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - n;
}

// loadstring: the library's own for source text, its bytes counted as
// work (the compiler reads and copies them all).
int SourceLoadstring(lua_State* L) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  if (LuaChunkIsPrecompiled(text, size)) {
    lua_pushnil(L);
    lua_pushliteral(L, "loadstring: precompiled chunk refused");
    return 2;
  }
  LuaBoundCharge(L, static_cast<double>(size) / kLuaBoundBytesPerInstruction);
  return CallOriginal(L);
}

// load: the pieces the script's function gives, as the library reads them
// (slot 3 keeps the last), up to a first piece that is precompiled.
struct ScriptPieces {
  bool first;
  bool precompiled;
  double bytes;  // of the pieces read
};
const char* ReadScriptPiece(lua_State* L, void* data, size_t* size) {
  ScriptPieces* pieces = static_cast<ScriptPieces*>(data);
  luaL_checkstack(L, 2, "too many nested functions");
  lua_pushvalue(L, 1);
  lua_call(L, 0, 1);
  if (lua_isnil(L, -1)) {
    *size = 0;
    return nullptr;
  }
  if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
  lua_replace(L, 3);
  const char* piece = lua_tolstring(L, 3, size);
  pieces->bytes += static_cast<double>(*size);
  if (pieces->first && LuaChunkIsPrecompiled(piece, *size)) pieces->precompiled = true;
  pieces->first = false;
  return pieces->precompiled ? nullptr : piece;
}

int SourceLoad(lua_State* L) {
  const char* name = luaL_optstring(L, 2, "=(load)");
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 3);
  ScriptPieces pieces = {true, false, 0};
  const int status = lua_load(L, ReadScriptPiece, &pieces, name);
  // Counted after the compiler: a stop raised inside it would be taken for
  // a syntax error.
  LuaBoundCharge(L, pieces.bytes / kLuaBoundBytesPerInstruction);
  if (status == 0 && !pieces.precompiled) return 1;
  if (status == 0) {
    lua_pop(L, 1);
    lua_pushliteral(L, "load: precompiled chunk refused");
  }
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// io.open, to read a file below the data root: the file the data files'
// one opening checked is the one the script reads (opened again by name, a
// FIFO put in its place between the two would hold the boot for good). Its
// handle is the library's own, closed by the library's own close (the
// wrapper's environment is io's).
int OpenForReading(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  const char* mode = luaL_optstring(L, 2, "r");
  if (!BelowDataRoot(path) || (strcmp(mode, "r") != 0 && strcmp(mode, "rb") != 0))
    return luaL_error(L, "io.open: %s (\"%s\"): files open for reading below the data root only", path, mode);
  uint64_t size = 0;
  DataFileFault fault = kDataFileOk;
  const int fd = DataFileOpen(path, kLuaFileMaxBytes, &size, &fault);
  if (fd < 0 && fault == kDataFileMissing) {
    // As the library says a missing file: nil, the message, the number.
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", path, strerror(ENOENT));
    lua_pushinteger(L, ENOENT);
    return 3;
  }
  if (fd < 0) {
    char reason[96];
    return luaL_error(L, "io.open: %s: %s", path, DataFileReason(reason, sizeof reason, fault, size, kLuaFileMaxBytes));
  }
  FILE** handle = static_cast<FILE**>(lua_newuserdata(L, sizeof(FILE*)));
  *handle = nullptr;
  luaL_getmetatable(L, LUA_FILEHANDLE);
  lua_setmetatable(L, -2);
  *handle = fdopen(fd, "r");
  if (*handle == nullptr) {
    const int err = errno;
    close(fd);
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", path, strerror(err));
    lua_pushinteger(L, err);
    return 3;
  }
  return 1;
}

// The bytes of a string argument or result; 0 for any other value.
double StringBytes(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TSTRING ? static_cast<double>(lua_objlen(L, index)) : 0;
}

// string.rep: a result past the memory bound is refused before any work
// (an empty string repeated any number of times is made at once), and so is
// a count that is no number (0/0), which no bound could charge.
int BoundedRep(lua_State* L) {
  size_t size = 0;
  luaL_checklstring(L, 1, &size);
  const lua_Number count = luaL_checknumber(L, 2);
  if (std::isnan(count)) return luaL_argerror(L, 2, "the count is not a number (nan)");
  if (size == 0 || count < 1) {
    lua_pushliteral(L, "");
    return 1;
  }
  if (static_cast<double>(size) * count > static_cast<double>(kLuaStateMemoryLimit)) {
    char text[96];
    snprintf(text, sizeof text, "string.rep: %.0f times %zu characters is past the memory bound", count, size);
    return luaL_error(L, "%s", text);
  }
  LuaBoundCharge(L, static_cast<double>(size) * count / kLuaBoundBytesPerInstruction);
  return CallOriginal(L);
}

// How a matcher reads its arguments (subject, pattern, then these).
struct PatternCall {
  const char* name;
  bool anchors;   // a leading '^' anchors the pattern
  bool has_init;  // argument 3 is the first character to try
  bool may_plain; // argument 4 asks for a plain find
  bool counts_result;  // the result's bytes count as work (gsub's new string)
};
const PatternCall kPatternCalls[] = {
    {"find", true, true, true, false},
    {"match", true, true, false, false},
    {"gmatch", false, false, false, false},
    {"gsub", true, false, false, true},
};

// find, match, gmatch, gsub: the library's own for a pattern whose worst
// case stays within the bounds. Upvalue 2 points at the PatternCall row.
int BoundedMatch(lua_State* L) {
  const PatternCall* call = static_cast<const PatternCall*>(lua_touserdata(L, lua_upvalueindex(2)));
  size_t length = 0, size = 0;
  luaL_checklstring(L, 1, &length);
  const char* pattern = luaL_checklstring(L, 2, &size);
  if (call->has_init) {
    // The first character as the library takes it: negative from the end.
    lua_Integer init = luaL_optinteger(L, 3, 1);
    if (init < 0) init += static_cast<lua_Integer>(length) + 1;
    if (init > 1) length -= init - 1 < static_cast<lua_Integer>(length) ? init - 1 : length;
  }
  // The library finds plainly when asked to or when nothing in the pattern is special.
  const bool plain = call->may_plain && (lua_toboolean(L, 4) || strpbrk(pattern, "^$*+?.([%-") == nullptr);
  int items = 0;
  const double work = LuaPatternWork(pattern, size, length, call->anchors, plain, &items);
  if (items > kLuaPatternItemLimit)
    return luaL_error(L, "string.%s: a pattern of %d items, at most %d", call->name, items, kLuaPatternItemLimit);
  if (work > kLuaPatternWorkLimit) {
    // Lua's own formatting knows no widths or %g.
    char text[160];
    snprintf(text, sizeof text, "string.%s: pattern \"%.32s\" over %zu characters may take %.3g steps, at most %.3g",
             call->name, pattern, length, work, kLuaPatternWorkLimit);
    return luaL_error(L, "%s", text);
  }
  const int results = CallOriginal(L);
  // The worst case is far from what most calls do: a call that may have
  // been long looks at the time, a short one counts its worst case (a step
  // is a byte read).
  if (work > kLuaBoundStep) LuaBoundLook(L);
  else LuaBoundCharge(L, work / kLuaBoundBytesPerInstruction);
  if (call->counts_result) LuaBoundCharge(L, StringBytes(L, lua_gettop(L) - results + 1) / kLuaBoundBytesPerInstruction);
  return results;
}

// What a string function's work is counted by, in bytes: its first
// argument, read before the call, and its result, after it.
struct CountedString {
  const char* name;
  bool argument;
  bool result;
};
const CountedString kCountedStrings[] = {
    {"upper", true, false}, {"lower", true, false}, {"reverse", true, false},
    {"format", true, true}, {"sub", false, true},
};


int CountedStringCall(lua_State* L) {
  const CountedString* row = static_cast<const CountedString*>(lua_touserdata(L, lua_upvalueindex(2)));
  if (row->argument) LuaBoundCharge(L, StringBytes(L, 1) / kLuaBoundBytesPerInstruction);
  const int results = CallOriginal(L);
  if (row->result) LuaBoundCharge(L, StringBytes(L, lua_gettop(L) - results + 1) / kLuaBoundBytesPerInstruction);
  return results;
}

// table.sort: each comparison, the script's function or the library's "<",
// counts as one instruction (one sort may compare n^2 times on a hostile
// order). Upvalue 1: the script's function, or nil.
int CountedLess(lua_State* L) {
  LuaBoundCharge(L, 1);
  if (lua_isnil(L, lua_upvalueindex(1))) {
    lua_pushboolean(L, lua_lessthan(L, 1, 2));
    return 1;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, 2, 1);
  return 1;
}

int CountedSort(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  lua_pushcclosure(L, CountedLess, 1);
  return CallOriginal(L);
}

// table.concat: one per element before (as many as the table can give
// before its first missing one), the rest and the result's bytes after.
int CountedConcat(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const double length = static_cast<double>(lua_objlen(L, 1));
  const double first = static_cast<double>(luaL_optinteger(L, 3, 1));
  const double last = lua_isnoneornil(L, 4) ? length : static_cast<double>(luaL_checkinteger(L, 4));
  const double elements = last >= first ? last - first + 1 : 0;
  const double before = elements < length + 1 ? elements : length + 1;
  LuaBoundCharge(L, before);
  const int results = CallOriginal(L);
  LuaBoundCharge(L, elements - before + StringBytes(L, -1) / kLuaBoundBytesPerInstruction);
  return results;
}

// table.insert, table.remove: one per element moved, before.
int CountedInsert(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const double end = static_cast<double>(lua_objlen(L, 1)) + 1;
  if (lua_gettop(L) == 3) {
    const double place = static_cast<double>(luaL_checkinteger(L, 2));
    if (place < end) LuaBoundCharge(L, end - place);
  }
  return CallOriginal(L);
}

int CountedRemove(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const double end = static_cast<double>(lua_objlen(L, 1));
  const double place = static_cast<double>(luaL_optinteger(L, 2, static_cast<lua_Integer>(end)));
  if (place >= 1 && place < end) LuaBoundCharge(L, end - place);
  return CallOriginal(L);
}

// unpack: one per value it gives (the stack holds a few thousand at most).
int CountedUnpack(lua_State* L) {
  const int results = CallOriginal(L);
  LuaBoundCharge(L, results);
  return results;
}

// coroutine.resume and coroutine.wrap as the library has them, each resume
// under the bounds of the call it runs in (LuaBoundResume). Resumes co with
// the n values on top of L and moves its results to L: their count, or -1
// with the error on top of L.
int ResumeWithBounds(lua_State* L, lua_State* co, int n) {
  if (!lua_checkstack(co, n)) {
    lua_pushliteral(L, "too many arguments to resume");
    return -1;
  }
  if (lua_status(co) == 0 && lua_gettop(co) == 0) {
    lua_pushliteral(L, "cannot resume dead coroutine");
    return -1;
  }
  lua_xmove(L, co, n);
  const int status = LuaBoundResume(L, co, n);
  if (status != 0 && status != LUA_YIELD) {
    lua_xmove(co, L, 1);
    return -1;
  }
  const int results = lua_gettop(co);
  if (!lua_checkstack(L, results + 1)) {
    lua_pop(co, results);
    lua_pushliteral(L, "too many results to resume");
    return -1;
  }
  lua_xmove(co, L, results);
  return results;
}

int BoundedResume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
  const int results = ResumeWithBounds(L, co, lua_gettop(L) - 1);
  lua_pushboolean(L, results >= 0);
  if (results < 0) {
    lua_insert(L, -2);
    return 2;
  }
  lua_insert(L, -(results + 1));
  return results + 1;
}

// The function coroutine.wrap gives; upvalue 1 is its coroutine. An error
// goes on to the caller, a text one with the caller's place before it.
int ResumeWrapped(lua_State* L) {
  const int results = ResumeWithBounds(L, lua_tothread(L, lua_upvalueindex(1)), lua_gettop(L));
  if (results >= 0) return results;
  if (lua_isstring(L, -1)) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

int BoundedWrap(lua_State* L) {
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_State* co = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  lua_pushcclosure(L, ResumeWrapped, 1);
  return 1;
}

// Puts fn, with the field's library function and `extra` as upvalues, in
// place of field `name` of the table on top of the stack. The wrapper gets
// the library function's environment (io's functions keep theirs there).
void Wrap(lua_State* L, const char* name, lua_CFunction fn, void (*extra)(lua_State*, const void*),
          const void* data) {
  lua_getfield(L, -1, name);
  lua_getfenv(L, -1);
  lua_insert(L, -2);
  int upvalues = 1;
  if (extra != nullptr) {
    extra(L, data);
    upvalues = 2;
  }
  lua_pushcclosure(L, fn, upvalues);
  lua_insert(L, -2);
  lua_setfenv(L, -2);
  lua_setfield(L, -2, name);
}
// A file's methods move to a table of their own and its metatable goes out
// of reach (getmetatable gives false, and __index no longer leads back to
// it): a __gc a script set there would run at every collection and at the
// state's close, outside every bound and with no hook to stop it.
void SealFileHandles(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, LUA_FILEHANDLE);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_newtable(L);
  lua_pushnil(L);
  while (lua_next(L, -3) != 0) {
    if (lua_type(L, -2) == LUA_TSTRING && strncmp(lua_tostring(L, -2), "__", 2) != 0) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, -4);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_setfield(L, -2, "__index");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 1);
}

void PushRow(lua_State* L, const void* row) { lua_pushlightuserdata(L, const_cast<void*>(row)); }

// The index of the pattern item that starts at p[i] ends (Lua's own rules:
// "%x", "[set]" with "]" first taken as a member, or one character).
size_t ItemEnd(const char* p, size_t size, size_t i) {
  if (p[i] == '%') return i + 2 < size ? i + 2 : size;
  if (p[i] != '[') return i + 1;
  ++i;
  if (i < size && p[i] == '^') ++i;
  do {
    if (i >= size) return size;
    if (p[i++] == '%') ++i;
  } while (i < size && p[i] != ']');
  return i < size ? i + 1 : size;
}
}  // namespace

double LuaPatternWork(const char* p, size_t size, size_t length, bool anchored, bool plain, int* items) {
  const double places = static_cast<double>(length) + 1;
  size_t i = 0;
  double starts = places;
  if (anchored && !plain && size > 0 && p[0] == '^') {
    starts = 1;
    i = 1;
  }
  *items = 0;
  if (plain) return starts * (static_cast<double>(size) + 1);
  double paths = 1;
  // The matcher reads a whole class for each character it tries: a set
  // costs its length, every other item one.
  double reads = 1;
  while (i < size) {
    const char c = p[i];
    const size_t from = i;
    if (c == '(' || c == ')') {
      ++i;
    } else if (c == '$' && i + 1 == size) {
      ++i;
      continue;
    } else if (c == '%' && i + 1 < size && (p[i + 1] == 'b' || (p[i + 1] >= '0' && p[i + 1] <= '9'))) {
      // A balance or a back-reference scans up to the whole subject.
      i += p[i + 1] == 'b' ? 4 : 2;
      paths *= places;
    } else if (c == '%' && i + 1 < size && p[i + 1] == 'f') {
      i = i + 2 < size ? ItemEnd(p, size, i + 2) : size;
    } else {
      i = ItemEnd(p, size, i);
      if (i < size && (p[i] == '*' || p[i] == '+' || p[i] == '-')) {
        paths *= places;  // each repeat count may be tried
        ++i;
      } else if (i < size && p[i] == '?') {
        paths *= 2;
        ++i;
      }
    }
    reads += c == '[' || (c == '%' && from + 1 < size && p[from + 1] == 'f') ? static_cast<double>(i - from) : 1;
    *items += 1;
  }
  return starts * paths * reads;
}

bool LuaChunkIsPrecompiled(const char* text, size_t size) { return size > 0 && text[0] == LUA_SIGNATURE[0]; }


void LuaOpenScriptLibrary(lua_State* L) {
  for (const luaL_Reg& lib : kLibraries) {
    lua_pushcfunction(L, lib.func);
    lua_pushstring(L, lib.name);
    lua_call(L, 1, 0);
  }
  for (const KeptFields& kept : kKept) {
    lua_getglobal(L, kept.table);
    KeepOnly(L, kept.names);
    if (strcmp(kept.table, LUA_IOLIBNAME) == 0) {
      Wrap(L, "open", OpenForReading, nullptr, nullptr);
      SealFileHandles(L);
    }
    lua_pop(L, 1);
  }
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  for (const char* name : kBaseDropped) {
    lua_pushnil(L);
    lua_setfield(L, -2, name);
  }
  lua_pushcfunction(L, DataDofile);
  lua_setfield(L, -2, "dofile");
  lua_pushcfunction(L, DataLoadfile);
  lua_setfield(L, -2, "loadfile");
  lua_pushcfunction(L, SourceLoad);
  lua_setfield(L, -2, "load");
  Wrap(L, "loadstring", SourceLoadstring, nullptr, nullptr);
  Wrap(L, "unpack", CountedUnpack, nullptr, nullptr);
  lua_pop(L, 1);
  lua_getglobal(L, LUA_COLIBNAME);
  lua_pushcfunction(L, BoundedResume);
  lua_setfield(L, -2, "resume");
  lua_pushcfunction(L, BoundedWrap);
  lua_setfield(L, -2, "wrap");
  lua_pop(L, 1);
  lua_getglobal(L, LUA_TABLIBNAME);
  Wrap(L, "sort", CountedSort, nullptr, nullptr);
  Wrap(L, "concat", CountedConcat, nullptr, nullptr);
  Wrap(L, "insert", CountedInsert, nullptr, nullptr);
  Wrap(L, "remove", CountedRemove, nullptr, nullptr);
  lua_pop(L, 1);
  lua_getglobal(L, LUA_STRLIBNAME);
  Wrap(L, "rep", BoundedRep, nullptr, nullptr);
  for (const PatternCall& call : kPatternCalls) Wrap(L, call.name, BoundedMatch, PushRow, &call);
  for (const CountedString& row : kCountedStrings) Wrap(L, row.name, CountedStringCall, PushRow, &row);
  lua_pop(L, 1);
}
