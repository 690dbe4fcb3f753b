#include <gtest/gtest.h>

#include <string>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// During game play the game monitor (the window's right half) shows the
// stage timer and the target panel, the touch-panel monitor (the left half)
// the stage map with the player marker at the walker's map point.
TEST(ProgramHud, GamePlayShowsTheTimerAndTheStageMapWithThePlayerMarker) {
  std::string script = WriteTempFile("hud.txt", "60 tap coin1\n70 tap start1\n600 tap test\n");
  // The stage start's camera flies from frame 264 to 465; game play runs
  // from frame 525 to 585.
  std::string shot = WriteTempFile("hud_555.png", "");
  std::vector<std::string> args = BaseArgs();
  args.insert(args.end(), {"--input-script", script, "--screenshot", "555:" + shot});
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  ASSERT_NE(r.output.find("Phase: 12 GAME PLAY"), std::string::npos) << r.output;
  Image im;
  ASSERT_TRUE(ReadPng(shot, &im));
  auto lit = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += im.At(x, y)[0] + im.At(x, y)[1] + im.At(x, y)[2] > 60;
    return n;
  };
  struct Region {
    const char* name;
    int x0, y0, x1, y1;
  };
  const Region regions[] = {{"timer", 640 + 276, 16, 640 + 364, 56},
                            {"target panel", 640 + 170, 380, 640 + 474, 448},
                            {"stage map", 110, 50, 290, 180},
                            {"touch-panel bottom bar", 0, 400, 640, 480}};
  for (const Region& g : regions) {
    SCOPED_TRACE(g.name);
    EXPECT_GT(lit(g.x0, g.y0, g.x1, g.y1), 200);
  }
  // The player marker: white at the map's centre (stage origin), 12 up.
  const uint8_t* marker = im.At(320, 193);
  EXPECT_GT(marker[0] + marker[1] + marker[2], 600);
  remove(shot.c_str());
  remove(script.c_str());
}

}  // namespace
