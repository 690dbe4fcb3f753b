// The I/O thread: every 16667 microseconds, under the I/O lock, the coin
// acceptor, coin events with their cues, the start latches, the JVS poll and
// the TEST button.
#include "cabinet/io_thread.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "cabinet/backup.h"
#include "cabinet/jvs_poll.h"
#include "cabinet/servicelib/tq_credit.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "framework/clock.h"
#include "framework/game_work.h"
#include "sound/sound_manager.h"

uint8_t IoErrorCode;
uint8_t LampRequest;
uint32_t CoinEventWord;
uint32_t CoinLatchScreens;
uint32_t CoinLatchHud;

namespace {
pthread_mutex_t g_io_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_t g_thread;
// Read by the stop-signal watcher too (IoThreadJoinAndFlush).
std::atomic<bool> g_thread_started{false};

// Settling (IoThreadSettle): guarded by the I/O lock. A change of the
// simulated inputs shows in the frame's snapshot after the tick that sends
// the poll reading it and the tick that takes its reply; a coin is popped as
// an event one tick later still. Five ticks completed after the call cover
// these, a tick under way when it came and one to spare.
constexpr uint64_t kSettleTicks = 5;
constexpr int kSettleGuardSeconds = 5;  // a stuck thread, not a slow one
pthread_cond_t g_tick_done;
pthread_cond_t g_wake;
uint64_t g_ticks;         // ticks completed
uint64_t g_settle_until;  // the thread skips its sleep below this count
int g_forced_health = -1;

uint8_t g_start_latch[2];
uint8_t g_start_frame[2];
// TEST and SERVICE presses not yet taken, and those the current frame took.
enum : uint8_t { kLatchTest = 1, kLatchService = 2 };
uint8_t g_button_latch;
uint8_t g_button_frame;
InputSnapshot g_snapshot;

void Edge(SwitchState& s) {
  s.pressed = static_cast<uint8_t>(~s.previous & s.current);
  s.released = static_cast<uint8_t>(~s.current & s.previous);
}

void CoinAcceptor() {
  ArcadeState& a = gArcade;
  if (a.io_test_flag) return;
  const uint8_t* config = ArcadeCreditConfig();
  bool free_play = config[7] == 1;
  uint8_t credits = a.sys_backup[TQ_SYSDATA_BACKUP_RECORDS];  // player 1's record
  if (!free_play && credits < config[0]) {
    a.node[0].output |= 0x20;
  } else {
    a.node[0].output &= static_cast<uint8_t>(~0x20);
  }
}

void CoinEvent() {
  CoinEventWord = 0;
  switch (tqCreditPopCoinEvent()) {
    case TQ_CREDIT_COIN_EVENT_COIN:
      CoinEventWord = 1;
      SoundPlay(1280, 1.0f);
      CoinLatchScreens = 1;
      CoinLatchHud = 1;
      break;
    case TQ_CREDIT_COIN_EVENT_CREDIT:
      CoinEventWord = 2;
      SoundPlay(1280, 1.0f);
      SoundPlay(1025, 1.0f);
      CoinLatchScreens = 2;
      CoinLatchHud = 2;
      break;
    default:
      break;
  }
}

// The edges of this tick's poll, kept until the frame takes them.
void LatchButtons() {
  const ArcadeState& a = gArcade;
  if (a.cabinet.pressed & kCabinetTest) g_button_latch |= kLatchTest;
  if (a.cabinet.pressed & kCabinetService) g_button_latch |= kLatchService;
  int nodes = JvsHandledNodes();
  if (nodes > 2) nodes = 2;
  for (int n = 0; n < nodes; ++n) {
    if (a.node[n].system.pressed & kJvsSystemTest) g_button_latch |= kLatchTest;
    if (a.node[n].player[0][0].pressed & kJvsSwitchService) g_button_latch |= kLatchService;
  }
}

// Added to what this frame took already: with two game updates in a frame,
// a press the first one took still shows after the second.
void TakeButtonLatchesLocked() {
  g_button_frame |= g_button_latch;
  g_button_latch = 0;
}

void TickLocked() {
  ArcadeState& a = gArcade;
  CoinAcceptor();
  CoinEvent();
  for (int p = 0; p < 2; ++p) {
    if (a.node[0].player[p][0].current & kJvsSwitchStart) g_start_latch[p] = 1;
  }
  IoPollTick();
  JvsSend();
  LatchButtons();
  bool test = (a.cabinet.pressed & kCabinetTest) || (a.node[0].system.pressed & kJvsSystemTest);
  if (test && !InTestMenu()) QuitRequest();
}

timespec MonotonicAfter(uint32_t micros) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  uint64_t ns = static_cast<uint64_t>(t.tv_nsec) + static_cast<uint64_t>(micros) * 1000u;
  t.tv_sec += static_cast<time_t>(ns / 1000000000u);
  t.tv_nsec = static_cast<long>(ns % 1000000000u);
  return t;
}

