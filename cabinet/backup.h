// Backup records: the start-up read of the settings and bookkeeping records
// with its reset rules, the per-frame write, the backup data clear.
#pragma once
#include <cstdint>

#include "cabinet/bookkeeping.h"
#include "cabinet/ranking.h"
#include "cabinet/settings.h"

// Debug bit: the next bookkeeping write restores the default rankings.
enum { kDebugRestoreRankings = 21 };

// What the arcade start-up found.
struct BackupStartState {
  bool backup_started;  // tqBackupInit succeeded
  bool eeprom_started;  // tqEepromInit succeeded
  uint8_t kind;         // STATIC kind byte
};

// Start-up, from the arcade start-up's results.
void BackupSetup();
// The same with the given results.
void BackupSetupWith(const BackupStartState* start);
// Every game frame, under the I/O lock.
void BackupRecordWrite();
// Backup data clear: empty image, default rankings stamped now, written.
void BookkeepingReset();
// Under the I/O lock: the credit library's credit records and coin meters.
void CreditClearLocked();
