// Where the simulated board keeps its non-volatile memories, and a reset of
// every simulated device.
//
// The base-board SRAM lives in "sram.bin" (2 MB) and the serial EEPROM in
// "eeprom.bin" (8 KB), both mapped shared, so what a write has stored
// survives a restart and a crash of the program. Directory: the one given to
// SimSetStateDir, else "<parent of the data root>/sim_state/" (for the demo
// data root build/data_root/ that is build/sim_state/), created on first
// use; when it cannot be created, "/tmp/dino_sim_state/", with a line that
// says so. Tests set a temporary directory of their own.
#pragma once
#include <cstddef>

// Sets the directory (a trailing '/' is added). Returns false when it does
// not fit. Files already mapped from the old directory are released.
bool SimSetStateDir(const char* dir);
// The directory in use, resolving and creating the default on first call.
const char* SimStateDir();
// dir + name into out; false when it does not fit.
bool SimStatePath(char* out, size_t size, const char* name);

// Every simulated device back to its defaults: present, no faults, one JVS
// board, idle inputs; backing files released (their contents stay).
void SimDevicesReset();

// What a new part holds: writes bytes [at, at + n) of its contents to out.
using SimStateFill = void (*)(unsigned char* out, size_t at, size_t n);

// Maps the backing file name (size bytes) shared; the bytes a new or short
// file lacks are written from fill. A file that cannot be mapped (a FIFO, a
// directory, no permission, a full disk) gets one line naming it and the
// reason, and the device runs on memory of its own for the rest of the run:
// it starts from what the file still gives to read (an operator's settings
// in a read-only file stay in force), else from fill, and nothing stored in
// it reaches the file. Null only when that memory cannot be had either.
unsigned char* SimStateMap(const char* name, size_t size, SimStateFill fill);
void SimStateUnmap(unsigned char* base, size_t size);
