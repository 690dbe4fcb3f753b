/*
 * Drives the Tyrannosaurus: its motion, sound, damage and death tables, its actions, and its
 * per-frame update. Actions are enter and exec pairs in one table; enter picks the first motion
 * and clears or sets state, and exec steps through e->phase, usually moving on when the motion
 * ends. A hunt runs across two actions, the chase and kill and then the meal, and these share the
 * prey pointer and a small work area that holds the prey's ID. Entering idle, damage or death
 * releases the prey. Eating has no end of its own here: the two end callbacks handed out in the
 * descriptor move it on.
 */
#include "enemy/kind_tyranno.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "effect/kill_emitter.h"
#include "enemy/enemy_actions.h"
#include "enemy/enemy_ai_kind.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_kinds.h"
#include "enemy/enemy_query.h"
#include "enemy/kind_helpers.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "framework/walker_query.h"
#include "render/angle.h"
#include "render/model_manager.h"
#include "render/placement.h"
#include "sound/sound_manager.h"

// The index is the motion number, so the dummy entries must stay to keep later numbers in place.
// The extra last entry, motion_end, comes after motion 62.
const char* const kTRexMotionNames[kTRexMotions + 1] = {
    "TREX_IDLE_A", "TREX_IDLE_B", "TREX_IDLE_C", "TREX_DMG_IDLE_L1", "TREX_DMG_IDLE_L2", "TREX_DMG_IDLE_L3",
    "TREX_WALK", "TREX_WALK_STOP", "dummy", "dummy", "TREX_DMG_WALK_L3_BACK", "TREX_DMG_WALK_L3_BACK_STOP",
    "TREX_DMG_WALK_L3_BODY", "TREX_DMG_WALK_L3_BODY_STOP", "TREX_RUN_1", "TREX_RUN_1_STOP", "TREX_RUN_2",
    "TREX_RUN_2_STOP", "TREX_TURN_AROUND_R", "TREX_TURN_AROUND_L", "TREX_NOTICE_R", "TREX_NOTICE_L",
    "TREX_TURN_R_START", "TREX_TURN_R_DURING", "TREX_TURN_R_END", "TREX_TURN_L_START", "TREX_TURN_L_DURING",
    "TREX_TURN_L_END", "dummy", "TREX_RUN_TURN1_R", "TREX_RUN_TURN1_L", "dummy", "TREX_DMG_S_FOOT_BACK",
    "TREX_DMG_S_BODY_BACK", "TREX_DMG_S_BODY_FRONT", "TREX_DMG_S_NECK", "TREX_DMG_S_HEAD",
    "TREX_DMG_L_HEART_FALL", "TREX_DMG_L_BRAIN_FALL", "TREX_DIE", "dummy", "TREX_CHARGE_BEFORE",
    "TREX_CHARGE_BITE", "TREX_CHARGE_END_TURN_R", "TREX_CHARGE_END_TURN_L", "TREX_CHARGE_RETURN",
    "TREX_SPOT_TAIL_ATK_R", "TREX_SPOT_TAIL_ATK_L", "TREX_SPOT_BITE_1", "TREX_SPOT_BITE_2",
    "TREX_SPOT_BITE_CHARGE", "TREX_THREAT", "TREX_RUN_TURN2_R", "TREX_RUN_TURN2_L", "TREX_HUNTING_LEAN_OVER",
    "TREX_HUNTING_EAT_START", "TREX_HUNTING_EAT_DURING", "TREX_HUNTING_EAT_END", "TREX_BE_ATTACKED_ANKYLO_R",
    "TREX_BE_ATTACKED_ANKYLO_L", "TREX_DMG_L_RUN_INST", "TREX_RUN_1_DMG", "TREX_RUN_2_DMG", "motion_end",
};

// The bone numbers in the motion events run from 0 to 5 and match these six entries, with -1 for
// events that name no bone.
const char* const kTRexBones[kTRexBoneCount] = {"LfinC_root", "RfinC_root", "Larm_root",
                                               "Rleg_bone1", "Lleg_bone1", "Larm_root"};

