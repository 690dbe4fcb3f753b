// The simulated cabinet's state files under the real program: a sparse file
// on a full disk, and two programs started on one data root.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/program/program_support.h"
#include "tests/program/run_program.h"

namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
  return n;
}

ProgramResult RunDino(const PrivateDataRoot& p, const std::string& script_text, const char* name,
                      const std::function<void(pid_t, const std::string&)>& during = {}) {
  std::string script = WriteTempFile(name, script_text);
  ProgramResult r = RunProgram({"--data-root", p.root, "--input-script", script}, kProgramTimeoutMs, during);
  remove(script.c_str());
  return r;
}

// A mount namespace of the test's own, so a small tmpfs stays out of every
// other process's sight; the reason when there cannot be one.
std::string OwnMountNamespace() {
  if (unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + strerror(errno);
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("making the mounts private: ") + strerror(errno);
  return "";
}

// Writes into dir until the filesystem takes no more.
void FillUp(const std::string& dir) {
  FILE* f = fopen((dir + "/filler").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  setvbuf(f, nullptr, _IONBF, 0);
  const std::vector<char> page(4096, 'x');
  while (fwrite(page.data(), 1, page.size(), f) == page.size()) {
  }
  fclose(f);
}

// A state file at full size whose blocks are not all there (made by
// truncate, or restored by a sparse-aware copy) on a disk with no room
// left: the start names it once and the run goes on with the device in
// memory, the file as it was; files with all their blocks map as ever.
TEST(StateFilesProgram, ASparseStateFileOnAFullDiskIsNamedOnceAndTheRunGoesOn) {
  const std::string no_namespace = OwnMountNamespace();
  if (!no_namespace.empty()) GTEST_SKIP() << "no mount namespace of the test's own (" << no_namespace << ")";
  PrivateDataRoot p;
  ASSERT_FALSE(p.root.empty());
  // The state a first start leaves, kept aside.
  ProgramResult first = RunDino(p, "30 tap test\n", "sparse0.txt");
  ASSERT_TRUE(first.exited) << first.output;
  ASSERT_EQ(first.status, 0) << first.output;
  const std::string state = p.dir + "/sim_state", saved = p.dir + "/saved";
  ASSERT_EQ(rename(state.c_str(), saved.c_str()), 0);
  ASSERT_EQ(mkdir(state.c_str(), 0755), 0);

  struct Case {
    const char* name;
    const char* copy;  // how the files go onto the small disk
    const char* sparse;  // the file without all its blocks; null for none
  };
  const Case cases[] = {
      {"SRAM restored by a sparse-aware copy", "cp --sparse=always saved/sram.bin sim_state/ && "
                                               "cp saved/eeprom.bin sim_state/", "sram.bin"},
      {"EEPROM made by truncate", "cp saved/sram.bin sim_state/ && truncate -s 8192 sim_state/eeprom.bin",
       "eeprom.bin"},
      {"both files whole", "cp --sparse=never saved/sram.bin saved/eeprom.bin sim_state/", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (mount("tmpfs", state.c_str(), "tmpfs", 0, "size=4m") != 0)
      GTEST_SKIP() << "mounting a tmpfs is not permitted here (" << strerror(errno) << ")";
    ASSERT_EQ(system(("cd '" + p.dir + "' && " + c.copy).c_str()), 0);
    FillUp(state);
    std::vector<uint8_t> sram, eeprom;
    ASSERT_TRUE(ReadFileBytes(p.StateFile("sram.bin"), &sram));
    ASSERT_TRUE(ReadFileBytes(p.StateFile("eeprom.bin"), &eeprom));

    ProgramResult r = RunDino(p, "60 tap coin1\n90 tap test\n", "sparse.txt");
    EXPECT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    if (c.sparse) {
      EXPECT_EQ(Count(r.output, "SimStateMap: " + p.StateFile(c.sparse) +
                                    " cannot be mapped (No space left on device): this run keeps the device in "
                                    "memory only"),
                1u)
          << r.output;
    }
    EXPECT_EQ(Count(r.output, "cannot be mapped"), c.sparse ? 1u : 0u) << r.output;
    // The sparse file is not replaced or half written; a whole one takes
    // the run's coin.
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadFileBytes(p.StateFile("eeprom.bin"), &now));
    EXPECT_TRUE(now == eeprom) << "eeprom.bin changed";
    ASSERT_TRUE(ReadFileBytes(p.StateFile("sram.bin"), &now));
    EXPECT_EQ(now == sram, c.sparse != nullptr) << "sram.bin";
    ASSERT_EQ(umount2(state.c_str(), MNT_DETACH), 0);
  }
}

// The first line of a command's output, or "" when it does not run.
std::string CommandLine(const std::string& command) {
  FILE* f = popen(command.c_str(), "r");
  if (!f) return "";
  char line[512] = "";
  if (!fgets(line, sizeof line, f)) line[0] = '\0';
  pclose(f);
  line[strcspn(line, "\n")] = '\0';
  return line;
}

// A state folder on a file system that turns read-only under the running
// game (ext4 with errors=remount-ro after an error): the first store that
// does not reach the disk is named once, with what was not stored, and the
// run goes on.
TEST(StateFilesProgram, AStateFileSystemTurnedReadOnlyMidRunIsNamedOnce) {
  const std::string no_namespace = OwnMountNamespace();
  if (!no_namespace.empty()) GTEST_SKIP() << "no mount namespace of the test's own (" << no_namespace << ")";
  PrivateDataRoot p;
  ASSERT_FALSE(p.root.empty());
  ProgramResult first = RunDino(p, "30 tap test\n", "ro0.txt");
  ASSERT_EQ(first.status, 0) << first.output;
  const std::string state = p.dir + "/sim_state", saved = p.dir + "/saved", image = p.dir + "/state.img";
  ASSERT_EQ(rename(state.c_str(), saved.c_str()), 0);
  ASSERT_EQ(mkdir(state.c_str(), 0755), 0);
  if (system(("truncate -s 16M '" + image + "' && mkfs.ext4 -q -F '" + image + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no ext4 image can be made here";
  if (system(("mount -o loop,errors=remount-ro '" + image + "' '" + state + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "a loop device cannot be mounted here";
  ASSERT_EQ(system(("cp '" + saved + "/sram.bin' '" + saved + "/eeprom.bin' '" + state + "/'").c_str()), 0);
  const std::string device = CommandLine("findmnt -n -o SOURCE '" + state + "'");
  const std::string trigger = "/sys/fs/ext4/" + device.substr(device.rfind('/') + 1) + "/trigger_fs_error";

  bool turned = false;
  ProgramResult r = RunDino(p, "30 tap coin1\n600 tap coin1\n610 tap coin1\n700 tap test\n", "ro.txt",
                            [&](pid_t pid, const std::string& out) {
                              // Once the first coin is on the disk, the disk gives up.
                              if (turned || out.find("backup updated") == std::string::npos) return;
                              turned = true;
                              kill(pid, SIGSTOP);
                              FILE* f = fopen(trigger.c_str(), "w");
                              EXPECT_NE(f, nullptr) << trigger;
                              if (f) {
                                fputs("test\n", f);
                                fclose(f);
                              }
                              kill(pid, SIGCONT);
                            });
  const std::string options = CommandLine("findmnt -n -o OPTIONS '" + state + "'");
  umount2(state.c_str(), MNT_DETACH);
  ASSERT_TRUE(turned) << r.output;
  EXPECT_NE(options.find("ro"), std::string::npos) << options;
  EXPECT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  const std::vector<std::string> said = LinesStarting(r.output, {"SimStateMap: "});
  ASSERT_EQ(said.size(), 1u) << r.output;
  EXPECT_EQ(said[0].rfind("SimStateMap: " + state + "/sram.bin does not take what is stored (Read-only file system): "
                          "the ", 0), 0u) << said[0];
  EXPECT_NE(said[0].find(", and all stored after them, do not reach the disk"), std::string::npos) << said[0];
}

// Standard output a file on a disk frozen mid-run (as a snapshot backup
// freezes it): the game's frames go on while the log waits, and after the
// thaw the run ends on its input script with the log written out.
TEST(StateFilesProgram, ALogOnADiskFrozenMidRunHoldsNotTheGame) {
  const std::string no_namespace = OwnMountNamespace();
  if (!no_namespace.empty()) GTEST_SKIP() << "no mount namespace of the test's own (" << no_namespace << ")";
  PrivateDataRoot p;
  ASSERT_FALSE(p.root.empty());
  const std::string disk = p.dir + "/logdisk", image = p.dir + "/log.img", shots = p.dir + "/shots";
  ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
  if (system(("truncate -s 16M '" + image + "' && mkfs.ext4 -q -F '" + image + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no ext4 image can be made here";
  if (system(("mount -o loop '" + image + "' '" + disk + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "a loop device cannot be mounted here";
  const std::string script = WriteTempFile("frozen_log.txt", "700 tap test\n");
  const std::string log = disk + "/log.txt";
  const std::vector<std::string> args = {"--data-root", p.root, "--input-script", script, "--screenshot-dir", shots,
                                         "--screenshot-every", "50"};
  pid_t pid = fork();
  if (pid == 0) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), null = open("/dev/null", O_WRONLY);
    if (out < 0 || null < 0) _exit(126);
    dup2(out, 1);
    dup2(null, 2);
    std::vector<char*> argv = {const_cast<char*>(DINO_EXE_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(DINO_EXE_PATH, argv.data());
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  int wstatus = 0;
  bool reaped = false;
  // Waits for a frame's screenshot; false once the program has ended, or
  // has made no screenshot at all for the programs' time-out (its other
  // threads run on while the game thread stands, so its processor time
  // tells nothing).
  auto shot_comes = [&](int frame) {
    char name[32];
    snprintf(name, sizeof name, "/frame_%06d.png", frame);
    size_t shots_seen = 0;
    auto progress = std::chrono::steady_clock::now();
    for (;;) {
      struct stat st;
      if (stat((shots + name).c_str(), &st) == 0) return true;
      if (waitpid(pid, &wstatus, WNOHANG) == pid) {
        reaped = true;
        return false;
      }
      size_t now_seen = 0;
      if (DIR* d = opendir(shots.c_str())) {
        while (readdir(d) != nullptr) ++now_seen;
        closedir(d);
      }
      const auto now = std::chrono::steady_clock::now();
      if (now_seen != shots_seen) {
        shots_seen = now_seen;
        progress = now;
      } else if (std::chrono::duration_cast<std::chrono::milliseconds>(now - progress).count() >
                 kProgramTimeoutMs * DINO_BOUND_SCALE) {
        return false;
      }
      usleep(20000);
    }
  };
  const bool started = shot_comes(100);
  const bool frozen = started && system(("fsfreeze -f '" + disk + "'").c_str()) == 0;
  const bool played_on = frozen && shot_comes(400);
  if (frozen) system(("fsfreeze -u '" + disk + "'").c_str());
  if (!reaped && (!started || (frozen && !played_on))) kill(pid, SIGKILL);
  if (!reaped) waitpid(pid, &wstatus, 0);
  std::vector<uint8_t> written;
  ReadFileBytes(log, &written);
  umount2(disk.c_str(), MNT_DETACH);
  remove(script.c_str());
  ASSERT_TRUE(started);
  if (!frozen) GTEST_SKIP() << "the disk cannot be frozen here";
  EXPECT_TRUE(played_on) << "the game stood while the log's disk was frozen";
  EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
  const std::string text(written.begin(), written.end());
  EXPECT_NE(text.find("frame_000400.png"), std::string::npos) << "the log written out after the thaw";
}

// One cabinet, one program: a second started on the same data root while
// the first runs waits a moment for the lock, then ends with one line and
// status 1 before it touches the state, and the first books every coin of
// its own; the first holds its devices' files too, so a lock file removed
// or replaced meanwhile changes nothing.
TEST(StateFilesProgram, ASecondProgramOnOneDataRootEndsWithOneLineAndTheFirstKeepsItsCoins) {
  enum Lock { kInPlace, kRemoved, kReplaced };
  struct Case {
    const char* name;
    Lock lock;
    const char* held;  // the file the second finds locked
  };
  const Case cases[] = {
      {"the lock in place", kInPlace, "lock"},
      {"the lock removed", kRemoved, "sram.bin"},
      {"the lock replaced by another file", kReplaced, "sram.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrivateDataRoot p;
    ASSERT_FALSE(p.root.empty());
    // Its end lies far past its coins: the first is held still at its first
    // booked coin however late the test reads that line on a loaded machine.
    const std::string first_script = "30 tap coin1\n40 tap coin1\n50 tap coin1\n60 tap coin1\n70 tap coin1\n"
                                     "1200 tap test\n";
    // Without the lock this one would book coins of its own and end.
    const std::string second_script = WriteTempFile("second.txt", "30 tap coin1\n40 tap coin1\n90 tap test\n");
    ProgramResult second;
    bool second_ran = false;
    ProgramResult first = RunDino(p, first_script, "first.txt", [&](pid_t pid, const std::string& out) {
      // Once the first has booked a coin, it holds still while the second
      // starts and ends.
      if (second_ran || out.find("backup updated") == std::string::npos) return;
      second_ran = true;
      kill(pid, SIGSTOP);
      const std::string lock = p.StateFile("lock");
      if (c.lock != kInPlace) {
        EXPECT_EQ(unlink(lock.c_str()), 0);
      }
      if (c.lock == kReplaced) {
        FILE* f = fopen(lock.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) fclose(f);
      }
      second = RunProgram({"--data-root", p.root, "--input-script", second_script}, kProgramTimeoutMs);
      kill(pid, SIGCONT);
    });
    ASSERT_TRUE(second_ran) << first.output;
    EXPECT_TRUE(second.exited) << second.output;
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_EQ(second.output, "SimStateClaim: " + p.StateFile(c.held) + " is locked: waiting up to 5000 ms for the "
                             "program that holds it to end\nSimStateClaim: the state folder " + p.dir +
                             "/sim_state/ is in use by another program (" + p.StateFile(c.held) + " is locked): "
                             "ending\n");
    ASSERT_TRUE(first.exited) << first.output;
    EXPECT_EQ(first.status, 0) << first.output;

    uint8_t credits = 0xFF;
    uint32_t meters[8] = {};
    ASSERT_TRUE(StoredCoins(p.dir + "/sim_state", &credits, meters));
    EXPECT_EQ(credits, 5);
    EXPECT_EQ(meters[0], 5u) << "COIN1";
    EXPECT_EQ(meters[4], 5u) << "total coins";
  }
}

// A watchdog restarts a game it killed at once: the new program waits for
// the locks the dying one still holds and runs on the state, its coins
// booked after the first's.
TEST(StateFilesProgram, AProgramStartedAsTheLastOneDiesGetsTheState) {
  enum Holder { kKilledProgram, kHeldAMoment };
  struct Case {
    const char* name;
    Holder holder;
  };
  const Case cases[] = {
      {"straight after a kill -9 of the running game", kKilledProgram},
      // The same dying program, held on: the lock goes once the new one
      // has said it waits.
      {"a lock let go while the new program waits", kHeldAMoment},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrivateDataRoot p;
    ASSERT_FALSE(p.root.empty());
    int held = -1;
    if (c.holder == kKilledProgram) {
      bool killed = false;
      ProgramResult first = RunDino(p, "30 tap coin1\n40 tap coin1\n5000 tap test\n", "doomed.txt",
                                    [&](pid_t pid, const std::string& out) {
                                      if (killed || out.find("backup updated") == std::string::npos) return;
                                      killed = true;
                                      kill(pid, SIGKILL);
                                    });
      ASSERT_TRUE(killed) << first.output;
    } else {
      ProgramResult first = RunDino(p, "30 tap coin1\n40 tap coin1\n90 tap test\n", "first.txt");
      ASSERT_EQ(first.status, 0) << first.output;
      held = open(p.StateFile("lock").c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(held, 0);
      ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    }
    uint8_t credits = 0xFF;
    uint32_t meters[8] = {};
    ASSERT_TRUE(StoredCoins(p.dir + "/sim_state", &credits, meters));
    const uint32_t before = meters[0];
    ProgramResult next = RunDino(p, "30 tap coin1\n90 tap test\n", "next.txt", [&](pid_t, const std::string& out) {
      if (held >= 0 && out.find("is locked: waiting up to 5000 ms") != std::string::npos) {
        close(held);
        held = -1;
      }
    });
    if (held >= 0) close(held);
    EXPECT_TRUE(next.exited) << next.output;
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_EQ(next.output.find("in use by another program"), std::string::npos) << next.output;
    if (c.holder == kHeldAMoment) {
      EXPECT_NE(next.output.find("SimStateClaim: " + p.StateFile("lock") + " is locked: waiting up to 5000 ms"),
                std::string::npos)
          << next.output;
    }
    ASSERT_TRUE(StoredCoins(p.dir + "/sim_state", &credits, meters));
    EXPECT_EQ(meters[0], before + 1) << "COIN1";
  }
}

// A stop signal while a new program waits for the state's lock (the last
// one still dying): it is acted on there, with its line, and the run ends
// by the signal rather than waiting out the lock and then ending as a
// second program does; a second signal, of another kind, ends it at once
// by that one. The records of the first stay as they were.
TEST(StateFilesProgram, AStopSignalDuringTheWaitForTheLockEndsTheRunWithItsLine) {
  struct Case {
    const char* what;
    std::vector<int> sent;
    int ends_by;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"SIGTERM", {SIGTERM}, SIGTERM, {"dino: SIGTERM (signal 15): the program ends"}},
      {"SIGTERM, then SIGINT", {SIGTERM, SIGINT}, SIGINT, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrivateDataRoot p;
    ASSERT_FALSE(p.root.empty());
    ProgramResult first = RunDino(p, "30 tap coin1\n90 tap test\n", "first.txt");
    ASSERT_EQ(first.status, 0) << first.output;
    uint8_t credits = 0xFF;
    uint32_t before[8] = {};
    ASSERT_TRUE(StoredCoins(p.dir + "/sim_state", &credits, before));
    const int held = open(p.StateFile("lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    bool sent = false;
    ProgramResult next = RunDino(p, "30 tap coin1\n90 tap test\n", "next.txt", [&](pid_t pid, const std::string& out) {
      if (sent || out.find("is locked: waiting up to 5000 ms") == std::string::npos) return;
      sent = true;
      for (int sig : c.sent) sent = sent && kill(pid, sig) == 0;
    });
    close(held);
    ASSERT_TRUE(sent) << next.output;
    EXPECT_FALSE(next.timed_out) << next.output;
    EXPECT_EQ(next.signal, c.ends_by) << next.output;
    EXPECT_EQ(LinesStarting(next.output, {"dino: SIG"}), c.lines) << next.output;
    EXPECT_EQ(next.output.find("in use by another program"), std::string::npos) << next.output;
    uint32_t after[8] = {};
    ASSERT_TRUE(StoredCoins(p.dir + "/sim_state", &credits, after));
    EXPECT_EQ(after[0], before[0]) << "COIN1";
  }
}

}  // namespace
