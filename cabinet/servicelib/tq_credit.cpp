#include "cabinet/servicelib/tq_credit.h"

#include <semaphore.h>

#include <cstdio>
#include <cstring>

namespace {
int LibDebugLevel = 0;
enum { kRing = 16, kIndexes = 3, kSlots = 4, kPulsePeriod = 13, kServiceHold = 7, kTextSize = 32 };
// The top two bits of a JVS coin counter: the coin mechanism's status.
constexpr uint16_t kCoinStatusBits = 0xC000;
// The last count of a counter not read yet: its first read counts nothing.
constexpr uint16_t kCoinUnread = 0x8000;
// The most coins one slot can count in a second: a coin switch must be seen
// closed and then open for 20 ms each before the board counts it (its
// debounce), so no slot counts more than 25 coins a second. No move books
// more than that for the time since the last read believed (kCoinsSpare
// covers the coin under way at each end of the interval).
constexpr uint32_t kCoinsPerSecond = 25;
constexpr uint32_t kCoinsSpare = 2;
// Where the line cannot tell a board that started again keeping its address
// from one that went on counting, the coins booked on the guess are at most
// this many: the 8-bit wrap of a board that will not take decrements.
constexpr uint32_t kCoinsAmbiguousMax = 15;
// A count below the one booked is a board that started again, and one
// further up than coins could have come is another count, not coins, only
// once it has stood this many reads in a row (half a second): an old reply
// sent again does not stand that long.
constexpr uint8_t kCoinBaseReads = 30;

const TQ_CREDIT_CONFIG kDefaultConfig = {99, 9, 2, 0, 1, 1, 1, 0, {1, 1}, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1}, {}};

struct CoinState {
  // The count booked so far, as the board holds it: the next coins are
  // booked from it. The host takes it off the board's counter (a coin
  // decrement), so it stays near 0: a board that starts again, with its
  // address or without, then reads only the coins it counted since.
  uint16_t booked[kSlots];
  // A read not believed yet (kCoinUnread while none): the next read believes
  // it or shows it was an old reply.
  uint16_t held[kSlots];
  // The coin decrement asked of the host and not yet answered (0 none), and
  // one whose request was lost: the board may or may not have taken it.
  uint16_t asked[kSlots];
  uint16_t unsure[kSlots];
  uint8_t steady[kSlots];  // reads in a row of a count below the booked one, or too far up
  // The board's time (microseconds, tqCreditCoinClock) of the next read and
  // of the last read believed.
  uint32_t now_micros;
  uint32_t believed_micros[kSlots];
  uint8_t timed[kSlots];  // believed_micros holds a read's time
  uint8_t wide;         // a count above 255 was seen: the board counts in 16 bits
  uint8_t refuses;      // the board refused a coin decrement: its count grows
  uint8_t pulse_timer;
  uint8_t pulses[kSlots];
  uint32_t prev_mask;
  uint8_t hold[kSlots];
};

struct CreditState {
  uint32_t initialised;
  sem_t sem;
  TQ_CREDIT_CONFIG config;
  TQ_CREDIT_RECORD records[TQ_CREDIT_MAX_RECORDS];
  uint32_t meters[TQ_CREDIT_METERS];
  uint8_t coin_map[kIndexes];
  int map_max;
  CoinState coin[kIndexes];
  uint8_t coin_ring[kRing];
  int coin_read, coin_write;
  TQ_CREDIT_EVENT event_ring[kRing];
  int event_read, event_write;
  uint32_t changed[3];
  char text[kTextSize];
  TQ_CREDIT_EVENT popped;
};
CreditState g_cr;

struct Hold {
  Hold() { sem_wait(&g_cr.sem); }
  ~Hold() { sem_post(&g_cr.sem); }
};

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

int PushCoinEvent(uint8_t e) {
  int next = (g_cr.coin_write + 1) % kRing;
  if (next == g_cr.coin_read) return -1;
  g_cr.coin_ring[g_cr.coin_write] = e;
  g_cr.coin_write = next;
  return 0;
}

