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
// Shutdown counterpart of DataFileSystemInit/DataArchiveMount.
void DataFileSystemEnd();
// The archive switch: 0 plain files below the data root, 1 the archive.
uint8_t DataArchiveSwitch();

// Size in bytes of root + path; 0 when missing, not a plain file (or the
// path does not fit).
int32_t DataFileSize(const char* path);

// Reads the whole of root + path into a new MemAlloc block (no terminating
// zero). Null when the file is missing, empty, unreadable, or the path does
// not fit. The size goes to *size when given. Free with MemFree.
void* DataFileLoad(const char* path, uint32_t* size = nullptr);
// The same read, for the chunk-file reader.
void* DataFileLoadText(const char* path, uint32_t* size);

// Why a data file did not load.
enum DataFileFault : uint8_t {
  kDataFileOk = 0,
  kDataFileMissing,      // no such file (or folder on the way)
  kDataFileEmpty,        // zero bytes
  kDataFileLinkLoop,     // symbolic links that lead back to themselves
  kDataFileNotPlain,     // a folder or a device, not a plain file
  kDataFileNoAccess,     // no read permission
  kDataFileUnreadable,   // open or read failed for another reason
  kDataFileTooLarge,     // past the 4 GiB a size word holds
  kDataFileNoMemory,     // no block for its bytes
  kDataFilePathTooLong,  // root + path does not fit 256 bytes
  kDataFileFaultCount,
};
// The reason as a few words ("missing", "empty", "a symlink loop", ...).
const char* DataFileFaultText(DataFileFault fault);

// DataFileLoad that also says why it returned null (*fault kDataFileOk
// otherwise).
void* DataFileLoadChecked(const char* path, uint32_t* size, DataFileFault* fault);
// DataFileLoad for a file the game needs: one line "<who>: <root+path>:
// <reason>" when it does not load.
void* DataFileLoadReported(const char* who, const char* path, uint32_t* size);
