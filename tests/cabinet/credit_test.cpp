#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cabinet/servicelib/tq_credit.h"
#include "cabinet/servicelib/tq_sysdata.h"

namespace {
// The configuration a kind-0 cabinet runs with: the system-data default,
// credit maximum 9 and two records.
TQ_CREDIT_CONFIG CabinetConfig() {
  uint8_t image[TQ_SYSDATA_CREDIT_SIZE];
  tqSysDataDefaultCredit(image);
  TQ_CREDIT_CONFIG c;
  memcpy(&c, image + TQ_SYSDATA_CREDIT_CONFIG, sizeof c);
  c.credit_max = 9;
  c.record_count = 2;
  return c;
}

struct Step {
  uint16_t counter0, counter1;
  uint32_t mask;
  int ticks;
};

struct Event {
  uint32_t type, a1, a2, a3;
  bool operator==(const Event& o) const { return type == o.type && a1 == o.a1 && a2 == o.a2 && a3 == o.a3; }
};
std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << "{" << e.type << "," << e.a1 << "," << e.a2 << ",0x" << std::hex << e.a3 << std::dec << "}";
}

struct CoinCase {
  const char* name;
  void (*tweak)(TQ_CREDIT_CONFIG*);
  uint8_t start_credits;
  std::vector<Step> steps;
  int credits;
  std::vector<int> coin_events;
  std::vector<Event> credit_events;
  uint32_t coins_meter, credit_meter, service_meter;
};

void Plain(TQ_CREDIT_CONFIG*) {}
void TwoPerCredit(TQ_CREDIT_CONFIG* c) { c->coins_per_credit = 2; }
void BonusEvery3(TQ_CREDIT_CONFIG* c) { c->bonus_every = 3; }
void ServiceTwice(TQ_CREDIT_CONFIG* c) { c->service_max = 2; }
void SlotValues(TQ_CREDIT_CONFIG* c) {
  c->coin_value[0] = 1;
  c->coin_value[1] = 3;
}
void FreePlay(TQ_CREDIT_CONFIG* c) { c->free_play = 1; }

const uint32_t kService1 = 0x10, kService2 = 0x20;
}  // namespace

