/*
 * Holds the data tables of one enemy kind and the enter and exec functions behind its actions.
 * Each frame EnemyKindUpdate runs with FightCheck as a hook, which starts a duel from idle or ends
 * one whose partner is gone. An enter function picks the first motion and phase, and its exec
 * moves through the phases as motions end, mostly finishing in idle. Eating, sleeping and the duel
 * each hold in one phase until an outside call moves them on. Two duelling enemies read each
 * other's action and phase, so their phase numbers must stay in step.
 */
#include "enemy/kind_tricera.h"

#include "enemy/enemy_actions.h"
#include "enemy/enemy_ai_kind.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_kinds.h"
#include "enemy/enemy_query.h"
#include "enemy/kind_helpers.h"
#include "framework/player_record.h"
#include "framework/walker_query.h"
#include "render/model_manager.h"
#include "render/placement.h"

// The position in this list is the motion number. The "dummy" entries keep places 28 and 40 filled
// so that later numbers do not shift, and "motion_end" follows the last motion, 69.
const char* const kTriceraMotionNames[kTriceraMotions + 1] = {
    "TRI_IDLE_A", "TRI_IDLE_B", "TRI_IDLE_C", "TRI_DMG_IDLE_L1", "TRI_DMG_IDLE_L2", "TRI_DMG_IDLE_L3", "TRI_WALK",
    "TRI_WALK_STOP", "TRI_DMG_WALK_L3_FRONT", "TRI_DMG_WALK_L3_FRONT_STOP", "TRI_DMG_WALK_L3_BACK",
    "TRI_DMG_WALK_L3_BACK_STOP", "TRI_DMG_WALK_L3_BODY", "TRI_DMG_WALK_L3_BODY_STOP", "TRI_RUN1", "TRI_RUN1_STOP",
    "TRI_RUN2", "TRI_RUN2_STOP", "TRI_TURN_AROUND_R", "TRI_TURN_AROUND_L", "TRI_NOTICE_R", "TRI_NOTICE_L",
    "TRI_TURN_R_START", "TRI_TURN_R_DURING", "TRI_TURN_R_END", "TRI_TURN_L_START", "TRI_TURN_L_DURING",
    "TRI_TURN_L_END", "dummy", "TRI_RUN_TURN1_R", "TRI_RUN_TURN1_L", "TRI_DMG_S_FOOT_FRONT", "TRI_DMG_S_FOOT_BACK",
    "TRI_DMG_S_BODY_BACK", "TRI_DMG_S_BODY_FRONT", "TRI_DMG_S_NECK", "TRI_DMG_S_HEAD", "TRI_DMG_L_HEART_FALL",
    "TRI_DMG_L_BRAIN_FALL", "TRI_DMG_ACCUM_DIE", "dummy", "TRI_RUN_TURN2_R", "TRI_RUN_TURN2_L",
    "TRI_CHARGE_BEFORE_START", "TRI_CHARGE", "TRI_CHARGE_END", "TRI_CHARGE_AROUND", "TRI_CHARGE_RAISE",
    "TRI_AGITATION", "TRI_AGITATION_THREAT", "TRI_EAT_START", "TRI_EAT_DURING", "TRI_EAT_END", "TRI_SLEEP_START",
    "TRI_SLEEP_DURING", "TRI_SLEEP_END_1", "TRI_SLEEP_END_2", "TRI_FIGHT1_A", "TRI_FIGHT2_A", "TRI_FIGHT3_A",
    "TRI_FIGHT1_B", "TRI_FIGHT2_B", "TRI_FIGHT3_B", "TRI_DMG_S_HORN", "TRI_DMG_S_EATTING", "TRI_DMG_S_SLEEPING",
    "TRI_DMG_L_RUN_INST", "TRI_RUN_1_DMG", "TRI_RUN_2_DMG", "TRI_DMG_L_SLEEP_FALL", "motion_end",
};

// The events below use bone numbers 0 to 6, which are positions in this list. The first four are
// the feet, so reordering them would move the footfalls to other legs.
const char* const kTriceraBones[kTriceraBoneCount] = {"Lfing_bone", "Rfing_bone", "LfinA_eff", "RfinA_eff",
                                                     "tri",        "Lleg_bone2", "Rleg_bone2"};

