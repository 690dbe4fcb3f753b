// Data files that do not load say so: one line naming the file and the
// reason (missing, empty, a symlink loop, no regular file, too large) from
// the texture, model and motion loaders, and one line for a data root that
// is no folder. Every reader opens its files through DataFileOpen, which
// never waits on a FIFO and refuses a file too large before any allocation.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/data_root.h"
#include "framework/datafile.h"
#include "render/dds_texture.h"
#include "render/model_manager.h"
#include "tests/data/data_test_util.h"

namespace {

zvTexListEntry g_texture;
int g_texture_result;
uint32_t g_linear;

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// Each fault as it lies on disk, below root: the file "f/<name>".
struct FaultCase {
  const char* what;
  const char* name;
  DataFileFault fault;
  const char* reason;  // as the line gives it (for a file too large, its start)
};
const FaultCase kFaults[] = {
    {"missing", "none.bin", kDataFileMissing, "missing"},
    {"empty", "empty.bin", kDataFileEmpty, "empty"},
    {"a symlink loop", "loop.bin", kDataFileLinkLoop, "a symlink loop"},
    {"a folder", "folder.bin", kDataFileFolder, "a folder, not a regular file"},
    {"a named pipe", "pipe.bin", kDataFileFifo, "a FIFO, not a regular file"},
    {"a device", "device.bin", kDataFileDevice, "a device, not a regular file"},
    {"below a plain file", "plain.bin/inner.bin", kDataFileMissing, "missing"},
    {"larger than a loader takes", "huge.bin", kDataFileTooLarge, "larger than"},
};

class DataFileFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.Write("f/empty.bin", "");
    root_.Write("f/plain.bin", "abc");
    root_.Write("f/folder.bin/inside", "x");
    ASSERT_EQ(symlink("loop_b.bin", root_.Path("f/loop.bin").c_str()), 0);
    ASSERT_EQ(symlink("loop.bin", root_.Path("f/loop_b.bin").c_str()), 0);
    ASSERT_EQ(mkfifo(root_.Path("f/pipe.bin").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", root_.Path("f/device.bin").c_str()), 0);
    // Sparse: one byte past the loaders' limit takes no disk.
    root_.Write("f/huge.bin", "");
    ASSERT_EQ(truncate(root_.Path("f/huge.bin").c_str(), static_cast<off_t>(kDataFileMaxBytes) + 1), 0);
  }
  static std::string File(const FaultCase& c) { return std::string("f/") + c.name; }
  TempDataRoot root_;
};

TEST_F(DataFileFaultTest, TheLoadSaysWhyAFileIsMissing) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.what);
    uint32_t size = 99;
    DataFileFault fault = kDataFileOk;
    EXPECT_EQ(DataFileLoadChecked(File(c).c_str(), &size, &fault), nullptr);
    EXPECT_EQ(fault, c.fault);
    EXPECT_EQ(std::string(DataFileFaultText(fault)).rfind(c.reason, 0), 0u) << DataFileFaultText(fault);
    EXPECT_EQ(size, 0u);
    if (c.fault != kDataFileTooLarge) {
      EXPECT_EQ(DataFileSize(File(c).c_str()), 0);
    }
  }
  DataFileFault fault = kDataFileMissing;
  uint32_t size = 0;
  void* data = DataFileLoadChecked("f/plain.bin", &size, &fault);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(fault, kDataFileOk);
  EXPECT_EQ(size, 3u);
  MemFree(data);
  DataFileLoadChecked(std::string(300, 'n').c_str(), &size, &fault);
  EXPECT_EQ(fault, kDataFilePathTooLong);
}

