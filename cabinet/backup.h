// Backup records: start-up read, the per-frame write, bookkeeping time.
#pragma once
#include <cstdint>

void BackupSetup();
void BackupRecordWrite();
void UpdateTotalTime();
// The STATIC system-data kind byte (cabinet kind).
uint8_t GetSysDataKind();
