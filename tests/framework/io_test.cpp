/*
 * Runs the cabinet start-up against a simulated link: a failed link gives a negative result and a
 * printed line, and board health follows the nodes unless a value is forced.
 */
#include <gtest/gtest.h>

#include "cabinet/io_thread.h"
#include "framework/game_work.h"
#include "platform/sim_cabinet.h"

namespace {

TEST(IoThread, FailedArcadeStartReportsFailureAndStartsNoThread) {
  SimCabinetFailLink(true);
  testing::internal::CaptureStdout();
  EXPECT_LT(IoThreadStart(), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ArcadeInit: Fatal error."), std::string::npos) << out;
  SimCabinetFailLink(false);
  IoThreadStop();  // nothing to join
}

TEST(IoThread, BoardHealthFollowsTheNodesOrTheForcedValue) {
  SimCabinetFailLink(false);
  ASSERT_EQ(ArcadeInit(), 0);
  EXPECT_EQ(GetJvsNodeCount(), 1);
  EXPECT_EQ(GetBoardHealth(), 0);
  SimCabinetForceBoardHealth(12);
  EXPECT_EQ(GetBoardHealth(), 12);
  // -1 lifts the forced value, so the 11 below comes from the failed link.
  SimCabinetForceBoardHealth(-1);
  SimCabinetFailLink(true);
  ArcadeInit();
  EXPECT_EQ(GetBoardHealth(), 11);
  // Leaves the simulated link working and initialised again for later tests.
  SimCabinetFailLink(false);
  ArcadeInit();
}

}  // namespace
