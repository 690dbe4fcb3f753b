// The Lua data-loader targets: a private data root, and the check that an
// input is a data file (the loaders' concern) rather than a program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Sets the data root to a private copy of the demo data's
// "lua/common_lua/common_def.lua" (the loaders run it first) and returns the
// root, ending in '/'.
const std::string& FuzzLuaRoot();

// True when the text is a data file: no loop or function keyword, and it
// runs to its end in a bare state (no libraries, so it calls nothing) within
// a small instruction and memory budget. Anything else would test the
// interpreter, or hang, instead of the loaders.
bool FuzzLuaIsData(const uint8_t* data, size_t size);

// Writes the input as root + relative.
void FuzzLuaWrite(const char* relative, const uint8_t* data, size_t size);
