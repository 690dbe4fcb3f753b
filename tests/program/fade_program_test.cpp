#include <gtest/gtest.h>

#include <string>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// The stage start fades both monitors in from black over 30 updates: half
// way through, both halves are half as bright as the grey clear colour.
TEST(ProgramFade, StageStartFadesBothHalvesInFromBlack) {
  std::string early = WriteTempFile("fade_early.png", "");
  std::string middle = WriteTempFile("fade_middle.png", "");
  std::string script = WriteTempFile("fade.txt", "20 tap coin1\n30 tap start1\n300 tap test\n");
  // The fade starts at frame 223 with this script (deterministic ticks).
  for (const auto& [frame, path, low, high] :
       {std::tuple<int, std::string, int, int>{224, early, 0, 20}, {238, middle, 45, 85}}) {
    SCOPED_TRACE(frame);
    std::vector<std::string> args = BaseArgs();
    args.insert(args.end(), {"--input-script", script, "--screenshot", std::to_string(frame) + ":" + path});
    ProgramResult r = RunProgram(args, kProgramTimeoutMs);
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    Image im;
    ASSERT_TRUE(ReadPng(path, &im));
    for (int half = 0; half < 2; ++half) {
      const uint8_t* p = im.At(640 * half + 300, 400);
      EXPECT_GE(p[0], low) << "half " << half;
      EXPECT_LE(p[0], high) << "half " << half;
    }
    remove(path.c_str());
  }
  remove(script.c_str());
}

}  // namespace
