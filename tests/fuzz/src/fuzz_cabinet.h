// The cabinet targets: a simulated board with its memories in this
// process's scratch directory, and record images placed in them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cabinet/servicelib/tq_backup.h"

// Once per process: the simulated backend, sleeps skipped, the board's
// state files in the scratch directory. Each call puts every simulated
// device back to its defaults.
void FuzzSimBoard();

// One record image from the input: `size` bytes taken from *data (zeros
// past the input's end) with the record's CRC word stamped over the first
// four unless keep_crc; *data and *left move past what was taken.
void FuzzTakeRecord(const TQ_BACKUP_RECORD* record, const uint8_t** data, size_t* left, bool keep_crc,
                    uint8_t* image);
// Stores the image at the record's place in the SRAM or the EEPROM.
void FuzzPokeRecord(const TQ_BACKUP_RECORD* record, const uint8_t* image);
