// One descriptor per kind for what the shared kind functions of the scripts
// need beyond the kind's row in kDinoKinds: the actions their requests enter
// and the functions that end them. Each kind's file supplies its descriptor,
// either as the kind's case of the defaults or by registering it at start-up
// (both come back after a reset); a request the kind has no function for
// does nothing. Tests replace one through EnemyKindDescRegister.
#pragma once
#include <cstdint>

#include "enemy/enemy_work.h"

constexpr int32_t kNoKindAction = -1;

struct EnemyKindDesc {
  int32_t eat_action;    // eat_start; kNoKindAction: the kind does not eat
  int32_t sleep_action;  // sleep_start
  int32_t jump_action;   // jump and jump_target_dir; none: idle instead
  EnemyFunc eat_end;
  EnemyFunc sleep_end;
  EnemyFunc hunting_eat_end;                      // Tyrannosaurus
  void (*fight_end)(EnemyWork* e, int32_t role);  // Triceratops, role 1 or 2
  EnemyFunc warm_egg_end;                         // Pteranodon
  bool (*flying)(const EnemyWork* e);             // Pteranodon; null: never flies
  float (*wing_length)(const EnemyWork* e);       // Pteranodon; null: 0
  EnemyFunc catch_egg_end;                        // Oviraptor
  EnemyFunc sit_end;
  EnemyFunc lie_flat_end;  // Ankylosaurus
  EnemyFunc neckup_end;    // Apatosaurus
};

// The descriptor of a kind 0 to 9, else null.
const EnemyKindDesc* EnemyKindDescOf(int32_t kind);
// Replaces a kind's descriptor; kinds outside 0 to 9 are refused with a line.
void EnemyKindDescRegister(int32_t kind, const EnemyKindDesc& desc);
// Every kind back to its default descriptor (tests).
void EnemyKindDescReset();
