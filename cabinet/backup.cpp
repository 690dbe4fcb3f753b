#include "cabinet/backup.h"

#include <sys/time.h>

#include <cstdio>
#include <cstring>

#include "cabinet/arcade_init.h"
#include "cabinet/io_thread.h"
#include "cabinet/servicelib/device_io.h"
#include "cabinet/servicelib/tq_credit.h"
#include "cabinet/servicelib/tq_osinfo.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "framework/bitset.h"
#include "framework/game_work.h"

namespace {
bool g_backup_started;

void ResetBookkeeping() {
  struct timeval now;
  RankingNow(&now);
  BookkeepingClearImage(static_cast<uint32_t>(now.tv_sec), static_cast<uint32_t>(now.tv_usec));
}

}  // namespace

void BackupSetup() {
  BackupStartState start;
  start.backup_started = gArcade.backup_result >= 0;
  start.eeprom_started = gArcade.eeprom_result >= 0;
  IoLock();
  start.kind = gArcade.sys_static[TQ_SYSDATA_STATIC_KIND];
  IoUnlock();
  BackupSetupWith(&start);
}

void BackupSetupWith(const BackupStartState* start) {
  IoLock();
  RankingLoadDefaults();
  const bool backup = start->backup_started;
  const bool eeprom = start->eeprom_started;
  const uint32_t kind = start->kind;
  g_backup_started = backup;
  SettingsSetStorage(backup, eeprom);
  SettingsRecord* settings = SettingsImage();
  BookkeepingRecord* book = BookkeepingImage();
  memset(settings, 0, sizeof *settings);
  memset(book, 0, sizeof *book);
  char* board_id = SettingsBaseBoardIdBuffer();
  memset(board_id, 0, 17);

  int settings_read = -1;
  int book_read = -1;
  if (backup) {
    if (eeprom) {
      if (tqOsinfoGetBaseBoardId(board_id) != 0) memset(board_id, 0, 17);
      settings_read = tqBackupRecordReadGame(kSettingsRecordPair, settings);
    }
    book_read = tqBackupRecordReadGame(kBookkeepingRecordPair, book);
  }
  // An EEPROM that keeps nothing past this run (its file could not be
  // mapped) reads as a new part: its settings are not lost, only out of
  // reach. The SRAM's records stand with them (the credits count coins by
  // the operator's coin settings, the bookkeeping was kept under them), so
  // the SRAM keeps this run in memory too, whatever its own records read,
  // and the next start with the EEPROM back finds them as they were.
  if (backup && !DevStoreKept(kDevStoreEeprom))
    DevStoreKeepInMemory(kDevStoreSram, "its records go with settings the EEPROM does not keep this run");
  bool settings_ok = backup && eeprom && settings_read == 0;
  bool book_ok = settings_ok && book_read == 0;
  if (!settings_ok) {
    if (backup && eeprom) printf("BackupSetup: settings record unreadable (code=%d), factory settings\n", settings_read);
    SettingsFactory(kind);
  }
  if (!book_ok) {
    // Counts and rankings stand only with the settings they were kept
    // under, so a good bookkeeping record goes with settings that cannot
    // be read; its own read found nothing wrong, so the line says why.
    if (backup && book_read != 0) {
      printf("BackupSetup: bookkeeping record unreadable (code=%d), cleared\n", book_read);
    } else if (backup && !eeprom) {
      printf("BackupSetup: no EEPROM for the settings record: factory settings, and the bookkeeping and both "
             "ranking tables cleared with it, since they belong with the settings they were kept under\n");
    } else if (backup) {
      printf("BackupSetup: bookkeeping and both ranking tables cleared with the unreadable settings record "
             "(code=%d), since they belong with the settings they were kept under\n",
             settings_read);
    }
    ResetBookkeeping();
  }
  if (settings->kind != kind) {
    printf("BackupSetup: settings record of cabinet kind %u on kind %u, settings and bookkeeping reset\n",
           settings->kind, kind);
    SettingsFactory(kind);
    ResetBookkeeping();
  } else {
    if (settings->version > kSettingsVersion) {
      printf("BackupSetup: settings version %u, factory settings\n", settings->version);
      SettingsFactory(kind);
    } else if (settings->version == 0) {
      SettingsFactory(settings->kind);
    } else {
      SettingsRepairRanges();
    }
    if (book->version != kBookkeepingVersion) {
      printf("BackupSetup: bookkeeping version %u, cleared\n", book->version);
      ResetBookkeeping();
    } else {
      RankingRepairRows(&book->table[0][0], kRankingTables * kRankingRows, "bookkeeping");
    }
  }
  if (backup) {
    if (eeprom) tqBackupRecordWriteDup(settings, kSettingsRecordPair);
    tqBackupRecordWriteDup(book, kBookkeepingRecordPair);
  }
  RunningTimeStart();
  IoUnlock();
  RankingDailyReset();
}

void BackupRecordWrite() {
  IoLock();
  BookkeepingRecord* book = BookkeepingImage();
  if (g_backup_started) tqBackupRecordWriteDup(book, kBookkeepingRecordPair);
  if (BitSetTest(DebugSwitches, kDebugRestoreRankings)) {
    struct timeval now;
    RankingNow(&now);
    RankingFillDefaults(book->table[0], static_cast<uint32_t>(now.tv_sec), static_cast<uint32_t>(now.tv_usec));
    RankingFillDefaults(book->table[1], static_cast<uint32_t>(now.tv_sec), static_cast<uint32_t>(now.tv_usec));
    BitSetOff(DebugSwitches, kDebugRestoreRankings);
  }
  IoUnlock();
}

void BookkeepingReset() {
  ResetBookkeeping();
  IoLock();
  if (g_backup_started) tqBackupRecordWriteDup(BookkeepingImage(), kBookkeepingRecordPair);
  IoUnlock();
}

void CreditClearLocked() {
  IoLock();
  tqCreditClear();
  IoUnlock();
}
