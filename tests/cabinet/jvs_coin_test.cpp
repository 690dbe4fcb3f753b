// JVS coin counters through the poll: a board that only went silent keeps
// its count across the gap, one that started again (it lost its address)
// reads what it counted since, and an old reply books nothing twice. The
// poll runs on the step clock, so the gaps are the clock's, not the
// machine's.
#include <string>

#include "cabinet/test_menu.h"
#include "tests/cabinet/cabinet_io_fixture.h"
#include "tests/cabinet/quick_jvs_line.h"

namespace {

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

uint32_t Coin1Meter() {
  uint32_t meters[16];
  ReadCoinMeters(meters);
  return meters[0];
}

class JvsCoinTest : public CabinetIoTest {
 protected:
  // Polls a tick (1/60 s) of the step clock apart: the credit library
  // believes a count as far as coins could have come in the time.
  std::string Ticks(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
      AdvanceClock(16667);
      out += CabinetIoTest::Ticks(1);
    }
    return out;
  }
  void TearDown() override {
    CabinetIoTest::TearDown();
    tqJvsSetTransport(nullptr);
  }
};

// What happens to the board and its line after it has booked its coins.
enum Gap : uint8_t {
  kSilentAtItsAddress,  // 600 polls (ten seconds) unanswered, then answers again
  kLineBackSamePowered, // the line goes and comes back; the board kept powered
  kLineBackPowerCycled, // the line comes back to a board that started again
  kOldReply,            // one reply is the board's reply of two polls before
};

const char kWentBack[] = "went back from";
const char kAfresh[] =
    "JvsReidentify: node 1 did not answer at its address before the reset: it started again; its coin counts go on";

TEST_F(JvsCoinTest, EveryCoinIsBookedOnceAcrossAGapARestartOrAnOldReply) {
  struct Case {
    const char* name;
    const TqJvsTransport* line;  // null: the base board
    bool eight_bit;
    int coins_before, coins_meanwhile;
    Gap gap;
    uint32_t meter;  // coin 1 after the gap
    const char* logged;
  };
  // The host takes what it booked off the board's counter, so the counter
  // stays near 0: no count wraps, and a board that started again reads what
  // it counted since.
  const char kTaken[] = "Credit Event - CoinDecrement [1][1][";
  const Case cases[] = {
      {"base board: 10 coins while the board is silent", nullptr, true, 246, 10, kSilentAtItsAddress, 256, kTaken},
      {"serial line: the same while the board is silent", &kQuickLine, true, 246, 10, kSilentAtItsAddress, 256,
       kTaken},
      {"a board kept powered behind a line that came back: 10 coins meanwhile", &kQuickLine, true, 246, 10,
       kLineBackSamePowered, 256, "JvsReidentify: 1 node(s) identified again"},
      {"a board that started again at 250 behind a line that came back", &kQuickLine, true, 250, 0,
       kLineBackPowerCycled, 250, kAfresh},
      {"a board past 255 that started again behind a line that came back: its 2 coins since count", &kQuickLine,
       false, 300, 2, kLineBackPowerCycled, 302, kAfresh},
      {"an old reply", nullptr, false, 71, 0, kOldReply, 71, kTaken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimJvsReset();
    SimInputReset();
    UseStepClock();
    tqJvsSetTransport(c.line);
    SimJvsSetEightBitCoins(0, c.eight_bit);
    ASSERT_EQ(Init(), 0);
    Ticks(2);  // the counters' first read is their base
    const uint32_t base = Coin1Meter();  // the cases share the backup storage
    std::string out;
    for (int i = 0; i < c.coins_before; ++i) {  // 20 coins a second, near as fast as a slot counts
      SimInputInsertCoin(0, 1);
      out += Ticks(3);
    }
    SimJvsFault fault = {};
    switch (c.gap) {
      case kSilentAtItsAddress:
        fault.no_reply = 1;
        SimJvsSetFault(0, fault);
        out += Ticks(300);
        SimInputInsertCoin(0, c.coins_meanwhile);
        out += Ticks(300);
        SimJvsSetFault(0, SimJvsFault{});
        break;
      case kLineBackSamePowered:
      case kLineBackPowerCycled:
        out += Ticks(3);
        if (c.gap == kLineBackPowerCycled) SimJvsRestartBoard(0, false);
        SimInputInsertCoin(0, c.coins_meanwhile);
        QuickLineReopen();
        for (int i = 0; i < 1000 && !Has(out, "node(s) identified again"); ++i) out += Ticks(1);
        break;
      case kOldReply:
        fault.replay = 1;
        SimJvsSetCommandFault(0, 0x20, 1, fault);  // the polls' packets start with the switch request
        break;
    }
    out += Ticks(10);
    EXPECT_EQ(Coin1Meter() - base, c.meter) << out;
    EXPECT_TRUE(Has(out, c.logged)) << out;
    EXPECT_FALSE(Has(out, kWentBack)) << out;
    IoLock();
    ArcadeExit();
    IoUnlock();
    ClockSetSource(nullptr);
    ClockReset();
  }
}

}  // namespace
