// The Tyrannosaurus (kind 0): its motion, bone, event, damage and die
// tables, its 18 actions (charge and bite, bite on the spot, tail swing,
// threat, the strike of an Ankylosaurus tail, hunting, seizing and eating a
// prey, eating), its frame update with the king's and the small form's cue
// substitutions, and its descriptor.
#pragma once
#include <cstdint>

#include "enemy/enemy_kind_desc.h"
#include "enemy/enemy_work.h"

enum TRexAction : int32_t {
  kTRexThreat = 13,
  kTRexStruckByAnkylo = 14,
  kTRexHunting = 15,
  kTRexSeizePrey = 16,
  kTRexEat = 17,
  kTRexActions = 18,
};
enum TRexAttackKind : int32_t { kTRexChargeBite = 0, kTRexSpotBite = 1, kTRexTailSwing = 2 };
constexpr int32_t kTRexMotions = 63;  // "motion_end" at 63
constexpr uint32_t kTRexBoneCount = 6;

extern const char* const kTRexMotionNames[kTRexMotions + 1];
extern const char* const kTRexBones[kTRexBoneCount];
extern const MotionEventList kTRexEvents[kTRexMotions];
extern const EnemyActionRow kTRexActionRows[kTRexActions];
extern const EnemyDamageRow kTRexDamageRows[];
extern const EnemyDamageRow kTRexDieRows[];

void TRexUpdate(EnemyWork* enemy);
// Sheet-10 voices of the king move to sheet 20; a form of scale 0.5 or less
// steps and falls with the lighter cues.
int32_t TRexCue(const EnemyWork* enemy, int32_t cue);
// The prey held or hunted is let go: a held carcass starts its corpse time.
void TRexReleasePrey(EnemyWork* enemy);
EnemyKindDesc TRexKindDesc();
