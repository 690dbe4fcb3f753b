// Per-player gun input.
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

const GunInput* GetGunInput(int player);
void GunInputUpdate(int player);

// GLUT mouse callbacks of the debug gun (position clamped to 639 x 479).
void OnMouseButton(int button, int state, int x, int y);
void OnMouseMotion(int x, int y);
void OnMousePassiveMotion(int x, int y);
