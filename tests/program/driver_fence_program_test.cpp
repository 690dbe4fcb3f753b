// The GL driver's fence race held open in every signal (tests/driver/
// fence_widen.c, preloaded into the program): llvmpipe's rasteriser threads
// then sit inside each fence's signal after its count, so a program that lets
// the driver free a fence it has ended ends with a corrupted heap in the
// first frames of the stage start. The runs here use the driver's threads;
// every other whole-program test runs without them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// Rows of the start menu's stage list: a normal stage (jungle B-2, whose
// stage start and first seconds of play crashed under load) and the egg
// bonus stage.
constexpr int kJungleB2Row = 4, kEggStageRow = 13;
struct Case {
  const char* name;
  int row;
  const char* threads;  // LP_NUM_THREADS
  int last_frame;       // about two seconds into play
  const char* played;   // the play phase's line
};

TEST(DriverFenceProgram, TheStageStartAndPlayEndCleanlyWithTheDriversSignalsHeldOpen) {
  const Case cases[] = {
      {"jungle B-2, one rasteriser thread", kJungleB2Row, "1", 800, "PhaseChange: 12"},
      {"egg bonus stage, one rasteriser thread", kEggStageRow, "1", 1300, "PhaseChange: 19"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrivateDataRoot dir;
    ASSERT_FALSE(dir.root.empty());
    const std::string script = WriteTempFile(
        "fence_race.txt", StartMenuScript(c.row) + std::to_string(c.last_frame) + " tap test\n");
    std::vector<std::string> args = {"--data-root", dir.root, "--input-script", script, "--seed", "3",
                                     "--sound-fallback", "none", "--sound-clock", "frames"};
    for (const std::string& a : StartMenuArgs()) args.push_back(a);
    setenv("LD_PRELOAD", DINO_FENCE_WIDEN_PATH, 1);
    setenv("LP_NUM_THREADS", c.threads, 1);
    // The sanitizer runtime of those builds is not first in a preloaded list.
    setenv("ASAN_OPTIONS", "detect_leaks=0:halt_on_error=1:verify_asan_link_order=0", 1);
    ProgramResult r = RunProgram(args, kProgramTimeoutMs);
    unsetenv("LD_PRELOAD");
    EXPECT_NE(r.output.find("fence_widen: the GL driver's broadcasts"), std::string::npos)
        << "the driver's signals were not held open:\n" << r.output;
    EXPECT_TRUE(r.exited && r.status == 0) << r.output;
    EXPECT_NE(r.output.find(c.played), std::string::npos) << r.output;
  }
}

}  // namespace
