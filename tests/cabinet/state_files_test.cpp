// The simulated cabinet's state files: a new EEPROM as it leaves the
// factory, files the program cannot map, the folder they live in and the
// one program that may use them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cabinet/backup.h"
#include "cabinet/bookkeeping.h"
#include "cabinet/servicelib/tq_backup.h"
#include "cabinet/servicelib/tq_lib.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "cabinet/settings.h"
#include "framework/data_root.h"
#include "platform/sim_baseboard.h"
#include "platform/sim_eeprom.h"
#include "platform/sha256.h"
#include "platform/sim_state.h"
#include "tests/cabinet/cabinet_io_fixture.h"

namespace {

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A regular file's bytes; nothing for a FIFO or a folder.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  return bytes;
}

// Root passes every permission check; for as long as this lives the
// calling thread does not, so a read-only file is read-only to it too.
class NoPermissionOverride {
 public:
  NoPermissionOverride() {
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2];
    memcpy(lowered, saved_, sizeof lowered);
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~NoPermissionOverride() {
    if (lowered_) syscall(SYS_capset, &header_, saved_);
  }
  NoPermissionOverride(const NoPermissionOverride&) = delete;
  NoPermissionOverride& operator=(const NoPermissionOverride&) = delete;

 private:
  __user_cap_header_struct header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool lowered_ = false;
};

class StateFilesTest : public CabinetIoTest {
 protected:
  void SetUp() override {
    CabinetIoTest::SetUp();
    saved_root_ = DataRoot();
    ASSERT_TRUE(DataRootSet(DINO_DEMO_ROOT));
  }
  void TearDown() override {
    chmod(Path("eeprom.bin").c_str(), 0644);
    chmod(Path("sram.bin").c_str(), 0644);
    CabinetIoTest::TearDown();
    DataRootSet(saved_root_.c_str());
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  // One start of the program up to the game's records, with its output.
  std::string Start() {
    testing::internal::CaptureStdout();
    int r = ArcadeInit();
    if (r == 0) BackupSetup();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, 0) << out;
    return out;
  }
  // The end of that start; the files are released, their contents stay.
  void Stop() {
    IoLock();
    ArcadeExit();
    IoUnlock();
    SimDevicesReset();
  }
  // A cabinet of its own in dir, run once with an operator's settings
  // (difficulty 3), counts (7 games) and a player's all-time row ("KEP",
  // 900000) stored.
  void RunOnceWithRecords(const std::string& dir) {
    dir_ = dir;
    ASSERT_EQ(mkdir(dir_.c_str(), 0700), 0);
    ASSERT_TRUE(SimSetStateDir(dir_.c_str()));
    Start();
    GetGameSettings()[kSettingDifficulty] = 3;
    SettingsRecordWrite();
    GetPlayStats()->word[kStatGames] = 7;
    RankingRow* row = &BookkeepingImage()->table[1][0];
    memcpy(row->name, "KEP", 4);
    row->used = 1;
    row->score = 900000;
    BackupRecordWrite();
    Stop();
  }
  std::string saved_root_;
};

TEST_F(StateFilesTest, ANewEepromHoldsTheFactoryStaticRecordInBothCopies) {
  uint8_t record[2][32];
  ASSERT_TRUE(SimEepromPeek(0x000, record[0], 32));
  ASSERT_TRUE(SimEepromPeek(0x200, record[1], 32));
  for (int copy = 0; copy < 2; ++copy) {
    SCOPED_TRACE(copy);
    const uint8_t* r = record[copy];
    uint32_t crc;
    memcpy(&crc, r, 4);
    EXPECT_EQ(crc, tqBackupCrc32(r + 4, 28));
    for (int i = 4; i < 14; ++i) EXPECT_EQ(r[i], 0) << i;
    EXPECT_EQ(r[14], 0);  // cabinet kind
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 15), 17), std::string("SIMMB-0000000001", 17));
  }
  // The rest of the part is blank.
  uint8_t rest[0x1E0];
  ASSERT_TRUE(SimEepromPeek(0x020, rest, sizeof rest));
  for (uint8_t b : rest) ASSERT_EQ(b, 0xFF);
}

