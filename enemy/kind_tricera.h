// The Triceratops (kind 2): its motion, bone, event, damage and die tables,
// its 18 actions (the three charges with their lock forms, agitation,
// eating, sleeping and the two roles of a duel with another Triceratops),
// its frame update with the duel's start and end, and its descriptor.
#pragma once
#include <cstdint>

#include "enemy/enemy_kind_desc.h"
#include "enemy/enemy_work.h"

enum TriceraAction : int32_t {
  kTriceraAgitation = 13,
  kTriceraEat = 14,
  kTriceraSleep = 15,
  kTriceraFightA = 16,  // role 1, the one whose script asked
  kTriceraFightB = 17,  // role 2
  kTriceraActions = 18,
};
enum TriceraChargeForm : int32_t { kTriceraCharge = 0, kTriceraChargeAround = 1, kTriceraChargeRaise = 2 };
constexpr int32_t kTriceraMotions = 70;  // "motion_end" at 70
constexpr uint32_t kTriceraBoneCount = 7;

extern const char* const kTriceraMotionNames[kTriceraMotions + 1];
extern const char* const kTriceraBones[kTriceraBoneCount];
extern const MotionEventList kTriceraEvents[kTriceraMotions];
extern const EnemyActionRow kTriceraActionRows[kTriceraActions];
extern const EnemyDamageRow kTriceraDamageRows[];
extern const EnemyDamageRow kTriceraDieRows[];

void TriceraUpdate(EnemyWork* enemy);
// The duel's third part for the side of the given role, when it waits in
// the second.
void TriceraFightEnd(EnemyWork* enemy, int32_t role);
EnemyKindDesc TriceraKindDesc();
