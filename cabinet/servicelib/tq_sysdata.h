// System-data records: the cabinet's own configuration shared by every game
// on the board, with their default contents. Each image starts with its CRC
// word; the defaults put the placeholder 0x5555AAAA there.
#pragma once
#include <cstdint>

#include "cabinet/servicelib/tq_backup.h"

enum {
  TQ_SYSDATA_STATIC_SIZE = 32,
  TQ_SYSDATA_NETWORK_TYPE_SIZE = 16,
  TQ_SYSDATA_NETWORK_SIZE = 32,
  TQ_SYSDATA_CREDIT_SIZE = 64,
  TQ_SYSDATA_BOOTID_SIZE = 48,
  TQ_SYSDATA_BACKUP_SIZE = 96,
};
// Field offsets.
enum {
  TQ_SYSDATA_STATIC_KIND = 14,         // u8 cabinet kind
  TQ_SYSDATA_STATIC_SERIAL = 15,       // 16 characters and a NUL
  TQ_SYSDATA_NETWORK_TYPE_VALUE = 12,  // u32
  TQ_SYSDATA_NETWORK_MODE = 8,         // u32
  TQ_SYSDATA_NETWORK_ADDRESS = 12,     // then netmask 16, gateway 20, dns 24, 28
  TQ_SYSDATA_CREDIT_CONFIG = 32,       // TQ_CREDIT_CONFIG (32 bytes)
  TQ_SYSDATA_BACKUP_RECORDS = 12,      // four 5-byte credit records
  TQ_SYSDATA_BACKUP_METERS = 32,       // sixteen u32 coin meters
};
enum : uint32_t { TQ_SYSDATA_CRC_PLACEHOLDER = 0x5555AAAA };

// Duplicated record descriptors (primary, mirror).
extern const TQ_BACKUP_RECORD TQ_SYSDATA_STATIC[2];
extern const TQ_BACKUP_RECORD TQ_SYSDATA_NETWORK_TYPE[2];
extern const TQ_BACKUP_RECORD TQ_SYSDATA_NETWORK_ETH0[2];
extern const TQ_BACKUP_RECORD TQ_SYSDATA_NETWORK_ETH1[2];
extern const TQ_BACKUP_RECORD TQ_SYSDATA_CREDIT[2];
extern const TQ_BACKUP_RECORD TQ_SYSDATA_BOOTID[2];
extern const TQ_BACKUP_RECORD TQ_SYSDATA_BACKUP[2];

extern const char TQ_SYSDATA_DEFAULT_SERIAL[17];

// Each clears the whole image and fills its defaults; null does nothing.
void tqSysDataDefaultStatic(void* image);
void tqSysDataDefaultNetworkType(void* image);
void tqSysDataDefaultNetwork(void* image);  // generic: mode 1, addresses 0
void tqSysDataDefaultEth0(void* image);
void tqSysDataDefaultEth1(void* image);
void tqSysDataDefaultCredit(void* image);
void tqSysDataDefaultBackup(void* image);
void tqSysDataDefaultBootId(void* image);
