// A fresh simulated board and a clean game state for the game-side cabinet
// I/O: the arcade start-up runs against the simulated devices.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "cabinet/arcade_init.h"
#include "cabinet/io_thread.h"
#include "cabinet/jvs_poll.h"
#include "framework/game_work.h"
#include "platform/sim_inputs.h"
#include "platform/sim_jvs_board.h"
#include "tests/cabinet/sim_fixture.h"

class CabinetIoTest : public SimBoardTest {
 protected:
  void SetUp() override {
    SimBoardTest::SetUp();
    memset(&gGameWork, 0, sizeof gGameWork);
    IoForceBoardHealth(-1);
    LampRequest = 0;
    CoinLatchScreens = CoinLatchHud = CoinEventWord = 0;
  }
  void TearDown() override {
    IoLock();
    ArcadeExit();
    IoUnlock();
    memset(&gGameWork, 0, sizeof gGameWork);
    SimBoardTest::TearDown();
  }
  // ArcadeInit with its output captured.
  int Init(std::string* out = nullptr) {
    testing::internal::CaptureStdout();
    int r = ArcadeInit();
    std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = text;
    return r;
  }
  // n I/O ticks with their output captured.
  std::string Ticks(int n) {
    testing::internal::CaptureStdout();
    for (int i = 0; i < n; ++i) IoThreadTick();
    return testing::internal::GetCapturedStdout();
  }
};
