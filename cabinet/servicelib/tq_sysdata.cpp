/*
 * Builds the default images of the system-data records and fixes where the two copies of each
 * record live. Every builder goes through Start, which clears the image and sets its first word,
 * and then fills in whatever fields it needs. Nothing here reads or writes storage or computes a
 * CRC. The caller must supply a buffer of at least the record's size, since only null is checked.
 */
#include "cabinet/servicelib/tq_sysdata.h"

#include <cstring>

namespace {

// memcpy lets p be unaligned; the bytes land in the machine's own order.
void Put32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

void Start(void* image, uint32_t size) {
  memset(image, 0, size);
  Put32(static_cast<uint8_t*>(image), TQ_SYSDATA_CRC_PLACEHOLDER);
}

// IPv4 address in network byte order.
void PutAddress(uint8_t* p, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  p[0] = a;
  p[1] = b;
  p[2] = c;
  p[3] = d;
}

// The two Ethernet defaults differ only in the last octet of the address; gateway and DNS stay
// zero from Start.
void Network(void* image, uint8_t last) {
  if (!image) return;
  Start(image, TQ_SYSDATA_NETWORK_SIZE);
  uint8_t* p = static_cast<uint8_t*>(image);
  Put32(p + TQ_SYSDATA_NETWORK_MODE, 1);
  PutAddress(p + 12, 10, 0, 0, last);
  PutAddress(p + 16, 255, 255, 255, 0);
}
}  // namespace

// Expands to the initialiser of a two-element array whose entries differ only in their address.
// The EEPROM mirrors lie 0x200 above their primaries, as with 0x0B0 and 0x2B0.
#define TQ_SYSDATA_PAIR(device, primary, mirror, size) \
  {{device, primary, size, 1, 0, {0}}, {device, mirror, size, 1, 0, {0}}}

const TQ_BACKUP_RECORD TQ_SYSDATA_STATIC[2] = TQ_SYSDATA_PAIR(&tqBackupDeviceTable[TQ_BACKUP_DEVICE_EEPROM], 0x000, 0x200, TQ_SYSDATA_STATIC_SIZE);
const TQ_BACKUP_RECORD TQ_SYSDATA_NETWORK_TYPE[2] =
    TQ_SYSDATA_PAIR(&tqBackupDeviceTable[TQ_BACKUP_DEVICE_EEPROM], 0x0A0, 0x2A0, TQ_SYSDATA_NETWORK_TYPE_SIZE);
const TQ_BACKUP_RECORD TQ_SYSDATA_NETWORK_ETH0[2] = TQ_SYSDATA_PAIR(&tqBackupDeviceTable[TQ_BACKUP_DEVICE_EEPROM], 0x0B0, 0x2B0, TQ_SYSDATA_NETWORK_SIZE);
const TQ_BACKUP_RECORD TQ_SYSDATA_NETWORK_ETH1[2] = TQ_SYSDATA_PAIR(&tqBackupDeviceTable[TQ_BACKUP_DEVICE_EEPROM], 0x0D0, 0x2D0, TQ_SYSDATA_NETWORK_SIZE);
const TQ_BACKUP_RECORD TQ_SYSDATA_CREDIT[2] = TQ_SYSDATA_PAIR(&tqBackupDeviceTable[TQ_BACKUP_DEVICE_EEPROM], 0x100, 0x300, TQ_SYSDATA_CREDIT_SIZE);
const TQ_BACKUP_RECORD TQ_SYSDATA_BOOTID[2] = TQ_SYSDATA_PAIR(&tqBackupDeviceTable[TQ_BACKUP_DEVICE_EEPROM], 0x140, 0x340, TQ_SYSDATA_BOOTID_SIZE);
// The copies are 128 bytes apart, so the 96-byte primary ends at 0x405F, clear of the mirror.
const TQ_BACKUP_RECORD TQ_SYSDATA_BACKUP[2] = TQ_SYSDATA_PAIR(&tqBackupDeviceTable[TQ_BACKUP_DEVICE_SRAM_256K], 0x4000,
                                                              0x4080, TQ_SYSDATA_BACKUP_SIZE);

const char TQ_SYSDATA_DEFAULT_SERIAL[17] = "0000000000000000";

void tqSysDataDefaultStatic(void* image) {
  if (!image) return;
  Start(image, TQ_SYSDATA_STATIC_SIZE);
  uint8_t* p = static_cast<uint8_t*>(image);
  p[TQ_SYSDATA_STATIC_KIND] = 0;
  // The 17 bytes include the NUL and end exactly at the record's end: 15 + 17 = 32.
  memcpy(p + TQ_SYSDATA_STATIC_SERIAL, TQ_SYSDATA_DEFAULT_SERIAL, 17);
}

void tqSysDataDefaultNetworkType(void* image) {
  if (!image) return;
  Start(image, TQ_SYSDATA_NETWORK_TYPE_SIZE);
}

void tqSysDataDefaultNetwork(void* image) {
  if (!image) return;
  Start(image, TQ_SYSDATA_NETWORK_SIZE);
  Put32(static_cast<uint8_t*>(image) + TQ_SYSDATA_NETWORK_MODE, 1);
}

void tqSysDataDefaultEth0(void* image) { Network(image, 1); }
void tqSysDataDefaultEth1(void* image) { Network(image, 2); }

void tqSysDataDefaultCredit(void* image) {
  if (!image) return;
  Start(image, TQ_SYSDATA_CREDIT_SIZE);
  static const uint8_t kConfig[20] = {99, 9, 4, 0, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // Only 20 of the 32 configuration bytes are given; the others stay zero from Start.
  memcpy(static_cast<uint8_t*>(image) + TQ_SYSDATA_CREDIT_CONFIG, kConfig, sizeof kConfig);
}

void tqSysDataDefaultBackup(void* image) {
  if (!image) return;
  Start(image, TQ_SYSDATA_BACKUP_SIZE);
  uint8_t* p = static_cast<uint8_t*>(image) + TQ_SYSDATA_BACKUP_RECORDS;
  // Sets the third byte of each 5-byte record, image offsets 14, 19, 24 and 29, all below the
  // meters at 32.
  for (int i = 0; i < 4; i++) p[i * 5 + 2] = 1;
}

void tqSysDataDefaultBootId(void* image) {
  if (!image) return;
  Start(image, TQ_SYSDATA_BOOTID_SIZE);
}
