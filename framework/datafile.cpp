#include "framework/datafile.h"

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

// Opens root + path for reading; null when missing or the path does not fit.
FILE* OpenDataFile(const char* path) {
  char full[256];
  if (!DataPath(full, sizeof full, path)) return nullptr;
  return fopen(full, "rb");
}

long FileEndPosition(FILE* fp) {
  if (fseek(fp, 0, SEEK_END) != 0) return -1;
  return ftell(fp);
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
  FILE* fp = OpenDataFile(path);
  if (fp == nullptr) return 0;
  long end = FileEndPosition(fp);
  fclose(fp);
  if (end < 0) return 0;
  if (end > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(end);
}

void* DataFileLoad(const char* path, uint32_t* size) {
  if (size != nullptr) *size = 0;
  FILE* fp = OpenDataFile(path);
  if (fp == nullptr) return nullptr;
  long end = FileEndPosition(fp);
  void* block = nullptr;
  if (end > 0 && end <= static_cast<long>(UINT32_MAX) && fseek(fp, 0, SEEK_SET) == 0) {
    size_t bytes = static_cast<size_t>(end);
    block = MemAlloc(bytes);
    if (block != nullptr && fread(block, 1, bytes, fp) != bytes) {
      MemFree(block);
      block = nullptr;
    }
    if (block != nullptr && size != nullptr) *size = static_cast<uint32_t>(bytes);
  }
  fclose(fp);
  return block;
}

void* DataFileLoadText(const char* path, uint32_t* size) { return DataFileLoad(path, size); }
