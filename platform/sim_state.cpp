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
char g_dir[512];

bool MakeDir(const char* dir) {
  if (mkdir(dir, 0755) == 0 || errno == EEXIST) {
    struct stat st;
    return stat(dir, &st) == 0 && S_ISDIR(st.st_mode);
  }
  return false;
}

void ResolveDefault() {
  // Parent of the data root: strip the trailing '/' and the last component.
  char parent[512];
  snprintf(parent, sizeof parent, "%s", DataRoot());
  size_t n = strlen(parent);
  while (n > 1 && parent[n - 1] == '/') parent[--n] = '\0';
  char* slash = strrchr(parent, '/');
  if (slash) slash[1] = '\0';
  else parent[0] = '\0';
  char dir[512];
  int len = snprintf(dir, sizeof dir, "%ssim_state/", parent);
  if (parent[0] && len > 0 && static_cast<size_t>(len) < sizeof dir && MakeDir(dir)) {
    snprintf(g_dir, sizeof g_dir, "%s", dir);
    return;
  }
  MakeDir("/tmp/dino_sim_state");
  snprintf(g_dir, sizeof g_dir, "/tmp/dino_sim_state/");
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

unsigned char* SimStateMap(const char* name, size_t size, unsigned char blank) {
  char path[600];
  if (!SimStatePath(path, sizeof path, name)) return nullptr;
  int fd = open(path, O_RDWR | O_CREAT, 0644);
  if (fd < 0) {
    printf("SimStateMap: cannot open %s (%s)\n", path, strerror(errno));
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return nullptr;
  }
  off_t have = st.st_size;
  if (static_cast<size_t>(have) < size) {
    // Blank the missing tail with explicit writes so the file is complete.
    unsigned char chunk[4096];
    memset(chunk, blank, sizeof chunk);
    off_t at = have;
    while (static_cast<size_t>(at) < size) {
      size_t n = size - static_cast<size_t>(at);
      if (n > sizeof chunk) n = sizeof chunk;
      ssize_t w = pwrite(fd, chunk, n, at);
      if (w <= 0) {
        close(fd);
        return nullptr;
      }
      at += w;
    }
  }
  void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (base == MAP_FAILED) return nullptr;
  return static_cast<unsigned char*>(base);
}

void SimStateUnmap(unsigned char* base, size_t size) {
  if (base) munmap(base, size);
}