namespace {
// Motion numbers.
enum : int32_t {
  // These numbers must stay in step with both the name table and kTRexEvents: 16 is kRun2 here,
  // TREX_RUN_2 in the names and kRun2Ev in the events.
  kIdleA = 0, kIdleB = 1, kIdleC = 2, kDmgIdleL1 = 3, kDmgIdleL2 = 4, kDmgIdleL3 = 5, kWalk = 6, kWalkStop = 7,
  kDummyStop = 9, kDmgWalkBack = 10, kDmgWalkBackStop = 11, kDmgWalkBody = 12, kDmgWalkBodyStop = 13, kRun1 = 14,
  kRun1Stop = 15, kRun2 = 16, kRun2Stop = 17, kTurnAroundR = 18, kTurnAroundL = 19, kNoticeR = 20, kNoticeL = 21,
  kTurnRStart = 22, kTurnRDuring = 23, kTurnREnd = 24, kTurnLStart = 25, kTurnLDuring = 26, kTurnLEnd = 27,
  kRunTurn1R = 29, kRunTurn1L = 30, kDmgFootBack = 32, kDmgBodyBack = 33, kDmgBodyFront = 34, kDmgNeck = 35,
  kDmgHead = 36, kHeartFall = 37, kBrainFall = 38, kDie = 39, kChargeBefore = 41, kChargeBite = 42,
  kChargeEndTurnR = 43, kChargeEndTurnL = 44, kChargeReturn = 45, kTailAtkR = 46, kTailAtkL = 47, kSpotBite1 = 48,
  kSpotBite2 = 49, kSpotBiteCharge = 50, kThreat = 51, kRunTurn2R = 52, kRunTurn2L = 53, kLeanOver = 54,
  kEatStart = 55, kEatDuring = 56, kEatEnd = 57, kAnkyloR = 58, kAnkyloL = 59, kRunInstDie = 60, kRun1Dmg = 61,
  kRun2Dmg = 62,
};

// Cues: sheet 8 the footsteps, sheet 10 the Tyrannosaurus's voice.
constexpr int32_t kStep = 2083, kStepSmall = 2068, kFall = 2095, kFallSmall = 2080, kFallRun = 2096;
// A cue number is sheet * 256 + index, the split TRexCue relies on: 2570 is sheet 10, index 10,
// and 2077 is sheet 8, index 29.
constexpr int32_t kMissCue = 2570, kStruckCue = 2077, kBiteKillCue = 2109;
constexpr int32_t kVoiceSheet = 10, kKingVoiceSheet = 20;
constexpr float kSmallScale = 0.5f;

// L puts the footstep on bone 0 and R on bone 1. Both use the full-size cue; TRexCue swaps it for
// small animals.
constexpr MotionEvent L(int32_t f) { return {f, kStep, 1.0f, 0, kEventFootFall}; }
constexpr MotionEvent R(int32_t f) { return {f, kStep, 1.0f, 1, kEventFootFall}; }
constexpr MotionEvent Fall(int32_t f, int32_t cue, int32_t bone) { return {f, cue, 1.0f, bone, kEventBodyFall}; }
constexpr MotionEvent Say(int32_t f, int32_t cue) { return {f, cue, 1.0f, -1, kEventSound}; }

// The event lists below are written in ascending frame order; keep it when adding an event.
const MotionEvent kIdleBEv[] = {L(33), Say(220, 2564), L(338)};
const MotionEvent kIdleCEv[] = {L(70), Say(140, 2564), Say(255, 2564), L(320)};
const MotionEvent kDmgIdleL3Ev[] = {L(106), L(248)};
const MotionEvent kWalkEv[] = {L(3), R(73)};
const MotionEvent kWalkStopEv[] = {L(8), R(44)};
const MotionEvent kDmgWalkBackEv[] = {L(14), R(46)};
const MotionEvent kDmgWalkBackStopEv[] = {L(17), R(45), L(135)};
const MotionEvent kDmgWalkBodyEv[] = {L(14), R(114)};
const MotionEvent kDmgWalkBodyStopEv[] = {L(10), R(76)};
const MotionEvent kRun1Ev[] = {L(3), R(38)};
const MotionEvent kRun1StopEv[] = {L(5), R(36)};
const MotionEvent kRun2Ev[] = {R(9), L(51)};
const MotionEvent kRun2StopEv[] = {R(10), L(30), R(58)};
const MotionEvent kRunTurn1REv[] = {L(4), R(38)};
const MotionEvent kRunTurn1LEv[] = {L(4), R(43)};
const MotionEvent kRunTurn2Ev[] = {R(9), L(51)};
const MotionEvent kRunDmgEv[] = {L(3), R(12)};
const MotionEvent kTurnAroundREv[] = {Say(70, 2560), R(72), R(218)};
const MotionEvent kTurnAroundLEv[] = {Say(70, 2560), L(72), L(227)};
const MotionEvent kNoticeREv[] = {Say(65, 2560), R(84), R(204)};
const MotionEvent kNoticeLEv[] = {Say(65, 2560), L(84), L(204)};
const MotionEvent kTurnRDuringEv[] = {R(40), L(90)};
const MotionEvent kTurnLDuringEv[] = {L(40), R(90)};
const MotionEvent kDmgFootBackEv[] = {L(12), L(38), R(82)};
const MotionEvent kHeartFallEv[] = {Say(1, 2566), L(23), R(58), Say(80, 2568), Fall(131, kFall, 3)};
const MotionEvent kBrainFallEv[] = {Say(1, 2568), L(30), Fall(91, kFall, 4)};
const MotionEvent kDieEv[] = {Say(1, 2568), L(37), R(58), Fall(79, kFall, 2)};
const MotionEvent kRunInstEv[] = {Say(1, 2568), R(20), Fall(41, kFallRun, 5), Fall(99, kFallRun, 3)};
const MotionEvent kChargeBiteEv[] = {R(12), L(37), R(68)};
const MotionEvent kChargeEndTurnEv[] = {R(178)};
const MotionEvent kChargeReturnEv[] = {R(35)};
const MotionEvent kTailAtkREv[] = {L(82), R(85), Say(90, 2091), Say(100, 2561), R(210)};
const MotionEvent kTailAtkLEv[] = {R(84), L(86), Say(90, 2091), Say(100, 2561), L(210)};
const MotionEvent kThreatEv[] = {Say(80, 2560), L(98), L(256)};
const MotionEvent kLeanOverEv[] = {R(8), Say(10, 2561), L(47), R(85), L(116), R(161), L(197)};
const MotionEvent kEatStartEv[] = {L(42)};
const MotionEvent kEatDuringEv[] = {Say(145, 2056), Say(220, 2056), Say(285, 2056)};
const MotionEvent kEatEndEv[] = {L(60)};
const MotionEvent kAnkyloREv[] = {Say(35, 2566), R(54), L(68), Say(130, 2560), L(219)};
const MotionEvent kAnkyloLEv[] = {Say(35, 2566), L(55), R(68), Say(130, 2560), R(221)};

// N is deduced from the array, so a list can grow or shrink without a count to update by hand.
template <size_t N>
constexpr MotionEventList Ev(const MotionEvent (&a)[N]) {
  return {a, static_cast<uint32_t>(N)};
}
constexpr MotionEventList kNone = {nullptr, 0};
}  // namespace

// Indexed by motion number, so a motion without events still needs its kNone entry; dropping one
// would shift the events of every later motion. Left and right variants share a list where their
// footfalls match, as the two charge end turns do.
const MotionEventList kTRexEvents[kTRexMotions] = {
    kNone, Ev(kIdleBEv), Ev(kIdleCEv), kNone, kNone, Ev(kDmgIdleL3Ev),                    // 0-5
    Ev(kWalkEv), Ev(kWalkStopEv), kNone, kNone, Ev(kDmgWalkBackEv), Ev(kDmgWalkBackStopEv),  // 6-11
    Ev(kDmgWalkBodyEv), Ev(kDmgWalkBodyStopEv), Ev(kRun1Ev), Ev(kRun1StopEv), Ev(kRun2Ev),   // 12-16
    Ev(kRun2StopEv), Ev(kTurnAroundREv), Ev(kTurnAroundLEv), Ev(kNoticeREv), Ev(kNoticeLEv),  // 17-21
    kNone, Ev(kTurnRDuringEv), kNone, kNone, Ev(kTurnLDuringEv), kNone, kNone,               // 22-28
    Ev(kRunTurn1REv), Ev(kRunTurn1LEv), kNone, Ev(kDmgFootBackEv), kNone, kNone, kNone, kNone,  // 29-36
    Ev(kHeartFallEv), Ev(kBrainFallEv), Ev(kDieEv), kNone, kNone, Ev(kChargeBiteEv),           // 37-42
    Ev(kChargeEndTurnEv), Ev(kChargeEndTurnEv), Ev(kChargeReturnEv), Ev(kTailAtkREv),          // 43-46
    Ev(kTailAtkLEv), kNone, kNone, kNone, Ev(kThreatEv), Ev(kRunTurn2Ev), Ev(kRunTurn2Ev),      // 47-53
    Ev(kLeanOverEv), Ev(kEatStartEv), Ev(kEatDuringEv), Ev(kEatEndEv), Ev(kAnkyloREv),         // 54-58
    Ev(kAnkyloLEv), Ev(kRunInstEv), Ev(kRunDmgEv), Ev(kRunDmgEv),                             // 59-62
};

