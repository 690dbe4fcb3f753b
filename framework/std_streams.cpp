#include "framework/std_streams.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// A pipe with room for one more write takes this much without waiting.
constexpr size_t kDirectWriteMax = PIPE_BUF;
// What the writer thread hands the descriptor at a time.
constexpr size_t kThreadWriteMax = 64 * 1024;
// The end waits this long on a standard output that takes nothing.
constexpr int kEndWaitSeconds = 1;

// The log's buffer and the writer's state, all under g_lock. Head and used
// are atomics too, so that the crash handler can read them.
pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_work;      // bytes for the writer thread
pthread_cond_t g_progress;  // the writer thread wrote, or gave up
char g_bytes[kLogBufferBytes];
std::atomic<size_t> g_head;  // the next byte to write out
std::atomic<size_t> g_used;
std::atomic<bool> g_busy;  // the writer thread is writing bytes at g_head
bool g_guarded;
bool g_ended;       // a real error: nothing is written any more
bool g_open_line;   // the bytes taken end inside a line
bool g_cutting;     // the rest of a line is dropped (the line is counted)
bool g_full_said;   // a full disk was named
uint64_t g_unsaid;  // dropped lines the log has not been told of yet
uint64_t g_reported;
std::atomic<uint64_t> g_dropped;

size_t Room() { return kLogBufferBytes - g_used; }

// The bytes from g_head that lie in one piece.
size_t Contiguous() { return std::min(g_used.load(), kLogBufferBytes - g_head); }

void Append(const char* p, size_t n) {
  size_t at = (g_head + g_used) % kLogBufferBytes;
  size_t first = std::min(n, kLogBufferBytes - at);
  memcpy(g_bytes + at, p, first);
  memcpy(g_bytes, p + first, n - first);
  g_used += n;
}

void Consume(size_t n) {
  g_head = (g_head + n) % kLogBufferBytes;
  g_used -= n;
}

// The lines the buffer holds, the one partly written included.
uint64_t LinesBuffered() {
  size_t first = Contiguous();
  const char* head = g_bytes + g_head;
  uint64_t lines = static_cast<uint64_t>(std::count(head, head + first, '\n') +
                                         std::count(g_bytes, g_bytes + (g_used - first), '\n'));
  return lines + g_open_line;
}

// Drops what the buffer holds (a descriptor that will not take it) and
// counts its lines.
void DropBuffered() {
  g_dropped += LinesBuffered();
  Consume(g_used);
  g_open_line = false;
}

bool NoRoomError(int err) { return err == ENOSPC || err == EFBIG || err == EDQUOT; }

// The failure to name on stderr, said by the caller once g_lock is let go:
// stderr may be the same stalled reader.
int g_unsaid_error;

// A write that failed for good (err) or found no room on the disk.
void WriteFailed(int err) {
  if (NoRoomError(err)) {
    if (!g_full_said) g_unsaid_error = err;
    g_full_said = true;
    DropBuffered();
    return;
  }
  g_unsaid_error = err;
  g_ended = true;
  DropBuffered();
}

// Names a failure WriteFailed recorded. Called without g_lock.
void SayFailure() {
  pthread_mutex_lock(&g_lock);
  int err = g_unsaid_error;
  g_unsaid_error = 0;
  pthread_mutex_unlock(&g_lock);
  if (err == 0) return;
  if (NoRoomError(err))
    fprintf(stderr, "LogOutputGuard: standard output has no room for the log (%s); what it refuses is dropped\n",
            strerror(err));
  else
    fprintf(stderr, "LogOutputGuard: standard output refuses the log (%s); its lines are dropped from here on\n",
            strerror(err));
}

const char kDroppedNote[] = "LogOutputGuard: %llu log lines dropped here (standard output did not take them)\n";

// The note of dropped lines before the next line taken; false when the
// buffer has no room for it and `need` bytes more.
bool TellDropped(size_t need) {
  if (g_unsaid == 0) return Room() >= need;
  char note[160];
  int n = snprintf(note, sizeof note, "%s", g_open_line ? "\n" : "");
  n += snprintf(note + n, sizeof note - static_cast<size_t>(n), kDroppedNote,
                static_cast<unsigned long long>(g_unsaid));
  if (Room() < static_cast<size_t>(n) + need) return false;
  Append(note, static_cast<size_t>(n));
  g_unsaid = 0;
  g_open_line = false;
  return true;
}

// One line, or the piece of one up to the end of what stdio handed over.
void TakePiece(const char* p, size_t n) {
  const bool ends_line = p[n - 1] == '\n';
  if (g_cutting) {
    g_cutting = !ends_line;
    return;
  }
  if (!g_ended && TellDropped(n)) {
    Append(p, n);
    g_open_line = !ends_line;
    return;
  }
  ++g_dropped;
  ++g_unsaid;
  g_cutting = !ends_line;
}

void* WriterThread(void*) {
  pthread_mutex_lock(&g_lock);
  for (;;) {
    while (g_used == 0 || g_ended) pthread_cond_wait(&g_work, &g_lock);
    const char* from = g_bytes + g_head;
    size_t n = std::min(Contiguous(), kThreadWriteMax);
    g_busy = true;
    pthread_mutex_unlock(&g_lock);
    // The bytes at g_head stay put while g_busy: callers only append.
    ssize_t w = write(STDOUT_FILENO, from, n);
    int err = errno;
    if (w < 0 && (err == EAGAIN || err == EWOULDBLOCK)) {
      struct pollfd p = {STDOUT_FILENO, POLLOUT, 0};
      poll(&p, 1, -1);
    }
    pthread_mutex_lock(&g_lock);
    g_busy = false;
    if (w > 0) Consume(static_cast<size_t>(w));
    else if (w == 0 || (err != EINTR && err != EAGAIN && err != EWOULDBLOCK)) WriteFailed(w < 0 ? err : ENOSPC);
    pthread_cond_broadcast(&g_progress);
    if (g_unsaid_error != 0) {
      pthread_mutex_unlock(&g_lock);
      SayFailure();
      pthread_mutex_lock(&g_lock);
    }
  }
  return nullptr;
}

