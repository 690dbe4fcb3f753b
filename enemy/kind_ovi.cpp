// The Oviraptor's tables, actions and update.
#include "enemy/kind_ovi.h"

#include <cmath>
#include <cstdlib>

#include "enemy/egg.h"
#include "enemy/enemy_actions.h"
#include "enemy/enemy_ai_kind.h"
#include "enemy/enemy_ai_move.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_kind_desc.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_spawn.h"
#include "enemy/kind_helpers.h"
#include "framework/stage_table.h"
#include "framework/walker_query.h"
#include "render/angle.h"
#include "render/model_instance.h"
#include "render/model_manager.h"

namespace {
// The same bit as in KindGroundFollowByPlacement. The two must stay equal, because OviUpdate
// rewrites the bit after that set-up.
constexpr uint32_t kCollGroundFollow = 0x2;
constexpr int32_t kCorpseStageKind = 1;  // where a special one's corpse fades on its own time
constexpr float kCorpseFade = 0.001f;
// StartPickUp divides the angle to the egg by this and CatchEggExec turns while the frame is below
// it, so the turn is over well before the catch on frame 100.
constexpr float kPickUpTurnFrames = 70.0f;
constexpr int32_t kEggCatchFrame = 100;
constexpr float kScratchTurnFrames = 25.0f;
constexpr int32_t kScratchHitFrame = 50;
constexpr float kLungeSpeed = 0.1f;
// These values are the action's phase. Most are set through a MotionRequest; the charge and the
// break-off are written to e->phase directly.
enum ScratchPhase : int32_t { kScratchWindUp = 0, kScratchCharge = 1, kScratchClaw = 2, kScratchBack = 3,
                              kScratchBreakOff = 4 };

// The position in this list is the motion number used as a bare figure below: 6 is OVI_WALK, 49
// OVI_SCRATCH. The dummies hold unused numbers open, so removing one would shift all that follow.
const char* const kMotionNames[] = {
    "OVI_IDLE_A", "OVI_IDLE_B", "OVI_IDLE_C", "dummy", "dummy", "dummy", "OVI_WALK", "OVI_WALK_STOP", "dummy",
    "dummy", "dummy", "dummy", "dummy", "dummy", "OVI_RUN", "OVI_RUN_STOP", "dummy", "dummy", "OVI_TURN_AROUND_R",
    "OVI_TURN_AROUND_L", "dummy", "dummy", "dummy", "OVI_TURN_R", "dummy", "dummy", "OVI_TURN_L", "dummy", "dummy",
    "dummy", "dummy", "dummy", "dummy", "OVI_DMG_S_BODY_BACK", "OVI_DMG_S_BODY_FRONT", "dummy", "OVI_DMG_S_HEAD",
    "OVI_DMG_L_HEART_FALL", "OVI_DMG_L_BRAIN_FALL", "OVI_DMG_ACCUM_DIE", "dummy", "OVI_JUMP_BEFORE",
    "OVI_JUMP_UP_INTERPOLATION", "OVI_JUMP_UP", "OVI_JUMP_DOWN", "OVI_JUMP_DOWN_INTERPOLATION", "OVI_JUMP_LANDING",
    "OVI_SCRATCH_CHARGE_START", "OVI_CHARGE", "OVI_SCRATCH", "OVI_SCRATCH_END", "OVI_EAT_START", "OVI_EAT_DURING",
    "OVI_EAT_END", "OVI_SIT_START", "OVI_SIT_DURING", "OVI_SIT_END", "OVI_SLEEP_START", "OVI_SLEEP_DURING",
    "OVI_SLEEP_END", "OVI_PICKUP_EGG", "OVI_CARRY_DASH", "OVI_DMG_DURING_JUMP", "OVI_DMG_L_RUN_INST", "OVI_RUN_DMG",
    "OVI_DMG_L_SIT_FALL", "OVI_DMG_L_SLEEP_FALL", "motion_end",
};
// The closing "motion_end" is not a motion: 68 strings give 67.
constexpr uint32_t kMotionCount = sizeof kMotionNames / sizeof kMotionNames[0] - 1;
static_assert(kMotionCount == 67, "67 motions");

// In the order of enum Bone, whose values are indices into this list. A new bone also needs the
// count in kOviKindRow raised.
const char* const kBones[] = {"LfinB_eff", "RfinB_eff", "chest_eff", "Lleg_root",
                              "Rleg_root", "chest_bone2", "Lleg_bone1", "ovi"};
enum Bone : int32_t { kFootL = 0, kFootR = 1, kChest = 2, kLegL = 3, kLegR = 4, kChest2 = 5, kLegL1 = 6, kRoot = 7 };

// Sheet 14 is the kind's own.
constexpr int32_t C(int32_t cue) { return 14 * 256 + cue; }
// A plain sound names no bone (-1). C(3) is 14 * 256 + 3 = 3587; cues such as 2056 are given as
// whole numbers instead.
constexpr MotionEvent S(int32_t f, int32_t cue) { return MotionEvent{f, cue, 1.0f, -1, kEventSound}; }
constexpr MotionEvent FL(int32_t f) { return MotionEvent{f, 2057, 1.0f, kFootL, kEventFootFall}; }
constexpr MotionEvent FR(int32_t f) { return MotionEvent{f, 2057, 1.0f, kFootR, kEventFootFall}; }
constexpr MotionEvent Body(int32_t f, int32_t bone) { return MotionEvent{f, 2067, 1.0f, bone, kEventBodyFall}; }
// Despite its event type this is used for the jump landing and for the foot in the step back after
// the scratch.
constexpr MotionEvent Stamp(int32_t f, int32_t bone) { return MotionEvent{f, 2063, 1.0f, bone, kEventTailStrike}; }
const MotionEvent kIdleB[] = {S(10, C(3)), S(70, C(3))};
const MotionEvent kIdleC[] = {FL(40), FR(166)};
const MotionEvent kWalk[] = {FL(14), FR(63)};
const MotionEvent kWalkStop[] = {FL(14), FR(63), FL(94)};
const MotionEvent kRun[] = {FL(11), FR(32)};
const MotionEvent kRunStop[] = {FL(11), FR(26)};
const MotionEvent kTurnAroundR[] = {FL(35), FR(150)};
const MotionEvent kTurnAroundL[] = {FL(34), FR(150)};
const MotionEvent kTurn[] = {FL(28), FR(56)};
const MotionEvent kHeartFall[] = {S(1, C(8)), Body(49, kLegL)};
const MotionEvent kBrainFall[] = {S(10, C(8)), Body(39, kLegR)};
const MotionEvent kAccumDie[] = {S(1, C(8)), FL(26), Body(70, kChest)};
const MotionEvent kJumpLanding[] = {Stamp(4, kRoot)};
const MotionEvent kChargeStart[] = {S(14, C(1)), FL(21)};
const MotionEvent kCharge[] = {FL(7), FR(19)};
const MotionEvent kScratch[] = {FL(6), FR(14), S(20, C(1)), S(50, 2066), FL(56), FR(60)};
const MotionEvent kScratchEnd[] = {Stamp(46, kFootR), Stamp(48, kFootR)};
const MotionEvent kEatDuring[] = {FL(20), S(27, 2056), S(51, 2056), FR(93), S(102, 2056), S(123, 2056)};
const MotionEvent kSitStart[] = {FL(21)};
const MotionEvent kSitEnd[] = {FL(25)};
const MotionEvent kSleepEnd[] = {FL(65)};
const MotionEvent kCarryDash[] = {FL(12), FR(36)};
const MotionEvent kRunInst[] = {S(1, C(8)), Body(16, kChest2), Body(44, kLegL1)};
const MotionEvent kRunDmg[] = {FL(3)};
const MotionEvent kSitFall[] = {S(1, C(8)), Body(49, kLegL)};

// The length comes from the array's type, so a list can grow without a count to keep in step: kRun
// yields 2.
template <size_t N>
constexpr MotionEventList Ev(const MotionEvent (&e)[N]) {
  return MotionEventList{e, static_cast<uint32_t>(N)};
}
constexpr MotionEventList kNone = {nullptr, 0};
// Indexed by motion number like kMotionNames. Some lists serve two motions: kTurn for 23 and 26,
// kSitStart for 54 and 57, kSitFall for 65 and 66.
const MotionEventList kEvents[kMotionCount] = {
    kNone,          Ev(kIdleB),       Ev(kIdleC),    kNone,         kNone,          kNone,
    Ev(kWalk),      Ev(kWalkStop),    kNone,         kNone,         kNone,          kNone,
    kNone,          kNone,            Ev(kRun),      Ev(kRunStop),  kNone,          kNone,
    Ev(kTurnAroundR), Ev(kTurnAroundL), kNone,       kNone,         kNone,          Ev(kTurn),
    kNone,          kNone,            Ev(kTurn),     kNone,         kNone,          kNone,
    kNone,          kNone,            kNone,         kNone,         kNone,          kNone,
    kNone,          Ev(kHeartFall),   Ev(kBrainFall), Ev(kAccumDie), kNone,         kNone,
    kNone,          kNone,            kNone,         kNone,         Ev(kJumpLanding), Ev(kChargeStart),
    Ev(kCharge),    Ev(kScratch),     Ev(kScratchEnd), kNone,       Ev(kEatDuring), kNone,
    Ev(kSitStart),  kNone,            Ev(kSitEnd),   Ev(kSitStart), kNone,          Ev(kSleepEnd),
    kNone,          Ev(kCarryDash),   kNone,         Ev(kRunInst),  Ev(kRunDmg),    Ev(kSitFall),
    Ev(kSitFall),
};

// Hit part, next phase, motion, blend. The row with part 0 is the default, for hits that no other
// row names.
const EnemyDamageRow kDamageRows[] = {
    {kHitChest, 0, 34, 10.0f}, {kHitWaist, 0, 33, 10.0f}, {kHitHead, 0, 36, 10.0f}, {0, 0, 34, 10.0f}};
const EnemyDamageRow kDieRows[] = {{kHitHead, 0, 38, 10.0f}, {kHitChest, 0, 37, 10.0f}, {0, 0, 39, 10.0f}};
// Deaths that the action before picks, one default row each.
const EnemyDamageRow kDieInAir[] = {{0, 1, 62, 10.0f}};
const EnemyDamageRow kDieSitting[] = {{0, 0, 65, 10.0f}};
const EnemyDamageRow kDieSleeping[] = {{0, 0, 66, 10.0f}};
const EnemyDamageRow kDieRunning[] = {{0, 0, 63, 10.0f}};

// Acceleration, the angle in degrees beyond which a big turn is made, three motions and the
// degrees turned per motion. Walking turns 45 degrees a motion, the charge 90.
const EnemyMoveParams kWalkMove = {0.02f, 5.0f, 6, 6, 6, 45.0f};
const EnemyMoveParams kChargeMove = {0.02f, 5.0f, 48, 48, 48, 90.0f};

bool Carrying(EnemyWork* e) { return Ovi(e)->carrying != 0; }
// Phases 1 to 3 of RaptorJumpExec are those that fly; 0 is the crouch and 4 the landing, where a
// hit is taken as on the ground.
bool Airborne(const EnemyWork* e) { return e->previous_phase >= 1 && e->previous_phase <= 3; }
void ToIdleAtEnd(EnemyWork* e) { EnemyActionAtMotionEnd(e, 0.0f, kActIdle); }
void ToIdle(EnemyWork* e) { EnemyChangeAction(e, kActIdle); }

void IdleEnter(EnemyWork* e) {
  static const MotionRequest r[4] = {{-1, 0, 20.0f}, {-1, 0, 20.0f}, {-1, 0, 20.0f}, {-1, 0, 20.0f}};
  EnemyIdleEnter(e, r);
}
void FidgetEnter(EnemyWork* e) {
  static const MotionRequest r[2] = {{-1, 1, 10.0f}, {-1, 2, 10.0f}};
  EnemyFidgetEnter(e, r);
}

void WalkEnter(EnemyWork* e) { EnemyWalkEnter(e, MotionRequest{0, 6, 10.0f}); }
void WalkExec(EnemyWork* e) { KindMoveThenIdle(e, kWalkMove, MotionRequest{1, 7, 0.0f}); }

// RunExec asks again on each update, so the motion follows the carrying flag even in the middle of
// a run.
int32_t RunMotion(EnemyWork* e) { return Carrying(e) ? kOviMotCarryDash : kOviMotRun; }
void RunEnter(EnemyWork* e) { EnemyRunEnter(e, MotionRequest{0, RunMotion(e), 10.0f}); }
void RunExec(EnemyWork* e) {
  if (e->phase == 0) {
    const int32_t m = RunMotion(e);
    const EnemyMoveParams p = {0.02f, 5.0f, m, m, m, 60.0f};
    // Without an egg the run ends in phase 2, where stop motion 15 plays out before the idle. With
    // an egg there is no stop motion (-1), and phase 1 goes to idle on the next update.
    EnemyMoveExec(e, p, Carrying(e) ? MotionRequest{1, -1, 0.0f} : MotionRequest{2, 15, 0.0f});
  } else if (e->phase == 1) {
    ToIdle(e);
  } else {
    ToIdleAtEnd(e);
  }
}

void RotateEnter(EnemyWork* e) {
  static const MotionRequest r[kSides] = {{0, 23, 10.0f}, {0, 26, 10.0f}, {0, 23, 10.0f}};
  EnemyRotateEnter(e, 0.001f, 10.0f, 45.0f, r);
}
void RotateExec(EnemyWork* e) {
  // No end motion is given (-1): the end of the turn just moves to phase 1, which resumes on the
  // next update.
  static const MotionRequest kDone[kSides] = {{1, -1, 0.0f}, {1, -1, 0.0f}, {1, -1, 0.0f}};
  if (e->phase == 0)
    EnemyRotateTurnExec(e, 0.02f, kDone);
  else
    EnemyResumeAfterDamage(e);
}

// The scratch: wind-up, a charge at the target unless it is already near
// and in front, the claw with a lunge and its hit on frame 50, the step back.
void ScratchEnter(EnemyWork* e) {
  EnemyPlayRequest(e, MotionRequest{kScratchWindUp, 47, 10.0f});
  // A flag left over from an earlier attack would send the charge straight to the break-off.
  e->stop_attack_move = 0;
  e->target_speed = e->speed = e->full_run_speed;
}
// Aims at the player's present position, not at move_target, and spreads the angle over the claw's
// first 25 frames: 50 degrees to the side gives 2 degrees a frame.
void StartClaw(EnemyWork* e) {
  e->turn_step = EnemyTargetAngle(&e->task, GetWalkerPosition()) / kScratchTurnFrames;
}
void ScratchExec(EnemyWork* e) {
  const float frame = e->task.model.frame;
  switch (e->phase) {
    case kScratchWindUp:
      if (!EnemyMotionDone(e, 0.0f)) return;
      // Already within reach and angle of the target: the charge is left out and the claw follows
      // the wind-up at once.
      if (CheckPosInViewCone(&e->task, e->move_target, e->attack_angle, e->arrive_distance)) {
        EnemyPlayRequest(e, MotionRequest{kScratchClaw, 49, 0.0f});
        StartClaw(e);
      } else {
        EnemyMoveStart(e, 48, 0.0f);
        // EnemyMoveStart is given a motion but no phase, so the phase is set by hand.
        e->phase = kScratchCharge;
      }
      return;
    case kScratchCharge:
      // With this flag the target is refreshed on each update and the chase is limited: with a
      // limit of 100 the update that counts 101 breaks off. Without it the charge runs to the
      // target already set.
      if (e->attack_kind & kAttackFollowPlayer) {
        e->move_target = GetWalkerPosition();
        e->move_counter += 1;
        if (e->move_counter > e->move_counter_limit) e->phase = kScratchBreakOff;
      }
      if (e->stop_attack_move) e->phase = kScratchBreakOff;
      // A charge broken off just above must not move or start the claw any more; the default case
      // takes over on the next update.
      if (e->phase != kScratchCharge) return;
      EnemyMoveUpdate(e, kChargeMove);
      // Past this point the charge is ending but its motion still plays. The claw's turn is worked
      // out anew on each of these updates, so it is fresh when motion 49 begins.
      if (e->move_substate < kMoveFinishing) return;
      StartClaw(e);
      EnemyRequestAtMotionEnd(e, 0.0f, MotionRequest{kScratchClaw, 49, 0.0f});
      return;
    case kScratchClaw:
      if (frame < kScratchTurnFrames) ObjRotateLocalY(&e->task, e->turn_step);
      // The lunge runs from frame 25 to 57, and only while the player is more than a body length
      // away, so it closes a gap without pushing on into a player who is near.
      if (frame >= 25.0f && frame <= 57.0f && e->player_distance > e->body_length) {
        e->target_speed = e->speed = kLungeSpeed;
        EnemySpeedUpStep(e, 0.02f, nullptr);
      }
      // The exact compare keeps the hit to one frame of the claw; it relies on the motion landing
      // on 50 itself.
      if (frame == static_cast<float>(kScratchHitFrame)) EnemyAttackHitPlayer(e);
      if (!EnemyMotionDone(e, 0.0f)) return;
      // Prepares the step back: the negative speed is what moves the enemy backwards, while
      // target_speed stays positive as the measure for the acceleration in the next phase.
      e->target_speed = kLungeSpeed;
      e->speed = -kLungeSpeed;
      EnemyPlayRequest(e, MotionRequest{kScratchBack, 50, 0.0f});
      return;
    case kScratchBack:
      // A straight step back, whoever stands in front: the speed-down step
      // would stand still with the player near, which is where it scratched.
      if (frame >= 10.0f && frame <= 47.0f) {
        // Subtracts 0.02 * 0.1 = 0.002 an update, so the speed goes -0.1, -0.102, -0.104 and the
        // step back quickens, to about -0.176 after the 38 whole frames from 10 to 47.
        e->speed = fminf(e->speed - 0.02f * e->target_speed, e->target_speed);
        EnemyClampToStage(e);
      }
      ToIdleAtEnd(e);
      return;
    // The break-off: keeps moving forward until the motion under way has played out, then idles.
    default:
      EnemySpeedUpStep(e, 0.02f, nullptr);
      ToIdleAtEnd(e);
      return;
  }
}

// The reach: how far the beak's egg holder lies from the body. A model
// without the holder reaches one body length.
float EggReach(EnemyWork* e) {
  zvVec node;
  // Squared like the other result, since both callers compare it with a squared distance.
  if (GetBoneWorldPos(&e->task, &node, "_Egg_con") < 0) return e->body_length * e->body_length;
  const float dx = node.x - e->task.position.x, dz = node.z - e->task.position.z;
  return dx * dx + dz * dz;
}
// Height is left out, so an egg lying higher or lower counts as reached once it is close enough on
// the flat.
float FlatDistanceSq(const zvVec& a, const zvVec& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}
// Phase 1 of the catch. An egg 35 degrees to the side gives a turn of 0.5 degrees a frame over 70
// frames.
void StartPickUp(EnemyWork* e, const zvVec& egg) {
  EnemyPlayRequest(e, MotionRequest{1, kOviMotPickUpEgg, 5.0f});
  e->turn_step = EnemyTargetAngle(&e->task, egg) / kPickUpTurnFrames;
}

void CatchEggEnter(EnemyWork* e) {
  // The egg is kept by number and looked up again in each function, because it may be gone by
  // then; a null result ends the catch.
  const EggWork* g = EggFindByNo(e->target_egg);
  if (g == nullptr) {
    ToIdle(e);
    return;
  }
  OviWork* w = Ovi(e);
  // Measured once in the pose at the start and stored, so that the run-up in CatchEggExec tests
  // against the same reach.
  w->egg_reach = EggReach(e);
  if (FlatDistanceSq(e->task.position, g->task.position) <= w->egg_reach) {
    StartPickUp(e, g->task.position);
    return;
  }
  EnemyPlayRequest(e, MotionRequest{0, kOviMotRun, 10.0f});
  // The run-up heads for where the egg lies now; CatchEggExec does not refresh this point, but the
  // turn in StartPickUp uses the egg's position at that moment.
  e->move_target = zvVec{g->task.position.x, 0.0f, g->task.position.z};
  e->target_speed = e->speed = e->run_speed;
}
void CatchEggExec(EnemyWork* e) {
  const EggWork* g = EggFindByNo(e->target_egg);
  if (e->phase == 0) {
    if (g == nullptr) {
      ToIdle(e);
      return;
    }
    EnemyMoveRecord r;
    EnemySpeedUpStep(e, 0.02f, &r);
    // egg_reach is already squared: a value of 2.25 starts the pick-up at less than 1.5 from the
    // target.
    if (r.distance * r.distance < Ovi(e)->egg_reach) StartPickUp(e, g->task.position);
    return;
  }
  // The frame is cut to a whole number below, so 100.0 and 100.5 both count as frame 100; the test
  // for an existing link stops the second one from catching again.
  const float frame = e->task.model.frame;
  if (static_cast<int32_t>(frame) < static_cast<int32_t>(kPickUpTurnFrames)) ObjRotateLocalY(&e->task, e->turn_step);
  // Once: the egg is ours from this frame on.
  if (static_cast<int32_t>(frame) == kEggCatchFrame && e->task.link == nullptr && !EggCatch(e, e->target_egg)) {
    ToIdle(e);
    return;
  }
  if (!EnemyMotionDone(e, 0.0f)) return;
  // An egg that never reached the beak is not carried; the catch ends either way.
  Ovi(e)->carrying = EggIsAttached(e) ? 1 : 0;
  ToIdle(e);
}
// Cuts short a catch under way. In any other action, a run with the egg included, the link and the
// carrying flag are left alone.
void CatchEggEnd(EnemyWork* e) {
  if (EnemyAction(e) != kOviCatchEgg) return;
  // The egg sees its carrier gone and falls back onto the ground.
  e->task.link = nullptr;
  Ovi(e)->carrying = 0;
  ToIdle(e);
}

void JumpEnter(EnemyWork* e) {
  // From the first jump on, an enemy placed high up follows the ground as well; OviUpdate holds
  // the collision flag off until the jump is over.
  Ovi(e)->ground_follow = 1;
  // A hit in the air passes through kActDamage and comes back here, so the jump goes on with the
  // fall in phase 3. Otherwise it starts at phase 1, without the crouch of phase 0.
  if (e->previous_action == kActDamage)
    EnemyJumpEnter(e, MotionRequest{3, kRaptorMotJumpDown, 10.0f});
  else
    EnemyJumpEnter(e, MotionRequest{1, kRaptorMotJumpUpBlend, 10.0f});
  // Worked out after the jump motion has been requested, as the step is per frame of the motion.
  // RaptorJumpExec applies it in phases 0 and 1, so a jump resumed in the fall does not turn.
  if (e->action_option == 1) e->turn_step = EnemyPerMotionFrame(e, e->target_angle);
}

void HeldEnter(EnemyWork* e, int32_t start) { EnemyPlayRequest(e, MotionRequest{0, start, 10.0f}); }
// Phase 0 is the start motion, 1 the held one and 2 the end motion. Nothing here leaves phase 1:
// the enemy stays in it until EndHeld or another action moves it on.
void HeldExec(EnemyWork* e, int32_t during) {
  if (e->phase == 0)
    EnemyRequestAtMotionEnd(e, 0.0f, MotionRequest{1, during, 0.0f});
  else if (e->phase == 2)
    ToIdleAtEnd(e);
}
void EatEnter(EnemyWork* e) { HeldEnter(e, 51); }
void EatExec(EnemyWork* e) { HeldExec(e, 52); }
void SitEnter(EnemyWork* e) { HeldEnter(e, 54); }
void SitExec(EnemyWork* e) { HeldExec(e, 55); }
void SleepEnter(EnemyWork* e) { HeldEnter(e, 57); }
void SleepExec(EnemyWork* e) { HeldExec(e, 58); }
// Acts on the given action in its held phase alone: a call during the start motion has no effect,
// and a repeated call does not restart the end motion.
void EndHeld(EnemyWork* e, int32_t action, int32_t motion, float blend) {
  if (EnemyAction(e) == action && e->phase == 1) EnemyPlayRequest(e, MotionRequest{2, motion, blend});
}
void EatEnd(EnemyWork* e) { EndHeld(e, kOviEat, 53, 10.0f); }
void SitEnd(EnemyWork* e) { EndHeld(e, kOviSit, 56, 5.0f); }
void SleepEnd(EnemyWork* e) { EndHeld(e, kOviSitSleep, 59, 5.0f); }

// The action before picks the phase: 1 for a hit in the air, which DamageExec goes on flying, 0
// for a hit on the ground.
void DamageEnter(EnemyWork* e) {
  const int32_t before = e->previous_action;
  if (before == kOviJump && Airborne(e)) {
    EnemyPlayRequest(e, MotionRequest{1, 62, 10.0f});
    // Stops the rise and the forward movement, so the enemy drops from where it was hit.
    e->jump_speed = e->speed = 0.0f;
  } else if (before == kActRun) {
    EnemyPlayRequest(e, MotionRequest{0, 64, 10.0f});
  } else {
    EnemyPlayDamageRow(e, kDamageRows);
  }
}
void DamageExec(EnemyWork* e) {
  if (e->phase == 0) {
    // A hit taken while running returns to the run, any other on the ground to the idle.
    EnemyActionAtMotionEnd(e, 0.0f, e->previous_action == kActRun ? kActRun : kActIdle);
  } else if (e->phase == 1) {
    // Landing is tested first. If the motion ends while still in the air, the jump action takes
    // over again and JumpEnter resumes it as a fall.
    if (EnemyJumpFly(e, &e->jump_speed, 0) == kJumpLanded)
      EnemyPlayRequest(e, MotionRequest{2, kRaptorMotJumpLanding, 0.0f});
    else
      EnemyActionAtMotionEnd(e, 0.0f, kOviJump);
  } else {
    ToIdleAtEnd(e);
  }
}

bool SpecialOnCorpseStage(const EnemyWork* e) {
  const StageParams* s = CurrentStageParams();
  // Without stage parameters the answer is false, and the corpse is left to EnemyCorpseUpdate.
  return e->spawn_type == kSpawnSpecial && s != nullptr && s->stage_kind == kCorpseStageKind;
}

void DieEnter(EnemyWork* e) {
  OviWork* w = Ovi(e);
  if (SpecialOnCorpseStage(e)) {
    w->corpse_count = 0;
    // A wait of 0 to 299 updates, drawn per enemy, so corpses lying together start to fade at
    // different times.
    w->corpse_limit = rand() % 300;
  }
  const int32_t before = e->previous_action;
  const EnemyDamageRow* rows = kDieRows;
  // The first match wins: a rocket kill on a sitting enemy plays the sitting fall, and the running
  // death is used for rockets only when none of the cases above applies.
  if (before == kOviJump && Airborne(e)) {
    rows = kDieInAir;
    e->jump_speed = e->speed = 0.0f;
  } else if (before == kOviSit) {
    rows = kDieSitting;
  } else if (before == kOviSitSleep) {
    rows = kDieSleeping;
  } else if (before == kActRun || before == kActFullRun || e->rocket_kill) {
    rows = kDieRunning;
  }
  EnemyPlayDieRow(e, rows);
}
void DieExec(EnemyWork* e) {
  OviWork* w = Ovi(e);
  switch (e->phase) {
    case 0:
      // The wait starts once EnemyDead holds, not with the killing hit. The count must exceed the
      // limit: with a limit of 0 the first such update already sets the fade.
      if (SpecialOnCorpseStage(e) && EnemyDead(e)) {
        w->corpse_count += 1;
        if (w->corpse_count > w->corpse_limit) e->task.model.far_fade_distance = kCorpseFade;
        // The corpse is gone: the corpse update must not free the slot again.
        if (e->task.model.alpha <= 0.0f) {
          DeleteTask(&e->task);
          return;
        }
      }
      break;
    // The fall of one killed in the air: motion 62 first, then the jump's down motion in phase 2
    // if the ground is still not reached. Landing in either phase leads to phase 0 with motion 39,
    // where the corpse's own time can run.
    case 1:
      if (EnemyJumpFly(e, &e->jump_speed, 0) == kJumpLanded)
        EnemyPlayRequest(e, MotionRequest{0, 39, 5.0f});
      else
        EnemyRequestAtMotionEnd(e, 0.0f, MotionRequest{2, kRaptorMotJumpDown, 0.0f});
      break;
    default:
      if (EnemyJumpFly(e, &e->jump_speed, 0) == kJumpLanded) EnemyPlayRequest(e, MotionRequest{0, 39, 5.0f});
      break;
  }
  EnemyCorpseUpdate(e);
}

// By the side asked (0 right, 1 left), or for look_back() by the side the
// player stands on.
const MotionRequest kLookBack[kSides] = {{-1, 18, 10.0f}, {-1, 19, 10.0f}, {-1, 18, 10.0f}};
void LookBackEnter(EnemyWork* e) { EnemyLookBackEnter(e, 0.0f, kLookBack); }
void MotionLoopEnter(EnemyWork* e) {
  e->motion_no = 0;
  EnemySetMotion(e, 0, 0.0f);
}
void MotionLoopExec(EnemyWork* e) { EnemyNextMotion(e, kMotionNames); }

// Indexed by action number, so the order must match the action values. Row 10 has no enter step
// and goes to idle on its first update; the kind's own actions start at row 13 with the egg catch.
const EnemyActionRow kActions[kOviActions] = {
    {IdleEnter, EnemyIdleExec},     {FidgetEnter, ToIdleAtEnd},   {WalkEnter, WalkExec},
    {RunEnter, RunExec},            {nullptr, nullptr},           {RotateEnter, RotateExec},
    {ScratchEnter, ScratchExec},    {DieEnter, DieExec},          {DamageEnter, DamageExec},
    {nullptr, nullptr},             {nullptr, ToIdle},            {LookBackEnter, ToIdleAtEnd},
    {MotionLoopEnter, MotionLoopExec}, {CatchEggEnter, CatchEggExec}, {JumpEnter, RaptorJumpExec},
    {EatEnter, EatExec},            {SitEnter, SitExec},          {SleepEnter, SleepExec},
};

void OviUpdate(EnemyWork* e) {
  EnemyThinkUpdate(e);
  // Thinking may have deleted the task, as DieExec does with a faded corpse, so nothing after this
  // may touch an inactive one.
  if (!e->task.active) return;
  // Decided after the thinking, so a jump begun in this update already has the flag off; left on,
  // it would hold the enemy to the ground.
  if (!EnemyInAction(e, kOviJump) && Ovi(e)->ground_follow)
    e->collision |= kCollGroundFollow;
  else
    e->collision &= ~kCollGroundFollow;
  EnemyFireMotionEvents(e, &kOviKindRow);
}

EnemyKindDesc Descriptor() {
  // Only the kind's own end functions: the others do nothing for it.
  EnemyKindDesc d = {};
  d.eat_action = kOviEat;
  d.sleep_action = kOviSitSleep;
  d.jump_action = kOviJump;
  d.eat_end = EatEnd;
  d.sleep_end = SleepEnd;
  d.sit_end = SitEnd;
  d.catch_egg_end = CatchEggEnd;
  return d;
}

// Of the two things set here ground_follow is the lasting one, since OviUpdate derives the
// collision flag from it on each update.
void Setup(EnemyWork* e) {
  KindGroundFollowByPlacement(e, &Ovi(e)->ground_follow);
}
}  // namespace

