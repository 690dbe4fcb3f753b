// Where the simulated board keeps its non-volatile memories, the one program
// that may use them, and a reset of every simulated device.
//
// The base-board SRAM lives in "sram.bin" (2 MB) and the serial EEPROM in
// "eeprom.bin" (8 KB), both mapped shared, so what a write has stored
// survives a restart and a crash of the program. Directory: the one given to
// SimSetStateDir, else "<parent of the data root>/sim_state/" (for the demo
// data root build/data_root/ that is build/sim_state/), created on first
// use. When that is no folder and cannot be made one (a plain file in its
// place included), the state goes to a folder private to the data root,
// "/tmp/dino_sim_state-<crc of the root's real path>/", made 0700, with a
// line that says so; that folder is refused with a line when it is a
// symlink, no folder or someone else's, and both devices then run in memory
// for the run. Tests set a temporary directory of their own.
#pragma once
#include <cstddef>

// Sets the directory (a trailing '/' is added). Returns false when it does
// not fit. Files already mapped from the old directory are released, and
// the old directory's claim with them.
bool SimSetStateDir(const char* dir);
// Back to the default directory, resolved again on next use, with the
// private fallback folders below fallback_parent (a trailing '/'; null for
// "/tmp/"). Releases as SimSetStateDir does.
void SimStateUseDefaultDir(const char* fallback_parent);
// The directory in use, resolving and creating the default on first call;
// "" when the fallback was refused.
const char* SimStateDir();
// dir + name into out; false when it does not fit.
bool SimStatePath(char* out, size_t size, const char* name);

// A cabinet has one program: takes an exclusive lock on "lock" in the state
// directory, held until the process ends (or the directory changes). False,
// with one line naming the folder, when another program holds it. A lock
// that cannot be had otherwise (no folder, no lock file) gets one line and
// true: both devices then run in memory for the run, so two programs never
// share the files unlocked.
bool SimStateClaim();

// Every simulated device back to its defaults: present, no faults, one JVS
// board, idle inputs; backing files released (their contents stay).
void SimDevicesReset();

// What a new part holds: writes bytes [at, at + n) of its contents to out.
using SimStateFill = void (*)(unsigned char* out, size_t at, size_t n);

// Maps the backing file name (size bytes) shared; the bytes a new or short
// file lacks are written from fill, and every page gets its blocks before
// it is mapped, so no access to the mapping can fault on a full disk. A
// file that cannot be mapped (a FIFO, a directory, no permission, no room
// for its blocks, no usable or unclaimed state folder) gets one line naming
// it and the reason, and the device runs on memory of its own for the rest
// of the run: it starts from what the file still gives to read (an
// operator's settings in a read-only file stay in force), else from fill,
// and nothing stored in it reaches the file. Null only when that memory
// cannot be had either.
unsigned char* SimStateMap(const char* name, size_t size, SimStateFill fill);
void SimStateUnmap(unsigned char* base, size_t size);
// false while the mapping at base keeps what is stored for this run only.
bool SimStateKept(const unsigned char* base);
// From now on the mapping at base keeps what is stored in memory only,
// starting from what it holds, and its file stays as it is; one
// "SimStateMap:" line names the file and why. The caller holds its device's
// lock, so nothing reads or writes the mapping meanwhile.
void SimStateKeepInMemory(unsigned char* base, const char* why);
