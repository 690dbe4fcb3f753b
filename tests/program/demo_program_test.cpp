// The demos in the whole program: two runs of the attract loop without
// input show the same play demo frame for frame; a game captured from the
// demo capture screen replays from its file with the same kills, scores and
// play frames; files that are cut short, too long or name no stage are
// refused with a line and the error screen, and the program goes on.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

// The bound only catches a hang; it stays inside the test's own limit of
// 900 seconds.
constexpr int kRunBoundMs = 800000;

// A data root of links to every entry of the demo data beside a real
// "demo_capture/" folder, so that the files a run writes are this test's
// alone.
struct CaptureDataRoot : TempFolder {
  std::string root;  // the --data-root argument; empty when it could not be made
  CaptureDataRoot() : TempFolder("dino_demo") {
    if (dir.empty()) return;
    const std::string data = dir + "/data_root";
    if (mkdir(data.c_str(), 0755) != 0 || mkdir((data + "/demo_capture").c_str(), 0755) != 0) return;
    const std::string demo = DemoDataFolder();
    DIR* d = opendir(demo.c_str());
    if (d == nullptr) return;
    bool ok = true;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || name == "demo_capture") continue;
      ok = ok && symlink((demo + "/" + name).c_str(), (data + "/" + name).c_str()) == 0;
    }
    closedir(d);
    if (ok) root = data + "/";
  }
  std::string File(int n) const {
    char name[32];
    snprintf(name, sizeof name, "demo_capture/demo_%02d.bin", n);
    return root + name;
  }
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

uint32_t Word(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[offset + i]);
  return v;
}

