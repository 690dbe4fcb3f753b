#include "platform/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/data_root.h"
#include "platform/sim_state.h"

namespace {
enum { kKeptOffFiles = 4, kStatePathSize = 600, kWhySize = 700, kSymlinkHops = 40 };

struct KeptOffFile {
  dev_t dev;
  ino_t ino;
  const char* what;
};
struct KeptOff {
  KeptOffFile files[kKeptOffFiles];
  int count;
};
KeptOff g_kept_off;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The folder part of path ("." for a bare name) into out.
void FolderOf(const char* path, char* out, size_t size) {
  const char* slash = strrchr(path, '/');
  if (!slash) snprintf(out, size, ".");
  else if (slash == path) snprintf(out, size, "/");
  else snprintf(out, size, "%.*s", static_cast<int>(slash - path), path);
}

const char* NameOf(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// Whether real (a real path) lies below the data root's real path.
bool BelowDataRoot(const char* real) {
  char root[PATH_MAX];
  if (!realpath(DataRoot(), root)) return false;
  size_t n = strlen(root);
  return strncmp(real, root, n) == 0 && (real[n] == '/' || (n == 1 && root[0] == '/'));
}

// The path a write would make when nothing is there: a dangling symlink
// makes the file it points at. False when the chain does not end.
bool WouldMake(const char* path, char* out, size_t size) {
  snprintf(out, size, "%s", path);
  for (int hop = 0; hop < kSymlinkHops; ++hop) {
    struct stat st;
    if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char target[PATH_MAX];
    ssize_t n = readlink(out, target, sizeof target - 1);
    if (n < 0) return false;
    target[n] = '\0';
    char folder[PATH_MAX];
    FolderOf(out, folder, sizeof folder);
    int w = target[0] == '/' ? snprintf(out, size, "%s", target) : snprintf(out, size, "%s/%s", folder, target);
    if (w < 0 || static_cast<size_t>(w) >= size) return false;
  }
  return false;
}

// The real path of an open file, as the kernel names the file itself: no
// rename or swap of the path it was opened by changes it.
bool RealPathOfOpenFile(int fd, char* out, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, out, size - 1);
  if (n <= 0 || out[0] != '/') return false;
  out[n] = '\0';
  return true;
}

// Why writing path would write one of the program's own files (into why),
// or null. target: the stat of what the path names, null when nothing is
// there yet; opened: the descriptor target came from (-1 for a look by the
// path alone), whose own file is then the one judged; made: the write made
// it just now, so it is no data file.
const char* OwnFile(const char* path, const struct stat* target, int opened, bool made_now, char* why,
                    size_t size) {
  const char* dir = SimStateDirResolved();
  char state[kStatePathSize];
  if (target) {
    for (const char* name : kSimStateFiles) {
      struct stat st;
      snprintf(state, sizeof state, "%s%s", dir, name);
      if (dir[0] && stat(state, &st) == 0 && SameFile(st, *target)) {
        snprintf(why, size, "the simulated cabinet's state file %s", state);
        return why;
      }
    }
    for (int i = 0; i < g_kept_off.count; ++i) {
      const KeptOffFile& f = g_kept_off.files[i];
      if (f.dev == target->st_dev && f.ino == target->st_ino) return f.what;
    }
    // A data file: by its own real path, or by its folder's (a tree of
    // links to the data leaves the file's real path elsewhere).
    char real[PATH_MAX], folder[PATH_MAX], folder_real[PATH_MAX];
    FolderOf(path, folder, sizeof folder);
    const bool found = opened >= 0 ? RealPathOfOpenFile(opened, real, sizeof real) : realpath(path, real) != nullptr;
    if (!made_now && S_ISREG(target->st_mode) &&
        ((found && BelowDataRoot(real)) || (realpath(folder, folder_real) && BelowDataRoot(folder_real)))) {
      snprintf(why, size, "a data file below the data root %s", DataRoot());
      return why;
    }
    return nullptr;
  }
  // Not there yet: made in the state folder, it would be a state file the
  // devices then map.
  char made[PATH_MAX], folder[PATH_MAX];
  struct stat folder_st, state_st;
  if (!dir[0] || !WouldMake(path, made, sizeof made)) return nullptr;
  FolderOf(made, folder, sizeof folder);
  if (stat(folder, &folder_st) != 0 || stat(dir, &state_st) != 0 || !SameFile(folder_st, state_st)) return nullptr;
  for (const char* name : kSimStateFiles) {
    if (strcmp(NameOf(made), name) != 0) continue;
    snprintf(why, size, "the simulated cabinet's state file %s%s", dir, name);
    return why;
  }
  return nullptr;
}
}  // namespace

