// Outputs kept off the program's own files: the state folder's files by
// any name or as they would be made, a data file, a file it reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/data_root.h"
#include "platform/output_file.h"
#include "platform/sim_baseboard.h"
#include "platform/sim_state.h"
#include "tests/scratch_folder.h"

namespace {

void Write(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  fputs(text.c_str(), f);
  fclose(f);
}

std::string Read(const std::string& path) {
  std::string text;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return "(none)";
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}

TEST(OutputOwnFiles, AnOwnFileIsRefusedByAnyNameAndLeftAsItWas) {
  ScratchFolder scratch("dino_own_outputs");
  ASSERT_FALSE(scratch.dir.empty());
  const std::string d = scratch.dir, state = d + "/state/", root = d + "/root/";
  ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((root + "lua").c_str(), 0700), 0);
  Write(state + "sram.bin", "records");
  Write(root + "lua/file.lua", "data");
  Write(d + "/script.txt", "30 tap test\n");
  ASSERT_EQ(link((state + "sram.bin").c_str(), (d + "/hard").c_str()), 0);
  ASSERT_EQ(symlink((state + "eeprom.bin").c_str(), (d + "/dangling").c_str()), 0);
  const std::string saved_root = DataRoot(), saved_state = SimStateDirResolved();
  ASSERT_TRUE(DataRootSet(root.c_str()));
  ASSERT_TRUE(SimSetStateDir(state.c_str()));
  ASSERT_TRUE(OutputKeepOff((d + "/script.txt").c_str(), "the input script"));

  const std::string is_state = "is the simulated cabinet's state file " + state;
  struct Case {
    const char* name;
    std::string path;
    std::string says;  // after "Who: '<path>' "; empty: the path may be written
    std::string file;  // whose text must stay; empty for none
  };
  const Case cases[] = {
      {"the SRAM file", state + "sram.bin", is_state + "sram.bin: refused", state + "sram.bin"},
      {"a hard link to it", d + "/hard", is_state + "sram.bin: refused", state + "sram.bin"},
      {"the EEPROM's place, not made yet, by another spelling", d + "/state/../state/eeprom.bin",
       is_state + "eeprom.bin: refused", state + "eeprom.bin"},
      {"a dangling symlink to the EEPROM's place", d + "/dangling", is_state + "eeprom.bin: refused",
       state + "eeprom.bin"},
      {"a data file", root + "lua/file.lua", "is a data file below the data root " + root + ": refused",
       root + "lua/file.lua"},
      {"the input script", d + "/script.txt", "is the input script: refused", d + "/script.txt"},
      {"a new file below the data root", root + "shot.png", "", ""},
      {"a file of no one's", d + "/plain", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = c.file.empty() ? "" : Read(c.file);
    testing::internal::CaptureStdout();
    const bool usable = OutputPathUsable("Who", c.path.c_str());
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(usable, c.says.empty());
    EXPECT_EQ(said, c.says.empty() ? std::string() : "Who: '" + c.path + "' " + c.says + "\n");
    // The open itself refuses too, for a file that became one after the check.
    errno = 0;
    const int fd = OpenOutputFd(c.path.c_str());
    if (c.says.empty()) {
      EXPECT_GE(fd, 0) << strerror(errno);
    } else {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, EPERM);
      EXPECT_EQ(Read(c.file), before);
    }
    if (fd >= 0) close(fd);
  }
  OutputKeepOffClear();
  SimBaseboardReleaseFiles();
  ASSERT_TRUE(DataRootSet(saved_root.c_str()));
  if (saved_state.empty()) SimStateUseDefaultDir(nullptr);
  else SimSetStateDir(saved_state.c_str());
}

// The data-file check holds for the file the open found, not for what the
// path names a moment later: a symlink onto a data file, swapped for a
// plain file between the open and its checks (by the seam), still finds
// the data file refused and left as it was.
std::string g_swapped;
void SwapForAPlainFile(const char* path) {
  if (g_swapped != path) return;
  Write(g_swapped + ".plain", "");
  rename((g_swapped + ".plain").c_str(), path);
}

TEST(OutputOwnFiles, ADataFileFoundByTheOpenIsRefusedThoughThePathChangesAfter) {
  ScratchFolder scratch("dino_own_swap");
  ASSERT_FALSE(scratch.dir.empty());
  const std::string d = scratch.dir, root = d + "/root/";
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  Write(root + "cursor.dds", "the cursor's texels");
  g_swapped = d + "/shot.png";
  ASSERT_EQ(symlink((root + "cursor.dds").c_str(), g_swapped.c_str()), 0);
  const std::string saved_root = DataRoot();
  ASSERT_TRUE(DataRootSet(root.c_str()));
  OutputSetOpenedHook(SwapForAPlainFile);
  errno = 0;
  const int fd = OpenOutputFd(g_swapped.c_str());
  const int err = errno;
  OutputSetOpenedHook(nullptr);
  if (fd >= 0) close(fd);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(err, EPERM);
  EXPECT_EQ(Read(root + "cursor.dds"), "the cursor's texels");
  struct stat st;
  ASSERT_EQ(lstat(g_swapped.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "the seam swapped the path";
  ASSERT_TRUE(DataRootSet(saved_root.c_str()));
}

}  // namespace
