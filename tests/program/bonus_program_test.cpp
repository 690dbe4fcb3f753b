// A bonus stage played to its result: coin and start, the egg stage chosen
// with --stage, its first wave from the timetable, the stage ending when its
// time runs out and the bonus result following; two runs with one seed log
// the same phases and the same end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// The demo data as a tree of links, with the egg stage's time limit cut to
// five seconds so that the stage ends within a few hundred frames.
struct ShortBonusRoot : TempFolder {
  std::string root;  // the --data-root argument; empty when it could not be made
  ShortBonusRoot() : TempFolder("dino_bonus") {
    if (dir.empty()) return;
    const std::string param = dir + "/data_root/lua/stage/bonus_01/stage_param.lua";
    const std::string cmd = "cp -rs '" + DemoDataFolder() + "' '" + dir + "/data_root' && rm -f '" + param + "'";
    if (system(cmd.c_str()) != 0) return;
    FILE* f = fopen(param.c_str(), "w");
    if (f == nullptr) return;
    fputs("stage_scene = \"bonus_01\"\nstage_texture = \"bonus_01\"\nstage_kind = STAGE_BONUS_EGG\n"
          "stage_time_limit = 5\nstage_appearance_point = 0\nstage_clear_main_target_kill_num = 1\n"
          "stage_difficulty = 1\nstage_tree_hunting_clear_kill_num = 0\n",
          f);
    fclose(f);
    root = dir + "/data_root/";
  }
};

// The lines of the output that start with one of the prefixes.
std::vector<std::string> LinesStarting(const std::string& output, const std::vector<std::string>& prefixes) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line))
    for (const std::string& p : prefixes)
      if (line.rfind(p, 0) == 0) lines.push_back(line);
  return lines;
}

TEST(BonusProgram, TheEggStageRunsToItsResultTheSameWayTwice) {
  std::string script = WriteTempFile("bonus_stage.txt", "60 tap coin1\n70 tap start1\n900 tap test\n");
  std::vector<std::vector<std::string>> logs;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ShortBonusRoot data;
    ASSERT_FALSE(data.root.empty());
    ProgramResult r = RunProgram(
        {"--data-root", data.root, "--input-script", script, "--stage", "100", "--seed", "31"}, kProgramTimeoutMs);
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    const std::vector<int> phases = PhasesSeen(r.output);
    const std::vector<int> want = {17, 18, 20};
    size_t at = 0;
    for (int p : phases)
      if (at < want.size() && p == want[at]) ++at;
    EXPECT_EQ(at, want.size()) << "bonus title, bonus stage start, bonus result in order\n" << r.output;
    EXPECT_NE(r.output.find("PhaseChange: 19"), std::string::npos) << r.output;
    // Time up with no egg carried: cleared.
    EXPECT_NE(r.output.find("BonusStageStep: stage 100 ends with result 5"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("gave up waiting"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("missing, no timetable"), std::string::npos) << r.output;
    logs.push_back(LinesStarting(r.output, {"Phase", "Bonus", "CreatePlayerWalker"}));
  }
  EXPECT_EQ(logs[0], logs[1]);
  remove(script.c_str());
}

}  // namespace
