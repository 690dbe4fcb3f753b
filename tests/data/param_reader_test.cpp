/*
 * Checks the readers that copy values from a Lua state into C variables: single globals, table
 * cells, rows, whole lists and row counts. Most tests share the globals that the fixture's script
 * sets, while the counting and metatable tests open states of their own. Two things are checked
 * throughout: a value that is not there leaves its target as it was, and the Lua stack is empty
 * again after a read. Return codes come in two forms. The LuaRead functions give 1 when the global
 * exists and 0 when it does not, while ParamRead and ParamReadInt32 give 0 and -1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "framework/param_reader.h"
#include "tests/data/data_test_util.h"
#include "tests/hostile_globals.h"

namespace {

class ParamReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptErrorClearForTest();
    // The odd values are deliberate: numbers outside the signed range, fractions, text that is and
    // is not a number, a nil inside a list, and a second grid row with a text as its fourth cell.
    L_ = RunLua(
        "big = 4294967295\n"
        "frac = 2.7\n"
        "neg = -1\n"
        "negfrac = -1.9\n"
        "numtext = \"12\"\n"
        "word = \"x\"\n"
        "tenth = 0.1\n"
        "flag = true\n"
        "name = \"meadow_01\"\n"
        "longname = \"abcdefghijklmnopqrstuvwxyz\"\n"
        "num_as_text = 42\n"
        "arr = { 10, 20, 30 }\n"
        "grid = { { 1, 2, 3 }, { 4, 5, 6, \"six\" } }\n"
        "holes = { 7, nil, 9 }\n"
        "scalar = 5\n");
    ASSERT_NE(L_, nullptr);
  }
  void TearDown() override { LuaStateClose(&L_); }
  // Stays null if the script fails to run. LuaStateClose takes a null handle without harm, so
  // TearDown needs no check.
  lua_State* L_ = nullptr;
};

TEST_F(ParamReaderTest, KindConversionsOfNumbersAndOtherValues) {
  struct Case {
    const char* global;
    // The fraction is dropped first and a negative number then wraps: -1.9 becomes -1, which is
    // 0xFFFFFFFF.
    uint32_t word;   // kind 0
    // 4294967295 keeps its 32 bits and so reads as -1.
    int32_t int32;   // kind 3
    // A float cannot hold 4294967295 exactly; both sides round to 4294967296.
    float f;         // kind 1
  } cases[] = {
      {"big", 0xFFFFFFFFu, -1, 4294967295.0f},
      {"frac", 2u, 2, 2.7f},
      {"neg", 0xFFFFFFFFu, -1, -1.0f},
      {"negfrac", 0xFFFFFFFFu, -1, -1.9f},
      {"numtext", 12u, 12, 12.0f},
      {"word", 0u, 0, 0.0f},
      {"tenth", 0u, 0, 0.1f},
      {"flag", 0u, 0, 0.0f},
  };
  for (const Case& c : cases) {
    // No case expects 77, so a reader that returns 1 without storing anything fails. A text that
    // is no number and a boolean must store 0, not leave the target alone.
    uint32_t word = 77;
    int32_t int32 = 77;
    float f = 77;
    EXPECT_EQ(LuaReadGlobalNumber(L_, &word, c.global), 1) << c.global;
    EXPECT_EQ(LuaReadGlobalInt32(L_, &int32, c.global), 1) << c.global;
    EXPECT_EQ(LuaReadGlobalFloat(L_, &f, c.global), 1) << c.global;
    EXPECT_EQ(word, c.word) << c.global;
    EXPECT_EQ(int32, c.int32) << c.global;
    EXPECT_FLOAT_EQ(f, c.f) << c.global;
    // A value left behind would pile up over many reads and shift the positions that later calls
    // use.
    EXPECT_EQ(lua_gettop(L_), 0) << c.global;
  }
}

TEST_F(ParamReaderTest, DescriptorsReadPresentGlobalsAndLeaveMissingOnesAlone) {
  uint32_t word = 0xDEADBEEF;
  int32_t int32 = -555;
  float f = 3.5f;
  char text[16] = "sentinel";
  // A descriptor gives the kind, the global's name, the target and its size. For a string the size
  // bounds the copy, terminator included.
  ParamDescriptor table[] = {
      {kParamWord, "big", &word, 4},        {kParamInt32, "negfrac", &int32, 4},
      {kParamFloat, "tenth", &f, 4},        {kParamString, "name", text, sizeof text},
  };
  for (const ParamDescriptor& d : table) EXPECT_EQ(ParamRead(L_, &d), 0) << d.name;
  EXPECT_EQ(word, 0xFFFFFFFFu);
  EXPECT_EQ(int32, -1);
  EXPECT_FLOAT_EQ(f, 0.1f);
  EXPECT_STREQ(text, "meadow_01");

  // Values other than 0 show that a missing global is skipped, not cleared, so a caller can set
  // its defaults before reading.
  uint32_t w2 = 0xDEADBEEF;
  int32_t i2 = -555;
  float f2 = 3.5f;
  char t2[16] = "sentinel";
  ParamDescriptor missing[] = {
      {kParamWord, "nope", &w2, 4}, {kParamInt32, "nope", &i2, 4},
      {kParamFloat, "nope", &f2, 4}, {kParamString, "nope", t2, sizeof t2},
  };
  for (const ParamDescriptor& d : missing) {
    EXPECT_EQ(ParamRead(L_, &d), -1) << d.kind;
    EXPECT_EQ(lua_gettop(L_), 0);
  }
  EXPECT_EQ(w2, 0xDEADBEEFu);
  EXPECT_EQ(i2, -555);
  EXPECT_EQ(f2, 3.5f);
  EXPECT_STREQ(t2, "sentinel");
}

TEST_F(ParamReaderTest, StringsAreCopiedBoundedAndCut) {
  char small[8];
  // Leaves no zero byte in the buffer, so the terminator must come from the reader. Eight bytes
  // take seven letters and the terminator.
  memset(small, 'Z', sizeof small);
  char guard[4] = "ok";
  EXPECT_EQ(LuaReadGlobalString(L_, small, sizeof small, "longname"), 1);
  EXPECT_STREQ(small, "abcdefg");
  EXPECT_STREQ(guard, "ok");

  // A number read as a string becomes its text, and the table keeps its number.
  char number[8] = "";
  EXPECT_EQ(LuaReadGlobalString(L_, number, sizeof number, "num_as_text"), 1);
  EXPECT_STREQ(number, "42");
  // Lua turns a number into text in place on the stack. That must happen to the pushed copy, or
  // the script's global would become a string.
  lua_getglobal(L_, "num_as_text");
  EXPECT_EQ(lua_type(L_, -1), LUA_TNUMBER);
  // Takes off the value this test pushed itself.
  lua_settop(L_, 0);

  char cell[4] = "";
  // Row 1, column 3 is grid[2][4] in Lua. "six" and its terminator fill the four bytes exactly.
  EXPECT_EQ(LuaReadCellString(L_, cell, sizeof cell, "grid", 1, 3), 1);
  EXPECT_STREQ(cell, "six");
}

TEST_F(ParamReaderTest, RowsAndColumnsAreZeroBasedHereAndOneBasedInLua) {
  int32_t v = -7;
  struct Cell {
    int row, col;
    // Row 1, column 2 is grid[2][3], which is 6. Row 5 and column 9 do not exist, so v keeps -7,
    // yet the call returns 1 because grid itself is there.
    int32_t expect;
  } cells[] = {{0, 0, 1}, {0, 2, 3}, {1, 0, 4}, {1, 2, 6}, {5, 0, -7}, {0, 9, -7}};
  for (const Cell& c : cells) {
    // Set again for every cell, or a missing one would show the value of the cell before it.
    v = -7;
    EXPECT_EQ(LuaReadCellInt(L_, &v, "grid", c.row, c.col), 1);
    EXPECT_EQ(v, c.expect) << c.row << "," << c.col;
    EXPECT_EQ(lua_gettop(L_), 0);
  }

  int32_t index_value = 0;
  EXPECT_EQ(LuaReadIndexInt32(L_, &index_value, "arr", 1), 1);
  // Index 1 is arr[2] in Lua.
  EXPECT_EQ(index_value, 20);

  int32_t row[3] = {0, 0, 0};
  // Reads three values of the second row and stops before its text cell.
  EXPECT_EQ(LuaReadIntRow(L_, row, "grid", 1, 3), 1);
  EXPECT_EQ(row[0], 4);
  EXPECT_EQ(row[2], 6);

  float arr[4] = {-1, -1, -1, -1};
  EXPECT_EQ(LuaReadFloatArray(L_, arr, "arr", 4), 1);
  EXPECT_FLOAT_EQ(arr[0], 10);
  EXPECT_FLOAT_EQ(arr[2], 30);
  EXPECT_FLOAT_EQ(arr[3], -1);  // nil element: untouched

  int32_t holes[3] = {-1, -1, -1};
  EXPECT_EQ(LuaReadIntArray(L_, holes, "holes", 3), 1);
  // A nil is skipped and reading goes on, so the third element still arrives. LuaCountArray
  // differs: it stops at the first nil.
  EXPECT_EQ(holes[0], 7);
  EXPECT_EQ(holes[1], -1);
  EXPECT_EQ(holes[2], 9);
  EXPECT_EQ(lua_gettop(L_), 0);
}

TEST_F(ParamReaderTest, RecordListsReadARowOrTheGlobalTableItself) {
  int32_t a = 0, b = 0, c = 0;
  char s[8] = "keep";
  // Slot i takes column i + 1 of the row, and a null target ends the list. A list without that end
  // would be read past its last slot.
  const LuaFieldSlot slots[] = {{&a, kParamInt32, 4},
                                {&b, kParamInt32, 4},
                                {&c, kParamInt32, 4},
                                {s, kParamString, sizeof s},
                                {nullptr, 0, 0}};
  EXPECT_EQ(LuaReadRecordList(L_, "grid", slots, 1), 1);
  // Row 1 is the second row, { 4, 5, 6, "six" }.
  EXPECT_EQ(a, 4);
  EXPECT_EQ(c, 6);
  EXPECT_STREQ(s, "six");

  // Here the global is the row itself: arr[1] goes to a, arr[2] to b and arr[3] to c.
  EXPECT_EQ(LuaReadTableList(L_, "arr", slots), 1);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 20);
  EXPECT_EQ(c, 30);
  EXPECT_STREQ(s, "six");  // arr[4] is nil

  const LuaFieldSlot none[] = {{nullptr, 0, 0}};
  // No slots is not an error; the result still says that the global exists.
  EXPECT_EQ(LuaReadRecordList(L_, "grid", none, 0), 1);
  EXPECT_EQ(LuaReadRecordList(L_, "missing", slots, 0), 0);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(lua_gettop(L_), 0);

  // A present global that is no table reads nothing.
  EXPECT_EQ(LuaReadRecordList(L_, "scalar", slots, 0), 1);
  EXPECT_EQ(a, 10);

  // LuaReadSlot takes the top of the stack.
  lua_pushnumber(L_, 99);
  // Index 1 picks the slot of b. The value is also popped, as the empty stack below shows.
  LuaReadSlot(L_, 1, slots);
  EXPECT_EQ(b, 99);
  EXPECT_EQ(lua_gettop(L_), 0);
}

TEST(ParamReaderLists, CountingEndsAtANegativeValueOrAtNil) {
  ScriptErrorClearForTest();
  struct Case {
    const char* lua;
    // Counting stops at the first row whose first value is negative or nil, or that is no table.
    // Rows after it are not looked at, even good ones.
    uint32_t float_rows;  // first value read as a float
    uint32_t int_rows;    // first value read as an i32
    // Elements are read as i32, so 4294967295 is -1 and ends the list just as a written -1 does.
    uint32_t array;       // LuaCountArray of "list"
  } cases[] = {
      // An array of rows counts its rows as elements (a table reads as 0).
      {"list = { {1}, {2}, {-1} }", 2, 2, 3},
      {"list = { {1}, {2} }", 2, 2, 2},                // no closing row
      {"list = { {1}, {}, {3}, {-1} }", 1, 1, 4},      // a row without values
      {"list = { {1}, 5, {3}, {-1} }", 1, 1, 4},       // a row that is no table
      {"list = { {-1} }", 0, 0, 1},
      {"list = { {-0.5}, {-1} }", 0, 1, 2},            // -0.5 truncates to 0
      {"list = { {4294967295} }", 1, 0, 1},            // as i32: -1
      {"x = 1", 0, 0, 0},                              // no list at all
      {"list = 7", 0, 0, 0},
      {"list = { 3, 2, 1, -1, 5 }", 0, 0, 3},
      {"list = { 3, 2, 1 }", 0, 0, 3},
      {"list = { 3, nil, 1 }", 0, 0, 1},
      {"list = { 3, 4294967295, 1 }", 0, 0, 1},
  };
  for (const Case& c : cases) {
    // A fresh state per script; a list kept from the case before would spoil the cases that define
    // none.
    lua_State* L = RunLua(c.lua);
    ASSERT_NE(L, nullptr) << c.lua;
    EXPECT_EQ(LuaCountRows(L, "list", kParamFloat, kLuaListMax), c.float_rows) << c.lua;
    EXPECT_EQ(LuaCountRows(L, "list", kParamInt32, kLuaListMax), c.int_rows) << c.lua;
    EXPECT_EQ(LuaCountArray(L, "list", kLuaListMax), c.array) << c.lua;
    EXPECT_EQ(lua_gettop(L), 0) << c.lua;
    LuaStateClose(&L);
  }
  lua_State* L = RunLua("list = {} for i = 1, 50 do list[i] = { i } end");
  ASSERT_NE(L, nullptr);
  // The last argument caps the count: 50 rows are there and 8 are reported. A caller with a fixed
  // array relies on this.
  EXPECT_EQ(LuaCountRows(L, "list", kParamInt32, 8), 8u);
  LuaStateClose(&L);
}

// A script that set a metatable on its globals (or on the rows it keeps)
// runs none of it when the program reads: what is stored reads as ever,
// what is not is missing, nothing is logged, and the script's own read of a
// missing global in a later run is stopped at its line by the call's bound.
TEST(ParamReaderHostile, ReadsRunNoScriptCodeAndWhatIsNotStoredIsMissing) {
  // The second row stores a 3 and raises an error when asked for anything else; the third row and
  // arr loop forever instead. A read that went through __index would fail or hang the test.
  const std::string data =
      "present = 5\n"
      "rows = { { 1, 2 }, setmetatable({ 3 }, { __index = function() error('no cell') end }),\n"
      "  setmetatable({}, { __index = function() while true do end end }), { -1 } }\n"
      "arr = setmetatable({ 7 }, { __index = function() while true do end end })\n";
  for (const HostileGlobals& h : kHostileGlobals) {
    SCOPED_TRACE(h.what);
    ScriptErrorClearForTest();
    TempDataRoot root;
    // The chunk comes last, so the data globals are stored before it touches the globals table.
    root.Write("lua/data.lua", data + h.chunk);
    root.Write("lua/after.lua", "local x = never_set\n");
    lua_State* L = nullptr;
    // The 0 opens a new state. The 1 used with after.lua below runs in the state that is already
    // open.
    ASSERT_EQ(LuaRunDataFile(&L, 0, "lua/data.lua"), 0);
    testing::internal::CaptureStdout();
    uint32_t word = 77;
    int32_t value = 77;
    float f = 77;
    char text[8] = "keep";
    int32_t many[3] = {77, 77, 77};
    const LuaFieldSlot slots[] = {{&value, kParamInt32, 4}, {text, kParamString, sizeof text}, {nullptr, 0, 0}};
    const ParamDescriptor d = {kParamWord, "missing", &word, 4};
    // The reads down to LuaCountArray ask for a name that is not stored, through different entry
    // points. All must report it missing, and the counts must be 0.
    EXPECT_EQ(ParamRead(L, &d), -1);
    EXPECT_EQ(ParamReadInt32(L, &value, "missing"), -1);
    EXPECT_EQ(LuaReadGlobalFloat(L, &f, "missing"), 0);
    EXPECT_EQ(LuaReadGlobalString(L, text, sizeof text, "missing"), 0);
    EXPECT_EQ(LuaReadIndexInt32(L, &value, "missing", 0), 0);
    EXPECT_EQ(LuaReadCellInt(L, &value, "missing", 0, 0), 0);
    EXPECT_EQ(LuaReadIntArray(L, many, "missing", 3), 0);
    EXPECT_EQ(LuaReadRow(L, "missing", 0, 2, slots), 0);
    EXPECT_EQ(LuaReadTableList(L, "missing", slots), 0);
    EXPECT_EQ(LuaCountRows(L, "missing", kParamInt32, kLuaListMax), 0u);
    EXPECT_EQ(LuaCountArray(L, "missing", kLuaListMax), 0u);
    EXPECT_EQ(word, 77u);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(f, 77.0f);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(many[0], 77);
    // Stored values read as ever; the rows' own metatables are not asked.
    EXPECT_EQ(ParamReadInt32(L, &value, "present"), 0);
    EXPECT_EQ(value, 5);
    // The third row stores nothing at its first place, so counting ends there, before the { -1 }
    // row.
    EXPECT_EQ(LuaCountRows(L, "rows", kParamInt32, kLuaListMax), 2u);
    EXPECT_EQ(LuaReadIntRow(L, many, "rows", 1, 3), 1);
    EXPECT_EQ(many[0], 3);
    // The second row holds just the 3; its missing second value leaves the 77 from above.
    EXPECT_EQ(many[1], 77);
    EXPECT_EQ(LuaReadCellInt(L, &value, "rows", 2, 0), 1);
    // The third row has no first cell, so value still holds the 5 read from present.
    EXPECT_EQ(value, 5);
    // arr[2] is not stored and counts as nil, which ends the list after one element.
    EXPECT_EQ(LuaCountArray(L, "arr", kLuaListMax), 1u);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ScriptErrorText(), nullptr);
    // The script's own read runs its __index inside the bounded call.
    testing::internal::CaptureStdout();
    EXPECT_EQ(LuaRunDataFile(&L, 1, "lua/after.lua"), 1);
    const std::string log = testing::internal::GetCapturedStdout();
    // A failing run closes the state and clears the handle, so the data file is loaded anew below.
    EXPECT_EQ(L, nullptr);
    // One line naming the file, and the line of its __index that was stopped.
    EXPECT_EQ(log.rfind("LuaRun: run error in " + root.Path("lua/after.lua") + ": ", 0), 0u) << log;
    EXPECT_NE(log.find(h.says), std::string::npos) << log;
    // And the program goes on.
    ASSERT_EQ(LuaRunDataFile(&L, 0, "lua/data.lua"), 0);
    LuaStateClose(&L);
  }
}

}  // namespace