// Used by DamageEnter only when the hit came outside a run, a full run or an attack; those cases
// choose their own stumble or keep the current motion.
const EnemyDamageRow kTRexDamageRows[] = {
    {kHitLleg | kHitRleg, -1, kDmgFootBack, 10.0f}, {kHitChest, -1, kDmgBodyFront, 10.0f},
    {kHitWaist, -1, kDmgBodyBack, 10.0f},           {kHitNeck, -1, kDmgNeck, 10.0f},
    {kHitHead, -1, kDmgHead, 10.0f},                {0, -1, kDmgBodyFront, 10.0f},
};
// Used by DieEnter unless the death came during a run or from a rocket, which pick their fall
// directly.
const EnemyDamageRow kTRexDieRows[] = {
    {kHitHead, -1, kBrainFall, 10.0f},  {kHitChest, -1, kHeartFall, 10.0f}, {kHitLleg | kHitRleg, -1, kRunInstDie, 10.0f},
    {kHitWaist, -1, kHeartFall, 10.0f}, {0, -1, kDie, 10.0f},
};

namespace {
// Cleared on hunter and prey while the hunter leans in, since it has to come closer than two
// separate bodies would. The hunter's flag is set again on release, on entering idle and at the
// end of the meal.
constexpr uint32_t kPushApart = kEnemyCollideEnemies;

// Indexed by damage level 0 to 3; level 0 gets the plain idle.
const MotionRequest kIdleByLevel[4] = {{-1, kIdleA, 10}, {-1, kDmgIdleL1, 10}, {-1, kDmgIdleL2, 10},
                                       {-1, kDmgIdleL3, 10}};
const MotionRequest kFidget[2] = {{-1, kIdleB, 10}, {-1, kIdleB, 10}};
// By damage level, then zone: front, back, body.
const MotionRequest kWalkPlain[kSides] = {{0, kWalk, 10}, {0, kWalk, 10}, {0, kWalk, 10}};
const MotionRequest kWalkL3[kSides] = {{0, kDmgWalkBody, 10}, {0, kDmgWalkBack, 10}, {0, kDmgWalkBody, 10}};
// Levels 0 to 2 share the plain walk; only level 3 limps, with its own motion for a wounded back.
const MotionRequest* const kWalkByLevel[4] = {kWalkPlain, kWalkPlain, kWalkPlain, kWalkL3};
const MotionRequest kStopPlain[kSides] = {{1, kWalkStop, 0}, {1, kWalkStop, 0}, {1, kWalkStop, 0}};
const MotionRequest kStopL3[kSides] = {{1, kDummyStop, 0}, {1, kDmgWalkBackStop, 0}, {1, kDmgWalkBodyStop, 0}};
const MotionRequest* const kStopByLevel[4] = {kStopPlain, kStopPlain, kStopPlain, kStopL3};
const MotionRequest kNotice[kSides] = {{-1, kNoticeL, 10}, {-1, kNoticeL, 10}, {-1, kNoticeL, 10}};
const MotionRequest kLookBack[kSides] = {{-1, kTurnAroundL, 10}, {-1, kTurnAroundL, 10}, {-1, kTurnAroundL, 10}};

const EnemyMoveParams kRunParams = {0.01f, 10.0f, kRun1, kRunTurn1R, kRunTurn1L, 120.0f};
const EnemyMoveParams kFullRunParams = {0.01f, 10.0f, kRun2, kRunTurn2R, kRunTurn2L, 150.0f};
// The charge uses the full run's motions but ends in 120 like the plain run, where the full run
// has 150.
const EnemyMoveParams kChargeParams = {0.01f, 10.0f, kRun2, kRunTurn2R, kRunTurn2L, 120.0f};

constexpr float kKingTurnRate = 0.8f, kTurnRate = 0.6f;
// These frames serve twice: as the moment of the hit test and as the divisor of the turn, so the
// turn towards the target is used up just as the jaws close.
constexpr float kChargeBiteFrame = 55.0f, kSpotBite1Frame = 25.0f, kSpotBite2Frame = 15.0f;
constexpr float kSpotStep = 0.03f;
// The body turns between frames 50 and 90, which is where kTailTurnFrames = 40 comes from, and the
// hit is tested at 105, after the turn is over. Change these together.
constexpr int32_t kTailFrom = 50, kTailTo = 90, kTailHitFrame = 105;
constexpr float kTailHalfSwing = 22.5f, kTailTurnFrames = 40.0f, kTailHitAngle = 48.0f;
// The order matters: the slide ends at 70, the turn ends at 90 as the kill lands, and the blood
// follows at 120, when the prey is already in its die action.
constexpr int32_t kLeanTurnFrames = 90, kLeanSlideFrames = 70, kLeanKillFrame = 90, kLeanBloodFrame = 120;
// Distances from the prey's waist, multiplied by the hunter's scale before use; it stands closer
// to eat than to kill.
constexpr float kLeanOffset = 8.0f, kEatOffset = 4.5f;
constexpr int32_t kStruckFrame = 25;
constexpr float kStruckRange = 640.0f, kBloodRange = 160.0f;
// Bit of action_option: with it set, a successful hunt ends in idle and the carcass is not eaten.
constexpr int32_t kNoEat = 0x1;

// The kind work area: where it stands to kill and eat, the per-frame slide
// there, and the ID of the prey it took on (a freed slot may be reused).
struct TRexWork {
  // Points from the prey's waist towards the hunter with y at 0. Both the slide and StandAtPrey
  // add it to the waist position.
  zvVec seize_offset;
  zvVec slide_step;
  // Set on entering the hunt, -1 when there was no prey. Prey() compares it with the slot's
  // present ID.
  int32_t prey_id;
};
// Fails the build if the struct outgrows the byte array, which the memcpy in SetWork would
// otherwise overrun.
static_assert(sizeof(TRexWork) <= sizeof(EnemyWork::kind_work), "kind work");
// The work area is a byte array at no particular alignment: copied in and out.
TRexWork Work(const EnemyWork* e) {
  TRexWork w;
  memcpy(&w, e->kind_work, sizeof w);
  return w;
}
// Work returns a copy, so a changed field is lost unless it is written back here.
void SetWork(EnemyWork* e, const TRexWork& w) { memcpy(e->kind_work, &w, sizeof w); }

// Strips the flag bits, such as the follow-player flag, so that the variants can be compared and
// switched on.
int32_t LowKind(const EnemyWork* e) { return e->attack_kind & kAttackVariantMask; }
bool Follows(const EnemyWork* e) { return (e->attack_kind & kAttackFollowPlayer) != 0; }
bool AtEnd(const EnemyWork* e) { return EnemyMotionDone(e, 0.0f); }
void Play(EnemyWork* e, int32_t phase, int32_t motion, float blend) {
  EnemyPlayRequest(e, MotionRequest{phase, motion, blend});
}
void ToIdleAtEnd(EnemyWork* e) { EnemyActionAtMotionEnd(e, 0.0f, kActIdle); }

// The prey still stands in its slot under the ID it was taken with.
EnemyWork* Prey(EnemyWork* e) {
  // Returns null if the field is empty, the slot is inactive, or the slot now holds an enemy with
  // another ID. It depends on prey_id, so HuntingEnter must store the ID before the first call.
  EnemyWork* p = e->prey;
  if (p == nullptr || !p->task.active || p->id != Work(e).prey_id) return nullptr;
  return p;
}
// A missing prey counts as dying, which lets the chase give up on either with one test. True
// therefore does not mean that the pointer can be used: test for null before reading through it.
bool Dying(const EnemyWork* p) { return p == nullptr || EnemyAction(p) == kActDie || EnemyDead(p); }

// The prey's waist, or its position without the bone.
zvVec Waist(const EnemyWork* p) {
  // Preset to the position, so there is a usable value even when the bone lookup supplies none.
  zvVec b = p->task.position;
  GetBoneWorldPos(&p->task, &b, "west_root");
  return b;
}
zvVec Unit(float x, float z) {
  // Gives the flat direction, for example (3, 4) becomes (0.6, 0.8). When the two points coincide
  // it returns zero instead of dividing by zero, and the offset built from it is then zero too.
  const float d = sqrtf(x * x + z * z);
  return d > 0.0f ? zvVec{x / d, 0.0f, z / d} : zvVec{0.0f, 0.0f, 0.0f};
}
// The slide step from the next position to B + offset, `share` of the way
// a frame.
void SlideTo(EnemyWork* e, const zvVec& b, float share) {
  // Reads seize_offset from the work area, so the caller must store the new offset first. The step
  // is fixed at this moment and does not follow a prey that moves later.
  TRexWork w = Work(e);
  const float tx = b.x + w.seize_offset.x, tz = b.z + w.seize_offset.z;
  w.slide_step = zvVec{(tx - e->next_position.x) * share, 0.0f, (tz - e->next_position.z) * share};
  SetWork(e, w);
}
// Sets the spot outright each frame rather than stepping to it, so the eater keeps its distance
// even if the carcass shifts. Height is left alone.
void StandAtPrey(EnemyWork* e, const zvVec& b) {
  const TRexWork w = Work(e);
  e->next_position.x = b.x + w.seize_offset.x;
  e->next_position.z = b.z + w.seize_offset.z;
}

// --- common actions ---
void IdleEnter(EnemyWork* e) {
  // Most actions end in idle, so the cleanup sits here: whatever was cut short, the prey is let
  // go, pushing apart is back on and the damage gate is at 0.
  TRexReleasePrey(e);
  e->collision |= kPushApart;
  e->damage_gate = 0;
  EnemyIdleEnter(e, kIdleByLevel);
}
void FidgetEnter(EnemyWork* e) { EnemyFidgetEnter(e, kFidget); }

void WalkEnter(EnemyWork* e) { KindWalkByLevelEnter(e, kWalkByLevel); }
void WalkExec(EnemyWork* e) {
  KindWalkByLevelExec(e, kWalkByLevel, kStopByLevel, 0.01f, 10.0f, 45.0f);
}
void RunEnter(EnemyWork* e) { EnemyRunEnter(e, MotionRequest{0, kRun1, 10}); }
void RunExec(EnemyWork* e) { KindMoveThenIdle(e, kRunParams, MotionRequest{1, kRun1Stop, 0}); }
void FullRunEnter(EnemyWork* e) { EnemyRunEnter(e, MotionRequest{0, kRun2, 10}); }
void FullRunExec(EnemyWork* e) { KindMoveThenIdle(e, kFullRunParams, MotionRequest{1, kRun2Stop, 0}); }

// The phase column of the three tables, 0, 1 and 2, is what carries RotateExec from start to
// turning to end. The second entry turns left, the other two right.
const MotionRequest kRotateStart[kSides] = {{0, kTurnRStart, 10}, {0, kTurnLStart, 10}, {0, kTurnRStart, 10}};
const MotionRequest kRotateDuring[kSides] = {{1, kTurnRDuring, 0}, {1, kTurnLDuring, 0}, {1, kTurnRDuring, 0}};
const MotionRequest kRotateEnd[kSides] = {{2, kTurnREnd, 0}, {2, kTurnLEnd, 0}, {2, kTurnREnd, 0}};
void RotateEnter(EnemyWork* e) { EnemyRotateEnter(e, 0.002f, 10.0f, -1.0f, kRotateStart); }
void RotateExec(EnemyWork* e) {
  switch (e->phase) {
    case 0:
      EnemyRotateStartExec(e, 90.0f, kRotateDuring);
      break;
    case 1:
      EnemyRotateTurnExec(e, 0.01f, kRotateEnd);
      break;
    default: {
      if (!AtEnd(e)) return;
      // A charge that turned resumes; walks and runs go on.
      const int back = e->previous_action;
      if (back == kActWalk || back == kActRun)
        EnemyChangeAction(e, back);
      else if (back == kActAttack && LowKind(e) == kTRexChargeBite)
        EnemyChangeAction(e, kActAttack);
      else
        EnemyChangeAction(e, kActIdle);
      break;
    }
  }
}

// --- attack ---
void TailEnter(EnemyWork* e) {
  // The sign picks the side, and the turn stops 22.5 degrees short of the player's bearing from
  // the back. At 62.5 the step is (62.5 - 22.5) / 40 = 1 degree a frame; at -62.5 it is -1.
  const float a = EnemyAngleFromBack(e, GetWalkerPosition());
  e->target_angle = a;
  if (a >= 0.0f) {
    EnemySetMotion(e, kTailAtkL, 0.0f);
    e->turn_step = (a - kTailHalfSwing) / kTailTurnFrames;
  } else {
    EnemySetMotion(e, kTailAtkR, 0.0f);
    e->turn_step = (a + kTailHalfSwing) / kTailTurnFrames;
  }
}

void AttackEnter(EnemyWork* e) {
  e->damage_gate = 2;
  const int n = CountPlayingPlayers();
  // Scales the gate with the number of players as n * 3 - 1: 2 alone, 5 for two, 8 for three. The
  // test also keeps a count of 0 from turning it into -1.
  if (n > 1) e->damage_gate = n * (e->damage_gate + 1) - 1;
  // Must be cleared on entry, or a stop left from an earlier attack would end this charge on its
  // first running frame.
  e->stop_attack_move = 0;
  switch (LowKind(e)) {
    case kTRexChargeBite:
      Play(e, 0, kChargeBefore, 10);
      // Speed and target speed are set together, so the charge starts at full run speed without
      // building up.
      e->speed = e->target_speed = e->full_run_speed;
      break;
    case kTRexSpotBite:
      Play(e, 0, kSpotBiteCharge, 10);
      break;
    case kTRexTailSwing:
      TailEnter(e);
      break;
    default:
      break;
  }
}

// The bite's hit test on its frame; a miss snaps at the air.
void BiteTest(EnemyWork* e) {
  // Tests and sounds once per call, so callers guard it with KindAtFrame.
  if (!EnemyAttackHitPlayer(e)) SoundPlayAtObject(kMissCue, 1.0f, e);
}
void StartChargeBite(EnemyWork* e) {
  // Aims at move_target and spreads the angle over the 55 frames before the hit: 27.5 degrees off
  // gives 0.5 a frame.
  e->target_angle = EnemyTargetAngle(&e->task, e->move_target);
  e->turn_step = e->target_angle / kChargeBiteFrame;
  Play(e, 2, kChargeBite, 0);
}

// Phases: 0 the wind-up, 1 the run in, 2 the bite, 3 the run out when the charge is given up, 4
// the return or stop motion before idle.
void ChargeBiteExec(EnemyWork* e) {
  switch (e->phase) {
    case 0:
      if (!AtEnd(e)) return;
      // A target already within the attack angle and arrive distance is bitten at once, without
      // the run of phase 1.
      if (!CheckPosInViewCone3D(&e->task, e->move_target, e->attack_angle, e->arrive_distance)) {
        EnemyMoveStart(e, kRun2, 10);
        e->phase = 1;
        e->target_speed = e->full_run_speed;
      } else {
        StartChargeBite(e);
      }
      return;
    case 1:
      // A following charge takes the player's position anew each frame, so it might never arrive;
      // the counter bounds it. With a limit of 100 the 101st frame gives up and goes to phase 3
      // without a bite.
      if (Follows(e)) {
        e->move_target = GetWalkerPosition();
        e->move_counter += 1;
        if (e->move_counter > e->move_counter_limit) {
          e->phase = 3;
          return;
        }
      }
      if (e->stop_attack_move) {
        e->phase = 3;
        return;
      }
      EnemyMoveUpdate(e, kChargeParams);
      if (e->move_substate == kMoveStopped) StartChargeBite(e);
      return;
    case 2:
      // Turning stops at the hit frame, so the head no longer tracks the player once the bite has
      // been tested. The negative step below slows the run through the whole motion.
      if (e->task.model.frame < kChargeBiteFrame) KindTurnByStep(e);
      EnemySpeedUpStep(e, -0.005f, nullptr);
      if (KindAtFrame(e, static_cast<int32_t>(kChargeBiteFrame))) BiteTest(e);
      if (AtEnd(e)) Play(e, 4, kChargeReturn, 0);
      return;
    // Entered without a new motion: the run cycle in progress plays to its end first, so the stop
    // motion joins on cleanly.
    case 3:
      EnemySpeedUpStep(e, 0.01f, nullptr);
      if (AtEnd(e)) Play(e, 4, kRun2Stop, 0);
      return;
    default:
      // The gate drops as the recovery starts, not when it ends.
      e->damage_gate = 0;
      // Only following charges keep moving into the recovery, and only for its first 30 frames.
      if (Follows(e) && e->task.model.frame >= 0.0f && e->task.model.frame < 30.0f)
        EnemySpeedUpStep(e, 0.01f, nullptr);
      ToIdleAtEnd(e);
      return;
  }
}

// A wind-up and then two bites, each aimed afresh at where the player stands when its motion
// starts.
void SpotBiteExec(EnemyWork* e) {
  const zvVec player = GetWalkerPosition();
  switch (e->phase) {
    case 0:
      if (!AtEnd(e)) return;
      e->target_angle = EnemyTargetAngle(&e->task, player);
      e->turn_step = e->target_angle / kSpotBite1Frame;
      Play(e, 1, kSpotBite1, 0);
      return;
    case 1:
      if (e->task.model.frame < kSpotBite1Frame) {
        // Steps in only while the player is at least a body length away, so the bite does not
        // carry the animal over the player.
        if (e->player_distance >= e->body_length) KindStepTowards(e, player, kSpotStep);
        KindTurnByStep(e);
      }
      if (KindAtFrame(e, static_cast<int32_t>(kSpotBite1Frame))) BiteTest(e);
      if (AtEnd(e)) {
        e->target_angle = EnemyTargetAngle(&e->task, player);
        e->turn_step = e->target_angle / kSpotBite2Frame;
        Play(e, 2, kSpotBite2, 0);
      }
      return;
    default:
      if (e->task.model.frame < kSpotBite2Frame) KindTurnByStep(e);
      if (KindAtFrame(e, static_cast<int32_t>(kSpotBite2Frame))) {
        BiteTest(e);
        // Cleared on the second bite's own frame, while the rest of the motion is still to play.
        e->damage_gate = 0;
      }
      ToIdleAtEnd(e);
      return;
  }
}

void TailExec(EnemyWork* e) {
  const zvVec player = GetWalkerPosition();
  const int32_t f = KindMotionFrame(e);
  if (f >= kTailFrom && f <= kTailTo) {
    if (e->player_distance >= e->body_length) KindStepTowards(e, player, kSpotStep);
    KindTurnByStep(e);
  }
  // The angle is measured again here because both sides have moved since TailEnter. A hit needs
  // the player within attack range, limit included, and strictly within 48 degrees of the back: 47
  // is hit, 48 is not.
  if (KindAtFrame(e, kTailHitFrame) && KindInCameraView(e)) {
    const float a = EnemyAngleFromBack(e, player);
    e->target_angle = a;
    if (e->player_distance <= e->attack_range && a > -kTailHitAngle && a < kTailHitAngle)
      EnemyAttackHitsPlayerAlt(e);
  }
  if (AtEnd(e)) {
    e->damage_gate = 0;
    EnemyChangeAction(e, kActIdle);
  }
}

void AttackExec(EnemyWork* e) {
  switch (LowKind(e)) {
    case kTRexChargeBite:
      ChargeBiteExec(e);
      break;
    case kTRexSpotBite:
      SpotBiteExec(e);
      break;
    case kTRexTailSwing:
      TailExec(e);
      break;
    default:
      ToIdleAtEnd(e);
      break;
  }
}

// --- die and damage ---
void DieEnter(EnemyWork* e) {
  TRexReleasePrey(e);
  // The run is tested before the rocket, so a rocket kill during a run still plays the running
  // fall.
  const int before = e->previous_action;
  if (before == kActRun || before == kActFullRun)
    KindPlayDie(e, -1, kRunInstDie, 10);
  else if (e->rocket_kill)
    KindPlayDie(e, -1, kBrainFall, 10);
  else
    EnemyPlayDieRow(e, kTRexDieRows);
}
void DamageEnter(EnemyWork* e) {
  TRexReleasePrey(e);
  switch (e->previous_action) {
    case kActFullRun:
      KindPlayDamage(e, -1, kRun2Dmg, 10);
      break;
    case kActRun:
      KindPlayDamage(e, -1, kRun1Dmg, 10);
      break;
    case kActAttack:
      // Only a charge hit while running stumbles; other attacks play on.
      if (LowKind(e) == kTRexChargeBite && e->previous_phase == 1) KindPlayDamage(e, -1, kRun2Dmg, 10);
      // Without a new motion, DamageExec waits for the attack motion to run out and then goes to
      // idle; the attack itself is not resumed.
      break;
    default:
      EnemyPlayDamageRow(e, kTRexDamageRows);
      break;
  }
}
void DamageExec(EnemyWork* e) {
  if (!AtEnd(e)) return;
  const int before = e->previous_action;
  // A run or full run is taken up again after the stumble; an interrupted charge goes to idle
  // instead.
  EnemyChangeAction(e, before == kActRun || before == kActFullRun ? before : kActIdle);
}

void NoticeEnter(EnemyWork* e) { EnemyNoticeEnter(e, 0.0f, kNotice); }
void LookBackEnter(EnemyWork* e) { EnemyLookBackEnter(e, 0.0f, kLookBack); }
void MotionLoopEnter(EnemyWork* e) { EnemySetMotion(e, kIdleA, 0.0f); }
void MotionLoopExec(EnemyWork* e) { EnemyNextMotion(e, kTRexMotionNames); }
void ThreatEnter(EnemyWork* e) { EnemySetMotion(e, kThreat, 10.0f); }

// --- struck by an Ankylosaurus tail (it stands in the prey field) ---
void StruckEnter(EnemyWork* e) {
  // Here the field holds the attacker, so it is read directly and not through Prey(), whose ID is
  // only recorded for a hunt. With no attacker the angle is 0, which selects the right-hand
  // motion.
  const float a = e->prey != nullptr ? EnemyTargetAngle(&e->task, e->prey->task.position) : 0.0f;
  e->target_angle = a;
  EnemySetMotion(e, a >= 0.0f ? kAnkyloR : kAnkyloL, 10.0f);
}
void StruckExec(EnemyWork* e) {
  if (KindAtFrame(e, kStruckFrame)) {
    zvVec chest;
    const int32_t bone = GetBoneWorldPos(&e->task, &chest, "chest_root");
    // Without the bone only the emitter is skipped; the sound plays either way.
    if (bone >= 0) {
      const float at[3] = {chest.x, chest.y, chest.z};
      AttachKillEmitter(e, at, static_cast<uint32_t>(bone));
    }
    SoundPlay3D(kStruckCue, 1.0f, e->task.position.x, e->task.position.y, e->task.position.z, kStruckRange);
  }
  ToIdleAtEnd(e);
}

// --- hunting ---
void SeizeSetUp(EnemyWork* e, EnemyWork* prey) {
  // Both flags must go: the hunter is about to slide in against the prey.
  e->collision &= ~kPushApart;
  prey->collision &= ~kPushApart;
  const zvVec b = Waist(prey);
  const float s = kLeanOffset * e->scale;
  // Worked example at scale 1: waist at x = 0 and hunter at x = 15 give the offset 8, and the
  // slide step is (8 - 15) / 70 = -0.1 a frame. The offset is stored before SlideTo, which reads
  // it back.
  const zvVec u = Unit(e->next_position.x - b.x, e->next_position.z - b.z);
  TRexWork w = Work(e);
  w.seize_offset = zvVec{u.x * s, 0.0f, u.z * s};
  SetWork(e, w);
  Play(e, 3, kLeanOver, 0);
  SlideTo(e, b, 1.0f / static_cast<float>(kLeanSlideFrames));
  e->turn_step = EnemyTargetAngle(&e->task, b) / static_cast<float>(kLeanTurnFrames);
}

void HuntingEnter(EnemyWork* e) {
  TRexWork w = Work(e);
  w.prey_id = e->prey != nullptr ? e->prey->id : -1;
  SetWork(e, w);
  EnemyWork* prey = Prey(e);
  if (Dying(prey)) {
    EnemyChangeAction(e, kActIdle);
    return;
  }
  // Prey already in reach skips the run and goes straight to the lean of phase 3.
  if (CheckPosInViewCone3D(&e->task, prey->task.position, e->attack_angle, e->arrive_distance))
    SeizeSetUp(e, prey);
  else
    Play(e, 0, kRun2, 10);
  e->target_speed = e->full_run_speed;
}

// Phases: 0 runs at the prey, 1 turns while running, 2 finishes the run cycle, 3 leans over and
// kills, 4 waits for the carcass. Phase 2 is also the way out when the prey is lost, as it ends in
// idle if the prey is gone or dying.
void HuntingExec(EnemyWork* e) {
  EnemyWork* prey = Prey(e);
  switch (e->phase) {
    case 0: {
      if (Dying(prey)) {
        e->phase = 2;
        return;
      }
      e->move_target = prey->task.position;
      EnemyMoveRecord r;
      EnemySpeedUpStepDirect(e, 0.01f, &r);
      if (r.distance < e->arrive_distance || r.left_stage) e->phase = 2;
      // Course is corrected only at the end of a run cycle, so the turn motion never cuts into a
      // stride. Within 10 degrees the run just goes on.
      if (e->phase != 0 || !AtEnd(e)) return;
      const float a = EnemyTargetAngle(&e->task, prey->task.position);
      e->target_angle = a;
      if (fabsf(a) > 10.0f) {
        Play(e, 1, a >= 0.0f ? kRunTurn2R : kRunTurn2L, 5);
        // The turn is limited to 150 degrees either way and spread over the turn motion. A prey at
        // -170 leaves 20 degrees for a later correction.
        e->turn_step = EnemyPerMotionFrame(e, fmaxf(-150.0f, fminf(150.0f, a)));
      }
      return;
    }
    case 1:
      if (Dying(prey)) {
        e->phase = 2;
        return;
      }
      KindTurnByStep(e);
      EnemySpeedUpStepDirect(e, 0.01f, nullptr);
      if (!AtEnd(e)) return;
      // Both sides are squared, which saves the square root.
      if (KindFlatDistanceSq(e->next_position, prey->task.position) <= e->arrive_distance * e->arrive_distance)
        Play(e, 2, kRun2, 0);
      else
        Play(e, 0, kRun2, 0);
      return;
    case 2:
      EnemySpeedUpStepDirect(e, 0.01f, nullptr);
      if (!AtEnd(e)) return;
      if (Dying(prey))
        EnemyChangeAction(e, kActIdle);
      else
        SeizeSetUp(e, prey);
      return;
    case 3: {
      const int32_t f = KindMotionFrame(e);
      if (f < kLeanTurnFrames) KindTurnByStep(e);
      if (f < kLeanSlideFrames) KindSlide(e, Work(e).slide_step.x, Work(e).slide_step.z);
      // The null test comes first because the cone check reads the prey's position. Reach is
      // judged anew each frame, so a prey that has slipped away by frame 90 is not killed.
      const bool in_reach = prey != nullptr &&
                            CheckPosInViewCone3D(&e->task, prey->task.position, e->attack_angle, e->attack_range);
      if (KindAtFrame(e, kLeanKillFrame) && !Dying(prey) && in_reach) {
        // The flag goes on before the action change, so it is already there when the prey's die
        // action begins. Phase 4 reads it later to decide whether there is a meal.
        prey->die_flags |= kDieHeldCorpse;
        EnemyChangeAction(prey, kActDie);
      }
      // Dying is true for null as well, hence the separate null test before the prey's bones are
      // read.
      if (KindAtFrame(e, kLeanBloodFrame) && prey != nullptr && Dying(prey) && in_reach) {
        zvVec chest;
        const int32_t bone = GetBoneWorldPos(&prey->task, &chest, "chest_bone2");
        if (bone >= 0) {
          const float at[3] = {chest.x, chest.y, chest.z};
          AttachKillEmitter(prey, at, static_cast<uint32_t>(bone));
        }
        SoundPlay3D(kBiteKillCue, 1.0f, prey->task.position.x, prey->task.position.y, prey->task.position.z,
                    kBloodRange);
      }
      if (!AtEnd(e)) return;
      // Eating needs a prey that is still there and dying; a miss, a lost prey or kNoEat ends the
      // hunt.
      if (!(e->action_option & kNoEat) && prey != nullptr && Dying(prey))
        Play(e, 4, kIdleA, 10);
      else
        EnemyChangeAction(e, kActIdle);
      return;
    }
    default:
      if (prey == nullptr) {
        EnemyChangeAction(e, kActIdle);
        return;
      }
      // Waits until the prey is fully dead. Going straight to the seize action, not through idle,
      // keeps the prey field, which entering idle would clear.
      if (EnemyDead(prey)) EnemyChangeAction(e, (prey->die_flags & kDieHeldCorpse) ? static_cast<int>(kTRexSeizePrey) : static_cast<int>(kActIdle));
      return;
  }
}

// --- seize the held carcass and eat it ---
void SeizeEnter(EnemyWork* e) {
  // Relies on the prey and ID left by the hunt; neither is set here.
  EnemyWork* prey = Prey(e);
  if (prey == nullptr) {
    EnemyChangeAction(e, kActIdle);
    return;
  }
  const zvVec b = Waist(prey);
  const float s = kEatOffset * e->scale;
  const zvVec u = Unit(e->task.position.x - b.x, e->task.position.z - b.z);
  TRexWork w = Work(e);
  w.seize_offset = zvVec{u.x * s, 0.0f, u.z * s};
  SetWork(e, w);
  Play(e, 0, kWalk, 5);
  SlideTo(e, b, EnemyPerMotionFrame(e, 1.0f));  // over the walk motion
  e->turn_step = EnemyTargetAngle(&e->task, b) / static_cast<float>(kLeanTurnFrames);
}

void SeizeExec(EnemyWork* e) {
  EnemyWork* prey = Prey(e);
  // From phase 3 on the prey is expected to be null, because HuntingEatEnd has released it;
  // without the phase test the closing motions would be cut off.
  if (prey == nullptr && e->phase < 3) {
    // The carcass is gone: nothing left to eat.
    EnemyChangeAction(e, kActIdle);
    return;
  }
  switch (e->phase) {
    case 0:
      KindSlide(e, Work(e).slide_step.x, Work(e).slide_step.z);
      if (!AtEnd(e)) return;
      Play(e, 1, kEatStart, 30);
      // The remaining angle is spread over the eat start motion just begun, so Play has to come
      // before this line.
      e->turn_step = EnemyPerMotionFrame(e, EnemyTargetAngle(&e->task, Waist(prey)));
      return;
    case 1:
      KindTurnByStep(e);
      StandAtPrey(e, Waist(prey));
      if (AtEnd(e)) Play(e, 2, kEatDuring, 0);
      return;
    // There is no way forward from inside this phase: HuntingEatEnd moves it to 3, or the check
    // above ends it when the carcass disappears.
    case 2:
      StandAtPrey(e, Waist(prey));
      return;
    case 3:
      if (AtEnd(e)) Play(e, 4, kEatEnd, 0);
      return;
    default:
      if (!AtEnd(e)) return;
      e->collision |= kPushApart;
      EnemyChangeAction(e, kActIdle);
      return;
  }
}

// --- eat on its own ---
void EatEnter(EnemyWork* e) { Play(e, 0, kEatStart, 10); }
// Phase 1 falls to the default case and keeps eating until EatEnd sets phase 2. Phase 2 then lets
// the motion in progress finish before the end motion.
void EatExec(EnemyWork* e) {
  switch (e->phase) {
    case 0:
      if (AtEnd(e)) Play(e, 1, kEatDuring, 0);
      break;
    case 2:
      if (AtEnd(e)) Play(e, 3, kEatEnd, 0);
      break;
    case 3:
      ToIdleAtEnd(e);
      break;
    default:
      break;
  }
}

void EatEnd(EnemyWork* e) {
  // Acts only during the eating phase, so a call at another time or a second call changes nothing.
  if (EnemyAction(e) == kTRexEat && e->phase == 1) Play(e, 2, -1, 0);
}
void HuntingEatEnd(EnemyWork* e) {
  if (EnemyAction(e) != kTRexSeizePrey || e->phase != 2) return;
  // The release and the change to phase 3 must happen in the same call. With the prey released but
  // the phase still 2, SeizeExec would take the carcass for lost and drop to idle.
  TRexReleasePrey(e);
  Play(e, 3, -1, 0);
}

void Nothing(EnemyWork*) {}
}  // namespace

