/*
 * Gives one enemy kind its motion names, timed motion events, damage tables and action handlers,
 * which shared enemy code runs through kStegoActionRows and StegoUpdate. The tables are tied
 * together by motion number, and events point into kStegoBones by index. An action's enter
 * function picks the first motion and phase; its exec function then moves the phase on as motions
 * end, mostly back to idle. The tail attack is the longest: an optional run, a turn of the rear to
 * the player, a wind-up and a swing. Damage and death choose by previous_action, which must still
 * hold the interrupted action.
 */
#include "enemy/kind_stego.h"

#include <cmath>

#include "enemy/enemy_actions.h"
#include "enemy/enemy_ai_kind.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_kinds.h"
#include "enemy/enemy_query.h"
#include "enemy/kind_helpers.h"
#include "framework/player_walker.h"
#include "framework/walker_query.h"
#include "render/model_manager.h"

// The position of a name is its motion number, so the two "dummy" entries keep places 28 and 40
// filled. "motion_end" is the extra entry behind the last motion, 67.
const char* const kStegoMotionNames[kStegoMotions + 1] = {
    "STEGO_IDLE_A", "STEGO_IDLE_B", "STEGO_IDLE_C", "STEGO_DMG_IDLE_L1", "STEGO_DMG_IDLE_L2", "STEGO_DMG_IDLE_L3",
    "STEGO_WALK", "STEGO_WALK_STOP", "STEGO_DMG_WALK_L3_FRONT", "STEGO_DMG_WALK_L3_FRONT_STOP",
    "STEGO_DMG_WALK_L3_BACK", "STEGO_DMG_WALK_L3_BACK_STOP", "STEGO_DMG_WALK_L3_BODY", "STEGO_DMG_WALK_L3_BODY_STOP",
    "STEGO_RUN_1", "STEGO_RUN_1_STOP", "STEGO_RUN_2", "STEGO_RUN_2_STOP", "STEGO_TURN_AROUND_R",
    "STEGO_TURN_AROUND_L", "STEGO_NOTICE_R", "STEGO_NOTICE_L", "STEGO_TURN_R_START", "STEGO_TURN_R_DURING",
    "STEGO_TURN_R_END", "STEGO_TURN_L_START", "STEGO_TURN_L_DURING", "STEGO_TURN_L_END", "dummy",
    "STEGO_RUN_TURN1_R", "STEGO_RUN_TURN1_L", "STEGO_DMG_S_FOOT_FRONT", "STEGO_DMG_S_FOOT_BACK",
    "STEGO_DMG_S_BODY_BACK", "STEGO_DMG_S_BODY_FRONT", "STEGO_DMG_S_NECK", "STEGO_DMG_S_HEAD",
    "STEGO_DMG_L_HEART_FALL", "STEGO_DMG_L_BRAIN_FALL", "STEGO_DMG_ACCUM_DIE", "dummy", "STEGO_ATK_TURN_R",
    "STEGO_ATK_TURN_L", "STEGO_TAIL_STRIKE", "STEGO_TAIL_ATK_S_R", "STEGO_TAIL_ATK_S_L", "STEGO_TAIL_ATK_L_R",
    "STEGO_TAIL_ATK_L_L", "STEGO_TAIL_ATK_L_CHARGE", "STEGO_DMG_DORSAL_FIN", "STEGO_DMG_L_RUN_INST",
    "STEGO_AGITATION", "STEGO_AGITATION_THREAT", "STEGO_EAT_START", "STEGO_EAT_DURING", "STEGO_EAT_END",
    "STEGO_RUN_TURN2_R", "STEGO_RUN_TURN2_L", "STEGO_SLEEP_START", "STEGO_SLEEP_DURING", "STEGO_SLEEP_END",
    "STEGO_DMG_S_EATTING", "STEGO_DMG_S_SLEEPING", "STEGO_SLEEP_END_TO_DIE_HEART", "STEGO_SLEEP_END_TO_DIE_BRAIN",
    "STEGO_DIE_SLEEPING", "STEGO_RUN_1_DMG", "STEGO_RUN_2_DMG", "motion_end",
};

// The bone numbers in the motion events are places in this list: 0 to 3 are the feet, 4 and 6 are
// used for body falls and 7 for the tail. Reordering it would move the events to other bones.
const char* const kStegoBones[kStegoBoneCount] = {"Lhand_bone", "Rhand_bone", "Lankle_bone", "Rankle_bone",
                                                 "chest_eff",  "Larm_root",  "Rarm_root",   "tail_bone5",
                                                 "Lleg_bone2", "Rleg_bone2"};