int PushEvent(uint32_t type, uint32_t a1, uint32_t a2, uint32_t a3) {
  if (LibDebugLevel > 0)
    fprintf(stderr, "%s:%s: %d - 0x%X 0x%X 0x%X\n", "tq_credit.c", "tqCreditSetEvent", type, a1, a2, a3);
  int next = (g_cr.event_write + 1) % kRing;
  if (next == g_cr.event_read) return -1;
  g_cr.event_ring[g_cr.event_write] = {type, a1, a2, a3};
  g_cr.event_write = next;
  return 0;
}

int RecordCount() { return g_cr.config.record_count; }

TQ_CREDIT_RECORD* RecordOf(int player) {
  if (player < 0 || player >= RecordCount()) return nullptr;
  return &g_cr.records[g_cr.config.per_player ? player : 0];
}

// Clamps the records to the configuration; true when anything changed.
bool tqCreditSyncRecords() {
  const TQ_CREDIT_CONFIG& c = g_cr.config;
  TQ_CREDIT_RECORD before[TQ_CREDIT_MAX_RECORDS];
  memcpy(before, g_cr.records, sizeof before);
  for (int i = 0; i < RecordCount(); i++) {
    TQ_CREDIT_RECORD& r = g_cr.records[i];
    r.coins_per_credit = c.coins_per_credit;
    if (r.credits >= c.credit_max) {
      r.credits = c.credit_max;
      r.coins = 0;
    }
    if (r.coins >= c.coins_per_credit) r.coins = 0;
    if (c.bonus_every == 0 || r.bonus_coins >= c.bonus_every) r.bonus_coins = 0;
    if (r.service_run > c.service_max) r.service_run = c.service_max;
  }
  return memcmp(before, g_cr.records, sizeof before) != 0;
}

void ClearRecords() {
  memset(g_cr.records, 0, sizeof g_cr.records);
  for (TQ_CREDIT_RECORD& r : g_cr.records) r.coins_per_credit = g_cr.config.coins_per_credit;
}

void MarkIfChanged(const TQ_CREDIT_RECORD* before) {
  if (memcmp(before, g_cr.records, sizeof g_cr.records) != 0) g_cr.changed[TQ_CREDIT_CHANGED_RECORDS] = 1;
}

int tqCreditAddCoins(int record, int n) {
  const TQ_CREDIT_CONFIG& c = g_cr.config;
  if (LibDebugLevel > 0) fprintf(stderr, "Inserted %d coin(s).\n", n);
  if (c.free_play) return 0;
  TQ_CREDIT_RECORD before[TQ_CREDIT_MAX_RECORDS];
  memcpy(before, g_cr.records, sizeof before);
  TQ_CREDIT_RECORD& r = g_cr.records[record];
  int bonus = 0;
  if (c.bonus_every) {
    int count = r.bonus_coins + n;
    bonus = count / c.bonus_every;
    r.bonus_coins = static_cast<uint8_t>(count % c.bonus_every);
    if (bonus > 0 && LibDebugLevel > 0) fprintf(stderr, "Bonus %d coin(s).\n", bonus);
  }
  int old_credits = r.credits;
  int total = r.coins + n + bonus;
  int credits = old_credits + total / c.coins_per_credit;
  int coins = total % c.coins_per_credit;
  if (credits >= c.credit_max) {
    credits = c.credit_max;
    coins = 0;
  }
  r.credits = static_cast<uint8_t>(credits);
  r.coins = static_cast<uint8_t>(coins);
  if (c.per_player && !c.service_to_player) g_cr.records[0].service_run = 0;
  else r.service_run = 0;
  MarkIfChanged(before);
  int gained = credits - old_credits;
  if (old_credits < c.credit_max) {
    if (gained > 0) PushCoinEvent(TQ_CREDIT_COIN_EVENT_CREDIT);
    else if (n > 0) PushCoinEvent(TQ_CREDIT_COIN_EVENT_COIN);
  }
  return gained;
}

int GiveCredits(TQ_CREDIT_RECORD* r, int n) {
  int max = g_cr.config.credit_max;
  int credits = r->credits + n;
  if (credits >= max) {
    credits = max;
    r->coins = 0;
  }
  int given = credits - r->credits;
  r->credits = static_cast<uint8_t>(credits);
  return given;
}

