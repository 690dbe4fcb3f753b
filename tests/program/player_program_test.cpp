// The players in the running game: a start leads into game play, where
// player 1 empties the shot gun's magazine one pumped round at a time (the
// factory RELOAD TYPE pumps with the pump button); the next trigger shows
// the reload prompt, the pump after it reloads, the weapon's reload motion
// holds the trigger back, and a screenshot catches the weapon in front of
// the camera.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// Frames of the phase chain: a start at 300 reaches game play at 554 and it
// lasts 60 frames. Presses keep four frames between them.
std::string ReloadScript() {
  std::ostringstream s;
  s << "30 tap coin1\n300 tap start1\n550 aim 1 320 240\n";
  for (int i = 0; i < 6; ++i) {
    int f = 556 + 8 * i;
    s << f << " press trigger1\n" << f + 1 << " release trigger1\n";
    if (i < 5) s << f + 4 << " press pump1\n" << f + 5 << " release pump1\n";
  }
  s << "600 press trigger1\n601 release trigger1\n"   // an empty magazine: the prompt
    << "604 press pump1\n605 release pump1\n"         // the reload
    << "608 press trigger1\n609 release trigger1\n"   // held back by the reload motion
    << "700 tap test\n";
  return s.str();
}

// The player lines of the output, in order.
std::vector<std::string> PlayerLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("PlayShotSound:", 0) == 0 || line.rfind("PlayReloadSound:", 0) == 0 ||
        line.rfind("HudShowReloadPrompt:", 0) == 0)
      lines.push_back(line.substr(0, line.find(':')));
  }
  return lines;
}

TEST(PlayerProgram, AnEmptyMagazineBringsThePromptThenTheReloadMotionInFrontOfTheCamera) {
  std::string shot = WriteTempFile("reload.png", "");
  std::string script = WriteTempFile("reload.txt", ReloadScript());
  std::vector<std::string> args = BaseArgs();
  args.insert(args.end(), {"--input-script", script, "--seed", "5", "--screenshot", "611:" + shot});
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;

  std::vector<std::string> expected;
  for (int i = 0; i < 6; ++i) {
    expected.push_back("PlayShotSound");
    if (i < 5) expected.push_back("PlayReloadSound");  // the pumps
  }
  expected.push_back("HudShowReloadPrompt");
  expected.push_back("PlayReloadSound");  // the reload; the trigger after it fires nothing
  EXPECT_EQ(PlayerLines(r.output), expected) << r.output;

  // Monitor 0 (the right half) shows the grey background of play with the
  // weapon in its lower right quarter, the side of player 1's gun.
  Image im;
  ASSERT_TRUE(ReadPng(shot, &im));
  ASSERT_EQ(im.width, 1280);
  int weapon = 0, elsewhere = 0;
  for (int y = 40; y < 480; ++y)
    for (int x = 640; x < 1280; ++x) {
      const uint8_t* p = im.At(x, y);
      bool background = p[0] == 0xcc && p[1] == 0xcc && p[2] == 0xcc;
      if (background) continue;
      if (x >= 960 && y >= 240) {
        ++weapon;
      } else {
        ++elsewhere;
      }
    }
  EXPECT_GT(weapon, 2000) << "no weapon in front of the camera";
  EXPECT_LT(elsewhere, weapon / 4);
  remove(shot.c_str());
  remove(script.c_str());
}

}  // namespace
