// Credit library: coins into credits, per-player credit records, coin
// meters, the coin and credit event rings and the credit text. One state
// block behind one semaphore.
#pragma once
#include <cstdint>

struct TQ_CREDIT_CONFIG {
  uint8_t credit_max;         // 0: 9..99
  uint8_t service_max;        // 1: service credits in a row, 1..99
  uint8_t record_count;       // 2: 1..4
  uint8_t per_player;         // 3: 1 credits per player, 0 one shared pool
  uint8_t service_to_player;  // 4: per-player service goes to the button's record (1) or every record (0)
  uint8_t unused5;            // 5
  uint8_t unused6;            // 6: 0..1
  uint8_t free_play;          // 7
  uint8_t coin_value[2];      // 8, 9: coins counted per coin of slot 0 / 1
  uint8_t bonus_every;        // 10: one bonus coin every N coins, 0 none
  uint8_t coins_per_credit;   // 11
  uint8_t game_credits[8];    // 12-19: credits per game kind (0 start, 1 continue)
  uint8_t reserved[12];       // 20-31
};
static_assert(sizeof(TQ_CREDIT_CONFIG) == 32, "credit configuration layout");

struct TQ_CREDIT_RECORD {
  uint8_t credits;
  uint8_t coins;             // towards the next credit
  uint8_t coins_per_credit;  // copy of configuration byte 11
  uint8_t bonus_coins;
  uint8_t service_run;       // service credits in a row
};
static_assert(sizeof(TQ_CREDIT_RECORD) == 5, "credit record layout");

struct TQ_CREDIT_EVENT {
  uint32_t type;  // 1 coin decrement {map index, slot 1.., amount}, 2 coin counter {pulse mask}
  uint32_t arg1;
  uint32_t arg2;
  uint32_t arg3;
};

enum {
  TQ_CREDIT_MAX_RECORDS = 4,
  TQ_CREDIT_METERS = 16,
  TQ_CREDIT_COIN_EVENT_COIN = 1,    // a coin went in
  TQ_CREDIT_COIN_EVENT_CREDIT = 2,  // a credit was completed
  TQ_CREDIT_EVENT_COIN_DECREMENT = 1,
  TQ_CREDIT_EVENT_COIN_COUNTER = 2,
  TQ_CREDIT_CHANGED_CONFIG = 0,
  TQ_CREDIT_CHANGED_RECORDS = 1,
  TQ_CREDIT_CHANGED_METERS = 2,
};

// 0, or -2 when the built-in default configuration was taken.
int tqCreditInit(const TQ_CREDIT_CONFIG* config, const TQ_CREDIT_RECORD* records, const uint32_t* meters);
int tqCreditExit();
bool tqCreditConfigValid(const TQ_CREDIT_CONFIG* config);
int tqCreditSetCoinMap(uint8_t a, uint8_t b);
// index 0 coin switches, 1 and 2 the JVS coin counters of the first and
// second coin node; mask bits 0-3 coin switches, 4-7 service buttons.
int tqCreditCoinUpdate(int index, int slots, const uint16_t* counters, uint32_t mask);
// The JVS coin counters of map index 1 or 2 come from another board from
// now on: the next read is their base and counts nothing, as after
// start-up, and whether that board counts in 8 bits is learnt again.
int tqCreditForgetCounters(int index);
// The time (microseconds, any base, wrapping) of the next counter read of
// map index 1 or 2: a count is believed at once only as far as coins could
// have come since the last read believed, however many reads were missed.
int tqCreditCoinClock(int index, uint32_t micros);
// What came of a coin decrement event (slot 1.., the amount asked): the
// board took it (its reply's report said so), did not take it this time
// (busy: it is asked again), refused it (a parameter error: its counts are
// then booked as they grow, and it is asked no more), or the request was
// lost and nothing tells whether it reached the board.
enum {
  TQ_CREDIT_DECREMENT_TAKEN,
  TQ_CREDIT_DECREMENT_NOT_TAKEN,
  TQ_CREDIT_DECREMENT_REFUSED,
  TQ_CREDIT_DECREMENT_LOST,
};
int tqCreditCoinDecreaseResult(int index, int slot, uint16_t amount, int outcome);
// Slots of map index 1 or 2 with a decrement asked and not yet answered, or
// lost and not yet settled by a read (tests wait for none before a fault).
int tqCreditCoinDecrementsUnderWay(int index);
// 0 nothing, 1 some but not enough, 2 enough for the game kind.
int tqCreditGetStatus(int player, int kind);
int tqCreditPay(int player, int kind);
// Null in free play.
const char* tqCreditGetText(int player);
int tqCreditGetConfig(TQ_CREDIT_CONFIG* out);
int tqCreditGetRecords(TQ_CREDIT_RECORD* out);  // all four records
int tqCreditGetMeters(uint32_t* out);           // sixteen meters
int tqCreditIsChanged(int which);
int tqCreditPopCoinEvent();
const TQ_CREDIT_EVENT* tqCreditPopEvent();
int tqCreditClear();
int tqCreditSetEvent(uint32_t type, uint32_t arg1, uint32_t arg2, uint32_t arg3);