int tqCreditService(int record, int n) {
  const TQ_CREDIT_CONFIG& c = g_cr.config;
  if (LibDebugLevel > 0) fprintf(stderr, "Service %d credit(s).\n", n);
  if (c.free_play) return 0;
  TQ_CREDIT_RECORD before[TQ_CREDIT_MAX_RECORDS];
  memcpy(before, g_cr.records, sizeof before);
  int given = 0;
  if (c.per_player && !c.service_to_player) {
    if (g_cr.records[0].service_run < c.service_max) {
      for (int i = 0; i < RecordCount(); i++)
        if (g_cr.records[i].credits < c.credit_max) given += GiveCredits(&g_cr.records[i], n);
      if (given > 0) g_cr.records[0].service_run++;
    }
  } else {
    TQ_CREDIT_RECORD& r = g_cr.records[record];
    if (r.service_run < c.service_max && r.credits < c.credit_max) {
      r.service_run++;
      given = GiveCredits(&r, n);
    }
  }
  MarkIfChanged(before);
  if (given > 0) PushCoinEvent(TQ_CREDIT_COIN_EVENT_CREDIT);
  return given;
}

int tqCreditMapPlayer(int index, int slot) {
  if (!g_cr.config.per_player) return 0;
  uint8_t e = g_cr.coin_map[index];
  int record = 0;
  if ((e & 0xF0) == 0x10) record = e & 0x0F;
  else if ((e & 0xF0) == 0x20) record = (e & 0x0F) + slot;
  return record < RecordCount() ? record : 0;
}

int tqCreditCoinValue(int slot) {
  return g_cr.config.per_player ? g_cr.config.coin_value[0] : g_cr.config.coin_value[slot % 2];
}

int tqCreditAddMeters(int slot, int coins, int credits) {
  if (slot < 0 || slot > 3) return -1;
  g_cr.meters[slot] += static_cast<uint32_t>(coins);
  g_cr.meters[4] += static_cast<uint32_t>(coins);
  g_cr.meters[5] += static_cast<uint32_t>(credits);
  g_cr.meters[7] += static_cast<uint32_t>(credits);
  g_cr.changed[TQ_CREDIT_CHANGED_METERS] = 1;
  return 0;
}

void tqCreditAddServiceMeter(int n) {
  g_cr.meters[6] += static_cast<uint32_t>(n);
  g_cr.meters[7] += static_cast<uint32_t>(n);
  g_cr.changed[TQ_CREDIT_CHANGED_METERS] = 1;
}

// Coins that could have come since the last read believed: the rate for the
// time between the two reads, and the spare.
uint32_t CoinsThatCouldHaveCome(const CoinState& s, int k) {
  if (!s.timed[k]) return kCoinsSpare;
  uint64_t micros = static_cast<uint32_t>(s.now_micros - s.believed_micros[k]);
  uint64_t coins = micros * kCoinsPerSecond / 1000000 + kCoinsSpare;
  return coins > 0xFFFF ? 0xFFFFu : static_cast<uint32_t>(coins);
}

// The coins from `from` to `now`, and whether that is a move forward a
// counter can make: up, or (a board that counts in 8 bits and does not take
// decrements) across its wrap by no more than could have come and the
// ambiguous bound.
bool Forward(const CoinState& s, uint16_t from, uint16_t now, uint32_t could, uint32_t* coins) {
  if (now >= from) {
    *coins = now - from;
    return true;
  }
  uint32_t across = now + 256u - from;
  if (s.wide || !s.refuses || from > 0xFF || across > could || across > kCoinsAmbiguousMax) return false;
  *coins = across;
  return true;
}

void Book(int index, int k, uint32_t coins) {
  if (coins == 0) return;
  int credits = tqCreditAddCoins(tqCreditMapPlayer(index, k), tqCreditCoinValue(k) * static_cast<int>(coins));
  tqCreditAddMeters(index == 1 ? k : k + 2, static_cast<int>(coins), credits);
}

void Believe(CoinState& s, int k) {
  s.believed_micros[k] = s.now_micros;
  s.timed[k] = 1;
}

