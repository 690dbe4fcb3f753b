// A hostile start: a command line that would mislead or block is refused
// with one line and status 2 before the game starts; a program started
// with its standard output closed, with a log reader that goes away, or
// under a file-size limit still plays its script to the end; a stop signal
// ends the run in order.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

TEST(HostileStartProgram, ACommandLineThatWouldMisleadOrBlockIsRefusedWithOneLine) {
  TempFolder dir("dino_hostile_args");
  ASSERT_FALSE(dir.dir.empty());
  const std::string fifo = dir.dir + "/fifo", plain = dir.dir + "/plain";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A reader held open: without the refusal a run writes into the FIFO and
  // goes on, rather than waiting for a reader for good.
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const std::string script = WriteTempFile("hostile_quit.txt", "30 tap test\n");
  FILE* f = fopen(plain.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  const std::string long_root = "/" + std::string(199, 'r');
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string line;
  };
  const Case cases[] = {
      {"an option with one dash", {"-seed", "5"}, "dino: unknown option '-seed' (options start with --)"},
      {"a stray argument", {"stray"}, "dino: unexpected argument 'stray'"},
      {"an empty data root", {"--data-root", ""}, "dino: --data-root is empty"},
      {"a data root too long for the loaders' paths",
       {"--data-root", long_root},
       "dino: --data-root is 201 characters long with its final '/', at most 159 fit the loaders' paths"},
      {"a stage not in the stage list", {"--stage", "999"},
       "dino: --stage 999 is not in the stage list (lua/stage/stage_list.lua)"},
      {"a screenshot into a FIFO", {"--screenshot", "100000:" + fifo},
       "dino: --screenshot: '" + fifo + "' is a FIFO, not a regular file"},
      {"a text dump into a FIFO", {"--text-dump", fifo},
       "dino: --text-dump: '" + fifo + "' is a FIFO, not a regular file"},
      {"a screenshot folder below a plain file",
       {"--screenshot-dir", plain + "/shots", "--screenshot-every", "10"},
       "ScreenshotSetEvery: can't make the folder '" + plain + "/shots' (Not a directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = BaseArgs();
    args.insert(args.end(), {"--input-script", script});
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramResult r = RunProgram(args, kProgramTimeoutMs);
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(r.output, c.line + "\n");
  }
  close(reader);
}

// No output may be one of the program's own files, by any name: the state
// folder's files, a data file, the input script. The start ends with one
// line and status 2 before anything is written, and every file is as it
// was.
TEST(HostileStartProgram, AnOutputThatIsOneOfTheProgramsOwnFilesIsRefusedAndTheFileKept) {
  PrivateDataRoot p;
  ASSERT_FALSE(p.root.empty());
  TempFolder own("dino_own_data");
  ASSERT_FALSE(own.dir.empty());
  const std::string list = "lua/stage/stage_list.lua";
  // A data file of a root's own, so that no failure here harms the demo data.
  const std::string own_root = DataRootWithOwnFiles(own.dir, {{list, DemoDataText(list)}});
  ASSERT_FALSE(own_root.empty());
  const std::string script = WriteTempFile("own_files.txt", "30 tap test\n");
  for (const std::string& root : {p.root, own_root}) {
    ProgramResult first = RunProgram({"--data-root", root, "--input-script", script}, kProgramTimeoutMs);
    ASSERT_EQ(first.status, 0) << first.output;
  }
  const std::string state = p.dir + "/sim_state/";
  const std::string shots = p.dir + "/shots", soft = p.dir + "/link", hard = p.dir + "/hard";
  ASSERT_EQ(symlink((state + "eeprom.bin").c_str(), soft.c_str()), 0);
  ASSERT_EQ(link((state + "sram.bin").c_str(), hard.c_str()), 0);
  ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
  ASSERT_EQ(symlink((state + "sram.bin").c_str(), (shots + "/frame_000010.png").c_str()), 0);
  const std::string wav = p.dir + "/data_root.sound_out.wav";
  ASSERT_EQ(symlink((state + "eeprom.bin").c_str(), wav.c_str()), 0);

  const std::vector<std::string> kept = {state + "sram.bin", state + "eeprom.bin", state + "lock",
                                         own_root + list, script};
  std::vector<std::vector<uint8_t>> before(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) ASSERT_TRUE(ReadFileBytes(kept[i], &before[i])) << kept[i];

  const std::string is_state = "' is the simulated cabinet's state file " + state;
  struct Case {
    const char* name;
    std::string root;
    std::vector<std::string> args;
    std::string line;
  };
  const Case cases[] = {
      {"a screenshot into the SRAM", p.root, {"--screenshot", "100:" + state + "sram.bin"},
       "dino: --screenshot: '" + state + "sram.bin" + is_state + "sram.bin: refused"},
      {"a text dump through a symlink to the EEPROM", p.root, {"--text-dump", soft},
       "dino: --text-dump: '" + soft + is_state + "eeprom.bin: refused"},
      {"a text dump into the lock by another spelling", p.root,
       {"--text-dump", p.dir + "/sim_state/./../sim_state//lock"},
       "dino: --text-dump: '" + p.dir + "/sim_state/./../sim_state//lock" + is_state + "lock: refused"},
      {"a screenshot into a hard link to the SRAM", p.root, {"--screenshot", "100:" + hard},
       "dino: --screenshot: '" + hard + is_state + "sram.bin: refused"},
      {"a shot folder whose frame is a link to the SRAM", p.root,
       {"--screenshot-dir", shots, "--screenshot-every", "10"},
       "dino: --screenshot-dir: '" + shots + "/frame_000010.png" + is_state + "sram.bin: refused"},
      {"the WAV fallback a link to the EEPROM", p.root, {"--sound-fallback", "wav"},
       "dino: --sound-fallback wav: '" + wav + is_state + "eeprom.bin: refused"},
      {"a text dump into a data file", own_root, {"--text-dump", own_root + list},
       "dino: --text-dump: '" + own_root + list + "' is a data file below the data root " + own_root + ": refused"},
      {"a text dump into the input script", p.root, {"--text-dump", script},
       "dino: --text-dump: '" + script + "' is the input script: refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--data-root", c.root, "--input-script", script};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramResult r = RunProgram(args, kProgramTimeoutMs);
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(r.output, c.line + "\n");
    for (size_t i = 0; i < kept.size(); ++i) {
      std::vector<uint8_t> now;
      ASSERT_TRUE(ReadFileBytes(kept[i], &now)) << kept[i];
      EXPECT_TRUE(now == before[i]) << kept[i] << " changed";
    }
  }
}

// Plays "40 tap test" with a shot at frame 30, standard output as given,
// and expects the run to end on its script: status 0 and the shot.
ProgramResult PlayOutWithShot(ProgramStdout stdout_kind) {
  TempFolder dir("dino_hostile_stdout");
  EXPECT_FALSE(dir.dir.empty());
  const std::string shot = dir.dir + "/shot.png";
  std::vector<std::string> args = BaseArgs();
  args.insert(args.end(), {"--input-script", WriteTempFile("hostile_stdout.txt", "40 tap test\n"), "--screenshot",
                           "30:" + shot});
  ProgramResult r = RunProgram(args, kProgramTimeoutMs, {}, stdout_kind);
  EXPECT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  Image image;
  EXPECT_TRUE(ReadPng(shot, &image)) << r.output;
  EXPECT_EQ(image.width, 1280);
  EXPECT_EQ(image.height, 480);
  return r;
}

TEST(HostileStartProgram, StartedWithStandardOutputClosedItPlaysItsScript) {
  PlayOutWithShot(ProgramStdout::kClosed);
}

TEST(HostileStartProgram, ALogReaderThatGoesAwayCostsTheLinesNotTheRun) {
  ProgramResult r = PlayOutWithShot(ProgramStdout::kReaderGone);
  const std::vector<std::string> said = LinesStarting(r.output, {"LogOutput"});
  ASSERT_EQ(said.size(), 2u) << r.output;
  EXPECT_EQ(said[0], "LogOutputGuard: standard output refuses the log (Broken pipe); its lines are dropped from here on");
  unsigned long long dropped = 0;
  ASSERT_EQ(sscanf(said[1].c_str(), "LogOutputReport: log lines not written to standard output: %llu", &dropped), 1)
      << said[1];
  EXPECT_GT(dropped, 3u) << "the boot's lines at least";
}

// The file-size limit of this process and the programs it starts, for the
// object's life. SIGXFSZ stays at its default, so the program meets the
// limit as a shell's `ulimit -f` leaves it.
struct FileSizeLimit {
  struct rlimit old = {};
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit limit = old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// At 1 MB the SRAM's file (2 MB) cannot be made: the SRAM runs in memory
// with one line, and the run's coin is booked there: its credit starts the
// game, which a start without one does not.
TEST(HostileStartProgram, AOneMegabyteFileLimitKeepsTheSramInMemoryAndBooksTheCoin) {
  PrivateDataRoot root;
  ASSERT_FALSE(root.root.empty());
  const std::string path = WriteTempFile("limit_1mb.txt", "20 tap coin1\n60 tap start1\n200 tap test\n");
  ProgramResult r;
  {
    FileSizeLimit limit(1 << 20);
    r = RunProgram({"--data-root", root.root, "--input-script", path}, kProgramTimeoutMs);
  }
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  const std::vector<std::string> said = LinesStarting(r.output, {"SimStateMap:"});
  ASSERT_EQ(said.size(), 1u) << r.output;
  EXPECT_EQ(said[0], "SimStateMap: " + root.StateFile("sram.bin") +
                         " cannot be mapped (File too large): this run keeps the device in memory only, from the "
                         "1048576 bytes the file holds; nothing stored this run reaches the file");
  const std::vector<int> phases = PhasesSeen(r.output);
  EXPECT_NE(std::find(phases.begin(), phases.end(), 9), phases.end()) << "the weapon select\n" << r.output;
}

// A limit past the largest state file (the SRAM's 2 MB) that the WAV
// fallback meets in the middle of the run (as 4 MB does in a longer one): the recording
// stops with one line at its last whole frame, and the game goes on, a coin
// after that booked as the one before.
TEST(HostileStartProgram, AFileLimitPastTheStateFilesStopsTheRecordingAndTheGameGoesOn) {
  PrivateDataRoot root;
  ASSERT_FALSE(root.root.empty());
  // 3200 bytes of sound a frame fill 2.25 MB by frame 738; the coin at 60
  // cuts the logo to the title.
  constexpr rlim_t kLimit = (2 << 20) + (256 << 10);
  const std::string path = WriteTempFile("limit_wav.txt", "60 tap coin1\n800 tap coin2\n840 tap test\n");
  ProgramResult r;
  {
    FileSizeLimit limit(kLimit);
    r = RunProgram({"--data-root", root.root, "--input-script", path, "--sound-fallback", "wav", "--sound-clock",
                    "frames"},
                   kProgramTimeoutMs);
  }
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string wav = root.dir + "/data_root.sound_out.wav";
  const std::vector<std::string> said = LinesStarting(r.output, {"KitWavSink_Write:", "SimStateMap:"});
  ASSERT_EQ(said.size(), 1u) << r.output;
  const std::string line = "KitWavSink_Write: " + wav + ": File too large; the recording stops at ";
  unsigned long long frames = 0;
  ASSERT_EQ(sscanf(said[0].c_str(), (line + "%llu").c_str(), &frames), 1) << said[0];
  EXPECT_EQ(said[0], line + std::to_string(frames) + " frames");
  struct stat st;
  ASSERT_EQ(stat(wav.c_str(), &st), 0);
  EXPECT_EQ(static_cast<unsigned long long>(st.st_size), 44 + 4 * frames);
  EXPECT_GT(st.st_size, static_cast<off_t>(kLimit) - 3200);
  EXPECT_LE(st.st_size, static_cast<off_t>(kLimit));

  uint8_t credits = 0xFF;
  uint32_t meters[8] = {};
  ASSERT_TRUE(StoredCoins(root.dir + "/sim_state", &credits, meters));
  EXPECT_EQ(credits, 2);
  EXPECT_EQ(meters[0], 1u) << "COIN1";
  EXPECT_EQ(meters[1], 1u) << "COIN2, after the recording stopped";
}

// A stop signal once the attract loop runs: one line names it, the run ends
// through the program's shutdown (which leaves the boot marker), and the
// program still ends by that signal, as the shell has always seen it.
TEST(HostileStartProgram, AStopSignalEndsTheRunInOrderWithOneLineAndItsStatus) {
  const char kMarker[] = "/tmp/rykoboot/test";
  // SIGQUIT's default action would write a core file.
  struct rlimit core;
  getrlimit(RLIMIT_CORE, &core);
  struct rlimit no_core = core;
  no_core.rlim_cur = 0;
  setrlimit(RLIMIT_CORE, &no_core);
  struct Case {
    int sig;
    const char* line;
  };
  const Case cases[] = {
      {SIGTERM, "dino: SIGTERM (signal 15): the program ends"},
      {SIGINT, "dino: SIGINT (signal 2): the program ends"},
      {SIGHUP, "dino: SIGHUP (signal 1): the program ends"},
      {SIGQUIT, "dino: SIGQUIT (signal 3): the program ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    remove(kMarker);
    bool sent = false;
    ProgramResult r = RunProgram(BaseArgs(), kProgramTimeoutMs, [&](pid_t pid, const std::string& out) {
      if (!sent && Has(out, "Phase: 1 LOGO")) sent = kill(pid, c.sig) == 0;
    });
    ASSERT_TRUE(sent) << r.output;
    EXPECT_FALSE(r.timed_out) << r.output;
    EXPECT_EQ(r.signal, c.sig) << r.output;
    EXPECT_EQ(LinesStarting(r.output, {"dino: SIG"}), std::vector<std::string>{c.line}) << r.output;
    struct stat st;
    EXPECT_EQ(stat(kMarker, &st), 0) << "the run ends through the shutdown\n" << r.output;
  }
  setrlimit(RLIMIT_CORE, &core);
}

}  // namespace