namespace {
// These values must equal the positions in kTriceraMotionNames and kTriceraEvents. 28 and 40 have
// no name here because those places are dummies.
enum : int32_t {
  kIdleA = 0, kIdleB = 1, kIdleC = 2, kDmgIdleL1 = 3, kDmgIdleL2 = 4, kDmgIdleL3 = 5, kWalk = 6, kWalkStop = 7,
  kDmgWalkFront = 8, kDmgWalkFrontStop = 9, kDmgWalkBack = 10, kDmgWalkBackStop = 11, kDmgWalkBody = 12,
  kDmgWalkBodyStop = 13, kRun1 = 14, kRun1Stop = 15, kRun2 = 16, kRun2Stop = 17, kTurnAroundR = 18,
  kTurnAroundL = 19, kNoticeR = 20, kNoticeL = 21, kTurnRStart = 22, kTurnRDuring = 23, kTurnREnd = 24,
  kTurnLStart = 25, kTurnLDuring = 26, kTurnLEnd = 27, kRunTurn1R = 29, kRunTurn1L = 30, kDmgFootFront = 31,
  kDmgFootBack = 32, kDmgBodyBack = 33, kDmgBodyFront = 34, kDmgNeck = 35, kDmgHead = 36, kHeartFall = 37,
  kBrainFall = 38, kAccumDie = 39, kRunTurn2R = 41, kRunTurn2L = 42, kChargeBeforeStart = 43, kCharge = 44,
  kChargeEnd = 45, kChargeAround = 46, kChargeRaise = 47, kAgitation = 48, kAgitationThreat = 49, kEatStart = 50,
  kEatDuring = 51, kEatEnd = 52, kSleepStart = 53, kSleepDuring = 54, kSleepEnd1 = 55, kSleepEnd2 = 56,
  kFight1A = 57, kFight2A = 58, kFight3A = 59, kFight1B = 60, kFight2B = 61, kFight3B = 62, kDmgHorn = 63,
  kDmgEating = 64, kDmgSleeping = 65, kRunInstDie = 66, kRun1Dmg = 67, kRun2Dmg = 68, kSleepFall = 69,
};

constexpr int32_t kStep = 2068, kChargeStep = 2076;
// An ordinary footfall on frame f. The cue is fixed, so a gait needs to give only the frame and
// the foot.
constexpr MotionEvent F(int32_t f, int32_t bone) { return {f, kStep, 1.0f, bone, kEventFootFall}; }
// The charge's heavy steps go round the four feet.
constexpr MotionEvent C(int32_t f, int32_t n) { return {f, kChargeStep, 1.0f, n % 4, kEventTailStrike}; }
// The cue is a parameter here because the falls do not all share one: the running death uses 2081
// and the others 2080.
constexpr MotionEvent Fall(int32_t f, int32_t cue, int32_t bone) { return {f, cue, 1.0f, bone, kEventBodyFall}; }
// A sound that belongs to no bone, hence the -1.
constexpr MotionEvent Say(int32_t f, int32_t cue) { return {f, cue, 1.0f, -1, kEventSound}; }

// Foot contacts of the gaits as the motion data makes them.
const MotionEvent kGait60[] = {F(9, 2), F(24, 0), F(39, 3), F(54, 1)};
// The walking gaits go round the feet in the order 2, 0, 3, 1, with roughly even gaps.
const MotionEvent kGait70[] = {F(10, 2), F(28, 0), F(45, 3), F(63, 1)};
const MotionEvent kShuffle[] = {F(20, 0), F(45, 1)};
// At a run the feet land in close pairs, 2 with 0 and then 3 with 1, half a cycle apart: frames 3
// and 6, then 33 and 36.
const MotionEvent kRunGait[] = {F(3, 2), F(6, 0), F(33, 3), F(36, 1)};
const MotionEvent kRunTurnLong[] = {F(5, 2), F(10, 0), F(60, 3), F(65, 1)};
const MotionEvent kRunTurn2RGait[] = {F(5, 2), F(10, 0), F(40, 3), F(45, 1)};
const MotionEvent kIdleBEv[] = {F(30, 2), F(100, 3), Say(120, 3075)};
const MotionEvent kWalkEv[] = {F(28, 2), F(66, 0), F(103, 3), F(140, 1)};
const MotionEvent kNoticeEv[] = {F(9, 2), Say(22, 3074), F(24, 0), F(39, 3), F(54, 1)};
const MotionEvent kHeartFallEv[] = {Say(8, 3080), Fall(55, 2080, 6)};
const MotionEvent kBrainFallEv[] = {Say(15, 3080), Fall(79, 2080, 6)};
const MotionEvent kAccumDieEv[] = {Say(1, 3078), F(30, 2), F(50, 3), Say(70, 3080), Fall(108, 2080, 4)};
// The last step, on frame 148, already uses the heavy charge cue while the two before it are
// ordinary footfalls.
const MotionEvent kChargeBeforeEv[] = {F(60, 2), F(100, 3), Say(124, 3073), C(148, 0)};
const MotionEvent kChargeEv[] = {C(0, 0), C(1, 1), C(7, 2), C(25, 3), C(30, 0), C(31, 1), C(36, 2), C(56, 3)};
// The reverse change happens here: heavy steps up to frame 10, then ordinary footfalls as the
// charge dies down.
const MotionEvent kChargeEndEv[] = {C(0, 0), C(1, 1), C(10, 2), F(40, 2), F(70, 3)};
const MotionEvent kChargeAroundEv[] = {C(0, 0),  C(1, 1),  C(7, 2),  C(26, 3), C(31, 0),  C(34, 1),
                                       C(37, 2), C(56, 3), C(60, 0), C(61, 1), C(67, 2),  C(86, 3),
                                       C(90, 0), C(91, 1), C(97, 2), C(117, 3)};
const MotionEvent kChargeRaiseEv[] = {C(0, 0), C(1, 1), C(7, 2), C(26, 3), C(30, 0), C(31, 1), C(37, 2), C(61, 3)};
const MotionEvent kAgitationEv[] = {F(10, 2), F(30, 0), Say(50, 3072)};
const MotionEvent kAgitationThreatEv[] = {Say(5, 3072), F(20, 2), F(45, 3), Say(65, 3072)};
const MotionEvent kSleepDuringEv[] = {Say(1, 3081)};
const MotionEvent kFight1AEv[] = {Say(40, 3072), Say(110, 3072), F(190, 2), F(210, 0), F(230, 3), F(250, 1),
                                  Say(290, 3082)};
const MotionEvent kFight2AEv[] = {F(20, 2), Say(53, 3073), F(70, 3)};
const MotionEvent kFight3Ev[] = {F(20, 2), F(45, 0), F(70, 3)};
const MotionEvent kFight1BEv[] = {Say(50, 3072), Say(120, 3072), F(190, 2), F(210, 0), F(230, 3), F(250, 1),
                                  Say(290, 3082)};
const MotionEvent kFight2BEv[] = {Say(40, 3073), F(80, 2), F(100, 3), Say(150, 3073)};
const MotionEvent kFight3BEv[] = {F(20, 2), Say(32, 3073), F(45, 0), F(70, 3)};
const MotionEvent kRunInstEv[] = {Say(1, 3080), F(10, 2), F(20, 0), Fall(61, 2081, 6), Fall(103, 2081, 5)};
const MotionEvent kRunDmgEv[] = {F(3, 0), F(12, 1), F(30, 2)};
const MotionEvent kSleepFallEv[] = {Say(8, 3080), F(20, 2), Fall(48, 2080, 6)};

// Takes the array by reference so that its length is deduced; adding an event to a list needs no
// count changed elsewhere.
template <size_t N>
constexpr MotionEventList Ev(const MotionEvent (&a)[N]) {
  return {a, static_cast<uint32_t>(N)};
}
constexpr MotionEventList kNone = {nullptr, 0};
}  // namespace

