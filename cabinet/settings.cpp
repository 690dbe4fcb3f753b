/*
 * Keeps one settings record in RAM and hands out pointers into it, so callers edit it in place and
 * nothing reaches the EEPROM until SettingsRecordWrite. That write does nothing until
 * SettingsSetStorage has reported both the backup library and the EEPROM as started. Range repair
 * changes the RAM image only. The I/O lock covers the EEPROM write and the reads of the
 * system-data image, not edits made through the returned pointers.
 */
#include "cabinet/settings.h"

#include <cstdio>
#include <cstring>

#include "cabinet/arcade_init.h"
#include "cabinet/io_thread.h"
#include "cabinet/servicelib/tq_sysdata.h"

// Each copy is 0x200 bytes long, so the primary fills 0x1000 to 0x11FF and the mirror follows
// directly.
const TQ_BACKUP_RECORD kSettingsRecordPair[2] = {
    {&tqBackupDeviceTable[TQ_BACKUP_DEVICE_EEPROM], 0x1000, kSettingsRecordSize, 1, 1, "T_ROVA"},
    {&tqBackupDeviceTable[TQ_BACKUP_DEVICE_EEPROM], 0x1200, kSettingsRecordSize, 1, 1, "T_ROVA"},
};

const uint8_t kFactoryGameSettings[kGameSettingsSize] = {1, 1, 1, 3, 1, 1, 1, 12, 12, 0, 0, 0, 0, 0, 0, 0};
const int16_t kFactoryGunAdjustment[kCalibValues] = {17, 12, 127, 127, 242, 238, 0, 0};
const int16_t kFactoryTouchCalibration[kCalibValues] = {273, 204, 2048, 2048, 3891, 3822, 0, 0};

namespace {
// Until the start-up read runs, the image holds the factory values.
SettingsRecord MakeFactory() {
  SettingsRecord r;
  // Leaves crc, id and kind at zero as well; SettingsFactory sets the kind afterwards.
  memset(&r, 0, sizeof r);
  r.version = kSettingsVersion;
  memcpy(r.game, kFactoryGameSettings, sizeof r.game);
  memcpy(r.gun[0], kFactoryGunAdjustment, sizeof r.gun[0]);
  memcpy(r.gun[1], kFactoryGunAdjustment, sizeof r.gun[1]);
  memcpy(r.touch, kFactoryTouchCalibration, sizeof r.touch);
  return r;
}

SettingsRecord g_image = MakeFactory();
bool g_backup_started;
bool g_eeprom_started;
char g_base_board_id[17];

struct ByteRange {
  const char* name;
  uint8_t max;  // values 0..max, except lives
};
// Indexed by GameSettingByte, so the order must follow that enum. Bytes 9 to 15 have no entry and
// are not checked.
const ByteRange kRanges[9] = {
    {"difficulty", 3}, {"violence", 2},   {"reload type", 1},
    {"lives", 5},      {"continue", 1},   {"advertise sound", 1},
    {"touch panel", 1}, {"main volume", 15}, {"gun speaker volume", 15},
};

bool BlockInRange(const int16_t* v, int16_t max) {
  for (int i = 0; i < kCalibValues; ++i) {
    if (v[i] < 0 || v[i] > max) return false;
  }
  return true;
}
}  // namespace

uint8_t* GetGameSettings() { return g_image.game; }

// Any non-zero player selects the second gun, so the index stays inside the array.
int16_t* GetGunAdjustment(int player) { return g_image.gun[player ? 1 : 0]; }

int16_t* GetTouchCalibration() { return g_image.touch; }

SettingsRecord* SettingsImage() { return &g_image; }

void SettingsFactory(uint32_t kind) {
  // Assigns in place, so pointers handed out earlier stay valid and see the factory values.
  g_image = MakeFactory();
  g_image.kind = kind;
}

int SettingsRepairRanges() {
  int replaced = 0;
  for (int b = 0; b < 9; ++b) {
    uint8_t v = g_image.game[b];
    // Lives is the one setting with a lower limit: 0 and 6 are both replaced by the factory 3.
    bool bad = v > kRanges[b].max || (b == kSettingLives && v < 1);
    if (!bad) continue;
    printf("Settings: %s %u out of range, factory value %u used\n", kRanges[b].name, v,
           kFactoryGameSettings[b]);
    g_image.game[b] = kFactoryGameSettings[b];
    ++replaced;
  }
  for (int p = 0; p < 2; ++p) {
    // A block is replaced as a whole: a single 256 among the eight values resets them all and
    // counts once.
    if (BlockInRange(g_image.gun[p], 255)) continue;
    printf("Settings: gun adjustment of player %d out of range, factory values used\n", p + 1);
    memcpy(g_image.gun[p], kFactoryGunAdjustment, sizeof g_image.gun[p]);
    ++replaced;
  }
  if (!BlockInRange(g_image.touch, 4095)) {
    printf("Settings: touch calibration out of range, factory values used\n");
    memcpy(g_image.touch, kFactoryTouchCalibration, sizeof g_image.touch);
    ++replaced;
  }
  return replaced;
}

void SettingsSetStorage(bool backup_started, bool eeprom_started) {
  g_backup_started = backup_started;
  g_eeprom_started = eeprom_started;
}

char* SettingsBaseBoardIdBuffer() { return g_base_board_id; }

void SettingsRecordWrite() {
  IoLock();
  if (g_backup_started && g_eeprom_started) tqBackupRecordWriteDup(&g_image, kSettingsRecordPair);
  IoUnlock();
}

uint8_t GetSysDataKind() {
  IoLock();
  uint8_t kind = gArcade.sys_static[TQ_SYSDATA_STATIC_KIND];
  IoUnlock();
  return kind;
}

// A terminated copy: the STATIC image may come from another program.
const char* GetMainBoardId() {
  // One static buffer serves every call, so a later call overwrites the text returned earlier.
  static char text[17];
  IoLock();
  memcpy(text, gArcade.sys_static + TQ_SYSDATA_STATIC_SERIAL, 16);
  text[16] = '\0';
  IoUnlock();
  return text;
}

// Empty until SettingsBaseBoardIdBuffer has been filled.
const char* GetBaseBoardId() { return g_base_board_id; }
