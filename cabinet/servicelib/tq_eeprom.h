// Serial EEPROM (two address bytes, 16-byte pages) at SMBus address 0x57
// on "/dev/i2c/0".
#pragma once
#include <cstdint>

enum { TQ_EEPROM_SIZE = 8192, TQ_EEPROM_PAGE = 16, TQ_EEPROM_I2C_ADDRESS = 0x57 };

// 0; -1 the device does not open; -2 a later step fails.
int tqEepromInit();
int tqEepromExit();
// 0; -1 null buffer; else the first failure's code (-3 seek, -4 read,
// -5 write).
int tqEepromRead(uint32_t address, void* buffer, uint32_t length);
int tqEepromWrite(const void* buffer, uint32_t address, uint32_t length);
int tqEepromCopy(uint32_t source, uint32_t destination, uint32_t length);
// "i2csleep" settle delay (us), "enableflush", "enablepagewrite".
int tqEepromSetWorkaround(const char* keyword, int value);
// Whether writes go by pages (set at start from the adapter).
bool tqEepromPageWriteEnabled();
