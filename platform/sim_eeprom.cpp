/*
 * Emulates a serial EEPROM behind an i2c adapter. A client opens it, selects the part's address by
 * ioctl and then sends SMBus requests, which Smbus turns into reads and writes of a memory image
 * mapped on first use. A current-address pointer links the transfers: an address write sets it and
 * later reads advance it. The test controls change the same shared state, under the same lock, to
 * refuse transfers or end the process in the middle of a write.
 */
#include "platform/sim_eeprom.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "cabinet/servicelib/device_io.h"
#include "cabinet/servicelib/tq_lib.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "platform/sim_state.h"

namespace {
// Once the log is full, later writes are still carried out but leave no entry.
enum { kLogSize = 256 };
const unsigned long kDefaultFuncs = kI2cFuncSmbusReadByte | kI2cFuncSmbusWriteByteData |
                                    kI2cFuncSmbusWriteWordData | kI2cFuncSmbusReadI2cBlock |
                                    kI2cFuncSmbusWriteI2cBlock;
struct EepromState {
  bool present;
  // Reported by the functionality ioctl and nothing more; Smbus does not check requests against
  // it.
  unsigned long funcs;
  // Above 0 it counts down one refusal per transfer, below 0 it refuses for good, and 0
  // acknowledges.
  int nak;
  // Bytes that may still be stored before the process ends; -1 is off, while 0 ends it at the next
  // byte.
  long crash_after;
  int slave;
  // The current address. It outlives open and close, which reset just the selected slave.
  uint16_t pointer;
  int transfers;
  int log_count;
  SimEepromWriteEntry log[kLogSize];
};
// Recursive because SimEepromReset calls SimEepromReleaseFiles while it already holds the lock.
std::recursive_mutex g_lock;
EepromState g;
// Kept outside EepromState: SimEepromReset clears that first and still needs this pointer
// afterwards to unmap the image.
unsigned char* g_mem;

void Defaults() {
  memset(&g, 0, sizeof g);
  g.present = true;
  g.funcs = kDefaultFuncs;
  g.crash_after = -1;
  g.slave = -1;
}
struct Init {
  Init() { Defaults(); }
} g_init;

// Written the way the game's start-up reads it: the record's own layout
// and defaults, the factory's kind and serial, the CRC over the rest.
struct FactoryImage {
  unsigned char bytes[kSimEepromSize];
  FactoryImage() {
    memset(bytes, 0xFF, sizeof bytes);
    uint8_t record[TQ_SYSDATA_STATIC_SIZE];
    tqSysDataDefaultStatic(record);
    record[TQ_SYSDATA_STATIC_KIND] = kSimCabinetKind;
    memcpy(record + TQ_SYSDATA_STATIC_SERIAL, kSimMainBoardSerial, sizeof kSimMainBoardSerial);
    uint32_t table[256];
    tqLibCrc32Table(table);
    // The checksum covers everything after its own four bytes, so the kind and the serial must be
    // in the record before this step.
    uint32_t crc = tqLibCrc32Update(table, sizeof record - 4, record + 4, 0xFFFFFFFFu);
    memcpy(record, &crc, 4);
    for (int copy = 0; copy < 2; ++copy) memcpy(bytes + TQ_SYSDATA_STATIC[copy].StartAdr, record, sizeof record);
  }
};

// Maps the image on first use and again after a release. A failed mapping leaves null, and the
// next call tries again. Callers hold g_lock.
unsigned char* Mem() {
  if (!g_mem) g_mem = SimStateMap(kSimEepromFile, kSimEepromSize, SimEepromFactoryBytes);
  return g_mem;
}

void Log(uint16_t addr, int count, char kind) {
  if (g.log_count < kLogSize) g.log[g.log_count++] = {addr, static_cast<uint8_t>(count), kind};
}

void Store(uint16_t addr, uint8_t value) {
  unsigned char* mem = Mem();
  if (!mem) return;
  // The test comes before the store, so a budget of 2 lets two bytes through and ends the process
  // at the third, leaving a half-written page.
  if (g.crash_after == 0) _exit(77);
  mem[addr % kSimEepromSize] = value;
  if (g.crash_after > 0) g.crash_after--;
}

// One bus transfer; false when the part does not acknowledge.
bool Acked() {
  // Counted before the refusal is decided, so refused transfers show in the total as well.
  g.transfers++;
  if (g.nak < 0) return false;
  if (g.nak > 0) {
    g.nak--;
    return false;
  }
  // A part whose memory could not be mapped looks like one that does not answer, and the caller
  // gets EIO.
  return Mem() != nullptr;
}

// Returns 0, or -1 with errno set. A wrong slave address fails before Acked and is not counted; an
// unsupported size fails after it, and so counts as a transfer.
int Smbus(DevSmbusRequest* req) {
  if (!req || !req->data) {
    errno = EINVAL;
    return -1;
  }
  if (g.slave != kSimEepromAddress || !Acked()) {
    errno = EIO;
    return -1;
  }
  unsigned char* mem = Mem();
  DevSmbusData* d = req->data;
  // The command byte carries the high half of the address: command 0x01 with low byte 0x20 means
  // 0x0120. Addresses past the end wrap, so 0x2005 becomes 0x0005.
  uint16_t hi = static_cast<uint16_t>(req->command) << 8;
  if (req->read_write == kI2cSmbusRead) {
    switch (req->size) {
      case kI2cSizeByte:
        d->byte = mem[g.pointer % kSimEepromSize];
        g.pointer = static_cast<uint16_t>((g.pointer + 1) % kSimEepromSize);
        return 0;
      case kI2cSizeI2cBlock: {
        // Current address = command/next byte; the count comes in block[0].
        int n = d->block[0];
        // An SMBus block carries at most 32 data bytes, so a larger count from the caller is cut
        // to that.
        if (n > 32) n = 32;
        for (int i = 0; i < n; i++) {
          d->block[1 + i] = mem[g.pointer % kSimEepromSize];
          g.pointer = static_cast<uint16_t>((g.pointer + 1) % kSimEepromSize);
        }
        return 0;
      }
      default:
        errno = EINVAL;
        return -1;
    }
  }
  switch (req->size) {
    case kI2cSizeByteData:  // two address bytes: set the current address
      g.pointer = static_cast<uint16_t>((hi | d->byte) % kSimEepromSize);
      return 0;
    case kI2cSizeWordData: {  // address high, address low, data
      // The word's low byte is the rest of the address and its high byte the data: command 0x01
      // with word 0xAB20 stores 0xAB at 0x0120.
      uint16_t addr = static_cast<uint16_t>((hi | (d->word & 0xFF)) % kSimEepromSize);
      Log(addr, 1, 'b');
      Store(addr, static_cast<uint8_t>(d->word >> 8));
      SimStateSync(mem, addr, 1);
      g.pointer = static_cast<uint16_t>((addr + 1) % kSimEepromSize);
      return 0;
    }
    case kI2cSizeI2cBlock: {  // block[0] count, block[1] address low, data
      int count = d->block[0];
      // The count includes the low address byte, so 33 means 32 data bytes. A count of 1 stores
      // nothing and just moves the pointer.
      if (count < 1 || count > 33) {
        errno = EINVAL;
        return -1;
      }
      uint16_t addr = static_cast<uint16_t>((hi | d->block[1]) % kSimEepromSize);
      int n = count - 1;
      Log(addr, n, 'p');
      uint16_t page = static_cast<uint16_t>(addr & ~(kSimEepromPage - 1));
      uint16_t at = addr;
      for (int i = 0; i < n; i++) {
        Store(at, d->block[2 + i]);
        // Wraps within the 16-byte page: four bytes from 0x012E land at 0x012E, 0x012F, 0x0120 and
        // 0x0121, and the pointer ends at 0x0122.
        at = static_cast<uint16_t>(page + ((at + 1 - page) % kSimEepromPage));
      }
      // A wrapped write can touch both ends of the page, so the whole page is synced instead of a
      // range from addr.
      if (n > 0) SimStateSync(mem, page, kSimEepromPage);
      g.pointer = at;
      return 0;
    }
    default:
      errno = EINVAL;
      return -1;
  }
}
}  // namespace

