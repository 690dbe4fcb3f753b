// The program's layer over Lua 5.1: states, running files and chunks, and the
// run's first script error.
#pragma once
#include <lua.hpp>

// Closes the state if the handle is set and clears the handle; returns 0.
int LuaStateClose(lua_State** handle);
