/*
 * Raises the I/O privilege, reads two I/O bases from the chipset's PCI configuration and opens the
 * base-board link, then answers queries from one shared state block. tqLibInit has to run first:
 * it clears the state, and each optional step sets its own ready flag only when it succeeds. The
 * CRC helpers do not use that state; they work on a table the caller owns and fills beforehand.
 */
#include "cabinet/servicelib/tq_lib.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "cabinet/servicelib/bc_link.h"
#include "cabinet/servicelib/device_io.h"

namespace {
int LibDebugLevel = 0;

struct LibState {
  uint32_t initialised;
  uint32_t chipset_ready;
  uint16_t gpio_base;
  uint16_t second_base;
  uint32_t link_ready;
};
LibState g_lib;

bool ReadChipsetBases() {
  int fd = DevOpen(kDevPathPciLpc, O_RDONLY);
  if (fd < 0) {
    if (LibDebugLevel > 0) fprintf(stderr, "tqLibInit: cannot open %s\n", kDevPathPciLpc);
    return false;
  }
  uint8_t config[256];
  size_t got = 0;
  // A read may return fewer bytes than asked, so this gathers until all 256 are in; an error or
  // end of file leaves got short and fails below.
  while (got < sizeof config) {
    ssize_t r = DevRead(fd, config + got, sizeof config - got);
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  DevClose(fd);
  if (got < sizeof config) {
    if (LibDebugLevel > 0) fprintf(stderr, "tqLibInit: cannot read %s\n", kDevPathPciLpc);
    return false;
  }
  uint16_t gpio, second;
  memcpy(&gpio, config + 0x58, 2);
  memcpy(&second, config + 0x40, 2);
  // Bit 0 is not part of the base and is dropped: 0x0481 becomes 0x0480.
  g_lib.gpio_base = gpio & 0xFFFE;
  g_lib.second_base = second & 0xFFFE;
  return true;
}
}  // namespace

int tqLibInit(const uint32_t* options) {
  memset(&g_lib, 0, sizeof g_lib);
  g_lib.initialised = 1;
  bool chipset = options ? options[1] != 0 : true;
  bool link = options ? options[2] != 0 : true;
  if (DevIopl(3) != 0) {
    if (LibDebugLevel > 0) fprintf(stderr, "tqLibInit: iopl ng.\n");
    return -1;
  }
  // A failed chipset read or link still returns 0, so callers must ask the ready functions.
  if (chipset && ReadChipsetBases()) g_lib.chipset_ready = 1;
  if (link) {
    if (bcLibInit()) g_lib.link_ready = 1;
    else if (LibDebugLevel > 0) fprintf(stderr, "tqLibInit: bcLibInit ng.\n");
  }
  return 0;
}

int tqLibExit() {
  if (g_lib.link_ready) bcLibExit();
  DevIopl(0);
  memset(&g_lib, 0, sizeof g_lib);
  return 0;
}

bool tqLibLinkReady() { return g_lib.initialised && g_lib.link_ready; }
bool tqLibChipsetReady() { return g_lib.initialised && g_lib.chipset_ready; }
uint16_t tqLibGpioBase() { return g_lib.gpio_base; }
uint16_t tqLibSecondBase() { return g_lib.second_base; }

void tqLibCrc32Table(uint32_t* table) {
  if (!table) return;
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    // Reflected CRC-32, one step per bit: entry 128 shifts down to 1 in seven steps, and the
    // eighth gives 0xEDB88320.
    for (int k = 0; k < 8; k++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[i] = c;
  }
}

// Applies no initial or final inversion; pass the previous result as crc to continue over several
// buffers.
uint32_t tqLibCrc32Update(const uint32_t* table, size_t length, const void* bytes, uint32_t crc) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < length; i++) crc = (crc >> 8) ^ table[(crc ^ p[i]) & 0xFF];
  return crc;
}
