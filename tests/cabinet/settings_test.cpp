/*
 * Checks what a start-up makes of the operator's stored settings: which records are kept, which
 * give way to factory values, and when the bookkeeping and ranking tables are cleared with them.
 * Most tests put a record into the simulated EEPROM, run StartBackup, and compare the image in
 * memory, the log and the bytes in storage with values written out here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cabinet/backup.h"
#include "platform/sim_eeprom.h"
#include "tests/cabinet/bookkeeping_fixture.h"

namespace {

// A version 1 record whose nine game values are in range and each differ from the factory's, so a
// kept record cannot pass for a reset one. Zeroing first gives the unset values a known content.
SettingsRecord Custom(uint32_t kind) {
  SettingsRecord r;
  memset(&r, 0, sizeof r);
  r.version = 1;
  r.kind = kind;
  const uint8_t game[9] = {3, 2, 0, 5, 0, 0, 0, 7, 9};
  memcpy(r.game, game, sizeof game);
  for (int i = 0; i < 6; ++i) {
    r.gun[0][i] = static_cast<int16_t>(20 + i);
    r.gun[1][i] = static_cast<int16_t>(40 + i);
    r.touch[i] = static_cast<int16_t>(300 + i);
  }
  return r;
}

void StoreSettings(SettingsRecord r, const char* id = "T_ROVA") {
  // The id is set in copies of the real descriptors, so the same write can store a well-formed
  // record that belongs to another game. Both copies get it, which leaves no record with the right
  // id beside it.
  TQ_BACKUP_RECORD pair[2] = {kSettingsRecordPair[0], kSettingsRecordPair[1]};
  for (TQ_BACKUP_RECORD& d : pair) {
    memset(d.UniqId, 0, sizeof d.UniqId);
    strncpy(d.UniqId, id, sizeof d.UniqId - 1);
  }
  ASSERT_EQ(tqBackupRecordWriteDup(&r, pair), 0);
}

// A player's result in today's table, to see whether the bookkeeping kept it.
void StorePlayerRow(uint8_t kind) {
  StartBackup(kind);
  int32_t rows[2];
  // 999999 beats the top default of 200000, so the result takes row 0, where PlayerRowKept looks.
  RankingInsert(rows, "ABC", 999999, 0, 1);
  BackupRecordWrite();
}

bool PlayerRowKept() { return RankingTable(0)[0].used == 1 && strcmp(RankingTable(0)[0].name, "ABC") == 0; }

// The factory values written out as numbers rather than taken from the
// program's own tables, so that a slip in those tables shows.
const uint8_t kManualGame[16] = {
    1,   // difficulty NORMAL
    1,   // violence YELLOW
    1,   // reload type PUMP
    3,   // lives
    1,   // continue ON
    1,   // advertise sound ON
    1,   // touch panel ON
    12,  // main volume
    12,  // gun speaker volume
    0, 0, 0, 0, 0, 0, 0};
// Top y, left x, centre x, centre y, right x, bottom y, 0, 0.
const int16_t kManualGun[8] = {17, 12, 127, 127, 242, 238, 0, 0};
const int16_t kManualTouch[8] = {273, 204, 2048, 2048, 3891, 3822, 0, 0};

// The kind is left out of the comparison, because a factory record takes the kind of its cabinet.
bool IsFactory(const SettingsRecord* r) {
  return memcmp(r->game, kManualGame, sizeof r->game) == 0 &&
         memcmp(r->gun[0], kManualGun, sizeof r->gun[0]) == 0 &&
         memcmp(r->gun[1], kManualGun, sizeof r->gun[1]) == 0 &&
         memcmp(r->touch, kManualTouch, sizeof r->touch) == 0 && r->version == 1;
}

// Little-endian i16 values as bytes, the way the record stores them.
std::vector<uint8_t> Le16(const int16_t (&v)[8]) {
  // Shifts and masks put the low byte first on any host: 3822 is 0x0EEE and becomes EE 0E.
  std::vector<uint8_t> b;
  for (int16_t x : v) {
    b.push_back(static_cast<uint8_t>(x & 0xFF));
    b.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
  }
  return b;
}

using SettingsTest = BookkeepBoardTest;

TEST_F(SettingsTest, StartUpDecisionChain) {
  struct Case {
    const char* name;
    const char* id;           // stored record's unique id, null: blank EEPROM
    uint32_t stored_version;
    uint32_t stored_kind;
    uint8_t cabinet_kind;
    bool backup, eeprom;
    bool settings_kept;
    uint32_t kind_after;
    bool rankings_kept;
    bool book_broken;  // the bookkeeping record fails its own read too
    // The line that says why the rankings went; null: no such line.
    const char* said;
  };
  const char* const kWithSettings = "bookkeeping and both ranking tables cleared with the unreadable settings record";
  // An unreadable record, a missing EEPROM or a kind other than the cabinet's costs the settings
  // and the rankings alike. A readable record of version 0 or 2 loses only its settings. When the
  // bookkeeping is broken as well, its own line is expected in place of the settings one.
  const Case cases[] = {
      {"blank EEPROM", nullptr, 1, 0, 0, true, true, false, 0, false, false, kWithSettings},
      {"valid record", "T_ROVA", 1, 0, 0, true, true, true, 0, true, false, nullptr},
      {"another game's id", "OTHER", 1, 0, 0, true, true, false, 0, false, false, kWithSettings},
      {"another game's id, bookkeeping broken too", "OTHER", 1, 0, 0, true, true, false, 0, false, true,
       "bookkeeping record unreadable (code=-14), cleared"},
      {"made on kind 0, cabinet kind 1", "T_ROVA", 1, 0, 1, true, true, false, 1, false, false,
       "settings and bookkeeping reset"},
      {"made on kind 2, cabinet kind 2", "T_ROVA", 1, 2, 2, true, true, true, 2, true, false, nullptr},
      {"newer version", "T_ROVA", 2, 0, 0, true, true, false, 0, true, false, nullptr},
      {"version 0 keeps its kind", "T_ROVA", 0, 0, 0, true, true, false, 0, true, false, nullptr},
      {"no EEPROM", "T_ROVA", 1, 0, 0, true, false, false, 0, false, false,
       "no EEPROM for the settings record: factory settings, and the bookkeeping and both ranking tables cleared"},
      // Nothing is stored without the library, so nothing stored is lost.
      {"no backup library", "T_ROVA", 1, 0, 0, false, true, false, 0, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StorePlayerRow(static_cast<uint8_t>(c.stored_kind));
    if (c.id == nullptr) {
      // 0x400 bytes cover both copies of the record, 0x200 each at 0x1000 and 0x1200.
      SimEepromPoke(0x1000, std::string(0x400, '\xFF').data(), 0x400);
    } else {
      SettingsRecord r = Custom(c.stored_kind);
      r.version = c.stored_version;
      StoreSettings(r, c.id);
    }
    if (c.book_broken) {
      for (const TQ_BACKUP_RECORD& copy : {kBookkeepingRecordPair[0], kBookkeepingRecordPair[1]})
        SimSramPoke(copy.StartAdr + 100, "broken", 6);
    }
    // The order matters: StorePlayerRow runs a start-up that stores settings itself, so the case's
    // record and any damage go in after it and before this restart.
    Restart();
    testing::internal::CaptureStdout();
    StartBackup(c.cabinet_kind, c.backup, c.eeprom);
    const std::string log = testing::internal::GetCapturedStdout();
    if (c.said) {
      EXPECT_NE(log.find(c.said), std::string::npos) << log;
    } else {
      EXPECT_EQ(log.find("ranking tables cleared"), std::string::npos) << log;
    }
    // One line says it: the bookkeeping's own failure is not told twice.
    EXPECT_LE(static_cast<int>(log.find("ranking tables cleared") != std::string::npos) +
                  static_cast<int>(log.find("bookkeeping record unreadable") != std::string::npos),
              1)
        << log;
    const SettingsRecord* s = SettingsImage();
    EXPECT_EQ(!IsFactory(s), c.settings_kept);
    if (c.settings_kept) {
      EXPECT_EQ(GetGameSettings()[kSettingDifficulty], 3);
    }
    EXPECT_EQ(s->kind, c.kind_after);
    EXPECT_EQ(PlayerRowKept(), c.rankings_kept);
    // Whatever was decided is stored back when the storage is there.
    if (c.backup && c.eeprom) {
      // Read from storage, not from the image: had a rejected record stayed there, the next start
      // would reject it again.
      SettingsRecord stored;
      ASSERT_EQ(tqBackupRecordReadGame(kSettingsRecordPair, &stored), 0);
      EXPECT_EQ(memcmp(stored.game, s->game, sizeof s->game), 0);
      EXPECT_EQ(stored.kind, c.kind_after);
    }
  }
}

TEST_F(SettingsTest, FactoryValuesAndByteLayout) {
  StartBackup(1);
  EXPECT_EQ(GetGameSettings()[kSettingLives], 3);
  EXPECT_EQ(GetGameSettings()[kSettingMainVolume], 12);
  EXPECT_EQ(GetGunAdjustment(1)[kCalibRightX], 242);
  EXPECT_EQ(GetTouchCalibration()[kCalibBottomY], 3822);
  // The offsets below are the stored format: checksum at 0, id at 4, version at 12, kind at 16,
  // game values at 20, guns at 36 and 52, touch panel at 68, zeros from 84. Moving a field would
  // misread records already stored.
  uint8_t raw[0x200];
  ASSERT_TRUE(SimEepromPeek(0x1000, raw, sizeof raw));
  uint32_t crc, version, kind;
  memcpy(&crc, raw, 4);
  memcpy(&version, raw + 12, 4);
  memcpy(&kind, raw + 16, 4);
  // The checksum covers all that follows it, 0x1FC bytes with the trailing zeros included.
  EXPECT_EQ(crc, tqBackupCrc32(raw + 4, 0x200 - 4));
  EXPECT_STREQ(reinterpret_cast<char*>(raw + 4), "T_ROVA");
  EXPECT_EQ(version, 1u);
  EXPECT_EQ(kind, 1u);
  // Every factory byte at its offset, and zeros after the last block.
  EXPECT_EQ(std::vector<uint8_t>(raw + 20, raw + 36), std::vector<uint8_t>(kManualGame, kManualGame + 16));
  EXPECT_EQ(std::vector<uint8_t>(raw + 36, raw + 52), Le16(kManualGun)) << "player 1's gun";
  EXPECT_EQ(std::vector<uint8_t>(raw + 52, raw + 68), Le16(kManualGun)) << "player 2's gun";
  EXPECT_EQ(std::vector<uint8_t>(raw + 68, raw + 84), Le16(kManualTouch));
  EXPECT_EQ(std::vector<uint8_t>(raw + 84, raw + 0x200), std::vector<uint8_t>(0x200 - 84, 0));
  // The string comparison above stops at the first zero; this one covers the second padding byte
  // too.
  const uint8_t id_padding[8] = {'T', '_', 'R', 'O', 'V', 'A', 0, 0};
  EXPECT_EQ(memcmp(raw + 4, id_padding, 8), 0);
  uint8_t mirror[0x200];
  ASSERT_TRUE(SimEepromPeek(0x1200, mirror, sizeof mirror));
  EXPECT_EQ(memcmp(raw, mirror, sizeof raw), 0);
}

TEST_F(SettingsTest, OutOfRangeValuesWithValidCrcFallBackOneByOne) {
  SettingsRecord r = Custom(0);
  r.game[kSettingDifficulty] = 7;
  r.game[kSettingLives] = 0;
  r.game[kSettingGunVolume] = 16;
  // Game values fall back one at a time, but a gun or touch block falls back whole: this one
  // centre of 300 discards all eight values of player 2, while player 1's block stays.
  r.gun[1][kCalibCentreX] = 300;
  r.touch[kCalibTopY] = -1;
  StoreSettings(r);
  testing::internal::CaptureStdout();
  StartBackup(0);
  std::string log = testing::internal::GetCapturedStdout();
  const uint8_t* g = GetGameSettings();
  EXPECT_EQ(g[kSettingDifficulty], 1);
  EXPECT_EQ(g[kSettingLives], 3);
  EXPECT_EQ(g[kSettingGunVolume], 12);
  EXPECT_EQ(g[kSettingViolence], 2);      // in range: kept
  EXPECT_EQ(g[kSettingMainVolume], 7);    // in range: kept
  EXPECT_EQ(GetGunAdjustment(0)[0], 20);  // player 1's block is fine
  EXPECT_EQ(memcmp(GetGunAdjustment(1), kManualGun, 16), 0);
  EXPECT_EQ(memcmp(GetTouchCalibration(), kManualTouch, 16), 0);
  EXPECT_NE(log.find("difficulty 7 out of range"), std::string::npos) << log;
  EXPECT_NE(log.find("lives 0 out of range"), std::string::npos) << log;
  EXPECT_NE(log.find("gun adjustment of player 2"), std::string::npos) << log;
  // The repaired record is what storage holds afterwards.
  SettingsRecord stored;
  ASSERT_EQ(tqBackupRecordReadGame(kSettingsRecordPair, &stored), 0);
  EXPECT_EQ(stored.game[kSettingDifficulty], 1);
}

TEST_F(SettingsTest, WriteNeedsBothBackupAndEeprom) {
  struct Case {
    bool backup, eeprom, stored;
  };
  const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.backup << c.eeprom);
    SettingsFactory(0);
    // Puts difficulty 1 back into storage for each case. Otherwise the 3 written by the first case
    // would still be there in the next two and look like a write that went through.
    ASSERT_EQ(tqBackupRecordWriteDup(SettingsImage(), kSettingsRecordPair), 0);
    StartBackup(0, c.backup, c.eeprom);
    GetGameSettings()[kSettingDifficulty] = 3;
    SettingsRecordWrite();
    SettingsRecord stored;
    // The image was set to 3 in every case, so only storage can tell whether the write happened.
    ASSERT_EQ(tqBackupRecordReadGame(kSettingsRecordPair, &stored), 0);
    EXPECT_EQ(stored.game[kSettingDifficulty] == 3, c.stored);
  }
}

TEST_F(SettingsTest, BaseBoardIdReadAtStartUpIsTerminated) {
  // All sixteen characters must come back with a terminator after them. The second start has no
  // EEPROM and must give an empty id, not the one left from the first.
  SimBaseboardSetBoardId("ABCDEFGHIJKLMNOP");
  StartBackup(0);
  EXPECT_STREQ(GetBaseBoardId(), "ABCDEFGHIJKLMNOP");
  StartBackup(0, true, false);
  EXPECT_STREQ(GetBaseBoardId(), "");
}

}  // namespace
