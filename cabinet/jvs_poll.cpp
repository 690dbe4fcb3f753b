#include "cabinet/jvs_poll.h"

#include <sys/time.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "cabinet/servicelib/tq_backup.h"
#include "cabinet/servicelib/tq_credit.h"
#include "cabinet/servicelib/tq_dipsw.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "framework/clock.h"

namespace {
// The credit event held until the request carrying it has been sent.
TQ_CREDIT_EVENT g_event;
// Record whose request of this tick carries the held coin decrement (-1 none).
int g_event_carrier = -1;
std::atomic<uint32_t> g_give_up_micros{kJvsReplyGiveUpMicros};
constexpr uint8_t kJvsBroadcast = 0xFF;

// A line that came back may lead to another board, or to a device that is
// no board at all: until the nodes are reset, given their addresses and
// identified again, as at start-up, nothing they send counts and nothing is
// polled.
// Before the reset each node is asked for its identification at its old
// address (kReidAsk): one that does not answer lost its address, and the log
// says it started again. Its coin counts go on either way (ReidFinish); only
// a board that names itself otherwise starts afresh (ReidTake).
enum ReidStep : uint8_t { kReidOff, kReidDrain, kReidAsk, kReidReset, kReidAddress, kReidReadId, kReidNodeInfo };
const char* const kReidStepNames[] = {"",
                                      "the last poll",
                                      "the question at the old address",
                                      "the reset",
                                      "the address assignment",
                                      "the identification",
                                      "the feature check"};
enum {
  kReidResets = 2,         // as at start-up
  kReidResetTicks = 60,    // the wait after each reset: the start-up's second
  kReidRetryTicks = 60,    // after a step failed, the next attempt from the reset
  kReidDrainTicks = 600,   // the last poll's transfers are given up on after this
};
struct Reidentify {
  ReidStep step;
  bool primed;     // opens holds the count the nodes were identified on
  uint32_t opens;
  int resets;      // sent in this attempt
  int item;        // the address being assigned, or the record being identified
  bool sent;       // the item's request is out
  int wait;        // ticks before the step goes on
  // Per record: it answered at its old address. Once a board answered an
  // address of ours, an answer there proves nothing, so it is kept as asked.
  bool kept[kJvsNodeRecords];
  bool addressed;
  // A request given up on is still in a library slot: it is collected
  // before anything else goes out, so no slot stays taken for good.
  bool stale;
  uint8_t stale_node;
  struct timeval sent_at;
  JvsRequest request;  // the broadcasts
  JvsReply reply;
};
Reidentify g_reid;

// The steps of the identification wait this long for a reply at least: a
// board may take its time there, and nothing waits on them.
constexpr uint32_t kReidGiveUpMicros = 1000000;

// Per node record: the coin decrement its request in flight carries (amount
// 0 none), whose outcome goes to the credit library once the transfer ends:
// its reply read (late or not), or the transfer failed.
struct CarriedDecrement {
  uint8_t index;  // coin map index 1 or 2
  uint8_t slot;   // 1..
  uint16_t amount;
};
CarriedDecrement g_carried[kJvsNodeRecords];

// The outcome of the decrement node record i carried: taken or refused as
// its reply's report says, or lost with the transfer (reply null).
void DecrementOutcome(int i, const JvsRequest* req, const JvsReply* rep) {
  CarriedDecrement& c = g_carried[i];
  if (c.amount == 0) return;
  int outcome = TQ_CREDIT_DECREMENT_LOST;
  if (rep != nullptr) {
    int index = 0, position = 0;
    int r = tqJvsFindReport(req, rep, 0x30, &index, &position);
    if (r == 0) outcome = TQ_CREDIT_DECREMENT_TAKEN;
    else if (r == TQ_JVS_ERR_REPORT && position >= 4 && position + 1 < rep->length)
      // 2: the board does not take it (a parameter error); 3: busy, ask again.
      outcome = rep->packet[position] == 2 ? TQ_CREDIT_DECREMENT_REFUSED : TQ_CREDIT_DECREMENT_NOT_TAKEN;
  }
  tqCreditCoinDecreaseResult(c.index, c.slot, c.amount, outcome);
  c = {};
}

void Edges(SwitchState* s, uint8_t now) {
  s->previous = s->current;
  s->current = now;
  s->pressed = static_cast<uint8_t>(~s->previous & now);
  s->released = static_cast<uint8_t>(~now & s->previous);
}

void Keep(SwitchState* s) {
  s->previous = s->current;
  s->pressed = 0;
  s->released = 0;
}

uint32_t MicrosSince(const struct timeval& t) {
  struct timeval now;
  ClockNow(&now);
  long long us = (now.tv_sec - t.tv_sec) * 1000000LL + (now.tv_usec - t.tv_usec);
  return us < 0 ? 0u : us > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(us);
}

void MarkError(bool error) {
  JvsErrorHistory& h = gArcade.errors;
  if (JvsCommFailed()) return;
  h.marks[h.write_index] = error ? 1 : 0;
  h.write_index = (h.write_index + 1) % kJvsErrorRing;
  h.in_a_row = error ? h.in_a_row + 1 : 0;
}

// The coin map index of the record's node (1 or 2), 0 when it has no coins.
int CoinIndex(const JvsNodeRecord* rec) {
  const ArcadeState& a = gArcade;
  if (rec->address == 0) return 0;
  if (rec->address == a.coin_node[0]) return 1;
  if (a.coin_node[1] != 0 && rec->address == a.coin_node[1]) return 2;
  return 0;
}

void DecodeCoins(JvsNodeRecord* rec) {
  const ArcadeState& a = gArcade;
  int index = CoinIndex(rec);
  if (index == 0) return;
  struct timeval now;
  ClockNow(&now);
  tqCreditCoinClock(index, static_cast<uint32_t>(now.tv_sec * 1000000LL + now.tv_usec));
  int slots = rec->info.features.coin_slots;
  if (slots > 2) slots = 2;
  uint16_t counters[2] = {0x8000, 0x8000};
  uint32_t mask = 0;
  if (!a.io_test_flag) {
    for (int s = 0; s < slots; ++s) {
      uint8_t b[2];
      if (tqJvsGetCoin(&rec->request, &rec->reply, s + 1, b) < 0) return;
      counters[s] = static_cast<uint16_t>(b[0] << 8 | b[1]);
    }
    if (rec->player[0][0].current & 0x40) mask |= 0x10;
    if (rec->player[1][0].current & 0x40) mask |= 0x20;
  }
  tqCreditCoinUpdate(index, slots, counters, mask);
}

JvsNodeRecord* FindCoinNode(uint32_t index) {
  uint8_t address = index == 1 ? gArcade.coin_node[0] : index == 2 ? gArcade.coin_node[1] : 0;
  if (address == 0) return nullptr;
  for (JvsNodeRecord& r : gArcade.node) {
    if (r.address == address) return &r;
  }
  return nullptr;
}

void CreditEvent() {
  g_event_carrier = -1;
  if (g_event.type == 0) {
    const TQ_CREDIT_EVENT* e = tqCreditPopEvent();
    if (e) g_event = *e;
  }
  switch (g_event.type) {
    case 0:
      return;
    case TQ_CREDIT_EVENT_COIN_DECREMENT: {
      printf("Credit Event - CoinDecrement [%X][%X][%X]\n", g_event.arg1, g_event.arg2, g_event.arg3);
      JvsNodeRecord* rec = FindCoinNode(g_event.arg1);
      if (rec == nullptr) {
        printf("Err: JVS node was not found\n");
        return;  // held, retried next tick
      }
      // A node still waiting for its reply keeps the request it sent.
      if (rec->request_pending == kJvsIdle &&
          tqJvsReqCoinDecrease(&rec->request, static_cast<uint8_t>(g_event.arg2),
                               static_cast<uint16_t>(g_event.arg3)) == 0)
        g_event_carrier = static_cast<int>(rec - gArcade.node);
      // Consumed once this request has really gone out (JvsSend).
      return;
    }
    case TQ_CREDIT_EVENT_COIN_COUNTER:
      printf("Credit Event - CoinCounter [%d%d%d%d]\n", g_event.arg1 & 1, (g_event.arg1 >> 1) & 1,
             (g_event.arg1 >> 2) & 1, (g_event.arg1 >> 3) & 1);
      break;
    default:
      printf("Credit Event - Unknown [%X]\n", g_event.type);
      break;
  }
  memset(&g_event, 0, sizeof g_event);
}

void CreditBackup() {
  ArcadeState& a = gArcade;
  TQ_CREDIT_RECORD records[TQ_CREDIT_MAX_RECORDS];
  uint32_t meters[TQ_CREDIT_METERS];
  if (tqCreditGetRecords(records) == 0) memcpy(a.sys_backup + TQ_SYSDATA_BACKUP_RECORDS, records, sizeof records);
  if (tqCreditGetMeters(meters) == 0) memcpy(a.sys_backup + TQ_SYSDATA_BACKUP_METERS, meters, sizeof meters);
  int records_changed = tqCreditIsChanged(TQ_CREDIT_CHANGED_RECORDS);
  int meters_changed = tqCreditIsChanged(TQ_CREDIT_CHANGED_METERS);
  if (records_changed || meters_changed) a.credit_dirty = 1;
  if (a.credit_dirty && tqBackupRecordWriteDup(a.sys_backup, TQ_SYSDATA_BACKUP) >= 0) {
    a.credit_dirty = 0;
    printf("backup updated\n");
  }
}

bool Reidentifying() { return g_reid.step != kReidOff; }

// True once when the line has opened again since the nodes were identified.
bool LineReopened() {
  uint32_t opens = tqJvsLineOpens();
  if (!g_reid.primed) {
    g_reid.primed = true;
    g_reid.opens = opens;
    return false;
  }
  if (opens == g_reid.opens) return false;
  g_reid.opens = opens;
  return gArcade.node_count > 0;
}

void ReidStart(ReidStep step, int wait) {
  g_reid.step = step;
  g_reid.resets = 0;
  g_reid.item = 0;
  g_reid.sent = false;
  g_reid.wait = wait;
}

void ReidFail(int code) {
  if (code == TQ_JVS_PENDING) {
    g_reid.stale = true;
    g_reid.stale_node = g_reid.step == kReidReset || g_reid.step == kReidAddress ? kJvsBroadcast
                                                                               : gArcade.node[g_reid.item].address;
  }
  printf("JvsReidentify: %s failed (err=%d); again from the reset in %d ticks\n", kReidStepNames[g_reid.step], code,
         kReidRetryTicks);
  MarkError(true);
  ReidStart(kReidAsk, kReidRetryTicks);
}

int NodeCount() { return gArcade.node_count < kJvsNodeRecords ? gArcade.node_count : kJvsNodeRecords; }

uint32_t ReidGiveUp() {
  uint32_t g = g_give_up_micros.load();
  return g > kReidGiveUpMicros ? g : kReidGiveUpMicros;
}

// Identified. The host keeps each board's coin counter near 0 (it takes off
// what it booked), so a board that started again, keeping its address or
// not, reads what it counted since its start: its counts go on from what
// was booked either way, and only another board's start afresh (ReidTake).
void ReidFinish() {
  for (int i = 0; i < NodeCount(); ++i) {
    if (g_reid.kept[i] || CoinIndex(&gArcade.node[i]) == 0) continue;
    printf("JvsReidentify: node %d did not answer at its address before the reset: it started again; its coin "
           "counts go on from what was booked\n",
           gArcade.node[i].address);
  }
}

// The step's request for its item, built afresh.
JvsRequest* ReidBuild() {
  JvsNodeRecord* rec = &gArcade.node[g_reid.item];
  switch (g_reid.step) {
    case kReidReset:
      tqJvsReqInit(&g_reid.request, kJvsBroadcast);
      tqJvsReqReset(&g_reid.request);
      return &g_reid.request;
    case kReidAddress:
      tqJvsReqInit(&g_reid.request, kJvsBroadcast);
      tqJvsReqSetAddress(&g_reid.request, static_cast<uint8_t>(g_reid.item + 1));
      return &g_reid.request;
    case kReidAsk:
    case kReidReadId:
      tqJvsReqInit(&rec->request, rec->address);
      tqJvsReqReadId(&rec->request);
      return &rec->request;
    default:
      tqJvsReqInit(&rec->request, rec->address);
      tqJvsReqNodeInfo(&rec->request);
      return &rec->request;
  }
}

// Takes the identification replies into the node record, as the start-up
// does; a board that names itself otherwise is logged and its coin counters
// start again as after start-up.
int ReidTake(JvsRequest* req, JvsReply* rep) {
  JvsNodeRecord* rec = &gArcade.node[g_reid.item];
  if (g_reid.step == kReidReadId) {
    char id[sizeof rec->info.id];
    int r = tqJvsGetIdString(req, rep, id, sizeof id);
    if (r < 0) return r;
    if (strcmp(id, rec->info.id) != 0) {
      printf("JvsReidentify: node %d is another board now: '%s' (was '%s')\n", rec->address, id, rec->info.id);
      memcpy(rec->info.id, id, sizeof id);
      uint8_t index = rec->address == gArcade.coin_node[0] ? 1 : rec->address == gArcade.coin_node[1] ? 2 : 0;
      if (index) tqCreditForgetCounters(index);
    }
    return 0;
  }
  if (g_reid.step == kReidNodeInfo) {
    JvsNodeInfo info = rec->info;
    int r = tqJvsGetNodeInfo(req, rep, &info);
    if (r < 0) return r;
    rec->info = info;
  }
  return 0;
}

// The next item, or the next step when the step is done.
void ReidNext() {
  g_reid.sent = false;
  int count = NodeCount();
  switch (g_reid.step) {
    case kReidAsk:
      if (++g_reid.item < count) return;
      g_reid.step = kReidReset;
      g_reid.item = 0;
      return;
    case kReidReset:
      g_reid.wait = kReidResetTicks;
      if (++g_reid.resets >= kReidResets) g_reid.step = kReidAddress;
      return;
    case kReidAddress:
      if (++g_reid.item < count) return;
      g_reid.step = kReidReadId;
      g_reid.item = 0;
      return;
    case kReidReadId:
      g_reid.step = kReidNodeInfo;
      return;
    default:
      if (++g_reid.item < count) {
        g_reid.step = kReidReadId;
        return;
      }
      g_reid.step = kReidOff;
      ReidFinish();
      printf("JvsReidentify: %d node(s) identified again; their replies count from now on\n", count);
      return;
  }
}

// One tick of the identification; true when it ended this tick.
bool ReidentifyTick() {
  if (g_reid.step == kReidDrain) {
    // What went out before is collected and dropped, so no slot stays taken.
    bool pending = false;
    for (int i = 0; i < JvsHandledNodes(); ++i) {
      JvsNodeRecord* rec = &gArcade.node[i];
      if (rec->address == 0 || rec->request_pending == kJvsIdle) continue;
      if (tqJvsRecvAcknowledge(&rec->request, &rec->reply) == TQ_JVS_PENDING && g_reid.wait < kReidDrainTicks) {
        pending = true;
      } else {
        rec->request_pending = kJvsIdle;
        DecrementOutcome(i, nullptr, nullptr);
      }
      JvsKeepInputs(rec);
    }
    ++g_reid.wait;
    if (!pending) ReidStart(kReidAsk, 0);
    return false;
  }
  for (int i = 0; i < JvsHandledNodes(); ++i) JvsKeepInputs(&gArcade.node[i]);
  if (g_reid.stale) {
    JvsRequest any;
    tqJvsReqInit(&any, g_reid.stale_node);
    if (tqJvsRecvAcknowledge(&any, &g_reid.reply) == TQ_JVS_PENDING) return false;
    g_reid.stale = false;
  }
  if (g_reid.wait > 0) {
    --g_reid.wait;
    return false;
  }
  if (g_reid.step == kReidAsk && g_reid.item >= NodeCount()) {
    ReidNext();
    return false;
  }
  JvsRequest* req = g_reid.step == kReidReset || g_reid.step == kReidAddress ? &g_reid.request
                                                                           : &gArcade.node[g_reid.item].request;
  JvsReply* rep = req == &g_reid.request ? &g_reid.reply : &gArcade.node[g_reid.item].reply;
  if (!g_reid.sent) {
    req = ReidBuild();
    int r = tqJvsSendRequest(req);
    if (r < 0) {
      ReidFail(r);
      return false;
    }
    g_reid.sent = true;
    ClockNow(&g_reid.sent_at);
  }
  int r = tqJvsRecvAcknowledge(req, rep);
  if (g_reid.step == kReidReset || g_reid.step == kReidAsk) {
    if (r == TQ_JVS_PENDING) {
      if (MicrosSince(g_reid.sent_at) <= ReidGiveUp()) return false;
      g_reid.stale = true;
      g_reid.stale_node = g_reid.step == kReidReset ? kJvsBroadcast : gArcade.node[g_reid.item].address;
    }
    // Nobody answers a reset: any result will do. The question only tells.
    if (g_reid.step == kReidAsk && !g_reid.addressed) {
      char id[sizeof gArcade.node[0].info.id];
      g_reid.kept[g_reid.item] = r == 0 && tqJvsGetIdString(req, rep, id, sizeof id) == 0;
    }
    ReidNext();
    return false;
  }
  if (r == TQ_JVS_PENDING) {
    if (MicrosSince(g_reid.sent_at) > ReidGiveUp()) ReidFail(r);
    return false;
  }
  if (r == 0) r = ReidTake(req, rep);
  if (r < 0) {
    ReidFail(r);
    return false;
  }
  if (g_reid.step == kReidAddress) g_reid.addressed = true;
  MarkError(false);
  ReidNext();
  return g_reid.step == kReidOff;
}
}  // namespace