const char kSimMainBoardSerial[17] = "SIMMB-0000000001";

// The image is built once, on the first call. Bytes asked for past the end read as 0xFF: at 8190
// with n 4 gives the last two bytes and two of 0xFF.
void SimEepromFactoryBytes(unsigned char* out, size_t at, size_t n) {
  static const FactoryImage factory;
  if (at > kSimEepromSize) at = kSimEepromSize;
  size_t have = n < kSimEepromSize - at ? n : kSimEepromSize - at;
  memcpy(out, factory.bytes + at, have);
  memset(out + have, 0xFF, n - have);
}

// Clears faults, log, pointer and slave and drops the mapping. It does not itself write to the
// stored bytes; the next access maps them again.
void SimEepromReset() {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  Defaults();
  SimEepromReleaseFiles();
}

void SimEepromReleaseFiles() {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  SimStateUnmap(g_mem, kSimEepromSize);
  g_mem = nullptr;
}

void SimEepromSetPresent(bool present) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  g.present = present;
}

void SimEepromSetFuncs(unsigned long funcs) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  g.funcs = funcs;
}

void SimEepromNak(int count) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  g.nak = count;
}

void SimEepromSetWriteCrashAfter(long bytes) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  g.crash_after = bytes;
}

// Returns the number of entries held, which may exceed max, so a null out can be used to ask for
// the count alone.
int SimEepromWriteLog(SimEepromWriteEntry* out, int max) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  int n = g.log_count < max ? g.log_count : max;
  if (out && n > 0) memcpy(out, g.log, n * sizeof *out);
  return g.log_count;
}

