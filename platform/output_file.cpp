#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

bool OutputPathUsable(const char* who, const char* path) {
  struct stat st;
  if (stat(path, &st) != 0 || S_ISREG(st.st_mode)) return true;
  printf("%s: '%s' is %s, not a regular file\n", who, path, FileKindName(st.st_mode));
  return false;
}

int OpenOutputFd(const char* path) {
  // Not blocking and not emptying at open: a FIFO then fails at once (no
  // reader) or is seen below, and a device is never truncated.
  int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0) err = errno;
  else if (!S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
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
