// A bonus stage played to its result: the egg stage begun from the start
// menu, its bonus title, its first wave from the timetable, the stage ending
// when its time runs out and the bonus result handing back to the stage
// select; two runs with one seed log the same phases and the same end.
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
    root = DataRootWithOwnFiles(
        dir, {{"lua/stage/bonus_01/stage_param.lua",
               "stage_scene = \"bonus_01\"\nstage_texture = \"bonus_01\"\nstage_kind = STAGE_BONUS_EGG\n"
               "stage_time_limit = 5\nstage_appearance_point = 0\nstage_clear_main_target_kill_num = 1\n"
               "stage_difficulty = 1\nstage_tree_hunting_clear_kill_num = 0\n"}});
  }
};

// The ids of the "PhaseChange: N" lines, in order.
std::vector<int> PhaseChanges(const std::string& output) {
  std::vector<int> ids;
  for (const std::string& line : LinesStarting(output, {"PhaseChange: "})) ids.push_back(atoi(line.c_str() + 13));
  return ids;
}

// Whether `want` appears in `seen` in order (other ids may come between).
bool InOrder(const std::vector<int>& seen, const std::vector<int>& want) {
  size_t at = 0;
  for (int id : seen)
    if (at < want.size() && id == want[at]) ++at;
  return at == want.size();
}

// Row 13 of the start menu's stage list is stage 100, the egg stage. Its
// five seconds of play end well before frame 1500 and the bonus result, its
// jingles played out, hands back to the stage select before frame 1900.
constexpr int kEggStageRow = 13;

TEST(BonusProgram, TheEggStageRunsToItsResultTheSameWayTwice) {
  std::string script = WriteTempFile("bonus_stage.txt", StartMenuScript(kEggStageRow) + "1950 tap test\n");
  // One run after the other, each with its own data. Side by side on one
  // display the second window covers the first, which then gets no display
  // calls until the second ends: they ran one after the other all the same,
  // under one time limit.
  ShortBonusRoot data[2];
  ProgramResult results[2];
  ASSERT_FALSE(data[0].root.empty());
  ASSERT_FALSE(data[1].root.empty());
  for (int run = 0; run < 2; ++run) {
    // The result's jingles end by the frame clock, so both runs wait alike.
    std::vector<std::string> args = {"--data-root", data[run].root, "--input-script", script, "--seed", "31",
                                     "--sound-fallback", "none", "--sound-clock", "frames"};
    for (const std::string& a : StartMenuArgs()) args.push_back(a);
    results[run] = RunProgram(args, kProgramTimeoutMs);
  }
  std::vector<std::vector<std::string>> logs;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const ProgramResult& r = results[run];
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    // The bonus title and the bonus stage start announce themselves; the
    // stage select comes back after the result.
    EXPECT_TRUE(InOrder(PhasesSeen(r.output), {17, 18, 8})) << "bonus title, bonus stage start, stage select\n"
                                                             << r.output;
    EXPECT_TRUE(InOrder(PhaseChanges(r.output), {17, 18, 19, 20, 8}))
        << "bonus title, bonus stage start, bonus stage, bonus result, stage select in order\n"
        << r.output;
    // Time up with no egg carried: cleared.
    EXPECT_NE(r.output.find("BonusStageStep: stage 100 ends with result 5"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("gave up waiting"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("missing, no timetable"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("BonusResult:"), std::string::npos) << "the result found all it shows\n" << r.output;
    logs.push_back(LinesStarting(r.output, {"Phase", "Bonus", "CreatePlayerWalker"}));
  }
  EXPECT_EQ(logs[0], logs[1]);
  remove(script.c_str());
}

}  // namespace
