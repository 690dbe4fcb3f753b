/*
 * Copies values from a Lua state into plain C memory. The public readers describe a destination as
 * a LuaFieldSlot, push the global raw, walk down to the element, and let LuaStoreValue convert it
 * by kind. Missing rows travel down as nil, which LuaStoreValue ignores, so defaults already in
 * the destination survive. Return values tell whether the global was nil, not whether its elements
 * were found. Most readers end by clearing the whole Lua stack, so a caller must not keep values
 * of its own there.
 */
#include "framework/param_reader.h"

#include <cstdio>
#include <cstring>

namespace {
// The number truncated toward zero into 64 bits; 0 when it does not fit.
int64_t TruncToInt64(double d) {
  // The negated test also catches NaN, for which both comparisons are false; casting such a value
  // to an integer would be undefined.
  if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0)) return 0;
  return static_cast<int64_t>(d);
}

// The signed 32-bit value of kind 3 (outside the range the low 32 bits).
int32_t ToInt32(double d) {
  // Going through uint32_t keeps the low 32 bits: 4294967295.0 becomes -1 and 2147483648.0 becomes
  // -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(TruncToInt64(d)));
}

// memcpy lets the destination be a signed or unsigned word at whatever alignment it has.
void StoreWord(void* dest, uint32_t value) { memcpy(dest, &value, sizeof value); }

// Row argument of ReadWords meaning "the global table itself".
constexpr int kNoRow = -0x7fffffff - 1;

// Readers fetch elements for kGlobalTable alone, but report kGlobalOther as present too: a number
// where a list is expected returns 1 and stores nothing.
enum GlobalState { kGlobalNil = 0, kGlobalTable = 1, kGlobalOther = 2 };

// Pushes the global; tells what it is.
GlobalState PushGlobal(lua_State* L, const char* name) {
  LuaRawGetGlobal(L, name);
  if (lua_isnil(L, -1)) return kGlobalNil;
  return lua_istable(L, -1) ? kGlobalTable : kGlobalOther;
}

// Pushes t[index] of the table at stack index t, or nil when t is no table.
void PushElement(lua_State* L, int t, int index) {
  // Giving nil for a non-table lets lookups be chained without checks: a missing row gives a nil
  // cell, and the store is then skipped. A relative t works because it is used before the push.
  if (lua_istable(L, t)) {
    lua_rawgeti(L, t, index);
  } else {
    lua_pushnil(L);
  }
}

// Reads elements first .. first + count - 1 of the table at stack index t.
void ReadElements(lua_State* L, int t, int first, uint32_t count, const LuaFieldSlot* slots) {
  for (uint32_t i = 0; i < count; ++i) {
    PushElement(L, t, first + static_cast<int>(i));
    LuaStoreValue(L, -1, &slots[i]);
    // Popping at once keeps the stack at one height however long the list is.
    lua_pop(L, 1);
  }
}

// Reads count consecutive words of one kind from name[row + 1], or from name
// itself for kNoRow, starting at element 1.
int ReadWords(lua_State* L, void* dest, uint32_t kind, const char* name, int row,
              uint32_t count) {
  GlobalState state = PushGlobal(L, name);
  if (state == kGlobalTable) {
    int t = lua_gettop(L);
    // The marker is the lowest int rather than -1, since row -1 would be a real request for
    // element 0.
    if (row != kNoRow) {
      PushElement(L, t, row + 1);
      t = lua_gettop(L);
    }
    for (uint32_t i = 0; i < count; ++i) {
      // Words lie 4 bytes apart, so Lua element 3 goes to byte offset 8. The kind must therefore
      // be one of the four-byte ones, not a string.
      LuaFieldSlot slot = {static_cast<char*>(dest) + 4 * i, kind, 4};
      PushElement(L, t, static_cast<int>(i) + 1);
      LuaStoreValue(L, -1, &slot);
      lua_pop(L, 1);
    }
  }
  lua_settop(L, 0);
  return state != kGlobalNil;
}

