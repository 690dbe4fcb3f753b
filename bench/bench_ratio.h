// Shared by the benchmarks: run them all, keep each run's CPU time, and
// print the ratio of ours to the reference for named pairs.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Console output plus the CPU time per iteration of every run, by name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> cpu;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

struct BenchPair {
  std::string what, ours, reference;
};

// Runs every registered benchmark into rep; false on a bad argument.
inline bool RunBenchmarks(int argc, char** argv, RatioReporter* rep) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(rep);
  benchmark::Shutdown();
  return true;
}

// One line per pair that ran: ours / reference.
inline void PrintRatios(const RatioReporter& rep, const char* title, const std::vector<BenchPair>& pairs) {
  std::printf("\n%s\n", title);
  for (const BenchPair& p : pairs) {
    auto o = rep.cpu.find(p.ours), g = rep.cpu.find(p.reference);
    if (o == rep.cpu.end() || g == rep.cpu.end() || g->second <= 0) continue;
    std::printf("  %-46s %6.3f\n", p.what.c_str(), o->second / g->second);
  }
}
