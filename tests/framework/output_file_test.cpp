// Output paths: what is no regular file is refused without waiting on it,
// and a file that cannot be written says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "framework/screenshot.h"
#include "platform/output_file.h"
#include "tests/scratch_folder.h"

namespace {

TEST(OutputFile, WhatIsNoRegularFileIsRefusedAndAFailedWriteSaysWhy) {
  enum Kind { kNew, kOld, kFolder, kFifoRead, kDevNull, kNoParent, kFull, kFifo };
  struct Case {
    const char* name;
    Kind kind;
    const char* says;  // OutputPathUsable's line after "who: '<path>' ", "" when usable
    int error;         // WritePng's answer
  };
  const Case cases[] = {
      {"a new file", kNew, "", 0},
      {"a file there before", kOld, "", 0},
      {"a folder", kFolder, "is a directory, not a regular file\n", EISDIR},
      {"a FIFO with a reader", kFifoRead, "is a FIFO, not a regular file\n", ENXIO},
      {"/dev/null", kDevNull, "is a character device, not a regular file\n", ENXIO},
      {"a folder that is not there", kNoParent, "", ENOENT},
      {"a disk that is full", kFull, "", EFBIG},
      // Last: before the refusal, opening it waited for a reader for good.
      {"a FIFO without a reader", kFifo, "is a FIFO, not a regular file\n", ENXIO},
  };
  const std::vector<uint8_t> rgb(64 * 64 * 3, 0x5a);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TestScratchDir() + "out_" + std::to_string(c.kind);
    int reader = -1;
    if (c.kind == kOld) {
      FILE* f = fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      fputs(std::string(100000, 'x').c_str(), f);
      fclose(f);
    } else if (c.kind == kFolder) {
      ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    } else if (c.kind == kFifo || c.kind == kFifoRead) {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      if (c.kind == kFifoRead) reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    } else if (c.kind == kDevNull) {
      path = "/dev/null";
    } else if (c.kind == kNoParent) {
      path = TestScratchDir() + "none/shot.png";
    }
    testing::internal::CaptureStdout();
    bool usable = OutputPathUsable("Who", path.c_str());
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(usable, c.says[0] == '\0');
    EXPECT_EQ(said, usable ? std::string() : "Who: '" + path + "' " + c.says);

    struct rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
    if (c.kind == kFull) {
      struct rlimit limit = old_limit;
      limit.rlim_cur = 100;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    int error = WritePng(path.c_str(), rgb.data(), 64, 64);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(error, c.error) << strerror(error);

    struct stat st;
    if (c.kind == kNew || c.kind == kOld) {
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      EXPECT_GT(st.st_size, 8);
      EXPECT_LT(st.st_size, 100000) << "the old text is gone";
    }
    if (reader >= 0) {
      char byte;
      EXPECT_EQ(read(reader, &byte, 1), 0) << "nothing went into the FIFO";
      close(reader);
    }
    if (c.kind != kDevNull) {
      unlink(path.c_str());
      rmdir(path.c_str());
    }
  }
}

}  // namespace
