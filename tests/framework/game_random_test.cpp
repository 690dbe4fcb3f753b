#include "framework/game_random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "framework/boot.h"

namespace {

std::vector<int> Draws() {
  // Both ways the game draws: through the seam and the C code's own rand().
  std::vector<int> v;
  for (int i = 0; i < 8; ++i) v.push_back(i % 2 ? GameRandom() : rand());
  v.push_back(GameRandomBelow(7));
  return v;
}

TEST(GameRandom, AFixedSeedReplaysEveryDrawAndAnEmptyRangeGivesZero) {
  SetRandomSeed(true, 1234);
  SeedRandomNow();
  const std::vector<int> first = Draws();
  GameRandomSeed(99);
  const std::vector<int> other = Draws();
  SeedRandomNow();
  EXPECT_EQ(Draws(), first);
  EXPECT_NE(other, first);
  for (int n : {0, -5, 1}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(GameRandomBelow(n), 0);
  }
  SetRandomSeed(false, 0);
}

}  // namespace