TEST_F(StateFilesTest, AFreshCabinetRepairsItsRecordsOnceAndStartsCleanTheNextTime) {
  const std::string first = Start();
  // The records the game keeps are defaulted and written back once; the
  // factory's own record is taken as it is.
  const char* const kRepaired[] = {"TQ_SYSDATA_NETWORK_TYPE", "TQ_SYSDATA_NETWORK eth0", "TQ_SYSDATA_NETWORK eth1",
                                   "TQ_SYSDATA_NETWORK boot id crc", "TQ_SYSDATA_CREDIT", "TQ_SYSDATA_BACKUP"};
  for (const char* name : kRepaired)
    EXPECT_EQ(Count(first, std::string("ArcadeInit: ") + name + " broken."), 1) << name << "\n" << first;
  EXPECT_EQ(Count(first, "broken"), 6) << first;
  EXPECT_STREQ(GetMainBoardId(), kSimMainBoardSerial);
  Stop();

  const std::string second = Start();
  EXPECT_EQ(Count(second, "broken"), 0) << second;
  EXPECT_EQ(Count(second, "unreadable"), 0) << second;
  EXPECT_STREQ(GetMainBoardId(), kSimMainBoardSerial);
  EXPECT_EQ(GetSysDataKind(), kSimCabinetKind);
}

