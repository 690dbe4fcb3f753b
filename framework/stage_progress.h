// Stage progress kept in GameWork: current stage, counters and stage sets.
#pragma once
#include <cstdint>

enum { kStageSetWords = 1024 / 32 };

struct StageProgress {
  int32_t current_stage;
  int32_t last_stage;
  uint32_t appearance_level;
  uint32_t stages_played;
  uint8_t debug_start;
  uint8_t play_demo;  // which of the two play demos runs next
  uint32_t cleared[kStageSetWords];
  uint32_t selectable[kStageSetWords];
  uint32_t offered[kStageSetWords];
  uint32_t bonus_stage_count;
  uint32_t bonus_played[3];
};