// Indexed by motion number, so a motion without events still needs its kNone. The ranges at the
// line ends help to check that nothing has slipped.
const MotionEventList kTriceraEvents[kTriceraMotions] = {
    kNone, Ev(kIdleBEv), Ev(kShuffle), kNone, kNone, Ev(kShuffle), Ev(kWalkEv), Ev(kGait60),            // 0-7
    Ev(kGait60), Ev(kGait60), Ev(kGait60), Ev(kGait60), Ev(kGait60), Ev(kGait60), Ev(kRunGait),         // 8-14
    Ev(kGait60), Ev(kRunGait), Ev(kGait60), Ev(kGait60), Ev(kGait60), Ev(kNoticeEv), Ev(kNoticeEv),     // 15-21
    kNone, Ev(kGait60), kNone, kNone, Ev(kGait70), Ev(kGait60), kNone, Ev(kRunGait), Ev(kRunTurnLong),  // 22-30
    Ev(kShuffle), Ev(kShuffle), kNone, kNone, kNone, kNone, Ev(kHeartFallEv), Ev(kBrainFallEv),         // 31-38
    Ev(kAccumDieEv), kNone, Ev(kRunTurn2RGait), Ev(kRunTurnLong), Ev(kChargeBeforeEv), Ev(kChargeEv),       // 39-44
    Ev(kChargeEndEv), Ev(kChargeAroundEv), Ev(kChargeRaiseEv), Ev(kAgitationEv), Ev(kAgitationThreatEv),  // 45-49
    Ev(kShuffle), kNone, Ev(kShuffle), Ev(kShuffle), Ev(kSleepDuringEv), Ev(kShuffle), Ev(kShuffle),    // 50-56
    Ev(kFight1AEv), Ev(kFight2AEv), Ev(kFight3Ev), Ev(kFight1BEv), Ev(kFight2BEv), Ev(kFight3BEv),      // 57-62
    kNone, Ev(kShuffle), Ev(kShuffle), Ev(kRunInstEv), Ev(kRunDmgEv), Ev(kRunDmgEv), Ev(kSleepFallEv),  // 63-69
};