TEST_F(StateFilesTest, AFileThatCannotBeMappedIsNamedOnceAndTheRunKeepsItInMemory) {
  enum Make { kFifo, kFolder, kReadOnly, kStateFolderIsAFile };
  struct Case {
    const char* name;
    const char* file;  // the one that cannot be mapped
    Make make;
    const char* why;
    // What the run before stored stays in force: the operator's settings,
    // the bookkeeping's counts (which go with the settings they were kept
    // under).
    bool keeps_settings, keeps_counts;
    int lines;  // files that cannot be mapped
  };
  const Case cases[] = {
      {"EEPROM file is a FIFO", "eeprom.bin", kFifo, "(not a regular file)", false, false, 1},
      {"SRAM file is a FIFO", "sram.bin", kFifo, "(not a regular file)", true, false, 1},
      {"EEPROM file is a folder", "eeprom.bin", kFolder, "(Is a directory)", false, false, 1},
      {"SRAM file is a folder", "sram.bin", kFolder, "(Is a directory)", true, false, 1},
      {"EEPROM file without write permission", "eeprom.bin", kReadOnly, "(Permission denied)", true, true, 1},
      {"SRAM file without write permission", "sram.bin", kReadOnly, "(Permission denied)", true, true, 1},
      {"state folder is a file", "eeprom.bin", kStateFolderIsAFile, "(Not a directory)", false, false, 2},
  };
  const std::string base = dir_;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(RunOnceWithRecords(base + "/" + std::to_string(n++)));

    const std::string path = Path(c.file);
    std::string state_dir = dir_;
    switch (c.make) {
      case kFifo:
        ASSERT_EQ(remove(path.c_str()), 0);
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        break;
      case kFolder:
        ASSERT_EQ(remove(path.c_str()), 0);
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        break;
      case kReadOnly:
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        break;
      case kStateFolderIsAFile:
        state_dir = dir_ + "/eeprom.bin";
        ASSERT_TRUE(SimSetStateDir(state_dir.c_str()));
        break;
    }
    const std::vector<uint8_t> before = FileBytes(path);
    testing::internal::CaptureStdout();
    int started;
    {
      NoPermissionOverride no_override;
      started = ArcadeInit();
      if (started == 0) BackupSetup();
      // Every frame writes the bookkeeping: the memory takes it, the file
      // is not tried again.
      for (int frame = 0; frame < 3; ++frame) BackupRecordWrite();
      SettingsRecordWrite();
      IoLock();
      ArcadeExit();
      IoUnlock();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(started, 0) << out;
    const std::string line = "SimStateMap: " + state_dir + "/" + c.file + " cannot be mapped " + c.why;
    EXPECT_EQ(Count(out, line), 1) << out;
    EXPECT_EQ(Count(out, "cannot be mapped"), c.lines) << out;
    EXPECT_EQ(Count(out, "in memory only"), c.lines) << out;
    EXPECT_EQ(Count(out, "code=-12"), 0) << out;
    EXPECT_EQ(GetGameSettings()[kSettingDifficulty], c.keeps_settings ? 3 : 1);
    EXPECT_EQ(GetPlayStats()->word[kStatGames], c.keeps_counts ? 7u : 0u);
    // Whatever the file was, it is left as it was.
    EXPECT_EQ(FileBytes(path), before);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(S_ISFIFO(st.st_mode), c.make == kFifo);
    EXPECT_EQ(S_ISDIR(st.st_mode), c.make == kFolder);
    SimDevicesReset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  dir_ = base;
  ASSERT_TRUE(SimSetStateDir(dir_.c_str()));
}

// A device whose file cannot be mapped is an unreadable file, not a lost
// record: the rule that clears the bookkeeping and rankings with settings
// that cannot be read clears them for that run only.
TEST_F(StateFilesTest, AnUnmappableEepromLeavesTheSramFileAsItWasAndTheGoodFileBringsEverythingBack) {
  enum Make { kFifo, kFolder };
  struct Case {
    const char* name;
    Make make;
  };
  const Case cases[] = {{"EEPROM file is a FIFO", kFifo}, {"EEPROM file is a folder", kFolder}};
  const std::string base = dir_;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(RunOnceWithRecords(base + "/" + std::to_string(n++)));

    const std::string eeprom = Path("eeprom.bin"), good = Path("eeprom.good");
    ASSERT_EQ(rename(eeprom.c_str(), good.c_str()), 0);
    ASSERT_EQ(c.make == kFifo ? mkfifo(eeprom.c_str(), 0644) : mkdir(eeprom.c_str(), 0755), 0);
    const std::vector<uint8_t> sram = FileBytes(Path("sram.bin"));
    ASSERT_EQ(sram.size(), static_cast<size_t>(kSimSramSize));
    const std::string out = Start();
    EXPECT_EQ(Count(out, "SimStateMap: " + Path("sram.bin") + " is kept in memory for this run too"), 1) << out;
    // This run goes by the rule; the file does not.
    EXPECT_EQ(GetPlayStats()->word[kStatGames], 0u);
    for (int frame = 0; frame < 3; ++frame) BackupRecordWrite();
    BookkeepingReset();
    Stop();
    EXPECT_TRUE(FileBytes(Path("sram.bin")) == sram) << "sram.bin changed";

    ASSERT_EQ(c.make == kFifo ? remove(eeprom.c_str()) : rmdir(eeprom.c_str()), 0);
    ASSERT_EQ(rename(good.c_str(), eeprom.c_str()), 0);
    const std::string back = Start();
    EXPECT_EQ(Count(back, "unreadable"), 0) << back;
    EXPECT_EQ(Count(back, "in memory"), 0) << back;
    EXPECT_EQ(GetGameSettings()[kSettingDifficulty], 3);
    EXPECT_EQ(GetPlayStats()->word[kStatGames], 7u);
    EXPECT_STREQ(BookkeepingImage()->table[1][0].name, "KEP");
    EXPECT_EQ(BookkeepingImage()->table[1][0].score, 900000u);
    Stop();
  }
  dir_ = base;
  ASSERT_TRUE(SimSetStateDir(dir_.c_str()));
}