// Form picks the row by the attack variant. AttackExec takes from it how wide the tail reaches and
// the frame on which it hits.
const StegoTail kStegoTails[kStegoTailForms] = {{40.0f, 20.0f}, {80.0f, 35.0f}, {45.0f, 35.0f}};

namespace {
// The values must equal the places in kStegoMotionNames and kStegoEvents. Numbers 28, 40, 63 and
// 64 have no constant, as no action here starts them by name.
enum : int32_t {
  kIdleA = 0, kIdleB = 1, kIdleC = 2, kDmgIdleL1 = 3, kDmgIdleL2 = 4, kDmgIdleL3 = 5, kWalk = 6, kWalkStop = 7,
  kDmgWalkFront = 8, kDmgWalkFrontStop = 9, kDmgWalkBack = 10, kDmgWalkBackStop = 11, kDmgWalkBody = 12,
  kDmgWalkBodyStop = 13, kRun1 = 14, kRun1Stop = 15, kRun2 = 16, kRun2Stop = 17, kTurnAroundR = 18,
  kTurnAroundL = 19, kNoticeR = 20, kNoticeL = 21, kTurnRStart = 22, kTurnRDuring = 23, kTurnREnd = 24,
  kTurnLStart = 25, kTurnLDuring = 26, kTurnLEnd = 27, kRunTurn1R = 29, kRunTurn1L = 30, kDmgFootFront = 31,
  kDmgFootBack = 32, kDmgBodyBack = 33, kDmgBodyFront = 34, kDmgNeck = 35, kDmgHead = 36, kHeartFall = 37,
  kBrainFall = 38, kAccumDie = 39, kAtkTurnR = 41, kAtkTurnL = 42, kTailStrike = 43, kTailSR = 44, kTailSL = 45,
  kTailLR = 46, kTailLL = 47, kTailCharge = 48, kDmgFin = 49, kRunInstDie = 50, kAgitation = 51,
  kAgitationThreat = 52, kEatStart = 53, kEatDuring = 54, kEatEnd = 55, kRunTurn2R = 56, kRunTurn2L = 57,
  kSleepStart = 58, kSleepDuring = 59, kSleepEnd = 60, kDmgEating = 61, kDmgSleeping = 62, kDieSleeping = 65,
  kRun1Dmg = 66, kRun2Dmg = 67,
};

constexpr int32_t kStep = 2068;
// These makers fill in a frame, a cue, a bone and the event type. F(160, 1) is a footfall of
// Rhand_bone at frame 160.
constexpr MotionEvent F(int32_t f, int32_t bone) { return {f, kStep, 1.0f, bone, kEventFootFall}; }
constexpr MotionEvent Fall(int32_t f, int32_t cue, int32_t bone) { return {f, cue, 1.0f, bone, kEventBodyFall}; }
// Bone 7 is tail_bone5, so the event follows the tail and not the body.
constexpr MotionEvent Tail(int32_t f, int32_t cue) { return {f, cue, 1.0f, 7, kEventTailStrike}; }
// The bone of -1 is no place in kStegoBones; these events are plain sounds.
constexpr MotionEvent Say(int32_t f, int32_t cue) { return {f, cue, 1.0f, -1, kEventSound}; }

// Within each list below the events stand in rising frame order.
const MotionEvent kIdleBEv[] = {F(160, 1), F(192, 0), F(310, 0), F(365, 1)};
const MotionEvent kDmgIdleL3Ev[] = {F(140, 1), F(253, 1)};
const MotionEvent kWalkEv[] = {F(50, 0), F(60, 2), F(140, 1), F(150, 3)};
const MotionEvent kWalkStopEv[] = {F(25, 0), F(49, 2), F(64, 1), F(90, 0), F(98, 3)};
const MotionEvent kDmgWalkFrontEv[] = {F(110, 2), F(195, 1), F(236, 3)};
const MotionEvent kDmgWalkFrontStopEv[] = {F(78, 2), F(110, 0), F(149, 3), F(160, 1)};
const MotionEvent kDmgWalkBackEv[] = {F(13, 0), F(108, 3), F(126, 1)};
const MotionEvent kDmgWalkBackStopEv[] = {F(22, 0), F(52, 2), F(98, 3), F(125, 1), F(168, 0)};
const MotionEvent kDmgWalkBodyEv[] = {F(5, 1), F(83, 3), F(100, 0), F(182, 2)};
const MotionEvent kDmgWalkBodyStopEv[] = {F(5, 1), F(61, 3), F(81, 0), F(130, 2), F(145, 1)};
const MotionEvent kRun1Ev[] = {F(15, 2), F(18, 0), F(50, 3), F(54, 1)};
const MotionEvent kRun1StopEv[] = {F(5, 3), F(10, 0), F(13, 2), F(34, 1), F(43, 3)};
const MotionEvent kRun2Ev[] = {F(9, 2), F(18, 0), F(31, 3), F(42, 1)};
const MotionEvent kRun2StopEv[] = {F(5, 3), F(7, 2), F(10, 1), F(11, 0), F(33, 1), F(41, 3), F(48, 0)};
const MotionEvent kTurnAroundEv[] = {Say(45, 2818)};
const MotionEvent kTurnRStartEv[] = {F(65, 1)};
const MotionEvent kTurnRDuringEv[] = {F(45, 0), F(95, 1), F(105, 2), F(138, 3)};
const MotionEvent kTurnREndEv[] = {F(40, 1)};
// The left turns mirror the right ones: the same frames with bones 0 and 1, and 2 and 3,
// exchanged.
const MotionEvent kTurnLStartEv[] = {F(65, 0)};
const MotionEvent kTurnLDuringEv[] = {F(45, 1), F(95, 0), F(105, 3), F(138, 2)};
const MotionEvent kTurnLEndEv[] = {F(40, 0)};
// Shared by the right and the left run turn, as both have their footfalls on the same frames.
const MotionEvent kRunTurn1Ev[] = {F(15, 2), F(20, 0), F(49, 3), F(54, 1)};
const MotionEvent kDmgFootFrontEv[] = {F(14, 1), F(18, 0), F(80, 1), F(124, 0)};
const MotionEvent kDmgFootBackEv[] = {F(18, 2), F(24, 3), F(100, 2), F(150, 3)};
const MotionEvent kDmgNeckEv[] = {F(34, 0)};
const MotionEvent kHeartFallEv[] = {Say(1, 2824), Fall(58, 2080, 6)};
const MotionEvent kBrainFallEv[] = {Say(12, 2824), Fall(62, 2080, 6)};
const MotionEvent kAccumDieEv[] = {Say(1, 2824), F(10, 2), F(45, 1), Fall(80, 2080, 4)};
const MotionEvent kAtkTurnREv[] = {F(20, 1), Say(50, 2817), F(75, 1), F(82, 0), F(84, 2), F(112, 3)};
const MotionEvent kAtkTurnLEv[] = {F(20, 0), Say(50, 2817), F(80, 0), F(82, 1), F(84, 3), F(112, 2)};
const MotionEvent kTailStrikeEv[] = {F(28, 2), Tail(35, 2079), F(85, 1), F(114, 2), F(145, 0)};
const MotionEvent kTailSREv[] = {Say(1, 2082), F(18, 3), F(65, 0), F(80, 3), F(105, 1)};
const MotionEvent kTailSLEv[] = {Say(1, 2082), F(18, 2), F(65, 1), F(80, 2), F(105, 0)};
const MotionEvent kTailLREv[] = {Say(10, 2082), F(38, 3), F(125, 3), F(130, 0), F(170, 1)};
const MotionEvent kTailLLEv[] = {Say(10, 2082), F(35, 2), F(125, 2), F(126, 1), F(173, 0)};
const MotionEvent kTailChargeEv[] = {Say(40, 2817), F(41, 0), F(63, 1)};
const MotionEvent kDmgFinEv[] = {F(64, 3)};
// The body falls at frame 66 and the tail follows much later, at 165, so this death has two
// separate impacts.
const MotionEvent kRunInstEv[] = {F(10, 2), Say(15, 2824), F(17, 0), F(30, 1), Fall(66, 2081, 6), Tail(165, 2074)};
const MotionEvent kAgitationEv[] = {Say(20, 2816), F(25, 0), F(85, 2), F(110, 0), F(112, 1)};
const MotionEvent kAgitationThreatEv[] = {Say(20, 2816), F(25, 2), F(34, 0), F(182, 0), F(200, 2)};
const MotionEvent kEatStartEv[] = {F(40, 1), F(80, 0)};
const MotionEvent kEatEndEv[] = {F(65, 1), F(105, 0)};
const MotionEvent kRunTurn2Ev[] = {F(8, 2), F(18, 0), F(31, 3), F(42, 1)};
// Lying down uses leg bones 9 and 8 for two of its events, in place of the ankles 3 and 2.
const MotionEvent kSleepStartEv[] = {F(40, 0), F(48, 9), F(90, 1), F(95, 8)};
const MotionEvent kSleepDuringEv[] = {Say(15, 2825)};
const MotionEvent kSleepEndEv[] = {F(74, 1), F(75, 2), F(118, 3), F(135, 0), F(158, 2), F(166, 1)};
const MotionEvent kDmgEatingEv[] = {F(20, 1), F(30, 2), F(78, 1), F(94, 0), F(98, 2)};
const MotionEvent kDmgSleepingEv[] = {F(80, 1), F(90, 2), F(127, 3), F(136, 0), F(160, 2), F(169, 1)};
// Used for motions 63 and 64 alike.
const MotionEvent kSleepToDieEv[] = {Say(1, 2822), F(30, 2), F(31, 1), F(46, 3), F(48, 0)};
const MotionEvent kDieSleepingEv[] = {Say(3, 2824), Fall(58, 2080, 6)};
const MotionEvent kRunDmgEv[] = {F(3, 0), F(5, 2), F(17, 3), F(27, 1)};

template <size_t N>
constexpr MotionEventList Ev(const MotionEvent (&a)[N]) {
  // The count comes from the array's type, so it follows when events are added. The list keeps
  // only a pointer, so the array must outlive it, as these file-level ones do.
  return {a, static_cast<uint32_t>(N)};
}
constexpr MotionEventList kNone = {nullptr, 0};
}  // namespace

