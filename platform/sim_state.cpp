#include "platform/sim_state.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "framework/data_root.h"
#include "platform/sim_baseboard.h"
#include "platform/sim_eeprom.h"
#include "platform/sim_gpio.h"
#include "platform/sim_inputs.h"
#include "platform/sim_jvs_board.h"
#include "platform/sha256.h"

const char kSimSramFile[] = "sram.bin";
const char kSimEepromFile[] = "eeprom.bin";

namespace {
const char kDefaultFallbackParent[] = "/tmp/";
const char kFallbackPrefix[] = "dino_sim_state-";
const char kLockName[] = "lock";
const char kOwnerName[] = "data_root";  // a fallback folder's note of the data root it serves
enum {
  kDirSize = 512,
  kPathSize = 600,
  kWhySize = 700,
  kMemoryOnlySize = 1400,
  kMappedFiles = 4,
  kRecordFiles = 2,
};
const char* const kRecordNames[kRecordFiles] = {kSimSramFile, kSimEepromFile};
// A program killed a moment ago holds its locks until the kernel has torn
// it down: a start waits this long for them before it takes them for a
// live program's.
const unsigned kClaimWaitMillis = 5000;
const unsigned kClaimPollMillis = 10;

// A device's file as the claim holds it.
struct HeldFile {
  int fd;          // locked; -1 when none is held
  int open_error;  // why fd is open for reading only; 0 when it takes writes
  bool made;       // there was no file before: a new part, not a short one
};

struct StateFolder {
  bool resolved;
  char dir[kDirSize];                 // with a trailing '/'; empty when refused
  char fallback_parent[kDirSize];     // with a trailing '/'
  int lock_fd;                        // the claim; -1 without one
  HeldFile records[kRecordFiles];     // as kRecordNames
  unsigned claim_wait_ms;             // 0: kClaimWaitMillis
  char memory_only[kMemoryOnlySize];  // why no file is used this run; empty when they are
  char refused[kWhySize];             // why the fallback folder is refused, when that needs a buffer
};
StateFolder g_folder = {false, "", "", -1, {{-1, 0, false}, {-1, 0, false}}, 0, "", ""};

// The state is the cabinet's own: its folder and files are this user's
// alone, so no other user can read the counts, or take a lock on a file
// (a read-only descriptor is enough for one) and keep every start from
// claiming it. A folder or file of this user's made wider before is
// narrowed.
constexpr mode_t kStateFolderMode = 0700;
constexpr mode_t kStateFileMode = 0600;
void NarrowFolder(const char* dir) {
  struct stat st;
  if (stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) != 0)
    chmod(dir, st.st_mode & kStateFolderMode);
}
void NarrowFile(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) != 0)
    fchmod(fd, st.st_mode & kStateFileMode);
}

// Null when dir is a folder now, else why it is not.
const char* MakeDir(const char* dir) {
  if (mkdir(dir, kStateFolderMode) != 0 && errno != EEXIST) return strerror(errno);
  struct stat st;
  if (stat(dir, &st) != 0) return strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  NarrowFolder(dir);
  return nullptr;
}

