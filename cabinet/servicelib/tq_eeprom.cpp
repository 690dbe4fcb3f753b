/*
 * Reads, writes and copies bytes of an I2C EEPROM with 16-bit addresses through the kernel's SMBus
 * ioctls. Init opens the bus, checks the adapter and binds the device address to the descriptor in
 * g_ee, which the transfers then share. A read sets the EEPROM's address counter once and then
 * fetches byte by byte, while a write goes out in page pieces or single bytes as page_write says.
 * Address setting and writes go through Retry, which also waits out a write still in progress.
 */
#include "cabinet/servicelib/tq_eeprom.h"

#include <fcntl.h>
#include <sys/time.h>

#include <cstdio>
#include <cstring>

#include "cabinet/servicelib/device_io.h"
#include "cabinet/servicelib/tq_misc.h"

namespace {
int LibDebugLevel = 0;
enum : long long { kRetryUsec = 10000 };

struct EepromState {
  uint32_t initialised;
  int fd;
  unsigned long funcs;
  uint32_t settle_us;
  uint32_t flush;
  uint32_t page_write;
};
EepromState g_ee = {0, -1, 0, 0, 1, 1};

// fd has to be -1 after the memset, because 0 would pass the fd >= 0 test in tqEepromExit and
// close a descriptor that is not ours.
void Defaults() {
  memset(&g_ee, 0, sizeof g_ee);
  g_ee.fd = -1;
  g_ee.flush = 1;
  g_ee.page_write = 1;
}

// The request carries no device address; the one set on the descriptor during init applies.
// Callers replace the -6 with their own code: -3, -4 or -5.
int Smbus(uint8_t rw, uint8_t command, uint32_t size, DevSmbusData* data) {
  DevSmbusRequest req;
  req.read_write = rw;
  req.command = command;
  req.size = size;
  req.data = data;
  return DevIoctl(g_ee.fd, kI2cIoctlSmbus, reinterpret_cast<uintptr_t>(&req)) < 0 ? -6 : 0;
}

// Retries a transfer at once until 10 ms have passed since the first try,
// then tries once more.
template <typename F>
int Retry(F transfer) {
  struct timeval first, now;
  tqMiscGetTimeOfDay(&first);
  for (;;) {
    if (transfer() == 0) return 0;
    tqMiscGetTimeOfDay(&now);
    if (tqMiscElapsedUsec(&first, &now) >= kRetryUsec) break;
  }
  // Runs after the time is up, so a failing transfer gets at least two tries even if the first one
  // took the whole 10 ms.
  return transfer();
}

// An M24Cxx does not acknowledge while it programs its cells. With settle_us at its default 0,
// nothing sleeps here and the next transfer's Retry absorbs that time.
void Settle() {
  if (g_ee.settle_us) DevUsleep(g_ee.settle_us);
}

// Sends the two address bytes without data, which only moves the EEPROM's counter. The high byte
// travels as the SMBus command: 0x1234 goes out as command 0x12, data 0x34.
int tqEepromM24CxxSetCurrentAddress(uint32_t a) {
  DevSmbusData d;
  int r = Retry([&] {
    memset(&d, 0, sizeof d);
    d.byte = static_cast<uint8_t>(a & 0xFF);
    return Smbus(kI2cSmbusWrite, static_cast<uint8_t>(a >> 8), kI2cSizeByteData, &d);
  });
  if (r != 0) {
    if (LibDebugLevel > 0) fprintf(stderr, "tqEepromM24CxxSetCurrentAddress: error. (adr=%04X)\n", a);
    return -3;
  }
  return 0;
}

// Tried once only, since the position lies in the EEPROM's own counter, which advances with each
// byte read; a blind repeat could return a different byte.
int tqEepromM24CxxReadCurrentAddress(uint8_t* out) {
  DevSmbusData d;
  memset(&d, 0, sizeof d);
  if (Smbus(kI2cSmbusRead, 0, kI2cSizeByte, &d) != 0) {
    if (LibDebugLevel > 0) fprintf(stderr, "tqEepromM24CxxReadCurrentAddress: read error 2. (adr=?\?\?)\n");
    return -4;
  }
  *out = d.byte;
  return 0;
}

int tqEepromM24CxxWriteByte(uint32_t a, uint8_t value) {
  DevSmbusData d;
  int r = Retry([&] {
    memset(&d, 0, sizeof d);
    // SMBus sends the low byte of a word first, so the low address byte must sit there. Writing
    // 0xAB to 0x0123 gives command 0x01 and word 0xAB23, on the wire 01 23 AB.
    d.word = static_cast<uint16_t>(value << 8 | (a & 0xFF));
    return Smbus(kI2cSmbusWrite, static_cast<uint8_t>(a >> 8), kI2cSizeWordData, &d);
  });
  if (r != 0) {
    if (LibDebugLevel > 0) fprintf(stderr, "tqEepromM24CxxWriteByte: write error. (adr=%04X)\n", a);
    return -5;
  }
  Settle();
  return 0;
}

int tqEepromM24CxxWriteBytes(uint32_t a, const uint8_t* p, uint32_t n) {
  for (uint32_t i = 0; i < n; i++) {
    int r = tqEepromM24CxxWriteByte(a + i, p[i]);
    if (r < 0) {
      if (LibDebugLevel > 0) fprintf(stderr, "tqEepromM24CxxWriteBytes: write error. (adr=%04X)\n", a + i);
      return r;
    }
  }
  return 0;
}

// The n bytes must stay inside one EEPROM page, because the chip wraps to the start of the page
// instead of moving to the next.
int tqEepromM24CxxWritePage(uint32_t a, const uint8_t* p, uint32_t n) {
  DevSmbusData d;
  int r = Retry([&] {
    memset(&d, 0, sizeof d);
    // The count includes the low address byte, which travels as the first byte of the block.
    d.block[0] = static_cast<uint8_t>(n + 1);
    d.block[1] = static_cast<uint8_t>(a & 0xFF);
    memcpy(d.block + 2, p, n);
    return Smbus(kI2cSmbusWrite, static_cast<uint8_t>(a >> 8), kI2cSizeI2cBlock, &d);
  });
  if (r != 0) {
    if (LibDebugLevel > 0) fprintf(stderr, "tqEepromM24CxxWritePage: write error. (adr=%04X)\n", a);
    return -5;
  }
  Settle();
  return 0;
}

int tqEepromM24CxxWritePages(uint32_t a, const uint8_t* p, uint32_t n) {
  while (n > 0) {
    // The first piece ends at a page boundary at the latest, so later ones start on one. Starting
    // 5 bytes before a boundary, 12 bytes go as 5 and then 7, given a page of at least 7.
    uint32_t room = TQ_EEPROM_PAGE - (a % TQ_EEPROM_PAGE);
    uint32_t piece = n < room ? n : room;
    int r = tqEepromM24CxxWritePage(a, p, piece);
    if (r < 0) {
      if (LibDebugLevel > 0) fprintf(stderr, "tqEepromM24CxxWritePages: write error. (adr=%04X)\n", a);
      return r;
    }
    a += piece;
    p += piece;
    n -= piece;
  }
  return 0;
}
}  // namespace

