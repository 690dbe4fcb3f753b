// Effects in the running game: a shot on the Tyrannosaurus of a demo stage
// leaves its impact sprites at the hit point, and its death starts the kill
// emitter, whose particles spread over the body. Both are read off
// screenshots against the frame before the shot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// jungle_a_03 (row 2 of the start menu): the Tyrannosaurus stands a few
// steps ahead, facing the player, who has the shot gun. Game play begins
// 434 frames after the stage start; the stage banner holds the walker for
// 210 frames after the fade-in, so the shot comes once it is gone.
constexpr int kStageRow = 2;
constexpr int kPlayStart = kStartMenuStageStart + 10 * kStageRow + 434;
constexpr int kShot = kPlayStart + 270;
// Aimed at the chest (monitor pixels): one shot gun blast there kills.
constexpr int kAimX = 320, kAimY = 250;

// The last screenshot frame logged before the first "Weapon: player 1
// fires" line: the frame drawn just before the shot; -1 without one.
long long FrameBeforeShot(const std::string& output) {
  std::istringstream in(output);
  std::string line;
  long long last = -1;
  while (std::getline(in, line)) {
    if (line.rfind("Weapon: player 1 fires", 0) == 0) return last;
    const size_t at = line.find("/frame_");
    if (line.rfind("Screenshot: ", 0) == 0 && at != std::string::npos) last = atoll(line.c_str() + at + 7);
  }
  return -1;
}

// The game monitor is the window's right half.
struct Box {
  int x0, y0, x1, y1;
};
Box AroundAim(int half) { return {640 + kAimX - half, kAimY - half, 640 + kAimX + half, kAimY + half}; }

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
  s << StartMenuScript(kStageRow) << kShot - 20 << " aim 1 " << kAimX << " " << kAimY << "\n"
    << kShot << " press trigger1\n"
    << kShot + 4 << " release trigger1\n"
    << kShot + 60 << " tap test\n";
  const std::string script = WriteTempFile("effects.txt", s.str());
  std::vector<std::string> args = {"--data-root", dir.root, "--input-script", script, "--seed", "11",
                                   "--sound-fallback", "none", "--sound-clock", "frames", "--screenshot-dir",
                                   shots, "--screenshot-every", "2"};
  for (const std::string& a : StartMenuArgs()) args.push_back(a);
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  remove(script.c_str());
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  ASSERT_NE(r.output.find("Kill: "), std::string::npos) << "the shot did not kill\n" << r.output;
  const long long before_frame = FrameBeforeShot(r.output);
  ASSERT_GT(before_frame, 0) << r.output;

  auto shot_at = [&](long long frame, Image* im) {
    char name[32];
    snprintf(name, sizeof name, "/frame_%06lld.png", frame);
    return ReadPng(shots + name, im);
  };
  // Four frames on, the impact sprites are at the hit point; eighteen on,
  // the kill emitter's particles cover the body around it.
  Image before, impact, kill;
  ASSERT_TRUE(shot_at(before_frame, &before));
  ASSERT_TRUE(shot_at(before_frame + 4, &impact));
  ASSERT_TRUE(shot_at(before_frame + 18, &kill));
  const int impact_before = BloodYellow(before, AroundAim(24));
  const int impact_after = BloodYellow(impact, AroundAim(24));
  EXPECT_LT(impact_before, 10);
  EXPECT_GT(impact_after, 60) << "impact sprites at the hit point";
  const Box body = {640 + kAimX - 100, kAimY - 130, 640 + kAimX + 100, kAimY + 90};
  const int blood_before = BloodYellow(before, body);
  const int blood_kill = BloodYellow(kill, body);
  EXPECT_LT(blood_before, 100);
  EXPECT_GT(blood_kill, 3000) << "kill particles over the body";
}

}  // namespace
