#include "framework/datafile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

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
    "loaded",                         // kDataFileOk
    "missing",                        // kDataFileMissing
    "empty",                          // kDataFileEmpty
    "a symlink loop",                 // kDataFileLinkLoop
    "a folder, not a regular file",   // kDataFileFolder
    "a FIFO, not a regular file",     // kDataFileFifo
    "a device, not a regular file",   // kDataFileDevice
    "no read permission",             // kDataFileNoAccess
    "unreadable",                     // kDataFileUnreadable
    "larger than its reader can use", // kDataFileTooLarge
    "no memory for its bytes",        // kDataFileNoMemory
    "path longer than 255 bytes",     // kDataFilePathTooLong
};

DataFileFault FaultOfOpenError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return kDataFileMissing;
    case ELOOP: return kDataFileLinkLoop;
    case EACCES: return kDataFileNoAccess;
    case EISDIR: return kDataFileFolder;
    default: return kDataFileUnreadable;
  }
}

DataFileFault FaultOfKind(mode_t mode) {
  if (S_ISDIR(mode)) return kDataFileFolder;
  if (S_ISFIFO(mode)) return kDataFileFifo;
  return kDataFileDevice;
}

// Opens root + path through DataFileOpen.
int OpenBelowRoot(const char* path, uint64_t limit, uint64_t* size, DataFileFault* fault) {
  char full[kDataPathMax];
  *size = 0;
  if (!DataPath(full, sizeof full, path)) {
    *fault = kDataFilePathTooLong;
    return -1;
  }
  return DataFileOpen(full, limit, size, fault);
}

// Lines said about broken data files, for DataFileSayOnce: each distinct
// line once, then its repeats counted. When the rows run out, further lines
// are said every time.
constexpr int kSaidRows = 64;
struct SaidLine {
  char line[256];  // "<who>: <name>: <reason>" as said
  char head[160];  // "<who>: <name>" for the count's line
  uint64_t bytes;  // FNV-1a of the file's bytes and their count
  uint32_t repeats;
};
struct SaidLines {
  pthread_mutex_t lock;
  SaidLine rows[kSaidRows];
  int used;
};
SaidLines g_said = {PTHREAD_MUTEX_INITIALIZER, {}, 0};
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
void DataFileSystemEnd() { DataFileRepeatsReport(); }

uint8_t DataArchiveSwitch() { return g_archive_switch; }

namespace {
void (*g_opened_hook)(const char*) = nullptr;
}  // namespace

void DataFileSetOpenedHook(void (*opened)(const char*)) { g_opened_hook = opened; }

int DataFileOpen(const char* full_path, uint64_t limit, uint64_t* size, DataFileFault* fault) {
  *size = 0;
  // A look first, so that what is no regular file is not even opened (a
  // device's open may do something); the look at the open file below is
  // the one that holds, should the path change in between.
  struct stat st;
  if (stat(full_path, &st) != 0) {
    *fault = FaultOfOpenError(errno);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    *fault = FaultOfKind(st.st_mode);
    return -1;
  }
  // Not blocking: a FIFO put in between opens at once instead of waiting
  // for a writer, and is seen below.
  int fd = open(full_path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *fault = FaultOfOpenError(errno);
    return -1;
  }
  *fault = kDataFileOk;
  if (fstat(fd, &st) != 0) *fault = kDataFileUnreadable;
  else if (!S_ISREG(st.st_mode)) *fault = FaultOfKind(st.st_mode);
  else if (static_cast<uint64_t>(st.st_size) > limit) *fault = kDataFileTooLarge;
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) *fault = kDataFileUnreadable;
  if (*fault != kDataFileOk) {
    if (*fault == kDataFileTooLarge) *size = static_cast<uint64_t>(st.st_size);
    close(fd);
    return -1;
  }
  *size = static_cast<uint64_t>(st.st_size);
  if (g_opened_hook != nullptr) g_opened_hook(full_path);
  return fd;
}

