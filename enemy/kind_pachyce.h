// The Pachycephalosaurus (kind 6): a dome-headed ground dinosaur that rams
// the player with its head, flees and eats.
#pragma once

#include "enemy/enemy_kinds.h"

// The kind's row of kDinoKinds.
DinoKind PachyceKindRow();
// Puts the kind's end handlers into its descriptor; runs once at start-up,
// again after EnemyKindDescReset.
void PachyceKindDescRegister();

// The head-butt's phases.
enum PachyceButtPhase : int32_t {
  kButtStart = 0,
  kButtCharge = 1,
  kButtRunOut = 2,
  kButtEnd = 3,
  kButtReturn = 4,
};
