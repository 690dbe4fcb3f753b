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
// "/tmp/dino_sim_state-<SHA-256 of the root's real path>/", made 0700, with
// a line that says so, and holding "data_root", the root's real path; that
// folder is refused with a line when it is a symlink, no folder, someone
// else's or another root's, and both devices then run in memory
// for the run. Tests set a temporary directory of their own.
#pragma once
#include <cstddef>

// The devices' files in the state folder.
extern const char kSimSramFile[];    // "sram.bin"
extern const char kSimEepromFile[];  // "eeprom.bin"
// Every file a state folder holds: the devices' files, "lock", and the
// fallback folder's "data_root" (outputs are kept off them).
enum { kSimStateFileCount = 4 };
extern const char* const kSimStateFiles[kSimStateFileCount];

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
// The same once it is resolved, else "" (nothing is resolved or made).
const char* SimStateDirResolved();
// dir + name into out; false when it does not fit.
bool SimStatePath(char* out, size_t size, const char* name);

// A cabinet has one program: takes an exclusive lock on "lock" in the state
// directory and on both devices' files, held until the process ends (or the
// directory changes), so that a lock file removed or replaced meanwhile lets
// no second program map the same files. A lock another program holds is
// waited for a few seconds (one line), since a program killed a moment ago
// still holds its own; still held, it is false with one line naming the
// folder and the file. A lock that cannot be had otherwise (no folder, a
// symlink for the lock file) gets one line and true: both devices then run
// in memory for the run, so two programs never share the files unlocked.
bool SimStateClaim();
// The claim's wait for a held lock in milliseconds (0: the default), for
// tests.
void SimStateSetClaimWait(unsigned millis);

// Every simulated device back to its defaults: present, no faults, one JVS
// board, idle inputs; backing files released (their contents stay).
void SimDevicesReset();

// What a new part holds: writes bytes [at, at + n) of its contents to out.
using SimStateFill = void (*)(unsigned char* out, size_t at, size_t n);

// Maps the backing file name (size bytes) shared, the file the claim locked
// when it holds one; the bytes a new or short file lacks are written from
// fill (a short one is named with its size first), and every page gets its
// blocks before it is mapped, so no access to the mapping can fault on a
// full disk. A file that cannot be mapped (a FIFO, a directory, no
// permission, no room for its blocks, no usable or unclaimed state folder)
// gets one line naming
// it and the reason, and the device runs on memory of its own for the rest
// of the run: it starts from what the file still gives to read (an
// operator's settings in a read-only file stay in force), else from fill,
// and nothing stored in it reaches the file. Null only when that memory
// cannot be had either.
unsigned char* SimStateMap(const char* name, size_t size, SimStateFill fill);
void SimStateUnmap(unsigned char* base, size_t size);
// After a store of bytes [at, at + n) of the mapping at base: writes their
// pages to the file and waits for that. The first write that fails (the
// file system turned read-only under the run) gets one line naming the file
// and those bytes; the mapping goes on in memory, and later stores are not
// written out again.
void SimStateSync(const unsigned char* base, size_t at, size_t n);
// false while the mapping at base keeps what is stored for this run only.
bool SimStateKept(const unsigned char* base);
// From now on the mapping at base keeps what is stored in memory only,
// starting from what it holds, and its file stays as it is; one
// "SimStateMap:" line names the file and why. The caller holds its device's
// lock, so nothing reads or writes the mapping meanwhile.
void SimStateKeepInMemory(unsigned char* base, const char* why);
