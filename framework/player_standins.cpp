// Stand-ins until the enemy framework, the HUD, player entry and the
// announcer land.
#include "framework/player_standins.h"

#include <cmath>
#include <cstring>

#include "enemy/enemy_work.h"
#include "framework/game_work.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "sound/sound_manager.h"

namespace {
enum { kEnemyPoolSize = 128 };
EnemyRecordFields g_enemy_fields[kEnemyPoolSize];
}  // namespace

EnemyRecordFields* EnemyFields(const EnemyWork* enemy) {
  const TaskGroup* g = GetTaskGroup(kGroupEnemies);
  if (enemy == nullptr || g == nullptr) return nullptr;
  const uint8_t* base = static_cast<const uint8_t*>(g->first);
  const uint8_t* at = reinterpret_cast<const uint8_t*>(enemy);
  if (at < base) return nullptr;
  size_t offset = static_cast<size_t>(at - base);
  if (offset % g->element_size != 0) return nullptr;
  size_t index = offset / g->element_size;
  if (index >= g->count || index >= kEnemyPoolSize) return nullptr;
  return &g_enemy_fields[index];
}

void EnemyFieldsClear() { memset(g_enemy_fields, 0, sizeof g_enemy_fields); }

int32_t EnemySpeciesIndex(int32_t kind, int32_t sub_kind) {
  return kind == 0 && sub_kind == 1 ? kSpeciesKingTRex : kind;
}

int EnemyIsVitalHit(const EnemyWork* enemy, int player) {
  const EnemyRecordFields* f = EnemyFields(enemy);
  if (f == nullptr || player < 0 || player > 1) return 0;
  return f->hit[player].part >= 0 && f->hit[player].vital != 0;
}

int32_t EnemyGetHitPart(const EnemyWork* enemy, int player) {
  const EnemyRecordFields* f = EnemyFields(enemy);
  if (f == nullptr || player < 0 || player > 1) return -1;
  return f->hit[player].part;
}

float EnemyPlayerDistance(const EnemyWork* enemy) {
  const PlayerWalker* w = GetPlayerWalker();
  if (enemy == nullptr || w == nullptr) return 0.0f;
  const zvVec& p = enemy->task.position;
  float dx = p.x - w->task.position.x;
  float dy = p.y - w->task.position.y;
  float dz = p.z - w->task.position.z;
  return sqrtf(dx * dx + dy * dy + dz * dz);
}

void ResetKillMarkerSlots(int) {}
void HudResetKillCounter(int) {}
void NavigatorHitVoice(int, EnemyWork*) {}

void PlayVoice(int32_t cue) { SoundPlay(cue, 1.0f); }

void ResetPlayerEntry(int player) {
  PlayerRecord* r = GetPlayerRecord(player);
  if (r == nullptr || r->entry_state == 0) return;
  r->flags &= static_cast<uint8_t>(~kPlayerPlaying);
  r->entry_state = 0;
  r->chances = 0;
  r->start_lives = 0;
  ClearPlayerStatus(player);
}
