// Device seam of the service libraries: every device operation the cabinet
// libraries make goes through these calls. Two backends answer them:
//  - simulated (the default): the board devices of platform/sim_*.h; nothing
//    touches a real port or device node;
//  - real: plain libc on the cabinet's own devices.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

enum DevIoBackendKind { kDevIoSimulated = 0, kDevIoReal = 1 };

void DevIoSetBackend(DevIoBackendKind kind);
DevIoBackendKind DevIoBackend();

// Device paths the libraries open.
extern const char kDevPathBaseBoard[];   // "/dev/qbb"
extern const char kDevPathI2c[];         // "/dev/i2c/0"
extern const char kDevPathPciLpc[];      // "/proc/bus/pci/00/1f.0"

// File-like operations; results and errno as the libc calls.
int DevOpen(const char* path, int flags);
int DevClose(int fd);
ssize_t DevRead(int fd, void* buf, size_t n);
ssize_t DevWrite(int fd, const void* buf, size_t n);
// arg is the request's argument: a pointer cast to an integer, or a value.
int DevIoctl(int fd, unsigned long request, uintptr_t arg);
// >0 when fd becomes readable within timeout_us, 0 on time-out, <0 on error.
int DevSelectReadable(int fd, long timeout_us);

// Port I/O privilege and x86 port access.
int DevIopl(int level);
uint32_t DevInl(uint16_t port);
void DevOutl(uint32_t value, uint16_t port);
void DevOutb(uint8_t value, uint16_t port);

// Sleep of the libraries' fixed waits (the JVS bus reset). The simulated
// backend can skip them so tests run fast.
void DevUsleep(unsigned usec);
void DevIoSkipSleeps(bool skip);
// Busy wait that paces requests to the board (after each SRAM chunk). The
// simulated board has finished a request when its ioctl returns: there it
// returns at once and leaves the game thread its time.
void DevPaceBusyWait(unsigned usec);

// Battery-backed storage: the base board's SRAM and the serial EEPROM keep
// what is stored past a power-off. A simulated one whose backing file
// cannot be mapped keeps it for the run only (sim_state.h).
enum DevStore { kDevStoreSram = 0, kDevStoreEeprom = 1 };
// false while what the device stores lasts for this run only; always true
// on the real backend.
bool DevStoreKept(DevStore store);
// For the rest of the run what the device stores lasts for the run only,
// and what it kept so far stays as it is, with a line giving why. Nothing
// on the real backend.
void DevStoreKeepInMemory(DevStore store, const char* why);

// ---- Base-board link device requests ------------------------------------
enum : unsigned long {
  kBcIoctlVersion = 0x8004BC02,   // 4 bytes out
  kBcIoctlSend = 0xC020BC06,      // command block in, word 0 out
  kBcIoctlPoll = 0xC020BC07,      // ack block in (word 0 = id), block out
  kBcIoctlBufAlloc = 0xBC0A,      // u32 in size, u32 out address
  kBcIoctlBufFree = 0xBC0B,       // u32 in address, u32 out result
  kBcIoctlSetup = 0x300,          // by value 0
  kBcIoctlSeek = 0x400,           // buffer address by value
  kBcIoctlSramWrite = 0x600,      // DevSramRequest
  kBcIoctlSramRead = 0x601,       // DevSramRequest
  kBcIoctlOldSend = 0x100,        // command block in
  kBcIoctlOldStatus = 0x101,      // i32 out, negative = busy
  kBcIoctlOldTakeAck = 0x201,     // 32 bytes out
};

// SRAM transfer request. The board's driver takes three 32-bit words
// {SRAM address, host address, length} (write) or {host address, SRAM
// address, length} (read); the host address is widened here so a 64-bit
// pointer fits. The real backend packs it back and refuses pointers above
// 4 GB.
struct DevSramRequest {
  uint32_t sram_addr;
  uint32_t length;
  uint64_t host_addr;
};

// ---- i2c (SMBus) requests ---------------------------------------------
enum : unsigned long {
  kI2cIoctlSlave = 0x0703,
  kI2cIoctlFuncs = 0x0705,
  kI2cIoctlSmbus = 0x0720,
  kBlkIoctlFlushBuf = 0x1261,
};
enum : uint8_t { kI2cSmbusWrite = 0, kI2cSmbusRead = 1 };
enum : uint32_t {
  kI2cSizeByte = 1,
  kI2cSizeByteData = 2,
  kI2cSizeWordData = 3,
  kI2cSizeI2cBlock = 6,   // block[0] holds the count
};
enum : unsigned long {
  kI2cFuncSmbusReadByte = 0x00020000,
  kI2cFuncSmbusWriteByteData = 0x00100000,
  kI2cFuncSmbusWriteWordData = 0x00400000,
  kI2cFuncSmbusReadI2cBlock = 0x04000000,
  kI2cFuncSmbusWriteI2cBlock = 0x08000000,
};
union DevSmbusData {
  uint8_t byte;
  uint16_t word;
  uint8_t block[34];
};
struct DevSmbusRequest {
  uint8_t read_write;
  uint8_t command;
  uint32_t size;
  DevSmbusData* data;
};
