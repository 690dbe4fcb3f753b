// The stage start of every demo stage, chosen with --stage: the stage loads
// without a missing or broken file; during the stage start monitor 0 shows
// the target briefing's heading and name over the live stage, darkened by
// its shade; once play has faded in, monitor 0 shows the stage's lit,
// textured ground below and its sky above, with the phase's text drawn
// from our font sheet.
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

// Frames after the stage start begins: the briefing's picture, and play once
// it has faded in; the bonus round's picture by frame number.
// The briefing's picture is the first of the regular screenshots from
// kBriefingShown on, well inside its 400 frames.
constexpr int kBriefingShown = 200, kPlayShown = 485, kBonusPlayShown = 1500, kShotEvery = 50;

std::string ShotName(int frame) {
  char name[32];
  snprintf(name, sizeof name, "/frame_%06d.png", frame);
  return name;
}

class StageStart : public testing::TestWithParam<int> {};

TEST_P(StageStart, LoadsEveryFileAndShowsSkyAboveTexturedGround) {
  const int stage = GetParam();
  // The normal stages through the start menu (stage list rows 0 to 12), the
  // bonus stages through the front end with --stage choosing them.
  const bool normal = stage >= 10 && stage <= 22;
  const bool bonus = !normal;
  const int start = normal ? kStartMenuStageStart + 10 * (stage - 10) : kFrontEndWalkStageStart;
  // The stage start runs for 432 frames (its briefing 400 frames and a
  // 30-frame fade-out); play fades in over the next 30. A bonus stage is
  // played as the bonus round: its title and its short stage start come
  // first, and by kBonusPlayShown the round has faded in.
  const int briefing_frame = (start + kBriefingShown + kShotEvery - 1) / kShotEvery * kShotEvery;
  const int play_frame = normal ? start + kPlayShown : kBonusPlayShown;
  PrivateDataRoot dir;
  ASSERT_FALSE(dir.root.empty());
  const std::string shots = dir.dir + "/shots";
  std::string script = WriteTempFile("stage_start.txt", (normal ? StartMenuScript(stage - 10) : FrontEndWalkScript()) +
                                                            std::to_string(play_frame + 2) + " tap test\n");
  std::vector<std::string> args = {"--data-root", dir.root, "--input-script", script, "--screenshot-dir", shots,
                                   "--screenshot-every", std::to_string(kShotEvery),
                                   "--screenshot", std::to_string(play_frame) + ":" + shots + "_play.png",
                                   "--seed", "3"};  // the walker's start place
  if (normal) {
    for (const std::string& a : StartMenuArgs()) args.push_back(a);
  } else {
    args.insert(args.end(), {"--stage", std::to_string(stage)});
  }
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  remove(script.c_str());
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  for (const char* bad : {"cannot load", "missing", "not loaded", "holds no", "does not upload", "incomplete",
                          "LoadDdsTexture", "skipped", "not in the stage list", "full,", "does not fit"})
    EXPECT_EQ(r.output.find(bad), std::string::npos) << bad << "\n" << r.output;
  if (bonus) {
    EXPECT_NE(r.output.find("Phase: 18 BONUS STAGE START"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("PhaseChange: 19"), std::string::npos) << r.output;
  } else {
    EXPECT_NE(r.output.find("Phase: 11 STAGE START"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Phase: 12 GAME PLAY"), std::string::npos) << r.output;
  }
  Image briefing, play;
  ASSERT_TRUE(ReadPng(shots + "_play.png", &play));

  // Play: clear of the HUD (timer, hearts, ammunition, targets, credit).
  RegionLook sky = Look(play, 380, 50, 630, 90), ground = Look(play, 480, 380, 630, 470);
  EXPECT_LT(sky.background, 0.05) << "the sky leaves the background";
  EXPECT_LT(ground.background, 0.05) << "the ground leaves the background";
  EXPECT_GT(sky.mean[0] + sky.mean[1] + sky.mean[2], 120) << "an unlit sky";
  EXPECT_GT(ground.mean[0] + ground.mean[1] + ground.mean[2], 120) << "an unlit ground";
  EXPECT_GT(Distance(sky, ground), 60) << "sky and ground alike";
  // The ground's detail texture mottles it; the sky is one even colour.
  EXPECT_GT(ground.spread, 6.0);
  EXPECT_LT(sky.spread, ground.spread);

  if (bonus) return;  // a bonus round has no briefing
  ASSERT_TRUE(ReadPng(shots + ShotName(briefing_frame), &briefing));
  // The briefing: the red heading and the white name; below its frame the
  // same ground at about half its brightness under the shade.
  int heading = 0;
  for (int y = 22; y < 46; ++y)
    for (int x = 270; x < 370; ++x) {
      const uint8_t* p = briefing.At(640 + x, y);
      heading += p[0] > 150 && p[1] < 80 && p[2] < 80;
    }
  EXPECT_GT(heading, 1000) << "no heading";
  EXPECT_GT(BrightPixels(briefing, 1, 160, 54, 480, 82), 300) << "no target name";
  RegionLook shaded = Look(briefing, 480, 400, 630, 470), lit = Look(play, 480, 400, 630, 470);
  const double ratio = (shaded.mean[0] + shaded.mean[1] + shaded.mean[2]) / (lit.mean[0] + lit.mean[1] + lit.mean[2]);
  EXPECT_GT(ratio, 0.3) << "the stage does not show through";
  EXPECT_LT(ratio, 0.7) << "no shade over the stage";
}

INSTANTIATE_TEST_SUITE_P(DemoStages, StageStart,
                         testing::Values(10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 100, 101, 102));

}  // namespace
