// JVS over a serial line: the arcade start-up and the I/O ticks on one end
// of a pseudo-terminal, the simulated board on the other.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "cabinet/jvs_serial.h"
#include "cabinet/servicelib/tq_credit.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "cabinet/test_menu.h"
#include "platform/sim_jvs_serial.h"
#include "tests/cabinet/cabinet_io_fixture.h"

namespace {

// Carrier detect as a wired sense line would show it: asserted while a
// board of the simulated chain has no address yet.
int WiredCarrier(int) { return SimJvsSense() == 3 ? TIOCM_CAR : 0; }

// Where a test is not about the reply time-out, the board thread of a loaded
// machine gets this long to answer: a hang bound, not a judge. The poll's own
// give-up and the start-up's identification wait are as patient throughout,
// so a reply only a starved board thread makes late never counts as a failed
// transfer (the time-out cases use the line's own 40 ms, which fails first).
constexpr uint32_t kPatientReplyMicros = 10000000u * DINO_BOUND_SCALE;

class JvsSerialTest : public CabinetIoTest {
 protected:
  void SetUp() override {
    CabinetIoTest::SetUp();
    link_ = dir_ + "/jvs";
    JvsSerialSetModemReader(nullptr);
    JvsSerialSetReplyMicros(kPatientReplyMicros);
    JvsPollSetGiveUpMicros(kPatientReplyMicros);
    ArcadeSetIdentifyWaitMicros(kPatientReplyMicros);
    Plug();
    ASSERT_EQ(JvsSerialStart(link_.c_str()), 0);
  }
  void TearDown() override {
    CabinetIoTest::TearDown();
    SimJvsSerialSetNoise(kSimJvsQuiet);
    JvsSerialStop();
    JvsSerialSetModemReader(nullptr);
    JvsSerialSetReplyMicros(0);
    JvsPollSetGiveUpMicros(0);
    ArcadeSetIdentifyWaitMicros(0);
    Unplug();
    remove(link_.c_str());
  }
  // A fresh pseudo-terminal behind the device path, served by the board.
  void Plug() { ASSERT_TRUE(SimJvsSerialPlug(link_.c_str(), &line_)); }
  void Unplug() { SimJvsSerialUnplug(&line_); }
  // Ticks until the condition holds (at most limit ticks); the ticks taken.
  static int ErrorMarks() {
    int n = 0;
    for (uint32_t m : gArcade.errors.marks) n += m == 1;
    return n;
  }
  // Transfers that got their reply or timed out so far.
  static uint32_t Settled() {
    const JvsSerialCounts c = JvsSerialGetCounts();
    return c.replies + c.timeouts;
  }
  static constexpr unsigned kTickMicros = 5000;
  // The default limit is only a hang bound: a board thread starved by a
  // loaded machine (sanitizers, parallel tests) may answer late for seconds.
  int TicksUntil(const std::function<bool()>& done, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return i;
      Ticks(1);
      usleep(kTickMicros);  // the I/O thread's pace, so time-outs come due
    }
    return done() ? limit : -1;
  }
  std::string link_;
  SimJvsLine line_;
};

TEST_F(JvsSerialTest, StartUpIdentifiesTheBoardAndItsInputsReachTheNodeRecord) {
  std::string out;
  ASSERT_EQ(Init(&out), 0) << out;
  EXPECT_NE(out.find("(I)ArcadeInit: 1 JVS node(s) found."), std::string::npos) << out;
  const JvsNodeRecord& rec = gArcade.node[0];
  EXPECT_STREQ(rec.info.id, "DINO SIM;GUN I/O BOARD;Ver1.00;2 guns");
  EXPECT_EQ(rec.info.features.switch_players, 2);
  EXPECT_EQ(rec.info.features.coin_slots, 2);
  EXPECT_EQ(rec.info.features.analog_channels, 4);
  EXPECT_EQ(GetBoardHealth(), 0);

  // The analog words carry both framing bytes, so the reply is escaped.
  SimInputSetGun(0, 0xE0D0, 0xD0E0);
  SimInputSetSwitch(0, 0x0200, true);  // trigger
  ASSERT_GE(TicksUntil([&] { return rec.player[0][0].current == 0x02 && rec.analog[0].current == 0xE0D0; }), 0)
      << int(rec.player[0][0].current) << " " << rec.analog[0].current;
  SimInputInsertCoin(0, 1);
  ASSERT_GE(TicksUntil([&] { return gArcade.sys_backup[TQ_SYSDATA_BACKUP_RECORDS] == 1; }), 0);
  uint32_t meters[16];
  ReadCoinMeters(meters);
  EXPECT_EQ(meters[0], 1u) << "COIN1";
  EXPECT_EQ(rec.analog[1].current, 0xD0E0);
  EXPECT_EQ(GetBoardHealth(), 0);
}

