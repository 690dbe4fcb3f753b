/*
 * Sets up the simulated board and loads record images into its memories. A target resets the board
 * first, then takes each record from the input and pokes it, before the start-up code reads it.
 */
#include "tests/fuzz/src/fuzz_cabinet.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "cabinet/servicelib/device_io.h"
#include "platform/sim_baseboard.h"
#include "platform/sim_eeprom.h"
#include "platform/sim_state.h"
#include "tests/fuzz/src/fuzz_support.h"

void FuzzSimBoard() {
  // A static initialiser runs the costly set-up once; the device reset below stays outside it so
  // that no input sees the state of the last.
  static bool once = [] {
    std::string dir = FuzzScratchDir() + "/sim";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    if (!SimSetStateDir(dir.c_str())) FuzzFail("FuzzSimBoard: %s does not fit", dir.c_str());
    DevIoSetBackend(kDevIoSimulated);
    DevIoSkipSleeps(true);
    return true;
  }();
  (void)once;
  SimDevicesReset();
}

void FuzzTakeRecord(const TQ_BACKUP_RECORD* record, const uint8_t** data, size_t* left, bool keep_crc,
                    uint8_t* image) {
  size_t n = *left < record->Size ? *left : record->Size;
  memset(image, 0, record->Size);
  if (n > 0) memcpy(image, *data, n);
  *data += n;
  *left -= n;
  if (record->bCrc && !keep_crc) {
    // The CRC covers everything after its own four bytes, so it is computed once the image is
    // filled.
    uint32_t crc = tqBackupCrc32(image + 4, record->Size - 4);
    memcpy(image, &crc, 4);
  }
}

void FuzzPokeRecord(const TQ_BACKUP_RECORD* record, const uint8_t* image) {
  bool eeprom = record->device == &tqBackupDeviceTable[TQ_BACKUP_DEVICE_EEPROM];
  bool ok = eeprom ? SimEepromPoke(record->StartAdr, image, record->Size)
                   : SimSramPoke(record->StartAdr, image, record->Size);
  if (!ok) FuzzFail("FuzzPokeRecord: %u bytes at 0x%X do not fit", record->Size, record->StartAdr);
}