// What was booked is asked off the board's counter, one decrement at a time.
void AskDecrement(int index, int k) {
  CoinState& s = g_cr.coin[index];
  uint16_t booked = s.booked[k];
  if (s.refuses || s.asked[k] || s.unsure[k] || booked == 0 || (booked & kCoinStatusBits)) return;
  if (PushEvent(TQ_CREDIT_EVENT_COIN_DECREMENT, static_cast<uint32_t>(index), static_cast<uint32_t>(k + 1), booked) == 0)
    s.asked[k] = booked;
}

// One JVS coin counter read: the coins since the count booked go to the
// slot's record and meters, and the host is asked to take them off the
// board's counter, so a board that starts again reads only what it counted
// since. A count that moved is believed on the next read, so a reply older
// than the count booked stands alone and books nothing: the next read is
// back. A count only goes down by a decrement the board took; a count that
// stays below the one booked is a board that started again keeping its
// address, and what it counted since its start (from 0) is booked. No move
// books more coins than could have come since the last read believed.
void CountJvsCoins(int index, int k, uint16_t now) {
  CoinState& s = g_cr.coin[index];
  const uint16_t booked = s.booked[k];
  if (now > 0xFF && !(now & kCoinStatusBits)) s.wide = 1;
  if ((now | booked) & kCoinStatusBits) {  // not a count (or the first): only remembered
    s.booked[k] = now;
    s.held[k] = kCoinUnread;
    s.unsure[k] = 0;
    Believe(s, k);
    AskDecrement(index, k);
    return;
  }
  uint16_t from = booked;
  if (s.unsure[k]) {
    // The board took the lost decrement when the count is below the booked
    // one; otherwise it did not, and what came meanwhile is booked from the
    // higher count (at most the decrement's coins are missed, never one
    // booked that did not come).
    if (now < booked) from = static_cast<uint16_t>(booked - s.unsure[k]);
    s.unsure[k] = 0;
    s.booked[k] = from;
    s.held[k] = kCoinUnread;  // read before the board may have taken it
  }
  const uint16_t held = s.held[k];
  s.held[k] = kCoinUnread;
  if (held == kCoinUnread) {
    if (now != from) s.held[k] = now;
    else Believe(s, k);
    return;
  }
  const uint32_t could = CoinsThatCouldHaveCome(s, k);
  uint32_t rise = 0, since = 0, back = 0;
  const bool held_rose = Forward(s, from, held, could, &rise);
  const bool goes_on = Forward(s, held, now, could, &since) && since <= could;
  if (!goes_on || (!held_rose && Forward(s, from, now, could, &back) && back <= could)) {
    printf("tqCreditCoinUpdate: an old reply: coin counter %d of coin node %d read %u after %u and is back at %u; "
           "nothing booked twice\n",
           k + 1, index, static_cast<unsigned>(held), static_cast<unsigned>(from), static_cast<unsigned>(now));
    s.steady[k] = 0;
    if (now != from) s.held[k] = now;
    return;
  }
  uint32_t coins = 0;
  if (!held_rose) {
    // Below the count booked for kCoinBaseReads reads: the board started
    // again keeping its address, and counts from 0.
    if (++s.steady[k] < kCoinBaseReads) {
      s.held[k] = now;
      return;
    }
    coins = held <= could ? held : 0;
    printf("tqCreditCoinUpdate: coin counter %d of coin node %d went back from %u to %u unasked: the board "
           "started again keeping its address (no sign of it on the line); %u coin(s) it counted since booked\n",
           k + 1, index, static_cast<unsigned>(from), static_cast<unsigned>(held), static_cast<unsigned>(coins));
  } else if (rise <= could) {
    coins = rise;
    if (held < from)
      printf("tqCreditCoinUpdate: coin node %d counts coins in 8 bits: counter %d went from %u to %u, booked as %u "
             "coin(s) (nothing on the line tells it from a restart that kept the address)\n",
             index, k + 1, static_cast<unsigned>(from), static_cast<unsigned>(held), static_cast<unsigned>(rise));
  } else {
    if (++s.steady[k] < kCoinBaseReads) {
      s.held[k] = now;
      return;
    }
    printf("tqCreditCoinUpdate: coin counter %d of coin node %d went from %u to %u, more than the %u coin(s) that "
           "could have come: taken as its new base, nothing booked\n",
           k + 1, index, static_cast<unsigned>(from), static_cast<unsigned>(held), static_cast<unsigned>(could));
  }
  s.steady[k] = 0;
  s.booked[k] = held;
  Believe(s, k);
  Book(index, k, coins);
  AskDecrement(index, k);
  if (now != held) s.held[k] = now;
}
}  // namespace

