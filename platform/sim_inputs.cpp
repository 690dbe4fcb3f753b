/*
 * Holds the cabinet's input state between those who set it and the simulated devices that read it.
 * Button setters build a changed copy and pass it to SetButtons, which also records new presses in
 * a second, unread set. SimInputRead merges that set into what a device sees and clears it, so a
 * short tap is not lost between two polls. Guns and coins need no such record and go straight into
 * the state. One mutex covers both sets.
 */
#include "platform/sim_inputs.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>

namespace {
// Buttons pressed since their reader last looked.
struct Unread {
  // A set bit is a press waiting for its reader; the JVS reader clears switches and jvs_test, the
  // GPIO reader test and service.
  uint16_t switches[kSimPlayers];
  uint8_t jvs_test;
  uint8_t test;
  uint8_t service;
};

std::mutex g_lock;
// The same idle state that SimInputReset sets, so the inputs can be used before any reset.
SimInputState g_state = {{0, 0}, {0x8000, 0x8000, 0x8000, 0x8000}, {0, 0}, 0, 0, 0};
Unread g_unread;

// Every button that goes down is a press its reader has still to see.
void SetButtons(const SimInputState& next) {
  for (int p = 0; p < kSimPlayers; p++)
    g_unread.switches[p] |= static_cast<uint16_t>(next.switches[p] & ~g_state.switches[p]);
  if (next.jvs_test && !g_state.jvs_test) g_unread.jvs_test = 1;
  if (next.test && !g_state.test) g_unread.test = 1;
  if (next.service && !g_state.service) g_unread.service = 1;
  g_state = next;
}
}  // namespace

void SimInputReset() {
  std::lock_guard<std::mutex> hold(g_lock);
  memset(&g_state, 0, sizeof g_state);
  memset(&g_unread, 0, sizeof g_unread);
  for (int i = 0; i < kSimAnalogChannels; i++) g_state.analog[i] = 0x8000;
}

void SimInputSetSwitch(int player, uint16_t bits, bool on) {
  if (player < 0 || player >= kSimPlayers) return;
  std::lock_guard<std::mutex> hold(g_lock);
  SimInputState next = g_state;
  if (on) next.switches[player] |= bits;
  else next.switches[player] &= static_cast<uint16_t>(~bits);
  SetButtons(next);
}

void SimInputSetSwitches(int player, uint16_t bits) {
  if (player < 0 || player >= kSimPlayers) return;
  std::lock_guard<std::mutex> hold(g_lock);
  SimInputState next = g_state;
  next.switches[player] = bits;
  SetButtons(next);
}

void SimInputSetGun(int player, uint16_t x, uint16_t y) {
  if (player < 0 || player >= kSimPlayers) return;
  std::lock_guard<std::mutex> hold(g_lock);
  g_state.analog[player * 2] = x;
  g_state.analog[player * 2 + 1] = y;
}

void SimInputSetAnalog(int channel, uint16_t value) {
  if (channel < 0 || channel >= kSimAnalogChannels) return;
  std::lock_guard<std::mutex> hold(g_lock);
  g_state.analog[channel] = value;
}

void SimInputInsertCoin(int slot, int count) {
  if (slot < 0 || slot >= kSimCoinSlots || count <= 0) return;
  std::lock_guard<std::mutex> hold(g_lock);
  // The total wraps at 16 bits; the JVS board works with the difference between two looks, so the
  // wrap does no harm there.
  g_state.coins[slot] = static_cast<uint16_t>(g_state.coins[slot] + count);
}

void SimInputSetTest(bool on) {
  std::lock_guard<std::mutex> hold(g_lock);
  SimInputState next = g_state;
  next.test = on;
  SetButtons(next);
}

void SimInputSetService(bool on) {
  std::lock_guard<std::mutex> hold(g_lock);
  SimInputState next = g_state;
  next.service = on;
  SetButtons(next);
}

void SimInputSetJvsTest(bool on) {
  std::lock_guard<std::mutex> hold(g_lock);
  SimInputState next = g_state;
  next.jvs_test = on;
  SetButtons(next);
}

// Goes through SetButtons too, so buttons that are newly down in the given state count as presses.
void SimInputSet(const SimInputState& state) {
  std::lock_guard<std::mutex> hold(g_lock);
  SetButtons(state);
}

SimInputState SimInputGet() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_state;
}

SimInputState SimInputRead(SimInputReader reader) {
  std::lock_guard<std::mutex> hold(g_lock);
  // A trigger tapped and released before the read is 0 in the state but 0x0200 in the unread set:
  // this read returns it pressed, the next one released. Several taps between two reads merge into
  // one press.
  SimInputState in = g_state;
  if (reader == kSimReadGpio) {
    in.test |= g_unread.test;
    in.service |= g_unread.service;
    g_unread.test = g_unread.service = 0;
  } else {
    for (int p = 0; p < kSimPlayers; p++) {
      in.switches[p] |= g_unread.switches[p];
      g_unread.switches[p] = 0;
    }
    in.jvs_test |= g_unread.jvs_test;
    g_unread.jvs_test = 0;
  }
  return in;
}

bool SimInputWaitRead(SimInputReader reader, int timeout_ms) {
  // A steady clock keeps the timeout right when the system time is changed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(g_lock);
      bool unread = reader == kSimReadGpio ? (g_unread.test | g_unread.service) != 0
                                           : (g_unread.switches[0] | g_unread.switches[1] | g_unread.jvs_test) != 0;
      // Tested before the deadline, so even a timeout of 0 succeeds when nothing is waiting.
      if (!unread) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // The lock is already released here; the reader needs it to take the presses.
    usleep(500);
  }
}