void* IoThread(void*) {
  while (!QuitRequested()) {
    uint32_t t0 = GetTimeMicros();
    IoThreadTick();
    if (QuitRequested()) break;
    uint32_t sleep = IoTickSleep(TimeDiffMicros(GetTimeMicros(), t0));
    if (sleep == 0) continue;
    // The sleep ends early while a frame waits for the inputs to settle.
    timespec until = MonotonicAfter(sleep);
    IoLock();
    while (g_ticks >= g_settle_until && !QuitRequested() &&
           pthread_cond_timedwait(&g_wake, &g_io_lock, &until) != ETIMEDOUT) {
    }
    IoUnlock();
  }
  return nullptr;
}

// After the thread has stopped: collect what is outstanding and send the
// output bytes once more, so the lamps end as the frame last asked.
void FlushOutputs() {
  IoLock();
  int n = JvsHandledNodes();
  for (int i = 0; i < n; ++i) {
    JvsNodeRecord* rec = &gArcade.node[i];
    if (rec->address == 0) continue;
    JvsRequest req;
    tqJvsReqInit(&req, rec->address);
    if (rec->request_pending != kJvsIdle) {
      uint32_t t0 = GetTimeMicros();
      while (tqJvsRecvAcknowledge(&rec->request, &rec->reply) == TQ_JVS_PENDING &&
             TimeDiffMicros(GetTimeMicros(), t0) < kJvsReplyWaitMicros) {
      }
      continue;  // its slot may still be taken: leave the node alone
    }
    if (tqJvsReqGeneralOutput(&req, 1, &rec->output) < 0 || tqJvsSendRequest(&req) < 0) continue;
    JvsReply reply;
    uint32_t t0 = GetTimeMicros();
    while (tqJvsRecvAcknowledge(&req, &reply) == TQ_JVS_PENDING &&
           TimeDiffMicros(GetTimeMicros(), t0) < kJvsReplyWaitMicros) {
    }
  }
  IoUnlock();
}
}  // namespace

uint32_t IoTickSleep(uint32_t elapsed) { return elapsed > 16666 ? 0 : 16667 - elapsed; }

void IoThreadTick() {
  IoLock();
  TickLocked();
  g_ticks += 1;
  pthread_cond_broadcast(&g_tick_done);
  IoUnlock();
}

void IoThreadSettle() {
  if (!g_thread_started) return;
  IoLock();
  g_settle_until = g_ticks + kSettleTicks;
  pthread_cond_broadcast(&g_wake);
  timespec guard = MonotonicAfter(0);
  guard.tv_sec += kSettleGuardSeconds;
  while (g_ticks < g_settle_until && !QuitRequested()) {
    if (pthread_cond_timedwait(&g_tick_done, &g_io_lock, &guard) == ETIMEDOUT) {
      printf("IoThreadSettle: no I/O tick for %d s, going on\n", kSettleGuardSeconds);
      break;
    }
  }
  IoUnlock();
}

int IoThreadStart() {
  int result = ArcadeInit();
  gArcade.io_test_flag = gGameWork.test_mode ? 1 : 0;
  if (result < 0) return result;
  // The game's records decide whether the SRAM keeps this run to its file;
  // the thread books coins into it, so it starts only once that is decided.
  BackupSetup();
  memset(&g_snapshot, 0, sizeof g_snapshot);
  g_start_latch[0] = g_start_latch[1] = 0;
  g_start_frame[0] = g_start_frame[1] = 0;
  g_button_latch = g_button_frame = 0;
  static bool conds_made = false;
  if (!conds_made) {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&g_tick_done, &attr);
    pthread_cond_init(&g_wake, &attr);
    pthread_condattr_destroy(&attr);
    conds_made = true;
  }
  g_settle_until = 0;
  if (pthread_create(&g_thread, nullptr, IoThread, nullptr) == 0) g_thread_started = true;
  return result;
}

