/*
 * Runs the JVS host calls end to end against simulated boards behind a simulated base board. A
 * test sets the board count, inputs or faults, starts the bus, builds a request with the tqJvsReq
 * calls, sends it and polls for the reply. It then hands the request and the reply together to the
 * tqJvsGet readers, so the request has to stay unchanged until the reply has been read. The
 * simulator keeps its settings between requests, which is why looping tests reset it or overwrite
 * the fault in each round.
 */
#include <unistd.h>

#include <cstring>
#include <vector>

#include "cabinet/servicelib/bc_link.h"
#include "cabinet/servicelib/tq_jvs.h"
#include "platform/sim_baseboard.h"
#include "platform/sim_inputs.h"
#include "platform/sim_jvs_board.h"
#include "sim_fixture.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The packet as the host builds it, from the sync byte to the checksum, before any escaping.
Bytes PacketOf(const JvsRequest& r) { return Bytes(r.packet, r.packet + r.length); }

// The last packet as it went over the line, escapes included, so it can be longer than PacketOf
// gives for the same request.
Bytes LastLine() {
  uint8_t buf[256];
  size_t n = SimJvsLastPacket(buf, sizeof buf);
  return Bytes(buf, buf + n);
}

// Sends and polls until the reply is in (bounded).
int Exchange(const JvsRequest& req, JvsReply* reply) {
  int r = tqJvsSendRequest(&req);
  if (r < 0) return r;
  // 2000 polls with 100 us sleeps wait at least 200 ms. After that the caller gets TQ_JVS_PENDING,
  // so a lost reply fails the test instead of hanging it.
  for (int i = 0; i < 2000; i++) {
    r = tqJvsRecvAcknowledge(&req, reply);
    if (r != TQ_JVS_PENDING) return r;
    usleep(100);
  }
  return TQ_JVS_PENDING;
}

class JvsTest : public SimBoardTest {
 protected:
  // Returns void because the ASSERT macros of gtest need that. The board count has to be set
  // before tqJvsInit, which hands out the addresses and fixes the node count.
  void Start(int boards) {
    StartCore();
    SimJvsSetBoardCount(boards);
    ASSERT_EQ(tqJvsInit(), 0);
    ASSERT_EQ(tqJvsGetNodeCount(), boards);
  }
  // Node info of node 1 as start-up reads it.
  JvsFeatures Features() {
    JvsRequest req;
    JvsReply reply;
    tqJvsReqInit(&req, 1);
    // EXPECT rather than ASSERT, since this function returns a value.
    EXPECT_EQ(tqJvsReqNodeInfo(&req), 0);
    EXPECT_EQ(Exchange(req, &reply), 0);
    JvsNodeInfo info;
    // Cleared first, so a failed parse hands back zeroed features rather than stack contents.
    memset(&info, 0, sizeof info);
    EXPECT_EQ(tqJvsGetNodeInfo(&req, &reply, &info), 0);
    return info.features;
  }
};
}  // namespace

TEST_F(JvsTest, ResetAndAddressingFindExactlyTheBoards) {
  StartCore();
  // From an empty bus, which still starts without error, up to the full 31 nodes.
  for (int boards : {0, 1, 2, 31}) {
    SCOPED_TRACE(testing::Message() << boards << " boards");
    SimJvsReset();
    SimJvsSetBoardCount(boards);
    ASSERT_EQ(tqJvsInit(), 0);
    EXPECT_EQ(tqJvsGetNodeCount(), boards);
    // The count starts again with SimJvsReset above, so one start makes two resets, whatever the
    // number of boards.
    EXPECT_EQ(SimJvsResetCount(), 2);
    // The farthest board takes address 1; the nearest ends with the count.
    for (int b = 0; b < boards; b++) EXPECT_EQ(SimJvsBoardAddress(b), boards - b);
    // A running bus has to be closed with tqJvsExit before it can start again; the refused call
    // leaves it running, as the successful exit shows.
    EXPECT_EQ(tqJvsInit(), -1) << "second start refused";
    ASSERT_EQ(tqJvsExit(), 0);
  }
  EXPECT_EQ(tqJvsExit(), TQ_JVS_ERR_NOT_READY);
}

