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

// Size in bytes of root + path; 0 when missing (or the path does not fit).
int32_t DataFileSize(const char* path);

// Reads the whole of root + path into a new MemAlloc block (no terminating
// zero). Null when the file is missing, empty, unreadable, or the path does
// not fit. The size goes to *size when given. Free with MemFree.
void* DataFileLoad(const char* path, uint32_t* size = nullptr);
// The same read, for the chunk-file reader.
void* DataFileLoadText(const char* path, uint32_t* size);