int tqEepromInit() {
  Defaults();
  int fd = DevOpen(kDevPathI2c, O_RDWR);
  if (fd < 0) {  // descriptor 0 is a valid one
    if (LibDebugLevel > 0) fprintf(stderr, "tqEepromInit: open failed.\n");
    return -1;
  }
  unsigned long funcs = 0;
  if (DevIoctl(fd, kI2cIoctlFuncs, reinterpret_cast<uintptr_t>(&funcs)) < 0) {
    if (LibDebugLevel > 0) fprintf(stderr, "tqEepromInit: ioctl(func) failed.\n");
    DevClose(fd);
    return -2;
  }
  // One function for each transfer kind used here: byte read, address setting, single-byte write
  // and page write.
  const unsigned long needed = kI2cFuncSmbusReadByte | kI2cFuncSmbusWriteByteData |
                               kI2cFuncSmbusWriteWordData | kI2cFuncSmbusWriteI2cBlock;
  if ((funcs & needed) != needed) {
    DevClose(fd);
    return -2;
  }
  if (DevIoctl(fd, kI2cIoctlSlave, TQ_EEPROM_I2C_ADDRESS) < 0) {
    if (LibDebugLevel > 0) fprintf(stderr, "tqEepromInit: ioctl(port) failed.\n");
    DevClose(fd);
    return -2;
  }
  // State is filled in only after every check has passed; a failed init leaves fd at -1.
  g_ee.fd = fd;
  g_ee.funcs = funcs;
  g_ee.initialised = 1;
  g_ee.page_write = (funcs & kI2cFuncSmbusReadI2cBlock) ? 1 : 0;
  return 0;
}

