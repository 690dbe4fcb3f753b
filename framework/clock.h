// The microsecond clock of the whole program.
#pragma once
#include <cstdint>

struct timeval;

// Microseconds since the first call (that call stamps the base and returns
// about 0); wraps modulo 2^32. main calls it once before any thread starts,
// so the base is set race-free.
uint32_t GetTimeMicros();
// a - b, unsigned, so a difference across the wrap is still right.
uint32_t TimeDiffMicros(uint32_t a, uint32_t b);

// Test seam: the source of wall time (gettimeofday by default; null
// restores it). ClockReset forgets the base so the next call stamps it anew.
typedef void (*ClockSource)(struct timeval* now);
void ClockSetSource(ClockSource source);
// The source's wall time, for the code that stamps and times out on it (the
// JVS poll and the simulated base board read the same one, so a test that
// moves the clock moves both ends of the line).
void ClockNow(struct timeval* now);
void ClockReset();
