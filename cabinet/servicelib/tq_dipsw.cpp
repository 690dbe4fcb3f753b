/*
 * Turns eight active-low chipset inputs into one switch byte. Init saves three registers and sets
 * the claimed bits in them, read samples a separate register at offset 0x38, and exit restores the
 * claimed bits. Exit and read return -1 until init has succeeded.
 */
#include "cabinet/servicelib/tq_dipsw.h"

#include <cstring>

#include "cabinet/servicelib/device_io.h"
#include "cabinet/servicelib/tq_lib.h"

namespace {
enum : uint16_t { kPostPort = 0x80 };

struct DipswState {
  uint32_t initialised;
  uint32_t saved[3];
};
DipswState g_dipsw;

struct ClaimedRegister {
  bool second;  // at the second I/O base
  uint16_t offset;
  uint32_t mask;
};
// Mask 0xF9C is bits 2, 3, 4 and 7 to 11, the same set as kInputBits, so the two must change
// together.
const ClaimedRegister kRegisters[3] = {
    {false, 0x00, 0x180000},
    {false, 0x30, 0xF9C},
    {true, 0x34, 0xF9C},
};
// Input bit of the switch dword for each bit of the switch byte.
const int kInputBits[8] = {2, 3, 4, 7, 8, 9, 10, 11};

uint16_t Port(const ClaimedRegister& r) {
  return static_cast<uint16_t>((r.second ? tqLibSecondBase() : tqLibGpioBase()) + r.offset);
}

uint32_t In(uint16_t port) {
  uint32_t v = DevInl(port);
  DevOutb(static_cast<uint8_t>(v), kPostPort);
  return v;
}

void Out(uint32_t v, uint16_t port) {
  DevOutl(v, port);
  DevOutb(static_cast<uint8_t>(v), kPostPort);
}
}  // namespace

int tqDipswInit() {
  memset(&g_dipsw, 0, sizeof g_dipsw);
  if (!tqLibChipsetReady()) return -1;
  for (int i = 0; i < 3; i++) {
    uint16_t port = Port(kRegisters[i]);
    uint32_t v = In(port);
    g_dipsw.saved[i] = v;
    Out(v | kRegisters[i].mask, port);
  }
  g_dipsw.initialised = 1;
  return 0;
}

int tqDipswExit() {
  if (!g_dipsw.initialised) return -1;
  for (int i = 0; i < 3; i++) {
    uint16_t port = Port(kRegisters[i]);
    uint32_t v = In(port);
    uint32_t mask = kRegisters[i].mask;
    // Bits outside the mask keep their present value, not the one seen at init.
    Out((v & ~mask) | (g_dipsw.saved[i] & mask), port);
  }
  memset(&g_dipsw, 0, sizeof g_dipsw);
  return 0;
}

int tqDipswRead(uint8_t* out) {
  if (!out) return -2;
  if (!g_dipsw.initialised) return -1;
  uint32_t v = In(static_cast<uint16_t>(tqLibGpioBase() + 0x38));
  uint8_t b = 0;
  // With only input bit 2 low among the mapped bits, b becomes 0x01.
  for (int i = 0; i < 8; i++)
    if (!(v & (1u << kInputBits[i]))) b |= static_cast<uint8_t>(1u << i);
  *out = b;
  return 0;
}