// A device's file cut short lost the records past its end: the start says
// so, with the sizes, before the records' own lines; a new file is no
// short one.
TEST_F(StateFilesTest, AFileCutShortIsNamedWithItsSizeBeforeTheRecordsLines) {
  struct Case {
    const char* file;
    off_t size;
    size_t needs;
  };
  const Case cases[] = {{"sram.bin", 1000, kSimSramSize}, {"eeprom.bin", 100, kSimEepromSize}};
  const std::string base = dir_;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_NO_FATAL_FAILURE(RunOnceWithRecords(base + "/" + std::to_string(n++)));
    ASSERT_EQ(truncate(Path(c.file).c_str(), c.size), 0);
    const std::string out = Start();
    const std::string line = "SimStateMap: " + Path(c.file) + " is short: " + std::to_string(c.size) +
                             " bytes of the " + std::to_string(c.needs) + " it needs; the rest is filled as a new "
                             "part's\n";
    EXPECT_EQ(Count(out, "is short"), 1) << out;
    ASSERT_EQ(Count(out, line), 1) << out;
    const size_t records = std::min(out.find("\nArcadeInit: "), out.find("\nBackupSetup: "));
    ASSERT_NE(records, std::string::npos) << out;
    EXPECT_LT(out.find(line), records) << out;
    Stop();
  }
  dir_ = base;
  ASSERT_TRUE(SimSetStateDir(dir_.c_str()));
  const std::string fresh = Start();
  EXPECT_EQ(Count(fresh, "is short"), 0) << fresh;
  Stop();
  // The empty files a start refused after its claim leaves behind.
  dir_ = base + "/refused";
  ASSERT_EQ(mkdir(dir_.c_str(), 0700), 0);
  for (const char* file : {"sram.bin", "eeprom.bin"}) {
    FILE* f = fopen(Path(file).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }
  ASSERT_TRUE(SimSetStateDir(dir_.c_str()));
  const std::string after_refusal = Start();
  EXPECT_EQ(Count(after_refusal, "is short"), 0) << after_refusal;
  Stop();
  dir_ = base;
  ASSERT_TRUE(SimSetStateDir(dir_.c_str()));
}

// The SRAM file replaced while the program runs (a copy moved over it, as
// rsync or an editor's save does), or removed: the next store notices, says
// so once, and the device goes on in memory; nothing more is booked into
// the file no name leads to, and the file now at the path is left as it is.
TEST_F(StateFilesTest, AStateFileReplacedOrRemovedWhileItRunsIsNamedOnceAndTheRunGoesOnInMemory) {
  struct Case {
    const char* what;
    bool replaced;  // else removed
  };
  const Case cases[] = {{"replaced by a copy", true}, {"removed", false}};
  const std::string base = dir_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(RunOnceWithRecords(base + (c.replaced ? "/replaced" : "/removed")));
    Start();
    const std::string path = Path("sram.bin");
    if (c.replaced) {
      const std::vector<uint8_t> bytes = FileBytes(path);
      FILE* f = fopen((path + ".new").c_str(), "wb");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
      fclose(f);
      ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
    } else {
      ASSERT_EQ(unlink(path.c_str()), 0);
    }
    const std::vector<uint8_t> at_path = FileBytes(path);
    testing::internal::CaptureStdout();
    for (uint32_t games = 8; games <= 10; ++games) {
      GetPlayStats()->word[kStatGames] = games;
      BackupRecordWrite();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Count(out, "SimStateMap: " + path + " is no longer the file this program mapped"), 1) << out;
    EXPECT_TRUE(FileBytes(path) == at_path) << "the file now at the path changed";
    EXPECT_EQ(GetPlayStats()->word[kStatGames], 10u) << "the run goes on";
    Stop();
  }
  dir_ = base;
  ASSERT_TRUE(SimSetStateDir(dir_.c_str()));
}

