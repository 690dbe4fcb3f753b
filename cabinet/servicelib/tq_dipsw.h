// Cabinet TEST and SERVICE buttons on the chipset's GPIO lines.
#pragma once
#include <cstdint>

enum : uint8_t { TQ_DIPSW_TEST = 0x01, TQ_DIPSW_SERVICE = 0x02 };

// 0, or -1 when the library core did not read the chipset bases.
int tqDipswInit();
// 0, or -1 when not started.
int tqDipswExit();
// Switch byte: bit 0 TEST, bit 1 SERVICE (1 = pressed). 0; -2 null; -1 not started.
int tqDipswRead(uint8_t* out);
