// Stand-ins until the arcade start-up keeps its state and the player records
// get their fields. The start-up stand-in starts the library core, the
// EEPROM and the backup library on first use and reads the STATIC record,
// so that the settings and bookkeeping records reach the simulated board.
#include "cabinet/backup_standin_bookkeep.h"

#include <cstring>

#include "cabinet/servicelib/tq_backup.h"
#include "cabinet/servicelib/tq_eeprom.h"
#include "cabinet/servicelib/tq_lib.h"
#include "cabinet/servicelib/tq_sysdata.h"

namespace {
bool g_started;
int g_backup_result = -1;
int g_eeprom_result = -1;
uint8_t g_static[TQ_SYSDATA_STATIC_SIZE];

void Start() {
  if (g_started) return;
  g_started = true;
  tqSysDataDefaultStatic(g_static);
  if (tqLibInit(nullptr) < 0) return;
  g_eeprom_result = tqEepromInit();
  g_backup_result = tqBackupInit();
  if (g_backup_result < 0 || g_eeprom_result < 0) return;
  if (tqBackupRecordReadDup(TQ_SYSDATA_STATIC, g_static) != 0) tqSysDataDefaultStatic(g_static);
}

}  // namespace

int ArcadeBackupInitResult() {
  Start();
  return g_backup_result;
}

int ArcadeEepromInitResult() {
  Start();
  return g_eeprom_result;
}

uint8_t* ArcadeSysDataStatic() {
  Start();
  return g_static;
}