TEST(Credit, CoinSequencesGiveCreditsAndEvents) {
  const CoinCase cases[] = {
      {"first read after start counts nothing", Plain, 0, {{5, 0, 0, 1}}, 0, {}, {}, 0, 0, 0},
      {"one coin a credit", Plain, 0, {{0, 0, 0, 1}, {1, 0, 0, 1}, {3, 0, 0, 1}}, 3, {2, 2}, {}, 3, 3, 0},
      {"two coins a credit", TwoPerCredit, 0, {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}}, 1, {1, 2, 1},
       {}, 3, 1, 0},
      {"bonus coin every three", BonusEvery3, 0, {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}}, 4,
       {2, 2, 2}, {}, 3, 4, 0},
      {"both slots with their coin values", SlotValues, 0, {{0, 0, 0, 1}, {1, 1, 0, 1}}, 4, {2, 2}, {}, 2, 4, 0},
      {"credits stop at the maximum", Plain, 7, {{0, 0, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}}, 9, {2}, {}, 4, 2, 0},
      {"status bits: ignored and only remembered", Plain, 0,
       {{0, 0, 0, 1}, {0x4005, 0, 0, 1}, {0x0005, 0, 0, 1}, {0x0006, 0, 0, 1}}, 1, {2}, {}, 1, 1, 0},
      {"a steady counter of 0 asks for nothing", Plain, 0, {{0, 0, 0, 20}}, 0, {}, {}, 0, 0, 0},
      {"service held 20 ticks gives one credit", Plain, 0, {{0, 0, kService1, 20}}, 1, {2}, {}, 0, 0, 1},
      {"service held 300 ticks still gives one", Plain, 0, {{0, 0, kService1, 300}}, 1, {2}, {}, 0, 0, 1},
      {"service held 6 ticks gives none", Plain, 0, {{0, 0, kService1, 6}, {0, 0, 0, 1}}, 0, {}, {}, 0, 0, 0},
      {"service run limit, a coin restarts it", ServiceTwice, 0,
       {{0, 0, kService1, 7}, {0, 0, 0, 1}, {0, 0, kService2, 7}, {0, 0, 0, 1}, {0, 0, kService1, 7},
        {0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, kService1, 7}},
       4, {2, 2, 2, 2}, {}, 1, 1, 3},
      {"service at the maximum gives nothing", Plain, 9, {{0, 0, kService1, 10}}, 9, {}, {}, 0, 0, 0},
      {"free play counts meters but no credits", FreePlay, 0, {{0, 0, 0, 1}, {2, 0, kService1, 10}}, 0, {}, {}, 2,
       0, 0},
  };
  for (const CoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    TQ_CREDIT_CONFIG cfg = CabinetConfig();
    c.tweak(&cfg);
    TQ_CREDIT_RECORD recs[4] = {};
    for (TQ_CREDIT_RECORD& r : recs) r.coins_per_credit = cfg.coins_per_credit;
    recs[0].credits = c.start_credits;
    uint32_t meters[16] = {};
    ASSERT_EQ(tqCreditInit(&cfg, recs, meters), 0);
    ASSERT_EQ(tqCreditSetCoinMap(0x20, 0), 0);
    std::vector<int> coin_events;
    std::vector<Event> credit_events;
    // The steps' counts are what the board counted in all, a read a second;
    // the board takes off each decrement asked (in the request after the
    // read) and the last count is read twice more, so that it is believed.
    uint16_t taken[2] = {0, 0};
    uint16_t carried[2] = {0, 0};
    uint32_t micros = 0;
    std::vector<Step> steps = c.steps;
    steps.push_back({steps.back().counter0, steps.back().counter1, 0, 2});
    for (const Step& s : steps) {
      for (int t = 0; t < s.ticks; t++) {
        const uint16_t counts[2] = {s.counter0, s.counter1};
        uint16_t counters[2];
        for (int k = 0; k < 2; ++k)
          counters[k] = counts[k] & 0xC000 ? counts[k] : static_cast<uint16_t>(counts[k] - taken[k]);
        micros += 1000000;
        ASSERT_EQ(tqCreditCoinClock(1, micros), 0);
        ASSERT_EQ(tqCreditCoinUpdate(1, 2, counters, s.mask), 0);
        for (int k = 0; k < 2; ++k) {
          if (carried[k] == 0) continue;
          taken[k] = static_cast<uint16_t>(taken[k] + carried[k]);
          ASSERT_EQ(tqCreditCoinDecreaseResult(1, k + 1, carried[k], TQ_CREDIT_DECREMENT_TAKEN), 0);
          carried[k] = 0;
        }
        while (int e = tqCreditPopCoinEvent()) coin_events.push_back(e);
        while (const TQ_CREDIT_EVENT* e = tqCreditPopEvent()) {
          if (e->type == TQ_CREDIT_EVENT_COIN_DECREMENT) carried[e->arg2 - 1] = static_cast<uint16_t>(e->arg3);
          else credit_events.push_back({e->type, e->arg1, e->arg2, e->arg3});
        }
      }
    }
    TQ_CREDIT_RECORD out[4];
    ASSERT_EQ(tqCreditGetRecords(out), 0);
    uint32_t m[16];
    ASSERT_EQ(tqCreditGetMeters(m), 0);
    EXPECT_EQ(out[0].credits, c.credits);
    EXPECT_EQ(coin_events, c.coin_events);
    EXPECT_EQ(credit_events, c.credit_events);
    EXPECT_EQ(m[4], c.coins_meter);
    EXPECT_EQ(m[5], c.credit_meter);
    EXPECT_EQ(m[6], c.service_meter);
    EXPECT_EQ(m[7], c.credit_meter + c.service_meter);
    tqCreditExit();
  }
}

