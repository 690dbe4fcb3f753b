/*
 * Turns each player's gun, or its mouse or keyboard substitute, into a smoothed screen position
 * and button bits. GunInputUpdate shifts the player's history, reads a raw position from the
 * active source, maps it through the gun adjustment and averages it with the two entries before.
 * The result goes to history entry 0 and to g_gun, which the next update starts from. The mouse
 * callbacks just store into g_mouse, which player 0's update reads when JVS guns are off.
 */
#include "cabinet/gun_input.h"

#include <cstring>

#include "cabinet/settings.h"
#include "cabinet/io_thread.h"
#include "framework/bitset.h"
#include "framework/debug_input.h"
#include "framework/game_work.h"
#include "platform/sim_desktop.h"

namespace {
// Debug switch: gun averaging off.
const uint32_t kDebugNoGunAveraging = 19;
}  // namespace

namespace {
GunInput g_gun[2];
GunInput g_history[2][kGunHistory];
DebugMouse g_mouse;

// A zero divisor counts as 1, so an adjustment whose edge equals its centre cannot cause a
// division by zero.
int Div(int a, int b) { return a / (b == 0 ? 1 : b); }

int AtMost(int v, int hi) { return v > hi ? hi : v; }

// Raw to screen through the adjustment; not clamped.
void MapToScreen(const int16_t* adj, int rx, int ry, int* sx, int* sy) {
  // Each side of the centre has its own scale, with the edges landing at 32 and 608 across, 32 and
  // 448 down. With centre 128 and right 228, raw 178 gives 320 + 50 * 288 / 100 = 464.
  const int cx = adj[kCalibCentreX], cy = adj[kCalibCentreY];
  *sx = rx >= cx ? 320 + Div((rx - cx) * 288, adj[kCalibRightX] - cx)
                 : 320 - Div((cx - rx) * 288, cx - adj[kCalibLeftX]);
  *sy = ry >= cy ? 240 + Div((ry - cy) * 208, adj[kCalibBottomY] - cy)
                 : 240 - Div((cy - ry) * 208, cy - adj[kCalibTopY]);
}

// Screen and raw fields hold signed values in 16 bits (a mouse left of the
// window gives a negative raw x).
int Signed(uint16_t v) { return static_cast<int16_t>(v); }
}  // namespace

const GunInput* GetGunInput(int player) { return &g_gun[player ? 1 : 0]; }
const GunInput* GetGunInputHistory(int player) { return g_history[player ? 1 : 0]; }
const DebugMouse* GetDebugMouse() { return &g_mouse; }

void GunInputClear() {
  memset(g_gun, 0, sizeof g_gun);
  memset(g_history, 0, sizeof g_history);
}

void GunInputUpdate(int player) {
  int p = player ? 1 : 0;
  GunInput* h = g_history[p];
  memmove(&h[1], &h[0], (kGunHistory - 1) * sizeof h[0]);
  // Starting from the last result keeps the raw position when the gun is off screen, and lets the
  // keyboard gun move in steps.
  GunInput g = g_gun[p];
  if (BitSetTest(gGameWork.SettingsBits, kSettingJvsGuns)) {
    const InputNode& node = GetInputSnapshot()->node[0];
    uint8_t b0 = node.player[p][0].current;
    uint8_t b1 = node.player[p][1].current;
    bool off = (b0 & 0x01) != 0;
    if (!off) {
      g.raw_x = node.analog[p * 2].current >> 8;
      g.raw_y = node.analog[p * 2 + 1].current >> 8;
    }
    g.held = ((b0 & 0x02) ? kGunTrigger : 0) | ((b1 & 0x80) ? kGunPump : 0) | (off ? kGunOffScreen : 0) |
             ((b0 & 0x80) ? kGunStart : 0);
  } else if (p == 0) {
    // Scales window pixels to the raw range: x 639 gives 255, x 320 gives 127.
    g.raw_x = static_cast<uint16_t>(g_mouse.x * 255 / 639);
    g.raw_y = static_cast<uint16_t>(g_mouse.y * 255 / 479);
    g.held = (g_mouse.held & (kGunTrigger | kGunPump)) | ((GetDebugPad(1)->held & kPadA) ? kGunStart : 0);
  } else {
    uint32_t pad = GetDebugPad(1)->held;
    int x = Signed(g.raw_x), y = Signed(g.raw_y);
    if (pad & kPadDown) y += 2;
    else if (pad & kPadUp) y -= 2;
    if (pad & kPadRight) x += 2;
    else if (pad & kPadLeft) x -= 2;
    g.raw_x = static_cast<uint16_t>(x < 0 ? 0 : x > 255 ? 255 : x);
    g.raw_y = static_cast<uint16_t>(y < 0 ? 0 : y > 255 ? 255 : y);
    g.held = ((pad & kPadZ) ? kGunTrigger : 0) | ((pad & kPadX) ? kGunPump : 0) | ((pad & kPadS) ? kGunStart : 0);
  }
  int sx = 0, sy = 0;
  MapToScreen(GetGunAdjustment(p), Signed(g.raw_x), Signed(g.raw_y), &sx, &sy);
  g.screen_x = static_cast<uint16_t>(sx);
  g.screen_y = static_cast<uint16_t>(sy);
  // After the shift h[1] is the previous update: held 3 after held 1 gives pressed 2.
  g.pressed = g.held & ~h[1].held;
  h[0] = g;
  // Entries 1 and 2 are themselves averages, so a jump is approached gradually: from a steady 300
  // to 330 gives 310, then 313.
  if (!BitSetTest(DebugSwitches, kDebugNoGunAveraging)) {
    h[0].screen_x = static_cast<uint16_t>(
        static_cast<int>((Signed(h[0].screen_x) + Signed(h[1].screen_x) + Signed(h[2].screen_x)) / 3.0));
    h[0].screen_y = static_cast<uint16_t>(
        static_cast<int>((Signed(h[0].screen_y) + Signed(h[1].screen_y) + Signed(h[2].screen_y)) / 3.0));
  }
  g_gun[p] = h[0];
  // Zeroed in g_gun alone; the history keeps the mapped position, so later averages are not pulled
  // towards 0.
  if (g.held & kGunOffScreen) {
    g_gun[p].screen_x = 0;
    g_gun[p].screen_y = 0;
  }
}

void OnMouseButton(int button, int state, int x, int y) {
  g_mouse.x = AtMost(x, 639);
  g_mouse.y = AtMost(y, 479);
  // GLUT numbers the left button 0 and the right 2, with state 0 for down and 1 for up. Other
  // buttons get no bit but still update the position.
  uint32_t bit = button == 0 ? 1 : button == 2 ? 2 : 0;
  if (state == 0) g_mouse.held |= bit;
  if (state == 1) g_mouse.held &= ~bit;
  SimDesktopMouseButton(button, state, x, y);
}

void OnMouseMotion(int x, int y) {
  g_mouse.x = AtMost(x, 639);
  g_mouse.y = AtMost(y, 479);
  SimDesktopMouseMotion(x, y);
}

void OnMousePassiveMotion(int x, int y) { OnMouseMotion(x, y); }
