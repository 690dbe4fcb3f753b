// The debug keyboard, read through GLUT as two pads (only pad 1 gets keys).
#pragma once
#include <cstdint>

enum DebugPadBit : uint32_t {
  kPadZ = 0x0001,
  kPadX = 0x0002,
  kPadA = 0x0004,
  kPadS = 0x0008,
  kPadUp = 0x0010,
  kPadDown = 0x0020,
  kPadLeft = 0x0040,
  kPadRight = 0x0080,
  kPadSpace = 0x0100,
  kPadF1 = 0x0200,
  kPadF2 = 0x0400,
};

struct DebugPad {
  uint32_t held;
  uint32_t not_held;
  uint32_t pressed;
  uint32_t released;
  uint32_t spare[2];
};

// Zeroes the pads and installs the GLUT keyboard callbacks (when GLUT runs).
void DebugInputInit();
void DebugKeyDown(unsigned char key);
void DebugKeyUp(unsigned char key);
void DebugSpecialDown(int key);
void DebugSpecialUp(int key);
void DebugPadUpdate();
// Pad 1 or 2; any other n gives pad 1.
DebugPad* GetDebugPad(int n);
