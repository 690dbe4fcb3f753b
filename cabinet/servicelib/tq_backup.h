// Backup records in the cabinet's non-volatile memories: fixed ranges of a
// device, each with an optional CRC-32 and unique id, kept as primary and
// mirror pairs.
#pragma once
#include <cstdint>

struct TQ_BACKUP_DEVICE {
  uint32_t size;
  uint32_t alignment;
  int (*read)(uint32_t addr, void* buffer, uint32_t length);
  int (*write)(const void* buffer, uint32_t addr, uint32_t length);
  int (*copy)(uint32_t source, uint32_t destination, uint32_t length);
};

enum {
  TQ_BACKUP_DEVICE_NONE = 0,
  TQ_BACKUP_DEVICE_SRAM = 1,       // base-board SRAM, 2 MB
  TQ_BACKUP_DEVICE_SRAM_256K = 2,  // its first 256 KB
  TQ_BACKUP_DEVICE_EEPROM = 4,     // serial EEPROM, 8 KB
  TQ_BACKUP_DEVICE_COUNT = 5,
};
extern const TQ_BACKUP_DEVICE tqBackupDeviceTable[TQ_BACKUP_DEVICE_COUNT];

struct TQ_BACKUP_RECORD {
  const TQ_BACKUP_DEVICE* device;
  uint32_t StartAdr;
  uint32_t Size;     // whole record, header included
  uint32_t bCrc;     // CRC-32 word at offset 0
  uint32_t bId;      // unique id after the CRC word
  char UniqId[8];    // NUL padded
};

enum {
  TQ_BACKUP_OK = 0,
  TQ_BACKUP_ERR_ARG = -11,
  TQ_BACKUP_ERR_SRAM = -12,
  TQ_BACKUP_ERR_RANGE = -13,
  TQ_BACKUP_ERR_CRC = -14,
  TQ_BACKUP_ERR_ID = -15,
  TQ_BACKUP_ERR_NOFUNC = -16,
};

int tqBackupInit();
int tqBackupExit();
bool tqBackupIsReady();
bool tqBackupAddressValid(const TQ_BACKUP_DEVICE* device, uint32_t start, uint32_t length);
int tqBackupRead(const TQ_BACKUP_DEVICE* device, uint32_t addr, void* buffer, uint32_t length);
int tqBackupWrite(const TQ_BACKUP_DEVICE* device, const void* buffer, uint32_t addr, uint32_t length);
int tqBackupCopy(const TQ_BACKUP_DEVICE* device, uint32_t source, uint32_t destination, uint32_t length);

// buffer: the whole record (Size bytes).
int tqBackupRecordCheckValid(const TQ_BACKUP_RECORD* record, const void* buffer);
int tqBackupRecordSetup(const TQ_BACKUP_RECORD* record, void* buffer);
int tqBackupRecordRead(const TQ_BACKUP_RECORD* record, void* buffer);
int tqBackupRecordWrite(void* buffer, const TQ_BACKUP_RECORD* record);
// record: two descriptors, primary then mirror.
int tqBackupRecordReadDup(const TQ_BACKUP_RECORD* record, void* buffer);
int tqBackupRecordReadGame(const TQ_BACKUP_RECORD* record, void* buffer);
int tqBackupRecordWriteDup(void* buffer, const TQ_BACKUP_RECORD* record);

// CRC-32 as the records store it: reflected 0xEDB88320, register starting
// at 0xFFFFFFFF, no final inversion.
uint32_t tqBackupCrc32(const void* bytes, uint32_t length);
