// The state arena: objects keep their bytes through every kind of resize,
// the count of bytes in use follows Lua's own, and a state that churns
// through objects of every size still computes what it should.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/lua_arena.h"
#include "framework/lua_runner.h"

namespace {

TEST(LuaArena, ResizesKeepTheBytesThatFitAndTheCountFollows) {
  struct Case {
    size_t from, to;
  };
  const Case cases[] = {
      {8, 8},       // the same size
      {17, 20},     // within one size class
      {24, 200},    // to a larger class
      {200, 24},    // to a smaller class
      {300, 4000},  // small to the C heap
      {4000, 64},   // the C heap to small
      {600, 5000},  // on the C heap
      {512, 513},   // across the line
  };
  LuaArena* a = LuaArenaCreate();
  ASSERT_NE(a, nullptr);
  // A neighbour on each side, so that a resize that wrote past its object shows.
  unsigned char* before = static_cast<unsigned char*>(LuaArenaAlloc(a, nullptr, 0, 40));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    unsigned char* p = static_cast<unsigned char*>(LuaArenaAlloc(a, nullptr, 0, c.from));
    unsigned char* after = static_cast<unsigned char*>(LuaArenaAlloc(a, nullptr, 0, 40));
    ASSERT_NE(p, nullptr);
    memset(before, 0xAB, 40);
    memset(after, 0xCD, 40);
    for (size_t i = 0; i < c.from; ++i) p[i] = static_cast<unsigned char>(i * 7 + 1);
    EXPECT_EQ(LuaArenaInUse(a), 80 + c.from);
    unsigned char* q = static_cast<unsigned char*>(LuaArenaAlloc(a, p, c.from, c.to));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(LuaArenaInUse(a), 80 + c.to);
    const size_t kept = c.from < c.to ? c.from : c.to;
    for (size_t i = 0; i < kept; ++i) ASSERT_EQ(q[i], static_cast<unsigned char>(i * 7 + 1)) << "byte " << i;
    for (size_t i = kept; i < c.to; ++i) q[i] = 0x11;  // the new part is ours to write
    for (int i = 0; i < 40; ++i) ASSERT_EQ(before[i], 0xAB);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(after[i], 0xCD);
    EXPECT_EQ(LuaArenaAlloc(a, q, c.to, 0), nullptr);
    EXPECT_EQ(LuaArenaAlloc(a, after, 40, 0), nullptr);
    EXPECT_EQ(LuaArenaInUse(a), 40u);
  }
  LuaArenaAlloc(a, before, 40, 0);
  EXPECT_EQ(LuaArenaInUse(a), 0u);
  LuaArenaRelease(a);
}

TEST(LuaArena, FreedObjectsAreHandedOutAgainWithoutOverlap) {
  LuaArena* a = LuaArenaCreate();
  ASSERT_NE(a, nullptr);
  // More than one block's worth, freed every other one and taken again.
  std::vector<unsigned char*> live;
  for (int i = 0; i < 3000; ++i) {
    const size_t n = 8 + (i % 60) * 8;
    unsigned char* p = static_cast<unsigned char*>(LuaArenaAlloc(a, nullptr, 0, n));
    ASSERT_NE(p, nullptr);
    memset(p, i & 0xFF, n);
    live.push_back(p);
  }
  for (int i = 0; i < 3000; i += 2) LuaArenaAlloc(a, live[i], 8 + (i % 60) * 8, 0);
  for (int i = 0; i < 3000; i += 2) {
    const size_t n = 8 + (i % 60) * 8;
    live[i] = static_cast<unsigned char*>(LuaArenaAlloc(a, nullptr, 0, n));
    ASSERT_NE(live[i], nullptr);
    memset(live[i], i & 0xFF, n);
  }
  for (int i = 0; i < 3000; ++i) {
    const size_t n = 8 + (i % 60) * 8;
    for (size_t b = 0; b < n; ++b) ASSERT_EQ(live[i][b], i & 0xFF) << "object " << i << " byte " << b;
  }
  for (int i = 0; i < 3000; ++i) LuaArenaAlloc(a, live[i], 8 + (i % 60) * 8, 0);
  EXPECT_EQ(LuaArenaInUse(a), 0u);
  LuaArenaRelease(a);
}

TEST(LuaArena, AStateThatChurnsComputesItsAnswerAndCountsAsLuaDoes) {
  lua_State* L = nullptr;
  ASSERT_EQ(LuaStateOpen(&L), 0);
  void* ud = nullptr;
  ASSERT_EQ(lua_getallocf(L, &ud), LuaArenaAlloc);
  const LuaArena* a = static_cast<const LuaArena*>(ud);
  // Strings and tables of every size, grown, shrunk and dropped, with the
  // collector running in between.
  const char* script =
      "local sum = 0\n"
      "for round = 1, 40 do\n"
      "  local t = {}\n"
      "  for i = 1, round * 25 do t[i] = string.rep('x', i % 97) .. i end\n"
      "  local h = {}\n"
      "  for i = 1, round * 10 do h['k' .. i] = { i, tostring(i) } end\n"
      "  for i = #t, 1, -2 do table.remove(t, i) end\n"
      "  for i = 1, #t do sum = sum + #t[i] end\n"
      "  collectgarbage('step', 50)\n"
      "end\n"
      "answer = sum\n";
  ASSERT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1);
  lua_getglobal(L, "answer");
  // The same sum worked out here: per round the odd entries stay (removed
  // from the end in steps of two).
  double want = 0;
  for (int round = 1; round <= 40; ++round) {
    const int n = round * 25;
    for (int i = 1; i <= n; ++i) {
      if ((n - i) % 2 == 0) continue;
      want += i % 97 + static_cast<double>(std::to_string(i).size());
    }
  }
  EXPECT_EQ(lua_tonumber(L, -1), want);
  lua_pop(L, 1);
  const size_t lua_count = static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
  EXPECT_EQ(LuaArenaInUse(a), lua_count);
  EXPECT_EQ(LuaStateClose(&L), 0);
  EXPECT_EQ(L, nullptr);
}

}  // namespace
