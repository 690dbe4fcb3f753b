/*
 * Builds a complete set of enemy actions from only four motions: idle, walk, damage and die. Each
 * action is a pair of functions, an enter that sets speed, phase and first motion, and an exec
 * that carries the action on until it changes to another, mostly idle. Most of them pass this
 * file's motion requests and thresholds to shared action helpers; the attack and the facing turn
 * are worked out here. Phase links the two halves, since exec chooses its step by what enter or an
 * earlier exec left there.
 */
#include "enemy/enemy_standin_actions.h"

#include <cmath>

#include "enemy/enemy_actions.h"
#include "enemy/enemy_ai_kind.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_kinds.h"
#include "enemy/enemy_query.h"
#include "framework/walker_query.h"
#include "render/angle.h"

const char* const kCommonMotionNames[] = {"DINO_IDLE", "DINO_WALK", "DINO_DAMAGE", "DINO_DIE", "motion_end"};

namespace {
constexpr float kBlend = 8.0f;
constexpr float kThreshold = 30.0f;  // degrees: notice, look-back and escape turn requests
constexpr float kRotateThreshold = 10.0f;
constexpr float kRotateTurn = 90.0f;  // degrees one turn motion turns
const MotionRequest kIdle = {-1, kMotIdle, kBlend};
// The shared helper expects one request per level; here every level plays the same idle.
const MotionRequest kIdleByLevel[4] = {kIdle, kIdle, kIdle, kIdle};
const MotionRequest kIdleTwice[2] = {kIdle, kIdle};
const MotionRequest kIdleBySide[kSides] = {kIdle, kIdle, kIdle};
const MotionRequest kWalk = {-1, kMotWalk, kBlend};
// Rotate and escape: phase 1 turns or runs, phase 2 ends.
const MotionRequest kToPhase1[kSides] = {{1, kMotWalk, kBlend}, {1, kMotWalk, kBlend}, {1, kMotWalk, kBlend}};
const MotionRequest kToPhase2[kSides] = {{2, kMotIdle, kBlend}, {2, kMotIdle, kBlend}, {2, kMotIdle, kBlend}};
const MotionRequest kStrike = {kAttackStrike, kMotDamage, 4.0f};
const EnemyMoveParams kMove = {0.02f, 30.0f, kMotWalk, kMotWalk, kMotWalk, 90.0f};
const EnemyMoveParams kApproach = {0.05f, 30.0f, kMotWalk, kMotWalk, kMotWalk, 90.0f};
constexpr float kApproachCone = 30.0f;  // degrees

void IdleEnter(EnemyWork* e) { EnemyIdleEnter(e, kIdleByLevel); }
void FidgetEnter(EnemyWork* e) { EnemyFidgetEnter(e, kIdleTwice); }
void ToIdleAtEnd(EnemyWork* e) { EnemyActionAtMotionEnd(e, 0.0f, kActIdle); }

void WalkEnter(EnemyWork* e) { EnemyWalkEnter(e, kWalk); }
void RunEnter(EnemyWork* e) { EnemyRunEnter(e, kWalk); }
void FullRunEnter(EnemyWork* e) { EnemyFullRunEnter(e, kWalk); }
void MoveExec(EnemyWork* e) {
  EnemyMoveExec(e, kMove, kIdle);
  // Tested after the move, so the call in which the enemy stops also sends it to idle. Walk, run
  // and full run share this exec and differ in their enter functions.
  if (e->move_substate == kMoveStopped) EnemyStopToIdle(e);
}

void RotateEnter(EnemyWork* e) { EnemyRotateEnter(e, 0.0f, kRotateThreshold, kRotateTurn, kToPhase1); }
void RotateExec(EnemyWork* e) {
  if (e->phase == 1)
    EnemyRotateTurnExec(e, 0.0f, kToPhase2);
  else if (e->phase == 2)
    EnemyRotateEndExec(e);
}

// An attack that goes somewhere first approaches at the run speed; on the
// spot, or once near enough, it strikes and tests its hit at the end.
void AttackEnter(EnemyWork* e) {
  // Clears a stop request left from before, which would otherwise end the new approach on its
  // first call.
  e->stop_attack_move = 0;
  if (e->attack_kind & (kAttackFollowPlayer | kAttackToPoint)) {
    e->target_speed = e->run_speed;
    EnemyMoveStart(e, kMotWalk, kBlend);
    e->phase = kAttackApproach;
  } else {
    e->speed = 0.0f;
    EnemyPlayRequest(e, kStrike);
  }
}
void AttackExec(EnemyWork* e) {
  if (e->phase == kAttackApproach) {
    if (e->attack_kind & kAttackFollowPlayer) {
      // Only an attack that follows the player refreshes its target on each call; one aimed at a
      // point keeps the target it was given.
      e->move_target = GetWalkerPosition();
      e->move_counter += 1;
      // A negative limit means no limit. With a limit of 60 and a counter starting at 0, the
      // approach is stopped on the 61st call.
      if (e->move_counter_limit >= 0 && e->move_counter > e->move_counter_limit) e->stop_attack_move = 1;
    }
    // Far off its heading it turns where it stands: a charge at full speed
    // turning by a share of the error would circle the player.
    const float off = EnemyTargetAngle(&e->task, e->move_target);
    if (fabsf(off) > kApproachCone) {
      const float limit = e->turn_rate_limit;
      e->speed = 0.0f;
      // Turns by the error but at most by the limit: with a limit of 4, an error of 50 turns 4 and
      // one of -50 turns -4.
      ObjRotateLocalY(&e->task, off > limit ? limit : (off < -limit ? -limit : off));
    } else {
      EnemyMoveUpdate(e, kApproach);
    }
    const float dx = e->move_target.x - e->task.position.x, dz = e->move_target.z - e->task.position.z;
    // The larger distance decides: attack_range 3 and arrive_distance 5 start the strike within 5
    // units, measured in the ground plane.
    const float reach = fmaxf(e->attack_range, e->arrive_distance);
    if (e->stop_attack_move || e->move_substate >= kMoveFinishing || dx * dx + dz * dz <= reach * reach) {
      // Reaching the target, a stop request and a finishing move all end here. The strike request
      // moves the action out of the approach phase, so later calls go to the motion test below.
      e->speed = 0.0f;
      e->stop_attack_move = 0;
      EnemyPlayRequest(e, kStrike);
    }
    return;
  }
  if (!EnemyMotionDone(e, 0.0f)) return;
  // Tested once, when the strike motion has ended; the change to idle right after it keeps the
  // same strike from hitting twice.
  EnemyAttackHitPlayer(e);
  EnemyChangeAction(e, kActIdle);
}

void EscapeEnter(EnemyWork* e) { EnemyEscapeEnter(e, kThreshold, kToPhase1); }
void EscapeExec(EnemyWork* e) {
  // Phase 1 hands on the request that leads to phase 2, and phase 2 stops into idle. Any other
  // phase runs the slow step, whose request leads to phase 1.
  if (e->phase == 1)
    EnemyEscapeBorderExec(e, 0.02f, kToPhase2[kSideStraight]);
  else if (e->phase == 2)
    EnemyStopToIdle(e);
  else
    EnemyEscapeSlowExec(e, 0.02f, kToPhase1[kSideStraight]);
}

void NoticeEnter(EnemyWork* e) { EnemyNoticeEnter(e, kThreshold, kIdleBySide); }
void LookBackEnter(EnemyWork* e) { EnemyLookBackEnter(e, kThreshold, kIdleBySide); }
// Notice and look-back face the player while the motion plays.
void FaceExec(EnemyWork* e) {
  const float a = EnemyTargetAngle(&e->task, GetWalkerPosition());
  const float limit = e->turn_rate_limit;
  // An error smaller than the limit is turned in full, so the enemy ends facing the player and
  // does not swing past.
  ObjRotateLocalY(&e->task, a > limit ? limit : (a < -limit ? -limit : a));
  ToIdleAtEnd(e);
}

const DinoKind* RowOf(const EnemyWork* e) { return EnemyKindRow(e->kind); }
// Relies on the kind having a row, which EnemyCreate checks before it makes an enemy. The same
// holds for DieEnter.
void DamageEnter(EnemyWork* e) { EnemyPlayDamageRow(e, RowOf(e)->damage_rows); }
void DamageExec(EnemyWork* e) {
  if (EnemyMotionDone(e, 0.0f)) EnemyResumeAfterDamage(e);
}
void DieEnter(EnemyWork* e) { EnemyPlayDieRow(e, RowOf(e)->die_rows); }
// Stops the enemy without requesting a motion; ToIdleAtEnd then returns it to idle once the
// current motion is done.
void KindEnter(EnemyWork* e) { e->speed = 0.0f; }
}  // namespace

// Rows carry no action number, so their position alone tells them apart: keep the order, including
// the empty row. The last seven rows share one placeholder pair that only stops and goes back to
// idle.
const EnemyActionRow kStandinActions[kStandinActionRows] = {
    {IdleEnter, EnemyIdleExec}, {FidgetEnter, ToIdleAtEnd}, {WalkEnter, MoveExec},     {RunEnter, MoveExec},
    {FullRunEnter, MoveExec},   {RotateEnter, RotateExec},  {AttackEnter, AttackExec}, {DieEnter, EnemyCorpseUpdate},
    {DamageEnter, DamageExec},  {EscapeEnter, EscapeExec},  {NoticeEnter, FaceExec},   {LookBackEnter, FaceExec},
    {nullptr, nullptr},         {KindEnter, ToIdleAtEnd},   {KindEnter, ToIdleAtEnd},  {KindEnter, ToIdleAtEnd},
    {KindEnter, ToIdleAtEnd},   {KindEnter, ToIdleAtEnd},   {KindEnter, ToIdleAtEnd},  {KindEnter, ToIdleAtEnd},
};
