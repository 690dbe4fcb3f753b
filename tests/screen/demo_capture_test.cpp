// Demo capture files: the bytes a capture writes, the files a read refuses
// (with its log line, the header left alone), and the replay of records
// into the live input with the start button kept live.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cabinet/gun_input.h"
#include "cabinet/touch_panel.h"
#include "framework/data_root.h"
#include "framework/stage_table.h"
#include "screen/demo_capture.h"
#include "tests/scratch_folder.h"

namespace {

// Runs captures and replays on real files in a scratch folder. File and Place build a capture byte
// by byte, and ReadAll and Word take one apart, so the layout is checked apart from the code under
// test: eight little-endian header words, then 48 bytes a frame. A capture goes from the header
// setters through DemoCaptureBegin and DemoCaptureArm to one DemoCaptureFrame a frame; a replay
// goes through DemoCaptureRead, DemoReplayArm and DemoReplayFrame. This state is global, so SetUp
// resets it. ReadAll gives an empty vector for a file it cannot open, which the callers' size
// checks then report.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  fclose(f);
  return out;
}

uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is widened to unsigned before its shift, since a byte of 0x80 or more would reach
  // the sign bit of an int. Nothing checks the range here, so callers assert the file size first.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void PutWord(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A header's bytes followed by n records of a counting pattern.
std::vector<uint8_t> File(const uint32_t header[8], uint32_t records) {
  std::vector<uint8_t> b;
  for (int i = 0; i < 8; ++i) PutWord(&b, header[i]);
  // Twelve words make a record and the pattern runs on across records, so word k of record r holds
  // 12 * r + k. The replay test works out its expected values from this.
  for (uint32_t r = 0; r < records * 12; ++r) PutWord(&b, r);
  return b;
}

// One frame's live input. Block hands out pointers to these members, so a replay writes straight
// into them and the Input must outlive the block.
struct Input {
  TouchInput touch, touch_previous;
  GunInput gun[2];
  DemoInputBlock Block() { return {&touch, &touch_previous, {&gun[0], &gun[1]}}; }
};

class DemoCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stage table is loaded from the demo data before the root moves to the scratch folder,
    // which starts without any; after the move, captures are written and read under the scratch
    // root.
    DataRootSet(DINO_DEMO_ROOT);
    StageDataInit();
    root_ = NewScratchSubfolder("demo_capture");
    ASSERT_FALSE(root_.empty());
    DataRootSet(root_.c_str());
    DemoCaptureReset();
    DemoHeaderClear();
    // FilePath spells this number out as demo_03.bin, so the two have to change together.
    DemoSetFileNo(3);
  }
  void TearDown() override {
    DemoCaptureReset();
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    StageDataRelease();
    DataRootSet(kDefaultDataRoot);
  }
  std::string FilePath() const { return root_ + "/demo_capture/demo_03.bin"; }
  void Place(const std::vector<uint8_t>& bytes) const {
    // The result is not looked at, because the folder already exists from the second Place of a
    // test on; a folder that is really missing fails the fopen below.
    mkdir((root_ + "/demo_capture").c_str(), 0755);
    FILE* f = fopen(FilePath().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  std::string root_;
};

TEST_F(DemoCaptureTest, CaptureWritesTheHeaderAndOneRecordAFrameIntoANewFolder) {
  // In file order: stage row, player count, seed, frame count, the two weapon kinds, the two
  // weapon_nums.
  const uint32_t header[8] = {2, 2, 123456, 3, 1, 2, 17, 59};
  DemoSetStageIndex(2);
  DemoSetPlayerCount(2);
  DemoSetSeed(123456);
  DemoSetFrameCount(3);
  DemoSetWeaponKind(0, 1);
  DemoSetWeaponKind(1, 2);
  DemoSetWeaponNum(0, 17);
  DemoSetWeaponNum(1, 59);
  ASSERT_TRUE(DemoCaptureBegin());
  Input in;
  memset(&in, 0, sizeof in);
  // Had this frame been taken, record 0 would hold zeros and the checks below would fail.
  DemoCaptureFrame(in.Block());  // not armed yet: nothing taken
  DemoCaptureArm();
  // One value of each device changes with the frame, so records out of order or guns swapped would
  // show.
  for (uint16_t f = 0; f < 3; ++f) {
    in.touch = TouchInput{static_cast<uint16_t>(100 + f), 200, 3000, 1000, f, 1u};
    in.gun[0] = GunInput{static_cast<uint16_t>(10 + f), 20, 30, 40, 1u, 2u};
    in.gun[1] = GunInput{50, static_cast<uint16_t>(60 + f), 70, 80, 8u, 4u};
    DemoCaptureFrame(in.Block());
  }
  // The third frame reaches the header's count, and that alone ends the capture and writes the
  // file; the test calls neither a stop nor a write.
  EXPECT_EQ(DemoCaptureState(), kDemoFinished);
  std::vector<uint8_t> b = ReadAll(FilePath());
  ASSERT_EQ(b.size(), 32u + 3u * 48u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Word(b, 4 * i), header[i]) << "header word " << i;
  for (uint32_t f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    size_t r = 32 + 48 * f;
    // Two 16-bit values share a word, the first in the low half.
    EXPECT_EQ(Word(b, r + 0), (100 + f) | 200u << 16);  // touch screen x, y
    EXPECT_EQ(Word(b, r + 4), 3000u | 1000u << 16);
    EXPECT_EQ(Word(b, r + 8), f);
    EXPECT_EQ(Word(b, r + 12), 1u);
    EXPECT_EQ(Word(b, r + 16), (10 + f) | 20u << 16);  // player 1's gun
    EXPECT_EQ(Word(b, r + 24), 1u);
    EXPECT_EQ(Word(b, r + 28), 2u);
    EXPECT_EQ(Word(b, r + 32), 50u | (60 + f) << 16);  // player 2's gun
    EXPECT_EQ(Word(b, r + 40), 8u);
    EXPECT_EQ(Word(b, r + 44), 4u);
  }
}

TEST_F(DemoCaptureTest, StopKeepsTheRecordsTakenAndTenSecondsMakeSixHundred) {
  struct Case {
    const char* name;
    uint32_t frames, taken;
  };
  const Case cases[] = {{"stopped after 4 of 10", 10, 4}, {"ten seconds", 600, 600}, {"stopped at once", 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoCaptureReset();
    DemoSetStageIndex(0);
    DemoSetPlayerCount(1);
    DemoSetFrameCount(c.frames);
    ASSERT_TRUE(DemoCaptureBegin());
    DemoCaptureArm();
    Input in;
    memset(&in, 0, sizeof in);
    for (uint32_t i = 0; i < c.taken; ++i) DemoCaptureFrame(in.Block());
    // In the 600-frame case the capture has already reached its count, and a stop after that must
    // leave the file as it is.
    DemoCaptureStop();
    EXPECT_EQ(DemoCaptureState(), kDemoFinished);
    std::vector<uint8_t> b = ReadAll(FilePath());
    ASSERT_EQ(b.size(), 32u + 48u * c.taken);
    // Word 3 is the frame count, which has to become the number taken: 4 where 10 were asked for,
    // and 0 for a file that is only its 32-byte header.
    EXPECT_EQ(Word(b, 12), c.taken);
  }
}

TEST_F(DemoCaptureTest, ACaptureLongerThanAMinuteIsRefused) {
  DemoSetFrameCount(kDemoMaxRecords + 1);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(DemoCaptureBegin());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("DemoCaptureBegin: 3601 frames"), std::string::npos);
}

TEST_F(DemoCaptureTest, AFolderThatCannotBeMadeIsReportedNotDropped) {
  // A plain file in the folder's place makes its creation fail for any user, root included, which
  // a read-only parent folder would not.
  FILE* f = fopen((root_ + "/demo_capture").c_str(), "wb");  // a file where the folder belongs
  ASSERT_NE(f, nullptr);
  fclose(f);
  DemoSetFrameCount(1);
  ASSERT_TRUE(DemoCaptureBegin());
  testing::internal::CaptureStdout();
  EXPECT_FALSE(DemoCaptureWrite());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("DemoCaptureWrite:"), std::string::npos);
}

