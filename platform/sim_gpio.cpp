/*
 * Answers the PCI configuration reads and port accesses that reach the simulated chipset. A client
 * finds the two I/O bases in the configuration bytes, raises its privilege and then reads and
 * writes 32-bit registers, which are held in two small arrays. The level register is special: its
 * button bits are made afresh from the simulated inputs at each read. One mutex guards the
 * registers and the test settings.
 */
#include "platform/sim_gpio.h"

#include <cstring>
#include <mutex>

#include "platform/sim_inputs.h"

namespace {
// Registers: index by offset / 4 within a 64-byte window per base.
struct GpioState {
  bool pci_present;
  bool iopl_fails;
  int iopl_level;
  int post_writes;
  uint32_t gpio[16];
  uint32_t second[16];
};
std::mutex g_lock;
GpioState g = {true, false, 0, 0, {}, {}};

void Defaults() {
  memset(&g, 0, sizeof g);
  g.pci_present = true;
  // Input lines idle high; the cabinet's board leaves these patterns.
  g.gpio[0x00 / 4] = 0x1A003180;
  g.gpio[0x30 / 4] = 0x00000000;
  g.gpio[kSimGpioLevels / 4] = 0x00000FFC;
  g.second[0x34 / 4] = 0x00000000;
}

// Maps a port to its register, or null outside both windows or off a 4-byte boundary. Port 0x04B8
// is (0x04B8 - 0x0480) / 4 = index 14. The caller holds g_lock.
uint32_t* Reg(uint16_t port) {
  if (port >= kSimGpioBase && port < kSimGpioBase + 64 && (port & 3) == 0)
    return &g.gpio[(port - kSimGpioBase) / 4];
  if (port >= kSimSecondBase && port < kSimSecondBase + 64 && (port & 3) == 0)
    return &g.second[(port - kSimSecondBase) / 4];
  return nullptr;
}
struct Init {
  Init() { Defaults(); }
} g_init;
}  // namespace

void SimGpioReset() {
  std::lock_guard<std::mutex> hold(g_lock);
  Defaults();
}

void SimGpioSetPciPresent(bool present) {
  std::lock_guard<std::mutex> hold(g_lock);
  g.pci_present = present;
}

void SimGpioSetIoplFails(bool fails) {
  std::lock_guard<std::mutex> hold(g_lock);
  g.iopl_fails = fails;
}

uint32_t SimGpioRegister(uint16_t port) {
  std::lock_guard<std::mutex> hold(g_lock);
  uint32_t* r = Reg(port);
  // An unmapped port reads as all ones, here and in SimGpioInl.
  return r ? *r : 0xFFFFFFFF;
}

int SimGpioPostWrites() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g.post_writes;
}

int SimGpioIoplLevel() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g.iopl_level;
}

int SimGpioPciOpen() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g.pci_present ? 0 : -1;
}

int SimGpioPciRead(uint32_t offset, void* buf, uint32_t n) {
  uint8_t config[256];
  memset(config, 0, sizeof config);
  config[0] = 0x86;  // vendor
  config[1] = 0x80;
  config[2] = 0xC0;  // device
  config[3] = 0x24;
  // Bit 0 marks an I/O-space base, so the words read 0x0481 and 0x0401 and the reader has to mask
  // that bit off.
  uint16_t gpio = kSimGpioBase | 1, second = kSimSecondBase | 1;
  memcpy(config + 0x58, &gpio, 2);
  memcpy(config + 0x40, &second, 2);
  if (offset >= sizeof config) return 0;
  // Reads stop at byte 256 like a file's end: offset 0xFE with n 4 returns 2, and an offset of 256
  // or more returns 0.
  if (n > sizeof config - offset) n = sizeof config - offset;
  memcpy(buf, config + offset, n);
  return static_cast<int>(n);
}

int SimGpioIopl(int level) {
  std::lock_guard<std::mutex> hold(g_lock);
  // A refused call leaves the earlier level in place.
  if (g.iopl_fails || level < 0 || level > 3) return -1;
  g.iopl_level = level;
  return 0;
}

uint32_t SimGpioInl(uint16_t port) {
  // The inputs are read before g_lock is taken, so the two modules' locks are not held together.
  bool levels = port == kSimGpioBase + kSimGpioLevels;
  // Only the level register reports the buttons, and so takes their presses.
  SimInputState in = levels ? SimInputRead(kSimReadGpio) : SimInputState{};
  std::lock_guard<std::mutex> hold(g_lock);
  uint32_t* r = Reg(port);
  if (!r) return 0xFFFFFFFF;
  uint32_t v = *r;
  if (levels) {
    // Buttons pull their lines low.
    v |= 0x0F9C;
    // The lines were just forced high whatever was last written, so a held button alone clears its
    // bit: 0x0FFC reads as 0x0FF8 while TEST is down.
    if (in.test) v &= ~0x4u;
    if (in.service) v &= ~0x8u;
  }
  return v;
}

void SimGpioOutl(uint32_t value, uint16_t port) {
  std::lock_guard<std::mutex> hold(g_lock);
  uint32_t* r = Reg(port);
  // Writes outside the two windows are dropped.
  if (r) *r = value;
}

void SimGpioOutb(uint8_t value, uint16_t port) {
  (void)value;
  std::lock_guard<std::mutex> hold(g_lock);
  if (port == 0x80) g.post_writes++;
}
