// A whole game on a demo stage, driven by input scripts on frame numbers:
// shooting the stage's main target clears it and the stage result follows;
// standing still lets the Tyrannosaurus take every life and the game ends.
// Each script runs twice with one seed and gives the same phase, kill and
// stage-end log; the first run's screenshot shows the result screen or the
// game end. A stage whose time runs out shows its TIME OVER cut-in before
// the continue starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"
#include "tools/lib/dino_models.h"

namespace {

// jungle_a_03, row 2 of the start menu's stage list: one start place with
// the Tyrannosaurus, its only main target, a few steps ahead and facing the
// player, who has the shot gun.
constexpr int kStageRow = 2;
constexpr const char* kSeed = "11";

// Game play begins 434 frames after the stage start (its briefing and
// fade-out).
constexpr int kPlayStart = kStartMenuStageStart + 10 * kStageRow + 434;

// Presses are held four frames: with two updates to a drawn frame a
// one-frame press may fall between two polls. The main target falls within
// the first shots; the clear, its jingle played out, hands over to the
// result about 460 frames into play.
std::string ShootScript() {
  std::ostringstream s;
  s << StartMenuScript(kStageRow) << kPlayStart - 30 << " aim 1 320 260\n";
  for (int f = kPlayStart + 10; f < kPlayStart + 330; f += 16)
    s << f << " press trigger1\n" << f + 4 << " release trigger1\n" << f + 8 << " press pump1\n"
      << f + 12 << " release pump1\n";
  s << kPlayStart + 580 << " tap test\n";
  return s.str();
}

// Nobody shoots: the Tyrannosaurus takes the last life about 1400 frames
// into play (the lives go one at a time, each bite followed by the damage
// guard), the continue starts about 245 frames later, once the stage's end
// jingle has played out, and triggers count it down faster; the game ends
// near 1990. The game end begins some 30 frames later and shows its
// heading and the player's summary 50 frames after that.
constexpr int kGameEndShot = kPlayStart + 2070;
std::string StandStillScript() {
  std::ostringstream s;
  s << StartMenuScript(kStageRow) << kPlayStart - 30 << " aim 1 320 260\n";
  for (int f = kPlayStart + 1875; f < kPlayStart + 2005; f += 8)
    s << f << " press trigger1\n" << f + 4 << " release trigger1\n";
  s << kGameEndShot + 10 << " tap test\n";
  return s.str();
}

// The lines that must replay exactly: phases, kills, the stage end and the
// end sub-states.
std::vector<std::string> FlowLog(const std::string& output) {
  return LinesStarting(output, {"Phase", "Kill:", "StageEnd:", "GamePlayStep:", "CreatePlayerWalker:"});
}

bool Has(const std::vector<std::string>& log, const std::string& text) {
  for (const std::string& l : log)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// The two runs go side by side, each with its own data root: a run lasts up
// to 2,700 frames, too long to take two in turn within a test's time on a
// loaded machine. The bound only catches a hang: it stays inside the test's
// own time limit of 900 seconds.
constexpr int kRunBoundMs = 800000;
std::vector<std::string> RunTwice(const std::string& name, const std::string& text, int shot_frame, Image* shot) {
  const std::string script = WriteTempFile(name, text);
  PrivateDataRoot dirs[2];
  ProgramResult results[2];
  std::vector<std::thread> runs;
  const std::string shot_file = dirs[0].dir + "/shot.png";
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(dirs[i].root.empty());
    std::vector<std::string> args = {"--data-root", dirs[i].root, "--input-script", script, "--seed", kSeed,
                                     "--sound-fallback", "none", "--sound-clock", "frames"};
    for (const std::string& a : StartMenuArgs()) args.push_back(a);
    if (i == 0) {
      args.push_back("--screenshot");
      args.push_back(std::to_string(shot_frame) + ":" + shot_file);
    }
    runs.emplace_back([args, &results, i] { results[i] = RunProgram(args, kRunBoundMs); });
  }
  for (std::thread& t : runs) t.join();
  std::vector<std::string> logs[2];
  for (int i = 0; i < 2; ++i) {
    const ProgramResult& r = results[i];
    EXPECT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    logs[i] = FlowLog(r.output);
  }
  remove(script.c_str());
  EXPECT_TRUE(ReadPng(shot_file, shot)) << shot_file;
  EXPECT_EQ(logs[0], logs[1]) << "the second run with the same seed went another way";
  return logs[0];
}

// Pixels of one window half (0 the touch panel, 1 the main monitor) in a
// rectangle that pass the test.
template <typename Test>
int CountPixels(const Image& im, int half, int x0, int y0, int x1, int y1, Test test) {
  int n = 0;
  for (int y = y0; y < y1 && y < im.height; ++y)
    for (int x = x0; x < x1 && 640 * half + x < im.width; ++x) n += test(im.At(640 * half + x, y)) ? 1 : 0;
  return n;
}
// The hue of the Tyrannosaurus's skin (within 25 degrees, not grey, not
// near black); the dark blue of the score and total panels; the blue of
// the menu background.
float HueDegrees(float r, float g, float b) {
  const float hi = std::max({r, g, b}), d = hi - std::min({r, g, b});
  if (d <= 0) return 0.0f;
  const float h = hi == r ? (g - b) / d : hi == g ? 2.0f + (b - r) / d : 4.0f + (r - g) / d;
  return h < 0 ? h * 60.0f + 360.0f : h * 60.0f;
}
bool TRexSkin(const uint8_t* p) {
  static float skin = -1.0f;
  if (skin < 0) {
    float rgb[3] = {0, 0, 0};
    DinoModelSkin("T_REX", rgb);
    skin = HueDegrees(rgb[0], rgb[1], rgb[2]);
  }
  const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
  return hi > 30 && hi - lo >= hi / 5 && std::abs(HueDegrees(p[0], p[1], p[2]) - skin) < 25.0f;
}
bool PanelBlue(const uint8_t* p) { return p[2] > p[0] + 15 && p[0] + p[1] + p[2] < 300; }
bool BackdropBlue(const uint8_t* p) { return p[2] > p[0] + 60; }

// The result screen begins about 460 frames into play; 50 frames later the
// first kill's model stands in the middle of the main monitor before it
// flies to its place.
constexpr int kResultTallyShot = kPlayStart + 510;

TEST(GamePlayProgram, ShootingTheMainTargetClearsTheStageAndTheResultFollows) {
  Image shot;
  const std::vector<std::string> log = RunTwice("shoot.txt", ShootScript(), kResultTallyShot, &shot);
  std::ostringstream all;
  for (const std::string& l : log) all << l << "\n";
  EXPECT_TRUE(Has(log, "Kill: ")) << all.str();
  EXPECT_TRUE(Has(log, "main target player 1")) << all.str();
  EXPECT_TRUE(Has(log, "StageEnd: result 5")) << all.str();
  // The clear waits, shows its cut-in, fades and hands over to the result.
  EXPECT_TRUE(Has(log, "end sub-state 2 ")) << all.str();
  EXPECT_TRUE(Has(log, "end sub-state 7 ")) << all.str();
  // The result screen logs no phase line of its own: its phase change.
  EXPECT_TRUE(Has(log, "PhaseChange: 13")) << all.str();
  EXPECT_FALSE(Has(log, "gave up waiting")) << all.str();
  EXPECT_GT(CountPixels(shot, 1, 180, 100, 420, 270, TRexSkin), 2000) << "the killed Tyrannosaurus's model";
  EXPECT_GT(CountPixels(shot, 1, 176, 340, 464, 398, PanelBlue), 8000) << "the stage score panel";
  EXPECT_GT(CountPixels(shot, 1, 480, 120, 630, 330, BackdropBlue), 20000) << "the menu background";
}

TEST(GamePlayProgram, LosingEveryLifeEndsTheGameAfterTheContinue) {
  Image shot;
  const std::vector<std::string> log = RunTwice("still.txt", StandStillScript(), kGameEndShot, &shot);
  std::ostringstream all;
  for (const std::string& l : log) all << l << "\n";
  EXPECT_FALSE(Has(log, "Kill: ")) << all.str();
  EXPECT_TRUE(Has(log, "StageEnd: result 1")) << all.str();
  // The continue runs out and sub-state 5 fades the game out.
  EXPECT_TRUE(Has(log, "end sub-state 5 ")) << all.str();
  // The game end and the result screens log no phase line of their own:
  // their phase changes.
  EXPECT_TRUE(Has(log, "PhaseChange: 16")) << all.str();
  EXPECT_FALSE(Has(log, "PhaseChange: 13")) << all.str();
  EXPECT_FALSE(Has(log, "gave up waiting")) << all.str();
  const auto bright = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
  EXPECT_GT(CountPixels(shot, 1, 98, 204, 542, 276, bright), 2000) << "the heading on the main monitor";
  EXPECT_GT(CountPixels(shot, 0, 176, 370, 464, 440, PanelBlue), 8000) << "the total panel";
  EXPECT_GT(CountPixels(shot, 0, 470, 120, 630, 330, BackdropBlue), 20000) << "the menu background";
}

// The demo data as a tree of links with jungle_a_01 (row 0 of the start
// menu's stage list) given five seconds: its time runs out some 400 frames
// into play, long before any dinosaur reaches the player.
struct ShortStageRoot : TempFolder {
  std::string root;  // the --data-root argument; empty when it could not be made
  ShortStageRoot() : TempFolder("dino_time_over") {
    if (dir.empty()) return;
    const char* kParams = "lua/stage/jungle_a_01/stage_param.lua";
    std::string params = DemoDataText(kParams);
    const std::string limit = "stage_time_limit = 180";
    const size_t at = params.find(limit);
    if (at == std::string::npos) return;
    params.replace(at, limit.size(), "stage_time_limit = 5");
    root = DataRootWithOwnFiles(dir, {{kParams, params}});
  }
};

// The frame of the first line that starts with the prefix and ends with
// "at frame N"; -1 without one.
long FrameOfLine(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines) {
    const size_t at = l.rfind("at frame ");
    if (l.rfind(prefix, 0) == 0 && at != std::string::npos) return atol(l.c_str() + at + 9);
  }
  return -1;
}