// Each row gives a mask of hit parts, a phase, a motion and a blend. The table is passed on
// without a count, and its last row, with mask 0, holds the motion for a hit that no other row
// names.
const EnemyDamageRow kTriceraDamageRows[] = {
    {kHitLarm | kHitRarm, -1, kDmgFootFront, 10.0f}, {kHitLleg | kHitRleg, -1, kDmgFootBack, 10.0f},
    {kHitChest, -1, kDmgBodyFront, 10.0f},           {kHitWaist, -1, kDmgBodyBack, 10.0f},
    {kHitNeck, -1, kDmgNeck, 10.0f},                 {kHitHead, -1, kDmgHead, 10.0f},
    {kHitHorn, -1, kDmgHorn, 10.0f},                 {0, -1, kDmgBodyFront, 10.0f},
};
// Every row asks for phase 1, because DieExec runs the corpse update only in that phase. The arms
// have no row of their own, so they come under the last one.
const EnemyDamageRow kTriceraDieRows[] = {
    {kHitHead, 1, kBrainFall, 10.0f},  {kHitChest, 1, kHeartFall, 10.0f}, {kHitLleg | kHitRleg, 1, kRunInstDie, 10.0f},
    {kHitWaist, 1, kHeartFall, 10.0f}, {0, 1, kAccumDie, 10.0f},
};

