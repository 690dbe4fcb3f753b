// The enemy's frame: the per-frame order, the action machine, motions by
// number, motion events, the enemy camera shake, and the draw callbacks.
#pragma once
#include <cstdint>

#include "enemy/enemy_work.h"

struct DinoKind;

// The steps of one update, for tests that record their order.
enum EnemyFrameStep {
  kStepOnScreen,
  kStepMotion,
  kStepDistance,
  kStepHits,
  kStepThink,
  kStepExec,
  kStepPose,
  kStepEvents,
};
typedef void (*EnemyStepHook)(EnemyWork* enemy, EnemyFrameStep step);
// Null in the game.
void SetEnemyStepHook(EnemyStepHook hook);

typedef int32_t (*EnemyCueMap)(const EnemyWork* enemy, int32_t cue);
// A kind's update: the on-screen flag, EnemyThinkUpdate, the kind's own
// check when it has one (the Triceratops' fight), then the motion events with
// the row's factors (their cues through the map when there is one). Returns
// at once when the enemy's slot was freed on the way (a corpse that finished
// fading).
typedef void (*EnemyKindCheck)(EnemyWork* enemy);
void EnemyKindUpdate(EnemyWork* enemy, const DinoKind* kind, EnemyCueMap map = nullptr,
                     EnemyKindCheck before_events = nullptr);
void EnemyThinkUpdate(EnemyWork* enemy);
// The first event of the current motion on this frame; its cue goes
// through the map when there is one.
void EnemyFireMotionEvents(EnemyWork* enemy, const DinoKind* kind, EnemyCueMap map = nullptr);
void EnemyDrawPrep(EnemyWork* enemy);
void EnemyDrawShadow(EnemyWork* enemy);
void EnemyUpdateOnScreenFlag(EnemyWork* enemy);

// Nothing while dying; else previous action and phase kept, phase 0, the
// enter function of the new action.
void EnemyChangeAction(EnemyWork* enemy, int action);
void EnemyChangeActionIfNew(EnemyWork* enemy, int action);
// The current action, or the one before a damage or die action.
bool EnemyInAction(const EnemyWork* enemy, int action);
// 0 in one of the kind's free actions, else 1.
int EnemyIsActionBusy(const EnemyWork* enemy);

void EnemySetMotion(EnemyWork* enemy, int32_t number, float blend);
// At the motion's last frame - 1: the next number that is not "dummy",
// wrapping at "motion_end", started without blending.
void EnemyNextMotion(EnemyWork* enemy, const char* const* names);
bool EnemyMotionDone(const EnemyWork* enemy, float margin);
// Plays a request: its motion when not negative, its phase when not negative.
void EnemyPlayRequest(EnemyWork* enemy, const MotionRequest& request);

// Shakes the game camera by s x (R - d) / R when the player is within
// R = s x the shake radius factor; never on stage 101.
void EnemyCameraShake(EnemyWork* enemy, float strength, int32_t frames);