// The fallback folder serves the root it names in its note: a new folder
// (or one whose note was never written) gets the note, a folder that names
// another root is refused. Null when the folder is this root's.
const char* OwnFolder(const char* folder, const char* root) {
  char note[kPathSize];
  int n = snprintf(note, sizeof note, "%s/%s", folder, kOwnerName);
  if (n < 0 || static_cast<size_t>(n) >= sizeof note) return "the path does not fit";
  int fd = open(note, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    fd = open(note, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return strerror(errno);
    size_t len = strlen(root);
    bool written = write(fd, root, len) == static_cast<ssize_t>(len) && write(fd, "\n", 1) == 1;
    int err = errno;
    if (close(fd) != 0 && written) {
      written = false;
      err = errno;
    }
    return written ? nullptr : strerror(err);
  }
  if (fd < 0) return errno == ELOOP ? "its note of the data root is a symlink" : strerror(errno);
  char named[PATH_MAX + 2] = {};
  struct stat st;
  ssize_t got = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? read(fd, named, sizeof named - 1) : -1;
  close(fd);
  if (got < 0) return "its note of the data root cannot be read";
  // Byte for byte, with its length: a root's path may itself hold a newline.
  const size_t len = strlen(root);
  if (static_cast<size_t>(got) == len + 1 && memcmp(named, root, len) == 0 && named[len] == '\n') return nullptr;
  if (got > 0 && named[got - 1] == '\n') named[got - 1] = '\0';
  snprintf(g_folder.refused, sizeof g_folder.refused, "it holds the state of the data root %.600s", named);
  return g_folder.refused;
}

// The fallback folder of this data root into out (no trailing '/'), made
// 0700 when missing. Null when it is a folder of this user's for this
// root, else why it is refused: another user's folder, or a symlink to
// one, would share or overwrite someone else's state. The name is a strong
// hash of the root's real path, so no two roots are given one folder.
const char* MakePrivateDir(char* out, size_t size) {
  char real[PATH_MAX];
  const char* root = realpath(DataRoot(), real) ? real : DataRoot();
  char hash[kSha256HexSize];
  Sha256Hex(root, strlen(root), hash);
  const char* parent = g_folder.fallback_parent[0] ? g_folder.fallback_parent : kDefaultFallbackParent;
  int n = snprintf(out, size, "%s%s%s", parent, kFallbackPrefix, hash);
  if (n < 0 || static_cast<size_t>(n) >= size) return "the path does not fit";
  if (mkdir(out, 0700) != 0 && errno != EEXIST) return strerror(errno);
  struct stat st;
  if (lstat(out, &st) != 0) return strerror(errno);
  if (S_ISLNK(st.st_mode)) return "it is a symlink";
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (st.st_uid != geteuid()) return "it belongs to another user";
  return OwnFolder(out, root);
}

void ResolveDefault() {
  // Parent of the data root: strip the trailing '/' and the last component.
  char parent[kDirSize];
  snprintf(parent, sizeof parent, "%s", DataRoot());
  size_t n = strlen(parent);
  while (n > 1 && parent[n - 1] == '/') parent[--n] = '\0';
  char* slash = strrchr(parent, '/');
  if (slash) slash[1] = '\0';
  else parent[0] = '\0';  // a bare relative name: beside it is the working folder
  char dir[kDirSize];
  int len = snprintf(dir, sizeof dir, "%ssim_state/", parent);
  const char* why = len > 0 && static_cast<size_t>(len) < sizeof dir ? MakeDir(dir) : "the path does not fit";
  if (!why) {
    snprintf(g_folder.dir, sizeof g_folder.dir, "%s", dir);
    return;
  }
  char fallback[kDirSize - 1];  // room for the trailing '/' in g_folder.dir
  const char* refused = MakePrivateDir(fallback, sizeof fallback);
  if (refused) {
    printf("SimStateDir: no state folder beside the data root %s (%s), and its fallback %s is refused (%s): "
           "both devices run in memory this run\n",
           DataRoot(), why, fallback, refused);
    snprintf(g_folder.memory_only, sizeof g_folder.memory_only, "the fallback state folder %s is refused: %s",
             fallback, refused);
    return;
  }
  printf("SimStateDir: no state folder beside the data root %s (%s), the state files go to %s/\n", DataRoot(), why,
         fallback);
  snprintf(g_folder.dir, sizeof g_folder.dir, "%s/", fallback);
}

void DropRecordFiles() {
  for (HeldFile& h : g_folder.records) {
    if (h.fd >= 0) close(h.fd);
    h = HeldFile{-1, 0, false};
  }
}

// Files mapped from the old folder go, and the claim on it.
void ReleaseFolder() {
  SimBaseboardReleaseFiles();
  SimEepromReleaseFiles();
  if (g_folder.lock_fd >= 0) close(g_folder.lock_fd);
  g_folder.lock_fd = -1;
  DropRecordFiles();
  g_folder.memory_only[0] = '\0';
}

uint64_t MonotonicMillis() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
}

