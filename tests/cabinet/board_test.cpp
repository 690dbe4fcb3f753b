/*
 * Runs the cabinet libraries against a simulated base board, chipset and EEPROM, and compares
 * their results with the simulator's counters, registers and memory. A test first sets up the
 * simulated hardware, then opens the library with bcLibInit or StartCore, because the board
 * version and the chipset are examined during that start. Tests that loop over firmware versions
 * reset the board before each round and close the link with bcLibExit after it, so no round
 * inherits a transport or an open command. The later tests go through the core library to the
 * buttons, the start-up variants and the stored system data.
 */
#include <cstring>
#include <vector>

#include "cabinet/servicelib/bc_link.h"
#include "cabinet/servicelib/tq_dipsw.h"
#include "cabinet/servicelib/tq_lib.h"
#include "cabinet/servicelib/tq_osinfo.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "platform/sim_baseboard.h"
#include "platform/sim_eeprom.h"
#include "platform/sim_gpio.h"
#include "platform/sim_inputs.h"
#include "sim_fixture.h"

namespace {
class BoardTest : public SimBoardTest {};

// Copies byte by byte, so p needs no alignment; the value comes out in host byte order.
uint32_t Word(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
}  // namespace

TEST_F(BoardTest, TransportFollowsTheFirmwareVersion) {
  struct Case {
    uint32_t version;
    bool version_fails;
    bool ioctl_transport, driver_buffers;
    int setup_requests;
    bool flushed;
  };
  // The limits lie between 0x0014FFFF and 0x00150000 for the ioctl transport, and at or below
  // 0x01000000 for driver buffers, which need no setup request.
  const Case cases[] = {
      {0x00150000, false, true, false, 1, false},
      {0x0014FFFF, false, false, false, 1, true},
      {0x01000000, false, true, true, 0, false},
      {0x00150000, true, false, false, 1, true},  // no version: the oldest board
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.version << (c.version_fails ? " (query fails)" : ""));
    SimBaseboardReset();
    SimBaseboardSetVersion(c.version);
    SimBaseboardSetVersionFails(c.version_fails);
    // Stale answers are queued just for the rows that should flush. Taking exactly 3 then shows
    // that bcLibInit emptied the queue before a command could mistake an old answer for its own.
    SimBaseboardQueueStaleAcks(c.flushed ? 3 : 0);
    ASSERT_EQ(bcLibInit(), 1);
    // A failed query is reported as version 0, which is below 0x00150000 and so leads to the older
    // transport.
    EXPECT_EQ(bcGetFirmwareVersion(), c.version_fails ? 0u : c.version);
    EXPECT_EQ(bcUsesIoctlTransport(), c.ioctl_transport);
    EXPECT_EQ(bcUsesDriverBuffers(), c.driver_buffers);
    // Read before bcGetBoardInfo, so that the counts cover the start alone.
    SimBaseboardStats st = SimBaseboardGetStats();
    EXPECT_EQ(st.setup_requests, c.setup_requests);
    EXPECT_EQ(st.acks_taken, c.flushed ? 3 : 0);
    EXPECT_EQ(st.selects > 0, c.flushed);
    // The board answers on every transport.
    uint8_t info[BC_BOARD_INFO_SIZE];
    ASSERT_EQ(bcGetBoardInfo(info), 1);
    EXPECT_EQ(Word(info + 40), kSimSramSize) << "header words in host order";
    bcLibExit();
  }
  SimBaseboardSetPresent(false);
  EXPECT_EQ(bcLibInit(), 0);
}