void JvsPollReset() {
  memset(&g_event, 0, sizeof g_event);
  g_event_carrier = -1;
  memset(&g_reid, 0, sizeof g_reid);
  memset(g_carried, 0, sizeof g_carried);
}

uint32_t JvsHeldCreditEvent() { return g_event.type; }

void JvsPollSetGiveUpMicros(uint32_t micros) { g_give_up_micros.store(micros ? micros : kJvsReplyGiveUpMicros); }

int JvsHandledNodes() {
  int n = gArcade.node_count;
  if (n < 0) n = 0;
  if (n > kJvsNodeRecords) n = kJvsNodeRecords;
  if (!gArcade.io_test_flag && n > 2) n = 2;
  return n;
}

bool JvsCommFailed() {
  const JvsErrorHistory& h = gArcade.errors;
  if (h.in_a_row > 9) return true;
  int marks = 0;
  for (uint32_t m : h.marks) marks += m == 1;
  return marks >= 60;
}

void JvsKeepInputs(JvsNodeRecord* rec) {
  Keep(&rec->system);
  for (auto& player : rec->player) {
    for (SwitchState& s : player) Keep(&s);
  }
  for (AnalogState& an : rec->analog) {
    an.previous = an.current;
    an.delta = 0;
  }
}

void JvsDecodeReply(JvsNodeRecord* rec) {
  const JvsRequest* req = &rec->request;
  const JvsReply* rep = &rec->reply;
  uint8_t b[2];
  if (tqJvsGetSwitches(req, rep, 0xFF, b, 1) == 0) Edges(&rec->system, b[0]);
  else Keep(&rec->system);
  for (int p = 0; p < 2; ++p) {
    if (tqJvsGetSwitches(req, rep, static_cast<uint8_t>(p), b, 2) == 0) {
      Edges(&rec->player[p][0], b[0]);
      Edges(&rec->player[p][1], b[1]);
    } else {
      Keep(&rec->player[p][0]);
      Keep(&rec->player[p][1]);
    }
  }
  for (int c = 0; c < kJvsAnalogChannels; ++c) {
    AnalogState& an = rec->analog[c];
    an.previous = an.current;
    if (tqJvsGetAnalog(req, rep, c, b) == 0) {
      an.current = static_cast<uint16_t>(b[0] << 8 | b[1]);
      an.delta = static_cast<uint16_t>(an.current - an.previous);
    } else {
      an.delta = 0;
    }
  }
  DecodeCoins(rec);
  DecrementOutcome(static_cast<int>(rec - gArcade.node), req, rep);
}

