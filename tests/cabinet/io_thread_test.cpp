/*
 * Drives the cabinet I/O code against simulated boards, inputs and GPIO, mostly with ticks run by
 * hand, so a test decides how many polls pass between an input and its check. Init brings up the
 * arcade state, Ticks runs polls and returns what they printed, and the checks read the shared
 * gArcade record, the frame snapshot and the latches. A switch change has to be sent for,
 * collected and decoded by ticks before IoSnapshotInputs and then IoUpdateInputEdges turn it into
 * a frame's input. One test keeps the real thread running and therefore takes IoLock around shared
 * state.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "cabinet/servicelib/tq_backup.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "platform/sim_baseboard.h"
#include "platform/sim_desktop.h"
#include "platform/sim_gpio.h"
#include "tests/cabinet/cabinet_io_fixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(CabinetIoTest, StartUpFindsTheSimulatedBoardAndConfiguresCredits) {
  std::string out;
  ASSERT_EQ(Init(&out), 0) << out;
  EXPECT_TRUE(Has(out, "(I)ArcadeInit: 1 JVS node(s) found.\n")) << out;
  EXPECT_EQ(gArcade.node_count, 1);
  const JvsNodeRecord& rec = gArcade.node[0];
  EXPECT_EQ(rec.address, 1);
  EXPECT_STREQ(rec.info.id, "DINO SIM;GUN I/O BOARD;Ver1.00;2 guns");
  EXPECT_EQ(rec.info.features.switch_players, 2);
  EXPECT_EQ(rec.info.features.switch_count, 16);
  EXPECT_EQ(rec.info.features.coin_slots, 2);
  EXPECT_EQ(rec.info.features.analog_channels, 4);
  // coin_node holds node addresses, not indexes into node[]. The single board at address 1 fills
  // the first entry, and 0 in the second stands for no further board.
  EXPECT_EQ(gArcade.coin_node[0], 1);
  EXPECT_EQ(gArcade.coin_node[1], 0);
  // Cabinet kind 0: at most 9 credits; two credit records.
  EXPECT_EQ(ArcadeCreditConfig()[0], 9);
  EXPECT_EQ(ArcadeCreditConfig()[2], 2);
  EXPECT_EQ(GetBoardHealth(), 0);
  EXPECT_EQ(GetJvsNodeCount(), 1);
  // The forced credit configuration was written back.
  uint8_t credit[TQ_SYSDATA_CREDIT_SIZE];
  ASSERT_EQ(tqBackupRecordReadDup(TQ_SYSDATA_CREDIT, credit), 0);
  EXPECT_EQ(credit[TQ_SYSDATA_CREDIT_CONFIG], 9);
}

TEST_F(CabinetIoTest, TwoBoardsRouteTheCoinsOfBoth) {
  SimJvsSetBoardCount(2);
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(gArcade.node_count, 2);
  // The records run against the addresses: index 0 holds address 2 and index 1 holds address 1.
  // Code that needs a node by its address has to compare the address field, not compute an index
  // from it.
  EXPECT_EQ(gArcade.node[0].address, 2);
  EXPECT_EQ(gArcade.node[1].address, 1);
  EXPECT_EQ(gArcade.coin_node[0], 2);
  EXPECT_EQ(gArcade.coin_node[1], 1);
  EXPECT_EQ(GetBoardHealth(), 0);
}

TEST_F(CabinetIoTest, FailedStartUpPrintsItsReasonAndStartsNoThread) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture anything and act on the
    // simulator's global state alone.
    void (*fault)();
    const char* message;
  };
  const Case cases[] = {
      {"no I/O privilege", [] { SimGpioSetIoplFails(true); }, "ArcadeInit: Fatal error.\n"},
      // A feature list without its end: the identification fails.
      {"broken identification",
       [] {
         const uint8_t bad[] = {0x01, 2, 16, 0, 0x03, 4, 16, 0};
         SimJvsSetFeatures(0, bad, sizeof bad);
       },
       "ArcadeInit: JVS node 1 does not answer its identification"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes back the previous case's fault. With the I/O privilege still failing, the second case
    // would stop at the first case's message.
    SimDevicesReset();
    c.fault();
    testing::internal::CaptureStdout();
    EXPECT_LT(IoThreadStart(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Has(out, c.message)) << out;
    testing::internal::CaptureStdout();
    IoThreadStop();  // no thread to join; the libraries are shut down
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ArcadeStarted());
  }
}

TEST_F(CabinetIoTest, BoardHealthFollowsTheFeaturesOfEveryNode) {
  struct Case {
    const char* name;
    std::vector<uint8_t> features;  // empty: the standard list
    int health;
  };
  // The rows expecting 12 each spoil one thing: 1 player instead of 2, 1 switch instead of 16, 1
  // channel instead of 4, or no 0x03 entry. The last row passes with 2 channels and no 0x02 entry,
  // so two channels are enough. 12 is a board that answers but offers too little, while 11 is a
  // board that is not there.
  const Case cases[] = {
      {"standard", {}, 0},
      {"one player", {0x01, 1, 16, 0, 0x02, 2, 0, 0, 0x03, 4, 16, 0, 0x00}, 12},
      {"one switch", {0x01, 2, 1, 0, 0x02, 2, 0, 0, 0x03, 4, 16, 0, 0x00}, 12},
      {"one analog channel", {0x01, 2, 16, 0, 0x02, 2, 0, 0, 0x03, 1, 16, 0, 0x00}, 12},
      {"no analog input", {0x01, 2, 16, 0, 0x02, 2, 0, 0, 0x00}, 12},
      {"no coin slots is fine", {0x01, 2, 16, 0, 0x03, 2, 16, 0, 0x00}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IoLock();
    // Shuts down what the previous case's Init brought up before the devices under it are reset.
    // On the first pass this test has not called Init yet, so ArcadeExit has to accept that too.
    ArcadeExit();
    IoUnlock();
    SimDevicesReset();
    if (!c.features.empty()) SimJvsSetFeatures(0, c.features.data(), c.features.size());
    std::string out;
    ASSERT_EQ(Init(&out), 0) << out;
    EXPECT_EQ(GetBoardHealth(), c.health);
  }
  // The forced value (--board-health) wins over the board's own.
  IoForceBoardHealth(12);
  EXPECT_EQ(GetBoardHealth(), 12);
  // -1 lifts the forced value, so later readings come from the board again.
  IoForceBoardHealth(-1);
}

TEST_F(CabinetIoTest, WithoutTheBaseBoardLinkJvsIsSkippedAndTheBoardIsMissing) {
  SimBaseboardSetPresent(false);
  std::string out;
  // A missing link does not fail the start-up: Init still returns 0, and the absence shows in
  // jvs_result, the node count and health 11.
  ASSERT_EQ(Init(&out), 0) << out;
  EXPECT_TRUE(Has(out, "ArcadeInit: tqJvsInit skipped.\n")) << out;
  EXPECT_TRUE(Has(out, "ArcadeInit: tqBackupRecordReadDup(TQ_SYSDATA_BACKUP) skipped.\n")) << out;
  EXPECT_EQ(gArcade.jvs_result, -1);
  EXPECT_EQ(GetJvsNodeCount(), 0);
  EXPECT_EQ(GetBoardHealth(), 11);
}

TEST_F(CabinetIoTest, AnUnpluggedBoardGivesError11AfterTenFailedTransfersForGood) {
  ASSERT_EQ(Init(), 0);
  Ticks(3);
  ASSERT_EQ(GetBoardHealth(), 0);
  SimDesktopJvsPlugged(false);
  // The tick that sends to the unplugged board, then ten ticks that collect
  // a failed transfer each.
  std::string out = Ticks(10);
  EXPECT_TRUE(Has(out, "JvsReceive: err=")) << out;
  EXPECT_EQ(GetBoardHealth(), 0) << "nine failures in a row are not enough";
  // The ten ticks above made one send and nine failed receives. This eleventh tick collects the
  // tenth failure, which reaches the limit.
  Ticks(1);
  EXPECT_EQ(GetBoardHealth(), 11);
  SimDesktopJvsPlugged(true);
  Ticks(5);
  EXPECT_EQ(GetBoardHealth(), 11) << "a failed link stays failed";
}

TEST_F(CabinetIoTest, SixtyErrorsSpreadOverTheRingFailTheLinkFiftyNineDoNot) {
  ASSERT_EQ(Init(), 0);
  Ticks(1);
  auto marks = [] {
    int n = 0;
    // Adds 1 for each ring entry equal to 1, so n is the number of errors the ring holds at this
    // moment.
    for (uint32_t m : gArcade.errors.marks) n += m == 1;
    return n;
  };
  testing::internal::CaptureStdout();
  bool plugged = true;
  // The plug state flips before each tick, starting with unplugged, so good and failed transfers
  // alternate and in_a_row stays below 2. The rule of ten failures in a row can then not fire, and
  // only the total can fail the link. The loop has no tick limit: it ends when 59 errors are
  // marked.
  while (marks() < 59) {
    plugged = !plugged;  // every second transfer fails
    SimDesktopJvsPlugged(plugged);
    IoThreadTick();
  }
  EXPECT_LT(gArcade.errors.in_a_row, 2);
  EXPECT_EQ(GetBoardHealth(), 0);
  while (marks() < 60) {
    plugged = !plugged;
    SimDesktopJvsPlugged(plugged);
    IoThreadTick();
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(GetBoardHealth(), 11);
}

TEST_F(CabinetIoTest, TestButtonEndsTheProgramOutsideTheTestMenuOnly) {
  struct Case {
    const char* name;
    void (*press)(bool);
    bool in_menu;
    bool quits;
  };
  const Case cases[] = {
      {"cabinet TEST in play", SimInputSetTest, false, true},
      {"cabinet TEST in the test menu", SimInputSetTest, true, false},
      {"JVS TEST in play", SimInputSetJvsTest, false, true},
      {"JVS TEST in the test menu", SimInputSetJvsTest, true, false},
  };
  ASSERT_EQ(Init(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case that quits leaves the flag set, which would make the next case look as if it had quit
    // too.
    gGameWork.quit = 0;
    SetInTestMenu(c.in_menu ? 1 : 0);
    Ticks(3);
    c.press(true);
    Ticks(3);  // sent, collected and decoded
    EXPECT_EQ(QuitRequested(), c.quits);
    c.press(false);
    // The release needs its own three ticks to be decoded, so that the next case starts with the
    // button up.
    Ticks(3);
  }
  SetInTestMenu(0);
  gGameWork.quit = 0;
}

TEST_F(CabinetIoTest, CoinAcceptorFollowsFreePlayTheCreditCapAndTestMode) {
  struct Case {
    const char* name;
    uint8_t free_play;
    uint8_t credits;
    uint32_t test_flag;
    uint8_t before;
    uint8_t after;
  };
  // In play, bit 0x20 starts opposite to the expected result, so a tick that did nothing would
  // fail. In test mode the inputs would flip the bit if they were obeyed: free play would clear
  // the set one, and 0 credits would set the clear one. Both have to stay as they were.
  const Case cases[] = {
      {"credits below the cap", 0, 0, 0, 0x00, 0x20},
      {"free play", 1, 0, 0, 0x20, 0x00},
      {"credits at the cap", 0, 9, 0, 0x20, 0x00},
      {"test mode leaves it set", 1, 0, 1, 0x20, 0x20},
      {"test mode leaves it clear", 0, 0, 1, 0x00, 0x00},
  };
  ASSERT_EQ(Init(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcadeCreditConfig()[7] = c.free_play;
    // The credit count lives in the first byte of the backup records. It is held against the cap
    // of 9 that Init puts in the credit configuration, so 9 closes the acceptor and 0 opens it.
    gArcade.sys_backup[TQ_SYSDATA_BACKUP_RECORDS] = c.credits;
    gArcade.io_test_flag = c.test_flag;
    gArcade.node[0].output = c.before;
    testing::internal::CaptureStdout();
    IoThreadTick();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gArcade.node[0].output & 0x20, c.after);
  }
}

TEST_F(CabinetIoTest, ACoinBecomesACreditWithItsCuesLatchesAndBackupRecord) {
  ASSERT_EQ(Init(), 0);
  // The first reading of a coin counter is only its base. A coin inserted before these ticks would
  // become part of that base and give no credit.
  Ticks(2);
  SimInputInsertCoin(0, 1);
  std::string out = Ticks(4);
  EXPECT_TRUE(Has(out, "backup updated\n")) << out;
  EXPECT_EQ(gArcade.sys_backup[TQ_SYSDATA_BACKUP_RECORDS], 1);
  EXPECT_EQ(CoinLatchScreens, 2u);
  EXPECT_EQ(CoinLatchHud, 2u);
  // The record in storage holds the credit: it survives a restart.
  IoLock();
  ArcadeExit();
  IoUnlock();
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(gArcade.sys_backup[TQ_SYSDATA_BACKUP_RECORDS], 1);
  // Test mode: coins change nothing.
  gArcade.io_test_flag = 1;
  Ticks(2);
  SimInputInsertCoin(0, 2);
  // The same four ticks booked the first coin, so a count still at 1 means these two coins were
  // ignored, not that they are yet to be read.
  Ticks(4);
  EXPECT_EQ(gArcade.sys_backup[TQ_SYSDATA_BACKUP_RECORDS], 1);
}

TEST_F(CabinetIoTest, SnapshotCopiesTwoNodesUnlessInTestModeAndHandsOverTheLamps) {
  SimJvsSetBoardCount(3);
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(gArcade.node_count, 3);
  // Written straight into the records, with no tick before the snapshots that could decode a reply
  // over them. The values differ so that a copy from the wrong node shows.
  for (int n = 0; n < 3; ++n) gArcade.node[n].system.current = static_cast<uint8_t>(0x10 + n);
  LampRequest = 0x91;
  IoSnapshotInputs();
  const InputSnapshot* s = GetInputSnapshot();
  EXPECT_EQ(s->node[0].system.current, 0x10);
  EXPECT_EQ(s->node[1].system.current, 0x11);
  EXPECT_EQ(s->node[2].system.current, 0);
  EXPECT_EQ(gArcade.node[0].output, 0x91);
  // The snapshot hands the whole 0x91 to the node's output, then drops the start-lamp bits 0x90
  // from the request and leaves 0x01.
  EXPECT_EQ(LampRequest, 0x01) << "the start lamps are asked for anew every frame";
  SetIoTestMode(1);
  IoSnapshotInputs();
  EXPECT_EQ(s->node[2].system.current, 0x12);
  // In test mode the snapshot clears the rest of the request as well, so the 0x01 kept above is
  // gone.
  EXPECT_EQ(LampRequest, 0);
  SetIoTestMode(0);
}

TEST_F(CabinetIoTest, LampsRequestedByTheFrameReachTheBoard) {
  ASSERT_EQ(Init(), 0);
  SetLampRequest(0x90);
  IoSnapshotInputs();
  // One tick is enough for an output, because it travels in the request that the tick sends. An
  // input also needs a later tick to collect the reply.
  Ticks(1);
  EXPECT_EQ(SimJvsOutputs(0) & 0x90, 0x90);
  IoSnapshotInputs();  // nobody asked again
  Ticks(1);
  EXPECT_EQ(SimJvsOutputs(0) & 0x90, 0);
}

TEST_F(CabinetIoTest, StartLatchCatchesAStartSeenAtAnyTickAndLastsOneFrame) {
  ASSERT_EQ(Init(), 0);
  Ticks(2);
  SimInputSetSwitch(1, kSimSwStart, true);
  Ticks(3);
  SimInputSetSwitch(1, kSimSwStart, false);
  Ticks(3);
  // By now the release has been decoded too, so the current state shows the button up. The 1 can
  // come only from the latch gathered during the ticks.
  IoUpdateInputEdges();
  EXPECT_EQ(StartButtonLatched(1), 1);
  EXPECT_EQ(StartButtonLatched(0), 0);
  IoUpdateInputEdges();
  EXPECT_EQ(StartButtonLatched(1), 0);
}

// With the thread running on its own clock, a tap and a coin made just
// before IoThreadSettle are in the next frame's inputs, every time: what an
// input script presses reaches the game on a fixed frame.
TEST_F(CabinetIoTest, SettleBringsATapAndACoinIntoTheNextFrameEveryTime) {
  ASSERT_EQ(IoThreadStart(), 0);
  IoThreadSettle();  // the first polls read the coin counters' base
  for (int i = 0; i < 8; ++i) {  // under the nine-credit cap
    SCOPED_TRACE(i);
    SimInputSetSwitch(0, kSimSwStart, true);
    SimInputSetSwitch(0, kSimSwStart, false);
    SimInputInsertCoin(0, 1);
    IoThreadSettle();
    IoSnapshotInputs();
    IoUpdateInputEdges();
    EXPECT_EQ(StartButtonLatched(0), 1);
    // The running thread can set the coin latch at any time, so the check and the clearing are
    // done under one lock. Clearing it makes each round depend on its own coin.
    IoLock();
    EXPECT_NE(CoinLatchScreens, 0u);
    CoinLatchScreens = 0;
    IoUnlock();
  }
  // Stored atomically, because the I/O thread is still running and may read the flag at this
  // moment.
  __atomic_store_n(&gGameWork.quit, 1, __ATOMIC_RELEASE);
  IoThreadStop();
}

// A tap of the script or the keyboard can begin and end between two polls
// of the I/O thread, and between two frames.
TEST_F(CabinetIoTest, ATapBetweenTwoPollsIsLatchedOnceForOneFrame) {
  struct Case {
    const char* name;
    void (*press)(bool);
    uint8_t test, service;
  };
  const Case cases[] = {
      {"cabinet TEST", SimInputSetTest, 1, 0},
      {"cabinet SERVICE", SimInputSetService, 0, 1},
      {"JVS TEST", SimInputSetJvsTest, 1, 0},
      {"JVS SERVICE of player 1", [](bool on) { SimInputSetSwitch(0, kSimSwService, on); }, 0, 1},
  };
  ASSERT_EQ(Init(), 0);
  SetInTestMenu(1);  // TEST would end the run otherwise
  // One frame: the snapshot starts it, then one or two updates take the latches.
  auto frame = [](int updates) {
    IoSnapshotInputs();
    for (int u = 0; u < updates; ++u) IoUpdateInputEdges();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three ticks and one frame use up whatever the previous case left, and the asserts prove both
    // latches are 0. A 1 further down then belongs to this tap.
    Ticks(3);
    frame(1);
    ASSERT_EQ(TestButtonLatched(), 0);
    ASSERT_EQ(ServiceButtonLatched(), 0);
    c.press(true);
    c.press(false);  // gone before the I/O thread looks
    Ticks(3);        // sent, collected and decoded
    IoSnapshotInputs();
    IoTakeButtonLatches();  // as the error screen takes them
    EXPECT_EQ(TestButtonLatched(), c.test);
    EXPECT_EQ(ServiceButtonLatched(), c.service);
    Ticks(3);
    frame(1);
    EXPECT_EQ(TestButtonLatched(), 0) << "taken by one frame only";
    EXPECT_EQ(ServiceButtonLatched(), 0);
  }
  // Two polls see a press held across them, and still one frame takes it,
  // and keeps it through its second game update.
  SimInputSetTest(true);
  Ticks(5);
  SimInputSetTest(false);
  Ticks(2);
  // One snapshot with two updates: the second update must not clear what the first one took. Only
  // the next frame's snapshot lets the latch drop to 0.
  frame(2);
  EXPECT_EQ(TestButtonLatched(), 1);
  frame(2);
  EXPECT_EQ(TestButtonLatched(), 0);
  SetInTestMenu(0);
}

TEST_F(CabinetIoTest, AShortTapOutsideTheTestMenuEndsTheRun) {
  ASSERT_EQ(Init(), 0);
  for (void (*press)(bool) : {SimInputSetTest, SimInputSetJvsTest}) {
    gGameWork.quit = 0;
    Ticks(3);
    press(true);
    press(false);
    Ticks(3);
    EXPECT_TRUE(QuitRequested());
  }
  gGameWork.quit = 0;
}

TEST_F(CabinetIoTest, SnapshotEdgesFollowTheDecodedSwitchesAndAnalogChannels) {
  ASSERT_EQ(Init(), 0);
  Ticks(2);
  // This idle frame is the baseline against which the next frame's pressed bits and analog delta
  // are measured.
  IoSnapshotInputs();
  IoUpdateInputEdges();
  SimInputSetSwitch(0, kSimSwTrigger | kSimSwPump, true);
  SimInputSetGun(0, 0x1234, 0x8000);
  Ticks(2);
  IoSnapshotInputs();
  IoUpdateInputEdges();
  // Refers to the snapshot itself, not a copy, so the last two checks see the following frame
  // without fetching it again.
  const InputNode& n = GetInputSnapshot()->node[0];
  EXPECT_EQ(n.player[0][0].pressed, 0x02);
  EXPECT_EQ(n.player[0][1].pressed, 0x80);
  EXPECT_EQ(n.analog[0].current, 0x1234);
  // The channel rested at 0x8000. The difference is negative and wraps to 0x9234 in 16 bits;
  // without the cast the int result would not match the unsigned delta.
  EXPECT_EQ(n.analog[0].delta, static_cast<uint16_t>(0x1234 - 0x8000));
  IoSnapshotInputs();
  IoUpdateInputEdges();
  EXPECT_EQ(n.player[0][0].pressed, 0);
  EXPECT_EQ(n.player[0][0].current, 0x02);
}

TEST(IoTick, SleepsOutTheRestOfThePeriodAndNeverAfterAnOverrun) {
  // Pairs of microseconds used and microseconds left of a 16667 period, about 1/60 s. 10000 leaves
  // 6667 and 16666 leaves 1. From 16667 on the answer is 0, since an unsigned 16667 - 20000 would
  // wrap into a sleep of more than an hour.
  const uint32_t cases[][2] = {{0, 16667}, {10000, 6667}, {16666, 1}, {16667, 0}, {20000, 0}, {0xFFFFFFFFu, 0}};
  for (const auto& c : cases) EXPECT_EQ(IoTickSleep(c[0]), c[1]) << c[0];
}

}  // namespace