// A JVS board's coin slot 1 as the poll sees it, one read a tick (60 a
// second): the board counts coins into its counter, answers each read with
// it (only the low byte when it counts in 8 bits) and takes each coin
// decrement the host asks for in the request after the read, as a board
// does with the coin read first in the request. Slot 2 stays at 0.
constexpr uint32_t kTickMicros = 16667;
struct CoinBoard {
  bool eight_bit = true;
  bool takes_decrements = true;
  uint16_t counter = 0;
  uint32_t inserted = 0;  // coins put in since the first read
  uint32_t micros = 0;
  uint16_t carried = 0;  // the decrement the next request carries
  std::vector<uint16_t> sent;  // every count it answered with
  CoinBoard() {
    TQ_CREDIT_CONFIG c = CabinetConfig();
    c.credit_max = 99;  // every coin a credit: the meters tell what was booked
    EXPECT_EQ(tqCreditInit(&c, nullptr, nullptr), 0);
    EXPECT_EQ(tqCreditSetCoinMap(0x20, 0), 0);
    testing::internal::CaptureStdout();
    Read();
  }
  ~CoinBoard() {
    const std::string log = testing::internal::GetCapturedStdout();
    if (testing::Test::HasFailure()) printf("%s", log.c_str());
    tqCreditExit();
  }
  // One poll: the reply's count is `shown` (an old reply) or the counter.
  void Read(int shown = -1) {
    micros += kTickMicros;
    const uint16_t count = shown >= 0 ? static_cast<uint16_t>(shown) : eight_bit ? counter & 0xFF : counter;
    sent.push_back(count);
    const uint16_t counters[2] = {count, 0};
    EXPECT_EQ(tqCreditCoinClock(1, micros), 0);
    EXPECT_EQ(tqCreditCoinUpdate(1, 2, counters, 0), 0);
    if (carried != 0) {
      const int outcome = takes_decrements ? TQ_CREDIT_DECREMENT_TAKEN : TQ_CREDIT_DECREMENT_REFUSED;
      if (takes_decrements) counter = static_cast<uint16_t>(counter > carried ? counter - carried : 0);
      EXPECT_EQ(tqCreditCoinDecreaseResult(1, 1, carried, outcome), 0);
      carried = 0;
    }
    while (const TQ_CREDIT_EVENT* e = tqCreditPopEvent()) {
      if (e->type == TQ_CREDIT_EVENT_COIN_DECREMENT && e->arg1 == 1 && e->arg2 == 1) carried = static_cast<uint16_t>(e->arg3);
    }
  }
  // n coins at `per_second`, read every tick meanwhile.
  void Coins(uint32_t n, uint32_t per_second = 5) {
    const int ticks = static_cast<int>(1000000 / kTickMicros / per_second);
    for (uint32_t i = 0; i < n; ++i) {
      Insert(1);
      for (int t = 0; t < ticks; ++t) Read();
    }
  }
  void Insert(uint32_t n) {
    counter = static_cast<uint16_t>(counter + n);
    inserted += n;
  }
  void Reads(int n) {
    for (int i = 0; i < n; ++i) Read();
  }
  // Reads missed for `seconds`; a request carrying a decrement then is lost.
  void Outage(double seconds) {
    micros += static_cast<uint32_t>(seconds * 1000000);
    if (carried != 0) {
      EXPECT_EQ(tqCreditCoinDecreaseResult(1, 1, carried, TQ_CREDIT_DECREMENT_LOST), 0);
      carried = 0;
    }
  }
  void Restart() { counter = 0; }
  uint32_t Booked() const {
    uint32_t m[16];
    EXPECT_EQ(tqCreditGetMeters(m), 0);
    EXPECT_EQ(m[1], 0u) << "slot 2 held still";
    return m[0];
  }
};