bool tqCreditConfigValid(const TQ_CREDIT_CONFIG* c) {
  if (!c) return false;
  if (!InRange(c->credit_max, 9, 99) || !InRange(c->service_max, 1, 99) || !InRange(c->record_count, 1, 4))
    return false;
  if (c->per_player > 1 || c->service_to_player > 1 || c->unused6 > 1 || c->free_play > 1) return false;
  if (!InRange(c->coin_value[0], 1, 9) || !InRange(c->coin_value[1], 1, 9)) return false;
  if (c->bonus_every != 0 && !InRange(c->bonus_every, 2, 9)) return false;
  if (!InRange(c->coins_per_credit, 1, 9)) return false;
  for (uint8_t g : c->game_credits)
    if (!InRange(g, 1, 9)) return false;
  return true;
}

int tqCreditInit(const TQ_CREDIT_CONFIG* config, const TQ_CREDIT_RECORD* records, const uint32_t* meters) {
  if (g_cr.initialised) sem_destroy(&g_cr.sem);
  memset(&g_cr, 0, sizeof g_cr);
  sem_init(&g_cr.sem, 0, 1);
  memset(g_cr.coin_map, 0x20, sizeof g_cr.coin_map);
  for (CoinState& s : g_cr.coin) {
    for (int k = 0; k < kSlots; k++) {
      s.booked[k] = kCoinUnread;
      s.held[k] = kCoinUnread;
    }
    s.pulse_timer = kPulsePeriod;
  }
  int result = 0;
  bool valid = tqCreditConfigValid(config);
  if (valid) {
    g_cr.config = *config;
  } else {
    g_cr.config = kDefaultConfig;
    g_cr.changed[TQ_CREDIT_CHANGED_CONFIG] = 1;
    result = -2;
  }
  if (records) memcpy(g_cr.records, records, RecordCount() * sizeof(TQ_CREDIT_RECORD));
  if (valid) {
    if (tqCreditSyncRecords()) g_cr.changed[TQ_CREDIT_CHANGED_RECORDS] = 1;
  } else {
    ClearRecords();
    g_cr.changed[TQ_CREDIT_CHANGED_RECORDS] = 1;
  }
  if (meters) memcpy(g_cr.meters, meters, sizeof g_cr.meters);
  else g_cr.changed[TQ_CREDIT_CHANGED_METERS] = 1;
  g_cr.initialised = 1;
  return result;
}

int tqCreditExit() {
  if (g_cr.initialised) sem_destroy(&g_cr.sem);
  memset(&g_cr, 0, sizeof g_cr);
  return 0;
}

int tqCreditSetCoinMap(uint8_t a, uint8_t b) {
  if (!g_cr.initialised) return -1;
  Hold hold;
  g_cr.coin_map[0] = 0x20;
  g_cr.map_max = 0;
  if (a) {
    g_cr.coin_map[1] = a;
    g_cr.map_max = 1;
    if (b) {
      g_cr.coin_map[2] = b;
      g_cr.map_max = 2;
    }
  }
  return 0;
}