bool DataFileReadAll(int fd, void* dest, size_t size) {
  uint8_t* at = static_cast<uint8_t*>(dest);
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, at + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

const char* DataFileReason(char* text, size_t room, DataFileFault fault, uint64_t size, uint64_t limit) {
  if (fault == kDataFileTooLarge)
    snprintf(text, room, "%llu bytes, larger than the %llu its reader can use", static_cast<unsigned long long>(size),
             static_cast<unsigned long long>(limit));
  else
    snprintf(text, room, "%s", DataFileFaultText(fault));
  return text;
}

int32_t DataFileSize(const char* path) {
  uint64_t size = 0;
  DataFileFault fault;
  int fd = OpenBelowRoot(path, UINT64_MAX, &size, &fault);
  if (fd < 0) return 0;
  close(fd);
  return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

const char* DataFileFaultText(DataFileFault fault) {
  return fault < kDataFileFaultCount ? kDataFileFaultTexts[fault] : "unreadable";
}

// DataFileLoadChecked, with the length found (also of a file too large).
static void* LoadBelowRoot(const char* path, uint32_t* size, DataFileFault* fault, uint64_t* found) {
  DataFileFault local;
  if (fault == nullptr) fault = &local;
  if (size != nullptr) *size = 0;
  uint64_t& bytes = *found;
  int fd = OpenBelowRoot(path, kDataFileMaxBytes, &bytes, fault);
  if (fd < 0) return nullptr;
  void* block = nullptr;
  if (bytes == 0) {
    *fault = kDataFileEmpty;
  } else if ((block = MemAlloc(static_cast<size_t>(bytes))) == nullptr) {
    *fault = kDataFileNoMemory;
  } else if (!DataFileReadAll(fd, block, static_cast<size_t>(bytes))) {
    MemFree(block);
    block = nullptr;
    *fault = kDataFileUnreadable;
  } else if (size != nullptr) {
    *size = static_cast<uint32_t>(bytes);
  }
  close(fd);
  return block;
}

void* DataFileLoadChecked(const char* path, uint32_t* size, DataFileFault* fault) {
  uint64_t found = 0;
  return LoadBelowRoot(path, size, fault, &found);
}

void* DataFileLoadWithReason(const char* path, uint32_t* size, char* reason, size_t room) {
  DataFileFault fault = kDataFileOk;
  uint64_t found = 0;
  void* block = LoadBelowRoot(path, size, &fault, &found);
  if (block == nullptr) DataFileReason(reason, room, fault, found, kDataFileMaxBytes);
  else if (room > 0) reason[0] = '\0';
  return block;
}

void* DataFileLoad(const char* path, uint32_t* size) { return DataFileLoadChecked(path, size, nullptr); }

void* DataFileLoadReported(const char* who, const char* path, uint32_t* size) {
  char reason[96];
  void* block = DataFileLoadWithReason(path, size, reason, sizeof reason);
  if (block == nullptr) printf("%s: %s%s: %s\n", who, DataRoot(), path != nullptr ? path : "", reason);
  return block;
}

// The same broken file may be read by every scene that lists it: its line
// is said the first time only, and the count of the others comes once at the
// end of the run (DataFileSystemEnd), so the log names each fault once. The
// same line about other bytes (the file changed, another file of that name)
// is news, and is said.
void DataFileSayOnce(const char* who, const char* name, const char* reason, const void* file, size_t size) {
  uint64_t bytes = 14695981039346656037ull;
  const uint8_t* at = static_cast<const uint8_t*>(file);
  for (size_t i = 0; at != nullptr && i < size; ++i) bytes = (bytes ^ at[i]) * 1099511628211ull;
  bytes = (bytes ^ size) * 1099511628211ull;
  char line[256], head[160];
  snprintf(line, sizeof line, "%s: %s: %s", who, name != nullptr ? name : "", reason);
  snprintf(head, sizeof head, "%s: %s", who, name != nullptr ? name : "");
  pthread_mutex_lock(&g_said.lock);
  bool repeat = false;
  for (int i = 0; i < g_said.used && !repeat; ++i) {
    if (g_said.rows[i].bytes != bytes || strcmp(g_said.rows[i].line, line) != 0) continue;
    ++g_said.rows[i].repeats;
    repeat = true;
  }
  if (!repeat && g_said.used < kSaidRows) {
    SaidLine& row = g_said.rows[g_said.used++];
    memcpy(row.line, line, sizeof row.line);
    memcpy(row.head, head, sizeof row.head);
    row.bytes = bytes;
    row.repeats = 0;
  }
  pthread_mutex_unlock(&g_said.lock);
  if (!repeat) printf("%s\n", line);
}

void DataFileRepeatsReport() {
  pthread_mutex_lock(&g_said.lock);
  for (int i = 0; i < g_said.used; ++i)
    if (g_said.rows[i].repeats > 0)
      printf("%s: the same again %u more times\n", g_said.rows[i].head, g_said.rows[i].repeats);
  g_said.used = 0;
  pthread_mutex_unlock(&g_said.lock);
}

void* DataFileLoadText(const char* path, uint32_t* size) { return DataFileLoad(path, size); }
