// JVS over a serial line: the arcade start-up and the I/O ticks on one end
// of a pseudo-terminal, the simulated board on the other.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "cabinet/jvs_serial.h"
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
      {"bad checksum", {0, 0, 1, 0, 0, 0}},
      {"cut short", {0, 0, 0, 0, 3, 0}},
      {"claims more bytes", {0, 0, 0, 0, 0, 4}},
      {"past the time-out", {kJvsSerialReplyMicros + 30000, 0, 0, 0, 0, 0}},
      {"silent", {0, 1, 0, 0, 0, 0}},
  };
  ASSERT_EQ(Init(), 0);
  JvsSerialSetReplyMicros(0);  // the cabinet's own time-out
  const JvsNodeRecord& rec = gArcade.node[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(TicksUntil([&] { return gArcade.errors.in_a_row == 0; }), 0);
    int marks = ErrorMarks();
    SimJvsSetFault(0, c.fault);
    ASSERT_GE(TicksUntil([&] { return ErrorMarks() >= marks + 2; }, 40), 0);
    SimJvsSetFault(0, SimJvsFault{});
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