int tqCreditCoinUpdate(int index, int slots, const uint16_t* counters, uint32_t mask) {
  if (!g_cr.initialised || index < 0 || index > g_cr.map_max) return -1;
  if ((index == 1 || index == 2) && !counters) return -1;
  Hold hold;
  if (g_cr.coin_map[index] == 0) return 0;
  CoinState& s = g_cr.coin[index];
  if (index > 0) {
    if (slots > kSlots) slots = kSlots;
    for (int k = 0; k < slots; k++) CountJvsCoins(index, k, counters[k]);
  } else {
    uint32_t pressed = mask & ~s.prev_mask;
    for (int k = 0; k < kSlots; k++) {
      if (!(pressed & (1u << k))) continue;
      int credits = tqCreditAddCoins(tqCreditMapPlayer(0, k), tqCreditCoinValue(k));
      tqCreditAddMeters(k, 1, credits);
      if (s.pulses[k] < 0xFF) s.pulses[k]++;
    }
    if (s.pulse_timer == 0) {
      uint32_t pulse = 0;
      for (int k = 0; k < kSlots; k++) {
        if (s.pulses[k]) {
          s.pulses[k]--;
          pulse |= 1u << k;
        }
      }
      if (pulse) PushEvent(TQ_CREDIT_EVENT_COIN_COUNTER, pulse, 0, 0);
      s.pulse_timer = kPulsePeriod;
    } else {
      s.pulse_timer--;
    }
  }
  for (int k = 0; k < kSlots; k++) {
    if (mask & (1u << (4 + k))) {
      if (s.hold[k] < 0xFF) s.hold[k]++;
      if (s.hold[k] == kServiceHold) {
        int given = tqCreditService(tqCreditMapPlayer(index, k), 1);
        if (given > 0) tqCreditAddServiceMeter(given);
      }
    } else {
      s.hold[k] = 0;
    }
  }
  s.prev_mask = mask;
  return 0;
}

int tqCreditForgetCounters(int index) {
  if (!g_cr.initialised || index < 1 || index >= kIndexes) return -1;
  Hold hold;
  CoinState& s = g_cr.coin[index];
  for (int k = 0; k < kSlots; k++) {
    s.booked[k] = kCoinUnread;
    s.held[k] = kCoinUnread;
    s.asked[k] = 0;
    s.unsure[k] = 0;
    s.timed[k] = 0;
    s.steady[k] = 0;
  }
  s.wide = 0;
  s.refuses = 0;
  return 0;
}

int tqCreditCoinClock(int index, uint32_t micros) {
  if (!g_cr.initialised || index < 1 || index >= kIndexes) return -1;
  Hold hold;
  g_cr.coin[index].now_micros = micros;
  return 0;
}

int tqCreditCoinDecreaseResult(int index, int slot, uint16_t amount, int outcome) {
  if (!g_cr.initialised || index < 1 || index >= kIndexes || slot < 1 || slot > kSlots) return -1;
  Hold hold;
  CoinState& s = g_cr.coin[index];
  int k = slot - 1;
  // A decrement asked before the counter was taken afresh is no longer ours.
  if (amount == 0 || s.asked[k] != amount) return 0;
  s.asked[k] = 0;
  switch (outcome) {
    case TQ_CREDIT_DECREMENT_TAKEN:
      // The reply's count was read before the board took it: a count held
      // from it is taken down too.
      s.booked[k] = static_cast<uint16_t>(s.booked[k] > amount ? s.booked[k] - amount : 0);
      if (s.held[k] != kCoinUnread) s.held[k] = static_cast<uint16_t>(s.held[k] > amount ? s.held[k] - amount : 0);
      break;
    case TQ_CREDIT_DECREMENT_REFUSED:
      if (!s.refuses)
        printf("tqCreditCoinUpdate: coin node %d refuses coin decrements: its counts are booked as they grow\n",
               index);
      s.refuses = 1;
      break;
    case TQ_CREDIT_DECREMENT_NOT_TAKEN:
      break;
    default:
      s.unsure[k] = amount;
      break;
  }
  return 0;
}

int tqCreditCoinDecrementsUnderWay(int index) {
  if (!g_cr.initialised || index < 1 || index >= kIndexes) return 0;
  Hold hold;
  int n = 0;
  for (int k = 0; k < kSlots; k++) n += g_cr.coin[index].asked[k] != 0 || g_cr.coin[index].unsure[k] != 0;
  return n;
}

