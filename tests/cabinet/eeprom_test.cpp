/*
 * Runs the tqEeprom calls against a simulated I2C adapter and checks both the bytes read back and
 * the transfers that carried them. The SimEeprom functions hold the shared state: a test sets the
 * adapter's functions, presence or NAKs there, drives the library, then compares the write log
 * with the pieces it expects. Functions and presence have to be set before tqEepromInit, whose
 * result depends on them, while NAKs are set after it.
 */
#include <sys/time.h>

#include <cstring>
#include <vector>

#include "cabinet/servicelib/device_io.h"
#include "cabinet/servicelib/tq_eeprom.h"
#include "platform/sim_eeprom.h"
#include "sim_fixture.h"

namespace {
// One logged write: start address, byte count and kind, which is 'p' in a write split by pages and
// 'b' in one sent byte by byte. The two operators let EXPECT_EQ compare and print whole vectors of
// these.
struct Piece {
  uint16_t addr;
  uint8_t count;
  char kind;
};
bool operator==(const Piece& a, const Piece& b) { return a.addr == b.addr && a.count == b.count && a.kind == b.kind; }
std::ostream& operator<<(std::ostream& os, const Piece& p) {
  // The count is cast to int because a uint8_t would print as a character.
  return os << p.kind << "@" << std::hex << p.addr << std::dec << "x" << int(p.count);
}

std::vector<Piece> Log() {
  SimEepromWriteEntry e[256];
  int n = SimEepromWriteLog(e, 256);
  std::vector<Piece> v;
  // The second bound keeps the loop inside e should the call report more than 256 entries.
  for (int i = 0; i < n && i < 256; i++) v.push_back({e[i].addr, e[i].count, e[i].kind});
  return v;
}

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  // 13 is odd, so 256 bytes in a row all differ and a shifted byte shows up; seed 7 gives 7, 10,
  // 29.
  for (size_t i = 0; i < n; i++) v[i] = static_cast<uint8_t>(seed ^ (i * 13));
  return v;
}

long long MicrosSince(const timeval& t0) {
  timeval t1;
  gettimeofday(&t1, nullptr);
  // The microsecond part may be negative and then borrows from the seconds: 1.9 s to 2.1 s gives
  // 1000000 - 800000 = 200000.
  return (t1.tv_sec - t0.tv_sec) * 1000000LL + (t1.tv_usec - t0.tv_usec);
}

class EepromTest : public SimBoardTest {};
}  // namespace

TEST_F(EepromTest, DescriptorZeroIsAValidDevice) {
  int fd = DevOpen(kDevPathI2c, 0);
  ASSERT_EQ(fd, 0) << "the simulated adapter hands out the lowest free descriptor";
  // Closing gives descriptor 0 back, so that tqEepromInit can receive it and must not take it for
  // a failure.
  DevClose(fd);
  EXPECT_EQ(tqEepromInit(), 0);
  uint8_t b = 0;
  EXPECT_EQ(tqEepromRead(0, &b, 1), 0);
}

TEST_F(EepromTest, PageWritesSplitAtSixteenByteBoundaries) {
  ASSERT_EQ(tqEepromInit(), 0);
  ASSERT_TRUE(tqEepromPageWriteEnabled());
  struct Case {
    uint16_t addr;
    uint32_t length;
    std::vector<Piece> pieces;
  };
  // A piece ends at the next multiple of 16. From 0x0105 that leaves 11 bytes up to 0x0110, then a
  // full 16, then the last 13 of the 40.
  const Case cases[] = {
      {0x0105, 40, {{0x0105, 11, 'p'}, {0x0110, 16, 'p'}, {0x0120, 13, 'p'}}},
      {0x0100, 16, {{0x0100, 16, 'p'}}},
      {0x010F, 2, {{0x010F, 1, 'p'}, {0x0110, 1, 'p'}}},
      {0x1FF0, 16, {{0x1FF0, 16, 'p'}}},
      {0x0200, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.addr << "+" << std::dec << c.length);
    SimEepromClearLog();
    // The spare byte keeps data() a real pointer when the length is 0; it lies beyond the length
    // passed on.
    std::vector<uint8_t> data = Pattern(c.length + 1, static_cast<uint8_t>(c.addr));
    ASSERT_EQ(tqEepromWrite(data.data(), c.addr, c.length), 0);
    EXPECT_EQ(Log(), c.pieces);
    std::vector<uint8_t> back(c.length + 1, 0);
    ASSERT_EQ(tqEepromRead(c.addr, back.data(), c.length), 0);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + c.length, data.begin()));
  }
}