// Play begins about frame 575 and the time runs out about 400 frames later;
// the continue follows the cut-in and the jingle some 300 frames after that.
constexpr int kTimeOverRunEnd = 1600;

TEST(GamePlayProgram, RunningOutOfTimeShowsTheTimeOverCutInBeforeTheContinue) {
  ShortStageRoot data;
  ASSERT_FALSE(data.root.empty());
  const std::string script =
      WriteTempFile("time_over.txt", StartMenuScript(0) + std::to_string(kTimeOverRunEnd) + " tap test\n");
  std::vector<std::string> args = {"--data-root", data.root, "--input-script", script, "--seed", kSeed,
                                   "--sound-fallback", "none", "--sound-clock", "frames"};
  for (const std::string& a : StartMenuArgs()) args.push_back(a);
  const ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  remove(script.c_str());
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  const std::vector<std::string> log =
      LinesStarting(r.output, {"StageEnd:", "CutInStart:", "EnterContinueOrGameOver:", "GamePlayStep:"});
  std::ostringstream all;
  for (const std::string& l : log) all << l << "\n";
  ASSERT_TRUE(Has(log, "StageEnd: result 3 ")) << all.str();
  // Key 4 is the TIME OVER cut-in; it shows 120 of its 240 frames at least
  // before the continue begins, once.
  const long cut_in = FrameOfLine(log, "CutInStart: key 4 ");
  const long continued = FrameOfLine(log, "EnterContinueOrGameOver: player 0, CONTINUE on");
  ASSERT_GE(cut_in, 0) << all.str();
  ASSERT_GE(continued, 0) << all.str();
  EXPECT_GE(continued - cut_in, 120) << all.str();
  EXPECT_EQ(LinesStarting(r.output, {"EnterContinueOrGameOver:"}).size(), 1u) << all.str();
  EXPECT_FALSE(Has(log, "gave up waiting")) << all.str();
}

}  // namespace