// The claim's one bound for all its locks, and its one line about waiting.
struct ClaimWait {
  uint64_t until_ms;
  unsigned wait_ms;
  bool said;
  char holder[48];  // ", by another user (uid N)" when that is who holds the lock; "" else
};

// When the program that holds fd's lock is another user's, ", by another
// user (uid N)" into wait->holder, as the kernel's table of locks names its
// process; else nothing.
void NoteLockHolder(int fd, ClaimWait* wait) {
  wait->holder[0] = '\0';
  struct stat st;
  FILE* locks = fstat(fd, &st) == 0 ? fopen("/proc/locks", "re") : nullptr;
  if (locks == nullptr) return;
  char line[256];
  while (fgets(line, sizeof line, locks) != nullptr) {
    unsigned long pid = 0, inode = 0;
    unsigned dev_major = 0, dev_minor = 0;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->".
    if (strstr(line, "->") != nullptr ||
        sscanf(line, "%*d: %*s %*s %*s %lu %x:%x:%lu", &pid, &dev_major, &dev_minor, &inode) != 4)
      continue;
    if (inode != st.st_ino || dev_major != major(st.st_dev) || dev_minor != minor(st.st_dev)) continue;
    char proc[64];
    snprintf(proc, sizeof proc, "/proc/%lu", pid);
    struct stat holder;
    if (stat(proc, &holder) == 0 && holder.st_uid != geteuid()) {
      snprintf(wait->holder, sizeof wait->holder, ", by another user (uid %u)", static_cast<unsigned>(holder.st_uid));
      break;
    }
  }
  fclose(locks);
}

// An exclusive lock on fd; a lock held by another program is waited for up
// to the bound. 0, or the errno (EWOULDBLOCK: still held at the bound).
int TakeLock(int fd, const char* path, ClaimWait* wait) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    int err = errno;
    if (err == EINTR) continue;
    if (err == EWOULDBLOCK && MonotonicMillis() >= wait->until_ms) NoteLockHolder(fd, wait);
    if (err != EWOULDBLOCK || MonotonicMillis() >= wait->until_ms) return err;
    if (!wait->said) {
      printf("SimStateClaim: %s is locked: waiting up to %u ms for the program that holds it to end\n", path,
             wait->wait_ms);
      wait->said = true;
    }
    usleep(kClaimPollMillis * 1000u);
  }
}

// Opens a device's file as its mapping wants it, without waiting on a FIFO
// put in its place; one that takes no writes is opened to be read, with
// open_error saying why. -1 when it does not open at all.
int OpenRecordFile(const char* path, int* open_error, bool* made) {
  struct stat st;
  *made = stat(path, &st) != 0 && errno == ENOENT;
  *open_error = 0;
  int fd = open(path, O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, kStateFileMode);
  if (fd >= 0) {
    NarrowFile(fd);
    return fd;
  }
  *open_error = errno;
  return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// The lock file as the claim holds it, never through a symlink.
int OpenLockFile(const char* path) {
  const int fd = open(path, O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, kStateFileMode);
  if (fd >= 0) NarrowFile(fd);
  return fd;
}

bool InUse(const char* dir, const char* path, const ClaimWait* wait) {
  printf("SimStateClaim: the state folder %s is in use by another program (%s is locked%s): ending\n", dir, path,
         wait->holder);
  if (g_folder.lock_fd >= 0) close(g_folder.lock_fd);
  g_folder.lock_fd = -1;
  DropRecordFiles();
  return false;
}

// Locks each device's file that the mapping will use, and holds it for
// the program's life: the lock file alone does not keep a second program
// off the records once it is removed or replaced. A file that is no
// regular file, or does not open, is left to SimStateMap, which runs that
// device in memory. Null, or why a file cannot be locked (into path).
const char* LockRecordFiles(ClaimWait* wait, char* path, size_t size, bool* in_use) {
  for (int i = 0; i < kRecordFiles; ++i) {
    if (!SimStatePath(path, size, kRecordNames[i])) continue;
    HeldFile& h = g_folder.records[i];
    int fd = OpenRecordFile(path, &h.open_error, &h.made);
    struct stat st;
    if (fd < 0) continue;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      continue;
    }
    if (int err = TakeLock(fd, path, wait)) {
      close(fd);
      *in_use = err == EWOULDBLOCK;
      return strerror(err);
    }
    h.fd = fd;
  }
  return nullptr;
}
}  // namespace