namespace {
// The collision bit that FightEnter clears and LeaveFight sets again.
constexpr uint32_t kPushApart = kEnemyCollideEnemies;

// A request is phase, motion, blend. This table has one idle for each damage level, 0 to 3.
const MotionRequest kIdleByLevel[4] = {{-1, kIdleA, 10}, {-1, kDmgIdleL1, 10}, {-1, kDmgIdleL2, 10},
                                       {-1, kDmgIdleL3, 10}};
const MotionRequest kFidget[2] = {{-1, kIdleB, 10}, {-1, kIdleC, 10}};
const MotionRequest kWalkPlain[kSides] = {{0, kWalk, 10}, {0, kWalk, 10}, {0, kWalk, 10}};
const MotionRequest kWalkL3[kSides] = {{0, kDmgWalkFront, 10}, {0, kDmgWalkBack, 10}, {0, kDmgWalkBody, 10}};
// Levels 0 to 2 share the plain walk. Only level 3 looks at the side that was hurt, with separate
// front, back and body limps.
const MotionRequest* const kWalkByLevel[4] = {kWalkPlain, kWalkPlain, kWalkPlain, kWalkL3};
const MotionRequest kStopPlain[kSides] = {{1, kWalkStop, 0}, {1, kWalkStop, 0}, {1, kWalkStop, 0}};
const MotionRequest kStopL3[kSides] = {{1, kDmgWalkFrontStop, 0}, {1, kDmgWalkBackStop, 0}, {1, kDmgWalkBodyStop, 0}};
// Must keep the same level and side layout as kWalkByLevel, so that a limp ends with its own stop
// motion.
const MotionRequest* const kStopByLevel[4] = {kStopPlain, kStopPlain, kStopPlain, kStopL3};
// The third side repeats the right-hand motion here and in the other turning tables, so every side
// has a motion.
const MotionRequest kNotice[kSides] = {{-1, kNoticeR, 10}, {-1, kNoticeL, 10}, {-1, kNoticeR, 10}};
const MotionRequest kLookBack[kSides] = {{-1, kTurnAroundR, 10}, {-1, kTurnAroundL, 10}, {-1, kTurnAroundR, 10}};

// The three motions are straight on, turning right and turning left.
const EnemyMoveParams kRunParams = {0.01f, 10.0f, kRun1, kRunTurn1R, kRunTurn1L, 90.0f};
const EnemyMoveParams kFullRunParams = {0.01f, 10.0f, kRun2, kRunTurn2R, kRunTurn2L, 90.0f};
// In order: frames of the charge's end motion that still carry it forward, the frame of the first
// duel motion from which the two close in, and the frames of backing away after the duel.
constexpr int32_t kChargeEndStraightFrames = 70, kFightCloseFrom = 180, kFightBackFrames = 80;
constexpr float kFightSpacing = 3.0f;  // x each one's scale

bool AtEnd(const EnemyWork* e) { return EnemyMotionDone(e, 0.0f); }
// Sets phase and motion together. The exec functions branch on the phase, so the number given here
// decides which step runs next.
void Play(EnemyWork* e, int32_t phase, int32_t motion, float blend) {
  EnemyPlayRequest(e, MotionRequest{phase, motion, blend});
}
void ToIdleAtEnd(EnemyWork* e) { EnemyActionAtMotionEnd(e, 0.0f, kActIdle); }

// Sets the push-apart bit again and gives up the role. The partner's FightCheck sees the role at 0
// and ends its own side. It is harmless outside a duel, so the damage and die actions call it
// without asking.
void LeaveFight(EnemyWork* e) {
  e->collision |= kPushApart;
  e->fight_role = 0;
  e->fight_partner = nullptr;
}

void IdleEnter(EnemyWork* e) {
  // ChargeEnter raises the gate and only phase 5 of the charge lowers it. Clearing it here covers
  // a charge that was cut short before that phase.
  if (e->damage_gate != 0) e->damage_gate = 0;
  EnemyIdleEnter(e, kIdleByLevel);
}
void FidgetEnter(EnemyWork* e) { EnemyFidgetEnter(e, kFidget); }
void WalkEnter(EnemyWork* e) { KindWalkByLevelEnter(e, kWalkByLevel); }
void WalkExec(EnemyWork* e) {
  KindWalkByLevelExec(e, kWalkByLevel, kStopByLevel, 0.01f, 10.0f, 45.0f);
}
void RunEnter(EnemyWork* e) { EnemyRunEnter(e, MotionRequest{0, kRun1, 10}); }
// The run plays in phase 0 and its stop motion in phase 1; the full run below works the same way.
void RunExec(EnemyWork* e) { KindMoveThenIdle(e, kRunParams, MotionRequest{1, kRun1Stop, 0}); }
void FullRunEnter(EnemyWork* e) { EnemyRunEnter(e, MotionRequest{0, kRun2, 10}); }
void FullRunExec(EnemyWork* e) { KindMoveThenIdle(e, kFullRunParams, MotionRequest{1, kRun2Stop, 0}); }

// A turn has three parts in phases 0, 1 and 2. Only the start blends in from the motion before it;
// the other two follow with blend 0.
const MotionRequest kRotateStart[kSides] = {{0, kTurnRStart, 10}, {0, kTurnLStart, 10}, {0, kTurnRStart, 10}};
const MotionRequest kRotateDuring[kSides] = {{1, kTurnRDuring, 0}, {1, kTurnLDuring, 0}, {1, kTurnRDuring, 0}};
const MotionRequest kRotateEnd[kSides] = {{2, kTurnREnd, 0}, {2, kTurnLEnd, 0}, {2, kTurnREnd, 0}};
void RotateEnter(EnemyWork* e) { EnemyRotateEnter(e, 0.002f, 10.0f, -1.0f, kRotateStart); }
void RotateExec(EnemyWork* e) { KindRotateExec(e, 45.0f, kRotateDuring, 0.01f, kRotateEnd); }

// --- charge ---
int32_t ChargeMotion(const EnemyWork* e) {
  // The mask is needed because attack_kind also carries flags such as kAttackFollowPlayer. A
  // variant not listed gets the plain charge.
  switch (e->attack_kind & kAttackVariantMask) {
    case kTriceraChargeAround:
      return kChargeAround;
    case kTriceraChargeRaise:
      return kChargeRaise;
    default:
      return kCharge;
  }
}
// Phases 1, 2 and 3 stand for the plain, around and raise forms, and ChargeExec treats them alike.
// The speed starts at full, with no run-up.
void ChargeEnter(EnemyWork* e) {
  const int32_t m = ChargeMotion(e);
  Play(e, m == kChargeAround ? 2 : m == kChargeRaise ? 3 : 1, m, 10);
  e->move_substate = kMoveMoving;
  e->speed = e->target_speed = e->full_run_speed;
  const int n = CountPlayingPlayers();
  // The gate grows with the number of players: 1 for one player, 3 for two, 5 for three. A count
  // of 0 also gives 1.
  e->damage_gate = n > 1 ? 2 * n - 1 : 1;
  // Cleared so that a stop request left from an earlier attack does not end this charge on its
  // first frame.
  e->stop_attack_move = 0;
}
// Phases 1 to 3 steer towards the target, phase 4 lets the current motion run out, and phase 5
// plays the end motion and returns to idle.
void ChargeExec(EnemyWork* e) {
  switch (e->phase) {
    case 1:
    case 2:
    case 3: {
      // A following charge takes the player's position anew each frame, so it might never arrive;
      // the counter limits it. Counting from 0 with a limit of 60, the 61st call goes to phase 4.
      if (e->attack_kind & kAttackFollowPlayer) {
        e->move_target = GetWalkerPosition();
        e->move_counter += 1;
        if (e->move_counter > e->move_counter_limit) {
          e->phase = 4;
          return;
        }
      }
      if (e->stop_attack_move) {
        e->phase = 4;
        return;
      }
      const int32_t m = ChargeMotion(e);
      // The same motion is given for straight, right and left, so steering does not swap the
      // charge motion for a turn.
      EnemyMoveUpdate(e, EnemyMoveParams{0.01f, 10.0f, m, m, m, 150.0f});
      if (EnemyAttackHitPlayer(e)) {
        e->phase = 4;
        return;
      }
      // Having stopped, it skips phase 4 and cuts the charge motion wherever it is, hence the
      // blend of 5. Phase 4 waits for the motion's end and can use 0.
      if (e->move_substate == kMoveStopped) Play(e, 5, kChargeEnd, 5);
      return;
    }
    case 4:
      // No more steering from here: the target is not refreshed and only the speed step runs until
      // the motion ends.
      EnemySpeedUpStep(e, 0.01f, nullptr);
      if (AtEnd(e)) Play(e, 5, kChargeEnd, 0);
      return;
    case 5:
      // With the limit at 70, frames below 70 still move it forward; from 70 on it finishes the
      // motion on the spot.
      if (e->task.model.frame < static_cast<float>(kChargeEndStraightFrames)) EnemySpeedUpStep(e, 0.01f, nullptr);
      e->damage_gate = 0;
      ToIdleAtEnd(e);
      return;
    default:
      ToIdleAtEnd(e);
      return;
  }
}

// --- die and damage ---
void DieEnter(EnemyWork* e) {
  // Comes first, so that a partner is released whichever death motion is chosen below.
  LeaveFight(e);
  const int before = e->previous_action;
  // The order of the tests is the priority. What it was doing comes before what killed it, so a
  // rocket kill on a sleeping one still plays kSleepFall, and the hit part counts only when none
  // of the three cases applies.
  if (before == kActRun || before == kActFullRun)
    KindPlayDie(e, 1, kRunInstDie, 10);
  else if (before == kTriceraSleep)
    KindPlayDie(e, 1, kSleepFall, 10);
  else if (e->rocket_kill)
    KindPlayDie(e, 1, kBrainFall, 10);
  else
    EnemyPlayDieRow(e, kTriceraDieRows);
}
void DieExec(EnemyWork* e) {
  // All the requests in DieEnter use phase 1, so a new death motion must do so too, or the body is
  // never updated.
  if (e->phase == 1) EnemyCorpseUpdate(e);
}
void DamageEnter(EnemyWork* e) {
  LeaveFight(e);
  // Running, eating and sleeping have hit motions of their own, whichever part was hit. Other
  // actions choose by part from the table.
  switch (e->previous_action) {
    case kActRun:
      KindPlayDamage(e, -1, kRun1Dmg, 10);
      break;
    case kActFullRun:
      KindPlayDamage(e, -1, kRun2Dmg, 10);
      break;
    case kTriceraEat:
      KindPlayDamage(e, -1, kDmgEating, 10);
      break;
    case kTriceraSleep:
      KindPlayDamage(e, -1, kDmgSleeping, 10);
      break;
    default:
      EnemyPlayDamageRow(e, kTriceraDamageRows);
      break;
  }
}
void DamageExec(EnemyWork* e) {
  if (!AtEnd(e)) return;
  const int before = e->previous_action;
  // A hit does not break off a run: run and full run are taken up again. Anything else, including
  // eating and sleeping, ends in idle.
  EnemyChangeAction(e, before == kActRun || before == kActFullRun ? before : kActIdle);
}

void Nothing(EnemyWork*) {}
void NoticeEnter(EnemyWork* e) { EnemyNoticeEnter(e, 0.0f, kNotice); }
void LookBackEnter(EnemyWork* e) { EnemyLookBackEnter(e, 0.0f, kLookBack); }
// Starts from motion 0; the exec then hands the name table to EnemyNextMotion to go on to the
// next.
void MotionLoopEnter(EnemyWork* e) {
  e->motion_no = kIdleA;
  EnemySetMotion(e, kIdleA, 0.0f);
}
void MotionLoopExec(EnemyWork* e) { EnemyNextMotion(e, kTriceraMotionNames); }

void AgitationEnter(EnemyWork* e) { Play(e, 0, kAgitation, 10); }
void AgitationExec(EnemyWork* e) {
  if (e->phase == 0) {
    if (AtEnd(e)) Play(e, 1, kAgitationThreat, 0);
  } else {
    ToIdleAtEnd(e);
  }
}
void EatEnter(EnemyWork* e) { Play(e, 0, kEatStart, 10); }
// Nothing here leaves phase 1, so it goes on eating until EatEnd sets phase 2, whose motion leads
// back to idle. Sleeping is built the same way.
void EatExec(EnemyWork* e) {
  if (e->phase == 0 && AtEnd(e))
    Play(e, 1, kEatDuring, 0);
  else if (e->phase == 2)
    ToIdleAtEnd(e);
}
void SleepEnter(EnemyWork* e) { Play(e, 0, kSleepStart, 10); }
void SleepExec(EnemyWork* e) {
  if (e->phase == 0 && AtEnd(e))
    Play(e, 1, kSleepDuring, 0);
  else if (e->phase == 2)
    ToIdleAtEnd(e);
}
void EatEnd(EnemyWork* e) {
  // Works only in phase 1. A call while the start motion still plays, or during another action, is
  // dropped and not remembered.
  if (EnemyAction(e) == kTriceraEat && e->phase == 1) Play(e, 2, kEatEnd, 10);
}
// Has the same condition as EatEnd, so a call made while it is still lying down has no effect.
void SleepEnd(EnemyWork* e) {
  if (EnemyAction(e) == kTriceraSleep && e->phase == 1) Play(e, 2, kSleepEnd1, 5);
}

// --- the duel: both sides run the same steps with their own motions ---
struct FightSide {
  int32_t partner_action;  // the action the partner fights in
  int32_t first, second, third;
};
// Chosen by the running action, not by fight_role. Each side names the other's action as the one
// its partner must be in.
const FightSide& Side(const EnemyWork* e) {
  static const FightSide kA = {kTriceraFightB, kFight1A, kFight2A, kFight3A};
  static const FightSide kB = {kTriceraFightA, kFight1B, kFight2B, kFight3B};
  return EnemyAction(e) == kTriceraFightB ? kB : kA;
}

void FightEnter(EnemyWork* e) {
  // Pushing apart is switched off so that the two can stand as close as the duel needs. Every way
  // out must therefore go through LeaveFight.
  e->collision &= ~kPushApart;
  // Without a partner the angle is 0, which leads to the waiting phase 3 with no turn.
  const float a = e->fight_partner != nullptr ? EnemyTargetAngle(&e->task, e->fight_partner->task.position) : 0.0f;
  e->target_angle = a;
  // A positive angle turns right through phases 0 to 2, a negative one left. Exactly 0 goes
  // straight to phase 3.
  if (a > 0.0f)
    Play(e, 0, kTurnRStart, 10);
  else if (a < 0.0f)
    Play(e, 0, kTurnLStart, 10);
  else
    Play(e, 3, kIdleA, 10);
}

void FightExec(EnemyWork* e) {
  EnemyWork* partner = e->fight_partner;
  if (partner == nullptr) return;  // the update ends a fight without a partner
  const FightSide& side = Side(e);
  switch (e->phase) {
    case 0:
      if (!AtEnd(e)) return;
      Play(e, 1, e->target_angle > 0.0f ? kTurnRDuring : kTurnLDuring, 0);
      // The angle is measured again, since the partner may have moved, and is spread over the
      // frames of the motion just started; hence it comes after Play.
      e->turn_step = EnemyPerMotionFrame(e, EnemyTargetAngle(&e->task, partner->task.position));
      return;
    case 1:
      KindTurnByStep(e);
      if (AtEnd(e)) Play(e, 2, e->target_angle > 0.0f ? kTurnREnd : kTurnLEnd, 0);
      return;
    case 2:
      if (AtEnd(e)) Play(e, 3, kIdleA, 10);
      return;
    case 3:
      // The meeting point. It tests for below 3 and not for exactly 3, because the side updated
      // first moves on to phase 4 at once, and the other must still accept it.
      if (EnemyAction(partner) != side.partner_action || partner->phase < 3) return;
      Play(e, 4, side.first, 10);
      e->move_target = partner->task.position;
      e->speed = e->target_speed = e->run_speed;
      return;
    case 4: {
      // The gap grows with both sizes: scales of 1.0 and 1.5 give 3 + 4.5 = 7.5. The comparison
      // uses squares, here 56.25, and so needs no root.
      const float apart = kFightSpacing * e->scale + kFightSpacing * partner->scale;
      if (KindMotionFrame(e) >= kFightCloseFrom &&
          KindFlatDistanceSq(e->task.position, partner->task.position) > apart * apart)
        EnemySpeedUpStepDirect(e, 0.01f, nullptr);
      if (AtEnd(e)) Play(e, 5, side.second, 10);
      return;
    }
    case 5:
      // TriceraFightEnd moves it to phase 6, which the default case below handles.
      return;  // until the scripts end it
    default:
      if (KindMotionFrame(e) < kFightBackFrames) {
        // It backs away at a little over the walk speed.
        e->target_speed = e->walk_speed;
        e->speed = -e->walk_speed;
        EnemySpeedDownStep(e, 0.01f, nullptr);
      }
      if (!AtEnd(e)) return;
      // Must come before the change to idle: FightCheck would otherwise find an idle enemy with a
      // role and start the duel again.
      LeaveFight(e);
      EnemyChangeAction(e, kActIdle);
      return;
  }
}

// A role in idle starts the duel; a role whose partner has left it ends it.
void FightCheck(EnemyWork* e) {
  if (e->fight_role == 0) return;
  const int now = EnemyAction(e);
  // A new role waits until the current action has come back to idle. The partner is not tested
  // here; if there is none, the check on a later frame ends the duel.
  if (now == kActIdle) {
    EnemyChangeAction(e, e->fight_role == 1 ? kTriceraFightA : kTriceraFightB);
    return;
  }
  const EnemyWork* p = e->fight_partner;
  // Applies in any action other than idle, so an enemy still walking towards its duel is also sent
  // to idle when the partner drops out.
  if (p == nullptr || !p->task.active || p->fight_role == 0) {
    LeaveFight(e);
    EnemyChangeAction(e, kActIdle);
  }
}
}  // namespace

