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

}  // namespace