TEST_F(BoardTest, BufferAllocatorRoundsAndMerges) {
  for (uint32_t version : {0x00150000u, 0x01000000u}) {
    SCOPED_TRACE(testing::Message() << std::hex << version);
    SimBaseboardReset();
    SimBaseboardSetVersion(version);
    ASSERT_EQ(bcLibInit(), 1);
    EXPECT_EQ(bcBufAlloc(0), 0u);
    // One byte over 0x80000. Refusal is the value 0, the same as for an empty request.
    EXPECT_EQ(bcBufAlloc(0x80001), 0u);
    uint32_t a = bcBufAlloc(16), b = bcBufAlloc(16), c = bcBufAlloc(16);
    ASSERT_NE(a, 0u);
    // Exact addresses are checked just for this version; at 0x01000000 the driver hands out the
    // buffers.
    if (version == 0x00150000u) {
      EXPECT_EQ(a, 0x1000u);
      EXPECT_EQ(b - a, 32u) << "16 bytes take 32";
      EXPECT_EQ(c - b, 32u);
      EXPECT_EQ(bcBufAlloc(0x7F000), 0u) << "window in use";
      // The middle block b goes last, so its release has to join free neighbours on both sides, a
      // at 0x1000 and c at 0x1040.
      EXPECT_EQ(bcBufFree(a), 1);
      EXPECT_EQ(bcBufFree(c), 1);
      EXPECT_EQ(bcBufFree(b), 1);
      EXPECT_EQ(bcBufFree(b), 0) << "freed twice";
      // Without merging, the free piece at 0x1000 would be 32 bytes long and could not satisfy
      // this request at that address.
      EXPECT_EQ(bcBufAlloc(0x7F000 - 1), 0x1000u) << "the three merged back into one block";
      EXPECT_EQ(bcBufFree(0x1000), 1);
    }
    // 0 is what a failed allocation returns, so freeing that result is refused and changes
    // nothing.
    EXPECT_EQ(bcBufFree(0), 0);
    EXPECT_EQ(bcBufFree(0x1234), 0);
    // Buffer memory round trip.
    uint32_t buf = bcBufAlloc(64);
    ASSERT_NE(buf, 0u);
    uint8_t out[64], in[64];
    for (int i = 0; i < 64; i++) out[i] = static_cast<uint8_t>(i * 3);
    EXPECT_EQ(bcBufWrite(buf, out, 64), 64);
    EXPECT_EQ(bcBufRead(in, buf, 64), 64);
    EXPECT_EQ(memcmp(in, out, 64), 0);
    bcLibExit();
  }
}

TEST_F(BoardTest, SramTransfersGoInChunks) {
  ASSERT_EQ(bcLibInit(), 1);
  // Four spare bytes keep the misaligned source data + 1 inside the array.
  alignas(4) uint8_t data[4096 + 4];
  for (int i = 0; i < 4096; i++) data[i] = static_cast<uint8_t>(i);
  SimBaseboardClearStats();
  EXPECT_EQ(bcSramWrite(0x1000, data, 4096), 4096);
  SimBaseboardStats st = SimBaseboardGetStats();
  // Writes are cut at 1024 bytes and reads at 512, so the same 4096 bytes take 4 requests one way
  // and 8 the other.
  EXPECT_EQ(st.sram_write_requests, 4);
  EXPECT_EQ(st.sram_largest_write, 1024u);
  alignas(4) uint8_t back[4096];
  EXPECT_EQ(bcSramRead(back, 0x1000, 4096), 4096);
  st = SimBaseboardGetStats();
  EXPECT_EQ(st.sram_read_requests, 8);
  EXPECT_EQ(st.sram_largest_read, 512u);
  EXPECT_EQ(memcmp(back, data, 4096), 0);

  SimBaseboardClearStats();
  // Length, SRAM address and caller's buffer must each be a multiple of 4. The three calls break
  // one of these rules at a time: length 6, address 0x1002, and a buffer one byte off.
  EXPECT_EQ(bcSramRead(back, 0x1000, 6), -1);
  EXPECT_EQ(bcSramRead(back, 0x1002, 4), -1);
  EXPECT_EQ(bcSramWrite(0x1000, data + 1, 4), -1);
  st = SimBaseboardGetStats();
  EXPECT_EQ(st.sram_read_requests + st.sram_write_requests, 0) << "refused before any request";
  // Aligned, but it starts 4 bytes before the end and asks for 8.
  EXPECT_EQ(bcSramWrite(kSimSramSize - 4, data, 8), -1) << "past the end of the SRAM";
  bcLibExit();
}

TEST_F(BoardTest, WaitAckCopiesAsTheFlagsSayAndTreatsResultZeroAsPending) {
  for (uint32_t version : {0x00150000u, 0x0014FFFFu}) {
    SCOPED_TRACE(testing::Message() << std::hex << version);
    SimBaseboardReset();
    SimBaseboardSetVersion(version);
    ASSERT_EQ(bcLibInit(), 1);
    struct Case {
      uint32_t flags;
      int copied;
    };
    // Flag value 2 copies two words and 2 + 4 copies six. With 1 added, as in 7, a single word is
    // copied, the same as with no flags.
    for (const Case& c : {Case{7, 1}, Case{6, 6}, Case{0, 1}, Case{2, 2}}) {
      BC_COMMAND cmd = {{BC_CMD_GET_SENSE}};
      int id = bcCmdSend(&cmd);
      ASSERT_GE(id, 0);
      uint32_t out[8];
      // The fill marks untouched words, so the loop below catches a copy that is too long as well
      // as one that is too short.
      for (uint32_t& w : out) w = 0xDEADBEEF;
      EXPECT_GT(bcWaitAck(id, out, c.flags), 0);
      for (int i = 0; i < 8; i++) EXPECT_EQ(out[i] != 0xDEADBEEF, i < c.copied) << "flags " << c.flags << " word " << i;
    }
    SimBaseboardSetZeroResult(true);
    BC_COMMAND cmd = {{BC_CMD_GET_SENSE}};
    int id = bcCmdSend(&cmd);
    ASSERT_GE(id, 0);
    // Polling once returns at once instead of waiting for a result that stays 0. The command
    // remains open under its id.
    EXPECT_EQ(bcWaitAck(id, nullptr, BC_WAIT_POLL_ONCE), 0) << "result 0 is not a completion";
    SimBaseboardSetZeroResult(false);
    if (version == 0x00150000u) {
      // The same id completes now that the board gives a nonzero result, so the earlier poll did
      // not use it up.
      EXPECT_GT(bcWaitAck(id, nullptr, BC_WAIT_POLL_ONCE), 0);
      EXPECT_EQ(bcWaitAck(-1, nullptr, 0), -11);
    } else {
      // The two transports refuse a bad id with different codes, -11 and -22.
      EXPECT_EQ(bcWaitAck(128, nullptr, 0), -22);
    }
    bcLibExit();
  }
}

