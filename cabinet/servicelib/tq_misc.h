// Time-of-day helpers.
#pragma once
#include <sys/time.h>

struct timeval* tqMiscGetTimeOfDay(struct timeval* tv);
// (later - earlier) in microseconds; -1 when either is null.
long long tqMiscElapsedUsec(const struct timeval* earlier, const struct timeval* later);