const char* const kSimStateFiles[kSimStateFileCount] = {kSimSramFile, kSimEepromFile, kLockName, kOwnerName};

bool SimSetStateDir(const char* dir) {
  if (!dir || !dir[0]) return false;
  size_t n = strlen(dir);
  bool slash = dir[n - 1] == '/';
  if (n + (slash ? 0 : 1) >= sizeof g_folder.dir) return false;
  ReleaseFolder();
  snprintf(g_folder.dir, sizeof g_folder.dir, "%s%s", dir, slash ? "" : "/");
  g_folder.resolved = true;
  return true;
}

void SimStateUseDefaultDir(const char* fallback_parent) {
  ReleaseFolder();
  g_folder.resolved = false;
  g_folder.dir[0] = '\0';
  snprintf(g_folder.fallback_parent, sizeof g_folder.fallback_parent, "%s", fallback_parent ? fallback_parent : "");
}

const char* SimStateDir() {
  if (!g_folder.resolved) {
    g_folder.resolved = true;
    ResolveDefault();
  }
  return g_folder.dir;
}

bool SimStatePath(char* out, size_t size, const char* name) {
  const char* dir = SimStateDir();
  int n = snprintf(out, size, "%s%s", dir, name);
  if (!dir[0] || n < 0 || static_cast<size_t>(n) >= size) {
    if (size) out[0] = '\0';
    return false;
  }
  return true;
}

const char* SimStateDirResolved() { return g_folder.resolved ? g_folder.dir : ""; }

void SimStateSetClaimWait(unsigned millis) { g_folder.claim_wait_ms = millis; }