// One entry for each motion number, in order. A motion without events still needs its kNone, or
// the lists behind it would move to the wrong motions.
const MotionEventList kStegoEvents[kStegoMotions] = {
    kNone, Ev(kIdleBEv), kNone, kNone, kNone, Ev(kDmgIdleL3Ev), Ev(kWalkEv), Ev(kWalkStopEv),     // 0-7
    Ev(kDmgWalkFrontEv), Ev(kDmgWalkFrontStopEv), Ev(kDmgWalkBackEv), Ev(kDmgWalkBackStopEv),      // 8-11
    Ev(kDmgWalkBodyEv), Ev(kDmgWalkBodyStopEv), Ev(kRun1Ev), Ev(kRun1StopEv), Ev(kRun2Ev),         // 12-16
    Ev(kRun2StopEv), Ev(kTurnAroundEv), Ev(kTurnAroundEv), kNone, kNone, Ev(kTurnRStartEv),         // 17-22
    Ev(kTurnRDuringEv), Ev(kTurnREndEv), Ev(kTurnLStartEv), Ev(kTurnLDuringEv), Ev(kTurnLEndEv),   // 23-27
    kNone, Ev(kRunTurn1Ev), Ev(kRunTurn1Ev), Ev(kDmgFootFrontEv), Ev(kDmgFootBackEv), kNone, kNone,  // 28-34
    Ev(kDmgNeckEv), kNone, Ev(kHeartFallEv), Ev(kBrainFallEv), Ev(kAccumDieEv), kNone,              // 35-40
    Ev(kAtkTurnREv), Ev(kAtkTurnLEv), Ev(kTailStrikeEv), Ev(kTailSREv), Ev(kTailSLEv), Ev(kTailLREv),  // 41-46
    Ev(kTailLLEv), Ev(kTailChargeEv), Ev(kDmgFinEv), Ev(kRunInstEv), Ev(kAgitationEv),              // 47-51
    Ev(kAgitationThreatEv), Ev(kEatStartEv), kNone, Ev(kEatEndEv), Ev(kRunTurn2Ev), Ev(kRunTurn2Ev),  // 52-57
    Ev(kSleepStartEv), Ev(kSleepDuringEv), Ev(kSleepEndEv), Ev(kDmgEatingEv), Ev(kDmgSleepingEv),   // 58-62
    Ev(kSleepToDieEv), Ev(kSleepToDieEv), Ev(kDieSleepingEv), Ev(kRunDmgEv), Ev(kRunDmgEv),         // 63-67
};