TEST_F(DemoCaptureTest, BadFilesAreRefusedWithALogLineAndTheHeaderKept) {
  uint32_t stages = StageCount();
  ASSERT_GT(stages, 0u);
  const uint32_t good[8] = {1, 1, 99, 4, 0, 0, 10, 0};
  struct Case {
    const char* name;
    int field;  // header word changed, -1 none
    uint32_t value;
    int size_change;  // bytes added (or cut) at the end
    const char* reason;
  };
  // Each case spoils a file of 32 + 4 * 48 = 224 bytes. Adding 3597 records makes 3601, or 32 +
  // 3601 * 48 = 172880 bytes. With only the header changed to 3601, the count is the reason given,
  // not the size mismatch that is also there. Weapon kind 3 stands in player 2's word and is
  // refused even though the file is for one player.
  const Case cases[] = {
      {"truncated record", -1, 0, -1, "size does not match"},
      {"one byte too many", -1, 0, 1, "size does not match"},
      {"header cut short", 3, 0, -(32 + 4 * 48 - 20), "shorter than its header"},
      {"more records than a demo holds", 3, 3601, 3597 * 48, "172880 bytes, larger than the 172832 its reader can use"},
      {"a header of more records than a demo holds", 3, 3601, 0, "more than 3600 records"},
      {"stage row past the table", 0, stages, 0, "no such stage row"},
      {"no players", 1, 0, 0, "player count"},
      {"three players", 1, 3, 0, "player count"},
      {"weapon kind 3", 5, 3, 0, "weapon kind"},
      {"weapon_num 60", 6, 60, 0, "weapon_num"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t h[8];
    memcpy(h, good, sizeof h);
    if (c.field >= 0) h[c.field] = c.value;
    std::vector<uint8_t> bytes = File(h, 4);
    if (c.size_change < 0) bytes.resize(bytes.size() - static_cast<size_t>(-c.size_change));
    else bytes.resize(bytes.size() + static_cast<size_t>(c.size_change), 0);
    Place(bytes);
    DemoHeaderClear();
    // A marker: the seed must still be 777 after the refusal, so the file's header may not be
    // copied in before all checks have passed.
    DemoSetSeed(777);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(DemoCaptureRead());
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("DemoCaptureRead: " + FilePath()), std::string::npos) << log;
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    EXPECT_EQ(DemoGetSeed(), 777u);
    EXPECT_EQ(DemoHeader()->frame_count, 0u);
    // Arming after a refused read has no records to play, so the state stays idle.
    DemoReplayArm();
    EXPECT_EQ(DemoReplayState(), kDemoIdle);
  }
  unlink(FilePath().c_str());
  testing::internal::CaptureStdout();
  EXPECT_FALSE(DemoCaptureExists());
  EXPECT_FALSE(DemoCaptureRead());
  // The captured output spans both calls above, so this exact match also requires
  // DemoCaptureExists to print nothing.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "DemoCaptureRead: " + FilePath() + ": missing\n");
}

TEST_F(DemoCaptureTest, ReplayFeedsTheRecordsAndKeepsTheLiveStart) {
  const uint32_t h[8] = {0, 2, 5, 2, 2, 1, 3, 4};
  Place(File(h, 2));
  ASSERT_TRUE(DemoCaptureExists());
  ASSERT_TRUE(DemoCaptureRead());
  EXPECT_EQ(DemoGetWeaponNum(0), 3u);
  EXPECT_EQ(DemoGetWeaponNum(1), 4u);
  // A player index past the second gives 0.
  EXPECT_EQ(DemoGetWeaponNum(2), 0u);
  EXPECT_EQ(DemoGetWeaponKind(0), 2u);
  Input in;
  memset(&in, 0, sizeof in);
  DemoReplayFrame(in.Block());  // not armed: the live input stays
  EXPECT_EQ(in.gun[0].held, 0u);
  DemoReplayArm();
  for (uint32_t f = 0; f < 2; ++f) {
    SCOPED_TRACE(f);
    in.gun[0].held = 8 | 1;  // live start (kept) and trigger (replaced)
    in.gun[0].pressed = 0;
    in.gun[1].held = 0;
    in.gun[1].pressed = 8;
    DemoReplayFrame(in.Block());
    uint32_t base = 12 * f;
    EXPECT_EQ(in.touch.held, base + 2);
    EXPECT_EQ(memcmp(&in.touch, &in.touch_previous, sizeof in.touch), 0);
    // Frame 0 records 6, so 6 | 8 = 14: the live start bit is added and the live trigger bit is
    // gone.
    EXPECT_EQ(in.gun[0].held, (base + 6) | 8u);
    EXPECT_EQ(in.gun[0].pressed, base + 7);
    // Without a live start the record comes through unchanged, 22 in frame 1.
    EXPECT_EQ(in.gun[1].held, base + 10);
    // Frame 1 records 23, which lacks the start bit, so the live press makes it 31.
    EXPECT_EQ(in.gun[1].pressed, (base + 11) | 8u);
  }
  EXPECT_EQ(DemoReplayState(), kDemoFinished);
  // The index is back at 0 after the last record, not left at 2.
  EXPECT_EQ(DemoRecordIndex(), 0u);
}

TEST_F(DemoCaptureTest, AFileOfNoRecordsFinishesAtOnce) {
  const uint32_t h[8] = {0, 1, 5, 0, 0, 0, 0, 0};
  Place(File(h, 0));
  ASSERT_TRUE(DemoCaptureRead());
  DemoReplayArm();
  // A header of zero records is accepted, and arming it goes straight to finished, without waiting
  // for a frame.
  EXPECT_EQ(DemoReplayState(), kDemoFinished);
  Input in;
  memset(&in, 0, sizeof in);
  in.gun[0].held = 1;
  DemoReplayFrame(in.Block());
  // A finished replay leaves the live trigger alone.
  EXPECT_EQ(in.gun[0].held, 1u);
}

}  // namespace
