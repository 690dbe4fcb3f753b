// The GL driver's fence race held open in every signal (tests/driver/
// fence_widen.c, preloaded into the program): llvmpipe's rasteriser threads
// then sit inside each fence's signal after its count, so a program that lets
// the driver free a fence it has ended ends with a corrupted heap in the
// first frames of the stage start. The runs here use the driver's threads;
// every other whole-program test runs without them, so the same runs go at
// the driver's own thread count as well, as the game plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// Rows of the start menu's stage list: a normal stage (jungle B-2, whose
// stage start and first seconds of play crashed under load), jungle_b_01
// (the played stage: a Pteranodon shot at once the banner has gone, its
// impacts filling the overlay) and the egg bonus stage.
constexpr int kJungleB1Row = 3, kJungleB2Row = 4, kEggStageRow = 13;

std::string StartMenuRun(int row, int last_frame) {
  return StartMenuScript(row) + std::to_string(last_frame) + " tap test\n";
}
std::string PlayedStageRun() {
  std::string s = StartMenuScript(kJungleB1Row) + "920 aim 1 338 77\n";
  for (int shot = 940; shot < 1300; shot += 24)
    s += std::to_string(shot) + " press trigger1\n" + std::to_string(shot + 3) + " release trigger1\n" +
         std::to_string(shot + 6) + " press pump1\n" + std::to_string(shot + 9) + " release pump1\n";
  return s + "1300 tap test\n";
}

struct Case {
  const char* name;
  std::string script;
  bool start_menu;      // the developers' start menu picks the stage
  const char* threads;  // LP_NUM_THREADS; null: the driver's own count, as the game runs
  bool widened;         // the driver's signals held open
  const char* reached;  // a line the run must show
};

void RunCase(const Case& c) {
  SCOPED_TRACE(c.name);
  PrivateDataRoot dir;
  ASSERT_FALSE(dir.root.empty());
  const std::string script = WriteTempFile("fence_race.txt", c.script);
  std::vector<std::string> args = {"--data-root", dir.root, "--input-script", script, "--seed", "3",
                                   "--sound-fallback", "none", "--sound-clock", "frames"};
  if (c.start_menu)
    for (const std::string& a : StartMenuArgs()) args.push_back(a);
  if (c.widened) {
    setenv("LD_PRELOAD", DINO_FENCE_WIDEN_PATH, 1);
    // Its writer thread's signals would be counted as scenes handed over.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    setenv("FENCE_WIDEN_STACKS", "3", 1);
  }
  if (c.threads) setenv("LP_NUM_THREADS", c.threads, 1);
  else unsetenv("LP_NUM_THREADS");
  // The sanitizer runtime of those builds is not first in a preloaded list.
  setenv("ASAN_OPTIONS", "detect_leaks=0:halt_on_error=1:verify_asan_link_order=0", 1);
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  unsetenv("LD_PRELOAD");
  unsetenv("MESA_SHADER_CACHE_DISABLE");
  unsetenv("FENCE_WIDEN_STACKS");
  setenv("LP_NUM_THREADS", "0", 1);
  if (c.widened) {
    EXPECT_NE(r.output.find("fence_widen: the GL driver's broadcasts"), std::string::npos)
        << "the driver's signals were not held open:\n" << r.output;
    EXPECT_NE(r.output.find("fence_widen: 0 scenes ended by the driver itself"), std::string::npos)
        << r.output;
  }
  EXPECT_TRUE(r.exited && r.status == 0) << r.output;
  EXPECT_NE(r.output.find(c.reached), std::string::npos) << r.output;
}

// The widened runs count the scenes the driver ended by itself (inside a
// draw, with no held call): every one of them is a fence freed under a
// rasteriser thread that may still signal it.
TEST(DriverFenceProgram, TheGameEndsCleanlyWithTheDriversSignalsHeldOpen) {
  const Case cases[] = {
      {"jungle B-2", StartMenuRun(kJungleB2Row, 800), true, "1", true, "PhaseChange: 12"},
      {"egg bonus stage", StartMenuRun(kEggStageRow, 1300), true, "1", true, "PhaseChange: 19"},
      {"played stage with shots", PlayedStageRun(), true, "1", true, "Weapon: player 1 fires"},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(DriverFenceProgram, TheGameEndsCleanlyAtTheDriversOwnThreadCount) {
  const Case cases[] = {
      {"jungle B-2", StartMenuRun(kJungleB2Row, 800), true, nullptr, false, "PhaseChange: 12"},
      {"egg bonus stage", StartMenuRun(kEggStageRow, 1300), true, nullptr, false, "PhaseChange: 19"},
      {"played stage with shots", PlayedStageRun(), true, nullptr, false, "Weapon: player 1 fires"},
      {"attract loop's play demo", "2000 tap test\n", false, nullptr, false, "Phase: 5 PLAY DEMO"},
  };
  for (const Case& c : cases) RunCase(c);
}

}  // namespace
