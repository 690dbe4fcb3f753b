// Gun input with the factory gun adjustment.
#include "cabinet/gun_input.h"

#include <cstring>

#include "cabinet/io_thread.h"
#include "framework/bitset.h"
#include "framework/debug_input.h"
#include "framework/game_work.h"
#include "platform/sim_cabinet.h"

namespace {
struct InputBlock {
  GunInput gun[2];
  GunInput gun_history[2][5];
};
InputBlock g_input;

struct DebugMouse {
  uint32_t held;
  int x, y;
};
DebugMouse g_mouse;

// Factory adjustment: top y, left x, centre x, centre y, right x, bottom y.
const int kAdjust[6] = {17, 12, 127, 127, 242, 238};

int Div(int a, int b) { return a / (b == 0 ? 1 : b); }

int ClampTo(int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; }
}  // namespace

const GunInput* GetGunInput(int player) { return &g_input.gun[player ? 1 : 0]; }

void GunInputUpdate(int player) {
  int p = player ? 1 : 0;
  GunInput* h = g_input.gun_history[p];
  memmove(&h[1], &h[0], 4 * sizeof h[0]);
  GunInput g = h[1];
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
    g.raw_x = static_cast<uint16_t>(g_mouse.x * 255 / 639);
    g.raw_y = static_cast<uint16_t>(g_mouse.y * 255 / 479);
    g.held = g_mouse.held | ((GetDebugPad(1)->held & kPadA) ? kGunStart : 0);
  } else {
    uint32_t pad = GetDebugPad(1)->held;
    int x = g.raw_x, y = g.raw_y;
    if (pad & kPadDown) y += 2; else if (pad & kPadUp) y -= 2;
    if (pad & kPadRight) x += 2; else if (pad & kPadLeft) x -= 2;
    g.raw_x = static_cast<uint16_t>(x < 0 ? 0 : x > 255 ? 255 : x);
    g.raw_y = static_cast<uint16_t>(y < 0 ? 0 : y > 255 ? 255 : y);
    g.held = ((pad & kPadZ) ? kGunTrigger : 0) | ((pad & kPadX) ? kGunPump : 0) | ((pad & kPadS) ? kGunStart : 0);
  }
  int rx = g.raw_x, ry = g.raw_y;
  int sx = rx >= kAdjust[2] ? 320 + Div((rx - kAdjust[2]) * 288, kAdjust[4] - kAdjust[2])
                            : 320 - Div((kAdjust[2] - rx) * 288, kAdjust[2] - kAdjust[1]);
  int sy = ry >= kAdjust[3] ? 240 + Div((ry - kAdjust[3]) * 208, kAdjust[5] - kAdjust[3])
                            : 240 - Div((kAdjust[3] - ry) * 208, kAdjust[3] - kAdjust[0]);
  g.screen_x = static_cast<uint16_t>(sx);
  g.screen_y = static_cast<uint16_t>(sy);
  g.pressed = g.held & ~h[1].held;
  h[0] = g;
  h[0].screen_x = static_cast<uint16_t>((h[0].screen_x + h[1].screen_x + h[2].screen_x) / 3.0);
  h[0].screen_y = static_cast<uint16_t>((h[0].screen_y + h[1].screen_y + h[2].screen_y) / 3.0);
  g_input.gun[p] = h[0];
  if (g.held & kGunOffScreen) {
    g_input.gun[p].screen_x = 0;
    g_input.gun[p].screen_y = 0;
  }
}

void OnMouseButton(int button, int state, int x, int y) {
  SimCabinetMouseButton(button, state, x, y);
  g_mouse.x = ClampTo(x, 639);
  g_mouse.y = ClampTo(y, 479);
  uint32_t bit = button == 0 ? 1 : button == 2 ? 2 : 0;
  if (state == 0) g_mouse.held |= bit;
  if (state == 1) g_mouse.held &= ~bit;
}

void OnMouseMotion(int x, int y) {
  SimCabinetMouseMotion(x, y);
  g_mouse.x = ClampTo(x, 639);
  g_mouse.y = ClampTo(y, 479);
}

void OnMousePassiveMotion(int x, int y) { OnMouseMotion(x, y); }

