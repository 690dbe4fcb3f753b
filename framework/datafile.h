// Data files below the data root, and the memory helpers every loader uses.
#pragma once
#include <cstddef>
#include <cstdint>

void* MemAlloc(size_t size);
void MemFree(void* pointer);
void MemCopy(void* dest, const void* src, size_t size);
void MemFill(void* dest, int value, size_t size);

// Blocks of this size and more get pages of their own from the system,
// handed back when they are freed.
constexpr size_t kMemOwnPagesBytes = 128 * 1024;
// Start-up: fixes that threshold for the whole run (see datafile.cpp).
// Where the C library's allocator options do not reach (sanitizer builds)
// it does nothing.
void MemStartUp();

// Boot: starts the file access; the archive switch is cleared.
void DataFileSystemInit();
// Mounts data.pak when the archive switch is on (it never is here).
void DataArchiveMount();
// Shutdown counterpart of DataFileSystemInit/DataArchiveMount; says the
// counts of DataFileSayOnce's repeated lines.
void DataFileSystemEnd();
// The archive switch: 0 plain files below the data root, 1 the archive.
uint8_t DataArchiveSwitch();

// The most bytes DataFileLoad and its kin take from one file: more than any
// texture, model or motion this program has, far less than the address space.
constexpr uint64_t kDataFileMaxBytes = 256u * 1024 * 1024;

// Size in bytes of root + path; 0 when missing, not a regular file (or the
// path does not fit).
int32_t DataFileSize(const char* path);

// Reads the whole of root + path into a new MemAlloc block (no terminating
// zero). Null when the file is missing, empty, unreadable, larger than
// kDataFileMaxBytes, or the path does not fit. The size goes to *size when
// given. Free with MemFree.
void* DataFileLoad(const char* path, uint32_t* size = nullptr);
// The same read, for the chunk-file reader.
void* DataFileLoadText(const char* path, uint32_t* size);

// Why a data file did not load.
enum DataFileFault : uint8_t {
  kDataFileOk = 0,
  kDataFileMissing,      // no such file (or folder on the way)
  kDataFileEmpty,        // zero bytes
  kDataFileLinkLoop,     // symbolic links that lead back to themselves
  kDataFileFolder,       // a folder, not a regular file
  kDataFileFifo,         // a FIFO: opening it for reading would wait for a writer
  kDataFileDevice,       // a device or a socket, not a regular file
  kDataFileNoAccess,     // no read permission
  kDataFileUnreadable,   // open or read failed for another reason
  kDataFileTooLarge,     // more bytes than its reader can use
  kDataFileNoMemory,     // no block for its bytes
  kDataFilePathTooLong,  // root + path does not fit 256 bytes
  kDataFileFaultCount,
};
// The reason as a few words ("missing", "empty", "a FIFO, not a regular
// file", ...).
const char* DataFileFaultText(DataFileFault fault);

// The one way every reader of data files opens one (full_path: root and
// all). Nothing waits: a FIFO or a device in a data file's place is refused
// (by a look before the open and again at the open file), and so is a file
// of more than `limit` bytes, before the caller allocates anything.
// Returns a blocking, close-on-exec descriptor the caller closes, with *size
// its length; or -1 with *fault (and *size the length found when the file
// is too large, 0 otherwise). An empty file opens: its reader decides.
int DataFileOpen(const char* full_path, uint64_t limit, uint64_t* size, DataFileFault* fault);
// Test seam: called with the path after each DataFileOpen that succeeded,
// where a test changes what the path names (null: none).
void DataFileSetOpenedHook(void (*opened)(const char* full_path));
// Reads exactly `size` bytes from the descriptor's start into dest; false
// when it cannot (a read error, or the file got shorter).
bool DataFileReadAll(int fd, void* dest, size_t size);
// The reason for a line into text: DataFileFaultText, and for a file too
// large "<size> bytes, larger than the <limit> its reader can use". Returns
// text.
const char* DataFileReason(char* text, size_t room, DataFileFault fault, uint64_t size, uint64_t limit);

// DataFileLoad that also says why it returned null (*fault kDataFileOk
// otherwise), and the reason's words for a line (DataFileReason: a file too
// large with its size and the reader's limit).
void* DataFileLoadChecked(const char* path, uint32_t* size, DataFileFault* fault);
void* DataFileLoadWithReason(const char* path, uint32_t* size, char* reason, size_t room);
// DataFileLoad for a file the game needs: one line "<who>: <root+path>:
// <reason>" when it does not load.
void* DataFileLoadReported(const char* who, const char* path, uint32_t* size);

// One line "<who>: <name>: <reason>" about a broken data file (its bytes,
// `size` of them), said the first time only: the same line about the same
// bytes again is counted, not said.
void DataFileSayOnce(const char* who, const char* name, const char* reason, const void* file, size_t size);
// For each line said more than once, one line "<who>: <name>: the same again
// N more times"; then forgets every line (the next is said again).
void DataFileRepeatsReport();
