#include "framework/std_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
std::atomic<uint64_t> g_dropped;

// Lines in a block the descriptor refused; a last line without its
// newline counts too.
uint64_t LinesIn(const char* buf, size_t size) {
  uint64_t lines = static_cast<uint64_t>(std::count(buf, buf + size, '\n'));
  return lines + (size > 0 && buf[size - 1] != '\n');
}

// The log's writer: stdio calls it with whole lines (line buffering).
// It always answers that all was taken, so the stream never goes into its
// error state and the next line is tried again.
ssize_t WriteLog(void*, const char* buf, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t w = write(STDOUT_FILENO, buf + done, size - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (g_dropped.fetch_add(LinesIn(buf + done, size - done)) == 0) {
        fprintf(stderr, "LogOutputGuard: standard output refuses the log (%s); its lines are dropped from here on\n",
                w < 0 ? strerror(errno) : "nothing written");
      }
      break;
    }
    done += static_cast<size_t>(w);
  }
  return static_cast<ssize_t>(size);
}
}  // namespace

void StandardStreamsFill() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number: this one, as the lower ones are open.
    int got = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (got >= 0 && got != fd) {
      dup2(got, fd);
      close(got);
    }
  }
}

void LogOutputGuard() {
  signal(SIGPIPE, SIG_IGN);
  fflush(stdout);
  cookie_io_functions_t io = {};
  io.write = WriteLog;
  FILE* log = fopencookie(nullptr, "w", io);
  if (log == nullptr) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    return;
  }
  setvbuf(log, nullptr, _IOLBF, 0);
  stdout = log;
}

uint64_t LogLinesDropped() { return g_dropped.load(); }

void LogOutputReport() {
  fflush(stdout);
  uint64_t dropped = g_dropped.load();
  if (dropped != 0)
    fprintf(stderr, "LogOutputReport: log lines not written to standard output: %llu\n",
            static_cast<unsigned long long>(dropped));
}