// stdio's writer of the log, called with whole lines (line buffering) but
// for a line longer than stdio's buffer. It always answers that all was
// taken, so the stream never goes into its error state.
ssize_t WriteLog(void*, const char* buf, size_t size) {
  pthread_mutex_lock(&g_lock);
  for (size_t at = 0; at < size;) {
    const char* nl = static_cast<const char*>(memchr(buf + at, '\n', size - at));
    size_t end = nl ? static_cast<size_t>(nl - buf) + 1 : size;
    TakePiece(buf + at, end - at);
    at = end;
  }
  // The writer thread alone writes standard output: a write made here
  // would hold the game on a disk that stalls (poll says a regular file
  // always takes bytes) or a terminal with less room than the write.
  if (g_used > 0 && !g_busy) pthread_cond_signal(&g_work);
  pthread_mutex_unlock(&g_lock);
  SayFailure();
  return static_cast<ssize_t>(size);
}

bool StartWriter() {
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(&g_work, &attr);
  pthread_cond_init(&g_progress, &attr);
  pthread_condattr_destroy(&attr);
  // The thread takes no signal meant for the program; a fault of its own
  // still reaches the crash report.
  sigset_t all, old;
  sigfillset(&all);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&all, fault);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pthread_t thread;
  bool started = pthread_create(&thread, nullptr, WriterThread, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (started) pthread_detach(thread);
  return started;
}

// Waits until the buffer is written out, or standard output has taken
// nothing for kEndWaitSeconds; what is left then counts as dropped.
void WaitWrittenOut() {
  size_t before = g_used;
  timespec until;
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += kEndWaitSeconds;
  while ((g_used > 0 || g_busy) && !g_ended) {
    if (g_used > 0) pthread_cond_signal(&g_work);
    if (g_used == 0 && !g_busy) break;
    if (pthread_cond_timedwait(&g_progress, &g_lock, &until) == ETIMEDOUT) {
      if (g_used == before) break;
      before = g_used;
      clock_gettime(CLOCK_MONOTONIC, &until);
      until.tv_sec += kEndWaitSeconds;
    }
  }
  if (g_used == 0 || g_ended) return;
  // The writer thread may be held in its write for good: the rest is not
  // taken from under it, only counted, and no more lines are taken.
  g_dropped += LinesBuffered();
  if (!g_busy) Consume(g_used);
  g_ended = true;
}

void ReportAtExit() { LogOutputReport(); }

// Standard output's file as the crash report spills to it: a description
// of its own that never waits, where standard output is a terminal, pipe
// or socket (a regular file takes bytes without waiting for a reader).
int g_spill_fd = STDOUT_FILENO;

// A description of fd's file of the program's own, opened anew and not
// blocking, in fd's place: what the program writes there never waits on a
// reader (a terminal stopped by XOFF, a pipe nobody reads), and the
// description the program was started with, shared with its parent, keeps
// its flags. -1 where there is none (a regular file, or one that does not
// open again).
int NonBlockingReopen(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) return -1;
  char path[32];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
  if (g_guarded) return;
  // Standard error is written at once by whoever writes it (the end's
  // report, a crash report, the libraries): it never waits either; a line
  // it has no room for is lost.
  const int err = NonBlockingReopen(STDERR_FILENO);
  if (err >= 0) {
    dup2(err, STDERR_FILENO);
    close(err);
  }
  const int spill = NonBlockingReopen(STDOUT_FILENO);
  if (spill >= 0) g_spill_fd = spill;
  cookie_io_functions_t io = {};
  io.write = WriteLog;
  FILE* log = StartWriter() ? fopencookie(nullptr, "w", io) : nullptr;
  if (log == nullptr) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    return;
  }
  setvbuf(log, nullptr, _IOLBF, 0);
  stdout = log;
  g_guarded = true;
  atexit(ReportAtExit);
}

uint64_t LogLinesDropped() { return g_dropped.load(); }

void LogOutputReport() {
  fflush(stdout);
  if (g_guarded) {
    pthread_mutex_lock(&g_lock);
    if (g_unsaid != 0 && !g_ended) TellDropped(0);
    WaitWrittenOut();
    pthread_mutex_unlock(&g_lock);
    SayFailure();
  }
  uint64_t dropped = g_dropped.load();
  if (dropped != g_reported)
    fprintf(stderr, "LogOutputReport: log lines not written to standard output: %llu\n",
            static_cast<unsigned long long>(dropped));
  g_reported = dropped;
}

void LogOutputSpill() {
  if (!g_guarded || g_busy) return;
  size_t head = g_head, used = g_used;
  while (used > 0) {
    size_t n = std::min({used, kLogBufferBytes - head, kDirectWriteMax});
    ssize_t w = write(g_spill_fd, g_bytes + head, n);
    if (w <= 0) return;
    head = (head + static_cast<size_t>(w)) % kLogBufferBytes;
    used -= static_cast<size_t>(w);
  }
}
