// The art every dinosaur kind needs of the data set: its model names and its
// motion-name table with the length each motion is made at. The kinds' own
// tables and the data tools read the same rows, so a name the code plays is
// a name the data holds.
#pragma once
#include <cstdint>

#include "enemy/enemy_work.h"

struct DinoMotionRow {
  int32_t number;     // index in the kind's motion-name table
  const char* name;   // the motion's name in the static motion list
  uint16_t frames;    // length the motion is made at (its last frame)
};

struct DinoKindAssets {
  const char* prefix;              // of the kind's motion names, "TREX_"
  const char* const* models;       // normal model first; null-ended
  const DinoMotionRow* motions;    // in number order; numbers missing are "dummy"
  uint32_t motion_rows;
  uint32_t table_size;             // motion numbers 0 .. table_size - 1, then "motion_end"
};

// By enemy kind (0 to 9).
extern const DinoKindAssets kDinoKindAssets[kEnemyKinds];

// The row of a motion number, null for a "dummy" number or a bad kind.
const DinoMotionRow* DinoMotionByNumber(int32_t kind, int32_t number);
