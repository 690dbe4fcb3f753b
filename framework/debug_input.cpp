/*
 * Turns GLUT key events into per-update pad states. The callbacks set and clear bits in g_raw as
 * keys move, and DebugPadUpdate compares those bits with the previous update to find the edges.
 * Pressed and released therefore hold from one update to the next.
 */
#include "framework/debug_input.h"

#include <GL/freeglut.h>

#include <cstring>

#include "platform/sim_desktop.h"

namespace {
uint32_t g_raw[2];
DebugPad g_pads[2];

// An unmapped key gives 0, which leaves g_raw unchanged on both press and release.
uint32_t KeyBit(unsigned char key) {
  switch (key) {
    case 'z': return kPadZ;
    case 'x': return kPadX;
    case 'a': return kPadA;
    case 's': return kPadS;
    case ' ': return kPadSpace;
    default: return 0;
  }
}

uint32_t SpecialBit(int key) {
  switch (key) {
    case GLUT_KEY_UP: return kPadUp;
    case GLUT_KEY_DOWN: return kPadDown;
    case GLUT_KEY_LEFT: return kPadLeft;
    case GLUT_KEY_RIGHT: return kPadRight;
    case GLUT_KEY_F1: return kPadF1;
    case GLUT_KEY_F2: return kPadF2;
    default: return 0;
  }
}

// The GLUT callbacks; the simulated cabinet shares the keyboard.
void GlutKeyDown(unsigned char key, int, int) {
  DebugKeyDown(key);
  SimDesktopKeyboard(key, true);
}
void GlutKeyUp(unsigned char key, int, int) {
  DebugKeyUp(key);
  SimDesktopKeyboard(key, false);
}
void GlutSpecialDown(int key, int, int) {
  DebugSpecialDown(key);
  SimDesktopSpecial(key, true);
}
void GlutSpecialUp(int key, int, int) {
  DebugSpecialUp(key);
  SimDesktopSpecial(key, false);
}
}  // namespace

void DebugInputInit() {
  memset(g_raw, 0, sizeof g_raw);
  memset(g_pads, 0, sizeof g_pads);
  // The complement of held, which is 0 here; left at 0 it would hide presses from the first
  // update.
  g_pads[0].not_held = 0xFFFFFFFFu;
  g_pads[1].not_held = 0xFFFFFFFFu;
  if (glutGet(GLUT_INIT_STATE)) {
    glutIgnoreKeyRepeat(1);
    glutKeyboardFunc(GlutKeyDown);
    glutKeyboardUpFunc(GlutKeyUp);
    glutSpecialFunc(GlutSpecialDown);
    glutSpecialUpFunc(GlutSpecialUp);
  }
}

void DebugKeyDown(unsigned char key) { g_raw[0] |= KeyBit(key); }
void DebugKeyUp(unsigned char key) { g_raw[0] &= ~KeyBit(key); }
void DebugSpecialDown(int key) { g_raw[0] |= SpecialBit(key); }
void DebugSpecialUp(int key) { g_raw[0] &= ~SpecialBit(key); }

void DebugPadUpdate() {
  for (int i = 0; i < 2; ++i) {
    DebugPad& p = g_pads[i];
    uint32_t raw = g_raw[i];
    // Both edges are taken before held is overwritten. With held 0x1 and raw 0x2, pressed is 0x2
    // and released 0x1.
    p.pressed = raw & p.not_held;
    p.released = p.held & ~raw;
    p.held = raw;
    p.not_held = ~raw;
  }
}

DebugPad* GetDebugPad(int n) { return &g_pads[n == 2 ? 1 : 0]; }
