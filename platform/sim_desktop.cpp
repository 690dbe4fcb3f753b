/*
 * Turns keyboard, mouse and script events into calls on the simulated inputs. Named controls go
 * through SimDesktopSet and gun positions through SimDesktopAim, so a key and a script line act
 * alike. The window holds two 640-pixel monitors side by side, and the settings bits decide which
 * one is the game's. Mouse events also go to the touch simulation with their window coordinates
 * unchanged.
 */
#include "platform/sim_desktop.h"

#include <GL/freeglut.h>

#include <cstdint>

#include "framework/bitset.h"
#include "framework/game_work.h"
#include "platform/sim_inputs.h"
#include "platform/sim_jvs_board.h"
#include "platform/sim_touch.h"

namespace {
// The inverse of the factory gun adjustment: screen pixels to the raw
// 0..255 scale (left 12, centre 127, right 242; top 17, centre 127, bottom 238).
uint16_t RawX(int x) {
  // Works outward from the centre in integer steps: x 608 gives 127 + 288 * 115 / 288 = 242 and x
  // 32 gives 12. The shift then puts the raw value in the high byte, where the gun adjustment
  // reads it.
  int raw = x >= 320 ? 127 + (x - 320) * (242 - 127) / 288 : 127 - (320 - x) * (127 - 12) / 288;
  if (raw < 0) raw = 0;
  if (raw > 255) raw = 255;
  return static_cast<uint16_t>(raw << 8);
}
uint16_t RawY(int y) {
  // The two halves have different spans, 111 below the centre and 110 above, so y 448 gives 238
  // and y 32 gives 17.
  int raw = y >= 240 ? 127 + (y - 240) * (238 - 127) / 208 : 127 - (240 - y) * (127 - 17) / 208;
  if (raw < 0) raw = 0;
  if (raw > 255) raw = 255;
  return static_cast<uint16_t>(raw << 8);
}

// The window x of the game monitor's left edge.
int GameMonitorLeft() { return BitSetTest(gGameWork.SettingsBits, kSettingScreensSwapped) ? 0 : 640; }

void MouseAt(int x, int y) {
  int left = GameMonitorLeft();
  // The right and bottom edges are exclusive. With the game monitor on the right, window x 640 is
  // its column 0 and x 639 is off it.
  bool on = x >= left && x < left + 640 && y >= 0 && y < 480;
  SimDesktopAim(0, x - left, y, on);
}
}  // namespace

void SimDesktopSet(SimControl control, bool down) {
  switch (control) {
    case kSimTest: SimInputSetTest(down); break;
    case kSimService: SimInputSetService(down); break;
    // The release is ignored, so one press and release drops one coin.
    case kSimCoin1: if (down) SimInputInsertCoin(0, 1); break;
    case kSimCoin2: if (down) SimInputInsertCoin(1, 1); break;
    case kSimStart1: SimInputSetSwitch(0, kSimSwStart, down); break;
    case kSimStart2: SimInputSetSwitch(1, kSimSwStart, down); break;
    case kSimTrigger1: SimInputSetSwitch(0, kSimSwTrigger, down); break;
    case kSimTrigger2: SimInputSetSwitch(1, kSimSwTrigger, down); break;
    case kSimPump1: SimInputSetSwitch(0, kSimSwPump, down); break;
    case kSimPump2: SimInputSetSwitch(1, kSimSwPump, down); break;
    default: break;
  }
}

void SimDesktopAim(int player, int x, int y, bool on_screen) {
  if (player < 0 || player > 1) return;
  SimInputSetSwitch(player, kSimSwOffScreen, !on_screen);
  // Off the screen the gun keeps its last position and just the off-screen switch changes.
  if (on_screen) SimInputSetGun(player, RawX(x), RawY(y));
}

void SimDesktopJvsPlugged(bool plugged) {
  // The whole fault record is replaced, so plugging or unplugging also clears any other standing
  // fault of board 0.
  SimJvsFault fault = {};
  fault.no_reply = plugged ? 0 : 1;
  SimJvsSetFault(0, fault);
}

void SimDesktopKeyboard(unsigned char key, bool down) {
  switch (key) {
    case '5': SimDesktopSet(kSimCoin1, down); break;
    case '6': SimDesktopSet(kSimCoin2, down); break;
    case '1': SimDesktopSet(kSimStart1, down); break;
    case '2': SimDesktopSet(kSimStart2, down); break;
    case '9': SimDesktopSet(kSimService, down); break;
    default: break;
  }
}

void SimDesktopSpecial(int key, bool down) {
  if (key == GLUT_KEY_F2) SimDesktopSet(kSimTest, down);
}

void SimDesktopMouseButton(int button, int state, int x, int y) {
  // The aim goes first, so the gun already points at the click when the trigger goes down.
  MouseAt(x, y);
  SimTouchMouseButton(button, state, x, y);
  bool down = state == GLUT_DOWN;
  // A press on the touch monitor is a touch, not a shot.
  int left = GameMonitorLeft();
  // Releases pass wherever the mouse is; otherwise a trigger pressed on the game monitor and let
  // go beyond it would stay held.
  if (down && (x < left || x >= left + 640)) return;
  if (button == GLUT_LEFT_BUTTON) SimDesktopSet(kSimTrigger1, down);
  if (button == GLUT_RIGHT_BUTTON) SimDesktopSet(kSimPump1, down);
}

void SimDesktopMouseMotion(int x, int y) {
  MouseAt(x, y);
  SimTouchMouseMotion(x, y);
}