// The host takes what it booked off the board's counter, so a board that
// starts again keeping its address (nothing on the line says so) reads what
// it counted since, whatever its count was and however long the outage:
// every coin is booked once, in 8 bits and in 16.
TEST(Credit, ABoardThatStartsAgainKeepingItsAddressDuringAnOutageBooksEachCoinOnce) {
  for (bool eight_bit : {true, false}) {
    for (uint32_t before : {2u, 60u, 100u, 200u, 250u}) {
      for (double outage : {0.1, 2.0, 4.4, 10.0, 60.0}) {
        for (uint32_t after : {0u, 5u, 255u}) {
          for (bool restart : {true, false}) {
            SCOPED_TRACE(std::to_string(before) + " coins, " + std::to_string(outage) + " s outage" +
                         (restart ? " with a restart, " : ", ") + std::to_string(after) + " coins after" +
                         (eight_bit ? "" : ", 16 bits"));
            CoinBoard board;
            board.eight_bit = eight_bit;
            board.Coins(before);
            board.Outage(outage / 2);
            if (restart) board.Restart();
            board.Outage(outage / 2);
            board.Coins(after);
            board.Reads(3);
            EXPECT_EQ(board.Booked(), board.inserted);
            EXPECT_LE(board.counter, 1u) << "what is booked is taken off the board";
          }
        }
      }
    }
  }
}

// Many coins at once, a stalled poll, a decrement whose request is lost: each
// coin is booked once. A board that will not take decrements counts on; its
// 8-bit wrap is booked, and a restart of it keeping its address books at most
// the ambiguous 15 coins more or fewer than were put in.
TEST(Credit, CoinsAcrossStallsLostDecrementsAndABoardThatRefusesThem) {
  {
    SCOPED_TRACE("25 coins a second through a 0.4 s stall of the poll at every count");
    CoinBoard board;
    board.takes_decrements = false;
    for (int i = 0; i < 600; ++i) {
      board.Insert(1);
      if (i % 25 == 0) {
        board.Insert(9);  // the stall: the next read comes 0.4 s later
        board.micros += 400000;
        i += 9;
      }
      board.Reads(2);
    }
    board.Reads(3);
    EXPECT_EQ(board.Booked(), board.inserted);
  }
  {
    SCOPED_TRACE("a lost decrement, then coins");
    CoinBoard board;
    board.Coins(3);
    board.Insert(1);
    board.Reads(2);
    board.Outage(0.5);  // the request carrying the decrement of that coin is lost; the board took it
    board.Coins(2);
    board.Reads(3);
    EXPECT_LE(board.Booked(), board.inserted);
    EXPECT_GE(board.Booked() + 1, board.inserted) << "at most the lost decrement's coin is missed";
  }
  for (uint32_t before : {2u, 60u, 100u, 200u, 250u}) {
    for (double outage : {0.1, 2.0, 10.0}) {
      SCOPED_TRACE("a board that refuses decrements, restarted at " + std::to_string(before) + " after " +
                   std::to_string(outage) + " s");
      CoinBoard board;
      board.takes_decrements = false;
      board.Coins(before);
      board.Outage(outage);
      board.Restart();
      board.Coins(5);
      board.Reads(3);
      EXPECT_LE(board.Booked(), board.inserted + 15);
      EXPECT_GE(board.Booked() + 15, board.inserted);
    }
  }
  {
    SCOPED_TRACE("300 coins on a board that refuses decrements: its 8-bit wraps are booked");
    CoinBoard board;
    board.takes_decrements = false;
    board.Coins(300, 25);
    board.Reads(3);
    EXPECT_EQ(board.Booked(), 300u);
  }
}

