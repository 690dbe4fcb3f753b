/*
 * Sends each device call either to the simulated board devices or to the operating system, by one
 * atomic backend choice that is read anew on every call. A simulated descriptor is an index into a
 * small table whose entry says which sim device answers; a real one is the kernel's own. A
 * descriptor therefore means something only to the backend that opened it, so the backend has to
 * be chosen before the first open. On the real side the base-board descriptor is remembered at
 * open so that its SRAM requests can be repacked for the driver.
 */
#include "cabinet/servicelib/device_io.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define DEV_HAVE_PORT_IO 1
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/sim_baseboard.h"
#include "platform/sim_eeprom.h"
#include "platform/sim_gpio.h"

const char kDevPathBaseBoard[] = "/dev/qbb";
const char kDevPathI2c[] = "/dev/i2c/0";
const char kDevPathPciLpc[] = "/proc/bus/pci/00/1f.0";

namespace {
std::atomic<int> g_backend{kDevIoSimulated};
std::atomic<bool> g_skip_sleeps{false};

// ---- simulated backend: a small descriptor table over the sim devices.
enum SimKind { kSimNone = 0, kSimLink, kSimI2c, kSimPci };
struct SimFd {
  int kind;
  uint32_t offset;  // PCI configuration file position
};
enum { kSimFds = 16 };
std::mutex g_sim_lock;
SimFd g_sim_fds[kSimFds];

// Takes no lock itself: its callers hold g_sim_lock. A free entry gives null just like an index
// out of range, so a closed descriptor is refused until it is handed out again.
SimFd* SimLookup(int fd) {
  if (fd < 0 || fd >= kSimFds || g_sim_fds[fd].kind == kSimNone) return nullptr;
  return &g_sim_fds[fd];
}

int SimOpen(const char* path, int flags) {
  (void)flags;
  if (!path) {
    errno = EFAULT;
    return -1;
  }
  int kind = kSimNone;
  if (strcmp(path, kDevPathBaseBoard) == 0) kind = kSimLink;
  else if (strcmp(path, kDevPathI2c) == 0) kind = kSimI2c;
  else if (strcmp(path, kDevPathPciLpc) == 0) kind = kSimPci;
  if (kind == kSimNone) {
    errno = ENOENT;
    return -1;
  }
  std::lock_guard<std::mutex> hold(g_sim_lock);
  // The lowest free index is taken, as open does with descriptors.
  int fd = 0;
  while (fd < kSimFds && g_sim_fds[fd].kind != kSimNone) fd++;
  if (fd == kSimFds) {
    errno = EMFILE;
    return -1;
  }
  // The entry is filled only after the sim device has opened, so a failed open leaves its place in
  // the table free.
  int r = kind == kSimLink ? SimBaseboardOpen() : kind == kSimI2c ? SimEepromOpen() : SimGpioPciOpen();
  if (r < 0) {
    errno = ENOENT;
    return -1;
  }
  g_sim_fds[fd] = {kind, 0};
  return fd;
}

int SimClose(int fd) {
  std::lock_guard<std::mutex> hold(g_sim_lock);
  SimFd* f = SimLookup(fd);
  if (!f) {
    errno = EBADF;
    return -1;
  }
  // The PCI file has nothing to close in the simulation; only its table entry is released.
  if (f->kind == kSimLink) SimBaseboardClose();
  else if (f->kind == kSimI2c) SimEepromClose();
  f->kind = kSimNone;
  return 0;
}

// Besides the kind, hands out a pointer into the table entry, so that SimRead can advance the file
// position in place. For a bad descriptor the result is kSimNone and *offset is left alone.
int SimKindOf(int fd, uint32_t** offset) {
  std::lock_guard<std::mutex> hold(g_sim_lock);
  SimFd* f = SimLookup(fd);
  if (!f) return kSimNone;
  if (offset) *offset = &f->offset;
  return f->kind;
}

ssize_t SimRead(int fd, void* buf, size_t n) {
  uint32_t* offset = nullptr;
  switch (SimKindOf(fd, &offset)) {
    case kSimLink:
      return SimBaseboardRead(buf, n);
    case kSimPci: {
      // One read asks for at most 256 bytes, the size of conventional PCI configuration space. The
      // position then advances by what came back: after a read that returned 64 bytes the next one
      // starts at offset 64.
      int got = SimGpioPciRead(*offset, buf, n > 256 ? 256 : static_cast<uint32_t>(n));
      *offset += static_cast<uint32_t>(got);
      return got;
    }
    case kSimI2c:
      errno = EINVAL;
      return -1;
    default:
      errno = EBADF;
      return -1;
  }
}

ssize_t SimWrite(int fd, const void* buf, size_t n) {
  switch (SimKindOf(fd, nullptr)) {
    case kSimLink:
      return SimBaseboardWrite(buf, n);
    case kSimNone:
      errno = EBADF;
      return -1;
    default:
      errno = EINVAL;
      return -1;
  }
}

int SimIoctl(int fd, unsigned long request, uintptr_t arg) {
  switch (SimKindOf(fd, nullptr)) {
    case kSimLink:
      return SimBaseboardIoctl(request, arg);
    case kSimI2c:
      return SimEepromIoctl(request, arg);
    case kSimNone:
      errno = EBADF;
      return -1;
    default:
      // Only the PCI file gets here; ENOTTY is the usual errno for a request a device does not
      // support.
      errno = ENOTTY;
      return -1;
  }
}

// ---- real backend.
int g_real_link_fd = -1;  // the link device gets its SRAM requests repacked

int RealIoctl(int fd, unsigned long request, uintptr_t arg) {
  if (fd == g_real_link_fd && (request == kBcIoctlSramWrite || request == kBcIoctlSramRead)) {
    const DevSramRequest* r = reinterpret_cast<const DevSramRequest*>(arg);
    // Checked before the casts below, which would drop the upper half of a larger pointer and pass
    // the driver a different address.
    if (!r || r->host_addr > 0xFFFFFFFFu) {
      errno = EFAULT;
      return -1;
    }
    uint32_t words[3];
    // The destination comes first in both layouts: the SRAM address for a write, the host address
    // for a read.
    if (request == kBcIoctlSramWrite) {
      words[0] = r->sram_addr;
      words[1] = static_cast<uint32_t>(r->host_addr);
    } else {
      words[0] = static_cast<uint32_t>(r->host_addr);
      words[1] = r->sram_addr;
    }
    words[2] = r->length;
    return ioctl(fd, request, words);
  }
  return ioctl(fd, request, reinterpret_cast<void*>(arg));
}
}  // namespace

