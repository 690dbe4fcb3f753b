// The simulated cabinet's state files: a new EEPROM as it leaves the
// factory, and files the program cannot map.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cabinet/backup.h"
#include "cabinet/bookkeeping.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "cabinet/settings.h"
#include "framework/data_root.h"
#include "platform/sim_baseboard.h"
#include "platform/sim_eeprom.h"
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
    // A cabinet of its own, run once with an operator's settings stored.
    dir_ = base + "/" + std::to_string(n++);
    ASSERT_EQ(mkdir(dir_.c_str(), 0700), 0);
    ASSERT_TRUE(SimSetStateDir(dir_.c_str()));
    Start();
    GetGameSettings()[kSettingDifficulty] = 3;
    SettingsRecordWrite();
    GetPlayStats()->word[kStatGames] = 7;
    BackupRecordWrite();
    Stop();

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

}  // namespace
