// Simulated serial EEPROM: an 8 KB part with two address bytes and 16-byte
// pages at SMBus address 0x57 on the i2c adapter "/dev/i2c/0", kept in the
// backing file "eeprom.bin" (sim_state.h). A page write that runs past its
// page wraps to the page start, as the part does.
//
// A new part comes as the cabinet leaves the factory: blank (0xFF) but for
// the static system-data record in both its copies, with its CRC, the
// cabinet kind and the main-board serial below. The game never writes that
// record, so without it every start would find it broken.
#pragma once
#include <cstddef>
#include <cstdint>

enum { kSimEepromSize = 8192, kSimEepromPage = 16, kSimEepromAddress = 0x57 };
enum { kSimCabinetKind = 0 };               // the factory's kind byte: credit maximum 9
extern const char kSimMainBoardSerial[17];  // the factory's serial, 16 characters

// Bytes [at, at + n) of a new part.
void SimEepromFactoryBytes(unsigned char* out, size_t at, size_t n);

void SimEepromReset();
void SimEepromReleaseFiles();
// false: the adapter does not open.
void SimEepromSetPresent(bool present);
// The adapter's functionality word (defaults to byte read, byte-data and
// word-data write, i2c block read and write).
void SimEepromSetFuncs(unsigned long funcs);
// The next count transfers are not acknowledged (-1: none ever is).
void SimEepromNak(int count);
// After that many more stored bytes the process ends with _exit(77), as a
// power cut would end it; -1 turns it off.
void SimEepromSetWriteCrashAfter(long bytes);

// One logged write transfer: kind 'b' byte write, 'p' page write.
struct SimEepromWriteEntry {
  uint16_t addr;
  uint8_t count;
  char kind;
};
int SimEepromWriteLog(SimEepromWriteEntry* out, int max);
void SimEepromClearLog();
// Transfers tried (acknowledged or not) since the last clear.
int SimEepromTransfers();

// false while the part keeps what is stored for this run only (its file
// could not be mapped, or is held back below).
bool SimEepromKept();
// For the rest of the run the part keeps what is stored in memory only; the
// file stays as it is (sim_state.h).
void SimEepromKeepInMemory(const char* why);

bool SimEepromPeek(uint32_t addr, void* out, size_t n);
bool SimEepromPoke(uint32_t addr, const void* in, size_t n);

// Entry points of the device seam.
int SimEepromOpen();
void SimEepromClose();
int SimEepromIoctl(unsigned long request, uintptr_t arg);
