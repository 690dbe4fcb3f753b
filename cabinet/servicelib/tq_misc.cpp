/*
 * Reads the wall clock and subtracts two readings; the difference is negative when the clock was
 * set back between them.
 */
#include "cabinet/servicelib/tq_misc.h"

#include <cstddef>

struct timeval* tqMiscGetTimeOfDay(struct timeval* tv) {
  if (!tv) return nullptr;
  gettimeofday(tv, nullptr);
  return tv;
}

long long tqMiscElapsedUsec(const struct timeval* earlier, const struct timeval* later) {
  if (!earlier || !later) return -1;
  return (static_cast<long long>(later->tv_sec) - earlier->tv_sec) * 1000000LL +
         (static_cast<long long>(later->tv_usec) - earlier->tv_usec);
}
