// Shared by the benchmarks: run them all, keep each benchmark's CPU time,
// and print the ratio of ours to the reference for named pairs. With
// repetitions (scripts/bench asks for them) the fastest repetition counts:
// on a shared machine the others measure the neighbours as well; the
// table then shows the aggregates only.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Console output plus the smallest CPU time per iteration of every
// benchmark, by name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> cpu;
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
        auto it = cpu.find(r.benchmark_name());
        const double t = r.GetAdjustedCPUTime();
        if (it == cpu.end() || t < it->second) cpu[r.benchmark_name()] = t;
      }
      if (r.run_type != Run::RT_Iteration || r.repetitions <= 1) shown.push_back(r);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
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

// One line per pair that ran: ours / reference (fastest repetitions).
inline void PrintRatios(const RatioReporter& rep, const char* title, const std::vector<BenchPair>& pairs) {
  std::printf("\n%s\n", title);
  for (const BenchPair& p : pairs) {
    auto o = rep.cpu.find(p.ours), g = rep.cpu.find(p.reference);
    if (o == rep.cpu.end() || g == rep.cpu.end() || g->second <= 0) continue;
    std::printf("  %-46s %6.3f\n", p.what.c_str(), o->second / g->second);
  }
}