void JvsReceive() {
  int n = JvsHandledNodes();
  for (int i = 0; i < n; ++i) {
    JvsNodeRecord* rec = &gArcade.node[i];
    if (rec->address == 0 || rec->request_pending == kJvsIdle) continue;
    bool abandoned = rec->request_pending == kJvsAbandoned;
    int r;
    for (;;) {
      r = tqJvsRecvAcknowledge(&rec->request, &rec->reply);
      if (r != TQ_JVS_PENDING || abandoned || MicrosSince(rec->sent) > kJvsReplyWaitMicros) break;
    }
    if (r == 0) {
      rec->request_pending = kJvsIdle;
      // Sent before the line opened again: the reply may come from another
      // device. The next tick identifies the nodes again.
      if (tqJvsLineOpens() != g_reid.opens) {
        DecrementOutcome(i, nullptr, nullptr);
        JvsKeepInputs(rec);
        continue;
      }
      if (abandoned) {
        // The late reply of a failed transfer is dropped, but it tells
        // whether the board took the decrement it carried.
        DecrementOutcome(i, &rec->request, &rec->reply);
        JvsKeepInputs(rec);
        continue;
      }
      MarkError(false);
      JvsDecodeReply(rec);
    } else if (r != TQ_JVS_PENDING) {
      printf("JvsReceive: err=%d\n", r);
      rec->request_pending = kJvsIdle;
      if (!abandoned) MarkError(true);
      DecrementOutcome(i, nullptr, nullptr);
      JvsKeepInputs(rec);
    } else if (abandoned || MicrosSince(rec->sent) > g_give_up_micros.load()) {
      // A reply that does not come is a failed transfer, every tick it stays away.
      printf("JvsReceive: no reply (node%d)\n", rec->address);
      rec->request_pending = kJvsAbandoned;
      MarkError(true);
      JvsKeepInputs(rec);
    } else {
      printf("JvsReceive: time out (%d.%06d)\n", static_cast<int>(rec->sent.tv_sec),
             static_cast<int>(rec->sent.tv_usec));
      JvsKeepInputs(rec);
    }
  }
}