// A reply older than the count booked, after a gap or not, once or sent
// again, books nothing: the next read is back at the count.
TEST(Credit, AnOldReplyBooksNothingAcrossAGapOrAWrap) {
  struct Case {
    const char* what;
    bool takes_decrements;
    uint32_t coins;   // before the old reply
    int from_end;     // the old reply is the count the board sent this many reads before
    int times;        // sent this many times in a row
    double gap;       // seconds without a read before it
  };
  const Case cases[] = {
      {"from before a wrap, 8 past it", false, 264, 70, 1, 0},
      {"from before a wrap, 14 past it", false, 270, 110, 1, 0},
      {"from before a wrap, 50 past it", false, 306, 400, 1, 0},
      {"from before a wrap, 14 past it, twice", false, 270, 130, 2, 0},
      {"the first reply after a 10 s silence", false, 17, 15, 1, 10},
      {"the first reply after a 10 s silence, twice", false, 17, 15, 2, 10},
      {"a board that takes decrements, after a 10 s silence", true, 40, 20, 1, 10},
      {"a board that takes decrements, from 50 coins before", true, 300, 700, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoinBoard board;
    board.takes_decrements = c.takes_decrements;
    board.Coins(c.coins, 5);
    const uint16_t old = board.sent[board.sent.size() - 1 - static_cast<size_t>(c.from_end)];
    board.Outage(c.gap);
    for (int i = 0; i < c.times; ++i) board.Read(old);
    board.Coins(3);
    board.Reads(3);
    EXPECT_EQ(board.Booked(), board.inserted) << "the old count was " << old;
  }
}

TEST(Credit, TextStatusAndPayment) {
  TQ_CREDIT_CONFIG cfg = CabinetConfig();
  cfg.coins_per_credit = 2;
  cfg.game_credits[1] = 2;  // a continue costs two
  struct Case {
    uint8_t credits, coins;
    const char* text;
    int start_status, continue_status;
  };
  const Case cases[] = {
      {0, 0, "0/2", 0, 0}, {0, 1, "1/2", 1, 1}, {1, 0, "1 ", 2, 1},
      {1, 1, "1 1/2", 2, 1}, {9, 0, "9 ", 2, 2}, {2, 1, "2 1/2", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.credits) << " credits " << int(c.coins) << " coins");
    TQ_CREDIT_RECORD recs[4] = {};
    recs[0] = {c.credits, c.coins, 2, 0, 0};
    ASSERT_EQ(tqCreditInit(&cfg, recs, nullptr), 0);
    const char* text = tqCreditGetText(0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.text);
    EXPECT_STREQ(tqCreditGetText(0), c.text) << "the text is rebuilt, not appended";
    EXPECT_EQ(tqCreditGetStatus(0, 0), c.start_status);
    EXPECT_EQ(tqCreditGetStatus(1, 0), c.start_status) << "shared pool";
    EXPECT_EQ(tqCreditGetStatus(0, 1), c.continue_status);
    EXPECT_EQ(tqCreditGetStatus(2, 0), 0) << "beyond the records";
    EXPECT_EQ(tqCreditGetStatus(0, 8), 0);
    tqCreditIsChanged(TQ_CREDIT_CHANGED_RECORDS);
    EXPECT_EQ(tqCreditPay(0, 1), c.continue_status == 2 ? 1 : 0);
    TQ_CREDIT_RECORD out[4];
    tqCreditGetRecords(out);
    EXPECT_EQ(out[0].credits, c.continue_status == 2 ? c.credits - 2 : c.credits);
    EXPECT_EQ(tqCreditIsChanged(TQ_CREDIT_CHANGED_RECORDS), c.continue_status == 2 ? 1 : 0);
    tqCreditExit();
  }
  cfg.free_play = 1;
  ASSERT_EQ(tqCreditInit(&cfg, nullptr, nullptr), 0);
  EXPECT_EQ(tqCreditGetText(0), nullptr);
  EXPECT_EQ(tqCreditGetStatus(0, 0), 2);
  EXPECT_EQ(tqCreditPay(0, 0), 1);
  tqCreditExit();
}

