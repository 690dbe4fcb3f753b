// Bit sets: arrays of 32-bit words, bit n in word n / 32 under 1 << (n % 32).
#pragma once
#include <cstdint>

void BitSetOn(uint32_t* set, uint32_t n);
void BitSetOff(uint32_t* set, uint32_t n);
// The masked word: non-zero when the bit is set (not necessarily 1).
uint32_t BitSetTest(const uint32_t* set, uint32_t n);
