// Readers that copy globals, arrays and tables of tables out of a Lua state
// after a parameter or list file has run. Every reader leaves a destination
// untouched when its value is nil and empties the Lua stack before it returns.
// Rows and columns are 0-based here and 1-based in Lua.
//
// The program's own reads run no script code: globals and table elements are
// read raw, so a metatable a script set (on its globals or on a row) is never
// asked. A "strict globals" __index that raises, or one that loops, would
// otherwise run outside every bound and end or hang the program; here a
// value that is not stored is missing, as any other missing value.
#pragma once
#include <cstdint>

#include <lua.hpp>

// Value kinds.
enum ParamKind : uint8_t {
  kParamWord = 0,    // 32-bit word: truncated into 64 bits, low 32 bits kept
  kParamFloat = 1,   // f32
  kParamString = 2,  // char array of `size` bytes, copied bounded
  kParamInt32 = 3,   // i32, truncated toward zero
};

// One destination of a table reader. A slot list ends with a null dest.
struct LuaFieldSlot {
  void* dest;
  uint32_t kind;
  uint32_t size;  // bytes of a string destination
};

// One scalar global of a parameter file.
struct ParamDescriptor {
  uint8_t kind;
  char name[259];
  void* dest;
  uint32_t size;  // bytes of a string destination
};

// Pushes the global `name` as stored (nil when there is none).
void LuaRawGetGlobal(lua_State* L, const char* name);
// Sets the global `name` to the value on top of the stack, as stored, and
// pops it (a script's __newindex on its globals is not asked either).
void LuaRawSetGlobal(lua_State* L, const char* name);

// Converts the value at stack index `index` into the slot (nil: untouched).
void LuaStoreValue(lua_State* L, int index, const LuaFieldSlot* slot);

// 0 when the global was present and read, -1 when it was nil.
int ParamRead(lua_State* L, const ParamDescriptor* descriptor);
int ParamReadInt(lua_State* L, uint32_t* dest, const char* name);
int ParamReadFloat(lua_State* L, float* dest, const char* name);
int ParamReadString(lua_State* L, char* dest, uint32_t size, const char* name);
int ParamReadInt32(lua_State* L, int32_t* dest, const char* name);

// The remaining readers return 1 when the named global was present, 0 when nil.
int LuaReadGlobalNumber(lua_State* L, uint32_t* dest, const char* name);
int LuaReadGlobalFloat(lua_State* L, float* dest, const char* name);
int LuaReadGlobalString(lua_State* L, char* dest, uint32_t size, const char* name);
int LuaReadGlobalInt32(lua_State* L, int32_t* dest, const char* name);

// name[index + 1].
int LuaReadIndexInt32(lua_State* L, int32_t* dest, const char* name, int index);
int LuaReadIndexFloat(lua_State* L, float* dest, const char* name, int index);
int LuaReadIndexString(lua_State* L, char* dest, uint32_t size, const char* name, int index);

// name[row + 1][col + 1].
int LuaReadCell(lua_State* L, const char* name, int row, int col, const LuaFieldSlot* slot);
int LuaReadCellInt(lua_State* L, int32_t* dest, const char* name, int row, int col);
int LuaReadCellString(lua_State* L, char* dest, uint32_t size, const char* name, int row,
                      int col);

// name[1] .. name[count] into slots[0] .. slots[count - 1] (or count words).
int LuaReadArray(lua_State* L, const char* name, uint32_t count, const LuaFieldSlot* slots);
int LuaReadIntArray(lua_State* L, int32_t* dest, const char* name, uint32_t count);
int LuaReadFloatArray(lua_State* L, float* dest, const char* name, uint32_t count);

// name[row + 1][1] .. [count] into the slots (or count words).
int LuaReadRow(lua_State* L, const char* name, int row, uint32_t count,
               const LuaFieldSlot* slots);
int LuaReadIntRow(lua_State* L, int32_t* dest, const char* name, int row, uint32_t count);
int LuaReadFloatRow(lua_State* L, float* dest, const char* name, int row, uint32_t count);

// The record name[row + 1] (row >= 0) or the global table itself (row < 0):
// its elements 1, 2, 3 ... into the slots up to the slot with a null dest.
int LuaReadRecordList(lua_State* L, const char* name, const LuaFieldSlot* slots, int row);
int LuaReadTableList(lua_State* L, const char* name, const LuaFieldSlot* slots);

// The value on top of the stack into slots[index] (the value is popped).
void LuaReadSlot(lua_State* L, int index, const LuaFieldSlot* slots);

// List counting: rows of name counted by their first element, read with
// `kind` (kParamFloat or kParamInt32), until it is negative. A missing
// global, a missing or non-table row and a nil first element end the list
// as well. At most `max_rows` rows are counted.
uint32_t LuaCountRows(lua_State* L, const char* name, uint32_t kind, uint32_t max_rows);
// Whether the list's global is a table; else one line ("<who>: <path>: no
// table "<name>"; read as an empty list") and false.
bool LuaListGlobalPresent(lua_State* L, const char* who, const char* path, const char* name);
// Elements of the array name counted until a negative or missing one.
uint32_t LuaCountArray(lua_State* L, const char* name, uint32_t max_count);

// Upper bound of every list counted from a file.
constexpr uint32_t kLuaListMax = 4096;
