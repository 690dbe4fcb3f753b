// Per-player records kept in GameWork.
// Placeholder layout: the fields are filled in with the player records.
#pragma once
#include <cstdint>

struct PlayerRecord {
  uint8_t reserved[256];
};

struct PlayerStageStats {
  uint8_t reserved[128];
};