// Rows are found by action number, so their order must follow the action enumeration, and an
// action without behaviour still needs its Nothing row.
const EnemyActionRow kTRexActionRows[kTRexActions] = {
    {IdleEnter, EnemyIdleExec},     {FidgetEnter, ToIdleAtEnd},   {WalkEnter, WalkExec},
    {RunEnter, RunExec},            {FullRunEnter, FullRunExec},  {RotateEnter, RotateExec},
    {AttackEnter, AttackExec},      {DieEnter, EnemyCorpseUpdate}, {DamageEnter, DamageExec},
    {Nothing, Nothing},             {NoticeEnter, ToIdleAtEnd},   {LookBackEnter, ToIdleAtEnd},
    {MotionLoopEnter, MotionLoopExec}, {ThreatEnter, ToIdleAtEnd}, {StruckEnter, StruckExec},
    {HuntingEnter, HuntingExec},    {SeizeEnter, SeizeExec},      {EatEnter, EatExec},
};

void TRexReleasePrey(EnemyWork* e) {
  EnemyWork* prey = Prey(e);
  // The carcass gets a timer of 60 to 299, and only if the slot still holds the prey that was
  // hunted.
  if (prey != nullptr) EnemyStartCorpseTimer(prey, rand() % 240 + 60);
  // The field is cleared even when the slot has been reused, so no stale pointer stays behind. A
  // repeated call finds it empty and does nothing.
  if (e->prey != nullptr) {
    e->prey = nullptr;
    e->collision |= kPushApart;
  }
}