int tqEepromExit() {
  if (g_ee.fd >= 0) DevClose(g_ee.fd);
  Defaults();
  return 0;
}

int tqEepromRead(uint32_t address, void* buffer, uint32_t length) {
  if (!buffer) {
    if (LibDebugLevel > 0) fprintf(stderr, "tqEepromRead: argument error.\n");
    return -1;
  }
  // Leaves before the seek, so an empty read succeeds without touching the bus.
  if (length == 0) return 0;
  int r = tqEepromM24CxxSetCurrentAddress(address & 0xFFFF);
  if (r < 0) {
    if (LibDebugLevel > 0) fprintf(stderr, "tqEepromRead: seek error. (adr=%04X)\n", address);
    return r;
  }
  uint8_t* out = static_cast<uint8_t*>(buffer);
  for (uint32_t i = 0; i < length; i++) {
    if (g_ee.flush) DevIoctl(g_ee.fd, kBlkIoctlFlushBuf, 0);
    r = tqEepromM24CxxReadCurrentAddress(out + i);
    if (r < 0) {
      if (LibDebugLevel > 0) fprintf(stderr, "tqEepromRead: read error. (adr=%04X)\n", address + i);
      return r;
    }
  }
  return 0;
}

// A zero length succeeds without a transfer. After an error, the pieces already written stay in
// the EEPROM.
int tqEepromWrite(const void* buffer, uint32_t address, uint32_t length) {
  if (!buffer) {
    if (LibDebugLevel > 0) fprintf(stderr, "tqEepromWrite: argument error.\n");
    return -1;
  }
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  int r = g_ee.page_write ? tqEepromM24CxxWritePages(address, p, length) : tqEepromM24CxxWriteBytes(address, p, length);
  return r < 0 ? r : 0;
}

// Goes through a 256-byte buffer, so 600 bytes move as 256, 256 and 88. An error stops the copy
// with the earlier steps already written.
int tqEepromCopy(uint32_t source, uint32_t destination, uint32_t length) {
  uint8_t step[256];
  while (length > 0) {
    uint32_t n = length < sizeof step ? length : sizeof step;
    int r = tqEepromRead(source, step, n);
    if (r < 0) return r;
    r = tqEepromWrite(step, destination, n);
    if (r < 0) return r;
    source += n;
    destination += n;
    length -= n;
  }
  return 0;
}

// Call this after tqEepromInit, since init and exit both put these settings back to their
// defaults.
int tqEepromSetWorkaround(const char* keyword, int value) {
  if (keyword && strcmp(keyword, "i2csleep") == 0) g_ee.settle_us = static_cast<uint32_t>(value);
  else if (keyword && strcmp(keyword, "enableflush") == 0) g_ee.flush = value != 0;
  else if (keyword && strcmp(keyword, "enablepagewrite") == 0) g_ee.page_write = value != 0;
  else {
    fprintf(stderr, "tqEepromSetWorkaround: Invalid workaround keyword, %s.\n", keyword ? keyword : "(null)");
    return -1;
  }
  return 0;
}

bool tqEepromPageWriteEnabled() { return g_ee.page_write != 0; }