// Only a packet for the host is a reply: a half-duplex line shows the host
// its own request first, and another host's traffic may pass. Both are
// dropped while the reply is awaited, so the game plays and books its coins.
TEST_F(JvsSerialTest, PacketsNotForTheHostAreDroppedAndTheReplyBehindThemTaken) {
  struct Case {
    const char* name;
    SimJvsLineNoise noise;
    bool named;  // with a line of its own
  };
  const Case cases[] = {
      {"every request echoed before its reply", kSimJvsEcho, false},
      {"a copy of every reply for node 01 before it", kSimJvsForeign, true},
  };
  const char kRefused[] = "JvsSerial: a packet for node 01, not the host, refused; the reply is still awaited";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // (The board keeps its address between the cases, so the last case's
    // poll still in flight is answered.)
    SimJvsSerialSetNoise(c.noise);
    std::string out;
    ASSERT_EQ(Init(&out), 0) << out;
    ASSERT_EQ(gArcade.node_count, 1) << out;
    const JvsNodeRecord& rec = gArcade.node[0];
    uint32_t meters[16];
    SimInputSetSwitches(1, 0x0200);  // a decoded reply first: the counters' first read is their base
    ASSERT_GE(TicksUntil([&] { return rec.player[1][0].current == 0x02; }), 0);
    ReadCoinMeters(meters);
    const uint32_t coins = meters[0];  // the cases share the backup storage
    SimInputInsertCoin(0, 3);
    ASSERT_GE(TicksUntil([&] { return ReadCoinMeters(meters), meters[0] >= coins + 3; }), 0);
    // Polls on until some packet not for the host has passed again.
    const JvsSerialCounts before = JvsSerialGetCounts();
    auto dropped = [&] {
      const JvsSerialCounts now = JvsSerialGetCounts();
      return now.echoes + now.refused > before.echoes + before.refused + 2;
    };
    out.clear();
    for (int i = 0; i < 3000 && !dropped(); ++i) out += Ticks(1), usleep(kTickMicros);
    out += Ticks(1);
    ReadCoinMeters(meters);
    EXPECT_EQ(meters[0], coins + 3);
    EXPECT_EQ(ErrorMarks(), 0) << out;
    EXPECT_EQ(GetBoardHealth(), 0);
    const JvsSerialCounts after = JvsSerialGetCounts();
    EXPECT_EQ(after.echoes > before.echoes, !c.named);
    EXPECT_EQ(after.refused > before.refused, c.named);
    EXPECT_EQ(out.find(kRefused) != std::string::npos, c.named) << out;
    SimInputSetSwitches(1, 0);
    SimJvsSerialSetNoise(kSimJvsQuiet);
    IoLock();
    ArcadeExit();
    IoUnlock();
  }
}

// The start-up steps have a window a loaded host meets; the polls keep the
// cabinet's 40 ms.
TEST_F(JvsSerialTest, IdentificationRepliesLateByAPollWindowManyTimesOverStillFindTheBoard) {
  JvsSerialSetReplyMicros(0);
  SimJvsFault late = {};
  late.delay_us = 200000;
  SimJvsSetCommandFault(0, 0x10, 0, late);
  std::string out;
  ASSERT_EQ(Init(&out), 0) << out;
  EXPECT_EQ(gArcade.node_count, 1) << out;
  EXPECT_EQ(out.find("did not answer its identification"), std::string::npos) << out;
  EXPECT_STREQ(gArcade.node[0].info.id, "DINO SIM;GUN I/O BOARD;Ver1.00;2 guns");
  const uint8_t poll[] = {0xE0, 0x01, 0x03, 0x20, 0x02, 0x26};
  EXPECT_EQ(JvsSerialReplyWindow(poll, sizeof poll), kJvsSerialReplyMicros);
}

TEST_F(JvsSerialTest, OutputBytesThatAreFramingBytesReachTheBoardEscaped) {
  ASSERT_EQ(Init(), 0);
  SetIoTestMode(1);  // the coin-acceptor bit stays as set here
  for (uint8_t value : {uint8_t{0xE0}, uint8_t{0xD0}, uint8_t{0x90}}) {
    SCOPED_TRACE(value);
    IoLock();
    gArcade.node[0].output = value;
    IoUnlock();
    EXPECT_GE(TicksUntil([&] { return SimJvsOutputs(0) == value; }), 0);
  }
}

