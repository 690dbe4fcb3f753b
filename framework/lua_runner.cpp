#include "framework/lua_runner.h"

int LuaStateClose(lua_State** handle) {
  if (handle == nullptr || *handle == nullptr) return 0;
  lua_close(*handle);
  *handle = nullptr;
  return 0;
}
