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
      {"counter crossing 256 asks for a decrement once", Plain, 0,
       {{0x00FE, 0, 0, 1}, {0x00FF, 0, 0, 1}, {0x0100, 0, 0, 3}, {0x0000, 0, 0, 3}}, 2, {2, 2},
       {{TQ_CREDIT_EVENT_COIN_DECREMENT, 1, 1, 0x0100}}, 2, 2, 0},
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
    for (const Step& s : c.steps) {
      for (int t = 0; t < s.ticks; t++) {
        const uint16_t counters[2] = {s.counter0, s.counter1};
        ASSERT_EQ(tqCreditCoinUpdate(1, 2, counters, s.mask), 0);
        while (int e = tqCreditPopCoinEvent()) coin_events.push_back(e);
        while (const TQ_CREDIT_EVENT* e = tqCreditPopEvent()) credit_events.push_back({e->type, e->arg1, e->arg2, e->arg3});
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

// Slot 1 counter reads of the first coin node, each held for some ticks;
// {kMissed, n}: the board missed n reads and then answered at its address.
using CounterReads = std::vector<std::pair<uint16_t, int>>;
constexpr uint16_t kMissed = 0xFFFF;

struct CounterRun {
  int credits;
  uint32_t slot1_meter, slot2_meter, total_meter;
  int decrements;  // asked of the host
  std::string out;
  // Lines of the run that start with this text.
  int Lines(const char* text) const {
    int n = 0;
    for (size_t at = 0; (at = out.find(text, at)) != std::string::npos; ++at) ++n;
    return n;
  }
};

// Feeds the reads to a cabinet's credit library (slot 2 held at 7).
CounterRun RunCounterReads(uint8_t start_credits, const CounterReads& reads) {
  CounterRun run = {};
  TQ_CREDIT_CONFIG cfg = CabinetConfig();
  TQ_CREDIT_RECORD recs[4] = {};
  for (TQ_CREDIT_RECORD& r : recs) r.coins_per_credit = cfg.coins_per_credit;
  recs[0].credits = start_credits;
  uint32_t meters[16] = {};
  EXPECT_EQ(tqCreditInit(&cfg, recs, meters), 0);
  EXPECT_EQ(tqCreditSetCoinMap(0x20, 0), 0);
  testing::internal::CaptureStdout();
  for (const auto& read : reads) {
    if (read.first == kMissed) {
      EXPECT_EQ(tqCreditCountersResumed(1, static_cast<uint32_t>(read.second)), 0);
      continue;
    }
    for (int t = 0; t < read.second; t++) {
      const uint16_t counters[2] = {read.first, 7};
      EXPECT_EQ(tqCreditCoinUpdate(1, 2, counters, 0), 0);
      while (const TQ_CREDIT_EVENT* e = tqCreditPopEvent()) run.decrements += e->type == TQ_CREDIT_EVENT_COIN_DECREMENT;
    }
  }
  run.out = testing::internal::GetCapturedStdout();
  TQ_CREDIT_RECORD rec[4];
  EXPECT_EQ(tqCreditGetRecords(rec), 0);
  uint32_t m[16];
  EXPECT_EQ(tqCreditGetMeters(m), 0);
  run.credits = rec[0].credits;
  run.slot1_meter = m[0];
  run.slot2_meter = m[1];
  run.total_meter = m[4];
  tqCreditExit();
  return run;
}

const char kRestartLine[] = "tqCreditCoinUpdate: coin counter 1 ";
const char kEightBitLine[] = "tqCreditCoinUpdate: coin node 1 counts coins in 8 bits";
const char kOldReplyLine[] = "tqCreditCoinUpdate: an old reply: coin counter 1 of coin node 1 read ";

// A JVS board that starts again (power cycle, reset, swap) counts from 0:
// only the decrement the library itself asked for may take a counter down.
TEST(Credit, ACounterGoingDownUnaskedIsTheBoardStartingAgainAndBooksNoCoins) {
  struct Case {
    const char* name;
    uint8_t start_credits;
    CounterReads reads;
    int credits;
    uint32_t coin_meter;  // slot 1 and the total
    int decrements;       // asked of the host
    int restarts;         // logged
  };
  const Case cases[] = {
      {"steady", 0, {{2, 1}, {2, 20}}, 0, 0, 0, 0},
      {"one coin", 0, {{2, 1}, {3, 1}}, 1, 1, 0, 0},
      {"the decrement asked for", 0, {{0x00FF, 1}, {0x0100, 3}, {0x0000, 3}}, 1, 1, 1, 0},
      {"a coin between the request and the board's next reply", 0,
       {{0x00FF, 1}, {0x0100, 1}, {0x0101, 1}, {0x0001, 3}, {0x0002, 1}}, 3, 3, 1, 0},
      {"a coin and the decrement between two reads", 0, {{0x00FF, 1}, {0x0100, 1}, {0x0001, 3}}, 2, 2, 1, 0},
      {"a restart to 0", 0, {{0, 1}, {2, 1}, {0, 3}, {1, 1}}, 3, 3, 0, 1},
      {"a restart to a small count", 0, {{5, 1}, {6, 1}, {2, 2}, {3, 1}}, 2, 2, 0, 1},
      {"a restart with the credits at the maximum", 9, {{4, 1}, {5, 1}, {0, 1}, {1, 1}}, 9, 2, 0, 1},
      {"a restart after the decrement was taken", 0,
       {{0x00FF, 1}, {0x0100, 2}, {0x0000, 2}, {0x0003, 1}, {0x0000, 2}}, 4, 4, 1, 1},
      {"a restart that falls further than the decrement asked", 0,
       {{0x00FF, 1}, {0x0100, 1}, {0x0102, 1}, {0x0000, 2}, {0x0001, 1}}, 4, 4, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CounterRun run = RunCounterReads(c.start_credits, c.reads);
    EXPECT_EQ(run.credits, c.credits);
    EXPECT_EQ(run.slot1_meter, c.coin_meter);
    EXPECT_EQ(run.slot2_meter, 0u) << "slot 2 held still";
    EXPECT_EQ(run.total_meter, c.coin_meter);
    EXPECT_EQ(run.decrements, c.decrements);
    EXPECT_EQ(run.Lines(kRestartLine), c.restarts) << run.out;
    EXPECT_EQ(run.Lines(kEightBitLine), 0) << run.out;
  }
}

// One coin a read from the first read's count on, as a board that counts in
// 8 bits reports it: only the low byte.
CounterReads EightBitCoins(int first, int coins) {
  CounterReads reads;
  for (int i = 0; i <= coins; ++i) reads.push_back({static_cast<uint16_t>((first + i) & 0xFF), 1});
  return reads;
}

// A board that counts coins in 8 bits goes from 255 to 0: a wrap, not a
// restart, as long as the board has never shown a count above 255.
TEST(Credit, AnEightBitCounterWrapsFromNear255ToASmallCountAndBooksTheCoinsOfTheWrap) {
  struct Case {
    const char* name;
    CounterReads reads;
    uint32_t coin_meter;  // slot 1 and the total
    int decrements;       // asked of the host: never of a board that counts in 8 bits
    int restarts;         // logged
    int eight_bit;        // logged
  };
  const Case cases[] = {
      {"300 coins, one at a time", EightBitCoins(0, 300), 300, 0, 0, 1},
      {"600 coins: two wraps, said once", EightBitCoins(0, 600), 600, 0, 0, 1},
      {"from 255 to 0", {{254, 1}, {255, 1}, {0, 1}, {1, 1}}, 3, 0, 0, 1},
      {"coins on both sides of the wrap between two reads", {{248, 1}, {7, 1}}, 15, 0, 0, 1},
      {"a restart from below the window", {{240, 1}, {2, 1}, {3, 1}}, 1, 0, 1, 0},
      {"a restart to a count at the window", {{255, 1}, {8, 2}}, 0, 0, 1, 0},
      {"a board that counted past 255 keeps the restart rule",
       {{0x00FF, 1}, {0x0100, 1}, {0x0000, 1}, {0x00FF, 1}, {0x0000, 1}, {0x0001, 1}}, 257, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CounterRun run = RunCounterReads(0, c.reads);
    EXPECT_EQ(run.slot1_meter, c.coin_meter);
    EXPECT_EQ(run.slot2_meter, 0u) << "slot 2 held still";
    EXPECT_EQ(run.total_meter, c.coin_meter);
    EXPECT_EQ(run.credits, c.coin_meter < 9 ? static_cast<int>(c.coin_meter) : 9);
    EXPECT_EQ(run.decrements, c.decrements);
    EXPECT_EQ(run.Lines(kRestartLine), c.restarts) << run.out;
    EXPECT_EQ(run.Lines(kEightBitLine), c.eight_bit) << run.out;
  }
}

// Coins are booked from the count booked so far: a reply older than that
// books nothing twice, and after reads the board missed without starting
// again (it answered at its address) the count goes on across the gap.
TEST(Credit, AnOldReplyBooksNothingTwiceAndAGapAtTheBoardsAddressKeepsItsCount) {
  struct Case {
    const char* name;
    CounterReads reads;
    uint32_t coin_meter;  // slot 1 and the total
    int restarts, eight_bit, old_replies;  // logged
  };
  const Case cases[] = {
      {"70 after 71, then 71 again", {{69, 1}, {70, 1}, {71, 1}, {70, 1}, {71, 2}, {72, 1}}, 3, 0, 0, 1},
      {"an 8-bit count from before its wrap", {{254, 1}, {255, 1}, {0, 1}, {255, 1}, {1, 1}}, 3, 0, 1, 1},
      {"10 coins wrap an 8-bit counter across 600 missed reads", {{246, 1}, {kMissed, 600}, {0, 5}, {1, 1}}, 11, 0,
       1, 0},
      {"coins across a gap without a wrap", {{10, 1}, {kMissed, 300}, {14, 3}}, 4, 0, 0, 0},
      {"an old reply after one missed read is no wrap", {{71, 1}, {kMissed, 1}, {70, 1}, {71, 2}}, 0, 0, 0, 1},
      {"a board past 255 that falls across a gap started again",
       {{0x0105, 1}, {kMissed, 60}, {0x0002, 2}, {0x0003, 1}}, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CounterRun run = RunCounterReads(0, c.reads);
    EXPECT_EQ(run.slot1_meter, c.coin_meter) << run.out;
    EXPECT_EQ(run.total_meter, c.coin_meter);
    EXPECT_EQ(run.credits, c.coin_meter < 9 ? static_cast<int>(c.coin_meter) : 9);
    EXPECT_EQ(run.Lines(kRestartLine), c.restarts) << run.out;
    EXPECT_EQ(run.Lines(kEightBitLine), c.eight_bit) << run.out;
    EXPECT_EQ(run.Lines(kOldReplyLine), c.old_replies) << run.out;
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
  tqCreditCoinUpdate(1, 2, one, 0);
  tqCreditCoinUpdate(2, 2, two, 0);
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
