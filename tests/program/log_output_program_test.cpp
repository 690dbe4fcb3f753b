// The log never holds the game up: a reader that stops reading costs the
// lines past the log's buffer, counted where they are missing and at the
// end; a reader of a non-blocking standard output loses none.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/std_streams.h"
#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

struct LogRun {
  bool exited = false;
  int status = -1;
  std::string log;     // standard output
  std::string errors;  // standard error
};

// How the test reads the program's standard output, a pipe of its own.
struct LogReader {
  bool non_blocking = false;          // the program's end of the pipe is O_NONBLOCK
  int every_ms = 0;                   // reads at most this often (0: as the bytes come)
  std::function<bool()> reads_from;   // nothing read until this holds (empty: from the start)
};

// Runs the program with the reader on its standard output; stderr is
// read as it comes. Stops it after the programs' time-out.
LogRun RunWithLogReader(const std::vector<std::string>& args, const LogReader& reader) {
  LogRun run;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return run;
  if (reader.non_blocking) fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    std::vector<char*> argv = {const_cast<char*>(DINO_EXE_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(DINO_EXE_PATH, argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  fcntl(err[0], F_SETFL, O_NONBLOCK);
  auto drain = [](int fd, std::string* to) {
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) to->append(buf, static_cast<size_t>(n));
  };
  const auto start = std::chrono::steady_clock::now();
  const int timeout_ms = kProgramTimeoutMs * DINO_BOUND_SCALE;
  bool reading = !reader.reads_from;
  int wstatus = 0;
  for (;;) {
    struct pollfd p = {err[0], POLLIN, 0};
    poll(&p, 1, reader.every_ms > 0 ? reader.every_ms : 20);
    drain(err[0], &run.errors);
    if (!reading) reading = reader.reads_from();
    if (reading) drain(out[0], &run.log);
    if (waitpid(pid, &wstatus, WNOHANG) == pid) break;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (ms.count() > timeout_ms) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      run.errors += "\n[stopped by the test after " + std::to_string(timeout_ms) + " ms]\n";
      break;
    }
  }
  drain(out[0], &run.log);
  drain(err[0], &run.errors);
  close(out[0]);
  close(err[0]);
  run.exited = WIFEXITED(wstatus);
  run.status = run.exited ? WEXITSTATUS(wstatus) : -1;
  for (const char* report : {"ERROR: AddressSanitizer", "runtime error:", "WARNING: ThreadSanitizer"})
    if (run.errors.find(report) != std::string::npos) ADD_FAILURE() << run.errors;
  return run;
}

// A script of `bad` lines the reader reports one log line each (about 160
// bytes), all at once at the start, then the end at frame `end`.
std::string BadLinesScript(const char* name, int bad, int end) {
  std::string text;
  for (int i = 1; i <= bad; ++i) text += "z" + std::string(100, 'y') + std::to_string(i) + " tap test\n";
  text += std::to_string(end) + " tap test\n";
  return WriteTempFile(name, text);
}

// The numbers of the "line N ignored" reports, in order; false when a
// line of the log is not whole (not the report its number makes).
bool ReportedBadLines(const std::string& log, std::vector<int>* numbers) {
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    int n = 0;
    if (sscanf(line.c_str(), "InputScript: line %d ignored", &n) != 1) continue;
    const std::string whole = "InputScript: line " + std::to_string(n) + " ignored (bad frame number 'z" +
                              std::string(100, 'y') + std::to_string(n) + "')";
    if (line != whole) {
      ADD_FAILURE() << "a line cut or run together: " << line;
      return false;
    }
    numbers->push_back(n);
  }
  return true;
}

TEST(LogOutputProgram, AReaderOfANonBlockingStandardOutputLosesNoLine) {
  const int kBad = 1000;  // about 160 KB at once: more than the pipe holds, less than pipe and buffer
  const std::string script = BadLinesScript("log_non_blocking.txt", kBad, 200);
  std::vector<std::string> args = BaseArgs();
  args.insert(args.end(), {"--input-script", script});
  LogReader reader;
  reader.non_blocking = true;
  reader.every_ms = 20;
  LogRun run = RunWithLogReader(args, reader);
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  std::vector<int> numbers;
  ASSERT_TRUE(ReportedBadLines(run.log, &numbers));
  ASSERT_EQ(numbers.size(), static_cast<size_t>(kBad)) << run.errors;
  for (int i = 0; i < kBad; ++i) ASSERT_EQ(numbers[i], i + 1);
  EXPECT_NE(run.log.find("Phase: 1 LOGO at frame "), std::string::npos) << run.log.substr(run.log.size() - 2000);
  EXPECT_EQ(run.log.find("LogOutputGuard"), std::string::npos);
  EXPECT_EQ(run.errors.find("LogOutput"), std::string::npos) << run.errors;
}