// The one opening: what is no regular file is refused without waiting (a
// FIFO has no writer here), a file past the caller's limit is refused with
// its length, and what opens is blocking again and closed on exec.
TEST_F(DataFileFaultTest, TheOneOpeningRefusesWhatNoReaderCanUse) {
  root_.Write("f/ten.bin", "0123456789");
  root_.Write("f/eleven.bin", "0123456789a");
  struct Case {
    const char* what;
    std::string path;
    uint64_t limit;
    DataFileFault fault;
    uint64_t size;  // as *size gives it
  };
  const Case cases[] = {
      {"a file at its limit", root_.Path("f/ten.bin"), 10, kDataFileOk, 10},
      {"an empty file", root_.Path("f/empty.bin"), 10, kDataFileOk, 0},
      {"one byte past its limit", root_.Path("f/eleven.bin"), 10, kDataFileTooLarge, 11},
      {"a sparse file past its limit", root_.Path("f/huge.bin"), kDataFileMaxBytes, kDataFileTooLarge,
       kDataFileMaxBytes + 1},
      {"a FIFO", root_.Path("f/pipe.bin"), 10, kDataFileFifo, 0},
      {"a folder", root_.Path("f/folder.bin"), 10, kDataFileFolder, 0},
      {"a device", "/dev/null", 10, kDataFileDevice, 0},
      {"a link to a device", root_.Path("f/device.bin"), 10, kDataFileDevice, 0},
      {"missing", root_.Path("f/none.bin"), 10, kDataFileMissing, 0},
      {"a symlink loop", root_.Path("f/loop.bin"), 10, kDataFileLinkLoop, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint64_t size = 99;
    DataFileFault fault = kDataFileNoMemory;
    const int fd = DataFileOpen(c.path.c_str(), c.limit, &size, &fault);
    EXPECT_EQ(fault, c.fault);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(fd >= 0, c.fault == kDataFileOk);
    if (fd < 0) continue;
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    std::string bytes(static_cast<size_t>(size), '\0');
    EXPECT_TRUE(DataFileReadAll(fd, &bytes[0], bytes.size()));
    EXPECT_FALSE(DataFileReadAll(fd, &bytes[0], bytes.size() + 1)) << "the file is shorter";
    close(fd);
  }
  char text[96];
  EXPECT_STREQ(DataFileReason(text, sizeof text, kDataFileTooLarge, 11, 10),
               "11 bytes, larger than the 10 its reader can use");
  EXPECT_STREQ(DataFileReason(text, sizeof text, kDataFileFifo, 0, 10), "a FIFO, not a regular file");
}

// A static texture, a model and a motion that do not load: one line each,
// naming the file and the reason, and nothing taken into the tables.
TEST_F(DataFileFaultTest, TexturesModelsAndMotionsThatDoNotLoadGetOneLineEach) {
  ClearTextureTable(GetStaticTextureTable());
  struct Loader {
    const char* who;
    void (*load)(const char* path);
    bool (*empty)();
  };
  const Loader loaders[] = {
      {"LoadKeyedTexture", [](const char* path) { LoadStaticTexture(7, path); },
       [] { return GetStaticTextureTable()->used == 0 && GetStaticTexture(7) == 0; }},
      {"LoadModel",
       [](const char* path) {
         ModelEntry* e = &GetModelManager()->models[0];
         LoadModel(e, path, nullptr, "m");
       },
       [] { return GetModelManager()->models[0].object == nullptr && GetModelManager()->models[0].name[0] == '\0'; }},
      {"LoadModelTexture",
       [](const char* path) {
         ModelTextureDesc desc = {};
         desc.file = path;
         g_texture = {};
         g_texture_result = LoadModelTexture("", &g_texture, &desc);
       },
       [] { return g_texture_result < 0 && g_texture.name == 0; }},
      {"LoadLinearTexture", [](const char* path) { g_linear = LoadLinearTexture(path); }, [] { return g_linear == 0u; }},
      {"LoadMotionEntry",
       [](const char* path) { LoadMotionEntry(&GetModelManager()->motions[0], path, "m", false); },
       [] { return GetModelManager()->motions[0].motion == nullptr; }},
  };
  for (const Loader& l : loaders) {
    SCOPED_TRACE(l.who);
    for (const FaultCase& c : kFaults) {
      SCOPED_TRACE(c.what);
      testing::internal::CaptureStdout();
      l.load(File(c).c_str());
      const std::string log = testing::internal::GetCapturedStdout();
      EXPECT_EQ(Lines(log), 1u) << log;
      EXPECT_EQ(log.rfind(std::string(l.who) + ": " + root_.Path(File(c)), 0), 0u) << log;
      EXPECT_NE(log.find(c.reason), std::string::npos) << log;
      EXPECT_TRUE(l.empty());
    }
  }
}

// A broken model that every scene lists is read again and again: its line is
// said the first time, the repeats are counted and said once at the end of
// the run. Other bytes under the same name are news.
TEST_F(DataFileFaultTest, ABrokenModelLoadedManyTimesIsSaidOnceWithItsCount) {
  // A chunk file whose relocation table lies past its end.
  std::string bytes(64, '\0');
  memcpy(&bytes[0], "ZQIF", 4);
  const uint32_t offsets[] = {32, 64};  // data at 32, the relocation table at the end
  memcpy(&bytes[12], &offsets[0], 4);
  memcpy(&bytes[20], &offsets[1], 4);
  root_.Write("model/broken.bin", bytes);
  DataFileRepeatsReport();  // nothing said before counts
  const std::string path = root_.Path("model/broken.bin");
  const std::string locate = "LocateObjectChunks: " + path + ": relocation table at 0x40 past the end (64 bytes)\n";
  const std::string model = "LoadModel: " + path + ": holds no object; model \"m\" not loaded\n";
  ModelEntry* e = &GetModelManager()->models[0];
  testing::internal::CaptureStdout();
  for (int i = 0; i < 5; ++i) LoadModel(e, "model/broken.bin", nullptr, "m");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), locate + model);
  // The same name with other bytes (the file was changed) is said again.
  bytes.push_back('\0');
  root_.Write("model/broken.bin", bytes);
  testing::internal::CaptureStdout();
  LoadModel(e, "model/broken.bin", nullptr, "m");
  const std::string changed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Lines(changed), 2u) << changed;
  EXPECT_NE(changed.find("LocateObjectChunks: " + path + ": "), std::string::npos) << changed;
  testing::internal::CaptureStdout();
  DataFileSystemEnd();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "LocateObjectChunks: " + path + ": the same again 4 more times\n" +
                                                        "LoadModel: " + path + ": the same again 4 more times\n");
  // Counted lines are said again after the report.
  testing::internal::CaptureStdout();
  LoadModel(e, "model/broken.bin", nullptr, "m");
  EXPECT_EQ(Lines(testing::internal::GetCapturedStdout()), 2u);
  DataFileRepeatsReport();
}