// The table is handed over without a row count and closes with an empty hit mask, so rows for
// further body parts belong above that last one.
const EnemyDamageRow kStegoDamageRows[] = {
    {kHitLarm | kHitRarm, -1, kDmgFootFront, 10.0f}, {kHitLleg | kHitRleg, -1, kDmgFootBack, 10.0f},
    {kHitChest, -1, kDmgBodyFront, 10.0f},           {kHitWaist, -1, kDmgBodyBack, 10.0f},
    {kHitNeck, -1, kDmgNeck, 10.0f},                 {kHitHead, -1, kDmgHead, 10.0f},
    {kHitFin, -1, kDmgFin, 10.0f},                   {0, -1, kDmgBodyFront, 10.0f},
};
// A kill through the legs plays the same fall as a death while running. The rows use phase 1, as
// do the direct calls in DieEnter.
const EnemyDamageRow kStegoDieRows[] = {
    {kHitHead, 1, kBrainFall, 10.0f},  {kHitChest, 1, kHeartFall, 10.0f}, {kHitLleg | kHitRleg, 1, kRunInstDie, 10.0f},
    {kHitWaist, 1, kHeartFall, 10.0f}, {0, 1, kAccumDie, 10.0f},
};

namespace {
// Killed while lying down or getting up.
const EnemyDamageRow kAsleepDieRows[] = {
    {kHitHead, 1, kBrainFall, 10.0f}, {kHitChest, 1, kHeartFall, 10.0f}, {0, 1, kAccumDie, 10.0f}};

// The place is the damage level, from 0 for unhurt to 3.
const MotionRequest kIdleByLevel[4] = {{-1, kIdleA, 20}, {-1, kDmgIdleL1, 20}, {-1, kDmgIdleL2, 20},
                                       {-1, kDmgIdleL3, 20}};
const MotionRequest kFidget[2] = {{-1, kIdleB, 10}, {-1, kIdleC, 10}};
const MotionRequest kWalkPlain[kSides] = {{0, kWalk, 10}, {0, kWalk, 10}, {0, kWalk, 10}};
// At the highest level the walk depends on where the animal is hurt: front, back or body.
const MotionRequest kWalkL3[kSides] = {{0, kDmgWalkFront, 10}, {0, kDmgWalkBack, 10}, {0, kDmgWalkBody, 10}};
const MotionRequest* const kWalkByLevel[4] = {kWalkPlain, kWalkPlain, kWalkPlain, kWalkL3};
const MotionRequest kStopPlain[kSides] = {{1, kWalkStop, 0}, {1, kWalkStop, 0}, {1, kWalkStop, 0}};
const MotionRequest kStopL3[kSides] = {{1, kDmgWalkFrontStop, 0}, {1, kDmgWalkBackStop, 0}, {1, kDmgWalkBodyStop, 0}};
// Must match kWalkByLevel level by level, so that each walk ends in its own stop motion.
const MotionRequest* const kStopByLevel[4] = {kStopPlain, kStopPlain, kStopPlain, kStopL3};
const MotionRequest kNotice[kSides] = {{-1, kNoticeR, 10}, {-1, kNoticeL, 10}, {-1, kNoticeR, 10}};
const MotionRequest kLookBack[kSides] = {{-1, kTurnAroundR, 10}, {-1, kTurnAroundL, 10}, {-1, kTurnAroundR, 10}};
// The third entry needs no turn: it starts the straight run in phase 1, and EscapeExec then skips
// its turning phase 0.
const MotionRequest kEscapeStart[kSides] = {{0, kRunTurn1R, 10}, {0, kRunTurn1L, 10}, {1, kRun1, 10}};

const EnemyMoveParams kRunParams = {0.015f, 10.0f, kRun1, kRunTurn1R, kRunTurn1L, 90.0f};
// Differs from kRunParams in its motions only. The attack's run uses these too, to fit the kRun2
// motion that AttackEnter starts.
const EnemyMoveParams kFullRunParams = {0.015f, 10.0f, kRun2, kRunTurn2R, kRunTurn2L, 90.0f};

constexpr float kTailTolerance = 3.0f;  // degrees beyond half the swing before it turns, and beyond the swing to hit
// The turn step is divided by this count and phase 1 of AttackExec turns up to kTurnUntilFrame, so
// the two values must change together.
constexpr float kAtkTurnFrames = 80.0f;
constexpr int32_t kTurnUntilFrame = 80;

bool AtEnd(const EnemyWork* e) { return EnemyMotionDone(e, 0.0f); }
void Play(EnemyWork* e, int32_t phase, int32_t motion, float blend) {
  EnemyPlayRequest(e, MotionRequest{phase, motion, blend});
}
// Serves as the whole exec function of actions that just play one motion, and as the last phase of
// longer ones.
void ToIdleAtEnd(EnemyWork* e) { EnemyActionAtMotionEnd(e, 0.0f, kActIdle); }

const StegoTail& Form(const EnemyWork* e) {
  // A variant outside the table reads row 0, which fits the motion switch in AttackExec, where
  // unknown variants get the short swing.
  const int32_t f = e->attack_kind & kAttackVariantMask;
  return kStegoTails[f >= 0 && f < kStegoTailForms ? f : 0];
}
int32_t FormNo(const EnemyWork* e) { return e->attack_kind & kAttackVariantMask; }
// Signed degrees between the animal's rear and the player, so 0 is straight behind. A negative
// value selects the right-hand motions.
float FromBack(const EnemyWork* e) { return EnemyAngleFromBack(e, GetWalkerPosition()); }

void IdleEnter(EnemyWork* e) { EnemyIdleEnter(e, kIdleByLevel); }
void FidgetEnter(EnemyWork* e) { EnemyFidgetEnter(e, kFidget); }
void WalkEnter(EnemyWork* e) { KindWalkByLevelEnter(e, kWalkByLevel); }
void WalkExec(EnemyWork* e) {
  KindWalkByLevelExec(e, kWalkByLevel, kStopByLevel, 0.015f, 10.0f, 40.0f);
}
void RunEnter(EnemyWork* e) { EnemyRunEnter(e, MotionRequest{0, kRun1, 10}); }
void RunExec(EnemyWork* e) { KindMoveThenIdle(e, kRunParams, MotionRequest{1, kRun1Stop, 0}); }
void FullRunEnter(EnemyWork* e) { EnemyRunEnter(e, MotionRequest{0, kRun2, 10}); }
void FullRunExec(EnemyWork* e) { KindMoveThenIdle(e, kFullRunParams, MotionRequest{1, kRun2Stop, 0}); }

// The three tables are the phases of one turn: 0 starts it, 1 turns and 2 ends it.
const MotionRequest kRotateStart[kSides] = {{0, kTurnRStart, 10}, {0, kTurnLStart, 10}, {0, kTurnRStart, 10}};
const MotionRequest kRotateDuring[kSides] = {{1, kTurnRDuring, 0}, {1, kTurnLDuring, 0}, {1, kTurnRDuring, 0}};
const MotionRequest kRotateEnd[kSides] = {{2, kTurnREnd, 0}, {2, kTurnLEnd, 0}, {2, kTurnREnd, 0}};
void RotateEnter(EnemyWork* e) { EnemyRotateEnter(e, 0.002f, 10.0f, -1.0f, kRotateStart); }
void RotateExec(EnemyWork* e) { KindRotateExec(e, 45.0f, kRotateDuring, 0.015f, kRotateEnd); }

// Turns the rear to the player first when he stands beyond half the swing,
// else winds up at once.
void OpeningMove(EnemyWork* e) {
  // Clears an older stop request. From here on the attack no longer looks at the flag, so a swing
  // that has begun runs its course.
  e->stop_attack_move = 0;
  const float a = FromBack(e);
  const float h = Form(e).swing_angle * 0.5f;
  e->target_angle = a;
  if (fabsf(a) > h + kTailTolerance) {
    if (a < 0.0f) {
      Play(e, 1, kAtkTurnR, 10);
      // Turns until the player stands at the edge of half the swing, not straight behind. With a
      // swing of 40 degrees and the player at -60, the step is (-60 + 20) / 80 = -0.5 degrees a
      // frame.
      e->turn_step = (a + h) / kAtkTurnFrames;
    } else {
      Play(e, 1, kAtkTurnL, 10);
      e->turn_step = (a - h) / kAtkTurnFrames;
    }
  } else {
    // With a swing of 40 degrees, a player within 23 degrees of the rear needs no turn and the
    // wind-up starts at once.
    Play(e, 2, kTailCharge, 10);
  }
}

void AttackEnter(EnemyWork* e) {
  if ((e->attack_kind & kAttackToPoint) &&
      !CheckPosInViewCone3D(&e->task, e->move_target, e->attack_angle, e->arrive_distance)) {
    // A point attack whose target lies outside the view cone or too far away first runs there at
    // full speed in phase 0; other attacks open immediately.
    EnemyMoveStart(e, kRun2, 10);
    e->phase = 0;
    e->target_speed = e->full_run_speed;
    return;
  }
  OpeningMove(e);
}

void AttackExec(EnemyWork* e) {
  const StegoTail& t = Form(e);
  const float h = t.swing_angle * 0.5f;
  switch (e->phase) {
    case 0:
      if (e->attack_kind & kAttackFollowPlayer) {
        // The target moves with the player each frame. The counter limits the chase: with a limit
        // of 60, the frame that counts 61 gives up and goes to phase 4.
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
      // Runs after the target was refreshed and the stop flag checked, so it steers to this
      // frame's target.
      EnemyMoveUpdate(e, kFullRunParams);
      // A player in its way is rammed.
      EnemyAttackHitPlayer(e);
      // The angle to the rear is measured only now, because the run has changed both place and
      // heading.
      if (e->move_substate == kMoveStopped) OpeningMove(e);
      return;
    case 1: {
      // Turning stops at frame 80, and the rest of the motion plays with the heading held.
      if (KindMotionFrame(e) <= kTurnUntilFrame) KindTurnByStep(e);
      if (!AtEnd(e)) return;
      const float a = FromBack(e);
      e->target_angle = a;
      // The player may have moved during the turn, so the check is repeated with a wider limit,
      // the whole swing. For 40 degrees that is 43 instead of 23. Outside it, or out of range, the
      // attack ends without a swing.
      if (fabsf(a) <= t.swing_angle + kTailTolerance && e->player_distance <= e->attack_range)
        Play(e, 2, kTailCharge, 10);
      else
        EnemyChangeAction(e, kActIdle);
      return;
    }
    case 2: {
      if (!AtEnd(e)) return;
      const float a = FromBack(e);
      e->target_angle = a;
      switch (FormNo(e)) {
        case kStegoTailLong:
          // The side is chosen from the angle at the end of the wind-up, not from the one that
          // opened the attack.
          Play(e, 3, a < 0.0f ? kTailLR : kTailLL, 0);
          break;
        case kStegoTailStrike:
          Play(e, 3, kTailStrike, 0);
          break;
        default:
          Play(e, 3, a < 0.0f ? kTailSR : kTailSL, 0);
          break;
      }
      e->turn_step = (a - h) / t.hit_frame;
      return;
    }
    case 3:
      // The step was divided by the hit frame in phase 2, so the turn is over when the blow lands.
      if (e->task.model.frame < t.hit_frame) KindTurnByStep(e);
      // The exact compare confines the hit test to one frame of the motion. The player must then
      // be in range and within the swing, and KindInCameraView must hold too.
      if (e->task.model.frame == t.hit_frame && KindInCameraView(e)) {
        const float a = FromBack(e);
        e->target_angle = a;
        if (e->player_distance <= e->attack_range && fabsf(a) < t.swing_angle + kTailTolerance)
          EnemyAttackHitsPlayerAlt(e);
      }
      ToIdleAtEnd(e);
      return;
    case 4:
      // Chase given up: the run motion plays to its end before the stop motion follows in phase 5,
      // so the gait is not cut off.
      EnemySpeedUpStep(e, 0.015f, nullptr);
      if (AtEnd(e)) Play(e, 5, kRun2Stop, 0);
      return;
    default:
      ToIdleAtEnd(e);
      return;
  }
}

void DieEnter(EnemyWork* e) {
  const int before = e->previous_action;
  // The order of these tests matters. A death while running or asleep keeps its own motion even
  // when a rocket killed the animal; rocket_kill counts only after them.
  if (before == kActRun || before == kActFullRun)
    KindPlayDie(e, 1, kRunInstDie, 10);
  else if (before == kStegoSleep)
    e->previous_phase == 1 ? KindPlayDie(e, 1, kDieSleeping, 10) : EnemyPlayDieRow(e, kAsleepDieRows);
  else if (e->rocket_kill)
    KindPlayDie(e, 1, kBrainFall, 10);
  else
    EnemyPlayDieRow(e, kStegoDieRows);
}
void DamageEnter(EnemyWork* e) {
  // An interrupted run, meal or sleep has its own reaction motion, whichever part was hit. In
  // other cases the hit part picks the row.
  switch (e->previous_action) {
    case kActFullRun:
      KindPlayDamage(e, -1, kRun2Dmg, 10);
      break;
    case kActRun:
      KindPlayDamage(e, -1, kRun1Dmg, 10);
      break;
    case kStegoEat:
      KindPlayDamage(e, -1, kDmgEating, 10);
      break;
    case kStegoSleep:
      KindPlayDamage(e, -1, kDmgSleeping, 10);
      break;
    default:
      EnemyPlayDamageRow(e, kStegoDamageRows);
      break;
  }
}
void DamageExec(EnemyWork* e) {
  if (!AtEnd(e)) return;
  const int before = e->previous_action;
  // A run goes on after the hit, while an interrupted meal or sleep is not taken up again and ends
  // in idle.
  EnemyChangeAction(e, before == kActRun || before == kActFullRun ? before : kActIdle);
}

void EscapeEnter(EnemyWork* e) { EnemyEscapeEnter(e, 30.0f, kEscapeStart); }
void EscapeExec(EnemyWork* e) {
  // Each request carries the number of the next phase, so the escape goes from the turning run to
  // the border run, the slowing and the stop.
  switch (e->phase) {
    case 0:
      EnemyEscapeRunExec(e, 0.015f, MotionRequest{1, kRun1, 0});
      break;
    case 1:
      EnemyEscapeBorderExec(e, 0.015f, MotionRequest{2, -1, 0});
      break;
    case 2:
      // The negative rate slows the animal down before the stop motion.
      EnemyEscapeSlowExec(e, -0.005f, MotionRequest{3, kRun1Stop, 0});
      break;
    default:
      ToIdleAtEnd(e);
      break;
  }
}
void NoticeEnter(EnemyWork* e) { EnemyNoticeEnter(e, 0.0f, kNotice); }
void LookBackEnter(EnemyWork* e) { EnemyLookBackEnter(e, 0.0f, kLookBack); }
void MotionLoopEnter(EnemyWork* e) { EnemySetMotion(e, kIdleA, 0.0f); }
void MotionLoopExec(EnemyWork* e) { EnemyNextMotion(e, kStegoMotionNames); }

// Two-motion actions: the start, then the loop that the script ends (phase
// 2), or for the agitation the threat that follows on its own.
void AgitationEnter(EnemyWork* e) { Play(e, 0, kAgitation, 10); }
void AgitationExec(EnemyWork* e) {
  if (e->phase == 0) {
    // The threat starts on its own at the end of the first motion, and its end leads to idle.
    if (AtEnd(e)) Play(e, 1, kAgitationThreat, 0);
  } else {
    ToIdleAtEnd(e);
  }
}
void EatEnter(EnemyWork* e) { Play(e, 0, kEatStart, 10); }
void EatExec(EnemyWork* e) {
  // Phase 1 has no branch here: the meal lasts until EatEnd moves it to phase 2.
  if (e->phase == 0 && AtEnd(e))
    Play(e, 1, kEatDuring, 0);
  else if (e->phase == 2)
    ToIdleAtEnd(e);
}
void SleepEnter(EnemyWork* e) { Play(e, 0, kSleepStart, 10); }
void SleepExec(EnemyWork* e) {
  // As with eating, phase 1 waits for SleepEnd and does not end by itself.
  if (e->phase == 0 && AtEnd(e))
    Play(e, 1, kSleepDuring, 0);
  else if (e->phase == 2)
    ToIdleAtEnd(e);
}
void EatEnd(EnemyWork* e) {
  // Works only in the looping phase. A call while the start motion still plays changes nothing and
  // is not remembered, so the caller has to ask again.
  if (EnemyAction(e) == kStegoEat && e->phase == 1) Play(e, 2, kEatEnd, 10);
}
void SleepEnd(EnemyWork* e) {
  // The same rule as EatEnd, and it also keeps a second call from restarting the getting up, since
  // the phase is then 2.
  if (EnemyAction(e) == kStegoSleep && e->phase == 1) Play(e, 2, kSleepEnd, 5);
}
}  // namespace

// The place of a row is its action number, so the order must agree with the action constants. Each
// row pairs the function that starts the action with the one that runs each frame.
const EnemyActionRow kStegoActionRows[kStegoActions] = {
    {IdleEnter, EnemyIdleExec},        {FidgetEnter, ToIdleAtEnd},     {WalkEnter, WalkExec},
    {RunEnter, RunExec},               {FullRunEnter, FullRunExec},    {RotateEnter, RotateExec},
    {AttackEnter, AttackExec},         {DieEnter, EnemyCorpseUpdate},  {DamageEnter, DamageExec},
    {EscapeEnter, EscapeExec},         {NoticeEnter, ToIdleAtEnd},     {LookBackEnter, ToIdleAtEnd},
    {MotionLoopEnter, MotionLoopExec}, {AgitationEnter, AgitationExec}, {EatEnter, EatExec},
    {SleepEnter, SleepExec},
};

void StegoUpdate(EnemyWork* e) {
  EnemyKindUpdate(e, EnemyKindRow(kEnemyStego));
}

EnemyKindDesc StegoKindDesc() {
  EnemyKindDesc d = {};
  d.eat_action = kStegoEat;
  d.sleep_action = kStegoSleep;
  // Needs its own value: a zero left by the initialiser would be an action number, that of the
  // idle row.
  d.jump_action = kNoKindAction;
  // Shared code ends a meal or a sleep through these two functions, which check action and phase
  // themselves.
  d.eat_end = EatEnd;
  d.sleep_end = SleepEnd;
  return d;
}
