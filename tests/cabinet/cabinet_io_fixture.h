// A fresh simulated board and a clean game state for the game-side cabinet
// I/O: the arcade start-up runs against the simulated devices.
#pragma once
#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdint>
#include <string>

#include "cabinet/arcade_init.h"
#include "cabinet/io_thread.h"
#include "cabinet/jvs_poll.h"
#include "framework/clock.h"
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
    if (step_clock_) {
      ClockSetSource(nullptr);
      ClockReset();
      step_clock_ = false;
    }
    SimBoardTest::TearDown();
  }
  // The program's clock, which the JVS poll and the simulated board both
  // read, moves only by hand and by a small step at every read (so that a
  // wait on it ends): reply delays and time-outs come out the same however
  // the machine is loaded.
  void UseStepClock() {
    g_step_clock_us = 1000000000ull;
    ClockSetSource(StepClock);
    ClockReset();
    step_clock_ = true;
  }
  static void AdvanceClock(uint64_t us) { g_step_clock_us += us; }
  static constexpr uint64_t kStepClockReadMicros = 50;
  static void StepClock(struct timeval* now) {
    g_step_clock_us += kStepClockReadMicros;
    now->tv_sec = static_cast<time_t>(g_step_clock_us / 1000000u);
    now->tv_usec = static_cast<suseconds_t>(g_step_clock_us % 1000000u);
  }
  static inline uint64_t g_step_clock_us = 0;
  bool step_clock_ = false;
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
