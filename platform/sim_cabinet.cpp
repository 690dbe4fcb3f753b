/*
 * Turns key, mouse and aim input into the switch bytes, coin counts and gun positions that a poll
 * reads. Input calls only change shared state under a mutex; SimCabinetPoll copies that state out
 * and clears the latches, so a press shorter than the time between polls is still seen once.
 * SetLocked and Reads expect the mutex to be held, while MouseAt takes it itself.
 */
#include "platform/sim_cabinet.h"

#include <GL/freeglut.h>
#include <pthread.h>

#include <cstring>

#include "framework/bitset.h"
#include "framework/game_work.h"

namespace {
pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
bool g_held[kSimSwitchCount];
// Set by a press and kept until the next poll, even when the switch is let go before it.
bool g_latched[kSimSwitchCount];
uint16_t g_coins[2];
uint16_t g_analog[8] = {0x7F00, 0x7F00, 0x7F00, 0x7F00, 0, 0, 0, 0};
bool g_off_screen[2] = {true, true};
int g_forced_health = -1;
bool g_link_failed = false;

// The inverse of the factory gun adjustment: screen pixels to the raw
// 0..255 scale (left 12, centre 127, right 242; top 17, centre 127, bottom 238).
uint16_t RawX(int x) {
  // x = 32 gives 12, 320 gives 127 and 608 gives 242; the edge x = 0 gives 0.
  int raw = x >= 320 ? 127 + (x - 320) * (242 - 127) / 288 : 127 - (320 - x) * (127 - 12) / 288;
  // SimCabinetAim does not limit its pixels: x = 700 gives 278, cut to 255. The shift then fills
  // the high byte, so 127 becomes 0x7F00.
  if (raw < 0) raw = 0;
  if (raw > 255) raw = 255;
  return static_cast<uint16_t>(raw << 8);
}
uint16_t RawY(int y) {
  // The halves differ slightly, 110 raw steps above the centre and 111 below: y = 32 gives 17, 448
  // gives 238.
  int raw = y >= 240 ? 127 + (y - 240) * (238 - 127) / 208 : 127 - (240 - y) * (127 - 17) / 208;
  if (raw < 0) raw = 0;
  if (raw > 255) raw = 255;
  return static_cast<uint16_t>(raw << 8);
}

// Only the change from up to down counts, so a key that repeats while held adds one coin, not
// many.
void SetLocked(SimSwitch which, bool down) {
  if (down && !g_held[which]) {
    g_latched[which] = true;
    if (which == kSimCoin1) ++g_coins[0];
    if (which == kSimCoin2) ++g_coins[1];
  }
  g_held[which] = down;
}

bool Reads(SimSwitch which) { return g_held[which] || g_latched[which]; }

// The window x of the game monitor's left edge.
int GameMonitorLeft() { return BitSetTest(gGameWork.SettingsBits, kSettingScreensSwapped) ? 0 : 640; }

// Takes window coordinates: with the left edge at 640, x = 960 is pixel 320, the centre. Off the
// monitor only the flag changes and the last position stays.
void MouseAt(int x, int y) {
  int left = GameMonitorLeft();
  bool on = x >= left && x < left + 640 && y >= 0 && y < 480;
  pthread_mutex_lock(&g_lock);
  g_off_screen[0] = !on;
  if (on) {
    g_analog[0] = RawX(x - left);
    g_analog[1] = RawY(y);
  }
  pthread_mutex_unlock(&g_lock);
}
}  // namespace

int SimCabinetNodeCount() {
  pthread_mutex_lock(&g_lock);
  int count = g_link_failed ? -1 : 1;
  pthread_mutex_unlock(&g_lock);
  return count;
}

void SimCabinetFailLink(bool fail) {
  pthread_mutex_lock(&g_lock);
  g_link_failed = fail;
  pthread_mutex_unlock(&g_lock);
}

SimJvsFeatures SimCabinetFeatures(int) { return SimJvsFeatures{2, 2, 2, 4}; }

void SimCabinetPoll(SimJvsNode* node, uint8_t* cabinet_switches) {
  pthread_mutex_lock(&g_lock);
  memset(node, 0, sizeof *node);
  const SimSwitch start[2] = {kSimStart1, kSimStart2};
  const SimSwitch trigger[2] = {kSimTrigger1, kSimTrigger2};
  const SimSwitch pump[2] = {kSimPump1, kSimPump2};
  for (int p = 0; p < 2; ++p) {
    uint8_t b0 = 0;
    if (Reads(start[p])) b0 |= 0x80;
    if (Reads(trigger[p])) b0 |= 0x02;
    if (g_off_screen[p]) b0 |= 0x01;
    node->player[p][0] = b0;
    node->player[p][1] = Reads(pump[p]) ? 0x80 : 0;
  }
  memcpy(node->analog, g_analog, sizeof g_analog);
  // Running totals that the poll does not clear; a coin shows as a step in the count.
  node->coin[0] = g_coins[0];
  node->coin[1] = g_coins[1];
  *cabinet_switches = static_cast<uint8_t>((Reads(kSimTest) ? 1 : 0) | (Reads(kSimService) ? 2 : 0));
  // Must come after the last Reads above, or short presses would be lost. A switch still held goes
  // on reading as down through g_held.
  memset(g_latched, 0, sizeof g_latched);
  pthread_mutex_unlock(&g_lock);
}

void SimCabinetSetSwitch(SimSwitch which, bool down) {
  if (which < 0 || which >= kSimSwitchCount) return;
  pthread_mutex_lock(&g_lock);
  SetLocked(which, down);
  pthread_mutex_unlock(&g_lock);
}

// Takes pixels of the monitor, not of the window. Player 0 uses analog channels 0 and 1, player 1
// uses 2 and 3.
void SimCabinetAim(int player, int x, int y, bool on_screen) {
  if (player < 0 || player > 1) return;
  pthread_mutex_lock(&g_lock);
  g_off_screen[player] = !on_screen;
  if (on_screen) {
    g_analog[player * 2] = RawX(x);
    g_analog[player * 2 + 1] = RawY(y);
  }
  pthread_mutex_unlock(&g_lock);
}

void SimCabinetKeyboard(unsigned char key, bool down) {
  switch (key) {
    case '5': SimCabinetSetSwitch(kSimCoin1, down); break;
    case '6': SimCabinetSetSwitch(kSimCoin2, down); break;
    case '1': SimCabinetSetSwitch(kSimStart1, down); break;
    case '2': SimCabinetSetSwitch(kSimStart2, down); break;
    case '9': SimCabinetSetSwitch(kSimService, down); break;
    default: break;
  }
}

void SimCabinetSpecial(int key, bool down) {
  if (key == GLUT_KEY_F2) SimCabinetSetSwitch(kSimTest, down);
}

void SimCabinetMouseButton(int button, int state, int x, int y) {
  // The aim goes first, so a poll that sees the trigger also has the position of the click.
  MouseAt(x, y);
  bool down = state == GLUT_DOWN;
  if (button == GLUT_LEFT_BUTTON) SimCabinetSetSwitch(kSimTrigger1, down);
  if (button == GLUT_RIGHT_BUTTON) SimCabinetSetSwitch(kSimPump1, down);
}

void SimCabinetMouseMotion(int x, int y) { MouseAt(x, y); }

void SimCabinetForceBoardHealth(int value) {
  pthread_mutex_lock(&g_lock);
  g_forced_health = value;
  pthread_mutex_unlock(&g_lock);
}

int SimCabinetForcedBoardHealth() {
  pthread_mutex_lock(&g_lock);
  int v = g_forced_health;
  pthread_mutex_unlock(&g_lock);
  return v;
}
