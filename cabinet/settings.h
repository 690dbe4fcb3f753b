// The settings record: the operator's game assignments, both guns'
// adjustments and the touch-panel calibration, one 512-byte record in the
// serial EEPROM, held as a RAM image for the whole run.
#pragma once
#include <cstdint>

#include "cabinet/servicelib/tq_backup.h"

enum GameSettingByte {
  kSettingDifficulty = 0,
  kSettingViolence = 1,
  kSettingReloadType = 2,
  kSettingLives = 3,
  kSettingContinue = 4,
  kSettingAdvertiseSound = 5,
  kSettingTouchPanel = 6,
  kSettingMainVolume = 7,
  kSettingGunVolume = 8,
  kGameSettingsSize = 16,
};

// Indices of the eight values of a gun adjustment (raw gun scale 0..255)
// and of the touch calibration (raw panel scale 0..4095); 6 and 7 are zero.
enum CalibrationIndex {
  kCalibTopY = 0,
  kCalibLeftX = 1,
  kCalibCentreX = 2,
  kCalibCentreY = 3,
  kCalibRightX = 4,
  kCalibBottomY = 5,
  kCalibValues = 8,
};

enum { kSettingsRecordSize = 0x200, kSettingsVersion = 1 };

struct SettingsRecord {
  uint32_t crc;
  char id[8];
  uint32_t version;
  uint32_t kind;  // STATIC kind byte of the cabinet the record was made on
  uint8_t game[kGameSettingsSize];
  int16_t gun[2][kCalibValues];
  int16_t touch[kCalibValues];
  uint8_t zero[428];
};
static_assert(sizeof(SettingsRecord) == kSettingsRecordSize, "settings record layout");

// Primary at 0x1000, mirror at 0x1200 of the EEPROM.
extern const TQ_BACKUP_RECORD kSettingsRecordPair[2];

extern const uint8_t kFactoryGameSettings[kGameSettingsSize];
extern const int16_t kFactoryGunAdjustment[kCalibValues];
extern const int16_t kFactoryTouchCalibration[kCalibValues];

// The 16 settings bytes of the image; read each as an unsigned byte.
uint8_t* GetGameSettings();
// The player's (0 or 1) eight adjustment values in the image.
int16_t* GetGunAdjustment(int player);
// The eight calibration values in the image.
int16_t* GetTouchCalibration();
// Writes the image to the EEPROM under the I/O lock when the backup library
// and the EEPROM both started; else does nothing.
void SettingsRecordWrite();
// The STATIC kind byte (under the I/O lock).
uint8_t GetSysDataKind();
// The main-board serial text of the STATIC image (16 characters, NUL).
const char* GetMainBoardId();
// The base-board id text read at start-up (16 characters, NUL).
const char* GetBaseBoardId();

// Used by the start-up read.
SettingsRecord* SettingsImage();
// The image := factory values, version 1, the given kind.
void SettingsFactory(uint32_t kind);
// Puts each value outside its range back to its factory value, with a log
// line; returns the number of values (or calibration blocks) replaced.
int SettingsRepairRanges();
// Which storage the write may use (set by the start-up read).
void SettingsSetStorage(bool backup_started, bool eeprom_started);
char* SettingsBaseBoardIdBuffer();  // 17 bytes