void JvsSend() {
  if (Reidentifying()) return;  // the identification sends its own
  int n = JvsHandledNodes();
  for (int i = 0; i < n; ++i) {
    JvsNodeRecord* rec = &gArcade.node[i];
    if (rec->address == 0) continue;
    if (rec->request_pending != kJvsIdle) {
      printf("JvsSend: already requested.(node%d skipped)\n", rec->address);
      continue;
    }
    int r = tqJvsSendRequest(&rec->request);
    if (r < 0) {
      printf("JvsSend: err=%d\n", r);
      continue;
    }
    rec->request_pending = kJvsPending;
    ClockNow(&rec->sent);
    if (g_event_carrier == i) {
      g_carried[i] = {static_cast<uint8_t>(g_event.arg1), static_cast<uint8_t>(g_event.arg2),
                      static_cast<uint16_t>(g_event.arg3)};
      memset(&g_event, 0, sizeof g_event);
      g_event_carrier = -1;
    }
  }
}

void IoPollTick() {
  ArcadeState& a = gArcade;
  uint8_t cabinet = 0;
  if (tqDipswRead(&cabinet) == 0) Edges(&a.cabinet, cabinet);
  else Keep(&a.cabinet);
  if (LineReopened()) {
    printf("JvsReidentify: the JVS line opened again; its %d node(s) are reset and identified before they count\n",
           NodeCount());
    ReidStart(kReidDrain, 0);
    memset(g_reid.kept, 0, sizeof g_reid.kept);
    g_reid.addressed = false;
  }
  if (Reidentifying()) {
    if (!ReidentifyTick()) {
      CreditBackup();
      return;
    }
    // Identified: this tick's requests go out as usual.
  } else {
    JvsReceive();
  }
  int n = JvsHandledNodes();
  // A node still waiting for a reply keeps the request it sent: the reply is
  // read against it, and JvsSend skips the node.
  for (int i = 0; i < n; ++i) {
    JvsNodeRecord* rec = &a.node[i];
    if (rec->address == 0 || rec->request_pending != kJvsIdle) continue;
    tqJvsReqInit(&rec->request, rec->address);
    tqJvsReqInputs(&rec->request, &rec->info.features);
  }
  CreditEvent();
  CreditBackup();
  for (int i = 0; i < n; ++i) {
    JvsNodeRecord* rec = &a.node[i];
    if (rec->address == 0 || rec->request_pending != kJvsIdle) continue;
    tqJvsReqGeneralOutput(&rec->request, 1, &rec->output);
  }
}
