/*
 * Turns wall time from a replaceable source into elapsed microseconds, counted from a base stamped
 * by the first reading.
 */
#include "framework/clock.h"

#include <sys/time.h>

namespace {
void SystemTime(struct timeval* now) { gettimeofday(now, nullptr); }

ClockSource g_source = SystemTime;
bool g_base_set = false;
struct timeval g_base;
}  // namespace

uint32_t GetTimeMicros() {
  struct timeval now;
  g_source(&now);
  if (!g_base_set) {
    g_base = now;
    g_base_set = true;
  }
  int64_t sec = static_cast<int64_t>(now.tv_sec) - g_base.tv_sec;
  int64_t usec = static_cast<int64_t>(now.tv_usec) - g_base.tv_usec;
  // Borrows a second: base 10.9 s and now 12.1 s give 2 and -800000, which become 1 and 200000.
  if (usec < 0) {
    sec -= 1;
    usec += 1000000;
  }
  // The sum is 64-bit, so only this cast wraps, about every 71.6 minutes.
  return static_cast<uint32_t>(static_cast<uint64_t>(sec * 1000000 + usec));
}

uint32_t TimeDiffMicros(uint32_t a, uint32_t b) { return a - b; }

void ClockNow(struct timeval* now) { g_source(now); }

void ClockSetSource(ClockSource source) { g_source = source ? source : SystemTime; }

// The source set by ClockSetSource stays in place.
void ClockReset() { g_base_set = false; }
