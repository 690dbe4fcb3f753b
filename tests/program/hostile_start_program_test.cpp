// A hostile start: a command line that would mislead or block is refused
// with one line and status 2 before the game starts, and a program started
// with its standard output closed, or with a log reader that goes away,
// still plays its script to the end.
#include <fcntl.h>
#include <sys/stat.h>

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

}  // namespace
