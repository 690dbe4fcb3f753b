// Simulated chipset: the PCI configuration space of the LPC bridge (device
// 00:1f.0) with its two I/O bases, the GPIO registers behind them and the
// port 0x80 post code. The cabinet's TEST and SERVICE buttons (sim_inputs.h)
// read as active-low input bits 2 and 3 of GPIO base + 0x38; a press shows
// there until one read of that register has returned it.
#pragma once
#include <cstdint>

enum : uint16_t {
  kSimGpioBase = 0x0480,     // PCI config word 0x58 (bit 0 set there)
  kSimSecondBase = 0x0400,   // PCI config word 0x40 (bit 0 set there)
  kSimGpioLevels = 0x38,     // input level register, offset from the GPIO base
};

void SimGpioReset();
// false: the PCI configuration file does not open.
void SimGpioSetPciPresent(bool present);
// true: raising the I/O privilege fails.
void SimGpioSetIoplFails(bool fails);
// Register dword as last written (GPIO base or second base + offset).
uint32_t SimGpioRegister(uint16_t port);
// Writes seen on port 0x80.
int SimGpioPostWrites();
int SimGpioIoplLevel();

// Entry points of the device seam.
int SimGpioPciOpen();
int SimGpioPciRead(uint32_t offset, void* buf, uint32_t n);
int SimGpioIopl(int level);
uint32_t SimGpioInl(uint16_t port);
void SimGpioOutl(uint32_t value, uint16_t port);
void SimGpioOutb(uint8_t value, uint16_t port);
