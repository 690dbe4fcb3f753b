// The simulated board's state files as a start-up finds them: the input
// is the EEPROM file and the SRAM file (either short, or missing), mapped
// by the simulated devices, read by the arcade start-up and the game's
// backup start-up.
//
// Input: one flag byte, then the EEPROM file (up to its 8 KB) and the SRAM
// file (the rest). Flag bit 0: no EEPROM file, bit 1: no SRAM file, bit 2:
// the CRC word of every record that fits in a file is stamped.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cabinet/arcade_init.h"
#include "cabinet/backup.h"
#include "cabinet/bookkeeping.h"
#include "cabinet/io_thread.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "cabinet/settings.h"
#include "platform/sim_eeprom.h"
#include "platform/sim_state.h"
#include "tests/fuzz/src/fuzz_cabinet.h"
#include "tests/fuzz/src/fuzz_support.h"

namespace {
void Stamp(std::vector<uint8_t>* file, bool eeprom) {
  const TQ_BACKUP_RECORD* pairs[] = {TQ_SYSDATA_STATIC,    TQ_SYSDATA_NETWORK_TYPE, TQ_SYSDATA_NETWORK_ETH0,
                                     TQ_SYSDATA_NETWORK_ETH1, TQ_SYSDATA_BOOTID,   TQ_SYSDATA_CREDIT,
                                     TQ_SYSDATA_BACKUP,    kSettingsRecordPair,     kBookkeepingRecordPair};
  for (const TQ_BACKUP_RECORD* pair : pairs)
    for (int i = 0; i < 2; ++i) {
      const TQ_BACKUP_RECORD& r = pair[i];
      if ((r.device == &tqBackupDeviceTable[TQ_BACKUP_DEVICE_EEPROM]) != eeprom || !r.bCrc) continue;
      if (size_t(r.StartAdr) + r.Size > file->size()) continue;
      uint32_t crc = tqBackupCrc32(file->data() + r.StartAdr + 4, r.Size - 4);
      memcpy(file->data() + r.StartAdr, &crc, 4);
    }
}

void Place(const char* name, bool missing, std::vector<uint8_t> file, bool stamp, bool eeprom) {
  char path[600];
  if (!SimStatePath(path, sizeof path, name)) FuzzFail("no path for %s", name);
  if (missing) {
    remove(path);
    return;
  }
  if (stamp) Stamp(&file, eeprom);
  FuzzWriteFile(path, file.data(), file.size());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzSimBoard();  // releases the files of the last run
  const uint8_t flags = data[0];
  const size_t eeprom = size - 1 < kSimEepromSize ? size - 1 : kSimEepromSize;
  Place("eeprom.bin", flags & 1, std::vector<uint8_t>(data + 1, data + 1 + eeprom), flags & 4, true);
  Place("sram.bin", flags & 2, std::vector<uint8_t>(data + 1 + eeprom, data + size), flags & 4, false);
  int r = ArcadeInit();
  if (r == 0) BackupSetup();
  IoLock();
  ArcadeExit();
  IoUnlock();
  return 0;
}