TEST_F(JvsTest, StartFailsOnBadSenseAndPastThirtyOneNodes) {
  StartCore();
  struct Case {
    const char* name;
    int boards;
    int stuck_sense;
  };
  // A stuck_sense of 0 leaves the sense line working. The last case is told apart by its two
  // boards, and only there does the loop add a fault.
  const Case cases[] = {
      {"32 boards: more than the 31 the bus allows", 32, 0},
      {"sense reads 1 right after the reset", 1, 1},
      {"sense stuck at 3: the set-address finds no board", 1, 3},
      {"sense reads an unknown value", 1, 4},
      {"a board's answer to its address is lost", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimJvsReset();
    SimJvsSetBoardCount(c.boards);
    SimBaseboardSetSenseStuck(c.stuck_sense);
    if (c.boards == 2 && c.stuck_sense == 0) {
      // The farthest board takes address 1 but its answer never comes.
      SimJvsFault f = {};
      f.no_reply = 1;
      SimJvsSetFault(1, f);
    }
    // A failed start leaves the library not ready, and the next round can call tqJvsInit again
    // without tqJvsExit.
    EXPECT_EQ(tqJvsInit(), -1);
    EXPECT_FALSE(tqJvsIsReady());
    EXPECT_EQ(tqJvsGetNodeCount(), TQ_JVS_ERR_NOT_READY);
  }
  SimBaseboardSetSenseStuck(0);
}

TEST_F(JvsTest, StartNeedsTheLink) {
  SimBaseboardSetPresent(false);
  // The library itself starts without a base board; only the link is reported as not ready, and
  // the JVS calls then refuse to work.
  ASSERT_EQ(tqLibInit(nullptr), 0);
  EXPECT_FALSE(tqLibLinkReady());
  EXPECT_EQ(tqJvsInit(), -1);
  JvsRequest req;
  tqJvsReqInit(&req, 1);
  tqJvsReqReadId(&req);
  EXPECT_EQ(tqJvsSendRequest(&req), TQ_JVS_ERR_NOT_READY);
}

TEST_F(JvsTest, IdentificationAndFeatures) {
  Start(1);
  JvsRequest req;
  JvsReply reply;
  tqJvsReqInit(&req, 1);
  ASSERT_EQ(tqJvsReqReadId(&req), 0);
  ASSERT_EQ(Exchange(req, &reply), 0);
  char id[256];
  ASSERT_EQ(tqJvsGetIdString(&req, &reply, id, sizeof id), 0);
  EXPECT_STREQ(id, "DINO SIM;GUN I/O BOARD;Ver1.00;2 guns");
  // Five bytes hold four characters and the terminator, so a short buffer gives a cut but
  // terminated string and no error.
  char small[5];
  ASSERT_EQ(tqJvsGetIdString(&req, &reply, small, sizeof small), 0);
  EXPECT_STREQ(small, "DINO");

  tqJvsReqInit(&req, 1);
  ASSERT_EQ(tqJvsReqNodeInfo(&req), 0);
  ASSERT_EQ(Exchange(req, &reply), 0);
  JvsNodeInfo info;
  ASSERT_EQ(tqJvsGetNodeInfo(&req, &reply, &info), 0);
  EXPECT_EQ(info.command_revision, 0x13);
  EXPECT_EQ(info.jvs_revision, 0x30);
  EXPECT_EQ(info.comm_version, 0x10);
  const JvsFeatures& f = info.features;
  EXPECT_TRUE(f.switch_present && f.coin_present && f.analog_present && f.gpo_present);
  EXPECT_EQ(f.switch_players, 2);
  EXPECT_EQ(f.switch_count, 16);
  EXPECT_EQ(f.coin_slots, 2);
  EXPECT_EQ(f.analog_channels, 4);
  EXPECT_EQ(f.gpo_slots, 8);
  EXPECT_FALSE(f.rotary_present || f.keycode_present || f.screen_present);
}

TEST_F(JvsTest, PerTickRequestBytesAndDecodedInputs) {
  Start(1);
  JvsFeatures f = Features();
  // The three input requests and the lamp output travel in one packet, so the inputs are set
  // before the exchange and read back from its single reply.
  SimInputSetSwitches(0, kSimSwStart | kSimSwTrigger);
  SimInputSetSwitches(1, kSimSwPump | kSimSwService);
  SimInputSetGun(0, 0x1234, 0x5678);
  SimInputSetGun(1, 0xE0D0, 0xD0E0);  // escaped on the way back
  SimInputInsertCoin(0, 3);
  SimInputSetJvsTest(true);

  JvsRequest req;
  tqJvsReqInit(&req, 1);
  ASSERT_EQ(tqJvsReqInputs(&req, &f), 0);
  const uint8_t lamp = 0x80;
  ASSERT_EQ(tqJvsReqGeneralOutput(&req, 1, &lamp), 0);
  // The length byte 0x0B counts the ten command bytes and the checksum. The checksum is the low
  // byte of the sum from the node address on: 0x01 + 0x0B + the commands = 0x12C, so 0x2C.
  const Bytes expected = {0xE0, 0x01, 0x0B, 0x20, 0x02, 0x02, 0x21, 0x02, 0x22, 0x04, 0x32, 0x01, 0x80, 0x2C};
  EXPECT_EQ(PacketOf(req), expected);
  // cmd_index holds the packet offset of each command: 0x20 is at 3, behind sync, node and length,
  // and 0x32 is at 10. A 0 ends the list, as no command can start at the sync byte.
  EXPECT_EQ(req.cmd_index[0], 3);
  EXPECT_EQ(req.cmd_index[3], 10);
  EXPECT_EQ(req.cmd_index[4], 0);
  // Each length includes one report byte. Switches: 1 + 1 system byte + 2 players x 2 bytes = 6;
  // coins: 1 + 2 x 2 = 5; analog: 1 + 4 x 2 = 9; the output has the report byte alone.
  EXPECT_EQ(req.expect_len[0], 6);
  EXPECT_EQ(req.expect_len[1], 5);
  EXPECT_EQ(req.expect_len[2], 9);
  EXPECT_EQ(req.expect_len[3], 1);

  JvsReply reply;
  ASSERT_EQ(Exchange(req, &reply), 0);
  EXPECT_EQ(LastLine(), expected);
  EXPECT_EQ(SimJvsOutputs(0), 0x80);

  uint8_t sys = 0, p[2] = {0, 0};
  // Player 0xFF selects the system byte, which carries the test switch; players themselves count
  // from 0.
  ASSERT_EQ(tqJvsGetSwitches(&req, &reply, 0xFF, &sys, 1), 0);
  EXPECT_EQ(sys, 0x80);
  ASSERT_EQ(tqJvsGetSwitches(&req, &reply, 0, p, 2), 0);
  EXPECT_EQ(p[0], 0x82);  // start, trigger
  EXPECT_EQ(p[1], 0x00);
  ASSERT_EQ(tqJvsGetSwitches(&req, &reply, 1, p, 2), 0);
  EXPECT_EQ(p[0], 0x40);  // service
  EXPECT_EQ(p[1], 0x80);  // pump
  uint8_t two[2];
  struct Channel {
    int channel;
    uint8_t hi, lo;
  };
  // Each gun fills two channels, x then y, high byte first: gun 1 gives channels 2 and 3. Its 0xE0
  // and 0xD0 bytes must come out unescaped.
  for (const Channel& c : {Channel{0, 0x12, 0x34}, Channel{1, 0x56, 0x78}, Channel{2, 0xE0, 0xD0}, Channel{3, 0xD0, 0xE0}}) {
    ASSERT_EQ(tqJvsGetAnalog(&req, &reply, c.channel, two), 0);
    EXPECT_EQ(two[0], c.hi) << c.channel;
    EXPECT_EQ(two[1], c.lo) << c.channel;
  }
  // Coin slots count from 1 here but from 0 in SimInputInsertCoin, so the three coins put into 0
  // are read from slot 1.
  ASSERT_EQ(tqJvsGetCoin(&req, &reply, 1, two), 0);
  EXPECT_EQ(two[0] << 8 | two[1], 3);
  ASSERT_EQ(tqJvsGetCoin(&req, &reply, 2, two), 0);
  EXPECT_EQ(two[0] << 8 | two[1], 0);

  // Readers check the index against the command's own parameters.
  EXPECT_EQ(tqJvsGetSwitches(&req, &reply, 2, p, 2), TQ_JVS_ERR_ARG);
  EXPECT_EQ(tqJvsGetCoin(&req, &reply, 0, two), TQ_JVS_ERR_ARG);
  EXPECT_EQ(tqJvsGetCoin(&req, &reply, 3, two), TQ_JVS_ERR_ARG);
  // Analog channels count from 0, so with four requested, 4 is the first one out of range.
  EXPECT_EQ(tqJvsGetAnalog(&req, &reply, 4, two), TQ_JVS_ERR_ARG);
  // The request holds no read-ID command, so there is no report to read, however good the reply
  // is.
  EXPECT_EQ(tqJvsGetIdString(&req, &reply, reinterpret_cast<char*>(two), 2), TQ_JVS_ERR_NO_COMMAND);
}

TEST_F(JvsTest, DataBytesD0AndE0AreEscapedOnTheLine) {
  Start(1);
  SimInputInsertCoin(0, 0xE5);
  JvsRequest req;
  tqJvsReqInit(&req, 1);
  ASSERT_EQ(tqJvsReqCoinDecrease(&req, 1, 0x00E0), 0);
  // The checksum is taken over the unescaped bytes: 0x01 + 0x05 + 0x30 + 0x01 + 0x00 + 0xE0 =
  // 0x117, so 0x17.
  EXPECT_EQ(PacketOf(req), (Bytes{0xE0, 0x01, 0x05, 0x30, 0x01, 0x00, 0xE0, 0x17}));
  JvsReply reply;
  ASSERT_EQ(Exchange(req, &reply), 0);
  // An escaped byte goes out as 0xD0 followed by the byte less one, here 0xD0 0xDF for 0xE0. The
  // length byte stays 5, as it does not count escapes.
  EXPECT_EQ(LastLine(), (Bytes{0xE0, 0x01, 0x05, 0x30, 0x01, 0x00, 0xD0, 0xDF, 0x17}));
  EXPECT_EQ(SimJvsCoinCounter(0, 0), 5) << "the board saw 0x00E0 after unescaping";

  tqJvsReqInit(&req, 1);
  ASSERT_EQ(tqJvsReqCoinDecrease(&req, 2, 0xD0E0), 0);
  ASSERT_EQ(Exchange(req, &reply), 0);
  EXPECT_EQ(LastLine(), (Bytes{0xE0, 0x01, 0x05, 0x30, 0x02, 0xD0, 0xCF, 0xD0, 0xDF, 0xE8}));

  // Each escaped byte counts twice against the 255-byte line limit; a
  // command that does not fit leaves the request as it was.
  uint8_t e0[130];
  memset(e0, 0xE0, sizeof e0);
  tqJvsReqInit(&req, 1);
  ASSERT_EQ(tqJvsReqGeneralOutput(&req, 124, e0), 0);  // 130 bytes, 254 on the line
  EXPECT_EQ(req.length, 130);
  tqJvsReqInit(&req, 1);
  // One output more makes 131 bytes with 125 escapes, 256 on the line and one past the limit.
  EXPECT_EQ(tqJvsReqGeneralOutput(&req, 125, e0), TQ_JVS_ERR_TOO_LONG);
  EXPECT_EQ(req.length, 0);
  EXPECT_EQ(req.cmd_index[0], 0);
  // The same refusal is tried on a request that already holds a command, which must keep its
  // length and checksum.
  ASSERT_EQ(tqJvsReqReadId(&req), 0);
  EXPECT_EQ(tqJvsReqGeneralOutput(&req, 125, e0), TQ_JVS_ERR_TOO_LONG);
  EXPECT_EQ(PacketOf(req), (Bytes{0xE0, 0x01, 0x02, 0x10, 0x13}));
  EXPECT_EQ(tqJvsReqAppend(&req, nullptr, 1), TQ_JVS_ERR_ARG);
}

TEST_F(JvsTest, BrokenRepliesAreErrorsWithoutOverrun) {
  Start(1);
  JvsFeatures f = Features();
  struct Case {
    const char* name;
    SimJvsFault fault;
    int expected;
  };
  // Fills the fault fields in their declared order. It has no parameter for to_node, so the case
  // that needs it builds its own fault.
  auto fault = [](uint32_t delay, uint8_t none, uint8_t sum, uint8_t status, uint8_t cut, uint8_t over) {
    SimJvsFault x = {delay, none, sum, status, cut, over, 0, 0};
    return x;
  };
  const Case cases[] = {
      {"bad checksum", fault(0, 0, 1, 0, 0, 0), TQ_JVS_ERR_PACKET},
      {"status 2 with a good checksum", fault(0, 0, 0, 1, 0, 0), TQ_JVS_ERR_PACKET},
      {"last byte missing", fault(0, 0, 0, 0, 1, 0), TQ_JVS_ERR_PACKET},
      {"half the reply missing", fault(0, 0, 0, 0, 12, 0), TQ_JVS_ERR_PACKET},
      {"only the sync byte", fault(0, 0, 0, 0, 26, 0), TQ_JVS_ERR_PACKET},
      {"nothing arrives", fault(0, 0, 0, 0, 200, 0), TQ_JVS_ERR_PACKET},
      {"length byte claims more than arrived", fault(0, 0, 0, 0, 0, 40), TQ_JVS_ERR_PACKET},
      {"length byte claims the maximum", fault(0, 0, 0, 0, 0, 200), TQ_JVS_ERR_PACKET},
      {"no reply at all", fault(0, 1, 0, 0, 0, 0), TQ_JVS_ERR_BOARD},
      {"a packet for node 01, not the host", [] { SimJvsFault x = {}; x.to_node = 1; return x; }(), TQ_JVS_ERR_PACKET},
      {"intact", fault(0, 0, 0, 0, 0, 0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimJvsSetFault(0, c.fault);
    JvsRequest req;
    tqJvsReqInit(&req, 1);
    ASSERT_EQ(tqJvsReqInputs(&req, &f), 0);
    JvsReply reply;
    // A non-zero fill, so leftover bytes cannot pass for an empty reply when little or nothing
    // arrives.
    memset(&reply, 0xAA, sizeof reply);
    EXPECT_EQ(Exchange(req, &reply), c.expected);
    // Readers never look past what arrived, whatever the reply held.
    uint8_t b[4];
    tqJvsGetSwitches(&req, &reply, 1, b, 2);
    tqJvsGetAnalog(&req, &reply, 3, b);
    tqJvsGetCoin(&req, &reply, 2, b);
  }
  SimJvsSetFault(0, SimJvsFault{});
}

TEST_F(JvsTest, ReportsThatRunPastTheReplyAreRejected) {
  Start(1);
  struct Case {
    const char* name;
    Bytes features;
    int receive;
    int parse;
  };
  // Entries are four bytes long and a 0x00 closes the list. A list that does not close already
  // fails in the receive, so its parse value is not used; an unknown code in a well-formed list
  // passes the receive and fails only in the parser.
  const Case cases[] = {
      {"feature list without its end", {0x01, 2, 16, 0, 0x02, 2, 0, 0}, TQ_JVS_ERR_PACKET, 0},
      {"entry cut short", {0x01, 2, 16, 0, 0x02, 2}, TQ_JVS_ERR_PACKET, 0},
      {"unknown function code", {0x01, 2, 16, 0, 0x08, 1, 0, 0, 0x00}, 0, TQ_JVS_ERR_SLOT},
      {"empty list", {0x00}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimJvsSetFeatures(0, c.features.data(), c.features.size());
    JvsRequest req;
    JvsReply reply;
    tqJvsReqInit(&req, 1);
    ASSERT_EQ(tqJvsReqFeatureCheck(&req), 0);
    ASSERT_EQ(Exchange(req, &reply), c.receive);
    if (c.receive == 0) {
      JvsFeatures f;
      EXPECT_EQ(tqJvsParseFeatures(&req, &reply, &f), c.parse);
    }
  }
  SimJvsSetFeatures(0, nullptr, 0);
}

TEST_F(JvsTest, LateRepliesStayPendingUntilTheyArrive) {
  Start(1);
  SimJvsFault late = {};
  late.delay_us = 20000;
  SimJvsSetFault(0, late);
  JvsRequest req;
  JvsReply reply;
  tqJvsReqInit(&req, 1);
  ASSERT_EQ(tqJvsReqCommandRevision(&req), 0);
  ASSERT_EQ(tqJvsSendRequest(&req), 0);
  // Polled right after the send, well inside the 20 ms delay; the request stays in flight, so the
  // same call can be repeated.
  EXPECT_EQ(tqJvsRecvAcknowledge(&req, &reply), TQ_JVS_PENDING);
  usleep(25000);
  EXPECT_EQ(tqJvsRecvAcknowledge(&req, &reply), 0);
  // Taking the reply used up the request, so a further receive finds nothing in flight.
  EXPECT_EQ(tqJvsRecvAcknowledge(&req, &reply), TQ_JVS_ERR_NO_REQUEST);
  SimJvsSetFault(0, SimJvsFault{});
}

TEST_F(JvsTest, SlotsPerRequestAndTheirLimit) {
  Start(2);
  JvsRequest id_req, rev_req, other;
  JvsReply reply;
  tqJvsReqInit(&id_req, 2);
  tqJvsReqReadId(&id_req);
  tqJvsReqInit(&rev_req, 2);
  tqJvsReqCommandRevision(&rev_req);
  // Two requests for node 2 in flight: the receive takes the first one.
  ASSERT_EQ(tqJvsSendRequest(&id_req), 0);
  ASSERT_EQ(tqJvsSendRequest(&rev_req), 0);
  // Replies are taken in the order of sending, so id_req has to be received before rev_req.
  ASSERT_EQ(tqJvsRecvAcknowledge(&id_req, &reply), 0);
  char id[64];
  EXPECT_EQ(tqJvsGetIdString(&id_req, &reply, id, sizeof id), 0);
  ASSERT_EQ(tqJvsRecvAcknowledge(&rev_req, &reply), 0);
  uint8_t rev = 0;
  EXPECT_EQ(tqJvsGetRevision(&rev_req, &reply, 0x11, &rev), 0);
  EXPECT_EQ(rev, 0x13);

  tqJvsReqInit(&other, 1);
  tqJvsReqCommandRevision(&other);
  for (int i = 0; i < TQ_JVS_SLOTS; i++) ASSERT_EQ(tqJvsSendRequest(&other), 0) << i;
  // A full set of slots refuses one more send but keeps those in flight: each can still be
  // received, and the receive after them finds none.
  EXPECT_EQ(tqJvsSendRequest(&other), TQ_JVS_ERR_SLOT);
  for (int i = 0; i < TQ_JVS_SLOTS; i++) ASSERT_EQ(tqJvsRecvAcknowledge(&other, &reply), 0) << i;
  EXPECT_EQ(tqJvsRecvAcknowledge(&other, &reply), TQ_JVS_ERR_NO_REQUEST);
}

TEST_F(JvsTest, WorksOnEveryLinkTransport) {
  // The first two versions are neighbouring values, 0x0014FFFF being one below 0x00150000, so a
  // choice made at that boundary is tested on both sides.
  for (uint32_t version : {0x00150000u, 0x0014FFFFu, 0x01000000u}) {
    SCOPED_TRACE(testing::Message() << std::hex << version);
    SimBaseboardReset();
    SimJvsReset();
    // Version and latency are set after the simulator reset and before StartCore, so that the link
    // comes up with them.
    SimBaseboardSetVersion(version);
    SimBaseboardSetLatency(300);
    StartCore();
    SimJvsSetBoardCount(2);
    ASSERT_EQ(tqJvsInit(), 0);
    EXPECT_EQ(tqJvsGetNodeCount(), 2);
    for (int node = 1; node <= 2; node++) {
      JvsRequest req;
      JvsReply reply;
      tqJvsReqInit(&req, static_cast<uint8_t>(node));
      tqJvsReqReadId(&req);
      ASSERT_EQ(Exchange(req, &reply), 0);
    }
    // Closed in reverse order of starting, the bus before the library, so the next round can start
    // both afresh with another version.
    tqJvsExit();
    tqLibExit();
  }
}
