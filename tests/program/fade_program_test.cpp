#include <gtest/gtest.h>

#include <string>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// The stage start fades both monitors in from black over 30 updates: at the
// start both halves are black, half way through they are about half as
// bright as the picture after the fade. Monitor 0 is measured on the red of
// the briefing's heading, which stands at full strength from its first frame;
// monitor 1 on the three channels together of the touch panel's grey
// background, which the stage start shows dark (about 35 a channel).
TEST(ProgramFade, StageStartFadesBothHalvesInFromBlack) {
  const int start = kStartMenuStageStart;  // the fade starts with the stage start
  std::string script =
      WriteTempFile("fade.txt", StartMenuScript(0) + std::to_string(start + 77) + " tap test\n");
  const int frames[3] = {start + 1, start + 15, start + 47};
  int value[3][2] = {};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(frames[i]);
    std::string path = WriteTempFile("fade_" + std::to_string(frames[i]) + ".png", "");
    std::vector<std::string> args = BaseArgs();
    for (const std::string& a : StartMenuArgs()) args.push_back(a);
    args.insert(args.end(), {"--input-script", script, "--screenshot", std::to_string(frames[i]) + ":" + path});
    ProgramResult r = RunProgram(args, kProgramTimeoutMs);
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    Image im;
    ASSERT_TRUE(ReadPng(path, &im));
    value[i][0] = im.Sum(300, 400);
    value[i][1] = im.At(640 + 272, 24)[0];
    remove(path.c_str());
  }
  remove(script.c_str());
  // Monitor 1 (left) shows its grey background, monitor 0 (right) the
  // briefing's red heading.
  for (int half = 0; half < 2; ++half) {
    SCOPED_TRACE(half);
    EXPECT_LE(value[0][half], 20);
    EXPECT_GE(value[2][half], 60) << "nothing bright to fade in";
    EXPECT_NEAR(value[1][half], value[2][half] / 2, value[2][half] / 5);
  }
}

}  // namespace
