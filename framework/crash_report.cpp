#include "framework/crash_report.h"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "framework/std_streams.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DINO_SANITIZER_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DINO_SANITIZER_BUILD 1
#endif
#endif

namespace {
struct FatalSignal {
  int sig;
  const char* name;
  bool sanitizer_owns;  // the sanitizers report these themselves
};
const FatalSignal kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV", true},
    {SIGBUS, "SIGBUS", true},
    {SIGFPE, "SIGFPE", true},
    {SIGILL, "SIGILL", false},
    {SIGABRT, "SIGABRT", false},
};
constexpr int kMaxFrames = 64;
constexpr size_t kAltStackSize = 64 * 1024;

// The handler may run on an overflowed stack: it gets one of its own.
char g_alt_stack[kAltStackSize];
bool g_installed;

// Only async-signal-safe calls below: write, poll, backtrace (warmed up at
// install time, so it loads nothing) and raise.
void WriteText(const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    ssize_t n = write(STDERR_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

void WriteNumber(int value) {
  char digits[16];
  int at = static_cast<int>(sizeof digits) - 1;
  digits[at] = '\0';
  unsigned v = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[--at] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && at > 1);
  if (value < 0) digits[--at] = '-';
  WriteText(digits + at);
}

void OnFatalSignal(int sig) {
  // The log lines still buffered come first: they lead up to the crash.
  LogOutputSpill();
  const char* name = "?";
  for (const FatalSignal& s : kFatalSignals)
    if (s.sig == sig) name = s.name;
  WriteText("dino: fatal signal ");
  WriteNumber(sig);
  WriteText(" (");
  WriteText(name);
  WriteText("); backtrace:\n");
  void* frames[kMaxFrames];
  int count = backtrace(frames, kMaxFrames);
  backtrace_symbols_fd(frames, count, STDERR_FILENO);
  // SA_RESETHAND has put back the default action; the signal is blocked
  // until the handler returns, then it ends the program.
  raise(sig);
}

bool Handles(const FatalSignal& s) {
#ifdef DINO_SANITIZER_BUILD
  return !s.sanitizer_owns;
#else
  (void)s;
  return true;
#endif
}
}  // namespace

bool CrashReportHandles(int sig) {
  for (const FatalSignal& s : kFatalSignals)
    if (s.sig == sig) return Handles(s);
  return false;
}

void InstallCrashReport() {
  if (g_installed) return;
  g_installed = true;
  // The first backtrace loads the unwinder, which allocates.
  void* warm[1];
  backtrace(warm, 1);
  stack_t alt = {};
  alt.ss_sp = g_alt_stack;
  alt.ss_size = sizeof g_alt_stack;
  sigaltstack(&alt, nullptr);
  struct sigaction action = {};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const FatalSignal& s : kFatalSignals)
    if (Handles(s)) sigaction(s.sig, &action, nullptr);
}
