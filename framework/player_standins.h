// Stand-ins for the services of the enemies, the HUD, player entry and the
// announcer that the player records call, until those land. Each keeps the
// name and the contract its callers rely on; the enemy fields live beside the
// pool until EnemyWork gets its own.
#pragma once
#include <cstdint>

#include "framework/task.h"

struct EnemyWork;
struct PlayerRecord;

struct EnemyHitSlot {
  uint8_t flags;
  uint8_t vital;
  uint8_t weapon;
  int32_t part;  // -1 none
};

// The enemy fields the records read and write.
struct EnemyRecordFields {
  int32_t kind;
  int32_t sub_kind;
  int32_t spawn_type;
  int32_t target_no;
  float weight;  // kilograms
  int32_t killer;
  uint8_t counted;  // set once by CountEnemyDefeated
  uint8_t target;   // counts as a target enemy of the stage
  EnemyHitSlot hit[2];
  int32_t credited;  // player credited with this frame's hit, -1 none
  int32_t life;
  int32_t action;     // 7 dying
  uint8_t hittable;
  uint8_t rocket_kill;
  float radius;
};

// The fields of an enemy of the pool; null for any other pointer.
EnemyRecordFields* EnemyFields(const EnemyWork* enemy);
void EnemyFieldsClear();

int32_t EnemySpeciesIndex(int32_t kind, int32_t sub_kind);
// The player's hit on the enemy was flagged vital on a part.
int EnemyIsVitalHit(const EnemyWork* enemy, int player);
int32_t EnemyGetHitPart(const EnemyWork* enemy, int player);
// World units from the walker to the enemy.
float EnemyPlayerDistance(const EnemyWork* enemy);

void ResetKillMarkerSlots(int player);
void HudResetKillCounter(int player);
void NavigatorHitVoice(int player, EnemyWork* enemy);
// An announcer cue (the time-limit cues 1110 to 1120).
void PlayVoice(int32_t cue);
// Takes a player out of play.
void ResetPlayerEntry(int player);
