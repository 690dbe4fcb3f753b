// The system-data records (static, network type, both networks, boot id,
// credit and the coin backup) read by the arcade start-up, which also
// starts the credit library on the credit configuration and coin records
// they hold; then the game's backup start-up on the kind they give.
//
// Input: one flag byte, then the seven images in that order (zeros past the
// end), each stored as primary and mirror. Flag bit 0 keeps the stored CRC
// words (else they are stamped), bit 1 leaves the mirrors blank.
#include <cstdint>
#include <vector>

#include "cabinet/arcade_init.h"
#include "cabinet/backup.h"
#include "cabinet/io_thread.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "tests/fuzz/src/fuzz_cabinet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzSimBoard();
  const uint8_t flags = data[0];
  ++data;
  --size;
  const TQ_BACKUP_RECORD* pairs[] = {TQ_SYSDATA_STATIC, TQ_SYSDATA_NETWORK_TYPE, TQ_SYSDATA_NETWORK_ETH0,
                                     TQ_SYSDATA_NETWORK_ETH1, TQ_SYSDATA_BOOTID, TQ_SYSDATA_CREDIT,
                                     TQ_SYSDATA_BACKUP};
  for (const TQ_BACKUP_RECORD* pair : pairs) {
    std::vector<uint8_t> image(pair[0].Size);
    FuzzTakeRecord(&pair[0], &data, &size, flags & 1, image.data());
    FuzzPokeRecord(&pair[0], image.data());
    if (flags & 2) std::fill(image.begin(), image.end(), 0xFF);
    FuzzPokeRecord(&pair[1], image.data());
  }
  int r = ArcadeInit();
  if (r == 0) BackupSetup();
  IoLock();
  ArcadeExit();
  IoUnlock();
  return 0;
}