// Reads one scalar global into a slot.
int ReadGlobal(lua_State* L, const char* name, const LuaFieldSlot* slot) {
  LuaRawGetGlobal(L, name);
  // Present means not nil. A non-numeric string read as a number still counts as present, and
  // lua_tonumber makes it 0.
  bool present = !lua_isnil(L, -1);
  LuaStoreValue(L, -1, slot);
  lua_settop(L, 0);
  return present;
}

// Reads name[index + 1] into a slot.
int ReadIndex(lua_State* L, const char* name, int index, const LuaFieldSlot* slot) {
  GlobalState state = PushGlobal(L, name);
  if (state == kGlobalTable) {
    PushElement(L, -1, index + 1);
    LuaStoreValue(L, -1, slot);
  }
  lua_settop(L, 0);
  return state != kGlobalNil;
}
}  // namespace

bool LuaListGlobalPresent(lua_State* L, const char* who, const char* path, const char* name) {
  const bool present = PushGlobal(L, name) == kGlobalTable;
  // Pops just its own value, unlike the readers, so whatever the caller has on the stack stays.
  lua_pop(L, 1);
  if (!present) printf("%s: %s: no table \"%s\"; read as an empty list\n", who, path, name);
  return present;
}

void LuaRawGetGlobal(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  // lua_rawget replaces the pushed name with the value, so the stack grows by one in all.
  lua_rawget(L, LUA_GLOBALSINDEX);
}

void LuaRawSetGlobal(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  // lua_rawset wants the key below the value, but the value was on the stack first, so the name is
  // moved under it.
  lua_insert(L, -2);
  lua_rawset(L, LUA_GLOBALSINDEX);
}

void LuaStoreValue(lua_State* L, int index, const LuaFieldSlot* slot) {
  if (slot == nullptr || slot->dest == nullptr || lua_isnil(L, index)) return;
  switch (slot->kind) {
    case kParamWord:
      // Negative numbers wrap into the unsigned word: -1 is stored as 0xFFFFFFFF.
      StoreWord(slot->dest, static_cast<uint32_t>(TruncToInt64(lua_tonumber(L, index))));
      break;
    case kParamFloat: {
      float value = static_cast<float>(lua_tonumber(L, index));
      memcpy(slot->dest, &value, sizeof value);
      break;
    }
    case kParamString: {
      // Without room for a terminator nothing is written; size - 1 below would wrap around.
      if (slot->size == 0) break;
      size_t length = 0;
      // lua_tolstring converts a number in place; work on a copy.
      lua_pushvalue(L, index);
      // Null for a value that is neither string nor number, such as a table; the destination then
      // keeps its content.
      const char* text = lua_tolstring(L, -1, &length);
      if (text != nullptr) {
        char* dest = static_cast<char*>(slot->dest);
        // The comparison includes equality to leave room for the terminator: with size 8,
        // "abcdefgh" is cut to "abcdefg".
        if (length >= slot->size) {
          printf("ParamRead: string \"%.32s\" of %zu bytes cut to %u\n", text, length,
                 slot->size - 1);
          length = slot->size - 1;
        }
        memcpy(dest, text, length);
        dest[length] = '\0';
      }
      lua_pop(L, 1);
      break;
    }
    case kParamInt32:
      // Outside the signed 32-bit range the low 32 bits are kept.
      StoreWord(slot->dest, static_cast<uint32_t>(TruncToInt64(lua_tonumber(L, index))));
      break;
    default:
      break;
  }
}

int ParamReadInt(lua_State* L, uint32_t* dest, const char* name) {
  LuaFieldSlot slot = {dest, kParamWord, 4};
  // Turns the 1 or 0 of ReadGlobal into the 0 or -1 of the ParamRead family.
  return ReadGlobal(L, name, &slot) ? 0 : -1;
}

int ParamReadFloat(lua_State* L, float* dest, const char* name) {
  LuaFieldSlot slot = {dest, kParamFloat, 4};
  return ReadGlobal(L, name, &slot) ? 0 : -1;
}

