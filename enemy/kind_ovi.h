// The Oviraptor (kind 4): its row of the kind table, its actions (catching
// and carrying eggs, the jump, the claw scratch, sitting and sleeping) and
// its update. The jump's airborne phases are shared with the Velociraptor.
#pragma once
#include <cstdint>

#include "enemy/enemy_kind_desc.h"
#include "enemy/enemy_kinds.h"
#include "enemy/enemy_work.h"

extern const DinoKind kOviKindRow;

enum OviAction : int32_t {
  kOviCatchEgg = 13,
  kOviJump = 14,
  kOviEat = 15,
  kOviSit = 16,
  kOviSitSleep = 17,
  kOviActions = 18,
};

enum OviMotion : int32_t {
  kOviMotRun = 14,
  kOviMotPickUpEgg = 60,
  kOviMotCarryDash = 61,
};

// The kind's fields in the enemy's kind work area.
struct OviWork {
  int32_t carrying;     // 1 while it carries an egg
  float egg_reach;      // squared: an egg this near is picked up where it stands
  int32_t ground_follow;
  int32_t corpse_count;  // a special one's corpse on a stage of kind 1
  int32_t corpse_limit;
};
static_assert(sizeof(OviWork) <= sizeof(EnemyWork::kind_work), "Oviraptor work fits the kind area");
inline OviWork* Ovi(EnemyWork* e) { return reinterpret_cast<OviWork*>(e->kind_work); }

// Motion numbers the Oviraptor and the Velociraptor share for the jump.
enum RaptorJumpMotion : int32_t {
  kRaptorMotJumpBefore = 41,
  kRaptorMotJumpUpBlend = 42,
  kRaptorMotJumpUp = 43,
  kRaptorMotJumpDown = 44,
  kRaptorMotJumpLanding = 46,
};
// Phases 1 to 4 of the jump: rising through JUMP_UP, falling in JUMP_DOWN,
// landing; at the end of the landing the wall push-out is back and the
// enemy idles. Phase 1 turns by the turn step when the jump has a target.
void RaptorJumpExec(EnemyWork* enemy);
// The kind's own end functions and actions (the others do nothing for it).
EnemyKindDesc OviKindDesc();