EnemyKindDesc OviKindDesc() { return Descriptor(); }

// Shared with the Velociraptor, so the jump motions must have the same numbers in both kinds.
// Phases: 0 crouch, 1 and 2 rise, 3 fall, 4 landing.
void RaptorJumpExec(EnemyWork* e) {
  switch (e->phase) {
    case 0:
      if (e->action_option == 1) ObjRotateLocalY(&e->task, e->turn_step);
      EnemyRequestAtMotionEnd(e, 0.0f, MotionRequest{1, kRaptorMotJumpUpBlend, 0.0f});
      return;
    case 1:
      // The Oviraptor turns on its way up; the Velociraptor has turned the
      // whole angle in its crouch, and turning on would carry it past.
      if (e->action_option == 1 && e->kind == kEnemyOvi) ObjRotateLocalY(&e->task, e->turn_step);
      EnemyJumpFly(e, &e->jump_speed, 0);
      EnemyRequestAtMotionEnd(e, 0.0f, MotionRequest{2, kRaptorMotJumpUp, 0.0f});
      return;
    case 2: {
      // Landing goes before the speed test, so a jump that meets ground on the way up lands
      // without the fall motion. Otherwise a speed of 0 or less means the top is passed and the
      // fall begins.
      const int r = EnemyJumpFly(e, &e->jump_speed, 0);
      if (r == kJumpLanded)
        EnemyPlayRequest(e, MotionRequest{4, kRaptorMotJumpLanding, 10.0f});
      else if (e->jump_speed <= 0.0f)
        EnemyPlayRequest(e, MotionRequest{3, kRaptorMotJumpDown, 10.0f});
      return;
    }
    case 3:
      if (EnemyJumpFly(e, &e->jump_speed, 0) == kJumpLanded)
        EnemyPlayRequest(e, MotionRequest{4, kRaptorMotJumpLanding, 0.0f});
      return;
    default:
      EnemyJumpEndExec(e);
      return;
  }
}

// Ties the tables above together for the general enemy code. kMotionCount covers both the names
// and the events, and 8 is the length of kBones. The action mask has one bit per action number, so
// those numbers must stay below 32: going by the rows of kActions, 0, 1, 15, 16 and 17 give
// 0x38003.
const DinoKind kOviKindRow = {
    "Oviraptor",
    "OVI",
    "OVI_RARE",
    OviUpdate,
    {kActions, kOviActions},
    kMotionNames,
    kEvents,
    kMotionCount,
    kBones,
    8,
    (1u << kActIdle) | (1u << kActFidget) | (1u << kOviEat) | (1u << kOviSit) | (1u << kOviSitSleep),
    0.3f,
    kHitHead | kHitNeck,
    kHitTail,
    kDamageRows,
    kDieRows,
    {0.2f, 0.2f, 30, 1},
    {2.0f, 0.5f, 30, 1},
    {0.5f, 0.5f, 30, 1},
    Setup,
};
