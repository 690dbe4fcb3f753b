// Lua files of the data root, read through the data files' one opening.
#pragma once
#include <cstddef>
#include <cstdint>

#include <lua.hpp>

// The largest Lua file a loader reads: many times the largest parameter or
// list file, and an eighth of the memory a Lua state may use.
constexpr uint64_t kLuaFileMaxBytes = 8u * 1024 * 1024;

// luaL_loadfile for a data file (full path): its bytes come through
// DataFileOpen, so a FIFO, a folder, a device or a file of more than
// kLuaFileMaxBytes is refused without waiting and before anything is
// allocated. The chunk is named "@path" and a first line starting with '#'
// is skipped, as luaL_loadfile does; source only: a precompiled chunk
// (LuaChunkIsPrecompiled) is refused. Returns 0 with the chunk on the stack;
// LUA_ERRSYNTAX or LUA_ERRMEM with Lua's message, or LUA_ERRSYNTAX with
// "<path>: precompiled chunk refused"; LUA_ERRFILE with "cannot open <path>:
// <reason>".
int LuaLoadDataFile(lua_State* L, const char* path);

// Null when the path is a regular file of at most kLuaFileMaxBytes (the check
// opens it without waiting and closes it); otherwise the reason, for the
// script library's own file calls.
const char* LuaDataFileRefusal(const char* path, char* text, size_t room);
