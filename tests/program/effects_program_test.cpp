// Effects in the running game: a shot on the Tyrannosaurus of a demo stage
// leaves its impact sprites at the hit point, and its death starts the kill
// emitter, whose particles spread over the body. Both are read off
// screenshots against the frame before the shot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// jungle_a_03 (row 2 of the start menu): the Tyrannosaurus stands a few
// steps ahead, facing the player, who has the shot gun. Game play begins
// 434 frames after the stage start; the stage banner holds the walker for
// 210 frames after the fade-in, so the shots come once it is gone: one in
// the left leg, which it survives, and one in the chest, as it stoops
// after the first, which kills it.
constexpr int kStageRow = 2;
constexpr int kPlayStart = kStartMenuStageStart + 10 * kStageRow + 434;
constexpr int kShot = kPlayStart + 270;
constexpr int kKillShot = kShot + 40;
struct Aim {
  int x, y;  // game monitor pixels
};
constexpr Aim kLeg = {298, 258}, kChest = {325, 145};

// The screenshot frames logged last before each "Weapon: player 1 fires"
// line (the frames drawn just before the shots), and whether a "Kill:" line
// came before the second shot.
struct ShotFrames {
  std::vector<long long> before;
  bool kill_before_second = false;
};
ShotFrames FramesBeforeShots(const std::string& output) {
  ShotFrames f;
  std::istringstream in(output);
  std::string line;
  long long last = -1;
  while (std::getline(in, line)) {
    if (line.rfind("Weapon: player 1 fires", 0) == 0) f.before.push_back(last);
    if (line.rfind("Kill: ", 0) == 0 && f.before.size() < 2) f.kill_before_second = true;
    const size_t at = line.find("/frame_");
    if (line.rfind("Screenshot: ", 0) == 0 && at != std::string::npos) last = atoll(line.c_str() + at + 7);
  }
  return f;
}

// The game monitor is the window's right half.
struct Box {
  int x0, y0, x1, y1;
};
Box Around(const Aim& a, int half) { return {640 + a.x - half, a.y - half, 640 + a.x + half, a.y + half}; }

// Pixels of the factory VIOLENCE setting's yellow blood: neither the grey
// sky, the green ground, the red earth nor the grey-green dinosaur has them.
int BloodYellow(const Image& im, const Box& b) {
  int n = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) {
      const uint8_t* p = im.At(x, y);
      n += p[0] > 150 && p[1] > 150 && p[2] < 110;
    }
  return n;
}

TEST(ProgramEffects, AShotLeavesImpactSpritesAndTheKillSpreadsItsParticles) {
  PrivateDataRoot dir;
  ASSERT_FALSE(dir.root.empty());
  const std::string shots = dir.dir + "/shots";
  std::ostringstream s;
  s << StartMenuScript(kStageRow) << kShot - 20 << " aim 1 " << kLeg.x << " " << kLeg.y << "\n"
    << kShot << " press trigger1\n"
    << kShot + 4 << " release trigger1\n"
    << kShot + 10 << " press pump1\n"
    << kShot + 14 << " release pump1\n"
    << kKillShot - 10 << " aim 1 " << kChest.x << " " << kChest.y << "\n"
    << kKillShot << " press trigger1\n"
    << kKillShot + 4 << " release trigger1\n"
    << kKillShot + 60 << " tap test\n";
  const std::string script = WriteTempFile("effects.txt", s.str());
  std::vector<std::string> args = {"--data-root", dir.root, "--input-script", script, "--seed", "11",
                                   "--sound-fallback", "none", "--sound-clock", "frames", "--screenshot-dir",
                                   shots, "--screenshot-every", "2"};
  for (const std::string& a : StartMenuArgs()) args.push_back(a);
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  remove(script.c_str());
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  const ShotFrames f = FramesBeforeShots(r.output);
  ASSERT_EQ(f.before.size(), 2u) << r.output;
  ASSERT_GT(f.before[0], 0) << r.output;
  EXPECT_FALSE(f.kill_before_second) << "the leg shot killed\n" << r.output;
  ASSERT_NE(r.output.find("Kill: "), std::string::npos) << "the chest shot did not kill\n" << r.output;

  auto shot_at = [&](long long frame, Image* im) {
    char name[32];
    snprintf(name, sizeof name, "/frame_%06lld.png", frame);
    return ReadPng(shots + name, im);
  };
  // Four frames after the leg shot its impact sprites are at the hit point;
  // eighteen frames after the chest shot the kill emitter's particles cover
  // the body, which was clear of them before.
  Image before, impact, before_kill, kill;
  ASSERT_TRUE(shot_at(f.before[0], &before));
  ASSERT_TRUE(shot_at(f.before[0] + 4, &impact));
  ASSERT_TRUE(shot_at(f.before[1], &before_kill));
  ASSERT_TRUE(shot_at(f.before[1] + 18, &kill));
  EXPECT_LT(BloodYellow(before, Around(kLeg, 24)), 10);
  EXPECT_GT(BloodYellow(impact, Around(kLeg, 24)), 200) << "impact sprites at the hit point";
  const Box body = {640 + kChest.x - 100, kChest.y - 20, 640 + kChest.x + 100, kChest.y + 185};
  EXPECT_LT(BloodYellow(before_kill, body), 100);
  EXPECT_GT(BloodYellow(kill, body), 3000) << "kill particles over the body";
}

}  // namespace
