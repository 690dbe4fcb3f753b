// The program on the simulated cabinet: start-up over the service libraries,
// coins and credits from the input script, and a board that goes away.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cabinet/servicelib/tq_sysdata.h"
#include "platform/sim_baseboard.h"
#include "platform/sim_state.h"
#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// A data root of its own (a link to the demo data), so the simulated
// board's storage beside it starts blank and is this test's alone.
class CabinetProgram : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(root_.root.empty()); }
  void TearDown() override { SimBaseboardReleaseFiles(); }
  ProgramResult Run(const std::string& script, const std::vector<std::string>& extra = {}) {
    std::string path = root_.dir + "/script.txt";
    FILE* f = fopen(path.c_str(), "wb");
    fputs(script.c_str(), f);
    fclose(f);
    std::vector<std::string> args = {"--data-root", root_.root, "--input-script", path};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(args, kProgramTimeoutMs);
  }
  // Credits of record 0 in the BACKUP system-data record the run left.
  int StoredCredits() {
    if (!SimSetStateDir((root_.dir + "/sim_state").c_str())) return -1;
    uint8_t credits = 0xFF;
    if (!SimSramPeek(TQ_SYSDATA_BACKUP[0].StartAdr + TQ_SYSDATA_BACKUP_RECORDS, &credits, 1)) return -1;
    SimBaseboardReleaseFiles();
    return credits;
  }
  PrivateDataRoot root_;
};

bool Contains(const std::vector<int>& v, int x) {
  for (int e : v) {
    if (e == x) return true;
  }
  return false;
}

TEST_F(CabinetProgram, LeavesTheErrorScreenAndACoinFromTheScriptAddsACredit) {
  std::string shot = root_.dir + "/frame140.png";
  // The loading chain takes one update per static model, motion and scene:
  // the logo runs from about frame 49.
  ProgramResult r = Run("70 tap coin1\n240 tap test\n", {"--screenshot", "140:" + shot});
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("(I)ArcadeInit: 1 JVS node(s) found."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("backup updated"), std::string::npos) << r.output;
  std::vector<int> phases = PhasesSeen(r.output);
  ASSERT_GE(phases.size(), 2u) << r.output;
  EXPECT_EQ(phases[0], 1);
  EXPECT_EQ(phases[1], 3) << "the coin cut the logo to the title";
  // The title with its credit line at the bottom, not the error screen's
  // text at cell (10, 10).
  Image im;
  ASSERT_TRUE(ReadPng(shot, &im));
  EXPECT_GT(BrightPixels(im, 1, 260, 456, 380, 476), 20);
  EXPECT_EQ(BrightPixels(im, 1, 80, 74, 160, 90), 0);
  EXPECT_EQ(StoredCredits(), 1);
}

TEST_F(CabinetProgram, AStartWithoutACreditStartsNoGameAndTheCreditIsSpentByOne) {
  ProgramResult r = Run("100 tap start1\n400 tap test\n");
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_FALSE(Contains(PhasesSeen(r.output), 9)) << "no credit, no game\n" << r.output;
  EXPECT_EQ(StoredCredits(), 0);

  r = Run("30 tap coin1\n40 tap coin2\n300 tap start1\n500 tap test\n");
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_TRUE(Contains(PhasesSeen(r.output), 9)) << r.output;
  EXPECT_EQ(StoredCredits(), 1) << "two coins, one start";
}

TEST_F(CabinetProgram, UnpluggingTheBoardShowsError11AndTestStillEndsTheRun) {
  std::string shot = root_.dir + "/error.png";
  ProgramResult r = Run("100 unplug jvs\n300 tap test\n", {"--screenshot", "250:" + shot});
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("JvsReceive: err="), std::string::npos) << r.output;
  Image im;
  ASSERT_TRUE(ReadPng(shot, &im));
  for (int half = 0; half < 2; ++half) {
    SCOPED_TRACE(half);
    EXPECT_EQ(im.Sum(640 * half + 600, 400), 0) << "the error screen is black";
    // "ERROR: 11" at cell (10, 10).
    int bright = 0;
    for (int y = 74; y < 90; ++y) {
      for (int x = 80; x < 160; ++x) bright += im.Sum(640 * half + x, y) > 600;
    }
    EXPECT_GT(bright, 20);
  }
}

}  // namespace
