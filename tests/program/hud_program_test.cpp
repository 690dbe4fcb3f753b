#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

struct Region {
  const char* name;
  int x0, y0, x1, y1;  // window pixels: the touch-panel monitor left, the game monitor right
};

int Count(const Image& im, const Region& g, const std::function<bool(const uint8_t*)>& is) {
  int n = 0;
  for (int y = g.y0; y < g.y1; ++y)
    for (int x = g.x0; x < g.x1; ++x) n += is(im.At(x, y));
  return n;
}

// The HUD's own colours, which neither the sky nor the ground of the demo
// stages has: the timer's pale green digits, player 1's red and player 2's
// blue lives, the rounds' brass.
bool TimerGreen(const uint8_t* p) { return p[1] > 235 && p[1] > p[0] + 40; }
bool LifeRed(const uint8_t* p) { return p[0] > 190 && p[1] < 90 && p[2] < 90; }
bool LifeBlue(const uint8_t* p) { return p[2] > 200 && p[0] < 90; }
bool Brass(const uint8_t* p) { return p[0] > 190 && p[1] > 150 && p[2] < 100; }

// During game play the game monitor (the window's right half) shows the
// stage timer, the target panel and, for each player who plays, his lives
// and his column of rounds; the touch-panel monitor (the left half) the
// stage map with the player marker at the walker's map point.
class ProgramHud : public testing::TestWithParam<bool> {};

TEST_P(ProgramHud, GamePlayShowsTheTimerAndTheStageMapWithThePlayerMarker) {
  const bool two = GetParam();
  PrivateDataRoot dir;
  ASSERT_FALSE(dir.root.empty());
  const std::string shots = dir.dir + "/shots";
  const int stage_start = kStartMenuStageStart + (two ? kStartMenuTwoPlayersDelay : 0);
  std::string script = WriteTempFile(
      two ? "hud2.txt" : "hud.txt",
      (two ? StartMenuScriptTwoPlayers(0) : StartMenuScript(0)) + std::to_string(stage_start + 537) + " tap test\n");
  std::vector<std::string> args = {"--data-root", dir.root, "--input-script", script, "--screenshot-dir", shots,
                                   "--screenshot-every", "10"};
  for (const std::string& a : StartMenuArgs()) args.push_back(a);
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  remove(script.c_str());
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  ASSERT_NE(r.output.find("Phase: 12 GAME PLAY"), std::string::npos) << r.output;
  // The walker stands on one of the stage's start places.
  const size_t made = r.output.find("CreatePlayerWalker: at");
  ASSERT_NE(made, std::string::npos) << r.output;
  float wx = 0, wy = 0, wz = 0;
  ASSERT_EQ(sscanf(r.output.c_str() + made, "CreatePlayerWalker: at (%f, %f, %f)", &wx, &wy, &wz), 3);
  // Game play follows the briefing and fades in over 30 frames.
  const size_t play = r.output.find("StageStartExit: play from frame ");
  ASSERT_NE(play, std::string::npos) << r.output;
  const long long frame = (atoll(r.output.c_str() + play + 32) + 40 + 9) / 10 * 10;
  char name[32];
  snprintf(name, sizeof name, "/frame_%06lld.png", frame);
  Image im;
  ASSERT_TRUE(ReadPng(shots + name, &im));

  struct Check {
    Region region;
    std::function<bool(const uint8_t*)> is;
    bool shown;
  };
  // The touch-panel monitor's background colour, from its top-left corner
  // outside the map.
  const uint8_t* bg = im.At(20, 20);
  auto not_background = [bg](const uint8_t* p) {
    return abs(p[0] - bg[0]) + abs(p[1] - bg[1]) + abs(p[2] - bg[2]) > 60;
  };
  auto lit = [](const uint8_t* p) { return p[0] + p[1] + p[2] > 60; };
  const Check checks[] = {
      {{"timer", 640 + 276, 16, 640 + 364, 56}, TimerGreen, true},
      {{"target panel", 640 + 170, 380, 640 + 474, 448}, lit, true},
      {{"player 1 lives", 640 + 20, 16, 640 + 122, 48}, LifeRed, true},
      {{"player 1 rounds", 640 + 14, 318, 640 + 136, 384}, Brass, true},
      {{"player 2 lives", 640 + 518, 16, 640 + 620, 48}, LifeBlue, two},
      {{"player 2 rounds", 640 + 504, 318, 640 + 626, 384}, Brass, two},
      {{"stage map", 110, 50, 290, 180}, not_background, true},
      {{"touch-panel bottom bar", 0, 400, 640, 480}, not_background, true},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.region.name);
    const int n = Count(im, c.region, c.is);
    if (c.shown) EXPECT_GT(n, 200);
    else EXPECT_LT(n, 20);
  }
  // The player marker: white 12 up from the walker's map point (the demo
  // data's map: 440 x 330 pixels at (100, 40) for 240 x 180 units).
  const int mx = static_cast<int>(100.0f + 220.0f + wx * 440.0f / 240.0f + 0.5f);
  const int my = static_cast<int>(40.0f + 165.0f + wz * 330.0f / 180.0f + 0.5f) - 12;
  ASSERT_TRUE(mx >= 0 && mx < 640 && my >= 0 && my < 480) << mx << ", " << my;
  const uint8_t* marker = im.At(mx, my);
  EXPECT_GT(marker[0] + marker[1] + marker[2], 600);
}