void DevIoSetBackend(DevIoBackendKind kind) { g_backend = kind; }
DevIoBackendKind DevIoBackend() { return static_cast<DevIoBackendKind>(g_backend.load()); }

static bool Real() { return g_backend.load() == kDevIoReal; }

int DevOpen(const char* path, int flags) {
  if (!Real()) return SimOpen(path, flags);
  int fd = open(path, flags);
  if (fd >= 0 && strcmp(path, kDevPathBaseBoard) == 0) g_real_link_fd = fd;
  return fd;
}

int DevClose(int fd) {
  if (!Real()) return SimClose(fd);
  // Forgotten before the close: the kernel may give the same number to the next file opened, whose
  // requests must not be taken for the link's.
  if (fd == g_real_link_fd) g_real_link_fd = -1;
  return close(fd);
}

ssize_t DevRead(int fd, void* buf, size_t n) { return Real() ? read(fd, buf, n) : SimRead(fd, buf, n); }

ssize_t DevWrite(int fd, const void* buf, size_t n) { return Real() ? write(fd, buf, n) : SimWrite(fd, buf, n); }

int DevIoctl(int fd, unsigned long request, uintptr_t arg) {
  return Real() ? RealIoctl(fd, request, arg) : SimIoctl(fd, request, arg);
}

int DevSelectReadable(int fd, long timeout_us) {
  if (!Real()) {
    if (SimKindOf(fd, nullptr) != kSimLink) {
      errno = EBADF;
      return -1;
    }
    return SimBaseboardReadable(timeout_us);
  }
  // FD_SET on a descriptor outside this range would write past the end of the set.
  if (fd < 0 || fd >= FD_SETSIZE) {
    errno = EBADF;
    return -1;
  }
  fd_set set;
  FD_ZERO(&set);
  FD_SET(fd, &set);
  struct timeval tv;
  // select wants whole seconds and the remainder apart: 1500000 becomes 1 s and 500000 us.
  tv.tv_sec = timeout_us / 1000000;
  tv.tv_usec = timeout_us % 1000000;
  return select(fd + 1, &set, nullptr, nullptr, &tv);
}

int DevIopl(int level) {
  if (!Real()) return SimGpioIopl(level);
#ifdef DEV_HAVE_PORT_IO
  return iopl(level);
#else
  (void)level;
  errno = ENOSYS;
  return -1;
#endif
}

uint32_t DevInl(uint16_t port) {
  if (!Real()) return SimGpioInl(port);
#ifdef DEV_HAVE_PORT_IO
  return inl(port);
#else
  (void)port;
  // Without port access a read gives all ones, as a PC bus does when no device answers.
  return 0xFFFFFFFF;
#endif
}

void DevOutl(uint32_t value, uint16_t port) {
  if (!Real()) return SimGpioOutl(value, port);
#ifdef DEV_HAVE_PORT_IO
  outl(value, port);
#else
  (void)value;
  (void)port;
#endif
}

void DevOutb(uint8_t value, uint16_t port) {
  if (!Real()) return SimGpioOutb(value, port);
#ifdef DEV_HAVE_PORT_IO
  outb(value, port);
#else
  (void)value;
  (void)port;
#endif
}

void DevUsleep(unsigned usec) {
  if (!Real() && g_skip_sleeps.load()) return;
  usleep(usec);
}

void DevIoSkipSleeps(bool skip) { g_skip_sleeps = skip; }

bool DevStoreKept(DevStore store) {
  if (Real()) return true;
  return store == kDevStoreSram ? SimSramKept() : SimEepromKept();
}

void DevStoreKeepInMemory(DevStore store, const char* why) {
  if (Real()) return;
  if (store == kDevStoreSram) SimSramKeepInMemory(why);
  else SimEepromKeepInMemory(why);
}

void DevPaceBusyWait(unsigned usec) {
  if (!Real()) return;
  // The steady clock keeps the wait's length right when the system time is changed meanwhile.
  const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(usec);
  while (std::chrono::steady_clock::now() < end) {
  }
}