int ParamReadString(lua_State* L, char* dest, uint32_t size, const char* name) {
  LuaFieldSlot slot = {dest, kParamString, size};
  return ReadGlobal(L, name, &slot) ? 0 : -1;
}

int ParamReadInt32(lua_State* L, int32_t* dest, const char* name) {
  LuaFieldSlot slot = {dest, kParamInt32, 4};
  return ReadGlobal(L, name, &slot) ? 0 : -1;
}

int ParamRead(lua_State* L, const ParamDescriptor* d) {
  switch (d->kind) {
    case kParamWord:
      return ParamReadInt(L, static_cast<uint32_t*>(d->dest), d->name);
    case kParamFloat:
      return ParamReadFloat(L, static_cast<float*>(d->dest), d->name);
    case kParamString:
      return ParamReadString(L, static_cast<char*>(d->dest), d->size, d->name);
    case kParamInt32:
      return ParamReadInt32(L, static_cast<int32_t*>(d->dest), d->name);
    default:
      // An unknown kind reports like a missing global, and still leaves the stack empty as the
      // other cases do.
      lua_settop(L, 0);
      return -1;
  }
}

int LuaReadGlobalNumber(lua_State* L, uint32_t* dest, const char* name) {
  // Success is 0 in the ParamRead family, so the comparison turns it back into 1 for present.
  return ParamReadInt(L, dest, name) == 0;
}
int LuaReadGlobalFloat(lua_State* L, float* dest, const char* name) {
  return ParamReadFloat(L, dest, name) == 0;
}
int LuaReadGlobalString(lua_State* L, char* dest, uint32_t size, const char* name) {
  return ParamReadString(L, dest, size, name) == 0;
}
int LuaReadGlobalInt32(lua_State* L, int32_t* dest, const char* name) {
  return ParamReadInt32(L, dest, name) == 0;
}

int LuaReadIndexInt32(lua_State* L, int32_t* dest, const char* name, int index) {
  LuaFieldSlot slot = {dest, kParamInt32, 4};
  return ReadIndex(L, name, index, &slot);
}
int LuaReadIndexFloat(lua_State* L, float* dest, const char* name, int index) {
  LuaFieldSlot slot = {dest, kParamFloat, 4};
  return ReadIndex(L, name, index, &slot);
}
int LuaReadIndexString(lua_State* L, char* dest, uint32_t size, const char* name, int index) {
  LuaFieldSlot slot = {dest, kParamString, size};
  return ReadIndex(L, name, index, &slot);
}

int LuaReadCell(lua_State* L, const char* name, int row, int col, const LuaFieldSlot* slot) {
  GlobalState state = PushGlobal(L, name);
  if (state == kGlobalTable) {
    PushElement(L, -1, row + 1);
    // The row just pushed is now on top, so -1 means the row here and not the global table.
    PushElement(L, -1, col + 1);
    LuaStoreValue(L, -1, slot);
  }
  lua_settop(L, 0);
  return state != kGlobalNil;
}
int LuaReadCellInt(lua_State* L, int32_t* dest, const char* name, int row, int col) {
  LuaFieldSlot slot = {dest, kParamInt32, 4};
  return LuaReadCell(L, name, row, col, &slot);
}
int LuaReadCellString(lua_State* L, char* dest, uint32_t size, const char* name, int row,
                      int col) {
  LuaFieldSlot slot = {dest, kParamString, size};
  return LuaReadCell(L, name, row, col, &slot);
}

int LuaReadArray(lua_State* L, const char* name, uint32_t count, const LuaFieldSlot* slots) {
  GlobalState state = PushGlobal(L, name);
  if (state == kGlobalTable) ReadElements(L, lua_gettop(L), 1, count, slots);
  lua_settop(L, 0);
  return state != kGlobalNil;
}
int LuaReadIntArray(lua_State* L, int32_t* dest, const char* name, uint32_t count) {
  return ReadWords(L, dest, kParamInt32, name, kNoRow, count);
}
int LuaReadFloatArray(lua_State* L, float* dest, const char* name, uint32_t count) {
  return ReadWords(L, dest, kParamFloat, name, kNoRow, count);
}

