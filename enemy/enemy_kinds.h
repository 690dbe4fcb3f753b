// The ten kinds as rows of one table: models, tables, free actions, turn
// rate, zone masks and the motion-event factors. The enemy group's kind
// table points every kind at EnemyKindCreate, which reads its row.
#pragma once
#include <cstdint>

#include "enemy/enemy_work.h"

// Dust and shake of one motion-event type: dust size and shake strength as
// factors of r = weight / reference weight, shake length in frames.
struct EventFactor {
  float dust;
  float shake;
  int32_t frames;
  uint8_t handled;
};

struct DinoKind {
  const char* name;        // "Tyrannosaurus": lua/kind_param/<name>.lua
  const char* model;       // normal model
  const char* rare_model;  // spawn types 5 to 8
  EnemyFunc update;        // the kind's frame update
  EnemyActionTable actions;
  const char* const* motion_names;  // ends with "motion_end"
  const MotionEventList* events;    // by motion number
  uint32_t event_rows;
  const char* const* bones;  // bone index -> node name
  uint32_t bone_count;
  uint32_t free_actions;  // bit n: action n counts as not busy
  float turn_rate_limit;  // degrees a frame
  uint32_t front_zones, back_zones;
  const EnemyDamageRow* damage_rows;
  const EnemyDamageRow* die_rows;
  EventFactor foot_fall, body_fall, tail_strike;
  // The kind's last create steps (its start action and height); null: the
  // enemy is put on the ground.
  EnemyFunc setup;
};

extern const DinoKind kDinoKinds[kEnemyKinds];

// The row of the enemy's kind; kinds outside 0 to 9 never reach the pool
// (the reader drops their rows), so this is null only for bad callers.
const DinoKind* EnemyKindRow(int32_t kind);

// The set-up of every enemy kind: the common create steps with the row's values.
void EnemyKindCreate(TaskObject* object);
// The kinds' appear and erase bodies.
void EnemyKindAppear(EnemyWork* enemy);
void EnemyKindErase(EnemyWork* enemy);