TEST_F(JvsSerialTest, AGarbledOrLateReplyIsCountedAndTheNextPollGoesThrough) {
  struct Case {
    const char* name;
    SimJvsFault fault;
  };
  const Case cases[] = {
      {"bad checksum", {0, 0, 1, 0, 0, 0, 0, 0}},
      {"cut short", {0, 0, 0, 0, 3, 0, 0, 0}},
      {"claims more bytes", {0, 0, 0, 0, 0, 4, 0, 0}},
      {"past the time-out", {kJvsSerialReplyMicros + 30000, 0, 0, 0, 0, 0, 0, 0}},
      {"silent", {0, 1, 0, 0, 0, 0, 0, 0}},
      {"addressed to node 01, not the host", {0, 0, 0, 0, 0, 0, 1, 0}},
  };
  ASSERT_EQ(Init(), 0);
  const JvsNodeRecord& rec = gArcade.node[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(TicksUntil([&] { return gArcade.errors.in_a_row == 0; }), 0);
    int marks = ErrorMarks();
    // The cabinet's own time-out while the board misbehaves; the patient one
    // again for the recovery, so a loaded machine's late good replies never
    // add up to the ten failures that drop the board for the run.
    JvsSerialSetReplyMicros(0);
    SimJvsSetFault(0, c.fault);
    ASSERT_GE(TicksUntil([&] { return ErrorMarks() >= marks + 2; }, 40), 0);
    SimJvsSetFault(0, SimJvsFault{});
    // A transfer still waiting on a faulty reply ends on the short time-out
    // (the window is read while it waits) before the patient one comes back.
    const uint32_t settled = Settled();
    ASSERT_GE(TicksUntil([&] { return Settled() > settled; }, 40), 0);
    JvsSerialSetReplyMicros(kPatientReplyMicros);
    SimInputSetSwitches(0, 0x8000);  // start
    ASSERT_GE(TicksUntil([&] { return gArcade.errors.in_a_row == 0 && rec.player[0][0].current == 0x80; }), 0);
    SimInputSetSwitches(0, 0);
    EXPECT_EQ(GetBoardHealth(), 0);
  }
}