TEST(DataRootCheck, ARootThatIsNoFolderGetsOneLine) {
  TempDataRoot root;
  root.Write("plain", "not a folder");
  root.Write("folder/file", "x");
  ASSERT_EQ(symlink("folder", root.Path("to_folder").c_str()), 0);
  ASSERT_EQ(symlink("loop_b", root.Path("loop").c_str()), 0);
  ASSERT_EQ(symlink("loop", root.Path("loop_b").c_str()), 0);
  struct Case {
    const char* what;
    std::string root;
    const char* reason;  // null: the root is good, nothing is said
  };
  const Case cases[] = {
      {"a folder", root.Path("folder"), nullptr},
      {"a folder given with its slash", root.Path("folder/"), nullptr},
      {"a link to a folder", root.Path("to_folder"), nullptr},
      {"missing", root.Path("none"), "does not exist"},
      {"below a missing folder", root.Path("none/deeper/"), "does not exist"},
      {"a plain file", root.Path("plain"), "is a plain file, not a folder"},
      {"a plain file given with a slash", root.Path("plain/"), "is a plain file, not a folder"},
      {"a symlink loop", root.Path("loop"), "is a symlink loop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(DataRootSet(c.root.c_str()));
    testing::internal::CaptureStdout();
    const bool good = DataRootCheck();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(good, c.reason == nullptr);
    if (c.reason == nullptr) {
      EXPECT_EQ(log, "");
      continue;
    }
    std::string bare = c.root;
    while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
    EXPECT_EQ(log, "DataRootCheck: data root " + bare + " " + c.reason + "; no data file can load\n");
  }
}

}  // namespace