// The operator's credit settings live in the EEPROM: with its file
// unmappable the start-up runs under the factory's, and a coin towards the
// next credit is no coin there. The records keep the SRAM in memory for
// that run, and the I/O thread, which books the credits, starts after
// that, so the SRAM file stays as it was.
TEST_F(StateFilesTest, AnUnmappableEepromWithTheOperatorsCreditSettingsLeavesTheSramFileAsItWas) {
  // Whatever the bookkeeping record reads: an unreadable one (both copies
  // torn) is cleared, and that clear must not reach the file either.
  for (const bool torn_bookkeeping : {false, true}) {
    SCOPED_TRACE(torn_bookkeeping ? "bookkeeping unreadable too" : "bookkeeping readable");
    ASSERT_NO_FATAL_FAILURE(RunOnceWithRecords(dir_ + (torn_bookkeeping ? "/torn" : "/cab")));
    Start();
    IoLock();
    gArcade.sys_credit[TQ_SYSDATA_CREDIT_CONFIG + 11] = 2;  // two coins a credit
    ASSERT_EQ(tqBackupRecordWriteDup(gArcade.sys_credit, TQ_SYSDATA_CREDIT), 0);
    uint8_t* p1 = gArcade.sys_backup + TQ_SYSDATA_BACKUP_RECORDS;
    p1[1] = 1;  // one coin in
    p1[2] = 2;
    ASSERT_EQ(tqBackupRecordWriteDup(gArcade.sys_backup, TQ_SYSDATA_BACKUP), 0);
    IoUnlock();
    Stop();
    if (torn_bookkeeping) {
      const int fd = open(Path("sram.bin").c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      for (const TQ_BACKUP_RECORD& copy : kBookkeepingRecordPair) {
        const char torn[] = "torn";
        ASSERT_EQ(pwrite(fd, torn, sizeof torn, copy.StartAdr + 64), static_cast<ssize_t>(sizeof torn));
      }
      close(fd);
    }

    ASSERT_EQ(remove(Path("eeprom.bin").c_str()), 0);
    ASSERT_EQ(mkfifo(Path("eeprom.bin").c_str(), 0644), 0);
    const std::vector<uint8_t> sram = FileBytes(Path("sram.bin"));
    testing::internal::CaptureStdout();
    ASSERT_EQ(IoThreadStart(), 0);
    IoThreadSettle();
    __atomic_store_n(&gGameWork.quit, 1, __ATOMIC_RELEASE);
    IoThreadStop();
    __atomic_store_n(&gGameWork.quit, 0, __ATOMIC_RELEASE);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Count(out, "SimStateMap: " + Path("sram.bin") + " is kept in memory for this run too"), 1) << out;
    EXPECT_EQ(Count(out, "bookkeeping record unreadable"), torn_bookkeeping ? 1 : 0) << out;
    EXPECT_TRUE(FileBytes(Path("sram.bin")) == sram) << "sram.bin changed\n" << out;
    SimDevicesReset();
  }
}

// Two folder names below dir whose data roots' real paths share a CRC-32,
// found by a birthday search over names of random letters (names that
// differ in a few hex digits alone span too small a space to collide).
std::pair<std::string, std::string> CrcTwins(const std::string& dir) {
  uint32_t table[256];
  tqLibCrc32Table(table);
  std::unordered_map<uint32_t, std::string> seen;
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (;;) {
    std::string name = "/";
    for (int i = 0; i < 12; ++i) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      name += static_cast<char>('a' + (state >> 33) % 26);
    }
    const std::string root = dir + name + "/data_root";
    uint32_t crc = tqLibCrc32Update(table, root.size(), root.data(), 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
    auto [at, fresh] = seen.emplace(crc, name);
    if (!fresh && at->second != name) return {at->second, name};
  }
}