// Each row pairs an enter with an exec and stands at its action's number. Both duel actions share
// one pair, and Side tells them apart. One-shot actions use ToIdleAtEnd as their exec.
const EnemyActionRow kTriceraActionRows[kTriceraActions] = {
    {IdleEnter, EnemyIdleExec},        {FidgetEnter, ToIdleAtEnd},     {WalkEnter, WalkExec},
    {RunEnter, RunExec},               {FullRunEnter, FullRunExec},    {RotateEnter, RotateExec},
    {ChargeEnter, ChargeExec},         {DieEnter, DieExec},            {DamageEnter, DamageExec},
    {Nothing, Nothing},                {NoticeEnter, ToIdleAtEnd},     {LookBackEnter, ToIdleAtEnd},
    {MotionLoopEnter, MotionLoopExec}, {AgitationEnter, AgitationExec}, {EatEnter, EatExec},
    {SleepEnter, SleepExec},           {FightEnter, FightExec},        {FightEnter, FightExec},
};

void TriceraFightEnd(EnemyWork* e, int32_t role) {
  // The role has to agree with the action, and the second motion must already be running in phase
  // 5. An earlier call does nothing, so it has to be made again.
  if (role == 1 && EnemyAction(e) == kTriceraFightA && e->phase == 5) Play(e, 6, kFight3A, 10);
  if (role == 2 && EnemyAction(e) == kTriceraFightB && e->phase == 5) Play(e, 6, kFight3B, 10);
}

// The fight check comes between the think and the motion events, so a fight
// it starts or ends has its motion's events from its first frame.
void TriceraUpdate(EnemyWork* e) { EnemyKindUpdate(e, EnemyKindRow(kEnemyTricera), nullptr, FightCheck); }

EnemyKindDesc TriceraKindDesc() {
  EnemyKindDesc d = {};
  d.eat_action = kTriceraEat;
  d.sleep_action = kTriceraSleep;
  // Set explicitly, because the zeroed descriptor would otherwise hold action 0 here.
  d.jump_action = kNoKindAction;
  d.eat_end = EatEnd;
  d.sleep_end = SleepEnd;
  d.fight_end = TriceraFightEnd;
  return d;
}
