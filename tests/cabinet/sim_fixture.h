// A fresh simulated board per test: its own state directory, every device
// at its defaults, sleeps skipped; the libraries are stopped afterwards.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "cabinet/servicelib/bc_link.h"
#include "cabinet/servicelib/device_io.h"
#include "cabinet/servicelib/tq_backup.h"
#include "cabinet/servicelib/tq_credit.h"
#include "cabinet/servicelib/tq_dipsw.h"
#include "cabinet/servicelib/tq_eeprom.h"
#include "cabinet/servicelib/tq_jvs.h"
#include "cabinet/servicelib/tq_lib.h"
#include "platform/sim_state.h"
#include "tests/scratch_folder.h"

class SimBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = NewScratchSubfolder("sim");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(SimSetStateDir(dir_.c_str()));
    SimDevicesReset();
    DevIoSetBackend(kDevIoSimulated);
    DevIoSkipSleeps(true);
  }
  void TearDown() override {
    tqJvsExit();
    tqCreditExit();
    tqBackupExit();
    tqEepromExit();
    tqDipswExit();
    tqLibExit();
    bcLibExit();
    SimDevicesReset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // The library core with the link, as the cabinet starts it.
  void StartCore() {
    ASSERT_EQ(tqLibInit(nullptr), 0);
    ASSERT_TRUE(tqLibLinkReady());
  }
  std::string dir_;
};
