#include "framework/lua_library.h"

#include <cstdio>
#include <cstring>

#include "framework/data_root.h"
#include "framework/lua_budget.h"
#include "framework/lua_file.h"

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
// Base functions that read files: below the data root only.
const char* const kBaseFileReaders[] = {"dofile", "loadfile"};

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

// Calls upvalue 1 (the library's own function) with the arguments as given.
int CallOriginal(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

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

// dofile, loadfile: the library's own, for a file below the data root (not
// standard input).
int DataFileOnly(lua_State* L) {
  const char* path = lua_tostring(L, 1);
  if (path == nullptr || !BelowDataRoot(path))
    return luaL_error(L, "%s: %s is not below the data root", lua_tostring(L, lua_upvalueindex(2)),
                      path != nullptr ? path : "standard input");
  char reason[96];
  if (const char* refused = LuaDataFileRefusal(path, reason, sizeof reason))
    return luaL_error(L, "%s: %s: %s", lua_tostring(L, lua_upvalueindex(2)), path, refused);
  return CallOriginal(L);
}

// io.open: the library's own, to read a file below the data root.
int OpenForReading(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  const char* mode = luaL_optstring(L, 2, "r");
  if (!BelowDataRoot(path) || (strcmp(mode, "r") != 0 && strcmp(mode, "rb") != 0))
    return luaL_error(L, "io.open: %s (\"%s\"): files open for reading below the data root only", path, mode);
  // Looked at without waiting first: the library's own open waits on a FIFO.
  char reason[96];
  if (const char* refused = LuaDataFileRefusal(path, reason, sizeof reason))
    return luaL_error(L, "io.open: %s: %s", path, refused);
  return CallOriginal(L);
}

// string.rep: a result past the memory bound is refused before any work
// (an empty string repeated any number of times is made at once).
int BoundedRep(lua_State* L) {
  size_t size = 0;
  luaL_checklstring(L, 1, &size);
  const lua_Number count = luaL_checknumber(L, 2);
  if (size == 0 || count < 1) {
    lua_pushliteral(L, "");
    return 1;
  }
  if (static_cast<double>(size) * count > static_cast<double>(kLuaStateMemoryLimit)) {
    char text[96];
    snprintf(text, sizeof text, "string.rep: %.0f times %zu characters is past the memory bound", count, size);
    return luaL_error(L, "%s", text);
  }
  return CallOriginal(L);
}

// How a matcher reads its arguments (subject, pattern, then these).
struct PatternCall {
  const char* name;
  bool anchors;   // a leading '^' anchors the pattern
  bool has_init;  // argument 3 is the first character to try
  bool may_plain; // argument 4 asks for a plain find
};
const PatternCall kPatternCalls[] = {
    {"find", true, true, true},
    {"match", true, true, false},
    {"gmatch", false, false, false},
    {"gsub", true, false, false},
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
  return CallOriginal(L);
}

// Puts fn, with the field's library function and `extra` as upvalues, in
// place of field `name` of the table on top of the stack.
void Wrap(lua_State* L, const char* name, lua_CFunction fn, void (*extra)(lua_State*, const void*),
          const void* data) {
  lua_getfield(L, -1, name);
  int upvalues = 1;
  if (extra != nullptr) {
    extra(L, data);
    upvalues = 2;
  }
  lua_pushcclosure(L, fn, upvalues);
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

void PushName(lua_State* L, const void* name) { lua_pushstring(L, static_cast<const char*>(name)); }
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
  while (i < size) {
    const char c = p[i];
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
    *items += 1;
  }
  return starts * paths * (*items + 1);
}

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
  for (const char* name : kBaseFileReaders) Wrap(L, name, DataFileOnly, PushName, name);
  lua_pop(L, 1);
  lua_getglobal(L, LUA_STRLIBNAME);
  Wrap(L, "rep", BoundedRep, nullptr, nullptr);
  for (const PatternCall& call : kPatternCalls) Wrap(L, call.name, BoundedMatch, PushRow, &call);
  lua_pop(L, 1);
}
