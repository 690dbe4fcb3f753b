#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

namespace fs = std::filesystem;

// A stage file missing from the data root is the run's first script error:
// the game start then turns every frame into ERROR 10.
TEST(ProgramScriptError, MissingStageFileShowsError10AtTheGameStart) {
  PrivateDataRoot dir;
  ASSERT_FALSE(dir.root.empty());
  fs::path root = dir.dir + "/copy";
  fs::copy(DINO_DEMO_ROOT, root, fs::copy_options::recursive);
  ASSERT_TRUE(fs::remove(root / "lua/stage/jungle_a_01/player_param.lua"));

  std::string shot = WriteTempFile("script_error.png", "");
  // The start menu's game start comes 11 frames before its stage start would.
  const int start = kStartMenuStageStart - 11;
  std::string script =
      WriteTempFile("script_error.txt", StartMenuScript(0) + std::to_string(start + 100) + " tap test\n");
  ProgramResult r = RunProgram({"--data-root", root.string() + "/", "--debug-tool", "start-menu", "--input-script",
                                script, "--screenshot", std::to_string(start + 50) + ":" + shot},
                               kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  std::vector<int> phases = PhasesSeen(r.output);
  // The stage start never comes.
  EXPECT_EQ(std::find(phases.begin(), phases.end(), 11), phases.end()) << r.output;

  Image im;
  ASSERT_TRUE(ReadPng(shot, &im));
  ExpectError10Screen(im);
  remove(shot.c_str());
  remove(script.c_str());
}

// An AI script's think that calls what the scripts' library lacks, that
// takes more memory than a state may hold, or that never ends in a tree of
// coroutines, is a script error at its line:
// the game goes on to ERROR 10 instead of ending (with status 0 and no line)
// or falling over for want of memory.
TEST(ProgramScriptError, AnAiThinkThatCallsOsExitOrHogsMemoryShowsError10WithItsLine) {
  struct Case {
    const char* what;
    const char* line3;
    const char* says;
  };
  const Case cases[] = {
      {"os.exit", "  os.exit(0)\n", "attempt to call field 'exit'"},
      {"a memory hog", "  while true do t[#t + 1] = string.rep('x', 1e6) .. #t end\n", "ran past 64 MB of memory"},
      // Six coroutines a node, nine deep: each runs fewer instructions than
      // a look's step.
      {"a tree of coroutines",
       "  local function node(d) if d > 0 then for i = 1, 6 do coroutine.wrap(node)(d - 1) end end end node(9)\n",
       "ran past "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir("dino_ai_error");
    ASSERT_FALSE(dir.dir.empty());
    // The first stage's Velociraptors run it from the game play on (433
    // frames after the stage start).
    const std::string root = DataRootWithOwnFiles(
        dir.dir, {{"lua/enemy_AI/ai_veloci.lua", std::string("function think()\n  local t = {}\n") + c.line3 +
                                                     "end\nfunction think_die_script() end\n"}});
    ASSERT_FALSE(root.empty());
    std::string shot = WriteTempFile("ai_error.png", "");
    std::string script =
        WriteTempFile("ai_error.txt", StartMenuScript(0) + std::to_string(kStartMenuStageStart + 510) + " tap test\n");
    ProgramResult r = RunProgram({"--data-root", root, "--debug-tool", "start-menu", "--input-script", script,
                                  "--screenshot", std::to_string(kStartMenuStageStart + 480) + ":" + shot},
                                 kProgramTimeoutMs);
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    const size_t at = r.output.find("EnemyRunScript: ai_veloci.lua: ");
    ASSERT_NE(at, std::string::npos) << r.output;
    const std::string line = r.output.substr(at, r.output.find('\n', at) - at);
    EXPECT_NE(line.find(":3: "), std::string::npos) << line;
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    Image im;
    ASSERT_TRUE(ReadPng(shot, &im));
    ExpectError10Screen(im);
    remove(shot.c_str());
    remove(script.c_str());
  }
}

}  // namespace
