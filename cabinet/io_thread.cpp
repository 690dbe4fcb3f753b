// Stand-in I/O thread until the JVS and credit libraries land: it polls the
// simulated cabinet every 16667 microseconds under the I/O lock, turns every
// coin into a completed credit, latches the start buttons and ends the
// program on a newly pressed TEST.
#include "cabinet/io_thread.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "cabinet/credit.h"
#include "framework/clock.h"
#include "framework/game_work.h"
#include "platform/sim_cabinet.h"
#include "sound/sound_manager.h"

uint8_t IoErrorCode;

namespace {
pthread_mutex_t g_io_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_t g_thread;
bool g_thread_started;

int32_t g_node_count;
SimJvsNode g_record;
uint8_t g_record_system_prev;
SwitchState g_cabinet;
uint16_t g_coins_seen[2];
uint32_t g_coin_event_word;
uint32_t g_screens_latch;
uint8_t g_start_latch[2];
uint8_t g_start_frame[2];
uint8_t g_lamp_request;
uint8_t g_output;
uint32_t g_test_flag;
InputSnapshot g_snapshot;

void Edge(SwitchState& s) {
  s.pressed = static_cast<uint8_t>(~s.previous & s.current);
  s.released = static_cast<uint8_t>(~s.current & s.previous);
}

void Tick() {
  // Coin events: every coin completes a credit.
  g_coin_event_word = 0;
  for (int slot = 0; slot < 2; ++slot) {
    if (g_record.coin[slot] == g_coins_seen[slot]) continue;
    g_coins_seen[slot] = g_record.coin[slot];
    if (g_test_flag) continue;
    g_coin_event_word = 2;
    SoundPlay(1280, 1.0f);
    SoundPlay(1025, 1.0f);
    g_screens_latch = 2;
  }
  for (int p = 0; p < 2; ++p) {
    if (g_record.player[p][0] & 0x80) g_start_latch[p] = 1;
  }
  g_record_system_prev = g_record.system;
  uint8_t cabinet = 0;
  SimCabinetPoll(&g_record, &cabinet);
  g_cabinet.previous = g_cabinet.current;
  g_cabinet.current = cabinet;
  Edge(g_cabinet);
  uint8_t system_pressed = static_cast<uint8_t>(~g_record_system_prev & g_record.system);
  if (((g_cabinet.pressed & 1) || (system_pressed & 0x80)) && !InTestMenu()) QuitRequest();
}

void* IoThread(void*) {
  while (!QuitRequested()) {
    uint32_t t0 = GetTimeMicros();
    pthread_mutex_lock(&g_io_lock);
    Tick();
    pthread_mutex_unlock(&g_io_lock);
    if (QuitRequested()) break;
    uint32_t elapsed = TimeDiffMicros(GetTimeMicros(), t0);
    if (elapsed <= 16666) usleep(16667 - elapsed);
  }
  return nullptr;
}
}  // namespace

int ArcadeInit() {
  int count = SimCabinetNodeCount();
  g_node_count = count < 0 ? 0 : count;
  if (count < 0) {
    printf("ArcadeInit: Fatal error.\n");
    return -1;
  }
  printf("(I)ArcadeInit: %d JVS node(s) found.\n", g_node_count);
  memset(&g_record, 0, sizeof g_record);
  return 0;
}

int ArcadeExit() { return 0; }

int IoThreadStart() {
  int result = ArcadeInit();
  g_test_flag = gGameWork.test_mode ? 1 : 0;
  if (result < 0) return result;
  uint8_t cabinet = 0;
  SimCabinetPoll(&g_record, &cabinet);
  g_coins_seen[0] = g_record.coin[0];
  g_coins_seen[1] = g_record.coin[1];
  g_cabinet.current = cabinet;
  if (pthread_create(&g_thread, nullptr, IoThread, nullptr) == 0) g_thread_started = true;
  return result;
}

void IoThreadStop() {
  if (g_thread_started) {
    pthread_join(g_thread, nullptr);
    g_thread_started = false;
  }
  ArcadeExit();
}

void IoLock() { pthread_mutex_lock(&g_io_lock); }
void IoUnlock() { pthread_mutex_unlock(&g_io_lock); }

void IoSnapshotInputs() {
  IoLock();
  int nodes = g_node_count < kSnapshotNodes ? g_node_count : kSnapshotNodes;
  g_snapshot.cabinet.previous = g_snapshot.cabinet.current;
  g_snapshot.cabinet.current = g_cabinet.current;
  for (int n = 0; n < nodes; ++n) {
    InputNode& node = g_snapshot.node[n];
    // The simulated cabinet has one node: node 0 is the record.
    node.system.previous = node.system.current;
    node.system.current = g_record.system;
    for (int p = 0; p < 2; ++p) {
      for (int b = 0; b < 2; ++b) {
        node.player[p][b].previous = node.player[p][b].current;
        node.player[p][b].current = g_record.player[p][b];
      }
    }
    for (int a = 0; a < 8; ++a) {
      node.analog[a].previous = node.analog[a].current;
      node.analog[a].current = g_record.analog[a];
    }
  }
  g_output = g_lamp_request;
  g_lamp_request = g_test_flag ? 0 : static_cast<uint8_t>(g_lamp_request & ~0x90);
  IoUnlock();
}

void IoUpdateInputEdges() {
  IoLock();
  for (int p = 0; p < 2; ++p) {
    g_start_frame[p] = g_start_latch[p];
    g_start_latch[p] = 0;
  }
  Edge(g_snapshot.cabinet);
  for (InputNode& node : g_snapshot.node) {
    Edge(node.system);
    for (auto& player : node.player) {
      for (SwitchState& s : player) Edge(s);
    }
    for (AnalogState& a : node.analog) a.delta = static_cast<uint16_t>(a.current - a.previous);
  }
  IoUnlock();
}

uint8_t StartButtonLatched(int player) { return g_start_frame[player ? 1 : 0]; }

int GetBoardHealth() {
  int forced = SimCabinetForcedBoardHealth();
  if (forced >= 0) return forced;
  IoLock();
  int count = g_node_count;
  IoUnlock();
  if (count <= 0) return 11;
  for (int n = 0; n < count; ++n) {
    SimJvsFeatures f = SimCabinetFeatures(n);
    if (f.players < 2 || f.switch_bytes < 2 || f.analog_channels < 2) return 12;
  }
  return 0;
}

int32_t GetJvsNodeCount() {
  IoLock();
  int32_t count = g_node_count;
  IoUnlock();
  return count;
}

void SetIoTestMode(uint32_t flag) {
  IoLock();
  g_test_flag = flag;
  IoUnlock();
}

const InputSnapshot* GetInputSnapshot() { return &g_snapshot; }

void SetLampRequest(uint8_t value) {
  IoLock();
  g_lamp_request = value;
  IoUnlock();
}

uint32_t TakeCoinEvent() {
  IoLock();
  uint32_t event = g_screens_latch;
  g_screens_latch = 0;
  IoUnlock();
  return event;
}

void ClearCoinEvent() {
  IoLock();
  g_screens_latch = 0;
  IoUnlock();
}

// Free play until the credit library lands.
int UseCreditStart() { return 1; }
