#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// During game play the game monitor (the window's right half) shows the
// stage timer and the target panel, the touch-panel monitor (the left half)
// the stage map with the player marker at the walker's map point.
TEST(ProgramHud, GamePlayShowsTheTimerAndTheStageMapWithThePlayerMarker) {
  PrivateDataRoot dir;
  ASSERT_FALSE(dir.root.empty());
  const std::string shots = dir.dir + "/shots";
  std::string script =
      WriteTempFile("hud.txt", StartMenuScript(0) + std::to_string(kStartMenuStageStart + 537) + " tap test\n");
  std::vector<std::string> args = {"--data-root", dir.root, "--input-script", script, "--screenshot-dir", shots,
                                   "--screenshot-every", "10"};
  for (const std::string& a : StartMenuArgs()) args.push_back(a);
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  ASSERT_NE(r.output.find("Phase: 12 GAME PLAY"), std::string::npos) << r.output;
  // The stage start's camera ends at the first start place; game play
  // follows the briefing, fades in over 30 frames and runs for 60.
  const size_t at = r.output.find("StageStartCameraRun: end camera at");
  ASSERT_NE(at, std::string::npos) << r.output;
  float x = 0, y = 0, z = 0;
  long long end = -1;
  ASSERT_EQ(sscanf(r.output.c_str() + at, "StageStartCameraRun: end camera at (%f, %f, %f) on frame %lld", &x, &y,
                   &z, &end),
            4);
  // The walker stands on one of the stage's start places.
  const size_t made = r.output.find("CreatePlayerWalker: at");
  ASSERT_NE(made, std::string::npos) << r.output;
  float wx = 0, wy = 0, wz = 0;
  ASSERT_EQ(sscanf(r.output.c_str() + made, "CreatePlayerWalker: at (%f, %f, %f)", &wx, &wy, &wz), 3);
  const size_t play = r.output.find("StageStartExit: play from frame ");
  ASSERT_NE(play, std::string::npos) << r.output;
  const long long frame = (atoll(r.output.c_str() + play + 32) + 40 + 9) / 10 * 10;
  char name[32];
  snprintf(name, sizeof name, "/frame_%06lld.png", frame);
  const std::string shot = shots + name;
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
  // The player marker: white 12 up from the walker's map point (the demo
  // data's map: 440 x 330 pixels at (100, 40) for 240 x 180 units).
  const int mx = static_cast<int>(100.0f + 220.0f + wx * 440.0f / 240.0f + 0.5f);
  const int my = static_cast<int>(40.0f + 165.0f + wz * 330.0f / 180.0f + 0.5f) - 12;
  ASSERT_TRUE(mx >= 0 && mx < 640 && my >= 0 && my < 480) << mx << ", " << my;
  const uint8_t* marker = im.At(mx, my);
  EXPECT_GT(marker[0] + marker[1] + marker[2], 600);
  remove(script.c_str());
}

}  // namespace