// The reader reads nothing until the game has saved its shot of frame 150,
// so the game's frames go on while the log waits; then it reads again.
TEST(LogOutputProgram, AStalledReaderCostsTheLinesPastTheBufferCountedWhereTheyAreMissing) {
  const int kBad = 3000;  // about 480 KB: more than the pipe and the buffer hold together
  static_assert(kBad * 160 > 64 * 1024 + kLogBufferBytes, "the stall must fill the buffer");
  TempFolder dir("dino_log_stall");
  ASSERT_FALSE(dir.dir.empty());
  const std::string shot = dir.dir + "/shot.png";
  const std::string script = BadLinesScript("log_stalled.txt", kBad, 300);
  std::vector<std::string> args = BaseArgs();
  args.insert(args.end(), {"--input-script", script, "--screenshot", "150:" + shot});
  LogReader reader;
  Image image;
  reader.reads_from = [&] { return ReadPng(shot, &image); };
  LogRun run = RunWithLogReader(args, reader);
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(image.width, 1280) << "frame 150 came while the log was not read";

  // The reports come whole and in order; each gap in them is covered by
  // the notes before the next one, and the notes add up to the end's count.
  std::vector<int> numbers;
  ASSERT_TRUE(ReportedBadLines(run.log, &numbers));
  ASSERT_LT(numbers.size(), static_cast<size_t>(kBad)) << "the stall dropped some";
  std::istringstream in(run.log);
  std::string line;
  unsigned long long noted = 0, noted_since = 0;
  int notes = 0, last = 0;
  while (std::getline(in, line)) {
    unsigned long long n = 0;
    int bad = 0;
    if (sscanf(line.c_str(), "LogOutputGuard: %llu log lines dropped here (standard output did not take them)", &n) == 1) {
      ++notes;
      noted += n;
      noted_since += n;
    } else if (sscanf(line.c_str(), "InputScript: line %d ignored", &bad) == 1) {
      ASSERT_GT(bad, last) << line;
      EXPECT_LE(static_cast<unsigned long long>(bad - last - 1), noted_since) << line;
      last = bad;
      noted_since = 0;
    }
  }
  EXPECT_GE(notes, 1) << run.log.substr(0, 2000);
  EXPECT_GE(noted + numbers.size(), static_cast<unsigned long long>(kBad)) << "every report written or counted";
  const std::vector<std::string> said = LinesStarting(run.errors, {"LogOutput"});
  ASSERT_EQ(said.size(), 1u) << run.errors;
  EXPECT_EQ(said[0], "LogOutputReport: log lines not written to standard output: " + std::to_string(noted));
}

// Standard output and error on a pseudo-terminal that nobody reads, and
// on one whose output is stopped (XOFF) from the start: 2,000 log lines at
// once fill it, and the game still runs its frames to the input script's
// end and ends with status 0, the end's report on standard error waiting
// on neither.
TEST(LogOutputProgram, ATerminalNobodyReadsOrThatIsStoppedHoldsNeitherThePlayNorTheEnd) {
  struct Case {
    const char* what;
    bool stopped;
  };
  const Case cases[] = {{"never read", false}, {"its output stopped", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir("dino_log_tty");
    ASSERT_FALSE(dir.dir.empty());
    const std::string shot = dir.dir + "/shot.png";
    const std::string script = BadLinesScript("log_tty.txt", 2000, 300);
    std::vector<std::string> args = BaseArgs();
    args.insert(args.end(), {"--input-script", script, "--screenshot", "250:" + shot});
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    if (c.stopped) {
      ASSERT_EQ(tcflow(slave, TCOOFF), 0);
    }
    pid_t pid = fork();
    if (pid == 0) {
      dup2(slave, 1);
      dup2(slave, 2);
      close(master);
      close(slave);
      std::vector<char*> argv = {const_cast<char*>(DINO_EXE_PATH)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(DINO_EXE_PATH, argv.data());
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Nothing is read from the terminal. The run is watched by its exit
    // alone, with the programs' time-out for one that never ends.
    int wstatus = 0;
    const auto start = std::chrono::steady_clock::now();
    bool ended = false;
    while (!ended) {
      ended = waitpid(pid, &wstatus, WNOHANG) == pid;
      if (ended) break;
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      if (ms.count() > kProgramTimeoutMs * DINO_BOUND_SCALE) {
        kill(pid, SIGKILL);
        waitpid(pid, &wstatus, 0);
        break;
      }
      usleep(20000);
    }
    if (c.stopped) tcflow(slave, TCOON);
    close(master);
    close(slave);
    remove(script.c_str());
    ASSERT_TRUE(ended) << "the program waited on the terminal until the test stopped it";
    EXPECT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
    Image image;
    EXPECT_TRUE(ReadPng(shot, &image)) << "frame 250 came while the terminal took nothing";
  }
}

}  // namespace