const char* FileKindName(mode_t mode) {
  struct Kind {
    mode_t type;
    const char* name;
  };
  static const Kind kKinds[] = {{S_IFDIR, "a directory"},   {S_IFCHR, "a character device"},
                                {S_IFBLK, "a block device"}, {S_IFIFO, "a FIFO"},
                                {S_IFSOCK, "a socket"}};
  for (const Kind& k : kKinds) {
    if ((mode & S_IFMT) == k.type) return k.name;
  }
  return "of an unknown kind";
}

bool OutputKeepOff(const char* path, const char* what) {
  struct stat st;
  if (!path || stat(path, &st) != 0 || g_kept_off.count >= kKeptOffFiles) return false;
  g_kept_off.files[g_kept_off.count++] = {st.st_dev, st.st_ino, what};
  return true;
}

void OutputKeepOffClear() { g_kept_off.count = 0; }

bool OutputPathNotOwnFile(const char* who, const char* path) {
  struct stat st;
  char why[kWhySize];
  const char* own = OwnFile(path, stat(path, &st) == 0 ? &st : nullptr, -1, false, why, sizeof why);
  if (!own) return true;
  printf("%s: '%s' is %s: refused\n", who, path, own);
  return false;
}

bool OutputPathUsable(const char* who, const char* path) {
  struct stat st;
  if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
    printf("%s: '%s' is %s, not a regular file\n", who, path, FileKindName(st.st_mode));
    return false;
  }
  return OutputPathNotOwnFile(who, path);
}

bool OutputFolderNotOwnFiles(const char* who, const char* dir, const char* prefix, const char* suffix) {
  DIR* d = opendir(dir);
  if (!d) return true;
  bool spared = true;
  size_t p = strlen(prefix), s = strlen(suffix);
  while (const dirent* e = readdir(d)) {
    size_t n = strlen(e->d_name);
    if (n < p + s || strncmp(e->d_name, prefix, p) != 0 || strcmp(e->d_name + n - s, suffix) != 0) continue;
    char path[PATH_MAX + 256];
    snprintf(path, sizeof path, "%s/%s", dir, e->d_name);
    if (!OutputPathNotOwnFile(who, path)) {
      spared = false;
      break;
    }
  }
  closedir(d);
  return spared;
}

namespace {
void (*g_opened_hook)(const char*) = nullptr;
}  // namespace

void OutputSetOpenedHook(void (*opened)(const char* path)) { g_opened_hook = opened; }

int OpenOutputFd(const char* path) {
  // Not blocking and not emptying at open: a FIFO then fails at once (no
  // reader) or is seen below, a device is never truncated, and an own file
  // found by the open itself is left as it is.
  char why[kWhySize];
  bool made = false;
  int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    if (OwnFile(path, nullptr, -1, true, why, sizeof why)) {
      errno = EPERM;
      return -1;
    }
    made = true;
    fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  }
  if (fd < 0) return -1;
  if (g_opened_hook != nullptr) g_opened_hook(path);
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0) err = errno;
  else if (!S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
  else if (OwnFile(path, &st, fd, made, why, sizeof why)) err = EPERM;
  else if (ftruncate(fd, 0) != 0) err = errno;
  else if (fcntl(fd, F_SETFL, 0) != 0) err = errno;
  if (err != 0) {
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

FILE* OpenOutputFile(const char* path) {
  int fd = OpenOutputFd(path);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "wb");
  if (f == nullptr) {
    int err = errno;
    close(fd);
    errno = err;
  }
  return f;
}
