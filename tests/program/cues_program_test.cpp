// A game through two stages, the stage result between them and the name
// entry after the game over, recorded a game frame at a time: every cue the
// game plays on the way is in the demo sheets, and the gun's shots and its
// reloads sound at their frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

constexpr const char* kFirstStage = "lua/stage/jungle_a_03/";
constexpr const char* kSecondStage = "lua/stage/jungle_a_01/";

// The demo data with files of its own: the second stage (the first button
// of the stage select) takes the first's one start place and its
// Tyrannosaurus, who takes every life there; every default ranking row
// scores 10 points, so the game's score ranks and the name entry follows.
struct TwoStageRoot : TempFolder {
  std::string root;
  TwoStageRoot() : TempFolder("dino_cues") {
    if (dir.empty()) return;
    std::string defaults =
        "title_param = { { 1, 30, 0 }, { -1, 0, 0 } }\n"
        "rank_table = { 95, 90, 85, 80, 75, 70, 60, 50, 40, 30, 20, 10, -1 }\n"
        "ranking_param = {\n";
    for (int r = 0; r < 30; ++r) defaults += "  { \"LOW\", 10, 12, 9 },\n";
    defaults += "}\n";
    const std::string a = kFirstStage, b = kSecondStage;
    root = DataRootWithOwnFiles(dir, {{b + "enemy_param.lua", DemoDataText(a + "enemy_param.lua")},
                                      {b + "player_param.lua", DemoDataText(a + "player_param.lua")},
                                      {"lua/common_lua/default_ranking.lua", defaults}});
  }
  std::string WavPath() const { return dir + "/data_root.sound_out.wav"; }
};

std::string Tap(int frame, const char* button) { return std::to_string(frame) + " tap " + button + "\n"; }
std::string Press(int frame, const char* button) {
  return std::to_string(frame) + " press " + button + "\n" + std::to_string(frame + 4) + " release " + button + "\n";
}

// The first stage (row 2 of the start menu, jungle_a_03) begins play on
// frame 596: three shots, each pumped 24 frames later, stand apart in the
// recording; then a shot and a pump every 16 frames bring its
// Tyrannosaurus down and the stage result follows. Shots at the first
// button go through the result, the stage select and the tips into the
// second stage, whose play begins on frame 1904.
constexpr int kPlayStart = kStartMenuStageStart + 10 * 2 + 434;
constexpr int kFirstShot = kPlayStart + 10, kShotGap = 48, kPumpDelay = 24;
constexpr int kVolley = kFirstShot + 3 * kShotGap, kVolleyShots = 20;
constexpr int kSecondPlay = 1904;
// The second stage: nobody shoots at the Tyrannosaurus, who takes the last
// life some 1400 frames into play; shots at the sky count the continue
// down and the game ends; the name entry follows.
constexpr int kContinueShots = kSecondPlay + 1300, kContinueShotsEnd = kSecondPlay + 2400;
constexpr int kEnd = 5000;

std::string GameScript() {
  std::string s = StartMenuScript(2) + std::to_string(kPlayStart - 30) + " aim 1 320 260\n";
  for (int i = 0; i < 3; ++i) {
    const int f = kFirstShot + kShotGap * i;
    s += Press(f, "trigger1") + Press(f + kPumpDelay, "pump1");
  }
  for (int i = 0; i < kVolleyShots; ++i) s += Press(kVolley + 16 * i, "trigger1") + Press(kVolley + 16 * i + 8, "pump1");
  s += "1100 aim 1 230 260\n";
  for (int f = 1100; f < kSecondPlay + 100; f += 10) s += Tap(f, "trigger1");
  s += std::to_string(kSecondPlay + 100) + " aim 1 320 20\n";
  for (int f = kContinueShots; f < kContinueShotsEnd; f += 8) s += Press(f, "trigger1");
  s += Tap(kEnd, "test");
  return s;
}

struct Recording {
  static constexpr int kFrameSamples = 48000 / 60;
  std::vector<float> left;
  int Frames() const { return int(left.size()) / kFrameSamples; }
  // RMS of the sample-to-sample change over game frames [from, to): the
  // upper band, where shots and clicks stand out of music and cries. Game
  // frame f is mixed into recording frame f - 1.
  float Edge(int from, int to) const {
    double sum = 0;
    int n = 0;
    for (int i = std::max(1, (from - 1) * kFrameSamples); i < (to - 1) * kFrameSamples && i < int(left.size());
         ++i, ++n) {
      const double d = left[size_t(i)] - left[size_t(i) - 1];
      sum += d * d;
    }
    return n ? float(std::sqrt(sum / n)) : 0.0f;
  }
};
bool ReadWav(const std::string& path, Recording* out) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, &bytes)) return false;
  if (bytes.size() < 44 || bytes[22] != 2 || bytes[34] != 16) return false;
  for (size_t i = 44; i + 3 < bytes.size(); i += 4) out->left.push_back(int16_t(bytes[i] | bytes[i + 1] << 8) / 32768.0f);
  return true;
}

int CountOf(const std::string& output, const std::string& text) {
  int n = 0;
  for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
  return n;
}

TEST(CuesProgram, AGameThroughTwoStagesAResultAndTheNameEntryFindsEveryCueItPlays) {
  TwoStageRoot data;
  ASSERT_FALSE(data.root.empty());
  const std::string script = WriteTempFile("cues_game.txt", GameScript());
  const ProgramResult r =
      RunProgram({"--data-root", data.root, "--input-script", script, "--seed", "11", "--sound-fallback", "wav",
                  "--sound-clock", "frames", "--debug-tool", "start-menu"},
                 800000);
  remove(script.c_str());
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.output.find("StageEnd: result 5") != std::string::npos) << r.output;
  EXPECT_TRUE(r.output.find("PhaseChange: 13") != std::string::npos) << "the stage result\n" << r.output;
  EXPECT_EQ(CountOf(r.output, "Phase: 12 GAME PLAY at frame"), 2) << r.output;
  EXPECT_TRUE(r.output.find("StageEnd: result 1") != std::string::npos) << r.output;
  EXPECT_TRUE(r.output.find("PhaseChange: 14") != std::string::npos) << "the name entry\n" << r.output;
  std::istringstream lines(r.output);
  std::string missing;
  for (std::string line; std::getline(lines, line);)
    if (line.find("Can not find specified cue") != std::string::npos) missing += line + "\n";
  EXPECT_EQ(missing, "");

  // The shots and the pumps between them rise out of what plays before
  // them (the first shot falls under the stage's opening line, the last
  // pump under the Tyrannosaurus's cries).
  Recording rec;
  ASSERT_TRUE(ReadWav(data.WavPath(), &rec)) << data.WavPath();
  ASSERT_GT(rec.Frames(), kEnd - 10);
  for (int at : {kFirstShot + kPumpDelay, kFirstShot + kShotGap, kFirstShot + kShotGap + kPumpDelay,
                 kFirstShot + 2 * kShotGap}) {
    SCOPED_TRACE(at);
    const float before = rec.Edge(at - 4, at - 1);
    float loudest = 0;
    for (int f = at - 2; f < at + 6; ++f) loudest = std::max(loudest, rec.Edge(f, f + 1));
    EXPECT_GT(loudest, 1.4f * before);
  }
}

}  // namespace
