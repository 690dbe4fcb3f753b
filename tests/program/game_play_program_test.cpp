// A whole game on a demo stage, driven by input scripts on frame numbers:
// shooting the stage's main target clears it and the stage result follows;
// standing still lets the Tyrannosaurus take every life and the game ends.
// Each script runs twice with one seed and gives the same phase, kill and
// stage-end log.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// jungle_a_03: one start place with the Tyrannosaurus, its only main
// target, a few steps ahead and facing the player.
constexpr const char* kStage = "12";
constexpr const char* kSeed = "11";

// Game play starts near frame 530. Presses are held four frames: with two
// updates to a drawn frame a one-frame press may fall between two polls.
std::string ShootScript() {
  std::ostringstream s;
  s << "60 tap coin1\n70 tap start1\n500 aim 1 320 260\n";
  for (int f = 540; f < 860; f += 16)
    s << f << " press trigger1\n" << f + 4 << " release trigger1\n" << f + 8 << " press pump1\n"
      << f + 12 << " release pump1\n";
  s << "1000 tap test\n";
  return s.str();
}

// Nobody shoots: the lives are gone near frame 1255, the continue starts
// near 1500 and triggers count it down faster; the game ends near 1625.
std::string StandStillScript() {
  std::ostringstream s;
  s << "60 tap coin1\n70 tap start1\n500 aim 1 320 260\n";
  for (int f = 1490; f < 1640; f += 10) s << f << " press trigger1\n" << f + 4 << " release trigger1\n";
  s << "1700 tap test\n";
  return s.str();
}

// The lines that must replay exactly: phases, kills, the stage end and the
// end sub-states.
std::vector<std::string> FlowLog(const std::string& output) {
  static const char* const kPrefixes[] = {"Phase", "Kill:", "StageEnd:", "GamePlayStep:", "CreatePlayerWalker:"};
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line))
    for (const char* p : kPrefixes)
      if (line.rfind(p, 0) == 0) lines.push_back(line);
  return lines;
}

bool Has(const std::vector<std::string>& log, const std::string& text) {
  for (const std::string& l : log)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

std::vector<std::string> RunTwice(const std::string& name, const std::string& text) {
  const std::string script = WriteTempFile(name, text);
  std::vector<std::string> logs[2];
  for (auto& log : logs) {
    PrivateDataRoot dir;
    EXPECT_FALSE(dir.root.empty());
    ProgramResult r = RunProgram({"--data-root", dir.root, "--input-script", script, "--stage", kStage, "--seed",
                                  kSeed, "--sound-fallback", "none", "--sound-clock", "frames"},
                                 kProgramTimeoutMs);
    EXPECT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    log = FlowLog(r.output);
  }
  remove(script.c_str());
  EXPECT_EQ(logs[0], logs[1]) << "the second run with the same seed went another way";
  return logs[0];
}

TEST(GamePlayProgram, ShootingTheMainTargetClearsTheStageAndTheResultFollows) {
  const std::vector<std::string> log = RunTwice("shoot.txt", ShootScript());
  std::ostringstream all;
  for (const std::string& l : log) all << l << "\n";
  EXPECT_TRUE(Has(log, "Kill: ")) << all.str();
  EXPECT_TRUE(Has(log, "main target player 1")) << all.str();
  EXPECT_TRUE(Has(log, "StageEnd: result 5")) << all.str();
  // The clear waits, shows its cut-in, fades and hands over to the result.
  EXPECT_TRUE(Has(log, "end sub-state 2 ")) << all.str();
  EXPECT_TRUE(Has(log, "end sub-state 7 ")) << all.str();
  EXPECT_TRUE(Has(log, "Phase: 13 STAGE RESULT")) << all.str();
  EXPECT_FALSE(Has(log, "gave up waiting")) << all.str();
}

TEST(GamePlayProgram, LosingEveryLifeEndsTheGameAfterTheContinue) {
  const std::vector<std::string> log = RunTwice("still.txt", StandStillScript());
  std::ostringstream all;
  for (const std::string& l : log) all << l << "\n";
  EXPECT_FALSE(Has(log, "Kill: ")) << all.str();
  EXPECT_TRUE(Has(log, "StageEnd: result 1")) << all.str();
  // The continue runs out and sub-state 5 fades the game out.
  EXPECT_TRUE(Has(log, "end sub-state 5 ")) << all.str();
  EXPECT_TRUE(Has(log, "Phase: 16 GAME END")) << all.str();
  EXPECT_FALSE(Has(log, "Phase: 13 STAGE RESULT")) << all.str();
  EXPECT_FALSE(Has(log, "gave up waiting")) << all.str();
}

}  // namespace
