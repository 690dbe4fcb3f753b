// Library core: I/O privilege, the chipset's I/O bases, the base-board link
// and the CRC-32 table.
#pragma once
#include <cstddef>
#include <cstdint>

// options: 3 words (0 unused, 1 read the chipset bases, 2 open the link);
// null means both on. 0, or -1 when the I/O privilege cannot be raised.
int tqLibInit(const uint32_t* options);
int tqLibExit();
bool tqLibLinkReady();
// Chipset bases (valid when tqLibChipsetReady()).
bool tqLibChipsetReady();
uint16_t tqLibGpioBase();
uint16_t tqLibSecondBase();

void tqLibCrc32Table(uint32_t* table);
uint32_t tqLibCrc32Update(const uint32_t* table, size_t length, const void* bytes, uint32_t crc);