void PutWord(std::string* bytes, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = static_cast<char>(v >> (8 * i));
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The runs go side by side: each run lasts a few thousand frames.
std::vector<ProgramResult> RunAll(const std::vector<std::vector<std::string>>& arg_lists) {
  std::vector<ProgramResult> results(arg_lists.size());
  std::vector<std::thread> runs;
  for (size_t i = 0; i < arg_lists.size(); ++i)
    runs.emplace_back([&arg_lists, &results, i] { results[i] = RunProgram(arg_lists[i], kRunBoundMs); });
  for (std::thread& t : runs) t.join();
  for (const ProgramResult& r : results) {
    EXPECT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
  }
  return results;
}

std::vector<std::string> ToolArgs(const std::string& root, const std::string& script) {
  return {"--data-root", root, "--input-script", script, "--debug-tool", "demo-capture",
          "--sound-fallback", "none", "--sound-clock", "frames"};
}

// The selection screen's rows, top down: File_No, player num, select_stage,
// capture_time(sec), weapon_1P, weapon_2P, weapon_num_1P, weapon_num_2P and
// the capture or play line. Keys from frame 100, one tap each 10 frames.
constexpr int kStageRow = 2;     // the start menu's third stage, whose main target the centre shots take
constexpr int kSeconds = 6;      // 10 at the start, four taps left
constexpr int kCaptureFrames = kSeconds * 60;
// Picks the stage and the time, holds right on weapon_num_1P for 90 frames
// (one step at the press, then one a frame past 60 held: 31) and confirms
// "capture" at frame 320. Gun 1 aims at the centre and fires and pumps every
// 16 frames while the capture runs.
std::string CaptureScript() {
  std::ostringstream s;
  s << "100 tap down\n110 tap down\n";
  for (int i = 0, f = 120; i < kStageRow; ++i, f += 10) s << f << " tap right\n";
  s << "140 tap down\n";
  for (int i = 0, f = 150; i < 10 - kSeconds; ++i, f += 10) s << f << " tap left\n";
  s << "190 tap down\n200 tap down\n210 tap down\n220 press right\n310 release right\n320 tap z\n";
  s << "330 aim 1 320 260\n";
  for (int f = 350; f < 320 + 20 + kCaptureFrames - 20; f += 16)
    s << f << " press trigger1\n" << f + 4 << " release trigger1\n" << f + 8 << " press pump1\n"
      << f + 12 << " release pump1\n";
  s << 320 + kCaptureFrames + 200 << " tap test\n";
  return s.str();
}
// Down to the last row, "play", confirmed at frame 190.
constexpr int kReplayConfirm = 190;
std::string ReplayScript(int test_frame) {
  std::ostringstream s;
  for (int i = 0, f = 100; i < 8; ++i, f += 10) s << f << " tap down\n";
  s << "180 tap right\n" << kReplayConfirm << " tap z\n" << test_frame << " tap test\n";
  return s.str();
}

// What a replay must give exactly as the capture did: the walker's start,
// every kill with its play frame and player, the play frame the records end
// on and the scores.
const std::vector<std::string> kPlayLines = {"CreatePlayerWalker:", "Kill:", "DemoRecords:", "DemoScore:"};

TEST(DemoProgram, ACapturedGameReplaysFromItsFileWithTheSameKillsAndScores) {
  CaptureDataRoot capture;
  ASSERT_FALSE(capture.root.empty());
  const std::string capture_script = WriteTempFile("demo_capture.txt", CaptureScript());
  const ProgramResult live = RunAll({ToolArgs(capture.root, capture_script)})[0];
  remove(capture_script.c_str());
  EXPECT_EQ(PhasesSeen(live.output), std::vector<int>{4}) << live.output;
  const std::vector<std::string> played = LinesStarting(live.output, kPlayLines);
  EXPECT_NE(Joined(played).find("Kill: "), std::string::npos) << live.output;
  EXPECT_NE(Joined(played).find("DemoRecords: done at play frame"), std::string::npos) << live.output;

  // The file: the header's eight words, then one 48-byte record a frame.
  const std::string bytes = ReadBytes(capture.File(1));
  ASSERT_EQ(bytes.size(), 32u + kCaptureFrames * 48u) << live.output;
  EXPECT_EQ(Word(bytes, 0), static_cast<uint32_t>(kStageRow)) << "stage row";
  EXPECT_EQ(Word(bytes, 4), 1u) << "players";
  EXPECT_EQ(Word(bytes, 12), static_cast<uint32_t>(kCaptureFrames)) << "records";
  EXPECT_EQ(Word(bytes, 16), 0u) << "player 1's shot gun";
  EXPECT_EQ(Word(bytes, 24), 31u) << "player 1's weapon_num";
  EXPECT_EQ(Word(bytes, 28), 0u) << "player 2's weapon_num";
  int fired = 0;  // records whose trigger is newly pressed
  for (int i = 0; i < kCaptureFrames; ++i) fired += (Word(bytes, 32 + 48 * i + 7 * 4) & 1) != 0;
  EXPECT_GT(fired, 5);

  // Two replays of the same file, each in a root of its own.
  CaptureDataRoot roots[2];
  std::vector<std::vector<std::string>> args;
  const std::string replay_script = WriteTempFile("demo_replay.txt", ReplayScript(kReplayConfirm + kCaptureFrames + 200));
  for (CaptureDataRoot& r : roots) {
    ASSERT_FALSE(r.root.empty());
    ASSERT_TRUE(WriteBytes(r.File(1), bytes));
    args.push_back(ToolArgs(r.root, replay_script));
  }
  const std::vector<ProgramResult> replays = RunAll(args);
  remove(replay_script.c_str());
  for (const ProgramResult& r : replays) {
    EXPECT_EQ(PhasesSeen(r.output), std::vector<int>{4}) << r.output;
    EXPECT_EQ(Joined(LinesStarting(r.output, kPlayLines)), Joined(played)) << r.output;
  }
}

// Each bad file is refused by the reader with a line naming the reason;
// the error screen says so on both monitors until z, and the program runs
// on to the TEST press that ends it.
TEST(DemoProgram, BadCaptureFilesAreRefusedWithALineAndTheProgramGoesOn) {
  // A good file of one 10-record capture of the first stage row, to bend.
  std::string good(32 + 10 * 48, '\0');
  PutWord(&good, 4, 1);
  PutWord(&good, 12, 10);
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  std::string cut = good.substr(0, good.size() - 20);
  std::string too_long = good;
  PutWord(&too_long, 12, 3601);
  std::string no_stage = good;
  PutWord(&no_stage, 0, 999);
  const Case cases[] = {
      {"truncated", cut, "size does not match the frame count"},
      {"oversized", too_long, "more than 3600 records"},
      {"wrong stage", no_stage, "no such stage row"},
  };
  const int kShot = 250, kDismiss = 270, kTest = 320;
  std::string script = ReplayScript(kTest);
  script += std::to_string(kDismiss) + " tap z\n";
  const std::string path = WriteTempFile("demo_bad.txt", script);
  std::vector<CaptureDataRoot> roots(3);
  std::vector<std::vector<std::string>> args;
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_FALSE(roots[i].root.empty());
    ASSERT_TRUE(WriteBytes(roots[i].File(1), cases[i].bytes));
    std::vector<std::string> a = ToolArgs(roots[i].root, path);
    a.insert(a.end(), {"--screenshot-dir", roots[i].dir + "/shots", "--screenshot-every", std::to_string(kShot)});
    args.push_back(a);
  }
  const std::vector<ProgramResult> results = RunAll(args);
  remove(path.c_str());
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string& out = results[i].output;
    EXPECT_NE(out.find(std::string("DemoCaptureRead: ") + roots[i].File(1) + ": " + cases[i].reason),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("DemoReplayPhase: "), std::string::npos) << "a refused file set up a game\n" << out;
    Image im;
    ASSERT_TRUE(ReadPng(roots[i].dir + "/shots/frame_000250.png", &im));
    // "Demo File Error !!" at cell (33, 20) and "Press [z] Key" at (34, 22).
    for (int half = 0; half < 2; ++half) {
      EXPECT_GT(BrightPixels(im, half, 264, 160, 264 + 18 * 8, 168), 30) << half;
      EXPECT_GT(BrightPixels(im, half, 272, 176, 272 + 13 * 8, 184), 20) << half;
    }
  }
}

