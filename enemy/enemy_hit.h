// Hits by zone, the damage gate, damage levels, the damage and die rows,
// and the corpse that fades and frees its slot.
#pragma once
#include <cstdint>

#include "enemy/enemy_work.h"

struct ModelInstance;

// The lowest zone bit of a part's HitZoneBits (head first), 0x001 for none.
uint32_t EnemyZoneOf(uint32_t bits);
// The part's HitZoneBits, 0 when the model or the part is missing.
uint32_t EnemyPartBits(const ModelInstance* instance, int32_t part);

// Lowers life at once; the shot code calls it for every hit.
void EnemyDamage(EnemyWork* enemy, int32_t damage, int player, int weapon, int32_t part);
// The hitting player's hit of this frame becomes the damage or die action.
void EnemyApplyHits(EnemyWork* enemy);
int32_t EnemyGetHitPart(const EnemyWork* enemy, int player);
bool EnemyIsVitalPart(const ModelInstance* instance, int32_t part);
// The part is vital and the player's slot has its vital flag.
int EnemyIsVitalHit(const EnemyWork* enemy, int player, int32_t part);
// 0x8000 for a _Hard part, else 1.
uint32_t EnemyGetPartArmorFlag(const ModelInstance* instance, int32_t part);
// 1 at 60-99 percent, 2 at 40-59, 3 at 1-39, else 0.
int EnemyDamageLevel(const EnemyWork* enemy);

void EnemyPlayDamageRow(EnemyWork* enemy, const EnemyDamageRow* rows);
void EnemyPlayDieRow(EnemyWork* enemy, const EnemyDamageRow* rows);
void EnemyResumeAfterDamage(EnemyWork* enemy);
// The die exec: may free the enemy's slot (DeleteTask).
void EnemyCorpseUpdate(EnemyWork* enemy);
void EnemyStartCorpseTimer(EnemyWork* enemy, int32_t frames);
