// The Ankylosaurus (kind 7): an armoured dinosaur that swings its club tail
// at the player and at a Tyrannosaurus, lies flat, bathes in dust, eats and
// shows agitation.
#pragma once
#include <cstdint>

#include "enemy/enemy_kinds.h"

// The kind's row of kDinoKinds.
DinoKind AnkyloKindRow();
// Puts the kind's end handlers into its descriptor; runs once at start-up,
// again after EnemyKindDescReset.
void AnkyloKindDescRegister();

enum AnkyloAction : int {
  kAnkyloAgitation = 13,
  kAnkyloEat = 14,
  kAnkyloTailAtTRex = 15,
  kAnkyloLieFlat = 16,
  kAnkyloDustBathing = 17,
  kAnkyloActions = 18,
};

// The tail attack's phases.
enum AnkyloTailPhase : int32_t {
  kTailApproach = 0,
  kTailTurn = 1,
  kTailCharge = 2,
  kTailSwing = 3,
  kTailBreakOff = 4,
  kTailBreakOffStop = 5,
};

// One tail form (the attack kind's low byte: 0 short, 1 long, 2 strike):
// the angle the swing covers and the frame on which it hits.
struct AnkyloTailForm {
  float swing_angle;  // degrees
  int32_t swing_frames;
};
const AnkyloTailForm& AnkyloTailFormOf(int32_t attack_kind);

// The kind's own work in EnemyWork::kind_work.
struct AnkyloWork {
  int32_t trex_id;       // the Tyrannosaurus that tail_attack_to_trex chose
  int32_t dust_bathing;  // 1 from the start of dust bathing until it ends
};
AnkyloWork AnkyloWorkOf(const EnemyWork* enemy);
void AnkyloWorkStore(EnemyWork* enemy, const AnkyloWork& work);
