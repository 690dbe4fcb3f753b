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
#include "render/text_buffer.h"
#include "render/text_dump.h"
#include "tests/scratch_folder.h"

namespace {

TEST(OutputFile, WhatIsNoRegularFileIsRefusedAndAFailedWriteSaysWhy) {
  enum Kind { kNew, kOld, kFolder, kFifoRead, kDevNull, kNoParent, kFull, kNoRoom, kFifo };
  struct Case {
    const char* name;
    Kind kind;
    const char* says;  // OutputPathUsable's line after "who: '<path>' ", "" when usable
    int error;         // WritePng's answer
  };
  // A missing parent folder and a full disk pass OutputPathUsable without a word, since the path
  // names nothing of a wrong type; the error shows up only in WritePng. The refused types must
  // fail in both calls.
  const Case cases[] = {
      {"a new file", kNew, "", 0},
      {"a file there before", kOld, "", 0},
      {"a folder", kFolder, "is a directory, not a regular file\n", EISDIR},
      {"a FIFO with a reader", kFifoRead, "is a FIFO, not a regular file\n", ENXIO},
      {"/dev/null", kDevNull, "is a character device, not a regular file\n", ENXIO},
      {"a folder that is not there", kNoParent, "", ENOENT},
      {"a disk that fills in the picture", kFull, "", EFBIG},
      {"a disk with no room at all", kNoRoom, "", EFBIG},
      // Last: before the refusal, opening it waited for a reader for good.
      {"a FIFO without a reader", kFifo, "is a FIFO, not a regular file\n", ENXIO},
  };
  const std::vector<uint8_t> rgb(64 * 64 * 3, 0x5a);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The kind's number gives each case a path of its own.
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
      // O_NONBLOCK lets the read end open although no writer exists yet. With a reader present a
      // write could go through at once, so this case shows that the refusal depends on the file's
      // type and not on a missing reader.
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
    // Writing past the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with EFBIG instead.
    sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
    if (c.kind == kFull || c.kind == kNoRoom) {
      struct rlimit limit = old_limit;
      // 100 bytes let the picture begin and then cut it; 0 refuses its first byte. Just the soft
      // limit is lowered, so it can be raised again afterwards.
      limit.rlim_cur = c.kind == kFull ? 100 : 0;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    int error = WritePng(path.c_str(), rgb.data(), 64, 64);
    // The limit holds for the whole process, so it is put back before any check can print to a
    // file.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(error, c.error) << strerror(error);

    struct stat st;
    if (c.kind == kNew || c.kind == kOld) {
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      // A PNG signature alone is 8 bytes, so the file must hold more than that. Staying under
      // 100000 shows that the old file was replaced and not merely overwritten at its start.
      EXPECT_GT(st.st_size, 8);
      EXPECT_LT(st.st_size, 100000) << "the old text is gone";
    }
    if (c.kind == kFull || c.kind == kNoRoom) {
      EXPECT_NE(stat(path.c_str(), &st), 0) << "the cut picture is gone";
    }
    if (reader >= 0) {
      char byte;
      // A read of 0 means the FIFO is empty and no writer has it open; a stray byte would give 1.
      EXPECT_EQ(read(reader, &byte, 1), 0) << "nothing went into the FIFO";
      close(reader);
    }
    // /dev/null must stay. For the rest, unlink removes files and FIFOs and rmdir the folder;
    // whichever call does not fit fails without effect.
    if (c.kind != kDevNull) {
      unlink(path.c_str());
      rmdir(path.c_str());
    }
  }
}

// A disk that fills (here a file-size limit) in the middle of a block ends
// the dump with one line; the file keeps its whole blocks and no cut one.
TEST(TextDump, AFullDiskEndsTheDumpOnceWithItsWholeBlocksKept) {
  const std::string path = TestScratchDir() + "text_dump_full.txt";
  ASSERT_TRUE(TextDumpOpen(path.c_str()));
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit limit = old_limit;
  // The limit comes after the dump is open. The 200 frames need at least 13 bytes each for "frame
  // " and their text line, well over 1000, so the dump is sure to hit it.
  limit.rlim_cur = 1000;
  sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  testing::internal::CaptureStdout();
  for (int frame = 1; frame <= 200; ++frame) {
    // Without this, each block would also repeat the texts of the frames before it.
    ClearTextBuffers();
    PrintText8(0, 1, 1, "TEXT %d", frame);
    TextDumpFrame(static_cast<uint64_t>(frame));
  }
  std::string said = testing::internal::GetCapturedStdout();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  TextDumpClose();
  ClearTextBuffers();

  const std::string line = "TextDumpFrame: can't write '" + path + "' (File too large); the dump stops before frame ";
  unsigned long long stopped = 0;
  ASSERT_EQ(sscanf(said.c_str(), (line + "%llu").c_str(), &stopped), 1) << said;
  // The frame number is read out first because it depends on the block size. Comparing the whole
  // output then proves that later frames printed no second line.
  EXPECT_EQ(said, line + std::to_string(stopped) + "\n");
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The buffer is larger than the limit, so a file that grew past 1000 bytes would fail the size
  // check and not be cut to fit.
  std::string text(2000, '\0');
  text.resize(fread(&text[0], 1, text.size(), f));
  fclose(f);
  EXPECT_LE(text.size(), 1000u);
  int blocks = 0;
  for (size_t at = 0; (at = text.find("frame ", at)) != std::string::npos; ++at) ++blocks;
  // Frames count from 1, so a dump that stops before frame 31 must hold 30 blocks.
  EXPECT_EQ(blocks, static_cast<int>(stopped) - 1) << text;
  // The file must end with the text of the last frame kept; any piece of the cut block would
  // follow it and break the match.
  const std::string last = "TEXT " + std::to_string(stopped - 1) + "\n";
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last) << "the last block whole";
  unlink(path.c_str());
}

}  // namespace