// With no state folder beside the data root each root falls back to a
// folder of its own, even two roots whose paths share a CRC-32; a folder
// that is not this user's own, or names another root, is refused.
TEST_F(StateFilesTest, TheFallbackStateFolderIsTheDataRootsOwnAndRefusedWhenItIsNotAFolderOfThisUser) {
  char real_dir[PATH_MAX];
  ASSERT_NE(realpath(dir_.c_str(), real_dir), nullptr);
  const auto [a, b] = CrcTwins(real_dir);
  const std::string parent = dir_ + "/tmp/", root_a = dir_ + a + "/data_root/", root_b = dir_ + b + "/data_root/";
  ASSERT_EQ(mkdir(parent.c_str(), 0700), 0);
  ASSERT_TRUE(std::filesystem::create_directories(root_a));
  ASSERT_TRUE(std::filesystem::create_directories(root_b));
  // A plain file where each root's state folder would be.
  for (const std::string& owner : {a, b}) {
    FILE* f = fopen((dir_ + owner + "/sim_state").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("not a folder", f);
    fclose(f);
  }
  const std::vector<uint8_t> plain = FileBytes(dir_ + a + "/sim_state");
  const char kCredits[] = "root A's credits";
  char read[sizeof kCredits] = {};

  // Open the state of a data root the way a start does, with its output.
  auto Use = [&](const std::string& root, const char* poke) {
    testing::internal::CaptureStdout();
    SimStateUseDefaultDir(parent.c_str());
    EXPECT_TRUE(DataRootSet(root.c_str()));
    memset(read, 0, sizeof read);
    EXPECT_TRUE(SimSramPeek(0, read, sizeof read));
    if (poke) {
      EXPECT_TRUE(SimSramPoke(0, poke, strlen(poke) + 1));
    }
    SimBaseboardReleaseFiles();
    return testing::internal::GetCapturedStdout();
  };
  std::string out = Use(root_a, kCredits);
  const std::string fallback = SimStateDir();
  ASSERT_EQ(fallback.compare(0, parent.size() + 15, parent + "dino_sim_state-"), 0) << fallback;
  EXPECT_EQ(Count(out, "SimStateDir: no state folder beside the data root " + root_a + " (Not a directory), the state "
                       "files go to " + fallback + "\n"), 1) << out;
  struct stat st;
  ASSERT_EQ(stat(fallback.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(std::string(read), "");
  const std::vector<uint8_t> note = FileBytes(fallback + "data_root");
  EXPECT_EQ(std::string(note.begin(), note.end()), std::string(real_dir) + a + "/data_root\n");
  Use(root_a, nullptr);
  EXPECT_EQ(std::string(read), kCredits) << "root A's state survives a restart";
  out = Use(root_b, nullptr);
  EXPECT_NE(std::string(SimStateDir()), fallback);
  EXPECT_EQ(std::string(read), "") << "root B starts with root A's credits";
  // A root whose path holds a newline is its folder's too, run after run.
  const std::string root_nl = dir_ + "/new\nline/data_root/";
  ASSERT_TRUE(std::filesystem::create_directories(root_nl));
  FILE* blocker = fopen((dir_ + "/new\nline/sim_state").c_str(), "wb");
  ASSERT_NE(blocker, nullptr);
  fclose(blocker);
  Use(root_nl, kCredits);
  out = Use(root_nl, nullptr);
  EXPECT_EQ(Count(out, "is refused"), 0) << out;
  EXPECT_EQ(std::string(read), kCredits) << "the second run of a root with a newline kept its state";

  enum Make { kSymlink, kPlainFile, kOtherUsers, kOtherRoot };
  struct Case {
    const char* name;
    Make make;
    const char* why;
  };
  const Case cases[] = {
      {"fallback is a symlink to another folder", kSymlink, "it is a symlink"},
      {"fallback is a plain file", kPlainFile, "it is not a folder"},
      {"fallback is another user's folder", kOtherUsers, "it belongs to another user"},
      {"fallback names another data root", kOtherRoot, "it holds the state of the data root /elsewhere/data_root"},
  };
  const std::string other = dir_ + "/other", folder = fallback.substr(0, fallback.size() - 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::remove_all(other, ignored);
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    FILE* f = fopen((other + "/sram.bin").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("another folder's SRAM", f);
    fclose(f);
    std::string victim = other + "/sram.bin";
    switch (c.make) {
      case kSymlink:
        ASSERT_EQ(symlink(other.c_str(), folder.c_str()), 0);
        break;
      case kPlainFile:
        ASSERT_EQ(rename(victim.c_str(), folder.c_str()), 0);
        victim = folder;
        break;
      case kOtherUsers:
        ASSERT_EQ(rename(other.c_str(), folder.c_str()), 0);
        ASSERT_EQ(chown(folder.c_str(), 4242, 4242), 0);
        victim = folder + "/sram.bin";
        ASSERT_EQ(chown(victim.c_str(), 4242, 4242), 0);
        break;
      case kOtherRoot: {
        ASSERT_EQ(rename(other.c_str(), folder.c_str()), 0);
        victim = folder + "/sram.bin";
        FILE* n = fopen((folder + "/data_root").c_str(), "wb");
        ASSERT_NE(n, nullptr);
        fputs("/elsewhere/data_root\n", n);
        fclose(n);
        break;
      }
    }
    const std::vector<uint8_t> before = FileBytes(victim);
    out = Use(root_a, kCredits);
    EXPECT_EQ(Count(out, "SimStateDir: no state folder beside the data root " + root_a + " (Not a directory), and its "
                         "fallback " + folder + " is refused (" + c.why + "): both devices run in memory this run\n"),
              1) << out;
    EXPECT_EQ(Count(out, "SimStateMap: sram.bin cannot be mapped (the fallback state folder " + folder +
                             " is refused: " + c.why + "): this run keeps the device in memory only, as a new part"),
              1) << out;
    EXPECT_EQ(std::string(read), "") << "the refused folder's SRAM is not read";
    EXPECT_EQ(std::string(SimStateDir()), "");
    EXPECT_TRUE(SimStateClaim()) << "nothing on disk to share";
    EXPECT_TRUE(FileBytes(victim) == before);
    EXPECT_FALSE(before.empty());
  }
  EXPECT_TRUE(FileBytes(dir_ + a + "/sim_state") == plain) << "the plain file in the state folder's place changed";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  ASSERT_TRUE(SimSetStateDir(dir_.c_str()));
}

// A cabinet has one program: the first takes the state folder's lock and
// its devices' files, a second is refused after a bounded wait, even with
// the lock file removed, and a folder that takes no lock keeps the run off
// its files.
constexpr uid_t kNobody = 65534;
TEST_F(StateFilesTest, OneProgramClaimsTheStateFolder) {
  enum Holder { kNone, kAnotherProgram, kAnotherUser, kLockRemoved, kNoFolder, kLockSymlink };
  struct Case {
    const char* name;
    Holder holder;
    bool claimed;
    const char* locked;  // the file named as held by another program; null for none
    const char* after;   // the memory-only line after "SimStateClaim: <folder>/"; null for none
    bool files;          // the devices map their files
  };
  const Case cases[] = {
      {"a free folder", kNone, true, nullptr, nullptr, true},
      {"another program holds it", kAnotherProgram, false, "lock", nullptr, false},
      // A lock file left readable to all by an older run, locked through a
      // read-only descriptor by a user who is not the cabinet's.
      {"another user holds it", kAnotherUser, false, "lock", nullptr, false},
      {"the lock file removed while its program runs", kLockRemoved, false, "sram.bin", nullptr, false},
      {"no folder to lock", kNoFolder, true, nullptr,
       "lock cannot be locked (No such file or directory): both devices run in memory this run", false},
      {"the lock file is a symlink", kLockSymlink, true, nullptr,
       "lock cannot be locked (it is a symlink, refused): both devices run in memory this run", false},
  };
  SimStateSetClaimWait(50);
  const std::string base = dir_;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_ = base + "/" + std::to_string(n++);
    if (c.holder != kNoFolder) {
      ASSERT_EQ(mkdir(dir_.c_str(), 0700), 0);
    }
    ASSERT_TRUE(SimSetStateDir(dir_.c_str()));
    int other = -1;
    if (c.holder == kAnotherProgram || c.holder == kLockRemoved) {
      // The other program's claim as the files show it; with the lock file
      // removed only the files it maps stay locked.
      other = open(Path(c.locked).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(other, 0);
      ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    }
    if (c.holder == kLockSymlink) {
      ASSERT_EQ(symlink((base + "/elsewhere").c_str(), Path("lock").c_str()), 0);
    }
    pid_t holder = -1;
    if (c.holder == kAnotherUser) {
      // Another user's lock needs a test run as root.
      if (geteuid() != 0) continue;
      const int made = open(Path("lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(made, 0);
      ASSERT_EQ(fchmod(made, 0644), 0);
      close(made);
      int ready[2];
      ASSERT_EQ(pipe(ready), 0);
      holder = fork();
      if (holder == 0) {
        // Opened before it becomes the other user, as through folders an
        // old install left open; the lock is that user's process's.
        const int fd = open(Path("lock").c_str(), O_RDONLY);
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(1);
        const char ok = fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) == 0 ? 1 : 0;
        if (write(ready[1], &ok, 1) != 1 || !ok) _exit(1);
        pause();
        _exit(0);
      }
      char ok = 0;
      ASSERT_EQ(read(ready[0], &ok, 1), 1);
      close(ready[0]);
      close(ready[1]);
      ASSERT_EQ(ok, 1);
    }
    testing::internal::CaptureStdout();
    const bool claimed = SimStateClaim();
    uint8_t byte = 0;
    if (claimed) {
      EXPECT_TRUE(SimSramPoke(0, "\x5A", 1));
      EXPECT_TRUE(SimSramPeek(0, &byte, 1));
      SimBaseboardReleaseFiles();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(claimed, c.claimed);
    EXPECT_EQ(byte, claimed ? 0x5A : 0);
    if (holder > 0) {
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
    }
    if (c.locked) {
      const std::string by = c.holder == kAnotherUser ? ", by another user (uid " + std::to_string(kNobody) + ")" : "";
      EXPECT_EQ(out, "SimStateClaim: " + Path(c.locked) + " is locked: waiting up to 50 ms for the program that "
                     "holds it to end\nSimStateClaim: the state folder " + dir_ + "/ is in use by another program (" +
                     Path(c.locked) + " is locked" + by + "): ending\n");
    } else if (c.after) {
      EXPECT_EQ(Count(out, "SimStateClaim: "), 1) << out;
      EXPECT_EQ(Count(out, "SimStateClaim: " + dir_ + "/" + c.after), 1) << out;
    } else {
      EXPECT_EQ(Count(out, "SimStateClaim: "), 0) << out;
    }
    EXPECT_EQ(FileBytes(Path("sram.bin")).size(), c.files ? static_cast<size_t>(kSimSramSize) : 0u);
    if (c.holder == kNone || c.holder == kAnotherUser) {
      // The cabinet's own, whoever could open them before.
      for (const char* file : {"lock", "sram.bin", "eeprom.bin"}) {
        struct stat st;
        if (stat(Path(file).c_str(), &st) == 0) {
          EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
        }
      }
    }
    if (c.holder == kNone) {
      // Held, the lock and the records: no one else takes them until the
      // folder is let go.
      for (const char* file : {"lock", "sram.bin", "eeprom.bin"}) {
        SCOPED_TRACE(file);
        int second = open(Path(file).c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(second, 0);
        EXPECT_NE(flock(second, LOCK_EX | LOCK_NB), 0);
        close(second);
      }
      int second = open(Path("sram.bin").c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_TRUE(SimSetStateDir(base.c_str()));
      EXPECT_EQ(flock(second, LOCK_EX | LOCK_NB), 0);
      close(second);
    }
    if (other >= 0) close(other);
  }
  SimStateSetClaimWait(0);
  dir_ = base;
  ASSERT_TRUE(SimSetStateDir(dir_.c_str()));
}

// The fallback folder's name: the published SHA-256 check values, the
// padding's one- and two-block tails and a long input among them.
TEST(StateFolderName, Sha256GivesThePublishedValues) {
  struct Case {
    std::string text;
    const char* hex;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    char hex[kSha256HexSize];
    Sha256Hex(c.text.data(), c.text.size(), hex);
    EXPECT_STREQ(hex, c.hex);
  }
}

}  // namespace
