// The Apatosaurus (kind 8): a huge, slow long-neck that stamps on the player
// with one front foot, the other or both, rears up in a long rage that
// shakes the ground, eats and raises its neck.
#pragma once
#include <cstdint>

#include "enemy/enemy_kinds.h"

// The kind's row of kDinoKinds.
DinoKind ApatoKindRow();
// Puts the kind's end handlers into its descriptor; runs once at start-up,
// again after EnemyKindDescReset.
void ApatoKindDescRegister();

// The stamp forms (the attack kind's low byte) and the motion frame on
// which each form tests its hit.
enum ApatoStampForm : int32_t { kStampLeft = 0, kStampRight = 1, kStampBoth = 2, kStampRage = 3 };
constexpr int32_t kStampFootFrame = 30, kStampRageFrame = 320;