// A tap on the stage map during play is taken as a walk there, and the map
// flashes a ring at the touch for 40 frames. Its lower right quarter is
// clear of the route, which runs up to the player marker, and of the
// cursor's wider circle.
TEST(ProgramHudTouch, ATapOnTheMapFlashesAtTheTouchForFortyFrames) {
  PrivateDataRoot dir;
  ASSERT_FALSE(dir.root.empty());
  const std::string shots = dir.dir + "/shots";
  constexpr int kTouchX = 420, kTouchY = 150;
  constexpr int kTouchAt = kStartMenuStageStart + 433 + 45;  // 45 frames into play
  constexpr int kReleaseAt = kTouchAt + 6;
  const std::string script = WriteTempFile(
      "hud_touch.txt", StartMenuScript(0) + std::to_string(kTouchAt) + " touch " + std::to_string(kTouchX) + " " +
                           std::to_string(kTouchY) + "\n" + std::to_string(kReleaseAt) + " untouch\n" +
                           std::to_string(kReleaseAt + 80) + " tap test\n");
  std::vector<std::string> args = {"--data-root", dir.root, "--input-script", script, "--screenshot-dir", shots,
                                   "--screenshot-every", "10"};
  for (const std::string& a : StartMenuArgs()) args.push_back(a);
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  remove(script.c_str());
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  ASSERT_NE(r.output.find("StageStartExit: play from frame " + std::to_string(kStartMenuStageStart + 433)),
            std::string::npos)
      << r.output;
  const Region quarter = {"flash ring's lower right", kTouchX + 2, kTouchY + 2, kTouchX + 28, kTouchY + 28};
  auto white = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
  struct Shot {
    int after_release;
    bool flash;
  };
  const Shot shots_at[] = {{-6, false}, {14, true}, {34, true}, {64, false}};
  for (const Shot& s : shots_at) {
    const int frame = (kReleaseAt + s.after_release) / 10 * 10;
    SCOPED_TRACE(frame);
    char name[32];
    snprintf(name, sizeof name, "/frame_%06d.png", frame);
    Image im;
    ASSERT_TRUE(ReadPng(shots + name, &im));
    const int n = Count(im, quarter, white);
    if (s.flash) EXPECT_GT(n, 100);
    else EXPECT_LT(n, 20);
  }
}

INSTANTIATE_TEST_SUITE_P(Players, ProgramHud, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "TwoPlayers" : "OnePlayer"; });

}  // namespace
