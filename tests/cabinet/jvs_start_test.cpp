// The JVS start-up (reset, addresses, identification) over the base board
// and over a line of the program's own, with a board that answers late.
#include <cstring>
#include <string>

#include "cabinet/jvs_serial.h"
#include "tests/cabinet/cabinet_io_fixture.h"
#include "tests/cabinet/quick_jvs_line.h"

namespace {

int Lines(const std::string& out, const char* text) {
  int n = 0;
  for (size_t at = 0; (at = out.find(text, at)) != std::string::npos; ++at) ++n;
  return n;
}

class JvsStartTest : public CabinetIoTest {
 protected:
  void TearDown() override {
    CabinetIoTest::TearDown();
    tqJvsSetTransport(nullptr);
  }
};

const char kResetLate[] = "tqJvsInit: the sense line shows a board with its address after the reset (attempt ";
const char kAddressLate[] = "tqJvsInit: no answer to address 1 (attempt ";
const char kChainGivenUp[] = "tqJvsInit: JVS boards given up after 3 attempts: ";
const char kIdLate[] = "ArcadeInit: JVS node 1 did not answer its identification (attempt ";
const char kIdGivenUp[] = "ArcadeInit: JVS node 1 does not answer its identification (err=";

// Each start-up step has one reply window; a late reply there costs one
// attempt and one line, and a board late every time is given up with one
// line more: ERROR 11 where the reset or the addresses fail, the start-up
// itself where the board never names itself.
TEST_F(JvsStartTest, ALateAnswerAtTheStartUpIsAskedAgainAndABoardLateEveryTimeIsGivenUp) {
  struct Path {
    const char* name;
    const TqJvsTransport* line;  // null: the base board
    SimJvsFault late;
  };
  // The base board's transfer ends at its own time-out: a late reply is none.
  SimJvsFault silent = {};
  silent.no_reply = 1;
  SimJvsFault late = {};
  late.delay_us = kJvsSerialStartReplyMicros + 10000;
  const Path paths[] = {{"base board", nullptr, silent}, {"serial line", &kQuickLine, late}};
  struct Case {
    const char* name;
    int boards;       // the farthest board, the first to take an address, is late
    uint8_t command;  // of the packet answered late
    int times;        // 0: every time
    int result;       // of the start-up
    int nodes, health;
    const char* attempt_line;
    int attempts;  // failed ones, logged
    const char* give_up_line;
    int resets;
  };
  const Case cases[] = {
      // A reset is two, a second apart: a board busy for both keeps its address.
      {"late once for the reset", 1, 0xF0, 2, 0, 1, 0, kResetLate, 1, kChainGivenUp, 4},
      {"late once for its address", 1, 0xF1, 1, 0, 1, 0, kAddressLate, 1, kChainGivenUp, 4},
      {"two boards, the farther late once for its address", 2, 0xF1, 1, 0, 2, 0, kAddressLate, 1, kChainGivenUp, 4},
      {"late once for its identification", 1, 0x10, 1, 0, 1, 0, kIdLate, 1, kIdGivenUp, 2},
      {"late once for its feature check", 1, 0x11, 1, 0, 1, 0, kIdLate, 1, kIdGivenUp, 2},
      {"late every time for the reset", 1, 0xF0, 0, 0, 0, 11, kResetLate, 3, kChainGivenUp, 6},
      {"late every time for its address", 1, 0xF1, 0, 0, 0, 11, kAddressLate, 3, kChainGivenUp, 6},
      {"late every time for its identification", 1, 0x10, 0, -1, 1, 0, kIdLate, 3, kIdGivenUp, 2},
  };
  for (const Path& p : paths) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << p.name << ": " << c.name);
      tqJvsSetTransport(p.line);
      SimJvsReset();
      SimJvsSetBoardCount(c.boards);
      // The program ran before: the boards kept their addresses.
      ASSERT_EQ(Init(), 0);
      ASSERT_EQ(gArcade.node_count, c.boards);
      IoLock();
      ArcadeExit();
      IoUnlock();
      SimJvsSetCommandFault(c.boards - 1, c.command, c.times, p.late);
      int resets = SimJvsResetCount();
      std::string out;
      EXPECT_EQ(Init(&out), c.result) << out;
      EXPECT_EQ(Lines(out, c.attempt_line), c.attempts) << out;
      EXPECT_EQ(Lines(out, c.give_up_line), c.times == 0 ? 1 : 0) << out;
      EXPECT_EQ(SimJvsResetCount() - resets, c.resets);
      if (c.result == 0) {
        EXPECT_EQ(gArcade.node_count, c.nodes);
        EXPECT_EQ(GetBoardHealth(), c.health);
        for (int b = 0; b < c.nodes; b++) EXPECT_EQ(SimJvsBoardAddress(b), c.boards - b) << "board " << b;
      }
      IoLock();
      ArcadeExit();
      IoUnlock();
    }
  }
}

}  // namespace