TEST_F(BoardTest, BaseBoardIdIsAlwaysTerminated) {
  // Sixteen characters and the terminator.
  char id[17];
  EXPECT_EQ(tqOsinfoGetBaseBoardId(id), -1) << "link not open";
  SimBaseboardSetBoardId("ABCDEFGHIJKLMNOP");
  StartCore();
  // With every byte set to 'x', a missing terminator cannot be hidden by a zero already in the
  // buffer.
  memset(id, 'x', sizeof id);
  ASSERT_EQ(tqOsinfoGetBaseBoardId(id), 0);
  EXPECT_STREQ(id, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(tqOsinfoGetBaseBoardId(nullptr), -2);
}

TEST_F(BoardTest, CabinetButtonsReadActiveLow) {
  StartCore();
  ASSERT_TRUE(tqLibChipsetReady());
  EXPECT_EQ(tqLibGpioBase(), kSimGpioBase);
  EXPECT_EQ(tqLibSecondBase(), kSimSecondBase);
  // Kept from before tqDipswInit, to check at the end that tqDipswExit restores the register.
  uint32_t gpio0 = SimGpioRegister(kSimGpioBase);
  ASSERT_EQ(tqDipswInit(), 0);
  EXPECT_EQ(SimGpioRegister(kSimGpioBase) & 0x180000u, 0x180000u) << "lines claimed";
  EXPECT_EQ(SimGpioRegister(kSimGpioBase + 0x30) & 0xF9Cu, 0xF9Cu);
  EXPECT_EQ(SimGpioRegister(kSimSecondBase + 0x34) & 0xF9Cu, 0xF9Cu);
  struct Case {
    bool test, service;
    uint8_t byte;
  };
  // Bit 0 is the test button and bit 1 the service button; a pressed button reads as 1 in the
  // returned byte.
  for (const Case& c : {Case{false, false, 0x00}, Case{true, false, 0x01}, Case{false, true, 0x02},
                        Case{true, true, 0x03}}) {
    SimInputSetTest(c.test);
    SimInputSetService(c.service);
    uint8_t b = 0xFF;
    ASSERT_EQ(tqDipswRead(&b), 0);
    EXPECT_EQ(b, c.byte) << c.test << c.service;
  }
  // A press released before the read still shows, once.
  SimInputSetTest(false);
  SimInputSetService(false);
  uint8_t idle = 0xFF;
  // Takes whatever is still latched from the table above, where both buttons ended pressed, so the
  // tap below starts from an idle state.
  ASSERT_EQ(tqDipswRead(&idle), 0);
  ASSERT_EQ(idle, 0x00);
  SimInputSetService(true);
  SimInputSetService(false);
  uint8_t taps[2] = {0xFF, 0xFF};
  ASSERT_EQ(tqDipswRead(&taps[0]), 0);
  ASSERT_EQ(tqDipswRead(&taps[1]), 0);
  EXPECT_EQ(taps[0], 0x02);
  EXPECT_EQ(taps[1], 0x00);
  EXPECT_EQ(tqDipswRead(nullptr), -2);
  int posts = SimGpioPostWrites();
  EXPECT_GT(posts, 0) << "every port access is followed by a post-code write";
  ASSERT_EQ(tqDipswExit(), 0);
  EXPECT_EQ(SimGpioRegister(kSimGpioBase), gpio0) << "lines handed back";
  EXPECT_EQ(tqDipswExit(), -1);
  uint8_t b;
  EXPECT_EQ(tqDipswRead(&b), -1);
}

TEST_F(BoardTest, CoreStartWithoutChipsetOrPrivilege) {
  // A missing chipset does not fail the start: the link still comes up, and just the button
  // reader, which needs the ports, refuses.
  SimGpioSetPciPresent(false);
  EXPECT_EQ(tqLibInit(nullptr), 0);
  EXPECT_FALSE(tqLibChipsetReady());
  EXPECT_TRUE(tqLibLinkReady());
  EXPECT_EQ(tqDipswInit(), -1);
  tqLibExit();
  EXPECT_EQ(SimGpioIoplLevel(), 0);

  // The chipset is present this time but is not asked for, so it must stay unready.
  const uint32_t link_only[3] = {0, 0, 1};
  SimGpioSetPciPresent(true);
  EXPECT_EQ(tqLibInit(link_only), 0);
  EXPECT_FALSE(tqLibChipsetReady());
  tqLibExit();

  // Unlike a missing chipset, refused port privilege fails the whole start and leaves the link
  // closed.
  SimGpioSetIoplFails(true);
  EXPECT_EQ(tqLibInit(nullptr), -1);
  EXPECT_FALSE(tqLibLinkReady());
}

TEST_F(BoardTest, SystemDataDefaultsAndBlankEeprom) {
  StartCore();
  ASSERT_EQ(tqEepromInit(), 0);
  ASSERT_EQ(tqBackupInit(), 0);
  // Blank all over, the factory's record too.
  const std::vector<uint8_t> blank(kSimEepromSize, 0xFF);
  ASSERT_TRUE(SimEepromPoke(0, blank.data(), blank.size()));
  struct Case {
    const char* name;
    const TQ_BACKUP_RECORD* pair;
    void (*fill)(void*);
  };
  const Case cases[] = {
      {"static", TQ_SYSDATA_STATIC, tqSysDataDefaultStatic},
      {"network type", TQ_SYSDATA_NETWORK_TYPE, tqSysDataDefaultNetworkType},
      {"eth0", TQ_SYSDATA_NETWORK_ETH0, tqSysDataDefaultEth0},
      {"eth1", TQ_SYSDATA_NETWORK_ETH1, tqSysDataDefaultEth1},
      {"boot id", TQ_SYSDATA_BOOTID, tqSysDataDefaultBootId},
      {"credit", TQ_SYSDATA_CREDIT, tqSysDataDefaultCredit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t image[96];
    // A blank part fails the CRC in both copies; the default written back
    // reads as valid on the next start.
    EXPECT_EQ(tqBackupRecordReadDup(c.pair, image), TQ_BACKUP_ERR_CRC);
    c.fill(image);
    EXPECT_EQ(Word(image), TQ_SYSDATA_CRC_PLACEHOLDER);
    ASSERT_EQ(tqBackupRecordWriteDup(image, c.pair), 0);
    uint8_t back[96];
    EXPECT_EQ(tqBackupRecordReadDup(c.pair, back), 0);
    // The comparison includes the first word, so after the write the image in memory and the
    // stored record must agree there too.
    EXPECT_EQ(memcmp(back, image, c.pair[0].Size), 0);
  }
  uint8_t img[96];
  tqSysDataDefaultStatic(img);
  EXPECT_EQ(img[TQ_SYSDATA_STATIC_KIND], 0);
  EXPECT_EQ(strlen(reinterpret_cast<char*>(img + TQ_SYSDATA_STATIC_SERIAL)), 16u);
  tqSysDataDefaultCredit(img);
  const uint8_t credit[20] = {99, 9, 4, 0, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(memcmp(img + 32, credit, 20), 0);
  tqSysDataDefaultBackup(img);
  // Four entries of 5 bytes start at offset 12; the bytes checked are 14, 19, 24 and 29.
  for (int r = 0; r < 4; r++) EXPECT_EQ(img[12 + r * 5 + 2], 1);
  tqSysDataDefaultEth1(img);
  EXPECT_EQ(Word(img + 8), 1u);
  EXPECT_EQ(img[12], 10);
  EXPECT_EQ(img[15], 2);
  EXPECT_EQ(img[16], 255);
  tqSysDataDefaultNetwork(img);
  // The buffer still holds the eth1 default, so a 0 here shows that the 10 was overwritten.
  EXPECT_EQ(img[12], 0);
  tqSysDataDefaultBackup(nullptr);  // does nothing
  // BACKUP lives in the SRAM: a fresh SRAM reads zeros, which fail the CRC.
  uint8_t backup[96];
  EXPECT_EQ(tqBackupRecordReadDup(TQ_SYSDATA_BACKUP, backup), TQ_BACKUP_ERR_CRC);
}
