#include "framework/datafile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "framework/data_root.h"

namespace {
// 0: plain files (the only value it takes); 1: through data.pak.
uint8_t g_archive_switch = 0;

const char* const kDataFileFaultTexts[kDataFileFaultCount] = {
    "loaded",                        // kDataFileOk
    "missing",                       // kDataFileMissing
    "empty",                         // kDataFileEmpty
    "a symlink loop",                // kDataFileLinkLoop
    "not a plain file",              // kDataFileNotPlain
    "no read permission",            // kDataFileNoAccess
    "unreadable",                    // kDataFileUnreadable
    "larger than 4 GiB",             // kDataFileTooLarge
    "no memory for its bytes",       // kDataFileNoMemory
    "path longer than 255 bytes",    // kDataFilePathTooLong
};

DataFileFault FaultOfOpenError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return kDataFileMissing;
    case ELOOP: return kDataFileLinkLoop;
    case EACCES: return kDataFileNoAccess;
    case EISDIR: return kDataFileNotPlain;
    default: return kDataFileUnreadable;
  }
}

// Opens root + path for reading and finds its size. Null with the fault when
// the file cannot be opened, or is no plain file: a folder opens for reading
// and claims a size, but has no bytes to read, and opening a named pipe
// waits for a writer that never comes, so neither is opened at all.
FILE* OpenDataFile(const char* path, long* end, DataFileFault* fault) {
  char full[256];
  *end = 0;
  if (!DataPath(full, sizeof full, path)) {
    *fault = kDataFilePathTooLong;
    return nullptr;
  }
  struct stat st;
  if (stat(full, &st) != 0) {
    *fault = FaultOfOpenError(errno);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    *fault = kDataFileNotPlain;
    return nullptr;
  }
  FILE* fp = fopen(full, "rb");
  if (fp == nullptr) {
    *fault = FaultOfOpenError(errno);
    return nullptr;
  }
  if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) {
    fclose(fp);
    *fault = kDataFileNotPlain;
    return nullptr;
  }
  *end = fseek(fp, 0, SEEK_END) == 0 ? ftell(fp) : -1;
  *fault = kDataFileOk;
  return fp;
}
}  // namespace

void* MemAlloc(size_t size) { return malloc(size); }
void MemFree(void* pointer) { free(pointer); }
void MemCopy(void* dest, const void* src, size_t size) { memcpy(dest, src, size); }
void MemFill(void* dest, int value, size_t size) { memset(dest, value, size); }

// The C library's allocator raises its own-pages threshold to the size of
// every such block that is freed (up to 32 MiB). Every front-end phase frees
// its screen's textures (the GL driver keeps their pixels in malloc blocks),
// its scene and its file buffers, and the next phase loads others: after the
// first frees, blocks of up to megabytes went into the common heap, between
// blocks that stay, and the heap kept their pages resident once they were
// freed. The peak resident size then climbed over the first attract loops.
// With the threshold fixed, large blocks come and go with their own pages
// and a loop ends where it began.
void MemStartUp() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMemOwnPagesBytes));
#endif
}

void DataFileSystemInit() { g_archive_switch = 0; }

// The archive path needs the middleware kit's file system; its switch is never
// set, so mounting and unmounting have nothing to do.
void DataArchiveMount() {}
void DataFileSystemEnd() {}

uint8_t DataArchiveSwitch() { return g_archive_switch; }

int32_t DataFileSize(const char* path) {
  long end = 0;
  DataFileFault fault;
  FILE* fp = OpenDataFile(path, &end, &fault);
  if (fp == nullptr) return 0;
  fclose(fp);
  if (end < 0) return 0;
  if (end > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(end);
}

const char* DataFileFaultText(DataFileFault fault) {
  return fault < kDataFileFaultCount ? kDataFileFaultTexts[fault] : "unreadable";
}

void* DataFileLoadChecked(const char* path, uint32_t* size, DataFileFault* fault) {
  DataFileFault local;
  if (fault == nullptr) fault = &local;
  if (size != nullptr) *size = 0;
  long end = 0;
  FILE* fp = OpenDataFile(path, &end, fault);
  if (fp == nullptr) return nullptr;
  void* block = nullptr;
  if (end < 0 || fseek(fp, 0, SEEK_SET) != 0) {
    *fault = kDataFileUnreadable;
  } else if (end == 0) {
    *fault = kDataFileEmpty;
  } else if (end > static_cast<long>(UINT32_MAX)) {
    *fault = kDataFileTooLarge;
  } else {
    size_t bytes = static_cast<size_t>(end);
    block = MemAlloc(bytes);
    if (block == nullptr) {
      *fault = kDataFileNoMemory;
    } else if (fread(block, 1, bytes, fp) != bytes) {
      MemFree(block);
      block = nullptr;
      *fault = kDataFileUnreadable;
    } else if (size != nullptr) {
      *size = static_cast<uint32_t>(bytes);
    }
  }
  fclose(fp);
  return block;
}

void* DataFileLoad(const char* path, uint32_t* size) { return DataFileLoadChecked(path, size, nullptr); }

void* DataFileLoadReported(const char* who, const char* path, uint32_t* size) {
  DataFileFault fault = kDataFileOk;
  void* block = DataFileLoadChecked(path, size, &fault);
  if (block == nullptr) printf("%s: %s%s: %s\n", who, DataRoot(), path != nullptr ? path : "", DataFileFaultText(fault));
  return block;
}

void* DataFileLoadText(const char* path, uint32_t* size) { return DataFileLoad(path, size); }