TEST_F(JvsSerialTest, APulledLineFailsTheTransfersAndTheLineComesBackWhenTheDeviceReturns) {
  struct Case {
    const char* name;
    int failed_ticks;  // ticks with the line gone
    int health_after;  // ten failures in a row stay for the rest of the run
  };
  const Case cases[] = {{"a short pull", 4, 0}, {"a long pull", 10, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    ASSERT_EQ(Init(&out), 0) << out;
    const JvsNodeRecord& rec = gArcade.node[0];
    ASSERT_GE(TicksUntil([&] { return gArcade.errors.in_a_row == 0; }), 0);
    uint32_t hangups = JvsSerialGetCounts().hangups;
    Unplug();
    ASSERT_GE(TicksUntil([&] { return gArcade.errors.in_a_row >= c.failed_ticks; }, 40), 0);
    EXPECT_EQ(JvsSerialGetCounts().hangups, hangups + 1);
    EXPECT_EQ(GetBoardHealth(), c.failed_ticks >= 10 ? 11 : 0);
    Plug();
    SimInputSetSwitches(1, 0x0200);  // player 2's trigger
    uint32_t opens = JvsSerialGetCounts().opens;
    ASSERT_GE(TicksUntil([&] { return rec.player[1][0].current == 0x02; }), 0);
    EXPECT_EQ(JvsSerialGetCounts().opens, opens + 1);
    EXPECT_EQ(GetBoardHealth(), c.health_after);
    SimInputSetSwitches(1, 0);
    IoLock();
    ArcadeExit();
    IoUnlock();
  }
}

// A request made while the line was lost (the poll has not seen it come
// back) is not written to the line that came back: it fails unsent, so
// what goes first on the new line is what the poll sends once it knows, the
// question at the old address, whatever the drop interrupted.
TEST_F(JvsSerialTest, ARequestMadeForALostLineIsNotWrittenToTheLineThatCameBack) {
  std::string out;
  ASSERT_EQ(Init(&out), 0) << out;
  ASSERT_GE(TicksUntil([&] { return gArcade.errors.in_a_row == 0; }), 0);
  const uint32_t hangups = JvsSerialGetCounts().hangups;
  Unplug();
  ASSERT_GE(TicksUntil([&] { return JvsSerialGetCounts().hangups > hangups; }, 40), 0);
  Plug();
  const uint32_t opens = JvsSerialGetCounts().opens;
  // The next step of an interrupted start-up, say: the address assignment.
  JvsRequest address;
  JvsReply reply;
  tqJvsReqInit(&address, 0xFF);
  tqJvsReqSetAddress(&address, 1);
  ASSERT_EQ(tqJvsSendRequest(&address), 0);
  EXPECT_LT(tqJvsRecvAcknowledge(&address, &reply), 0) << "failed unsent";
  EXPECT_EQ(JvsSerialGetCounts().opens, opens + 1) << "the line opened for it";
  EXPECT_EQ(SimJvsSerialRequests(), 0u) << "nothing reached the board";
  // What is made for the new line goes out on it.
  JvsRequest ask;
  tqJvsReqInit(&ask, 1);
  tqJvsReqReadId(&ask);
  ASSERT_EQ(tqJvsSendRequest(&ask), 0);
  int r = TQ_JVS_PENDING;
  for (int i = 0; i < 3000 && r == TQ_JVS_PENDING; ++i) {
    r = tqJvsRecvAcknowledge(&ask, &reply);
    if (r == TQ_JVS_PENDING) usleep(kTickMicros);
  }
  EXPECT_EQ(r, 0);
  EXPECT_EQ(SimJvsSerialRequests(), 1u);
  // The poll sees the line came back and identifies the board again.
  const JvsNodeRecord& rec = gArcade.node[0];
  SimInputSetSwitches(1, 0x0200);
  ASSERT_GE(TicksUntil([&] { return rec.player[1][0].current == 0x02; }), 0);
  SimInputSetSwitches(1, 0);
  IoLock();
  ArcadeExit();
  IoUnlock();
}

// The device path may come back as another board, or the same board after
// a power cycle: nothing from it counts before it is reset, given its
// address and identified again, as at start-up.
TEST_F(JvsSerialTest, AfterTheLineOpensAgainTheBoardIsIdentifiedAgainBeforeItsRepliesCount) {
  static const uint8_t kOneChannel[] = {0x01, 2, 16, 0, 0x02, 2, 0, 0, 0x03, 1, 16, 0, 0x00};
  struct Case {
    const char* name;
    void (*meanwhile)();  // what becomes of the far end while the line is down
    int coins_meanwhile;
    int health;
    uint32_t coin_meter;  // one coin went in before
    const char* logged;   // and, for a path with no board behind it, when the board comes
    int resets;           // two an attempt, as at start-up
  };
  const Case cases[] = {
      {"the same board, kept powered: its coins meanwhile count", [] {}, 2, 0, 3, "", 2},
      {"the board power-cycled: no address, its counters from 0", [] { SimJvsRestartBoard(0, false); }, 0, 0, 1,
       "JvsReidentify: node 1 did not answer at its address before the reset: it started again", 2},
      {"the board reset by another program: no address, its count kept", [] {
         // The reset broadcast (sync, node FF, length 3, F0 D9, checksum) as
         // another host sends it.
         const uint8_t reset[] = {0xE0, 0xFF, 0x03, 0xF0, 0xD9, 0xCB};
         uint8_t reply[64];
         uint32_t delay = 0;
         SimJvsTransfer(reset, sizeof reset, reply, sizeof reply, &delay);
       },
       2, 0, 3, "JvsReidentify: node 1 did not answer at its address before the reset: it started again", 2},
      {"another board, short of the guns' channels",
       [] { SimJvsSetFeatures(0, kOneChannel, sizeof kOneChannel); }, 2, 12, 3, "", 2},
      {"another board by its name: its counts are a new base",
       [] { SimJvsSetIdText(0, "OTHER MAKER;IO BOARD;Ver2.00"); }, 2, 0, 1,
       "JvsReidentify: node 1 is another board now: 'OTHER MAKER;IO BOARD;Ver2.00' (was ", 2},
      {"no board behind the path at first: tried again until one answers", [] { SimJvsSetBoardCount(0); }, 2, 0, 3,
       "JvsReidentify: the address assignment failed (err=", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimJvsReset();
    ASSERT_EQ(Init(), 0);
    const JvsNodeRecord& rec = gArcade.node[0];
    uint32_t meters[16];
    // A decoded reply first: the counters' first read is their base.
    SimInputSetSwitches(1, 0x0100);
    ASSERT_GE(TicksUntil([&] { return rec.player[1][0].current == 0x01; }), 0);
    ReadCoinMeters(meters);
    const uint32_t before = meters[0];  // the cases share the backup storage
    SimInputInsertCoin(0, 1);
    ASSERT_GE(TicksUntil([&] { return ReadCoinMeters(meters), meters[0] == before + 1; }), 0);
    // Booked and taken off the board, so no decrement is under way as the
    // line goes (one lost with it may cost its coin: the credit tests).
    ASSERT_GE(TicksUntil([&] { return tqCreditCoinDecrementsUnderWay(1) == 0; }), 0);
    ASSERT_EQ(SimJvsCoinCounter(0, 0), 0);
    // A request that went out as the line went down hears nothing: it fails
    // by the line's own time-out.
    JvsSerialSetReplyMicros(0);
    Unplug();
    ASSERT_GE(TicksUntil([&] { return gArcade.errors.in_a_row >= 2; }, 200), 0);
    JvsSerialSetReplyMicros(kPatientReplyMicros);
    c.meanwhile();
    if (c.coins_meanwhile) SimInputInsertCoin(0, c.coins_meanwhile);
    SimInputSetSwitches(1, 0x0200);  // player 2's trigger
    int resets = SimJvsResetCount();
    Plug();
    std::string out;
    bool counted_early = false;
    // Where nothing answers the poll that goes out as the line opens (no
    // board, or one without its address), that silence is the case's point:
    // the line's own time-out ends it, and patience comes back once the
    // identification is under way.
    bool no_board = SimJvsBoardCount() == 0;
    bool no_address = !no_board && SimJvsBoardAddress(0) == 0;
    if (no_board || no_address) JvsSerialSetReplyMicros(0);
    for (int i = 0; i < 3000 && !(rec.player[1][0].current == 0x02 && gArcade.errors.in_a_row == 0); ++i) {
      out += Ticks(1);
      usleep(kTickMicros);
      if (no_board && out.find(c.logged) != std::string::npos) {
        no_board = false;
        SimJvsSetBoardCount(1);
        JvsSerialSetReplyMicros(kPatientReplyMicros);
      }
      if (no_address && SimJvsResetCount() > resets) {
        no_address = false;
        JvsSerialSetReplyMicros(kPatientReplyMicros);
      }
      // A reply counts only after the reset, the address and the identification.
      if (rec.player[1][0].current == 0x02 && out.find("node(s) identified again") == std::string::npos)
        counted_early = true;
    }
    EXPECT_EQ(rec.player[1][0].current, 0x02) << out;
    EXPECT_FALSE(counted_early) << out;
    EXPECT_NE(out.find("JvsReidentify: the JVS line opened again"), std::string::npos) << out;
    EXPECT_EQ(SimJvsResetCount(), resets + c.resets);
    EXPECT_EQ(SimJvsBoardAddress(0), 1);
    EXPECT_NE(out.find(c.logged), std::string::npos) << out;
    EXPECT_EQ(GetBoardHealth(), c.health);
    out += Ticks(5);
    ReadCoinMeters(meters);
    EXPECT_EQ(meters[0] - before, c.coin_meter) << out;
    SimInputSetSwitches(1, 0);
    SimJvsSetFeatures(0, nullptr, 0);
    SimJvsSetIdText(0, nullptr);
    IoLock();
    ArcadeExit();
    IoUnlock();
  }
}

TEST_F(JvsSerialTest, TheSenseLineCountsTheChainWhenWiredAndOneAnsweringBoardOtherwise) {
  struct Case {
    const char* name;
    bool wired;
    int boards;
    int nodes;
  };
  const Case cases[] = {
      {"unwired, one board", false, 1, 1},
      {"wired, two boards", true, 2, 2},
      {"unwired, two boards: the one that answers", false, 2, 1},
      {"unwired, no board", false, 0, 0},
      {"wired, no board", true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimJvsReset();
    SimJvsSetBoardCount(c.boards);
    JvsSerialSetModemReader(c.wired ? WiredCarrier : nullptr);
    // With no board the silence is the case: the line's own windows end it.
    JvsSerialSetReplyMicros(c.boards > 0 ? kPatientReplyMicros : 0);
    std::string out;
    ASSERT_EQ(Init(&out), 0) << out;
    EXPECT_EQ(gArcade.node_count, c.nodes) << out;
    EXPECT_EQ(GetBoardHealth(), c.nodes > 0 ? 0 : 11);
    IoLock();
    ArcadeExit();
    IoUnlock();
  }
}

}  // namespace
