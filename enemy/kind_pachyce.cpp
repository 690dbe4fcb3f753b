/*
 * Supplies the Pachycephalosaurus to the shared enemy code as tables of motions, events, damage
 * reactions and actions, with the small functions that those tables point to. An action's enter
 * function plays a motion request, which carries a phase as well as a motion; its exec function
 * then branches on that phase and asks for the next request when a motion ends. Shared helpers do
 * the moving and turning from this kind's constants. Tables indexed by motion or action number
 * must keep the order of the enums. A static initializer registers the eating hooks, and
 * PachyceKindRow hands out the tables.
 */
#include "enemy/kind_pachyce.h"

#include <cmath>

#include "enemy/enemy_actions.h"
#include "enemy/enemy_ai_kind.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_kind_desc.h"
#include "enemy/kind_helpers.h"
#include "framework/walker_query.h"
#include "render/model_manager.h"

namespace {

// These numbers index both kMotionNames and kEvents, so a value, its name and its event list must
// move together. Numbers skipped here, such as 3 to 5, have "dummy" names and empty event lists.
// kPachyceMotions is 50, the index of "motion_end".
enum PachyceMotion : int32_t {
  kIdleA = 0,
  kIdleB = 1,
  kIdleC = 2,
  kWalk = 6,
  kWalkStop = 7,
  kRun = 14,
  kRunStop = 15,
  kTurnAroundR = 18,
  kTurnAroundL = 19,
  kTurnRStart = 22,
  kTurnLStart = 25,
  kDmgBodyBack = 33,
  kDmgBodyFront = 34,
  kDmgHead = 36,
  kDie = 39,
  kAtkStart = 41,
  kAtk = 42,
  kAtkEnd = 43,
  kAtkReturn = 44,
  kEatStart = 45,
  kEatDuring = 46,
  kEatEnd = 47,
  kDieRun = 48,
  kRunDmg = 49,
  kPachyceMotions = 50,
};
// The kind's own actions follow the shared ones, which take 0 to 12. kPachyceActions sizes
// kActions, so a new action goes before it and needs a row there.
enum PachyceAction : int { kActEat = 13, kPachyceActions = 14 };

// Events other than sounds carry 0 to 3 as their fourth value, the valid positions in this list.
// Keep the two in step when the list changes.
const char* const kBones[] = {"LfinB_root", "RfinB_root", "Rarm_root", "Lleg_root"};

const char* const kMotionNames[] = {
    "PACHYCE_IDLE_A",
    "PACHYCE_IDLE_B",
    "PACHYCE_IDLE_C",
    "dummy",
    "dummy",
    "dummy",
    "PACHYCE_WALK",
    "PACHYCE_WALK_STOP",
    "dummy",
    "dummy",
    "dummy",
    "dummy",
    "dummy",
    "dummy",
    "PACHYCE_RUN",
    "PACHYCE_RUN_STOP",
    "dummy",
    "dummy",
    "PACHYCE_TURN_AROUND_R",
    "PACHYCE_TURN_AROUND_L",
    "dummy",
    "dummy",
    "PACHYCE_TURN_R_START",
    "dummy",
    "dummy",
    "PACHYCE_TURN_L_START",
    "dummy",
    "dummy",
    "dummy",
    "dummy",
    "dummy",
    "dummy",
    "dummy",
    "PACHYCE_DMG_BODY_BACK",
    "PACHYCE_DMG_BODY_FRONT",
    "dummy",
    "PACHYCE_DMG_HEAD",
    "dummy",
    "dummy",
    "PACHYCE_DIE",
    "dummy",
    "PACHYCE_ATK_START",
    "PACHYCE_ATK",
    "PACHYCE_ATK_END",
    "PACHYCE_ATK_RETURN",
    "PACHYCE_EAT_START",
    "PACHYCE_EAT_DURING",
    "PACHYCE_EAT_END",
    "PACHYCE_DIE_RUN",
    "PACHYCE_RUN_DMG",
    "motion_end",
};
// The entries of an event list rise by their first value; keep that order when adding one.
const MotionEvent kEvIdleB[] = {{40, 4100, 1.0f, -1, kEventSound},
                                {80, 2068, 1.0f, 0, kEventFootFall},
                                {120, 4100, 1.0f, -1, kEventSound},
                                {240, 4100, 1.0f, -1, kEventSound},
                                {250, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvIdleC[] = {
    {60, 2068, 1.0f, 0, kEventFootFall}, {120, 4100, 1.0f, -1, kEventSound}, {240, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvWalk[] = {{38, 2068, 1.0f, 0, kEventFootFall}, {78, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvWalkStop[] = {{32, 2068, 1.0f, 0, kEventFootFall}, {62, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvRun[] = {{32, 2068, 1.0f, 0, kEventFootFall}, {58, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvRunStop[] = {
    {16, 2068, 1.0f, 0, kEventFootFall}, {57, 2068, 1.0f, 1, kEventFootFall}, {65, 2068, 1.0f, 0, kEventFootFall}};
const MotionEvent kEvTurnRStart[] = {{28, 2068, 1.0f, 0, kEventFootFall}, {52, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvTurnLStart[] = {{28, 2068, 1.0f, 0, kEventFootFall}, {52, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvDie[] = {
    {1, 4104, 1.0f, -1, kEventSound}, {15, 2068, 1.0f, 0, kEventFootFall}, {50, 2080, 1.0f, 2, kEventBodyFall}};
const MotionEvent kEvAtkStart[] = {{25, 2076, 1.0f, 0, kEventTailStrike}};
const MotionEvent kEvAtk[] = {{5, 2076, 1.0f, 0, kEventTailStrike}, {20, 2076, 1.0f, 1, kEventTailStrike}};
const MotionEvent kEvAtkEnd[] = {{5, 2076, 1.0f, 0, kEventTailStrike},
                                 {20, 2076, 1.0f, 1, kEventTailStrike},
                                 {25, 4097, 1.0f, -1, kEventSound},
                                 {40, 2068, 1.0f, 0, kEventFootFall},
                                 {50, 2068, 1.0f, 1, kEventFootFall}};
const MotionEvent kEvEatStart[] = {{48, 2068, 1.0f, 0, kEventFootFall}};
const MotionEvent kEvEatEnd[] = {{72, 2068, 1.0f, 0, kEventFootFall}};
const MotionEvent kEvDieRun[] = {
    {1, 4104, 1.0f, -1, kEventSound}, {32, 2081, 1.0f, 2, kEventBodyFall}, {60, 2081, 1.0f, 3, kEventBodyFall}};
const MotionEvent kEvRunDmg[] = {{5, 2068, 1.0f, 0, kEventFootFall}};
// The slot is the motion number: slot 14 is kRun. The counts are written by hand, so a sixth entry
// in kEvIdleB needs its 5 changed to 6, and a count above the array's length would read past its
// end.
const MotionEventList kEvents[] = {
    {nullptr, 0},   {kEvIdleB, 5},      {kEvIdleC, 3}, {nullptr, 0},     {nullptr, 0},       {nullptr, 0},
    {kEvWalk, 2},   {kEvWalkStop, 2},   {nullptr, 0},  {nullptr, 0},     {nullptr, 0},       {nullptr, 0},
    {nullptr, 0},   {nullptr, 0},       {kEvRun, 2},   {kEvRunStop, 3},  {nullptr, 0},       {nullptr, 0},
    {nullptr, 0},   {nullptr, 0},       {nullptr, 0},  {nullptr, 0},     {kEvTurnRStart, 2}, {nullptr, 0},
    {nullptr, 0},   {kEvTurnLStart, 2}, {nullptr, 0},  {nullptr, 0},     {nullptr, 0},       {nullptr, 0},
    {nullptr, 0},   {nullptr, 0},       {nullptr, 0},  {nullptr, 0},     {nullptr, 0},       {nullptr, 0},
    {nullptr, 0},   {nullptr, 0},       {nullptr, 0},  {kEvDie, 3},      {nullptr, 0},       {kEvAtkStart, 1},
    {kEvAtk, 2},    {kEvAtkEnd, 5},     {nullptr, 0},  {kEvEatStart, 1}, {nullptr, 0},       {kEvEatEnd, 1},
    {kEvDieRun, 3}, {kEvRunDmg, 1},
};

constexpr float kBlend = 10.0f;
// The last row has mask 0 and is the fallback: a hit that matches none of chest, waist or head
// plays the front body flinch.
const EnemyDamageRow kDamageRows[] = {
    {kHitChest, -1, kDmgBodyFront, kBlend},
    {kHitWaist, -1, kDmgBodyBack, kBlend},
    {kHitHead, -1, kDmgHead, kBlend},
    {0, -1, kDmgBodyFront, kBlend},
};
// A lone fallback row makes the death motion independent of the zone hit; DieEnter chooses between
// this table and kRunningDie.
const EnemyDamageRow kDieRows[] = {{0, -1, kDie, kBlend}};
const EnemyDamageRow kRunningDie[] = {{0, -1, kDieRun, kBlend}};

const MotionRequest kIdle = {-1, kIdleA, kBlend};
// The four damage levels share one idle, so wounds do not change how it stands.
const MotionRequest kIdleByLevel[4] = {kIdle, kIdle, kIdle, kIdle};
const MotionRequest kFidget[2] = {{-1, kIdleB, kBlend}, {-1, kIdleC, kBlend}};
// The third side repeats the right-hand motion, so each of the three sides has a real motion to
// play.
const MotionRequest kLookBack[kSides] = {
    {-1, kTurnAroundR, kBlend}, {-1, kTurnAroundL, kBlend}, {-1, kTurnAroundR, kBlend}};

// A request holds the phase, the motion and the blend. Starting sets phase 0 and stopping phase 1,
// which is how the exec step tells moving from coming to rest.
const MotionRequest kWalkStart = {0, kWalk, kBlend}, kWalkEnd = {1, kWalkStop, 0};
const MotionRequest kRunStart = {0, kRun, kBlend}, kRunEnd = {1, kRunStop, 0};
// The three motion slots are straight on, turning right and turning left. This kind has no
// separate turning gait, so one motion fills them.
const EnemyMoveParams kWalkMove = {0.01f, 10.0f, kWalk, kWalk, kWalk, 60.0f};
const EnemyMoveParams kRunMove = {0.01f, 10.0f, kRun, kRun, kRun, 60.0f};

const MotionRequest kRotateStart[kSides] = {
    {0, kTurnRStart, kBlend}, {0, kTurnLStart, kBlend}, {0, kTurnRStart, kBlend}};
constexpr float kRotateSpeed = 0.001f, kRotateThreshold = 10.0f, kRotateAngle = 70.0f, kRotateAcceleration = 0.01f;

const MotionRequest kButtIn = {kButtStart, kAtkStart, kBlend};
const MotionRequest kButtEndIn = {kButtEnd, kAtkEnd, 0}, kButtBackIn = {kButtReturn, kAtkReturn, 0};
// The ram has a turn value of 90, where walking and running have 60.
const EnemyMoveParams kButtMove = {0.01f, 10.0f, kAtk, kAtk, kAtk, 90.0f};
constexpr float kButtAcceleration = 0.01f;

const MotionRequest kFlee[kSides] = {{1, kRun, kBlend}, {1, kRun, kBlend}, {1, kRun, kBlend}};
// Fleeing runs through phases 1, 2 and 3, with no phase 0. kFleeSlow has -1 in place of a motion
// number: it moves on to phase 2 without choosing a new motion.
const MotionRequest kFleeSlow = {2, -1, 0}, kFleeStop = {3, kRunStop, 0};
constexpr float kFleeThreshold = 30.0f, kFleeAcceleration = 0.01f;

const MotionRequest kEatIn = {0, kEatStart, kBlend}, kEatOn = {1, kEatDuring, 0}, kEatOut = {2, kEatEnd, 15.0f};

void ToIdleAtEnd(EnemyWork* e) { EnemyActionAtMotionEnd(e, 0.0f, kActIdle); }
void ToIdle(EnemyWork* e) { EnemyChangeAction(e, kActIdle); }

void IdleEnter(EnemyWork* e) { EnemyIdleEnter(e, kIdleByLevel); }
void FidgetEnter(EnemyWork* e) { EnemyFidgetEnter(e, kFidget); }

void WalkEnter(EnemyWork* e) { EnemyWalkEnter(e, kWalkStart); }
void WalkExec(EnemyWork* e) { KindMoveThenIdle(e, kWalkMove, kWalkEnd); }
void RunEnter(EnemyWork* e) { EnemyRunEnter(e, kRunStart); }
void RunExec(EnemyWork* e) { KindMoveThenIdle(e, kRunMove, kRunEnd); }

void RotateEnter(EnemyWork* e) { EnemyRotateEnter(e, kRotateSpeed, kRotateThreshold, kRotateAngle, kRotateStart); }
// It turns through the start motion until a degree is left, then goes back
// to what it was doing.
void RotateExec(EnemyWork* e) { EnemyRotateThenResume(e, kRotateAcceleration); }

// Clearing stop_attack_move keeps a stop left from an earlier ram from ending this one on its
// first charge step.
void ButtEnter(EnemyWork* e) {
  EnemyPlayRequest(e, kButtIn);
  e->stop_attack_move = 0;
  // Current and target speed both start at the full run speed, so the charge has no build-up.
  e->target_speed = e->speed = e->full_run_speed;
}
// One step of the charge. It can end in two ways: through kButtRunOut, when time is up, a stop is
// asked for or the player is hit, or straight into kButtEnd, when the move itself has stopped.
void ButtCharge(EnemyWork* e) {
  if (e->attack_kind & kAttackFollowPlayer) {
    // With the follow flag the target is taken afresh on each step, so the ram tracks a moving
    // player; without it the earlier move_target stands and no step is counted here.
    e->move_target = GetWalkerPosition();
    e->move_counter += 1;
    // The test is strict: counting from 0 with a limit of 3, steps 1 to 3 still charge and the
    // fourth ends it, before any hit test or movement.
    if (e->move_counter > e->move_counter_limit) {
      e->phase = kButtRunOut;
      return;
    }
  }
  // A stop request is tested first, so the hit test is not run on that step.
  if (e->stop_attack_move || EnemyAttackHitPlayer(e)) {
    e->phase = kButtRunOut;
    return;
  }
  EnemyMoveUpdate(e, kButtMove);
  if (e->move_substate == kMoveStopped) EnemyPlayRequest(e, kButtEndIn);
}
// Normal order is start, charge, run-out, end, return, idle. A charge whose move stops by itself
// skips the run-out.
void ButtExec(EnemyWork* e) {
  switch (e->phase) {
    case kButtStart:
      if (!EnemyMotionDone(e, 0.0f)) break;
      // The move starts only after the wind-up motion is done, so the animal stays out of the
      // charge until then.
      EnemyMoveStart(e, kAtk, 0.0f);
      e->phase = kButtCharge;
      break;
    case kButtCharge:
      ButtCharge(e);
      break;
    case kButtRunOut:
      // The speed step still runs while the current attack motion plays out; the end motion is
      // requested when that motion finishes.
      EnemySpeedUpStep(e, kButtAcceleration, nullptr);
      EnemyRequestAtMotionEnd(e, 0.0f, kButtEndIn);
      break;
    case kButtEnd:
      EnemyRequestAtMotionEnd(e, 0.0f, kButtBackIn);
      break;
    // Covers kButtReturn, and sends any unlisted phase back to idle as well.
    default:
      ToIdleAtEnd(e);
      break;
  }
}

// A rocket kill uses the running death even if it stood still; other deaths depend on the action
// that was interrupted.
void DieEnter(EnemyWork* e) {
  const int before = e->previous_action;
  const bool running = before == kActRun || before == kActFullRun || e->rocket_kill;
  EnemyPlayDieRow(e, running ? kRunningDie : kDieRows);
}

// A hit during the run plays one fixed flinch whatever the zone; after other actions the zone
// picks the motion.
void DamageEnter(EnemyWork* e) {
  if (e->previous_action == kActRun)
    EnemyPlayRequest(e, MotionRequest{-1, kRunDmg, kBlend});
  else
    EnemyPlayDamageRow(e, kDamageRows);
}
// Tests the same previous_action as DamageEnter, so the running flinch leads back to the run and
// the zone flinches to idle.
void DamageExec(EnemyWork* e) {
  if (EnemyMotionDone(e, 0.0f)) EnemyChangeAction(e, e->previous_action == kActRun ? kActRun : kActIdle);
}

void EscapeEnter(EnemyWork* e) { EnemyEscapeEnter(e, kFleeThreshold, kFlee); }
// Phase 1 flees, phase 2 slows down using the same rate negated, and phase 3 waits for the stop
// motion before idling.
void EscapeExec(EnemyWork* e) {
  if (e->phase == 1)
    EnemyEscapeBorderExec(e, kFleeAcceleration, kFleeSlow);
  else if (e->phase == 2)
    EnemyEscapeSlowExec(e, -kFleeAcceleration, kFleeStop);
  else if (e->phase == 3)
    ToIdleAtEnd(e);
}

void LookBackEnter(EnemyWork* e) { EnemyLookBackEnter(e, 0.0f, kLookBack); }

void LoopEnter(EnemyWork* e) { EnemySetMotion(e, kIdleA, 0.0f); }
void LoopExec(EnemyWork* e) { EnemyNextMotion(e, kMotionNames); }

void EatEnter(EnemyWork* e) { EnemyPlayRequest(e, kEatIn); }
// Phase 1 has no branch on purpose of the design: the eating motion goes on until EatEnd moves the
// phase to 2.
void EatExec(EnemyWork* e) {
  if (e->phase == 0)
    EnemyRequestAtMotionEnd(e, 0.0f, kEatOn);
  else if (e->phase == 2)
    ToIdleAtEnd(e);
}
// Reached through the descriptor's eat_end. A call during the start motion (phase 0) or the end
// motion (phase 2) is dropped, not remembered.
void EatEnd(EnemyWork* e) {
  if (EnemyAction(e) == kActEat && e->phase == 1) EnemyPlayRequest(e, kEatOut);
}

// The row position is the action number. Null entries leave that step without a handler of this
// kind.
const EnemyActionRow kActions[kPachyceActions] = {
    {IdleEnter, EnemyIdleExec},     // 0 idle
    {FidgetEnter, ToIdleAtEnd},     // 1 fidget
    {WalkEnter, WalkExec},          // 2 walk
    {RunEnter, RunExec},            // 3 run
    {nullptr, nullptr},             // 4 full run: it stands until told otherwise
    {RotateEnter, RotateExec},      // 5 rotate
    {ButtEnter, ButtExec},          // 6 head-butt
    {DieEnter, EnemyCorpseUpdate},  // 7 die
    {DamageEnter, DamageExec},      // 8 damage
    {EscapeEnter, EscapeExec},      // 9 escape
    {nullptr, ToIdle},              // 10 notice
    {LookBackEnter, ToIdleAtEnd},   // 11 look back
    {LoopEnter, LoopExec},          // 12 motion loop
    {EatEnter, EatExec},            // 13 eat
};

// Turns an action number into its mask bit: idle, fidget and eat give 1 + 2 + 8192 = 8195. The
// number must stay below 32.
constexpr uint32_t A(int action) { return 1u << action; }
constexpr EventFactor kFoot = {0.7f, 0.5f, 30, 1}, kBody = {2.0f, 1.5f, 30, 1}, kButt = {0.7f, 0.5f, 30, 1};
constexpr float kTurnRate = 0.3f;

void Update(EnemyWork* e) { EnemyKindUpdate(e, EnemyKindRow(e->kind)); }

// Runs the registration during static initialization; the comma expression only gives the constant
// a value.
const bool kRegistered = (PachyceKindDescRegister(), true);

}  // namespace

// Naming kRegistered ties the row to the initializer: a program that links this function also gets
// the registration.
DinoKind PachyceKindRow() {
  (void)kRegistered;
  // Members are filled by position. The two zeros stand where the Parasaurolophus gives its front
  // and back zone masks; this kind has no walk that depends on them.
  return DinoKind{"Pachycephalosaurus",
                  "PACHYCE",
                  "PACHYCE_RARE",
                  Update,
                  {kActions, kPachyceActions},
                  kMotionNames,
                  kEvents,
                  kPachyceMotions,
                  kBones,
                  sizeof kBones / sizeof kBones[0],
                  A(kActIdle) | A(kActFidget) | A(kActEat),
                  kTurnRate,
                  0,
                  0,
                  kDamageRows,
                  kDieRows,
                  kFoot,
                  kBody,
                  kButt,
                  nullptr};
}

void PachyceKindDescRegister() {
  // Starts from a copy of the present descriptor, so fields other than the two eating ones keep
  // their values and a repeated call gives the same result.
  EnemyKindDesc d = *EnemyKindDescOf(kEnemyPachyce);
  d.eat_action = kActEat;
  d.eat_end = EatEnd;
  EnemyKindDescRegister(kEnemyPachyce, d);
}