bool SimStateClaim() {
  const char* dir = SimStateDir();
  if (g_folder.lock_fd >= 0 || g_folder.memory_only[0]) return true;
  ClaimWait wait;
  wait.wait_ms = g_folder.claim_wait_ms ? g_folder.claim_wait_ms : kClaimWaitMillis;
  wait.until_ms = MonotonicMillis() + wait.wait_ms;
  wait.said = false;
  wait.holder[0] = '\0';
  char path[kPathSize];
  const char* why = nullptr;
  int fd = -1;
  if (!SimStatePath(path, sizeof path, kLockName)) {
    snprintf(path, sizeof path, "%s%s", dir, kLockName);
    why = "the path does not fit";
  } else if ((fd = OpenLockFile(path)) < 0) {
    int err = errno;
    struct stat st;
    why = err == ELOOP && lstat(path, &st) == 0 && S_ISLNK(st.st_mode) ? "it is a symlink, refused" : strerror(err);
  } else if (int err = TakeLock(fd, path, &wait)) {
    close(fd);
    if (err == EWOULDBLOCK) return InUse(dir, path, &wait);
    why = strerror(err);
  } else {
    g_folder.lock_fd = fd;
    bool in_use = false;
    why = LockRecordFiles(&wait, path, sizeof path, &in_use);
    if (in_use) return InUse(dir, path, &wait);
    if (why) {
      close(g_folder.lock_fd);
      g_folder.lock_fd = -1;
      DropRecordFiles();
    }
  }
  if (why) {
    printf("SimStateClaim: %s cannot be locked (%s): both devices run in memory this run\n", path, why);
    snprintf(g_folder.memory_only, sizeof g_folder.memory_only, "its state folder could not be locked: %s", why);
    return true;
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
// What each mapping is, for the questions asked of it later.
struct MappedFile {
  unsigned char* base;  // null: a free row
  size_t size;
  bool kept;      // reaches its file
  bool unsynced;  // a sync failed: the file takes nothing more
  dev_t dev;      // the mapped file, which its path must still name
  ino_t ino;
  char path[kPathSize];
};
std::mutex g_files_lock;
MappedFile g_files[kMappedFiles];

unsigned char* Track(unsigned char* base, size_t size, bool kept, const char* path, int fd = -1) {
  if (!base) return base;
  std::lock_guard<std::mutex> hold(g_files_lock);
  for (MappedFile& f : g_files) {
    if (f.base) continue;
    f = MappedFile{};
    f.base = base;
    f.size = size;
    f.kept = kept;
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0) {
      f.dev = st.st_dev;
      f.ino = st.st_ino;
    }
    snprintf(f.path, sizeof f.path, "%s", path);
    return base;
  }
  printf("SimStateMap: %s mapped, but the %d rows of mapped files are full: it cannot be kept in memory later\n",
         path, kMappedFiles);
  return base;
}

MappedFile* Find(const unsigned char* base) {
  for (MappedFile& f : g_files)
    if (base && f.base == base) return &f;
  return nullptr;
}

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
  return Track(mem, size, false, path);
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

// Gives every page of the file its blocks: a hole of a sparse file (made by
// truncate, or a sparse-aware copy) on a full disk would make the first
// store into its page a SIGBUS. Leaves the bytes as they are; false with
// errno set when the disk has no room.
bool AllocateBlocks(int fd, size_t size) {
  int err = posix_fallocate(fd, 0, static_cast<off_t>(size));
  if (err == 0) return true;
  errno = err;
  return false;
}
}  // namespace

namespace {
// The claim's descriptor of a device's file, duplicated; -1 when it holds none.
int HeldRecordFile(const char* name, int* open_error, bool* made) {
  for (int i = 0; i < kRecordFiles; ++i) {
    const HeldFile& h = g_folder.records[i];
    if (h.fd < 0 || strcmp(name, kRecordNames[i]) != 0) continue;
    *open_error = h.open_error;
    *made = h.made;
    return fcntl(h.fd, F_DUPFD_CLOEXEC, 0);
  }
  return -1;
}
}  // namespace

unsigned char* SimStateMap(const char* name, size_t size, SimStateFill fill) {
  char path[kPathSize];
  SimStateDir();
  if (g_folder.memory_only[0]) {
    bool have_dir = SimStatePath(path, sizeof path, name);
    if (!have_dir) snprintf(path, sizeof path, "%s", name);
    int readable = have_dir ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    unsigned char* mem = MemoryOnly(path, readable, size, fill, g_folder.memory_only);
    if (readable >= 0) close(readable);
    return mem;
  }
  if (!SimStatePath(path, sizeof path, name)) {
    snprintf(path, sizeof path, "%s", name);
    return MemoryOnly(path, -1, size, fill, "its path in the state directory does not fit");
  }
  // The file the claim locked, else opened here (a test's folder, or a
  // file that was no regular file at the claim).
  int open_error = 0;
  bool made = false;
  int fd = HeldRecordFile(name, &open_error, &made);
  if (fd < 0) fd = OpenRecordFile(path, &open_error, &made);
  if (fd < 0 || open_error != 0) {
    unsigned char* mem = MemoryOnly(path, fd, size, fill, strerror(open_error ? open_error : errno));
    if (fd >= 0) close(fd);
    return mem;
  }
  unsigned char* mem = nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    mem = MemoryOnly(path, -1, size, fill, strerror(errno));
  } else if (!S_ISREG(st.st_mode)) {
    mem = MemoryOnly(path, -1, size, fill, "not a regular file");
  } else {
    size_t have = static_cast<size_t>(st.st_size);
    // A file cut short lost records: the records' own lines come after. An
    // empty one is a new part's (a start refused after the claim made it).
    if (have < size && have > 0 && !made)
      printf("SimStateMap: %s is short: %zu bytes of the %zu it needs; the rest is filled as a new part's\n", path,
             have, size);
    if ((have < size && !CompleteFile(fd, have, size, fill)) || !AllocateBlocks(fd, size)) {
      mem = MemoryOnly(path, fd, size, fill, strerror(errno));
    } else {
      void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (base != MAP_FAILED) mem = Track(static_cast<unsigned char*>(base), size, true, path, fd);
      else mem = MemoryOnly(path, fd, size, fill, strerror(errno));
    }
  }
  close(fd);
  return mem;
}

