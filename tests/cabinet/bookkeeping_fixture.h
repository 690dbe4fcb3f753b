// A simulated board with the backup library and the EEPROM started, the
// demo data root, and wall and microsecond clocks the test moves by hand.
#pragma once
#include <sys/time.h>

#include <cstring>
#include <string>

#include "cabinet/backup.h"
#include "framework/clock.h"
#include "framework/data_root.h"
#include "framework/game_work.h"
#include "platform/sim_baseboard.h"
#include "tests/cabinet/sim_fixture.h"

namespace bookkeep_test {
// Noon UTC of 2024-03-15: the same local date in every time zone of -11..+11.
constexpr long kNoon = 1710504000;
inline struct timeval g_wall = {kNoon, 0};
inline uint64_t g_micros;  // microsecond clock since its base
inline void FakeWall(struct timeval* now) { *now = g_wall; }
inline void FakeMicros(struct timeval* now) {
  now->tv_sec = static_cast<time_t>(1000 + g_micros / 1000000u);
  now->tv_usec = static_cast<suseconds_t>(g_micros % 1000000u);
}
}  // namespace bookkeep_test

// The start-up read with the given arcade start-up results.
inline void StartBackup(uint8_t kind = 0, bool backup = true, bool eeprom = true) {
  BackupStartState s = {backup, eeprom, kind};
  BackupSetupWith(&s);
}

class BookkeepBoardTest : public SimBoardTest {
 protected:
  void SetUp() override {
    SimBoardTest::SetUp();
    saved_root_ = DataRoot();
    ASSERT_TRUE(DataRootSet(DINO_DEMO_ROOT));
    StartCore();
    ASSERT_EQ(tqEepromInit(), 0);
    ASSERT_EQ(tqBackupInit(), 0);
    bookkeep_test::g_wall = {bookkeep_test::kNoon, 0};
    bookkeep_test::g_micros = 0;
    RankingSetClock(bookkeep_test::FakeWall);
    ClockSetSource(bookkeep_test::FakeMicros);
    ClockReset();
    GetTimeMicros();
    memset(DebugSwitches, 0, sizeof DebugSwitches);
    for (int p = 0; p < 2; ++p) {
      memset(&gGameWork.player[p].ranking, 0, sizeof(PlayerRankingEntry));
    }
    memset(gGameWork.player_stats, 0, sizeof gGameWork.player_stats);
  }
  void TearDown() override {
    RankingSetClock(nullptr);
    ClockSetSource(nullptr);
    ClockReset();
    DataRootSet(saved_root_.c_str());
    SimBoardTest::TearDown();
  }
  // A program restart up to the start-up read: the libraries stop and
  // start again over the same backing files, the RAM images are forgotten.
  void Restart() {
    tqBackupExit();
    tqEepromExit();
    tqLibExit();
    bcLibExit();
    SimDevicesReset();
    memset(BookkeepingImage(), 0xA5, sizeof(BookkeepingRecord));
    memset(SettingsImage(), 0xA5, sizeof(SettingsRecord));
    StartCore();
    ASSERT_EQ(tqEepromInit(), 0);
    ASSERT_EQ(tqBackupInit(), 0);
  }
  static void AdvanceMicros(uint64_t us) { bookkeep_test::g_micros += us; }
  std::string saved_root_;
};
