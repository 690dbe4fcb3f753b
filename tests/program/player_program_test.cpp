// The players in the running game: a start leads into game play, where
// player 1 empties the shot gun's magazine one pumped round at a time (the
// factory RELOAD TYPE pumps with the pump button); the next trigger shows
// the reload prompt, the pump after it reloads, the weapon's reload motion
// holds the trigger back, and a screenshot shows it on player 1's side.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// Frames of the start menu's way in (the shot gun): game play begins 434
// frames after the stage start (its briefing and fade-out) and fades in over
// 30 frames; the play start's cut-ins (the stage number with GO, then GET
// READY!) cross the upper picture for about 240 frames more, and play goes
// on past the last press. The pictures fall on the fours: the one before the
// presses once the cut-ins have gone, the reload motion's 52 frames after
// it. Presses are held two frames (a press and its release on one drawn
// frame can be lost) and keep four frames between them.
constexpr int kBeforeFrame = (kStartMenuStageStart + 434 + 264 + 3) / 4 * 4;
constexpr int kFirstPress = kBeforeFrame + 1, kShotFrame = kBeforeFrame + 52;

std::string ReloadScript() {
  std::ostringstream s;
  s << StartMenuScript(0) << kFirstPress - 6 << " aim 1 320 240\n";
  for (int i = 0; i < 6; ++i) {
    int f = kFirstPress + 8 * i;
    s << f << " press trigger1\n" << f + 2 << " release trigger1\n";
    if (i < 5) s << f + 4 << " press pump1\n" << f + 6 << " release pump1\n";
  }
  const int f = kFirstPress + 44;
  s << f << " press trigger1\n" << f + 2 << " release trigger1\n"           // an empty magazine: the prompt
    << f + 4 << " press pump1\n" << f + 6 << " release pump1\n"             // the reload
    << f + 8 << " press trigger1\n" << f + 10 << " release trigger1\n"      // held back by the reload motion
    << kShotFrame + 120 << " tap test\n";
  return s.str();
}

// The frame at which game play began, or -1.
long long GamePlayFrame(const std::string& output) {
  const std::string mark = "Phase: 12 GAME PLAY at frame ";
  const size_t at = output.find(mark);
  return at == std::string::npos ? -1 : atoll(output.c_str() + at + mark.size());
}

// The player lines of the output, in order.
std::vector<std::string> PlayerLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Weapon: player 1 ", 0) == 0) lines.push_back(line.substr(17));
  return lines;
}

TEST(PlayerProgram, AnEmptyMagazineBringsThePromptThenTheReloadMotionInFrontOfTheCamera) {
  PrivateDataRoot dir;
  ASSERT_FALSE(dir.root.empty());
  const std::string shots = dir.dir + "/shots";
  std::string script = WriteTempFile("reload.txt", ReloadScript());
  // Both pictures are on the fours.
  std::vector<std::string> args = {"--data-root", dir.root, "--input-script", script, "--seed", "5",
                                   "--screenshot-dir", shots, "--screenshot-every", "4"};
  for (const std::string& a : StartMenuArgs()) args.push_back(a);
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;

  // Every press and both pictures fall into game play, which no stage end
  // cuts short.
  const long long first = GamePlayFrame(r.output);
  ASSERT_GE(first, 0) << r.output;
  EXPECT_LE(first, kBeforeFrame);
  EXPECT_EQ(r.output.find("StageEnd:"), std::string::npos) << r.output;

  std::vector<std::string> expected;
  for (int i = 0; i < 6; ++i) {
    expected.push_back("fires");
    if (i < 5) expected.push_back("pumps");
  }
  expected.push_back("reload prompt");
  expected.push_back("reloads");  // the trigger after it fires nothing
  EXPECT_EQ(PlayerLines(r.output), expected) << r.output;

  // The weapon model sits on player 1's side of the picture, the left, where
  // player 1's HUD lies over it (its place in front of the camera is checked
  // by the weapon model unit test). Player 2's side, the lower right of
  // monitor 0 (the right half of the window) below the shot's impact at the
  // aim point, stays as it was.
  Image a, b;
  char name[2][32];
  snprintf(name[0], sizeof name[0], "/frame_%06d.png", kBeforeFrame);
  snprintf(name[1], sizeof name[1], "/frame_%06d.png", kShotFrame);
  ASSERT_TRUE(ReadPng(shots + name[0], &a));
  ASSERT_TRUE(ReadPng(shots + name[1], &b));
  ASSERT_EQ(b.width, 1280);
  int player2_side = 0;
  for (int y = 300; y < 480; ++y)
    for (int x = 960; x < 1280; ++x) {
      const uint8_t* p = a.At(x, y);
      const uint8_t* q = b.At(x, y);
      if (abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2]) > 30) ++player2_side;
    }
  EXPECT_LT(player2_side, 100) << "player 1's weapon shown on player 2's side";
  remove(script.c_str());
}

}  // namespace
