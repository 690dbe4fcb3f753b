// The memory of one Lua state: small objects (strings, closures, tables,
// upvalues, short arrays) are carved from blocks that belong to the state
// alone, so that one state's objects lie together instead of between the
// objects of a hundred other states; larger arrays go to the C heap. A freed
// small object is kept for the next object of its size class; everything is
// given back when the arena is released after the state was closed.
#pragma once
#include <cstddef>

struct LuaArena;

// A new, empty arena; null when no memory is left.
LuaArena* LuaArenaCreate();
// Frees the arena's blocks. The state that used it must be closed already.
void LuaArenaRelease(LuaArena* arena);

// The lua_Alloc of an arena (ud is the arena).
void* LuaArenaAlloc(void* ud, void* ptr, size_t osize, size_t nsize);

// Bytes held by live objects (Lua's own count, for tests).
size_t LuaArenaInUse(const LuaArena* arena);
