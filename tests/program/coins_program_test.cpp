// Coins through the whole program: a JVS board that starts again in the
// middle of a game (its coin counters back at 0, its address kept) books no
// coins, and the next real coin counts once.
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

TEST(CoinsProgram, ABoardStartingAgainMidGameBooksNoCoinsAndTheNextCoinCountsOnce) {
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
  // Slot 1 had counted 3 and reads 0; slot 2 held still at 0.
  EXPECT_EQ(Count(r.output, "tqCreditCoinUpdate: coin counter "), 1u) << r.output;
  EXPECT_NE(r.output.find("tqCreditCoinUpdate: coin counter 1 of coin node 1 went back from 3 to 0"), std::string::npos)
      << r.output;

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

}  // namespace
