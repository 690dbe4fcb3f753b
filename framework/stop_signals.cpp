#include "framework/stop_signals.h"

#include <signal.h>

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

volatile sig_atomic_t g_taken;
bool g_said;

void OnStopSignal(int sig) {
  if (g_taken == 0) g_taken = sig;
}
}  // namespace

const char* StopSignalName(int sig) {
  for (const StopSignal& s : kStopSignals)
    if (s.sig == sig) return s.name;
  return "?";
}

void StopSignalsInstall() {
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  // The default comes back with the first: a second signal ends a run
  // whose orderly end hangs. Calls it interrupts carry on.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const StopSignal& s : kStopSignals) sigaction(s.sig, &action, nullptr);
  atexit(StopSignalEndProgram);
}

void StopSignalPoll() {
  int sig = g_taken;
  if (sig == 0 || g_said) return;
  g_said = true;
  printf("dino: %s (signal %d): the program ends\n", StopSignalName(sig), sig);
  QuitRequest();
}

int StopSignalTaken() { return g_taken; }

void StopSignalEndProgram() {
  int sig = g_taken;
  if (sig == 0) return;
  fflush(nullptr);
  signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  sigprocmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
}