TEST(Credit, StartTakesOrReplacesTheConfiguration) {
  TQ_CREDIT_CONFIG bad = CabinetConfig();
  bad.bonus_every = 1;  // 0 or 2..9 only
  TQ_CREDIT_RECORD recs[4] = {{5, 0, 1, 0, 0}, {3, 0, 1, 0, 0}, {}, {}};
  uint32_t meters[16] = {7};
  EXPECT_EQ(tqCreditInit(&bad, recs, meters), -2);
  TQ_CREDIT_CONFIG got;
  ASSERT_EQ(tqCreditGetConfig(&got), 0);
  EXPECT_EQ(got.credit_max, 99);
  EXPECT_EQ(got.record_count, 2);
  EXPECT_EQ(tqCreditIsChanged(TQ_CREDIT_CHANGED_CONFIG), 1);
  EXPECT_EQ(tqCreditIsChanged(TQ_CREDIT_CHANGED_CONFIG), 0) << "read and cleared";
  EXPECT_EQ(tqCreditIsChanged(TQ_CREDIT_CHANGED_RECORDS), 1);
  EXPECT_EQ(tqCreditIsChanged(TQ_CREDIT_CHANGED_METERS), 0);
  TQ_CREDIT_RECORD out[4];
  tqCreditGetRecords(out);
  EXPECT_EQ(out[0].credits, 0) << "records cleared with a default configuration";
  tqCreditExit();

  // Valid configuration: records are clamped to it.
  TQ_CREDIT_CONFIG cfg = CabinetConfig();
  TQ_CREDIT_RECORD high[4] = {{50, 3, 1, 4, 30}, {2, 0, 1, 0, 0}, {}, {}};
  EXPECT_EQ(tqCreditInit(&cfg, high, nullptr), 0);
  tqCreditGetRecords(out);
  EXPECT_EQ(out[0].credits, 9);
  EXPECT_EQ(out[0].coins, 0);
  EXPECT_EQ(out[0].service_run, cfg.service_max);
  EXPECT_EQ(out[1].credits, 2);
  EXPECT_EQ(tqCreditIsChanged(TQ_CREDIT_CHANGED_RECORDS), 1);
  EXPECT_EQ(tqCreditIsChanged(TQ_CREDIT_CHANGED_METERS), 1) << "no meters given";

  EXPECT_EQ(tqCreditCoinUpdate(2, 2, nullptr, 0), -1) << "index beyond the coin map";
  ASSERT_EQ(tqCreditSetCoinMap(0x10, 0x11), 0);
  EXPECT_EQ(tqCreditCoinUpdate(1, 2, nullptr, 0), -1) << "counters missing";
  // Credit events ring: 15 entries, then a push fails.
  for (int i = 0; i < 15; i++) EXPECT_EQ(tqCreditSetEvent(2, i, 0, 0), 0);
  EXPECT_EQ(tqCreditSetEvent(2, 99, 0, 0), -1);
  for (int i = 0; i < 15; i++) {
    const TQ_CREDIT_EVENT* e = tqCreditPopEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->arg1, static_cast<uint32_t>(i));
  }
  EXPECT_EQ(tqCreditPopEvent(), nullptr);
  ASSERT_EQ(tqCreditClear(), 0);
  tqCreditGetRecords(out);
  EXPECT_EQ(out[0].credits, 0);
  EXPECT_EQ(out[0].coins_per_credit, cfg.coins_per_credit);
  tqCreditExit();
}

TEST(Credit, PerPlayerRecordsFollowTheCoinMap) {
  TQ_CREDIT_CONFIG cfg = CabinetConfig();
  cfg.per_player = 1;
  cfg.service_to_player = 1;
  ASSERT_EQ(tqCreditInit(&cfg, nullptr, nullptr), 0);
  // Two nodes: each node's coins go to its own record.
  ASSERT_EQ(tqCreditSetCoinMap(0x10, 0x11), 0);
  const uint16_t zero[2] = {0, 0}, one[2] = {1, 0}, two[2] = {2, 0};
  tqCreditCoinUpdate(1, 2, zero, 0);
  tqCreditCoinUpdate(2, 2, zero, 0);
  // A count is believed when the next read says the same.
  for (int t = 0; t < 2; t++) {
    tqCreditCoinUpdate(1, 2, one, 0);
    tqCreditCoinUpdate(2, 2, two, 0);
  }
  TQ_CREDIT_RECORD out[4];
  tqCreditGetRecords(out);
  EXPECT_EQ(out[0].credits, 1);
  EXPECT_EQ(out[1].credits, 2);
  uint32_t m[16];
  tqCreditGetMeters(m);
  EXPECT_EQ(m[0], 1u);
  EXPECT_EQ(m[2], 2u);
  EXPECT_EQ(tqCreditGetStatus(1, 0), 2);
  // Player 2's service button on the first node credits record 1.
  for (int t = 0; t < 7; t++) tqCreditCoinUpdate(1, 2, one, kService2);
  tqCreditGetRecords(out);
  EXPECT_EQ(out[1].credits, 2) << "map 0x10 sends every slot of node 1 to record 0";
  EXPECT_EQ(out[0].credits, 2);
  tqCreditExit();
}
