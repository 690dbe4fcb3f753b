// Stand-in declarations of the settings record's gun adjustment until the
// settings code lands in this branch.
#pragma once
#include <cstdint>

// Raw gun scale 0..255.
struct GunAdjustment {
  int16_t top_y, left_x, centre_x, centre_y, right_x, bottom_y, spare[2];
};

GunAdjustment* GetGunAdjustment(int player);
