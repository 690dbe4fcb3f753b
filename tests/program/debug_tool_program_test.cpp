// The developer tools started with --debug-tool in place of the attract
// loop, driven by the debug keys of an input script: the start menu begins
// the chosen stage through the game's own start, the viewer shows a scene
// with a chosen model, and an unknown tool is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

TEST(DebugToolProgram, TheStartMenuStartsTheChosenStageThroughTheGameStart) {
  // Player 1 only, the second stage, the first weapon, no time limit.
  std::string script = WriteTempFile("start_menu.txt",
                                     "100 tap z\n110 tap down\n120 tap z\n130 tap z\n140 tap z\n150 tap z\n"
                                     "650 tap test\n");
  std::vector<std::string> args = BaseArgs();
  args.insert(args.end(), {"--debug-tool", "start-menu", "--input-script", script});
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("Phase: 1 "), std::string::npos) << "no logo: " << r.output;
  EXPECT_NE(r.output.find("jungle_a_02/st_start_script.lua"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("DebugStartMenu: jungle_a_02, time limit Off"), std::string::npos) << r.output;
  const std::vector<int> phases = PhasesSeen(r.output);
  ASSERT_GE(phases.size(), 2u) << r.output;
  EXPECT_EQ(phases[0], 11);
  EXPECT_EQ(phases[1], 12);
  remove(script.c_str());
}

TEST(DebugToolProgram, TheViewerShowsTheSceneWithTheChosenModelOnMonitorZero) {
  // The first scene, the third model (demo_rig), its third motion and the
  // scene's first material motion; then a few steps towards the model.
  std::string script = WriteTempFile("viewer.txt",
                                     "100 tap z\n110 tap down\n120 tap down\n130 tap z\n140 tap down\n"
                                     "150 tap down\n160 tap z\n170 tap z\n200 press up\n240 release up\n"
                                     "330 tap test\n");
  std::string path = WriteTempFile("viewer.png", "");
  std::vector<std::string> args = BaseArgs();
  args.insert(args.end(), {"--debug-tool", "viewer", "--input-script", script, "--screenshot", "300:" + path});
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  for (const char* bad : {"cannot load", "missing", "not loaded", "no stage shows"})
    EXPECT_EQ(r.output.find(bad), std::string::npos) << bad << "\n" << r.output;
  Image im;
  ASSERT_TRUE(ReadPng(path, &im));
  // Monitor 1 is white; monitor 0 (half 1) shows the scene, not the
  // viewer's blue background, with the free-move player's position text.
  EXPECT_GT(BrightPixels(im, 0, 0, 0, 640, 480), 640 * 470);
  int background = 0;
  for (int y = 100; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint8_t* p = im.At(640 + x, y);
      background += abs(p[0] - 0x60) < 8 && abs(p[1] - 0x60) < 8 && abs(p[2] - 0xe0) < 8;
    }
  EXPECT_LT(background, 640 * 4);
  EXPECT_GT(BrightPixels(im, 1, 288, 24, 560, 40), 40) << "Player_Pos and Move_Angle";
  remove(path.c_str());
  remove(script.c_str());
}

TEST(DebugToolProgram, AnUnknownToolIsRefusedWithOneLine) {
  std::vector<std::string> args = BaseArgs();
  args.insert(args.end(), {"--debug-tool", "model-viewer"});
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("dino: no developer tool 'model-viewer' (viewer, start-menu, sound-test, demo-capture)"),
            std::string::npos)
      << r.output;
}
}  // namespace
