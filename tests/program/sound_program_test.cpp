// The program's sound, recorded by the WAV sink a game frame at a time: the
// title music in attract, a coin, a shot in play, a stage played to its end
// without a clipped sample; and a long scripted run in which the sound, I/O
// and game threads keep going.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {
const int kRate = 48000;
const int kFrameSamples = kRate / 60;

struct Recording {
  std::vector<float> left;  // -1..1
  int peak = 0;             // the largest |sample| of either side
  int full_scale = 0;       // samples of either side at -32768 or 32767
  int Frames() const { return int(left.size()) / kFrameSamples; }
  // RMS of game frames [from, to).
  float Rms(int from, int to) const {
    double sum = 0;
    int n = 0;
    for (int i = from * kFrameSamples; i < to * kFrameSamples && i < int(left.size()); ++i, ++n) sum += left[i] * left[i];
    return n ? float(std::sqrt(sum / n)) : 0.0f;
  }
  // Goertzel power of one frequency over game frames [from, to), per sample.
  float Tone(int from, int to, float hz) const {
    double k = 2.0 * std::cos(2.0 * M_PI * hz / kRate), s1 = 0, s2 = 0;
    int n = 0;
    for (int i = from * kFrameSamples; i < to * kFrameSamples && i < int(left.size()); ++i, ++n) {
      double s = left[i] + k * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    return n ? float((s1 * s1 + s2 * s2 - k * s1 * s2) / n / n) : 0.0f;
  }
  // The first frame from `from` on whose level rises above `level`, -1 none.
  // Frames count from 1, as the input script's do: game frame f is mixed
  // into recording frame f - 1.
  int Onset(int from, int to, float level) const {
    for (int f = from; f < to; ++f) {
      if (Rms(f - 1, f) > level) return f;
    }
    return -1;
  }
};

// Nanoseconds on the CPU so far of the process's game (main) thread and its
// software rasteriser threads, from the kernel's per-thread counters.
unsigned long long GameThreadsRunNanos(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  unsigned long long total = 0;
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const std::string task = dir + "/" + e->d_name;
    char comm[64] = {0};
    if (FILE* f = fopen((task + "/comm").c_str(), "r")) {
      if (!fgets(comm, sizeof comm, f)) comm[0] = 0;
      fclose(f);
    }
    if (std::to_string(pid) != e->d_name && strncmp(comm, "llvmpipe", 8) != 0) continue;
    if (FILE* f = fopen((task + "/schedstat").c_str(), "r")) {
      unsigned long long ns = 0;
      if (fscanf(f, "%llu", &ns) == 1) total += ns;
      fclose(f);
    }
  }
  closedir(d);
  return total;
}

bool ReadWav(const std::string& path, Recording* out) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, &bytes)) return false;
  if (bytes.size() < 44 || bytes[22] != 2 || bytes[34] != 16) return false;
  for (size_t i = 44; i + 3 < bytes.size(); i += 4) {
    int16_t l = int16_t(bytes[i] | bytes[i + 1] << 8);
    out->left.push_back(l / 32768.0f);
    for (int side : {int(l), int(int16_t(bytes[i + 2] | bytes[i + 3] << 8))}) {
      out->peak = std::max(out->peak, std::abs(side));
      out->full_scale += side >= 32767 || side <= -32768;
    }
  }
  return true;
}

// The frame a log line names ("... at frame N" or "... from frame N"), for
// the first line holding `text`; -1 when there is none.
int FrameOfLine(const std::string& output, const std::string& text) {
  size_t at = output.find(text);
  if (at == std::string::npos) return -1;
  size_t end = output.find('\n', at);
  std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
  size_t word = line.rfind(" frame ");
  return word == std::string::npos ? -1 : atoi(line.c_str() + word + 7);
}

class SoundProgram : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(root_.root.empty()); }
  ProgramResult Run(const std::string& script, const std::vector<std::string>& extra, int timeout_ms,
                    const std::function<void(pid_t, const std::string&)>& during = {}) {
    std::vector<std::string> args = {"--data-root", root_.root, "--input-script",
                                     WriteTempFile("sound_script.txt", script)};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(args, timeout_ms, during);
  }
  std::string WavPath() const { return root_.dir + "/data_root.sound_out.wav"; }
  PrivateDataRoot root_;
};