// Pixels of the window's left half (monitor 1) unlike the same pixel of
// the right half (monitor 0).
int HalvesDiffer(const Image& im) { return PixelsUnlike(im, im, 0, 0, 640, im.height, 640, 0); }

// Two runs of the attract loop with no input: the same phases on the same
// frames, the same kills in the first play demo, and the same picture of
// it at frame 1900; the opening demo mirrors monitor 0 and the play demo
// does not.
TEST(DemoProgram, TwoAttractLoopsWithoutInputShowTheSamePlayDemo) {
  const std::string script = WriteTempFile("demo_attract.txt", "2000 tap test\n");
  PrivateDataRoot roots[2];
  std::vector<std::vector<std::string>> args;
  for (PrivateDataRoot& r : roots) {
    ASSERT_FALSE(r.root.empty());
    args.push_back({"--data-root", r.root, "--input-script", script, "--sound-fallback", "none", "--sound-clock",
                    "frames", "--screenshot-dir", r.dir + "/shots", "--screenshot-every", "100"});
  }
  const std::vector<ProgramResult> results = RunAll(args);
  remove(script.c_str());
  const std::vector<std::string> kFlow = {"Phase:", "Kill:", "CreatePlayerWalker:"};
  const std::vector<std::string> first = LinesStarting(results[0].output, kFlow);
  EXPECT_EQ(Joined(first), Joined(LinesStarting(results[1].output, kFlow)));
  EXPECT_NE(Joined(first).find("Phase: 5 PLAY DEMO"), std::string::npos) << results[0].output;
  EXPECT_NE(Joined(first).find("Kill: "), std::string::npos) << "the demo's shots kill\n" << results[0].output;
  Image im[2];
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(ReadPng(roots[i].dir + "/shots/frame_001900.png", &im[i]));
  ASSERT_EQ(im[0].rgb.size(), im[1].rgb.size());
  size_t differ = 0;
  for (size_t k = 0; k < im[0].rgb.size(); ++k) differ += im[0].rgb[k] != im[1].rgb[k];
  EXPECT_EQ(differ, 0u);
  // The opening demo shows monitor 0's picture on both monitors; in the play
  // demo monitor 1 is the touch panel's map again.
  Image opening;
  ASSERT_TRUE(ReadPng(roots[0].dir + "/shots/frame_000700.png", &opening));
  EXPECT_EQ(HalvesDiffer(opening), 0) << "the opening demo is mirrored";
  EXPECT_GT(HalvesDiffer(im[0]), 640 * 480 / 4) << "the play demo is not";
  // The play demo is on screen: the stage on monitor 0 is far from black.
  long sum = 0;
  for (int y = 0; y < 480; y += 4)
    for (int x = 640; x < 1280; x += 4) sum += im[0].Sum(x, y);
  EXPECT_GT(sum / (160 * 120), 150);
}

}  // namespace