int LuaReadRow(lua_State* L, const char* name, int row, uint32_t count,
               const LuaFieldSlot* slots) {
  GlobalState state = PushGlobal(L, name);
  if (state == kGlobalTable) {
    PushElement(L, -1, row + 1);
    ReadElements(L, lua_gettop(L), 1, count, slots);
  }
  lua_settop(L, 0);
  return state != kGlobalNil;
}
int LuaReadIntRow(lua_State* L, int32_t* dest, const char* name, int row, uint32_t count) {
  return ReadWords(L, dest, kParamInt32, name, row, count);
}
int LuaReadFloatRow(lua_State* L, float* dest, const char* name, int row, uint32_t count) {
  return ReadWords(L, dest, kParamFloat, name, row, count);
}

int LuaReadRecordList(lua_State* L, const char* name, const LuaFieldSlot* slots, int row) {
  GlobalState state = PushGlobal(L, name);
  if (state == kGlobalTable) {
    int t = lua_gettop(L);
    if (row >= 0) {
      PushElement(L, t, row + 1);
      t = lua_gettop(L);
    }
    // The slot with a null dest is what ends the loop, so a list lacking one would be read past
    // its end. For the same reason a null dest cannot be used to skip a column.
    for (int i = 0; slots != nullptr && slots[i].dest != nullptr; ++i) {
      PushElement(L, t, i + 1);
      LuaStoreValue(L, -1, &slots[i]);
      lua_pop(L, 1);
    }
  }
  lua_settop(L, 0);
  return state != kGlobalNil;
}

int LuaReadTableList(lua_State* L, const char* name, const LuaFieldSlot* slots) {
  return LuaReadRecordList(L, name, slots, -1);
}

void LuaReadSlot(lua_State* L, int index, const LuaFieldSlot* slots) {
  // An empty stack has nothing to store or pop. The index below selects the slot; the value is
  // taken from the top.
  if (lua_gettop(L) == 0) return;
  LuaStoreValue(L, -1, &slots[index]);
  lua_pop(L, 1);
}

// Rows starting with 3, 7 and -1 count as 2. A first element that is not a number reads as 0, so
// its row is counted.
uint32_t LuaCountRows(lua_State* L, const char* name, uint32_t kind, uint32_t max_rows) {
  uint32_t count = 0;
  if (PushGlobal(L, name) == kGlobalTable) {
    int t = lua_gettop(L);
    while (count < max_rows) {
      PushElement(L, t, static_cast<int>(count) + 1);
      PushElement(L, -1, 1);
      bool ends = lua_isnil(L, -1);
      if (!ends) {
        double v = lua_tonumber(L, -1);
        // The kind decides how small negatives behave: -0.5 ends a float list, but truncates to 0
        // in an integer list and is counted.
        ends = kind == kParamFloat ? static_cast<float>(v) < 0.0f : ToInt32(v) < 0;
      }
      // Removes both the first element and its row before the next turn.
      lua_pop(L, 2);
      if (ends) break;
      ++count;
    }
  }
  lua_settop(L, 0);
  return count;
}

uint32_t LuaCountArray(lua_State* L, const char* name, uint32_t max_count) {
  uint32_t count = 0;
  if (PushGlobal(L, name) == kGlobalTable) {
    int t = lua_gettop(L);
    while (count < max_count) {
      PushElement(L, t, static_cast<int>(count) + 1);
      // Zero does not end the list: {5, 0, 2, -1, 9} counts 3.
      bool ends = lua_isnil(L, -1) || ToInt32(lua_tonumber(L, -1)) < 0;
      lua_pop(L, 1);
      if (ends) break;
      ++count;
    }
  }
  lua_settop(L, 0);
  return count;
}
