// Stand-ins for what the arcade start-up state holds, until it keeps it: the
// start-up results of the backup library and the EEPROM, and the STATIC
// system-data image.
#pragma once
#include <cstdint>

// tqBackupInit and tqEepromInit results of the arcade start-up (negative:
// failed) and its 32-byte STATIC image.
int ArcadeBackupInitResult();
int ArcadeEepromInitResult();
uint8_t* ArcadeSysDataStatic();
