#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

namespace fs = std::filesystem;

// The frame number logged after a marker, or -1.
long long FrameAfter(const std::string& output, const std::string& marker) {
  size_t at = output.find(marker);
  if (at == std::string::npos) return -1;
  return atoll(output.c_str() + at + marker.size());
}

// Monitor 0 (the right half) outside the target briefing, which stands over
// the whole start camera: its heading and target name, its panel, player 1's
// reserve box and the credit line are left out.
bool OutsideBriefing(int x, int y) {
  const int box[4][4] = {{150, 18, 490, 90}, {5, 90, 635, 390}, {0, 388, 322, 468}, {260, 450, 375, 480}};
  for (const auto& b : box)
    if (x >= b[0] && x < b[2] && y >= b[1] && y < b[3]) return false;
  return true;
}

// Of the sampled pixels of monitor 0 outside the briefing, how many there
// are and how many differ clearly between two shots.
struct Changed {
  int sampled = 0, changed = 0;
};
Changed ChangedPixels(const Image& a, const Image& b) {
  Changed n;
  for (int y = 0; y < 480; y += 2) {
    for (int x = 0; x < 640; x += 2) {
      if (!OutsideBriefing(x, y)) continue;
      ++n.sampled;
      const uint8_t* p = a.At(640 + x, y);
      const uint8_t* q = b.At(640 + x, y);
      if (abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2]) > 30) ++n.changed;
    }
  }
  return n;
}

std::string Shot(const std::string& dir, long long frame) {
  char name[32];
  snprintf(name, sizeof name, "/frame_%06lld.png", frame);
  return dir + name;
}

// The first stage's start camera comes in over the stage and ends at the
// players' start place; the picture half-way differs from the end's around
// the target briefing. The run ends soon after game play begins (434 frames
// after the stage start: the briefing and its fade-out).
TEST(ProgramCamera, TheStageStartFliesItsCameraToTheStartPlace) {
  PrivateDataRoot dir;
  ASSERT_FALSE(dir.root.empty());
  const std::string shots = dir.dir + "/shots";
  std::string script = WriteTempFile(
      "camera_start.txt", StartMenuScript(0) + std::to_string(kStartMenuStageStart + 434 + 30) + " tap test\n");
  std::vector<std::string> args = {"--data-root", dir.root, "--input-script", script, "--screenshot-dir", shots,
                                   "--screenshot-every", "10"};
  for (const std::string& a : StartMenuArgs()) args.push_back(a);
  ProgramResult r = RunProgram(args, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  const long long start = FrameAfter(r.output, "lua/stage/jungle_a_01/st_start_script.lua from frame ");
  const size_t at = r.output.find("StageStartCameraRun: end camera at");
  ASSERT_NE(at, std::string::npos) << r.output;
  float x = 0, y = 0, z = 0;
  long long end = -1;
  ASSERT_EQ(sscanf(r.output.c_str() + at, "StageStartCameraRun: end camera at (%f, %f, %f) on frame %lld", &x, &y,
                   &z, &end),
            4);
  // The stage's first start place at the walker's eye height.
  EXPECT_NEAR(x, 0.0f, 0.01f);
  EXPECT_NEAR(y, 1.7f, 0.01f);
  EXPECT_NEAR(z, -70.0f, 0.01f);
  ASSERT_GT(start, 0) << r.output;
  ASSERT_GT(end, start + 100) << r.output;
  const std::vector<int> phases = PhasesSeen(r.output);
  EXPECT_NE(std::find(phases.begin(), phases.end(), 12), phases.end()) << "the game play follows";
  // Shots on the tens: one half-way, one just after the end camera (which
  // holds until the game play).
  const long long mid = ((start + end) / 2 + 9) / 10 * 10, last = (end + 9) / 10 * 10;
  Image a, b;
  ASSERT_TRUE(ReadPng(Shot(shots, mid), &a)) << mid;
  ASSERT_TRUE(ReadPng(Shot(shots, last), &b)) << last;
  const Changed changed = ChangedPixels(a, b);
  EXPECT_GT(changed.changed, changed.sampled / 4) << "frames " << mid << " and " << last;
  remove(script.c_str());
}

// A run-time error on line 5 of the start camera's script, or a loop there
// that never ends, is recorded with the script's path and line, and the next
// frame shows ERROR 10.
TEST(ProgramCamera, AnErrorInTheStartScriptShowsError10) {
  struct Case {
    const char* what;
    const char* line5;
  };
  const Case cases[] = {
      {"a call of a missing function", "  no_such_camera_call(frames)\n"},
      {"a loop that never ends", "  while frames > 0 do frames = frames + 1 end\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrivateDataRoot dir;
    ASSERT_FALSE(dir.root.empty());
    fs::path root = dir.dir + "/copy";
    fs::copy(DINO_DEMO_ROOT, root, fs::copy_options::recursive);
    const fs::path path = root / "lua/stage/jungle_a_01/st_start_script.lua";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("start_camera_param = { { 0, 20, 0 }, { 0, 0, 50 } }\n"
          "function demo_camera_script()\n"
          "  local frames = get_main_game_now_frame()\n"
          "  frames = frames + 1\n",
          f);
    fputs(c.line5, f);
    fputs("end\n", f);
    fclose(f);
    std::string shot = WriteTempFile("camera_error.png", "");
    std::string script = WriteTempFile(
        "camera_error.txt", StartMenuScript(0) + std::to_string(kStartMenuStageStart + 137) + " tap test\n");
    ProgramResult r = RunProgram({"--data-root", root.string() + "/", "--debug-tool", "start-menu", "--input-script",
                                  script, "--screenshot", std::to_string(kStartMenuStageStart + 87) + ":" + shot},
                                 kProgramTimeoutMs);
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("RunCameraScript: " + path.string() + " : 5 line"), std::string::npos) << r.output;
    const std::vector<int> phases = PhasesSeen(r.output);
    EXPECT_EQ(std::find(phases.begin(), phases.end(), 12), phases.end()) << r.output;
    Image im;
    ASSERT_TRUE(ReadPng(shot, &im));
    ExpectError10Screen(im);
    remove(shot.c_str());
    remove(script.c_str());
  }
}

}  // namespace