void IoThreadJoinAndFlush() {
  if (g_thread_started.exchange(false)) pthread_join(g_thread, nullptr);
  if (ArcadeStarted()) FlushOutputs();
}

void IoThreadStop() {
  IoThreadJoinAndFlush();
  if (!ArcadeStarted()) return;
  IoLock();
  ArcadeExit();
  IoUnlock();
}

void IoLock() { pthread_mutex_lock(&g_io_lock); }
void IoUnlock() { pthread_mutex_unlock(&g_io_lock); }

void IoSnapshotInputs() {
  IoLock();
  ArcadeState& a = gArcade;
  int nodes = JvsHandledNodes();
  g_snapshot.cabinet.previous = g_snapshot.cabinet.current;
  g_snapshot.cabinet.current = a.cabinet.current;
  for (int n = 0; n < nodes; ++n) {
    InputNode& node = g_snapshot.node[n];
    const JvsNodeRecord& rec = a.node[n];
    node.system.previous = node.system.current;
    node.system.current = rec.system.current;
    for (int p = 0; p < 2; ++p) {
      for (int b = 0; b < 2; ++b) {
        node.player[p][b].previous = node.player[p][b].current;
        node.player[p][b].current = rec.player[p][b].current;
      }
    }
    for (int c = 0; c < kJvsAnalogChannels; ++c) {
      node.analog[c].previous = node.analog[c].current;
      node.analog[c].current = rec.analog[c].current;
    }
  }
  g_button_frame = 0;  // a new frame: the presses it takes are yet to come
  a.node[0].output = LampRequest;
  LampRequest = a.io_test_flag ? 0 : static_cast<uint8_t>(LampRequest & ~0x90);
  IoUnlock();
}

void IoUpdateInputEdges() {
  IoLock();
  for (int p = 0; p < 2; ++p) {
    g_start_frame[p] = g_start_latch[p];
    g_start_latch[p] = 0;
  }
  TakeButtonLatchesLocked();
  Edge(g_snapshot.cabinet);
  for (InputNode& node : g_snapshot.node) {
    Edge(node.system);
    for (auto& player : node.player) {
      for (SwitchState& s : player) Edge(s);
    }
    for (AnalogState& an : node.analog) an.delta = static_cast<uint16_t>(an.current - an.previous);
  }
  IoUnlock();
}

uint8_t StartButtonLatched(int player) { return g_start_frame[player ? 1 : 0]; }

void IoTakeButtonLatches() {
  IoLock();
  TakeButtonLatchesLocked();
  IoUnlock();
}

// Frame copies: written and read by the main thread only.
uint8_t TestButtonLatched() { return (g_button_frame & kLatchTest) ? 1 : 0; }
uint8_t ServiceButtonLatched() { return (g_button_frame & kLatchService) ? 1 : 0; }

void IoForceBoardHealth(int value) {
  IoLock();
  g_forced_health = value;
  IoUnlock();
}

int GetBoardHealth() {
  IoLock();
  int health = 0;
  const ArcadeState& a = gArcade;
  if (g_forced_health >= 0) {
    health = g_forced_health;
  } else if (JvsCommFailed() || a.node_count <= 0) {
    health = 11;
  } else {
    int count = a.node_count > kJvsNodeRecords ? kJvsNodeRecords : a.node_count;
    for (int n = 0; n < count; ++n) {
      const JvsFeatures& f = a.node[n].info.features;
      if (f.switch_players < 2 || f.switch_count < 2 || f.analog_channels < 2) health = 12;
    }
  }
  IoUnlock();
  return health;
}

int32_t GetJvsNodeCount() {
  IoLock();
  int32_t count = gArcade.node_count;
  IoUnlock();
  return count;
}

void SetIoTestMode(uint32_t flag) {
  IoLock();
  gArcade.io_test_flag = flag;
  IoUnlock();
}

const InputSnapshot* GetInputSnapshot() { return &g_snapshot; }

void SetLampRequest(uint8_t value) {
  IoLock();
  LampRequest = value;
  IoUnlock();
}