int32_t TRexCue(const EnemyWork* e, int32_t cue) {
  // The king gets the same index on its own sheet: 2564 is 10 * 256 + 4 and becomes 20 * 256 + 4 =
  // 5124. Other voice cues return unchanged before the size test.
  if (cue / 256 == kVoiceSheet) return e->sub_kind == 1 ? kKingVoiceSheet * 256 + cue % 256 : cue;
  // At half scale or less the step and the common fall use lighter cues: 2083 becomes 2068. Other
  // cues pass through.
  if (e->scale <= kSmallScale) {
    if (cue == kStep) return kStepSmall;
    if (cue == kFall) return kFallSmall;
  }
  return cue;
}

void TRexUpdate(EnemyWork* e) {
  // The king turns faster; the shared create takes the row's rate.
  e->turn_rate_limit = e->sub_kind == 1 ? kKingTurnRate : kTurnRate;
  // Comes after the rate is set, so the shared update already works with it. TRexCue goes along as
  // the cue translation for this kind.
  EnemyKindUpdate(e, EnemyKindRow(kEnemyTRex), TRexCue);
}

EnemyKindDesc TRexKindDesc() {
  // Starts zeroed, so fields not set below stay zero. The two callbacks serve different meals:
  // eat_end for eating on its own, hunting_eat_end for the carcass of a hunt.
  EnemyKindDesc d = {};
  d.eat_action = kTRexEat;
  d.sleep_action = kNoKindAction;
  d.jump_action = kNoKindAction;
  d.eat_end = EatEnd;
  d.hunting_eat_end = HuntingEatEnd;
  return d;
}
