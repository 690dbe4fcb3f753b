// Hostile data on the whole program: a chunk appended to the static texture
// list that would hold the boot for minutes, or run bytecode, is stopped
// with one line naming the file and its line, and the run ends on its input
// script; one that keeps 40 MB and churns 300 MB more runs to its end.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// The sanitizer builds' checking allocator makes a megabyte many times
// slower than the game's does: there the churn is a third, within the time
// bound as the 300 MB are in the game's own build.
#if DINO_BOUND_SCALE > 1
#define CHURNED_MB "100"
#else
#define CHURNED_MB "300"
#endif

struct Case {
  const char* name;  // the case's test name
  const char* chunk;
  const char* says;  // null: the list loads and the chunk writes "chunk done"
};
// One program run each, side by side.
const Case kCases[] = {
    {"SortsOfAMillionNumbers",
     "local t = {}\nfor i = 1, 1e6 do t[i] = (i * 7919) % 1e6 end\nwhile true do table.sort(t) end\n", ": ran past "},
    {"ASetOf400000CharactersOverAsMany",
     "local s = string.rep('b', 4e5)\nlocal r = s:find('[' .. string.rep('a', 4e5) .. ']')\n",
     ": string.find: pattern \"[aaaa"},
    {"APrecompiledChunk", "assert(loadstring(string.dump(function() io.write('bytecode ran\\n') end)))()\n",
     ": loadstring: precompiled chunk refused"},
    {"FortyMegabytesKeptAndThreeHundredChurned",
     "local big = string.rep('x', 1e6)\nlocal keep = {}\nfor i = 1, 40 do keep[i] = big .. i end\n"
     "for i = 1, " CHURNED_MB " do local s = big .. -i end\nio.write('chunk done ', #keep, '\\n')\n",
     nullptr},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ScriptBoundProgram : public testing::TestWithParam<Case> {};

TEST_P(ScriptBoundProgram, AHostileChunkInADataFileIsStoppedAndTheRunEndsOnItsScript) {
  const Case& c = GetParam();
  const std::string list = "lua/texture/texture_list_static.lua";
  const std::string demo = DemoDataText(list);
  ASSERT_FALSE(demo.empty());
  TempFolder dir("dino_script_bound");
  ASSERT_FALSE(dir.dir.empty());
  const std::string root = DataRootWithOwnFiles(dir.dir, {{list, demo + "\n" + c.chunk}});
  ASSERT_FALSE(root.empty());
  const std::string script = WriteTempFile("quit.txt", "120 tap test\n");
  ProgramResult r = RunProgram({"--data-root", root, "--input-script", script}, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("bytecode ran"), std::string::npos) << r.output;
  const std::string error = "LuaRun: run error in " + root + list + ": ";
  const size_t at = r.output.find(error);
  unsigned textures = 0;
  const size_t loading = r.output.find("static textures");
  ASSERT_NE(loading, std::string::npos) << r.output;
  ASSERT_EQ(sscanf(r.output.c_str() + r.output.rfind(", ", loading) + 2, "%u", &textures), 1) << r.output;
  if (c.says != nullptr) {
    ASSERT_NE(at, std::string::npos) << r.output;
    const std::string line = r.output.substr(at, r.output.find('\n', at) - at);
    // Lua's own name of the chunk, cut at its start when long, then the line.
    EXPECT_NE(line.find("texture_list_static.lua:"), std::string::npos) << line;
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_EQ(r.output.find(error, at + 1), std::string::npos) << "one line\n" << r.output;
    EXPECT_EQ(textures, 0u) << "the list counts as not loaded";
  } else {
    EXPECT_EQ(at, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("chunk done 40"), std::string::npos) << r.output;
    EXPECT_GT(textures, 0u);
  }
  const std::vector<int> phases = PhasesSeen(r.output);
  EXPECT_NE(std::find(phases.begin(), phases.end(), 1), phases.end()) << "the logo follows\n" << r.output;
}

INSTANTIATE_TEST_SUITE_P(Chunks, ScriptBoundProgram, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A tree of coroutines, six a node and nine deep, each running fewer
// instructions than a look's step, appended to the stage list: stopped at
// its line, and the run goes on to its input script's end. A stop signal
// sent while it runs ends the run from the boot, with its line and its
// status, where it waited for the first frame.
const char kCoroutineTree[] =
    "io.write('tree starts\\n')\n"
    "local function node(d) if d > 0 then for i = 1, 6 do coroutine.wrap(node)(d - 1) end end end\nnode(9)\n";

TEST(ScriptBoundProgramBoot, ACoroutineTreeInTheStageListIsStoppedAndASignalDuringItEndsTheBoot) {
  const std::string list = "lua/stage/stage_list.lua";
  const std::string demo = DemoDataText(list);
  ASSERT_FALSE(demo.empty());
  // The list's lines, the empty one after them, the line that writes, then
  // the tree.
  const int tree_line = static_cast<int>(std::count(demo.begin(), demo.end(), '\n')) + 3;
  for (const bool signalled : {false, true}) {
    SCOPED_TRACE(signalled ? "SIGTERM while the tree runs" : "left to run");
    TempFolder dir("dino_coroutine_tree");
    ASSERT_FALSE(dir.dir.empty());
    const std::string root = DataRootWithOwnFiles(dir.dir, {{list, demo + "\n" + kCoroutineTree}});
    ASSERT_FALSE(root.empty());
    const std::string script = WriteTempFile("tree_quit.txt", "120 tap test\n");
    bool sent = false;
    ProgramResult r = RunProgram({"--data-root", root, "--input-script", script}, kProgramTimeoutMs,
                                 [&](pid_t pid, const std::string& out) {
                                   if (signalled && !sent && out.find("tree starts") != std::string::npos)
                                     sent = kill(pid, SIGTERM) == 0;
                                 });
    remove(script.c_str());
    const std::vector<int> phases = PhasesSeen(r.output);
    if (!signalled) {
      ASSERT_TRUE(r.exited) << r.output;
      EXPECT_EQ(r.status, 0) << r.output;
      const std::string error = "LuaRun: run error in " + root + list + ": ";
      const size_t at = r.output.find(error);
      ASSERT_NE(at, std::string::npos) << r.output;
      const std::string line = r.output.substr(at, r.output.find('\n', at) - at);
      EXPECT_NE(line.find("stage_list.lua:" + std::to_string(tree_line) + ": ran past "), std::string::npos)
          << line;
      EXPECT_NE(std::find(phases.begin(), phases.end(), 1), phases.end()) << "the logo follows\n" << r.output;
      continue;
    }
    ASSERT_TRUE(sent) << r.output;
    EXPECT_FALSE(r.timed_out) << r.output;
    EXPECT_EQ(r.signal, SIGTERM) << r.output;
    EXPECT_EQ(LinesStarting(r.output, {"dino: SIG"}),
              std::vector<std::string>{"dino: SIGTERM (signal 15): the program ends"})
        << r.output;
    // The boot after the list takes seconds more: no frame came.
    EXPECT_TRUE(phases.empty()) << r.output;
  }
}

}  // namespace
