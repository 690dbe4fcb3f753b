#include "framework/stop_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "framework/game_work.h"

namespace {
struct StopSignal {
  int sig;
  const char* name;
};
const StopSignal kStopSignals[] = {
    {SIGTERM, "SIGTERM"},
    {SIGINT, "SIGINT"},
    {SIGHUP, "SIGHUP"},
    {SIGQUIT, "SIGQUIT"},
};

// Who ends the run once a stop signal came.
enum EndBy { kEndNobodyYet, kEndInOrder, kEndByWatcher };

volatile sig_atomic_t g_taken;
std::atomic<bool> g_said{false};
std::atomic<int> g_end{kEndNobodyYet};
int g_wake[2] = {-1, -1};  // the handler's byte to the watcher
void (*g_last_write)() = nullptr;

// By the signal's default action, from whichever thread.
[[noreturn]] void EndBySignal(int sig) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
  _exit(128 + sig);  // a default action that does not end (none of the four)
}

void OnStopSignal(int sig) {
  // A second signal: whatever the first one's end is doing, it ends now.
  if (g_taken != 0) EndBySignal(sig);
  g_taken = sig;
  const int saved_errno = errno;
  const char byte = 1;
  if (g_wake[1] >= 0 && write(g_wake[1], &byte, 1) < 0) {
    // A full pipe already holds a wake-up.
  }
  errno = saved_errno;
}

void SayStop(int sig) {
  if (g_said.exchange(true)) return;
  printf("dino: %s (signal %d): the program ends\n", StopSignalName(sig), sig);
  fflush(stdout);
}

void SleepMicros(long micros) {
  timespec left = {micros / 1000000, (micros % 1000000) * 1000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void* RunLastWrite(void*) {
  if (g_last_write != nullptr) g_last_write();
  return nullptr;
}

// Bounded: a last write stuck on a lock the game thread holds, or on a
// disk that does not answer, does not keep the program from ending.
void LastWriteWithBound() {
  pthread_t writer;
  if (pthread_create(&writer, nullptr, RunLastWrite, nullptr) != 0) return;
  timespec deadline;
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += kStopSignalLastWriteMicros / 1000000;
  deadline.tv_nsec += (kStopSignalLastWriteMicros % 1000000) * 1000;
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000;
  }
  if (pthread_timedjoin_np(writer, nullptr, &deadline) != 0) pthread_detach(writer);
}

void* WatchStopSignals(void*) {
  char byte = 0;
  while (read(g_wake[0], &byte, 1) < 0 && errno == EINTR) {
  }
  SleepMicros(kStopSignalGraceMicros);
  const int sig = g_taken;
  int nobody = kEndNobodyYet;
  if (g_end.compare_exchange_strong(nobody, kEndByWatcher)) {
    // No frame took it: the game thread is in the boot, a wait or a stuck
    // call.
    SayStop(sig);
    QuitRequest();
    LastWriteWithBound();
  } else {
    // The orderly end runs: it may take its time, not for ever.
    SleepMicros(kStopSignalOrderlyEndMicros);
  }
  EndBySignal(sig);
}
}  // namespace

const char* StopSignalName(int sig) {
  for (const StopSignal& s : kStopSignals)
    if (s.sig == sig) return s.name;
  return "?";
}

void StopSignalsInstall() {
  signal(SIGXFSZ, SIG_IGN);
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_wake[0] = g_wake[1] = -1;
  } else {
    // The watcher blocks on its end of the pipe.
    fcntl(g_wake[0], F_SETFL, fcntl(g_wake[0], F_GETFL) & ~O_NONBLOCK);
    // The watcher takes none of the signals: they stay the other threads'.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_t watcher;
    if (pthread_create(&watcher, nullptr, WatchStopSignals, nullptr) == 0) pthread_detach(watcher);
    else printf("StopSignalsInstall: no watcher thread; a stop signal waits for the next frame\n");
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  // Calls it interrupts carry on.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const StopSignal& s : kStopSignals) sigaction(s.sig, &action, nullptr);
  atexit(StopSignalEndProgram);
}

void StopSignalPoll() {
  const int sig = g_taken;
  if (sig == 0 || g_said.load()) return;
  SayStop(sig);
  QuitRequest();
}

void StopSignalSetLastWrite(void (*last_write)()) { g_last_write = last_write; }

bool StopSignalEndBegins() {
  int nobody = kEndNobodyYet;
  return g_end.compare_exchange_strong(nobody, kEndInOrder) || g_end.load() == kEndInOrder;
}

void StopSignalWaitForEnd() {
  for (;;) pause();
}

void StopSignalEndProgram() {
  const int sig = g_taken;
  if (sig == 0) return;
  fflush(nullptr);
  EndBySignal(sig);
}