TEST_F(EepromTest, ByteWritesWithoutBlockReads) {
  // Block writes are offered here but block reads are not, and that is enough to turn page writing
  // off.
  SimEepromSetFuncs(kI2cFuncSmbusReadByte | kI2cFuncSmbusWriteByteData | kI2cFuncSmbusWriteWordData |
                    kI2cFuncSmbusWriteI2cBlock);
  ASSERT_EQ(tqEepromInit(), 0);
  EXPECT_FALSE(tqEepromPageWriteEnabled());
  std::vector<uint8_t> data = Pattern(3, 7);
  ASSERT_EQ(tqEepromWrite(data.data(), 0x0FFF, 3), 0);
  EXPECT_EQ(Log(), (std::vector<Piece>{{0x0FFF, 1, 'b'}, {0x1000, 1, 'b'}, {0x1001, 1, 'b'}}));
  uint8_t back[3];
  ASSERT_EQ(tqEepromRead(0x0FFF, back, 3), 0);
  EXPECT_EQ(memcmp(back, data.data(), 3), 0);
}

TEST_F(EepromTest, StartRefusesAnAdapterWithoutTheNeededTransfers) {
  SimEepromSetFuncs(kI2cFuncSmbusReadByte | kI2cFuncSmbusWriteByteData);
  EXPECT_EQ(tqEepromInit(), -2);
  SimEepromSetPresent(false);
  EXPECT_EQ(tqEepromInit(), -1);
  uint8_t b;
  EXPECT_EQ(tqEepromRead(0, &b, 0), 0) << "nothing to read touches nothing";
  EXPECT_EQ(SimEepromTransfers(), 0);
  EXPECT_EQ(tqEepromRead(0, nullptr, 1), -1);
  EXPECT_EQ(tqEepromWrite(nullptr, 0, 1), -1);
}

TEST_F(EepromTest, NaksAreRetriedAndAFinalFailureIsReported) {
  ASSERT_EQ(tqEepromInit(), 0);
  std::vector<uint8_t> data = Pattern(16, 1), back(16);
  struct Case {
    const char* name;
    int naks;
    int write_result;
    int read_result;
  };
  const Case cases[] = {
      {"busy for three transfers", 3, 0, 0},
      {"never answers", -1, -5, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimEepromClearLog();
    SimEepromNak(c.naks);
    timeval t0;
    gettimeofday(&t0, nullptr);
    EXPECT_EQ(tqEepromWrite(data.data(), 0x0040, 16), c.write_result);
    if (c.naks > 0) {
      // The 16 bytes at 0x0040 fill one page, hence one transfer: three refused tries and the one
      // that succeeds make 4.
      EXPECT_EQ(SimEepromTransfers(), c.naks + 1);
    } else {
      EXPECT_GE(MicrosSince(t0), 10000) << "retries for 10 ms before giving up";
    }
    // The write used up the three NAKs, so they are set again for the read.
    SimEepromNak(c.naks);
    EXPECT_EQ(tqEepromRead(0x0040, back.data(), 16), c.read_result);
    SimEepromNak(0);
    if (c.write_result == 0) {
      EXPECT_EQ(back, data);
    }
  }
  // A failure in the middle of a multi-page write stops it there.
  SimEepromNak(0);
  SimEepromClearLog();
  std::vector<uint8_t> big = Pattern(40, 9);
  uint8_t before[40];
  ASSERT_EQ(tqEepromRead(0x0300, before, 40), 0);
  // The NAKs start before the first piece, so none of the pieces of 16, 16 and 8 bytes gets
  // through and the old contents must read back.
  SimEepromNak(-1);
  EXPECT_EQ(tqEepromWrite(big.data(), 0x0300, 40), -5);
  SimEepromNak(0);
  uint8_t after[40];
  ASSERT_EQ(tqEepromRead(0x0300, after, 40), 0);
  EXPECT_EQ(memcmp(before, after, 40), 0);
}

TEST_F(EepromTest, CopyAndWorkarounds) {
  ASSERT_EQ(tqEepromInit(), 0);
  // 300 bytes make 18 full pages and 12 bytes more, and the source ends at 0x052B, short of the
  // target at 0x0800.
  std::vector<uint8_t> data = Pattern(300, 3), back(300);
  ASSERT_EQ(tqEepromWrite(data.data(), 0x0400, 300), 0);
  ASSERT_EQ(tqEepromCopy(0x0400, 0x0800, 300), 0);
  ASSERT_EQ(tqEepromRead(0x0800, back.data(), 300), 0);
  EXPECT_EQ(back, data);
  EXPECT_EQ(tqEepromSetWorkaround("enablepagewrite", 0), 0);
  EXPECT_FALSE(tqEepromPageWriteEnabled());
  EXPECT_EQ(tqEepromSetWorkaround("nonsense", 1), -1);
}
