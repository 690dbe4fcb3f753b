#include "platform/sim_state.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/data_root.h"
#include "platform/sim_baseboard.h"
#include "platform/sim_eeprom.h"
#include "platform/sim_gpio.h"
#include "platform/sim_inputs.h"
#include "platform/sim_jvs_board.h"

namespace {
const char kFallbackDir[] = "/tmp/dino_sim_state/";
char g_dir[512];

// Null when dir is a folder now, else why it is not.
const char* MakeDir(const char* dir) {
  if (mkdir(dir, 0755) != 0 && errno != EEXIST) return strerror(errno);
  struct stat st;
  if (stat(dir, &st) != 0) return strerror(errno);
  return S_ISDIR(st.st_mode) ? nullptr : "not a folder";
}

void ResolveDefault() {
  // Parent of the data root: strip the trailing '/' and the last component.
  char parent[512];
  snprintf(parent, sizeof parent, "%s", DataRoot());
  size_t n = strlen(parent);
  while (n > 1 && parent[n - 1] == '/') parent[--n] = '\0';
  char* slash = strrchr(parent, '/');
  if (slash) slash[1] = '\0';
  else parent[0] = '\0';  // a bare relative name: beside it is the working folder
  char dir[512];
  int len = snprintf(dir, sizeof dir, "%ssim_state/", parent);
  const char* why = len > 0 && static_cast<size_t>(len) < sizeof dir ? MakeDir(dir) : "the path does not fit";
  if (!why) {
    snprintf(g_dir, sizeof g_dir, "%s", dir);
    return;
  }
  printf("SimStateDir: no state folder beside the data root %s (%s), the state files go to %s\n", DataRoot(), why,
         kFallbackDir);
  MakeDir(kFallbackDir);
  snprintf(g_dir, sizeof g_dir, "%s", kFallbackDir);
}
}  // namespace

bool SimSetStateDir(const char* dir) {
  if (!dir || !dir[0]) return false;
  size_t n = strlen(dir);
  bool slash = dir[n - 1] == '/';
  if (n + (slash ? 0 : 1) >= sizeof g_dir) return false;
  SimBaseboardReleaseFiles();
  SimEepromReleaseFiles();
  snprintf(g_dir, sizeof g_dir, "%s%s", dir, slash ? "" : "/");
  return true;
}

const char* SimStateDir() {
  if (!g_dir[0]) ResolveDefault();
  return g_dir;
}

bool SimStatePath(char* out, size_t size, const char* name) {
  int n = snprintf(out, size, "%s%s", SimStateDir(), name);
  if (n < 0 || static_cast<size_t>(n) >= size) {
    if (size) out[0] = '\0';
    return false;
  }
  return true;
}

void SimDevicesReset() {
  SimBaseboardReset();
  SimEepromReset();
  SimGpioReset();
  SimJvsReset();
  SimInputReset();
}

namespace {
// The bytes of a regular file that still reads, over the fill; 0 for any
// other kind of file (a FIFO would hand out someone else's data).
size_t ReadWhatIsThere(int fd, unsigned char* mem, size_t size) {
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  size_t at = 0;
  while (at < size) {
    ssize_t n = pread(fd, mem + at, size - at, static_cast<off_t>(at));
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  return at;
}

// The device's own memory for a run whose file cannot be mapped. The run
// goes on as the cabinet would with storage that forgets at power-off; the
// line says which file, why, and what the memory starts from.
unsigned char* MemoryOnly(const char* path, int fd, size_t size, SimStateFill fill, const char* why) {
  void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) {
    printf("SimStateMap: %s cannot be mapped (%s) and no memory stands in for it (%s)\n", path, why,
           strerror(errno));
    return nullptr;
  }
  unsigned char* mem = static_cast<unsigned char*>(base);
  fill(mem, 0, size);
  size_t kept = ReadWhatIsThere(fd, mem, size);
  if (kept > 0) {
    printf("SimStateMap: %s cannot be mapped (%s): this run keeps the device in memory only, from the %zu bytes "
           "the file holds; nothing stored this run reaches the file\n",
           path, why, kept);
  } else {
    printf("SimStateMap: %s cannot be mapped (%s): this run keeps the device in memory only, as a new part; "
           "nothing stored this run reaches the file\n",
           path, why);
  }
  return mem;
}

// Writes the bytes [have, size) a short file lacks; false with errno set
// when the file does not take them.
bool CompleteFile(int fd, size_t have, size_t size, SimStateFill fill) {
  unsigned char chunk[4096];
  size_t at = have;
  while (at < size) {
    size_t n = size - at < sizeof chunk ? size - at : sizeof chunk;
    fill(chunk, at, n);
    ssize_t w = pwrite(fd, chunk, n, static_cast<off_t>(at));
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return false;
    }
    at += static_cast<size_t>(w);
  }
  return true;
}
}  // namespace

unsigned char* SimStateMap(const char* name, size_t size, SimStateFill fill) {
  char path[600];
  if (!SimStatePath(path, sizeof path, name)) {
    snprintf(path, sizeof path, "%s", name);
    return MemoryOnly(path, -1, size, fill, "its path in the state directory does not fit");
  }
  // Not blocking: a FIFO put in the file's place must not stop the start.
  int fd = open(path, O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    int err = errno;
    int readable = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    unsigned char* mem = MemoryOnly(path, readable, size, fill, strerror(err));
    if (readable >= 0) close(readable);
    return mem;
  }
  unsigned char* mem = nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    mem = MemoryOnly(path, -1, size, fill, strerror(errno));
  } else if (!S_ISREG(st.st_mode)) {
    mem = MemoryOnly(path, -1, size, fill, "not a regular file");
  } else if (static_cast<size_t>(st.st_size) < size &&
             !CompleteFile(fd, static_cast<size_t>(st.st_size), size, fill)) {
    mem = MemoryOnly(path, fd, size, fill, strerror(errno));
  } else {
    void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base != MAP_FAILED) mem = static_cast<unsigned char*>(base);
    else mem = MemoryOnly(path, fd, size, fill, strerror(errno));
  }
  close(fd);
  return mem;
}

void SimStateUnmap(unsigned char* base, size_t size) {
  if (base) munmap(base, size);
}
