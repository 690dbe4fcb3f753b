// Stand-in until backup storage lands: factory records only, nothing is
// written, cabinet kind 0.
#include "cabinet/backup.h"

void BackupSetup() {}
void BackupRecordWrite() {}
void UpdateTotalTime() {}
uint8_t GetSysDataKind() { return 0; }
