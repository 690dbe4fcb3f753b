// The Stegosaurus (kind 1): its motion, bone, event, damage and die tables,
// its 16 actions (the three tail forms with their run or follow first,
// ramming on the way, agitation, eating, sleeping, escaping), its frame
// update and its descriptor.
#pragma once
#include <cstdint>

#include "enemy/enemy_kind_desc.h"
#include "enemy/enemy_work.h"

enum StegoAction : int32_t {
  kStegoAgitation = 13,
  kStegoEat = 14,
  kStegoSleep = 15,
  kStegoActions = 16,
};
// The attack kind's low byte: the tail form.
enum StegoTailForm : int32_t { kStegoTailShort = 0, kStegoTailLong = 1, kStegoTailStrike = 2, kStegoTailForms = 3 };
struct StegoTail {
  float swing_angle;  // A, degrees; A / 2 is the tolerance before it turns, A + 3 the hit tolerance
  float hit_frame;    // F
};
extern const StegoTail kStegoTails[kStegoTailForms];

constexpr int32_t kStegoMotions = 68;  // "motion_end" at 68
constexpr uint32_t kStegoBoneCount = 10;

extern const char* const kStegoMotionNames[kStegoMotions + 1];
extern const char* const kStegoBones[kStegoBoneCount];
extern const MotionEventList kStegoEvents[kStegoMotions];
extern const EnemyActionRow kStegoActionRows[kStegoActions];
extern const EnemyDamageRow kStegoDamageRows[];
extern const EnemyDamageRow kStegoDieRows[];

void StegoUpdate(EnemyWork* enemy);
EnemyKindDesc StegoKindDesc();