namespace {
// Moves the mapping's bytes into memory of the program's own, at the same
// address; false with the reason said when it cannot. Called with
// g_files_lock held.
bool KeepInMemoryLocked(MappedFile* f, const char* why) {
  // A copy moved over the shared mapping in one step: the device's pointer
  // stays good and reads what it read before.
  void* copy = mmap(nullptr, f->size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (copy == MAP_FAILED) {
    printf("SimStateMap: %s cannot be kept in memory (%s): no memory for it (%s)\n", f->path, why, strerror(errno));
    return false;
  }
  memcpy(copy, f->base, f->size);
  if (mremap(copy, f->size, f->size, MREMAP_MAYMOVE | MREMAP_FIXED, f->base) == MAP_FAILED) {
    printf("SimStateMap: %s cannot be kept in memory (%s): %s\n", f->path, why, strerror(errno));
    munmap(copy, f->size);
    return false;
  }
  f->kept = false;
  return true;
}

// Whether the path still names the mapped file: one replaced by a rename
// (a copy moved over it, as rsync or an editor's save does) or removed
// while the program runs is another program's to claim, and what is booked
// into the file no name leads to is lost.
bool StillNamed(const MappedFile* f) {
  if (f->ino == 0) return true;
  struct stat st;
  return stat(f->path, &st) == 0 && st.st_dev == f->dev && st.st_ino == f->ino;
}
}  // namespace

void SimStateSync(const unsigned char* base, size_t at, size_t n) {
  std::lock_guard<std::mutex> hold(g_files_lock);
  MappedFile* f = Find(base);
  if (!f || !f->kept || f->unsynced || n == 0 || at > f->size || n > f->size - at) return;
  if (!StillNamed(f)) {
    // Said once: the device goes on in memory, as for a file that cannot
    // be mapped, and books nothing more into the lost file.
    if (KeepInMemoryLocked(f, "replaced or removed"))
      printf("SimStateMap: %s is no longer the file this program mapped (replaced or removed while it runs): this "
             "run keeps the device in memory from here on; nothing stored reaches a file\n",
             f->path);
    return;
  }
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t from = at / page * page;
  if (msync(const_cast<unsigned char*>(base) + from, at + n - from, MS_SYNC) == 0) return;
  f->unsynced = true;
  printf("SimStateMap: %s does not take what is stored (%s): the %zu bytes stored at 0x%zx, and all stored after "
         "them, do not reach the disk\n",
         f->path, strerror(errno), n, at);
}

void SimStateUnmap(unsigned char* base, size_t size) {
  if (!base) return;
  {
    std::lock_guard<std::mutex> hold(g_files_lock);
    if (MappedFile* f = Find(base)) *f = MappedFile{};
  }
  munmap(base, size);
}

bool SimStateKept(const unsigned char* base) {
  std::lock_guard<std::mutex> hold(g_files_lock);
  const MappedFile* f = Find(base);
  return base && (!f || f->kept);
}

void SimStateKeepInMemory(unsigned char* base, const char* why) {
  std::lock_guard<std::mutex> hold(g_files_lock);
  MappedFile* f = Find(base);
  if (!f || !f->kept) return;
  if (!KeepInMemoryLocked(f, why)) return;
  printf("SimStateMap: %s is kept in memory for this run too (%s): nothing stored this run reaches the file\n",
         f->path, why);
}
