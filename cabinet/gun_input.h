// Per-player gun input: the JVS analog channels and switches through the
// player's gun adjustment into 640 x 480 screen positions, smoothed over
// three frames; without JVS guns the debug mouse and keyboard.
#pragma once
#include <cstdint>

// Held and pressed bits.
constexpr uint32_t kGunTrigger = 1;
constexpr uint32_t kGunPump = 2;
constexpr uint32_t kGunOffScreen = 4;
constexpr uint32_t kGunStart = 8;

struct GunInput {
  uint16_t screen_x, screen_y;  // 640 x 480 of the player's monitor; 0 off screen
  uint16_t raw_x, raw_y;        // 0..255
  uint32_t held;
  uint32_t pressed;
};

enum { kGunHistory = 5 };

const GunInput* GetGunInput(int player);
// Entry 0 this frame (averaged position), 1 to 4 the frames before.
const GunInput* GetGunInputHistory(int player);
void GunInputUpdate(int player);
// Clears the inputs and the history of both players.
void GunInputClear();

struct DebugMouse {
  uint32_t held;  // 1 left, 2 right
  int32_t x, y;   // at most 639 x 479
};
const DebugMouse* GetDebugMouse();

// GLUT mouse callbacks of the debug gun (position clamped to at most
// 639 x 479); they also drive the simulated cabinet's gun.
void OnMouseButton(int button, int state, int x, int y);
void OnMouseMotion(int x, int y);
void OnMousePassiveMotion(int x, int y);
