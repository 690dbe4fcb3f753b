/*
 * Sets, clears and tests bits unchecked, so n must lie inside the caller's array.
 */
#include "framework/bitset.h"

void BitSetOn(uint32_t* set, uint32_t n) { set[n / 32] |= 1u << (n % 32); }

void BitSetOff(uint32_t* set, uint32_t n) { set[n / 32] &= ~(1u << (n % 32)); }

uint32_t BitSetTest(const uint32_t* set, uint32_t n) { return set[n / 32] & (1u << (n % 32)); }
