// Touch panel (stand-in until the panel reader lands).
#pragma once
#include <cstdint>

// Laid out like GunInput; held 1 while touched.
struct TouchInput {
  uint16_t screen_x, screen_y;
  uint16_t raw_x, raw_y;
  uint32_t held;
  uint32_t pressed;
};

void TouchPanelStart();
void TouchPanelUpdate();
const TouchInput* GetTouchInput();
