#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"
#include "screen/attract.h"
#include "screen/logo_title.h"
#include "screen/ranking.h"

namespace {

const char kMarker[] = "/tmp/rykoboot/test";

// A fatal signal ends the program by that signal, after the backtrace on
// its output; the abort's signal is the program's own in every build.
TEST(Program, AFatalSignalPrintsTheBacktraceAndEndsByThatSignal) {
  std::string script = WriteTempFile("fatal_signal.txt", "2000 tap test\n");
  std::vector<std::string> args = BaseArgs();
  args.insert(args.end(), {"--input-script", script});
  bool sent = false;
  ProgramResult r = RunProgram(args, kProgramTimeoutMs, [&](pid_t pid, const std::string& output) {
    if (!sent && output.find("Phase: 1") != std::string::npos) {
      kill(pid, SIGABRT);
      sent = true;
    }
  });
  ASSERT_TRUE(sent) << r.output;
  EXPECT_FALSE(r.exited) << r.output;
  EXPECT_NE(r.output.find("[run_program: ended by signal " + std::to_string(SIGABRT) + "]"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("dino: fatal signal " + std::to_string(SIGABRT) + " (SIGABRT); backtrace:\n"),
            std::string::npos)
      << r.output;
  remove(script.c_str());
}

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
  // It ran until the script ended it, in the logo's first page.
  std::vector<int> phases = PhasesSeen(r.output);
  ASSERT_EQ(phases.size(), 1u) << r.output;
  EXPECT_EQ(phases[0], 1);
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

// Each "Phase: N NAME at frame F" line, in order, as (N, F); a phase line
// without " at frame F" (the ranking prints none) gives F = -1.
std::vector<std::pair<int, long long>> PhaseFrames(const std::string& output) {
  std::vector<std::pair<int, long long>> out;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    int id = 0;
    long long frame = 0;
    char name[64];
    const int n = sscanf(line.c_str(), "Phase: %d %63[A-Z ] at frame %lld", &id, name, &frame);
    if (n == 3) out.push_back({id, frame});
    else if (n == 2) out.push_back({id, -1});
  }
  return out;
}

// The first play demo's camera script sets its end camera on its 330th
// frame (lua/stage/play_demo_01/play_demo_scr.lua).
constexpr int kPlayDemo1ScriptFrames = 330;

// With no input the attract loop goes logo, opening demo, title, play demo,
// ranking and back to the logo. The logo shows two pages of 30 + 180 + 30
// frames (each fade waited for); the opening demo runs its camera's motion
// to its last frame and fades out white; the title's wait ends on its 601st
// step and its 30-frame fade-out is waited for; the first play demo runs
// its script to its end camera and fades out; the ranking shows its two
// tables and fades out.
// The whole loop is near 2,800 frames of live stages and screens: the bound
// only catches a hang and stays inside the test's own limit of 900 seconds.
constexpr int kAttractLoopBoundMs = 800000;

TEST(Program, TheAttractLoopWithoutInputWalksItsPhasesWithTheirFrameCounts) {
  std::string script = WriteTempFile("attract_loop.txt", "2900 tap test\n");
  std::vector<std::string> args = BaseArgs();
  args.insert(args.end(), {"--input-script", script});
  ProgramResult r = RunProgram(args, kAttractLoopBoundMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  const std::vector<std::pair<int, long long>> seen = PhaseFrames(r.output);
  const std::vector<int> expected = {1, 2, 3, 5, 15, 1};
  ASSERT_GE(seen.size(), expected.size()) << r.output;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(seen[i].first, expected[i]) << i << "\n" << r.output;
  for (size_t i : {0, 1, 2, 3, 5}) ASSERT_GE(seen[i].second, 0) << i << " logs no frame\n" << r.output;
  // Per page: the fade-in's update, 180 held, 30 fading out and the update
  // that sees both fades done; one more update sets done, the next leaves.
  EXPECT_EQ(seen[1].second - seen[0].second, 2 * (1 + kLogoHoldFrames + kLogoFadeFrames + 1) + 2) << "the logo";
  // 601 steps, the 30-frame fade, the exit that sees it done, the init.
  EXPECT_EQ(seen[3].second - seen[2].second, kTitleFrames + 1 + 30 + 2) << "the title";
  // The 600-frame motion ends on the 599th step, then the white 30-frame
  // fade, the exit that sees it done and the title's init.
  EXPECT_EQ(seen[2].second - seen[1].second, 599 + 30 + 2) << "the opening demo";
  // The ranking's line carries no frame: it starts when the play demo ends.
  // The play demo's init, its first step waiting for an odd frame, the
  // script's frames, the 30-frame fade, the exit and the ranking's init.
  const long long play_demo = seen[3].second;
  const long long first_run = play_demo + ((play_demo + 1) % 2 == 1 ? 2 : 3);
  const long long ranking_start = first_run + kPlayDemo1ScriptFrames - 1 + 30 + 2;
  // Its init, the fade-in on the first odd frame after it, the screen's
  // updates (three 20-frame slides, two 300-frame tables and a frame at each
  // of the five changes of state), the update that sees it done, the
  // 10-frame fade-out and the exit that sees the fade done.
  const long long odd_wait = (ranking_start + 1) % 2 == 0 ? 1 : 0;
  const int screen_updates = 3 * kRankingSlideFrames + 2 * kRankingTableFrames + 5;
  EXPECT_EQ(seen[5].second - ranking_start, 1 + 1 + odd_wait + screen_updates + 1 + kRankingFadeFrames + 1)
      << "the play demo and the ranking\n" << r.output;
  remove(script.c_str());
}

// The front end walked by shots: a coin cuts the logo to the title on the
// next frame, the start holds the title 181 more steps, the gun's shots take
// the rifle and the first stage, and the first tips lead to the stage start.
// The screens show their art where they draw it.
TEST(Program, ACoinAndShotsWalkTheFrontEndIntoTheStageStart) {
  PrivateDataRoot dir;
  ASSERT_FALSE(dir.root.empty());
  const std::string shots = dir.dir + "/shots";
  std::string script = WriteTempFile(
      "front_end.txt", FrontEndWalkScript() + std::to_string(kFrontEndWalkStageStart + 10) + " tap test\n");
  ProgramResult r = RunProgram({"--data-root", dir.root, "--input-script", script, "--screenshot-dir", shots,
                                "--screenshot-every", "50"},
                               kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  const std::vector<std::pair<int, long long>> seen = PhaseFrames(r.output);
  const std::vector<int> expected = {1, 3, 9, 8, 10};
  ASSERT_GE(seen.size(), expected.size()) << r.output;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(seen[i].first, expected[i]) << i << "\n" << r.output;
  EXPECT_LE(seen[1].second, 64) << "the coin at 60 cuts the logo at once";
  EXPECT_GE(seen[2].second, 70 + kTitleStartFrames) << "the title holds after the start";
  EXPECT_NE(r.output.find("jungle_a_01/st_start_script.lua from frame " + std::to_string(kFrontEndWalkStageStart)),
            std::string::npos)
      << r.output;
  struct Region {
    const char* name;
    int frame, x0, y0, x1, y1;
  };
  // Monitor 0 is the window's right half.
  const Region regions[] = {
      {"title: the name", 150, 640 + 60, 0, 640 + 580, 120},
      {"weapon select: the rifle's panel", 400, 640 + 226, 122, 640 + 413, 402},
      {"stage select: the first stage's button", 700, 640 + 192, 180, 640 + 448, 348},
      {"tips: the picture's caption", 850, 640 + 20, 372, 640 + 620, 454},
  };
  for (const Region& g : regions) {
    SCOPED_TRACE(g.name);
    char name[32];
    snprintf(name, sizeof name, "/frame_%06d.png", g.frame);
    Image im;
    ASSERT_TRUE(ReadPng(shots + name, &im));
    int lit = 0;
    for (int y = g.y0; y < g.y1; ++y)
      for (int x = g.x0; x < g.x1; ++x) lit += im.Sum(x, y) > 150;
    EXPECT_GT(lit, (g.x1 - g.x0) * (g.y1 - g.y0) / 10);
  }
  remove(script.c_str());
}

}  // namespace
