#include "framework/lua_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/datafile.h"
#include "framework/lua_library.h"

int LuaLoadDataFile(lua_State* L, const char* path) {
  uint64_t size = 0;
  DataFileFault fault = kDataFileOk;
  int fd = DataFileOpen(path, kLuaFileMaxBytes, &size, &fault);
  // One byte more, so that an empty file still has a block.
  char* text = fd >= 0 ? static_cast<char*>(malloc(static_cast<size_t>(size) + 1)) : nullptr;
  if (fd >= 0 && text == nullptr) fault = kDataFileNoMemory;
  else if (fd >= 0 && !DataFileReadAll(fd, text, static_cast<size_t>(size))) fault = kDataFileUnreadable;
  if (fd >= 0) close(fd);
  if (fault != kDataFileOk) {
    free(text);
    char reason[96];
    lua_pushfstring(L, "cannot open %s: %s", path,
                    DataFileReason(reason, sizeof reason, fault, size, kLuaFileMaxBytes));
    return LUA_ERRFILE;
  }
  // A first line "#..." is left out, its line end kept for the line numbers.
  size_t skip = 0;
  if (size > 0 && text[0] == '#')
    while (skip < size && text[skip] != '\n') ++skip;
  // What follows the skipped line (its line end), or the file's first byte.
  const size_t body = skip > 0 && skip < size ? skip + 1 : skip;
  if (LuaChunkIsPrecompiled(text + body, static_cast<size_t>(size) - body)) {
    free(text);
    lua_pushfstring(L, "%s: precompiled chunk refused", path);
    return LUA_ERRSYNTAX;
  }
  lua_pushfstring(L, "@%s", path);
  int result = luaL_loadbuffer(L, text + skip, static_cast<size_t>(size) - skip, lua_tostring(L, -1));
  free(text);
  lua_remove(L, -2);  // the chunk name
  return result;
}

const char* LuaDataFileRefusal(const char* path, char* text, size_t room) {
  uint64_t size = 0;
  DataFileFault fault = kDataFileOk;
  int fd = DataFileOpen(path, kLuaFileMaxBytes, &size, &fault);
  if (fd >= 0) {
    close(fd);
    return nullptr;
  }
  // A missing file is the library's own to say.
  if (fault == kDataFileMissing) return nullptr;
  return DataFileReason(text, room, fault, size, kLuaFileMaxBytes);
}