// The front end walked by shots (FrontEndWalkScript): a coin at 60 cuts the
// logo to the title (music); the tips are quiet under the announcer's tip,
// so a second coin late in them is heard alone; then the game start, the
// stage start's camera flight under the briefing and play (the stage
// ambience under a shot once the stage's banner and its announcement are
// over).
TEST_F(SoundProgram, TitleMusicCoinAndShotAreInTheRecordingAtTheirFrames) {
  const int start = kFrontEndWalkStageStart, play = start + 434;
  const int coin_frame = start - 50, shot_frame = play + 273;  // the coin in the tips' last frames
  ProgramResult r = Run(FrontEndWalkScript() + std::to_string(coin_frame) + " tap coin1\n" +
                            std::to_string(shot_frame) + " tap trigger1\n" + std::to_string(play + 333) +
                            " tap test\n",
                        // Seeded: the walker's start place, and with it the ambience, is drawn.
                        {"--sound-fallback", "wav", "--sound-clock", "frames", "--seed", "7"}, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  Recording rec;
  ASSERT_TRUE(ReadWav(WavPath(), &rec)) << WavPath();
  ASSERT_GE(rec.Frames(), play + 313);
  std::vector<int> phases = PhasesSeen(r.output);
  ASSERT_GE(phases.size(), 3u) << r.output;
  EXPECT_EQ(phases[1], 3) << r.output;

  EXPECT_LT(rec.Rms(0, 55), 0.001f) << "the loading and the logo are silent";
  // The title music: loud, with its held A.
  EXPECT_GT(rec.Rms(76, 98), 0.05f);
  float a = rec.Tone(76, 98, 440.0f);
  EXPECT_GT(a, 20 * rec.Tone(76, 98, 400.0f));
  EXPECT_GT(a, 20 * rec.Tone(76, 98, 480.0f));

  // The coin, alone late in the tips: near its frame, with its high chime
  // note. It passes through the I/O thread, whose poll is not tied to the
  // game frames, so it may sound a few frames before or after its frame.
  EXPECT_LT(rec.Rms(coin_frame - 25, coin_frame - 6), 0.001f);
  int coin = rec.Onset(coin_frame - 25, coin_frame + 30, 0.01f);
  EXPECT_GE(coin, coin_frame - 4);
  EXPECT_LE(coin, coin_frame + 10);
  EXPECT_GT(rec.Tone(coin, coin + 10, 1318.5f), 20 * rec.Tone(coin, coin + 10, 1100.0f));

  // The shot over the stage ambience; the trigger too comes through the
  // I/O thread.
  float ambience = rec.Rms(shot_frame - 15, shot_frame - 6);
  EXPECT_GT(ambience, 0.001f) << "the stage ambience plays";
  int shot = rec.Onset(shot_frame - 15, shot_frame + 20, 2 * ambience);
  EXPECT_GE(shot, shot_frame - 4) << r.output;
  EXPECT_LE(shot, shot_frame + 10);
}

// The screens' own cues along the front-end walk: the menu music through
// the weapon and stage selects, the hover over a stage button and the
// deciding shot, the silence of the tips around the announcer's tip after
// the stage select's fade, and the stage's start jingle under the
// briefing.
TEST_F(SoundProgram, TheFrontEndScreensStartTheirCuesAtTheirFrames) {
  ProgramResult r = Run(FrontEndWalkScript() + std::to_string(kFrontEndWalkStageStart + 60) + " tap test\n",
                        {"--sound-fallback", "wav", "--sound-clock", "frames", "--seed", "7"}, kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  Recording rec;
  ASSERT_TRUE(ReadWav(WavPath(), &rec)) << WavPath();
  const int weapons = FrameOfLine(r.output, "Phase: 9 WEAPON SELECT");
  const int stages = FrameOfLine(r.output, "Phase: 8 STAGE SELECT");
  const int tips = FrameOfLine(r.output, "Phase: 10 TIPS");
  const int start = FrameOfLine(r.output, "st_start_script.lua from frame");
  ASSERT_GT(weapons, 0) << r.output;
  ASSERT_GT(stages, weapons + 100) << r.output;
  ASSERT_GT(tips, stages + 200) << r.output;
  ASSERT_GT(start, tips + 200) << r.output;
  ASSERT_GE(rec.Frames(), start + 50);

  // The menu music and its held F, from the weapon select on and through
  // the stage select; not in the title before it.
  const float menu_hz = 174.61f;
  for (int from : {weapons + 10, stages + 10, stages + 200}) {
    SCOPED_TRACE(from);
    float f = rec.Tone(from, from + 30, menu_hz);
    EXPECT_GT(f, 20 * rec.Tone(from, from + 30, 150.0f));
    EXPECT_GT(f, 20 * rec.Tone(from, from + 30, 200.0f));
  }
  EXPECT_LT(rec.Tone(weapons - 40, weapons - 5, menu_hz), rec.Tone(weapons + 10, weapons + 45, menu_hz) / 20);

  // Its buttons are shown 150 frames into the first stage select: the gun
  // held over the first one selects it, and the hover cue's click (its
  // 1500 Hz) rises out of the music.
  const int hover = stages + 150;
  const float click_hz = 1500.0f;
  float before = 0;
  for (int f = hover - 30; f < hover - 5; ++f) before = std::max(before, rec.Tone(f - 1, f + 1, click_hz));
  int click = -1;
  for (int f = hover - 5; f < hover + 20 && click < 0; ++f) {
    if (rec.Tone(f - 1, f + 1, click_hz) > 50 * before) click = f;
  }
  EXPECT_GE(click, hover);
  EXPECT_LE(click, hover + 6);

  // The stage select fades everything out with the master volume and
  // stops it before it hands on; the tips are silent but for the
  // announcer's tip from their first frames, said over most of the screen.
  EXPECT_GT(rec.Rms(tips - 40, tips - 35), 0.01f) << "the music until the fade";
  EXPECT_LT(rec.Rms(tips - 2, tips), 0.001f);
  int tip = rec.Onset(tips, tips + 20, 0.01f);
  EXPECT_GE(tip, tips);
  EXPECT_LE(tip, tips + 6);
  EXPECT_GT(rec.Rms(tips + 60, tips + 120), 0.01f) << "the tip is still being said";

  // The stage start's jingle (stage 10's) over the ambience the game start
  // began: its first note, then its last.
  const float first_note = 233.08f, last_note = 466.16f;
  float note = rec.Tone(start, start + 12, first_note);
  EXPECT_GT(note, 10 * rec.Tone(start, start + 12, 200.0f));
  EXPECT_GT(note, 10 * rec.Tone(start, start + 12, 265.0f));
  EXPECT_GT(note, 10 * rec.Tone(start - 12, start, first_note)) << "not before the stage start";
  float last = rec.Tone(start + 38, start + 50, last_note);
  EXPECT_GT(last, 10 * rec.Tone(start + 38, start + 50, 420.0f));
  EXPECT_GT(last, 10 * rec.Tone(start + 38, start + 50, 510.0f));
}

// A stage played to its end, recorded: the stage start's tune lasts the
// briefing, so no frame between the stage start and play is silent; the
// volley of shots that brings the stage's Tyrannosaurus down and the stage's
// end, loud over the music, leave every sample under -1 dBFS.
TEST_F(SoundProgram, AStagePlayedToItsEndNeverClipsAndItsBriefingIsNeverSilent) {
  const int play = kStartMenuStageStart + 10 * 2 + 434;
  std::string script = StartMenuScript(2) + std::to_string(play - 30) + " aim 1 320 260\n";
  auto press = [](int f, const char* button) {
    return std::to_string(f) + " press " + button + "\n" + std::to_string(f + 4) + " release " + button + "\n";
  };
  for (int i = 0; i < 3; ++i) script += press(play + 10 + 48 * i, "trigger1") + press(play + 34 + 48 * i, "pump1");
  for (int i = 0, f = play + 154; i < 20; ++i, f += 16) script += press(f, "trigger1") + press(f + 8, "pump1");
  script += "1100 tap test\n";
  ProgramResult r = Run(script, {"--debug-tool", "start-menu", "--sound-fallback", "wav", "--sound-clock", "frames",
                                 "--seed", "41"},
                        kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("StageEnd: result 5"), std::string::npos) << "the stage is cleared\n" << r.output;
  Recording rec;
  ASSERT_TRUE(ReadWav(WavPath(), &rec)) << WavPath();
  const int start = FrameOfLine(r.output, "st_start_script.lua from frame");
  const int game_play = FrameOfLine(r.output, "Phase: 12 GAME PLAY");
  ASSERT_GT(start, 0) << r.output;
  ASSERT_GT(game_play, start + 400) << r.output;
  ASSERT_GE(rec.Frames(), 1090);
  int silent = 0;
  for (int f = start + 2; f < game_play - 2; ++f) silent += rec.Rms(f - 1, f) < 1e-4f;
  EXPECT_EQ(silent, 0) << "silent frames between the stage start at " << start << " and play at " << game_play;
  EXPECT_EQ(rec.full_scale, 0);
  EXPECT_LE(rec.peak, 29204) << "-1 dBFS";
}

// A bonus stage chosen in the developer start menu: the bonus title's
// music (its held G sharp) from the title's first frames.
TEST_F(SoundProgram, TheBonusTitlePlaysItsMusic) {
  const int egg_stage_row = 13;
  ProgramResult r = Run(StartMenuScript(egg_stage_row) + "420 tap test\n",
                        {"--debug-tool", "start-menu", "--sound-fallback", "wav", "--sound-clock", "frames"},
                        kProgramTimeoutMs);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  Recording rec;
  ASSERT_TRUE(ReadWav(WavPath(), &rec)) << WavPath();
  const int title = FrameOfLine(r.output, "Phase: 17 BONUS TITLE");
  ASSERT_GT(title, 100) << r.output;
  ASSERT_GE(rec.Frames(), title + 120);
  // The recording's frames and the log's may stand a frame or two apart
  // (the boot's loading frames): the silence is looked for short of that.
  EXPECT_LT(rec.Rms(title - 30, title - 3), 0.001f) << "the start menu is silent";
  const float held_hz = 207.65f;
  float held = rec.Tone(title + 10, title + 100, held_hz);
  EXPECT_GT(held, 20 * rec.Tone(title + 10, title + 100, 180.0f));
  EXPECT_GT(held, 20 * rec.Tone(title + 10, title + 100, 240.0f));
}

// Scripted play with coins, starts, shots and reloads while the sound
// thread ticks in real time and the output mixes on its own thread: the run
// must reach its last frame. CI runs a shorter count; DINO_WATCHDOG_FRAMES
// sets another (36000 is ten minutes of play).
TEST_F(SoundProgram, SoundIoAndGameThreadsNeverDeadlock) {
  int frames = 1500;
  if (const char* env = getenv("DINO_WATCHDOG_FRAMES")) frames = atoi(env) > 0 ? atoi(env) : frames;
  std::string script;
  for (int f = 30; f < frames; f += 400) {
    script += std::to_string(f) + " tap coin1\n" + std::to_string(f + 40) + " tap start1\n";
    script += std::to_string(f + 50) + " tap coin2\n";
  }
  // Gun 1 held over the rifle's panel and the first stage button of any
  // layout, so its shots walk the front end into play.
  script += "20 aim 1 230 260\n20 aim 2 300 200\n";
  // Longer runs space their shots and reloads out, so that the script stays
  // within what the program keeps of it (4096 entries, two a tap) and its
  // last line, the TEST that ends the run, is kept.
  const int shot_every = std::max(7, frames / 1200), pump_every = std::max(45, frames / 200);
  for (int f = 25, n = 0; f < frames; f += shot_every, ++n) {
    script += std::to_string(f) + " tap trigger" + std::to_string(1 + (n + 1) % 2) + "\n";
  }
  for (int f = 29; f < frames; f += pump_every) script += std::to_string(f) + " tap pump1\n";
  script += std::to_string(frames) + " tap test\n";

  // The watchdog. A deadlock stops the game thread and its rasteriser for
  // good; a loaded machine only slows them, and a phase may print nothing
  // for minutes then. So the run counts as hung only when it neither prints
  // nor runs its game thread or rasteriser for a whole stretch; the stretch
  // is a hang bound, not a judge of speed.
  auto last_change = std::chrono::steady_clock::now();
  size_t last_size = 0;
  unsigned long long last_run = 0;
  bool hung = false;
  auto watchdog = [&](pid_t pid, const std::string& out) {
    auto now = std::chrono::steady_clock::now();
    const unsigned long long run = GameThreadsRunNanos(pid);
    if (out.size() != last_size || run != last_run) {
      last_size = out.size();
      last_run = run;
      last_change = now;
    } else if (now - last_change > std::chrono::seconds(60 * DINO_BOUND_SCALE)) {
      hung = true;
      kill(pid, SIGKILL);
    }
  };
  ProgramResult r = Run(script, {"--sound-fallback", "none"}, 24 * 3600 * 1000, watchdog);
  EXPECT_FALSE(hung) << "neither output nor a running game thread for a minute: a deadlock\n" << r.output.substr(r.output.size() > 4000 ? r.output.size() - 4000 : 0);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.find("InputScript: line"), std::string::npos) << "every line of the script is kept";
  // The phase chain walks the front-end screens, a few hundred frames each,
  // or reaches play, which lasts until its stage ends.
  const std::vector<int> phases = PhasesSeen(r.output);
  const bool played = std::find(phases.begin(), phases.end(), 12) != phases.end();
  EXPECT_TRUE(played || phases.size() > size_t(frames / 300)) << r.output.substr(0, 4000);
}
}  // namespace