void SimEepromClearLog() {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  g.log_count = 0;
  g.transfers = 0;
}

int SimEepromTransfers() {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  return g.transfers;
}

bool SimEepromKept() {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  // Mem() comes first so that the mapping has been tried before its state is asked for.
  return SimStateKept(Mem());
}

void SimEepromKeepInMemory(const char* why) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  SimStateKeepInMemory(Mem(), why);
}

bool SimEepromPeek(uint32_t addr, void* out, size_t n) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  unsigned char* mem = Mem();
  // The address is checked first; otherwise the unsigned subtraction would wrap and let a bad
  // range through.
  if (!mem || addr > kSimEepromSize || n > kSimEepromSize - addr) return false;
  memcpy(out, mem + addr, n);
  return true;
}

// Writes the image directly: no log entry, no page wrap, no use of the crash budget and no
// SimStateSync. The current address stays where it was.
bool SimEepromPoke(uint32_t addr, const void* in, size_t n) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  unsigned char* mem = Mem();
  if (!mem || addr > kSimEepromSize || n > kSimEepromSize - addr) return false;
  memcpy(mem + addr, in, n);
  return true;
}

int SimEepromOpen() {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  if (!g.present) {
    errno = ENOENT;
    return -1;
  }
  // Every open starts without a slave, so transfers fail with EIO until the address has been
  // selected again.
  g.slave = -1;
  return 0;
}

void SimEepromClose() {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  g.slave = -1;
}

// What arg means depends on the request: a pointer for the functionality word and SMBus transfers,
// the address itself for the slave selection.
int SimEepromIoctl(unsigned long request, uintptr_t arg) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  switch (request) {
    case kI2cIoctlFuncs:
      if (!arg) {
        errno = EFAULT;
        return -1;
      }
      *reinterpret_cast<unsigned long*>(arg) = g.funcs;
      return 0;
    case kI2cIoctlSlave:
      // Any 7-bit address is accepted here; a wrong one shows up later, as EIO on the transfer.
      if (arg > 0x7F) {
        errno = EINVAL;
        return -1;
      }
      g.slave = static_cast<int>(arg);
      return 0;
    case kI2cIoctlSmbus:
      return Smbus(reinterpret_cast<DevSmbusRequest*>(arg));
    case kBlkIoctlFlushBuf:  // not a block device
      errno = ENOTTY;
      return -1;
    default:
      errno = ENOTTY;
      return -1;
  }
}
