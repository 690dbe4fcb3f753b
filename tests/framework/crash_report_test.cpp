#include "framework/crash_report.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

// Outside any anonymous namespace: the backtrace names exported functions.
__attribute__((noinline)) void CrashTestRaise(int sig) {
  raise(sig);
  asm volatile("" ::: "memory");  // no tail call: this frame stays on the stack
}

// Each fatal signal ends the program by that signal, after a backtrace on
// stderr that names the function that raised it; where a sanitizer keeps
// the signal, its own report names the function instead.
TEST(CrashReportDeathTest, FatalSignalPrintsBacktraceAndKeepsTheSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
  for (int sig : signals) {
    SCOPED_TRACE(sig);
    if (CrashReportHandles(sig)) {
      std::string report = "dino: fatal signal " + std::to_string(sig) + " .*CrashTestRaise";
      EXPECT_EXIT((InstallCrashReport(), CrashTestRaise(sig)), testing::KilledBySignal(sig), report);
    } else {
      EXPECT_EXIT((InstallCrashReport(), CrashTestRaise(sig)), [](int) { return true; }, "CrashTestRaise");
    }
  }
}
