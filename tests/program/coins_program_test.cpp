// Coins through the whole program: the host takes what it booked off the
// JVS board's counters, so a board that starts again (its counters back at
// 0, its address kept), in the middle of a game or during an outage, reads
// only what it counted since, and every coin is booked once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// Game play begins this many frames after the start menu's stage start.
constexpr int kPlayStart = kStartMenuStageStart + 434;
constexpr int kRestart = kPlayStart + 40;
constexpr int kCoinAfter = kRestart + 60;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
  return n;
}

TEST(CoinsProgram, ABoardStartingAgainMidGameBooksNothingAndTheNextCoinCountsOnce) {
  PrivateDataRoot root;
  ASSERT_FALSE(root.root.empty());
  const std::string script = root.dir + "/script.txt";
  FILE* f = fopen(script.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::string text = "30 tap coin1\n40 tap coin1\n50 tap coin1\n" + StartMenuScript(0) + std::to_string(kRestart) +
                     " restart jvs\n" + std::to_string(kCoinAfter) + " tap coin1\n" +
                     std::to_string(kCoinAfter + 60) + " tap test\n";
  fputs(text.c_str(), f);
  fclose(f);
  ProgramResult r = RunProgram(
      {"--data-root", root.root, "--input-script", script, "--debug-tool", "start-menu", "--seed", "5"},
      kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;

  size_t play = r.output.find(" GAME PLAY at frame ");
  size_t restart = r.output.find("InputScript: frame " + std::to_string(kRestart) + ": the JVS board starts again");
  ASSERT_NE(play, std::string::npos) << r.output;
  ASSERT_NE(restart, std::string::npos) << r.output;
  EXPECT_LT(play, restart) << "the board starts again during play\n" << r.output;
  // Slot 1's 3 coins were taken off the board as they were booked: it reads
  // 0 before the restart and after, and nothing on the line looks amiss.
  EXPECT_EQ(Count(r.output, "Credit Event - CoinDecrement [1][1]["), 4u) << r.output;
  EXPECT_EQ(Count(r.output, "tqCreditCoinUpdate: "), 0u) << r.output;

  uint8_t credits = 0xFF;
  uint32_t meters[8] = {};
  ASSERT_TRUE(StoredCoins(root.dir + "/sim_state", &credits, meters));
  // Four coins in all, one credit each; the start menu takes none.
  EXPECT_EQ(credits, 4);
  EXPECT_EQ(meters[0], 4u) << "COIN1";
  EXPECT_EQ(meters[1], 0u) << "COIN2";
  EXPECT_EQ(meters[4], 4u) << "total coins";
  EXPECT_EQ(meters[5], 4u) << "credits from coins";
  EXPECT_EQ(meters[7], 4u) << "total credits";
}

// A hundred coins, then the board starts again during an outage with its
// address kept and counts five more before it answers again: 105 booked.
TEST(CoinsProgram, ABoardStartingAgainDuringAnOutageBooksEachCoinOnce) {
  PrivateDataRoot root;
  ASSERT_FALSE(root.root.empty());
  std::string text;
  for (int i = 0; i < 100; ++i) text += std::to_string(300 + 10 * i) + " tap coin1\n";
  text += "1400 unplug jvs\n1401 restart jvs\n";
  for (int i = 0; i < 5; ++i) text += std::to_string(1500 + 10 * i) + " tap coin1\n";
  text += "2400 plug jvs\n3200 tap test\n";
  const std::string script = WriteTempFile("outage_coins.txt", text);
  ProgramResult r = RunProgram({"--data-root", root.root, "--input-script", script}, kProgramTimeoutMs);
  remove(script.c_str());
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  uint8_t credits = 0xFF;
  uint32_t meters[8] = {};
  ASSERT_TRUE(StoredCoins(root.dir + "/sim_state", &credits, meters));
  EXPECT_EQ(meters[0], 105u) << "COIN1\n" << r.output;
  EXPECT_EQ(meters[4], 105u) << "total coins";
}

}  // namespace
