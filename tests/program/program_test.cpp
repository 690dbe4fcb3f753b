#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

const char kMarker[] = "/tmp/rykoboot/test";

TEST(Program, WindowIs1280x480TitledDino) {
  std::string script = WriteTempFile("window.txt", "200 tap test\n");
  std::vector<std::string> args = BaseArgs();
  args.insert(args.end(), {"--input-script", script});
  int width = 0, height = 0;
  ProgramResult r = RunProgram(args, kProgramTimeoutMs, [&](pid_t, const std::string&) {
    if (width != 0) return;
    FILE* p = popen("xwininfo -name dino 2>/dev/null", "r");
    if (p == nullptr) return;
    char line[256];
    while (fgets(line, sizeof line, p)) {
      sscanf(line, " Width: %d", &width);
      sscanf(line, " Height: %d", &height);
    }
    pclose(p);
  });
  EXPECT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 480);
  remove(script.c_str());
}

TEST(Program, TestAtFrame120EndsWithStatusZeroAndAnEmptyMarkerFile) {
  remove(kMarker);
  struct stat before;
  ASSERT_NE(stat(kMarker, &before), 0) << "the marker file could not be removed";
  std::string script = WriteTempFile("test120.txt", "# TEST at frame 120\n120 tap test\n");
  std::vector<std::string> args = BaseArgs();
  args.insert(args.end(), {"--input-script", script, "--seed", "7"});
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  struct stat st;
  ASSERT_EQ(stat(kMarker, &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_size, 0);
  // It ran until the script ended it: the logo passed, the play demo never came.
  std::vector<int> phases = PhasesSeen(r.output);
  ASSERT_GE(phases.size(), 2u) << r.output;
  EXPECT_EQ(phases[0], 1);
  EXPECT_EQ(phases[1], 2);
  for (int p : phases) EXPECT_NE(p, 5) << r.output;
  remove(script.c_str());
}

// Frames of the test menu and the error screen are not paced, so a 6-frame
// tap lasts a few milliseconds; a tap on one frame lasts none at all.
const char* const kShortTaps[][2] = {
    {"tap at frame 30", "30 tap test\n"},
    {"tap at the first frame", "1 tap test\n"},
    {"press and release on one frame", "30 press test\n30 release test\n"},
};

TEST(Program, TestMenuFromTheCommandLineEndsThroughItsExit) {
  for (const auto& tap : kShortTaps) {
    SCOPED_TRACE(tap[0]);
    remove(kMarker);
    PrivateDataRoot root;
    ASSERT_FALSE(root.root.empty());
    std::string script = WriteTempFile("menu.txt", tap[1]);
    ProgramResult r = RunProgram({"-t", "--data-root", root.root, "--input-script", script}, kProgramTimeoutMs);
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    struct stat st;
    EXPECT_EQ(stat(kMarker, &st), 0);
    EXPECT_TRUE(PhasesSeen(r.output).empty()) << "the game ran during the test menu\n" << r.output;
    remove(script.c_str());
  }
}

TEST(Program, AShortTapOfTestEndsTheErrorScreen) {
  for (const auto& tap : kShortTaps) {
    SCOPED_TRACE(tap[0]);
    PrivateDataRoot root;
    ASSERT_FALSE(root.root.empty());
    std::string script = WriteTempFile("error_tap.txt", tap[1]);
    ProgramResult r = RunProgram({"--board-health", "11", "--data-root", root.root, "--input-script", script},
                                 kProgramTimeoutMs);
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(PhasesSeen(r.output).empty()) << "the game ran behind the error screen\n" << r.output;
    remove(script.c_str());
  }
}

TEST(Program, BoardHealth11ShowsTheErrorScreenOnBothHalves) {
  std::string shot = WriteTempFile("health11.png", "");
  std::string script = WriteTempFile("health11.txt", "60 tap test\n");
  std::vector<std::string> args = BaseArgs();
  args.insert(args.end(), {"--board-health", "11", "--screenshot", "30:" + shot, "--input-script", script});
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(PhasesSeen(r.output).empty()) << "the game ran behind the error screen";
  Image im;
  ASSERT_TRUE(ReadPng(shot, &im));
  ASSERT_EQ(im.width, 1280);
  ASSERT_EQ(im.height, 480);
  for (int half = 0; half < 2; ++half) {
    SCOPED_TRACE(half);
    // "ERROR: 11" at cell (10, 10): a short line from x 80.
    EXPECT_GT(BrightPixels(im, half, 80, 74, 160, 90), 20);
    EXPECT_EQ(BrightPixels(im, half, 170, 74, 640, 90), 0);
    // The message at cell (10, 12): a long line reaching past x 400.
    EXPECT_GT(BrightPixels(im, half, 80, 90, 400, 106), 100);
    EXPECT_GT(BrightPixels(im, half, 400, 90, 450, 106), 5);
    // The rest of the half is black.
    const uint8_t* corner = im.At(640 * half + 600, 400);
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
  }
  remove(shot.c_str());
  remove(script.c_str());
}

TEST(Program, AttractChainWalksItsPhasesAndAStartLeadsIntoTheGame) {
  std::string script = WriteTempFile("attract.txt",
                                     "70 tap coin1     # cuts the logo to the title\n"
                                     "960 tap start1   # in the second opening demo\n"
                                     "1610 tap test\n");  // the stage start flies its camera first
  std::vector<std::string> args = BaseArgs();
  args.insert(args.end(), {"--input-script", script});
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  std::vector<int> phases = PhasesSeen(r.output);
  const std::vector<int> expected = {1, 3, 5, 15, 1, 2, 9, 8, 10, 11, 12, 13};
  ASSERT_GE(phases.size(), expected.size()) << r.output;
  EXPECT_EQ(std::vector<int>(phases.begin(), phases.begin() + expected.size()), expected) << r.output;
  remove(script.c_str());
}

}  // namespace
