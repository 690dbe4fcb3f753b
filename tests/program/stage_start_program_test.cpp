// The stage start of every demo stage, chosen with --stage: the stage loads
// without a missing or broken file, and once the fade-in is done monitor 0
// shows the stage's lit, textured ground below and its sky above, with the
// phase's text drawn from our font sheet.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

struct RegionLook {
  double mean[3] = {0, 0, 0};
  double background = 0;  // share of pixels within 6 of the background grey
  double spread = 0;      // mean distance of a pixel from the region's mean
};

// A rectangle of monitor 0 (the right half of the window).
RegionLook Look(const Image& im, int x0, int y0, int x1, int y1) {
  RegionLook r;
  const int n = (x1 - x0) * (y1 - y0);
  int grey = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = im.At(640 + x, y);
      for (int c = 0; c < 3; ++c) r.mean[c] += p[c] / static_cast<double>(n);
      if (abs(p[0] - 0xcc) <= 6 && abs(p[1] - 0xcc) <= 6 && abs(p[2] - 0xcc) <= 6) ++grey;
    }
  r.background = grey / static_cast<double>(n);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = im.At(640 + x, y);
      r.spread += (abs(p[0] - r.mean[0]) + abs(p[1] - r.mean[1]) + abs(p[2] - r.mean[2])) / n;
    }
  return r;
}

double Distance(const RegionLook& a, const RegionLook& b) {
  return std::abs(a.mean[0] - b.mean[0]) + std::abs(a.mean[1] - b.mean[1]) + std::abs(a.mean[2] - b.mean[2]);
}

class StageStart : public testing::TestWithParam<int> {};

TEST_P(StageStart, LoadsEveryFileAndShowsSkyAboveTexturedGround) {
  const int stage = GetParam();
  // The normal stages through the start menu (stage list rows 0 to 12), the
  // bonus stages through the front end with --stage choosing them.
  const bool normal = stage >= 10 && stage <= 22;
  const int start = normal ? kStartMenuStageStart + 10 * (stage - 10) : kFrontEndWalkStageStart;
  std::string script = WriteTempFile("stage_start.txt", (normal ? StartMenuScript(stage - 10) : FrontEndWalkScript()) +
                                                            std::to_string(start + 297) + " tap test\n");
  std::string path = WriteTempFile("stage_" + std::to_string(stage) + ".png", "");
  std::vector<std::string> args = BaseArgs();
  if (normal) {
    for (const std::string& a : StartMenuArgs()) args.push_back(a);
  } else {
    args.insert(args.end(), {"--stage", std::to_string(stage)});
  }
  // The camera reaches the start place 202 frames after the stage start
  // begins, and the stage start holds that view for 60 frames.
  args.insert(args.end(), {"--input-script", script, "--screenshot", std::to_string(start + 242) + ":" + path});
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  for (const char* bad : {"cannot load", "missing", "not loaded", "holds no", "does not upload", "incomplete",
                          "LoadDdsTexture", "skipped", "not in the stage list", "full,"})
    EXPECT_EQ(r.output.find(bad), std::string::npos) << bad << "\n" << r.output;
  EXPECT_NE(r.output.find("Phase: 11 STAGE START"), std::string::npos) << r.output;
  Image im;
  ASSERT_TRUE(ReadPng(path, &im));
  // Clear of the phase name at the top left.
  RegionLook sky = Look(im, 200, 10, 620, 60), ground = Look(im, 20, 400, 620, 470);
  EXPECT_LT(sky.background, 0.05) << "the sky leaves the background";
  EXPECT_LT(ground.background, 0.05) << "the ground leaves the background";
  EXPECT_GT(sky.mean[0] + sky.mean[1] + sky.mean[2], 120) << "an unlit sky";
  EXPECT_GT(ground.mean[0] + ground.mean[1] + ground.mean[2], 120) << "an unlit ground";
  EXPECT_GT(Distance(sky, ground), 60) << "sky and ground alike";
  // The phase name in our font over the sky (monitor 0 is half 1 of the window).
  EXPECT_GT(BrightPixels(im, 1, 10, 10, 120, 28), 40) << "no text";
  // The ground's detail texture mottles it; the sky is one even colour.
  EXPECT_GT(ground.spread, 6.0);
  EXPECT_LT(sky.spread, ground.spread);
  remove(path.c_str());
  remove(script.c_str());
}

INSTANTIATE_TEST_SUITE_P(DemoStages, StageStart,
                         testing::Values(10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 100, 101, 102));

}  // namespace
