// The whole program's frame time in play: the start menu walked into
// jungle_b_01 with seed 5 (as the program tests do), a Pteranodon shot at
// once the banner has gone, and the drawn frames of a fixed stretch of play
// timed by the program itself (--frame-timing). Prints the program's line
// and, from that one run, the frame's share of the 30-frames budget and the
// frame against the same frame with the scene render (the target's clears,
// draws, copies and blits) left out. Mesa's rasteriser gets a fixed four
// threads so runs compare, and the same run follows with none (the setting
// the tests use) beside it. Needs an X display (scripts/bench makes one).
//   bench_play [--dino PATH] [--data-root DIR]   (benchmark flags are ignored)
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {
constexpr int kStageRow = 3;      // jungle_b_01 in the start menu's stage list
constexpr int kTimedFrom = 600;   // the stage in play, banner gone
constexpr int kTimedTo = 1500;    // game frames: two a drawn frame
constexpr double kBudgetMs = 1000.0 / 30.0;

std::string Script() {
  std::ostringstream s;
  s << "100 tap z\n";
  int f = 110;
  for (int i = 0; i < kStageRow; ++i, f += 10) s << f << " tap down\n";
  s << f + 15 << " tap down\n";
  for (int i = 0; i < 4; ++i, f += 10) s << f << " tap z\n";
  s << "920 aim 1 338 77\n";
  for (int shot = 940; shot < 1300; shot += 24)
    s << shot << " press trigger1\n" << shot + 3 << " release trigger1\n" << shot + 6 << " press pump1\n"
      << shot + 9 << " release pump1\n";
  s << kTimedTo << " tap test\n";
  return s.str();
}

struct Timing {
  int frames = 0;
  double mean = 0, median = 0, p90 = 0, cpu = 0, update = 0, render = 0, backup = 0, render_wall = 0, waits = 0;
};

bool ParseTiming(const std::string& out, Timing* t) {
  const size_t at = out.find("frame timing:");
  if (at == std::string::npos) return false;
  return sscanf(out.c_str() + at,
                "frame timing: %d frames, wall ms mean %lf median %lf p90 %lf; main thread cpu ms: frame %lf "
                "update %lf render %lf backup %lf; render wall ms %lf (waits %lf)",
                &t->frames, &t->mean, &t->median, &t->p90, &t->cpu, &t->update, &t->render, &t->backup,
                &t->render_wall, &t->waits) == 10;
}

std::string Run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  std::string dino = DINO_EXE_PATH, root = DINO_DEMO_ROOT;
  for (int i = 1; i + 1 < argc; ++i) {
    if (strcmp(argv[i], "--dino") == 0) dino = argv[++i];
    else if (strcmp(argv[i], "--data-root") == 0) root = argv[++i];
  }
  if (!getenv("DISPLAY")) {
    fprintf(stderr, "bench_play: no X display\n");
    return 1;
  }
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  char dir[] = "/tmp/bench_play_XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string d = dir, script = d + "/play.txt";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  FILE* f = fopen(script.c_str(), "w");
  if (!f || symlink(root.c_str(), (d + "/data_root").c_str()) != 0) return 1;
  const std::string text = Script();
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  const std::string cmd = "'" + dino + "' --data-root '" + d + "/data_root/' --input-script '" + script +
                          "' --seed 5 --sound-fallback none --sound-clock frames --debug-tool start-menu "
                          "--frame-timing " + std::to_string(kTimedFrom) + " 2>&1";
  int status = 0;
  for (const char* threads : {"4", "0"}) {
    setenv("LP_NUM_THREADS", threads, 1);
    const std::string out = Run(cmd);
    Timing t;
    if (!ParseTiming(out, &t) || t.frames == 0) {
      fprintf(stderr, "bench_play: no timing line from %s\n%s", dino.c_str(), out.c_str());
      status = 1;
      break;
    }
    const double bare = t.mean - t.render_wall;
    printf("Play frame, jungle_b_01 seed 5, LP_NUM_THREADS=%s: %d drawn frames\n", threads, t.frames);
    printf("  wall ms: mean %.2f median %.2f p90 %.2f\n", t.mean, t.median, t.p90);
    printf("  main thread cpu ms: update %.2f, scene render %.2f, backup write %.2f, frame %.2f;"
           " scene render wall %.2f (waits for the GL %.2f)\n",
           t.update, t.render, t.backup, t.cpu, t.render_wall, t.waits);
    printf("\nPlay frame ratios, LP_NUM_THREADS=%s (lower is cheaper)\n", threads);
    printf("  %-46s %6.3f\n", "median frame / 30-frames budget", t.median / kBudgetMs);
    printf("  %-46s %6.3f\n", "p90 frame / 30-frames budget", t.p90 / kBudgetMs);
    if (bare > 0) printf("  %-46s %6.3f\n", "frame / frame without the scene render", t.mean / bare);
    printf("  %-46s %6.3f\n\n", "render waits / scene render wall", t.render_wall > 0 ? t.waits / t.render_wall : 0.0);
  }
  if (system(("rm -rf '" + d + "'").c_str()) != 0) fprintf(stderr, "bench_play: could not remove %s\n", dir);
  return status;
}
