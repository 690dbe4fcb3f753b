/*
 * Measures wall and CPU time of drawn frames from a chosen tick on and prints a summary.
 * FrameTimingFrameStart decides whether a frame counts, the part calls bracket sections inside it,
 * and FrameTimingFrameEnd adds the results to the totals in g_timing that FrameTimingReport
 * prints.
 */
#include "framework/frame_timing.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
struct PartTimes {
  double cpu_start, wall_start;
  double cpu, wall;  // this frame
};

struct FrameTiming {
  uint64_t from;
  bool in_frame;
  double frame_wall_start, frame_cpu_start;
  PartTimes part[kTimingParts];
  std::vector<double> wall;  // ms per frame
  double total_cpu;
  double part_cpu[kTimingParts], part_wall[kTimingParts];
};
FrameTiming g_timing = {};

double Seconds(clockid_t clock) {
  struct timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
double Wall() { return Seconds(CLOCK_MONOTONIC); }
// Counts the calling thread only, so a start and its stop must run on the same thread.
double Cpu() { return Seconds(CLOCK_THREAD_CPUTIME_ID); }

// Takes a copy because it sorts. For ten values and q 0.9, 8.1 + 0.5 is cut to index 8, the ninth
// smallest.
double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  size_t at = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(at, v.size() - 1)];
}
}  // namespace

void FrameTimingStart(uint64_t from) { g_timing.from = from; }
// True only between the start and end of a measured frame.
bool FrameTimingOn() { return g_timing.in_frame; }

void FrameTimingPartStart(FrameTimingPart part) {
  if (!g_timing.in_frame) return;
  g_timing.part[part].cpu_start = Cpu();
  g_timing.part[part].wall_start = Wall();
}

void FrameTimingPartStop(FrameTimingPart part) {
  if (!g_timing.in_frame) return;
  PartTimes& p = g_timing.part[part];
  // Adds up, so a part may run several times in one frame.
  p.cpu += Cpu() - p.cpu_start;
  p.wall += Wall() - p.wall_start;
}

void FrameTimingFrameStart(uint64_t tick) {
  // A from of 0 turns timing off.
  g_timing.in_frame = g_timing.from != 0 && tick >= g_timing.from;
  if (!g_timing.in_frame) return;
  for (PartTimes& p : g_timing.part) p.cpu = p.wall = 0.0;
  g_timing.frame_cpu_start = Cpu();
  g_timing.frame_wall_start = Wall();
}

void FrameTimingFrameEnd() {
  if (!g_timing.in_frame) return;
  g_timing.wall.push_back((Wall() - g_timing.frame_wall_start) * 1e3);
  g_timing.total_cpu += Cpu() - g_timing.frame_cpu_start;
  for (int n = 0; n < kTimingParts; ++n) {
    g_timing.part_cpu[n] += g_timing.part[n].cpu;
    g_timing.part_wall[n] += g_timing.part[n].wall;
  }
  g_timing.in_frame = false;
}

void FrameTimingReport() {
  const std::vector<double>& w = g_timing.wall;
  if (w.empty()) return;
  // Turns summed seconds into mean milliseconds: 1.0 s over 200 frames times 5 gives 5 ms. The
  // wall samples are already in milliseconds.
  const double n = static_cast<double>(w.size()), ms = 1e3 / n;
  double sum = 0.0;
  for (double v : w) sum += v;
  printf("frame timing: %zu frames, wall ms mean %.2f median %.2f p90 %.2f; main thread cpu ms: frame %.2f "
         "update %.2f render %.2f backup %.2f; render wall ms %.2f (waits %.2f)\n",
         w.size(), sum / n, Percentile(w, 0.5), Percentile(w, 0.9), g_timing.total_cpu * ms,
         g_timing.part_cpu[kTimingUpdate] * ms, g_timing.part_cpu[kTimingRender] * ms,
         g_timing.part_cpu[kTimingBackup] * ms, g_timing.part_wall[kTimingRender] * ms,
         (g_timing.part_wall[kTimingRender] - g_timing.part_cpu[kTimingRender]) * ms);
  fflush(stdout);
}
