// The enemy pool's frame: 8, 32 and 128 dinosaurs on the first demo stage's
// ground (the same spacing for every count), each with its own Lua state
// running the demo data's dinosaur script, updated (the task group, then
// the settling against the world) for 600 frames. One update of the full
// pool is set against the frame budget of 16.7 ms and against the same pool
// whose think does nothing; the pool's parts (scripts, poses, settling) are
// timed alone to show where the time goes; the cost per enemy of each count
// shows how it grows with the herd (128 / 8 near 1 when it stays flat). The
// figures are CPU time on one core.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "enemy/enemy_script.h"
#include "enemy/enemy_spawn.h"
#include "render/model_draw.h"
#include "render/placement.h"
#include "render/scene_render.h"
#include "tests/enemy/enemy_stage.h"
#include "tools/lib/stage_writer.h"
#include "tests/test_walker.h"

namespace {

using namespace enemy_test;

constexpr int kFrames = 600;
constexpr double kBudgetSeconds = 1.0 / 60.0;

struct Pool {
  TempDataRoot root;
  CameraRecord camera{};
};

Pool* g_pool = nullptr;

// A fresh pool of `count` running `script`, spread over the stage in a grid
// of 16 columns.
void Spawn(const char* script, int count) {
  ResetTaskSystem();
  gGameWork.stage_progress.current_stage = kStageId;
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    Row r = {i + 1, 0, kEnemyStego, static_cast<float>(i % 16) * 8.0f - 60.0f,
             static_cast<float>(i / 16) * 8.0f - 30.0f, script, 1, 1, 100, 1.0f, 0};
    rows.push_back(r);
  }
  WriteStage(g_pool->root, rows);
  const int32_t list[] = {0, -1};
  EnemySpawnGroups(list);
  SetCamera(&g_pool->camera);
}

void Frame() {
  gGameWork.play.head.frames += 1;
  UpdateTaskGroup(kGroupEnemies);
  ResolveEnemyCollisions();
}

int Count(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// A fresh herd before every timed run (outside the timing), so that each run
// times the same 600 frames however many runs came before: a herd left
// running crowds and grows dearer by the frame.
void Fresh(benchmark::State& state, const char* script) {
  state.PauseTiming();
  Spawn(script, Count(state));
  for (int f = 0; f < 3; ++f) Frame();  // past the first updates: every enemy thinks
  state.ResumeTiming();
}

void RunPool(benchmark::State& state, const char* script) {
  for (auto _ : state) {
    Fresh(state, script);
    for (int f = 0; f < kFrames; ++f) Frame();
  }
}

void BM_Pool_demo_ai(benchmark::State& state) { RunPool(state, kDemoScript); }
void BM_Pool_empty_think(benchmark::State& state) { RunPool(state, "idle"); }

// The parts alone, over the demo pool: the think calls, the poses, the settling.
void BM_Part_scripts(benchmark::State& state) {
  for (auto _ : state) {
    Fresh(state, kDemoScript);
    for (int f = 0; f < kFrames; ++f)
      for (int i = 0; i < Count(state); ++i) EnemyRunScript(EnemySlot(i), "think");
  }
}
void BM_Part_poses(benchmark::State& state) {
  for (auto _ : state) {
    Fresh(state, kDemoScript);
    for (int f = 0; f < kFrames; ++f)
      for (int i = 0; i < Count(state); ++i) {
        StepMotion(&EnemySlot(i)->task.model);
        UpdateModelPose(&EnemySlot(i)->task.model);
      }
  }
}
void BM_Part_settling(benchmark::State& state) {
  for (auto _ : state) {
    Fresh(state, kDemoScript);
    for (int f = 0; f < kFrames; ++f) ResolveEnemyCollisions();
  }
}

// The herd sizes: the full pool last.
const int kCounts[] = {8, 32, static_cast<int>(kEnemyPoolSize)};
void Counts(benchmark::internal::Benchmark* b) {
  for (int n : kCounts) b->Arg(n);
}

BENCHMARK(BM_Pool_demo_ai)->Apply(Counts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pool_empty_think)->Apply(Counts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part_scripts)->Apply(Counts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part_poses)->Apply(Counts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part_settling)->Apply(Counts)->Unit(benchmark::kMillisecond);

double PerUpdate(const RatioReporter& rep, const std::string& name) {
  auto it = rep.cpu.find(name);
  // The reporter keeps CPU time per iteration in the benchmark's unit (ms).
  return it == rep.cpu.end() ? -1.0 : it->second / 1000.0 / kFrames;
}

}  // namespace

int main(int argc, char** argv) {
  Pool pool;
  g_pool = &pool;
  DinoStageSetUp(pool.root);
  if (!CopyDemoScript(pool.root, DINO_DEMO_ROOT)) {
    std::printf("bench_enemy: no %slua/enemy_AI/%s.lua\n", DINO_DEMO_ROOT, kDemoScript);
    return 1;
  }
  // The first demo stage's ground in place of the flat floor.
  StageMesh mesh = StageGroundMesh(kDemoStageLayouts[0]);
  StripObject o(mesh.positions, mesh.strips, mesh.colours);
  InstallGroundObject(&o.object);
  // The player and the game camera in the middle of the herd.
  SetTestWalkerPosition(zvVec{0, 0, 0});
  pool.camera.type = 383;
  pool.camera.data.eye[1] = 1.7f;
  pool.camera.data.look.target[2] = 10.0f;
  pool.camera.data.look.up[1] = 1.0f;

  RatioReporter rep;
  const bool ran = RunBenchmarks(argc, argv, &rep);
  if (ran) {
    const std::string full = "/" + std::to_string(kEnemyPoolSize);
    PrintRatios(rep, "Enemy pool of 128, demo script / empty think:",
                {{"one update of the pool", "BM_Pool_demo_ai" + full, "BM_Pool_empty_think" + full}});
    const double pool = PerUpdate(rep, "BM_Pool_demo_ai" + full);
    std::printf("\nOne update of the pool of 128 against the frame budget (16.7 ms):\n");
    const char* names[] = {"BM_Pool_demo_ai", "BM_Pool_empty_think", "BM_Part_scripts", "BM_Part_poses",
                           "BM_Part_settling"};
    for (const char* n : names) {
      const double t = PerUpdate(rep, n + full);
      if (t < 0) continue;
      std::printf("  %-24s %8.3f ms  %6.3f of the budget  %6.3f of the demo pool\n", n, t * 1e3, t / kBudgetSeconds,
                  pool > 0 ? t / pool : 0.0);
    }
    std::printf("\nCost per enemy of one update, by herd size (us), and 128 / 8:\n");
    std::printf("  %-24s", "");
    for (int c : kCounts) std::printf(" %8d", c);
    std::printf("  %8s\n", "128 / 8");
    for (const char* n : names) {
      double per[3];
      bool all = true;
      for (int k = 0; k < 3; ++k) {
        const double t = PerUpdate(rep, std::string(n) + "/" + std::to_string(kCounts[k]));
        per[k] = t / kCounts[k] * 1e6;
        all = all && t >= 0;
      }
      if (!all) continue;
      std::printf("  %-24s %8.3f %8.3f %8.3f  %8.3f\n", n, per[0], per[1], per[2], per[0] > 0 ? per[2] / per[0] : 0.0);
    }
    if (ScriptErrorText() != nullptr) std::printf("script error: %s\n", ScriptErrorText());
  }
  SetCamera(nullptr);
  DinoStageTearDown();
  return ran ? 0 : 1;
}
