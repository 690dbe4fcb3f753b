// The Parasaurolophus (kind 9): a crested plant-eater that never attacks.
// It walks, runs at two paces, turns, eats and shouts; what it was doing
// picks its damage and death motions.
#pragma once

#include "enemy/enemy_kinds.h"

// The kind's row of kDinoKinds.
DinoKind ParasauroKindRow();
// Puts the kind's end handlers into its descriptor; runs once at start-up,
// again after EnemyKindDescReset.
void ParasauroKindDescRegister();
