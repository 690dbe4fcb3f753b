#include "platform/sim_inputs.h"

#include <cstring>
#include <mutex>

namespace {
std::mutex g_lock;
SimInputState g_state = {{0, 0}, {0x8000, 0x8000, 0x8000, 0x8000}, {0, 0}, 0, 0, 0};
}  // namespace

void SimInputReset() {
  std::lock_guard<std::mutex> hold(g_lock);
  memset(&g_state, 0, sizeof g_state);
  for (int i = 0; i < kSimAnalogChannels; i++) g_state.analog[i] = 0x8000;
}

void SimInputSetSwitch(int player, uint16_t bits, bool on) {
  if (player < 0 || player >= kSimPlayers) return;
  std::lock_guard<std::mutex> hold(g_lock);
  if (on) g_state.switches[player] |= bits;
  else g_state.switches[player] &= static_cast<uint16_t>(~bits);
}

void SimInputSetSwitches(int player, uint16_t bits) {
  if (player < 0 || player >= kSimPlayers) return;
  std::lock_guard<std::mutex> hold(g_lock);
  g_state.switches[player] = bits;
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
  g_state.coins[slot] = static_cast<uint16_t>(g_state.coins[slot] + count);
}

void SimInputSetTest(bool on) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_state.test = on;
}

void SimInputSetService(bool on) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_state.service = on;
}

void SimInputSetJvsTest(bool on) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_state.jvs_test = on;
}

void SimInputSet(const SimInputState& state) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_state = state;
}

SimInputState SimInputGet() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_state;
}