int tqCreditGetStatus(int player, int kind) {
  if (!g_cr.initialised || kind < 0 || kind > 7) return 0;
  Hold hold;
  TQ_CREDIT_RECORD* r = RecordOf(player);
  if (!r) return 0;
  if (g_cr.config.free_play || r->credits >= g_cr.config.game_credits[kind]) return 2;
  return r->credits || r->coins ? 1 : 0;
}

int tqCreditPay(int player, int kind) {
  if (!g_cr.initialised || kind < 0 || kind > 7) return 0;
  Hold hold;
  TQ_CREDIT_RECORD* r = RecordOf(player);
  if (!r) return 0;
  if (g_cr.config.free_play) return 1;
  uint8_t need = g_cr.config.game_credits[kind];
  if (r->credits < need) return 0;
  r->credits = static_cast<uint8_t>(r->credits - need);
  r->bonus_coins = 0;
  g_cr.changed[TQ_CREDIT_CHANGED_RECORDS] = 1;
  return 1;
}

const char* tqCreditGetText(int player) {
  if (!g_cr.initialised) return nullptr;
  Hold hold;
  TQ_CREDIT_RECORD* r = RecordOf(player);
  if (!r || g_cr.config.free_play) return nullptr;
  // Built piece by piece at an offset, each write bounded by what is left.
  size_t at = 0;
  g_cr.text[0] = '\0';
  if (r->coins_per_credit < 2 || r->credits != 0) {
    int n = snprintf(g_cr.text, sizeof g_cr.text, "%d ", r->credits);
    if (n > 0) at = static_cast<size_t>(n) < sizeof g_cr.text ? static_cast<size_t>(n) : sizeof g_cr.text - 1;
  }
  if (r->coins_per_credit >= 2 && (r->credits == 0 || r->coins != 0))
    snprintf(g_cr.text + at, sizeof g_cr.text - at, "%d/%d", r->coins, r->coins_per_credit);
  return g_cr.text;
}

int tqCreditGetConfig(TQ_CREDIT_CONFIG* out) {
  if (!out || !g_cr.initialised) return -1;
  Hold hold;
  *out = g_cr.config;
  return 0;
}

int tqCreditGetRecords(TQ_CREDIT_RECORD* out) {
  if (!out || !g_cr.initialised) return -1;
  Hold hold;
  memcpy(out, g_cr.records, sizeof g_cr.records);
  return 0;
}

int tqCreditGetMeters(uint32_t* out) {
  if (!out || !g_cr.initialised) return -1;
  Hold hold;
  memcpy(out, g_cr.meters, sizeof g_cr.meters);
  return 0;
}

int tqCreditIsChanged(int which) {
  if (!g_cr.initialised || which < 0 || which > 2) return 0;
  Hold hold;
  int r = static_cast<int>(g_cr.changed[which]);
  g_cr.changed[which] = 0;
  return r;
}

int tqCreditPopCoinEvent() {
  if (!g_cr.initialised) return 0;
  Hold hold;
  if (g_cr.coin_read == g_cr.coin_write) return 0;
  int e = g_cr.coin_ring[g_cr.coin_read];
  g_cr.coin_read = (g_cr.coin_read + 1) % kRing;
  return e;
}

const TQ_CREDIT_EVENT* tqCreditPopEvent() {
  if (!g_cr.initialised) return nullptr;
  Hold hold;
  if (g_cr.event_read == g_cr.event_write) return nullptr;
  g_cr.popped = g_cr.event_ring[g_cr.event_read];
  g_cr.event_read = (g_cr.event_read + 1) % kRing;
  return &g_cr.popped;
}

int tqCreditClear() {
  if (!g_cr.initialised) return -1;
  Hold hold;
  ClearRecords();
  memset(g_cr.meters, 0, sizeof g_cr.meters);
  g_cr.changed[TQ_CREDIT_CHANGED_RECORDS] = 1;
  g_cr.changed[TQ_CREDIT_CHANGED_METERS] = 1;
  return 0;
}

int tqCreditSetEvent(uint32_t type, uint32_t arg1, uint32_t arg2, uint32_t arg3) {
  if (!g_cr.initialised) return -1;
  Hold hold;
  return PushEvent(type, arg1, arg2, arg3);
}
