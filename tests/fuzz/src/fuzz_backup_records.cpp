// The backup records themselves: settings (EEPROM) and bookkeeping with
// both ranking tables (SRAM), primary and mirror, read by the start-up
// with its reset and repair rules; then the frame's write, a ranking entry
// and the daily reset on what was read.
//
// Input: one flag byte, then the settings primary, settings mirror,
// bookkeeping primary and bookkeeping mirror images (zeros past the end).
// Flag bits: 0-3 keep the stored CRC of that image (else it is stamped, so
// that the checks behind the CRC are reached), 4-5 the cabinet kind, 6 no
// EEPROM, 7 no backup library.
#include <cstdint>
#include <vector>

#include "cabinet/backup.h"
#include "cabinet/servicelib/tq_eeprom.h"
#include "cabinet/servicelib/tq_lib.h"
#include "tests/fuzz/src/fuzz_cabinet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzSimBoard();
  tqLibInit(nullptr);
  tqEepromInit();
  tqBackupInit();
  const uint8_t flags = data[0];
  ++data;
  --size;
  const TQ_BACKUP_RECORD* records[4] = {&kSettingsRecordPair[0], &kSettingsRecordPair[1],
                                        &kBookkeepingRecordPair[0], &kBookkeepingRecordPair[1]};
  for (int i = 0; i < 4; ++i) {
    std::vector<uint8_t> image(records[i]->Size);
    FuzzTakeRecord(records[i], &data, &size, (flags >> i) & 1, image.data());
    FuzzPokeRecord(records[i], image.data());
  }
  BackupStartState start;
  start.backup_started = (flags & 0x80) == 0;
  start.eeprom_started = (flags & 0x40) == 0;
  start.kind = (flags >> 4) & 3;
  BackupSetupWith(&start);
  BackupRecordWrite();
  int32_t rows[2];
  RankingInsert(rows, "FUZ", 150000, 3, 2);
  RankingFindPlayerRows();
  RankingDailyReset();
  SettingsRecordWrite();
  tqBackupExit();
  tqEepromExit();
  tqLibExit();
  return 0;
}
