// The Pteranodon's tables, its ground and special actions, damage, death
// and its update.
#include "enemy/kind_ptera.h"

#include <cmath>
#include <cstdlib>

#include "effect/kill_marker.h"
#include "effect/particles.h"
#include "enemy/enemy_actions.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_kind_desc.h"
#include "enemy/enemy_spawn.h"
#include "framework/walker_query.h"
#include "render/angle.h"
#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_quat.h"
#include "sound/sound_manager.h"
#include "sound/sound_voices.h"

namespace {
constexpr float kNoHeight = 10000.0f;  // no ground or water found
constexpr float kFloor = -100.0f;      // a fall stops here whatever lies below
// DieExec takes this off the speed at each update, with no time scaling. From rest the speed is
// -0.003 after one update and -0.3 after 100, by when the body has dropped about 15 units.
constexpr float kFallGravity = 0.003f;
constexpr float kPitchRateLimit = 0.8f;
constexpr float kWingLengthPerScale = 4.0f;
constexpr uint32_t kDieGroundMask = 0xfdf, kWaterMask = 0x20;
constexpr int32_t kSplashCue = 13 * 256 + 14;
constexpr float kSplashRange = 200.0f, kBodyFallRange = 200.0f;
constexpr float kFootDust = 0.5f, kBodyDust = 2.0f;
constexpr float kGroundTurnMin = 20.0f;  // degrees below which a ground turn is not worth it
// Both are frames left before the motion ends, not frames since it began. With a last frame of
// 120, a take-off is over at frame 110.
constexpr float kTakeOffEndFrames = 10.0f, kLandedFrames = 105.0f;
// The phase moves only forward, and DieExec runs the fall until kDieLanded, after which it does
// nothing but the corpse update.
enum DiePhase : int32_t { kDieInAir = 0, kDieFalling = 1, kDieLanded = 2 };
enum LandingPhase : int32_t { kLandSinking = 0, kLandTouching = 1, kLandDown = 2 };

// The position in this list is the motion number. kEvents, the damage rows and the bare numbers in
// the handlers (7, 18, 28, 55, 58 and so on) all count from it, so inserting or moving a name
// shifts every one of them.
const char* const kMotionNames[] = {
    "PTERA_LAND_IDLE_A", "PTERA_LAND_IDLE_B", "PTERA_LAND_IDLE_C", "PTERA_FLY_C", "PTERA_FLY_A", "PTERA_FLY_B",
    "PTERA_FLY_END", "PTERA_FLY_TO_LAND", "PTERA_LANDING", "PTERA_FLY_HIGH", "PTERA_DMG_FLY_L1_R",
    "PTERA_DMG_FLY_L1_L", "PTERA_DMG_FLY_L2_R", "PTERA_DMG_FLY_L2_L", "PTERA_DMG_FLY_L3_R", "PTERA_DMG_FLY_L3_L",
    "PTERA_HSPEED_FLY_B", "PTERA_HSPEED_FLY_A", "PTERA_TURN_AROUND_R", "PTERA_TURN_AROUND_L",
    "PTERA_NOTICE_R", "PTERA_NOTICE_L", "PTERA_TURN_R_START", "PTERA_TURN_R_DURING", "PTERA_TURN_R_END",
    "PTERA_TURN_L_START", "PTERA_TURN_L_DURING", "PTERA_TURN_L_END", "PTERA_LANDING_RAPID_TURN_R",
    "PTERA_LANDING_RAPID_TURN_L", "PTERA_CHARGE_BEFORE_START", "PTERA_CHARGE", "PTERA_CHARGE_END",
    "PTERA_AERIAL_IDLE", "PTERA_CHARGE_RETURN", "PTERA_AERIAL_IDLE_PECK", "PTERA_DMG_S_R", "PTERA_DMG_S_L",
    "PTERA_DMG_S_HEAD_AROUND", "PTERA_DMG_S_FOOT", "PTERA_DMG_S_BODY_BACK", "PTERA_DMG_S_BODY_FRONT",
    "PTERA_DMG_S_NECK", "PTERA_DMG_S_HEAD", "PTERA_DMG_L_HEART_LAND_R", "PTERA_DMG_L_HEART_AERIAL_R",
    "PTERA_DMG_L_BRAIN_LAND_R", "PTERA_DMG_L_BRAIN_AERIAL_R", "PTERA_DMG_L_HEART_LAND_L",
    "PTERA_DMG_L_HEART_AERIAL_L", "PTERA_DMG_L_BRAIN_LAND_L", "PTERA_DMG_L_BRAIN_AERIAL_L",
    "PTERA_ACCUM_DIE_AERIAL_L", "PTERA_DIE_FALLDOWN", "PTERA_DIE_LANDING", "PTERA_WARM_EGG_START",
    "PTERA_WARM_EGG_DURING", "PTERA_WARM_EGG_END_JUMP", "PTERA_PECK_DOWN", "PTERA_PECK_DOWN_R", "PTERA_PECK_DOWN_L",
    "PTERA_PECK_LEASE", "motion_end",
};
// The closing "motion_end" entry is not a motion, hence the minus one.
constexpr uint32_t kMotionCount = sizeof kMotionNames / sizeof kMotionNames[0] - 1;
static_assert(kMotionCount == 62, "62 motions");

// Events name a bone by its index here, and FireEvents turns that back into the name for the model
// lookup. Keep the order in step with the Bone enum.
const char* const kBones[] = {"Pte", "neck_root"};
enum Bone : int32_t { kBonePte = 0, kBoneNeck = 1 };

// Sheet 13 is the kind's own; 2068 the common foot fall, 2056 the peck.
constexpr int32_t C(int32_t cue) { return 13 * 256 + cue; }
// Bone -1 makes FireEvents stop after playing the sound, with no position lookup and no dust. A
// cue is sheet times 256 plus its number, so C(4) is 3332.
constexpr MotionEvent S(int32_t frame, int32_t cue) { return MotionEvent{frame, cue, 1.0f, -1, kEventSound}; }
constexpr MotionEvent Foot(int32_t frame) { return MotionEvent{frame, 2068, 1.0f, kBonePte, kEventFootFall}; }
const MotionEvent kIdleC[] = {S(85, C(4)), S(130, C(10)), S(190, C(10)), S(240, C(10))};
const MotionEvent kFlyC[] = {S(5, C(4)), S(12, C(10))};
const MotionEvent kFlyB[] = {S(30, C(10)), S(90, C(4)), S(130, C(10))};
const MotionEvent kFlyEnd[] = {S(20, C(10)), S(55, C(10)), S(100, C(10))};
const MotionEvent kFlyToLand[] = {S(12, C(10)), S(52, C(10)), S(92, C(10))};
const MotionEvent kLanding[] = {S(10, C(10)), S(40, C(10)), S(65, C(10)), Foot(95)};
const MotionEvent kFlyHigh[] = {S(1, C(0)), S(30, C(11)), S(70, C(10)), S(100, C(10))};
const MotionEvent kDmgFly[] = {S(20, C(10)), S(80, C(10)), S(155, C(10))};
const MotionEvent kDmgFly3[] = {S(11, C(10)), S(86, C(10)), S(122, C(10)), S(172, C(10))};
const MotionEvent kHighSpeedB[] = {S(12, C(10))};
const MotionEvent kNoticeEv[] = {S(10, C(2))};
const MotionEvent kRapidTurn[] = {Foot(30)};
const MotionEvent kChargeBefore[] = {S(7, C(1)), S(10, C(10)), S(40, C(10)), S(70, C(10)), S(110, C(12))};
const MotionEvent kChargeEnd[] = {S(5, C(1)), S(10, C(10)), S(45, C(10)), S(75, C(10)), S(110, C(10))};
const MotionEvent kAerialIdle[] = {S(1, C(10)), S(41, C(10)), S(81, C(10))};
const MotionEvent kChargeReturn[] = {S(1, C(10)), S(27, C(10)), S(140, C(10))};
const MotionEvent kPeckFly[] = {S(1, C(10)), S(15, C(1)), S(30, C(10)), S(55, C(10))};
const MotionEvent kDmgSide[] = {S(14, C(10)), S(40, C(10))};
const MotionEvent kDmgBack[] = {Foot(15), Foot(37)};
const MotionEvent kDmgFront[] = {Foot(20), S(22, C(10))};
const MotionEvent kDmgNeck[] = {Foot(15)};
const MotionEvent kDmgHead[] = {Foot(15), S(30, C(10))};
const MotionEvent kHeartLand[] = {S(5, C(8)), S(11, C(10)), Foot(14), S(77, C(10))};
const MotionEvent kHeartAir[] = {S(10, C(10)), S(20, C(8))};
const MotionEvent kBrainLand[] = {S(1, C(8))};
const MotionEvent kBrainAir[] = {S(1, C(8)), S(50, C(10))};
const MotionEvent kAccumDie[] = {S(1, C(6)), S(8, C(10)), S(52, C(10)), S(70, C(8)), S(105, C(10))};
// Written out in full because it is the one body fall: it takes its place from the neck, where
// foot falls use the "Pte" bone.
const MotionEvent kDieLanding[] = {{12, C(13), 1.0f, kBoneNeck, kEventBodyFall}};
const MotionEvent kWarmStart[] = {Foot(35)};
const MotionEvent kPeckDown[] = {S(30, 2056), S(50, 2056)};
const MotionEvent kPeckLease[] = {S(35, 2056), S(65, 2056), S(90, 2056), S(155, 2056)};

template <size_t N>
constexpr MotionEventList Ev(const MotionEvent (&e)[N]) {
  // The count comes from the array's type, so adding an event to a list needs no second edit.
  return MotionEventList{e, static_cast<uint32_t>(N)};
}
constexpr MotionEventList kNone = {nullptr, 0};
// One entry per motion number, in the order of kMotionNames. Left and right versions of a motion
// mostly share a list. Too many entries fail to compile, but a missing one only leaves the last
// motions silent, because the rest of the array is zeroed.
const MotionEventList kEvents[kMotionCount] = {
    kNone,          kNone,        Ev(kIdleC),       Ev(kFlyC),         kNone,          Ev(kFlyB),
    Ev(kFlyEnd),     Ev(kFlyToLand), Ev(kLanding),    Ev(kFlyHigh),      Ev(kDmgFly),     Ev(kDmgFly),
    Ev(kDmgFly),     Ev(kDmgFly),   Ev(kDmgFly3),     Ev(kDmgFly3),      Ev(kHighSpeedB), kNone,
    kNone,          kNone,        Ev(kNoticeEv),    Ev(kNoticeEv),       kNone,          kNone,
    kNone,          kNone,        kNone,           kNone,            Ev(kRapidTurn),  Ev(kRapidTurn),
    Ev(kChargeBefore), kNone,      Ev(kChargeEnd),   Ev(kAerialIdle),   Ev(kChargeReturn), Ev(kPeckFly),
    Ev(kDmgSide),    Ev(kDmgSide),  kNone,           kNone,            Ev(kDmgBack),    Ev(kDmgFront),
    Ev(kDmgNeck),    Ev(kDmgHead),  Ev(kHeartLand),   Ev(kHeartAir),     Ev(kBrainLand),  Ev(kBrainAir),
    Ev(kHeartLand),  Ev(kHeartAir), Ev(kBrainLand),   Ev(kBrainAir),     Ev(kAccumDie),   kNone,
    Ev(kDieLanding), Ev(kWarmStart), kNone,          kNone,            Ev(kPeckDown),   Ev(kPeckDown),
    Ev(kPeckDown),   Ev(kPeckLease),
};

// The third value is the motion number: 41 is PTERA_DMG_S_BODY_FRONT, used for the chest and again
// in the closing row with no part bits. DamageEnter uses this table when the enemy is not flying.
const EnemyDamageRow kGroundDamage[] = {
    {kHitChest, -1, 41, 10.0f}, {kHitWaist, -1, 40, 10.0f}, {kHitNeck, -1, 42, 10.0f},
    {kHitHead, -1, 43, 10.0f},  {0, -1, 41, 10.0f},
};
const EnemyDamageRow kFlyingDamage[] = {
    {kHitLarm, -1, 37, 10.0f}, {kHitRarm, -1, 36, 10.0f}, {kHitLleg | kHitRleg, -1, 39, 10.0f},
    {kHitHead, -1, 38, 10.0f}, {0, -1, 38, 10.0f},
};
const EnemyDamageRow kDieRows[] = {{kHitHead, 0, 47, 10.0f}, {kHitChest, 0, 45, 10.0f}, {0, 0, 52, 10.0f}};

// The phase matters for the landing alone, which counts as flight until it reaches kLandDown.
// Dying counts as flight throughout. An action not listed is a ground action, so a new aerial one
// has to be added here.
bool FlyingAction(int32_t action, int32_t phase) {
  switch (action) {
    case kPteraFly:
    case kPteraHighSpeedFly:
    case kPteraFlutter:
    case kPteraAerialTurn:
    case kPteraSwoop:
    case kActMotionLoop:
    case kPteraAerialIdle:
    case kPteraTakeOff:
    case kPteraSlowAerialTurn:
    case kActDie:
      return true;
    case kPteraLanding:
      return phase != kLandDown;
    default:
      return false;
  }
}
// The flights a damage reaction resumes.
bool ResumedFlight(int32_t a) { return a == kPteraFly || a == kPteraHighSpeedFly || a == kPteraAerialTurn || a == kPteraSwoop; }

// next_position is overwritten whole, x and z included, so a sideways move stored there beforehand
// is lost. Set the height first and move afterwards.
void SetHeight(EnemyWork* e, float y) {
  e->task.position.y = y;
  e->next_position = e->task.position;
}

// Ground under the enemy for the mask, or kNoHeight.
float HeightUnder(const EnemyWork* e, uint32_t mask) {
  // Left unset on purpose: it is read only when the lookup reports a hit.
  float h;
  return StageGroundHeight(e->task.position.x, e->task.position.z, &h, nullptr, mask) == kStageHitFound ? h
                                                                                                         : kNoHeight;
}

void LandIdleEnter(EnemyWork* e) {
  e->speed = 0.0f;
  // Gives 240 to 539 updates of idling before the fidget.
  e->idle_timer = rand() % 300 + 240;
  EnemySetMotion(e, kPteraMotLandIdleA, 20.0f);
}
void LandIdleExec(EnemyWork* e) {
  // While the wait counter runs, the idle timer stands still, so a wait adds to the idling time
  // instead of using it up.
  if (e->wait_counter != 0) return;
  if (e->idle_timer <= 0) {
    EnemyChangeAction(e, kActFidget);
    return;
  }
  e->idle_timer -= 1;
}
void FidgetEnter(EnemyWork* e) {
  static const MotionRequest r[2] = {{-1, 1, 10.0f}, {-1, 2, 10.0f}};
  EnemyFidgetEnter(e, r);
}
void ToIdleAtEnd(EnemyWork* e) { EnemyActionAtMotionEnd(e, 0.0f, kActIdle); }

// Indexed by side. The third side has no motion of its own and repeats number 20, the right-hand
// notice.
const MotionRequest kNotice[kSides] = {{-1, 20, 10.0f}, {-1, 21, 10.0f}, {-1, 20, 10.0f}};
void NoticeEnter(EnemyWork* e) { EnemyNoticeEnter(e, 0.0f, kNotice); }
// Options 0 and 1 pick the right and left turn-around, and 2 falls back on the notice motions. Any
// other option starts nothing, and the action then ends with whatever motion is already playing.
void LookBackEnter(EnemyWork* e) {
  if (e->action_option == 0)
    EnemySetMotion(e, 18, 10.0f);
  else if (e->action_option == 1)
    EnemySetMotion(e, 19, 10.0f);
  else if (e->action_option == 2)
    EnemyNoticeEnter(e, 0.0f, kNotice);
}
void MotionLoopEnter(EnemyWork* e) {
  e->motion_no = 0;
  EnemySetMotion(e, 0, 0.0f);
}
void MotionLoopExec(EnemyWork* e) { EnemyNextMotion(e, kMotionNames); }
// This action has no exec handler in kActions, so it never ends by itself; something else has to
// change the action.
void AerialIdleEnter(EnemyWork* e) { EnemySetMotion(e, kPteraMotAerialIdle, 20.0f); }

// A height the script gave that is no number keeps the one it has.
void KeepHeightIfNoNumber(EnemyWork* e) {
  // Catches both NaN and infinity. Either would pass into height_step and from there into the
  // enemy's position.
  if (!std::isfinite(e->move_target.y)) e->move_target.y = e->task.position.y;
}

// The order counts: the target height must be a number before the step is taken from it, and the
// motion must be set first because the step is spread over that motion's frames.
void TakeOffEnter(EnemyWork* e) {
  KeepHeightIfNoNumber(e);
  EnemySetMotion(e, kPteraMotFlyHigh, 10.0f);
  Ptera(e)->height_step = EnemyPerMotionFrame(e, e->move_target.y - e->task.position.y);
}
void TakeOffExec(EnemyWork* e) {
  SetHeight(e, e->task.position.y + Ptera(e)->height_step);
  const float left = static_cast<float>(GetMotionLastFrame(&e->task.model)) - e->task.model.frame;
  if (left <= kTakeOffEndFrames) EnemyChangeAction(e, kPteraAerialIdle);
}

void LandingEnter(EnemyWork* e) {
  KeepHeightIfNoNumber(e);
  EnemySetMotion(e, 7, 10.0f);
  // The step is negative when the target lies below: going from 30 down to 0 over 100 frames gives
  // -0.3 a frame.
  Ptera(e)->height_step = EnemyPerMotionFrame(e, e->move_target.y - e->task.position.y);
  e->phase = kLandSinking;
}
void LandingExec(EnemyWork* e) {
  switch (e->phase) {
    case kLandSinking:
      // The clamp stops the descent exactly on the target: from 0.2 with a step of -0.3 and a
      // target of 0, the height becomes 0, not -0.1. It suits descents only, since a target above
      // the enemy is reached in a single jump.
      SetHeight(e, fmaxf(e->task.position.y + Ptera(e)->height_step, e->move_target.y));
      EnemyRequestAtMotionEnd(e, 0.0f, MotionRequest{kLandTouching, 8, 10.0f});
      return;
    case kLandTouching: {
      const float left = static_cast<float>(GetMotionLastFrame(&e->task.model)) - e->task.model.frame;
      // The motion keeps playing, but from here PteraIsFlying answers false, so a hit now plays a
      // ground reaction and ends in the land idle.
      if (left <= kLandedFrames) e->phase = kLandDown;
      return;
    }
    default:
      ToIdleAtEnd(e);
      return;
  }
}

void GroundTurnEnter(EnemyWork* e) {
  // Here target_angle is the amount to turn by, in degrees, whereas EscapeEnter reads the same
  // field as a heading.
  const float a = e->target_angle;
  // Exactly 20 or -20 still turns. An angle of 19 goes straight to idle, before any motion or turn
  // step is set.
  if (a > -kGroundTurnMin && a < kGroundTurnMin) {
    EnemyChangeAction(e, kActIdle);
    return;
  }
  EnemySetMotion(e, a >= kGroundTurnMin ? 28 : 29, 10.0f);
  e->turn_step = EnemyPerMotionFrame(e, a);
  e->speed = 0.0f;
}
void GroundTurnExec(EnemyWork* e) {
  ObjRotateLocalY(&e->task, e->turn_step);
  ToIdleAtEnd(e);
}

void PeckEnter(EnemyWork* e) {
  // Options 0 to 3 map to motions 58 to 61. Any other option keeps the current motion, and the
  // action ends when that does.
  if (e->action_option >= 0 && e->action_option <= 3) EnemySetMotion(e, 58 + e->action_option, 10.0f);
}

void WarmEggsEnter(EnemyWork* e) { EnemyPlayRequest(e, MotionRequest{0, 55, 10.0f}); }
// Phase 0 sits down, phase 1 broods and phase 2 gets up, then idles. Phase 1 has no branch because
// it lasts until WarmEggEnd moves it on.
void WarmEggsExec(EnemyWork* e) {
  if (e->phase == 0)
    EnemyRequestAtMotionEnd(e, 0.0f, MotionRequest{1, 56, 0.0f});
  else if (e->phase == 2)
    ToIdleAtEnd(e);
}
// Reached through the kind's descriptor. It acts only if the brooding motion is at its end at that
// moment, and a call at another time is not remembered, so the caller has to keep asking until the
// phase changes.
void WarmEggEnd(EnemyWork* e) {
  if (EnemyAction(e) == kPteraWarmEggs && e->phase == 1 && EnemyMotionDone(e, 0.0f))
    EnemyPlayRequest(e, MotionRequest{2, 57, 10.0f});
}

// The table depends on what the enemy was doing when hit, which PteraIsFlying works out from the
// previous action. Each hit halves the target speed again, so two hits leave a quarter of it.
// Levelling removes the pitch and roll of the interrupted flight and keeps the heading.
void DamageEnter(EnemyWork* e) {
  EnemyPlayDamageRow(e, PteraIsFlying(e) ? kFlyingDamage : kGroundDamage);
  e->target_speed *= 0.5f;
  PteraLevelHeading(e);
}
void DamageExec(EnemyWork* e) {
  const int32_t before = e->previous_action;
  if (ResumedFlight(before)) {
    // Speed climbs by a hundredth of the target at each update, so reaching it from rest takes
    // about 100 updates.
    e->speed = fminf(e->speed + 0.01f * e->target_speed, e->target_speed);
    PteraFlightStep(e);
  }
  if (!EnemyMotionDone(e, 0.0f)) return;
  EnemySetVisibleFlag(e, 1);
  // Ground actions end in idle. Fly, high-speed fly, aerial turn and swoop are taken up again; any
  // other airborne action, such as a take-off, ends in the aerial idle.
  if (!PteraIsFlying(e))
    EnemyChangeAction(e, kActIdle);
  else
    EnemyChangeAction(e, ResumedFlight(before) ? before : kPteraAerialIdle);
}

// Ground and water are looked up once, at the place of death. That is enough because DieExec
// changes only the height. From here on move_target.y holds the ground height and speed is the
// vertical speed, which is why it starts at zero.
void DieEnter(EnemyWork* e) {
  EnemyPlayDieRow(e, kDieRows);
  e->move_target.y = HeightUnder(e, kDieGroundMask);
  Ptera(e)->water_height = HeightUnder(e, kWaterMask);
  e->speed = 0.0f;
  e->no_cull = 1;
  e->phase = kDieInAir;
  PteraLevelHeading(e);
}

// False when there is no water. Water level with the ground counts as above it, so the body
// splashes instead of landing.
bool WaterAboveGround(const EnemyWork* e) {
  const float water = Ptera(e)->water_height;
  return water < kNoHeight && water >= e->move_target.y;
}

// Sinking into the water: the splash, and the enemy is gone. True when it
// was deleted; the caller must not touch it again.
bool Splashed(EnemyWork* e) {
  PteraWork* w = Ptera(e);
  if (!(w->water_height < kNoHeight && e->task.position.y < w->water_height)) return false;
  const zvVec p = e->task.position;
  SpawnWsmkExplosion(p.x, p.y, p.z, 0);
  // Back to the "none" value, so the test at the top cannot pass a second time.
  w->water_height = kNoHeight;
  SoundPlay3D(kSplashCue, 1.0f, p.x, p.y, p.z, kSplashRange);
  e->task.group_byte1 = 1;
  // The marker reads the enemy, so it has to start before the task is deleted.
  if (e->target_no == WalkerTargetNumber()) StartKillMarker(e);
  DeleteTask(&e->task);
  return true;
}

// Entering kDieLanded is what ends the fall, as DieExec then returns before it touches speed or
// height.
void Land(EnemyWork* e, float y) {
  SetHeight(e, y);
  EnemyPlayRequest(e, MotionRequest{kDieLanded, kPteraMotDieLanding, 5.0f});
}

void DieExec(EnemyWork* e) {
  if (e->phase == kDieLanded) {
    EnemyCorpseUpdate(e);
    return;
  }
  e->speed -= kFallGravity;
  const float y = e->task.position.y + e->speed;
  const float ground = e->move_target.y;
  // This is the stop for a body with no ground below it, and it comes before the ground test so
  // that it holds in every case.
  if (y < kFloor) {
    Land(e, kFloor);
  } else {
    SetHeight(e, y);
    if (ground < kNoHeight) {
      // The body lands once it is less than its own length above the ground, and is then set down
      // on it. With ground at 0 and a length of 6, a height of 6 still falls while 5.9 lands at 0.
      // Over water that covers the ground there is no landing, and the fall goes on until Splashed
      // takes it.
      const bool above = y >= ground + e->body_length;
      // The falling motion waits for the death motion to finish, and is asked for only while there
      // is still height to lose. A low death goes straight to the landing.
      if (e->phase == kDieInAir && above) {
        EnemyRequestAtMotionEnd(e, 0.0f, MotionRequest{kDieFalling, kPteraMotDieFallDown, 0.0f});
      } else if (!above && !WaterAboveGround(e)) {
        Land(e, ground);
      }
    }
  }
  // Must stay last, because the enemy may be deleted here. The result can be ignored only because
  // nothing follows.
  Splashed(e);
}

// Escape: a turn out of the way first when the flee heading lies far to
// one side, then the flight away until the stage edge.
void EscapeEnter(EnemyWork* e) {
  // target_angle is a heading here, so the facing is taken off it. Within 30 degrees either way
  // the turn is skipped and phase 1, the flight itself, starts at once.
  const float d = AngleDiffDeg(e->target_angle, EnemyFacingYaw(e));
  if (d < -30.0f)
    EnemyPlayRequest(e, MotionRequest{0, kPteraMotFlyB, 10.0f});
  else if (d > 30.0f)
    EnemyPlayRequest(e, MotionRequest{0, kPteraMotFlyEnd, 10.0f});
  else
    EnemyPlayRequest(e, MotionRequest{1, kPteraMotFlyC, 20.0f});
  e->speed = 0.0f;
}
void EscapeExec(EnemyWork* e) {
  // The turn is held to walking speed and the flight to running speed, each gained in steps of a
  // hundredth. Speed carries over from one to the other.
  const float top = e->phase == 0 ? e->walk_speed : e->run_speed;
  e->speed = fminf(e->speed + 0.01f * top, top);
  // The step runs at every update, but its edge result counts only on an update where the motion
  // is done. The enemy therefore completes its wing cycle before going idle.
  const PteraStep r = PteraFlightStep(e);
  if (!EnemyMotionDone(e, 0.0f)) return;
  if (e->phase == 0)
    EnemyPlayRequest(e, MotionRequest{1, kPteraMotFlyC, 20.0f});
  else if (r.edge)
    EnemyChangeAction(e, kActIdle);
}
// Indexed by action number, so the rows must follow the order of the action constants. A null
// handler means there is nothing to do at that point.
const EnemyActionRow kActions[kPteraActions] = {
    {LandIdleEnter, LandIdleExec},
    {FidgetEnter, ToIdleAtEnd},
    {PteraFlyEnter, PteraFlyExec},
    {PteraHighSpeedFlyEnter, PteraFlyExec},
    {PteraFlutterEnter, PteraFlutterExec},
    {nullptr, nullptr},  // aerial turn: nothing enters it
    {PteraSwoopEnter, PteraSwoopExec},
    {DieEnter, DieExec},
    {DamageEnter, DamageExec},
    {EscapeEnter, EscapeExec},
    {NoticeEnter, ToIdleAtEnd},
    {LookBackEnter, ToIdleAtEnd},
    {MotionLoopEnter, MotionLoopExec},
    {AerialIdleEnter, nullptr},
    {TakeOffEnter, TakeOffExec},
    {LandingEnter, LandingExec},
    {GroundTurnEnter, GroundTurnExec},
    {nullptr, nullptr},  // slow aerial turn: nothing enters it
    {PeckEnter, ToIdleAtEnd},
    {WarmEggsEnter, WarmEggsExec},
};

// The motion events: sounds, foot falls with dust and the surface's sound,
// body falls only off water; no camera shake.
void FireEvents(EnemyWork* e) {
  const float frame = e->task.model.frame;
  // A held frame would otherwise fire its event again at each update. The frame is stored before
  // the early return, so the next comparison is always with the latest one.
  const bool moved = frame != e->event_frame;
  e->event_frame = frame;
  if (!moved || e->motion_no < 0 || static_cast<uint32_t>(e->motion_no) >= kMotionCount) return;
  const MotionEventList& list = kEvents[e->motion_no];
  const MotionEvent* ev = nullptr;
  // The match is exact, so an event on frame 12 fires only when the motion stands at 12.0. The
  // first match ends the search, which means two events of one motion cannot share a frame.
  for (uint32_t i = 0; i < list.count; ++i)
    if (static_cast<float>(list.events[i].frame) == frame) {
      ev = &list.events[i];
      break;
    }
  if (ev == nullptr) return;
  // Falls are left out because their sound is played further down, a foot fall's at the bone and a
  // body fall's only off water.
  if (ev->type != kEventFootFall && ev->type != kEventBodyFall) SoundPlayAtObject(ev->cue, ev->volume, e);
  if (ev->bone < 0) return;
  float p[3] = {e->task.position.x, e->task.position.y, e->task.position.z};
  GetNodePosByName(&e->task.model, p, kBones[ev->bone]);
  // Dust grows with weight: at 1.5 times the reference, a foot fall's is 0.75 and a body fall's
  // 3.0. A reference of zero gives size zero instead of a division by zero.
  const float s = e->reference_weight != 0.0f ? e->weight / e->reference_weight : 0.0f;
  const bool drawn = e->task.model.drawn != 0;
  if (ev->type == kEventFootFall) {
    if (drawn) SpawnFootfallDust(p[0], p[1], p[2], kFootDust * s);
    PlayFootfallSound(ev->cue, p[0], p[1], p[2], e);
  } else if (ev->type == kEventBodyFall) {
    const float water = HeightUnder(e, kWaterMask);
    // At or below the water surface a body fall makes neither dust nor sound.
    if (water < kNoHeight && !(e->task.position.y > water)) return;
    if (drawn) SpawnBodyfallDust(p[0], p[1], p[2], kBodyDust * s);
    SoundPlay3D(ev->cue, ev->volume, e->task.position.x, e->task.position.y, e->task.position.z, kBodyFallRange);
  }
}

// Thinking comes first and may free the slot, so nothing of the enemy is used until it is known to
// be active. Events come last and see the motion and frame that thinking left.
void PteraUpdate(EnemyWork* e) {
  EnemyThinkUpdate(e);
  // A splash or a faded corpse freed the slot.
  if (!e->task.active) return;
  // DieEnter sets no_cull, so a dying enemy stops looking at things.
  if (e->no_cull) e->look_at = 0;
  // Clearing it here covers each way out of a swoop, including being hit or killed during it.
  if (EnemyAction(e) != kPteraSwoop && e->damage_gate != 0) e->damage_gate = 0;
  FireEvents(e);
}

float WingLength(const EnemyWork* e) { return Ptera(e)->wing_length; }

EnemyKindDesc Descriptor() {
  // Only the kind's own end functions: the others do nothing for it.
  EnemyKindDesc d = {};
  // The empty descriptor would leave zero here, which is a real action number, the first row of
  // kActions. Actions the kind lacks must therefore be marked outright.
  d.eat_action = kNoKindAction;
  d.sleep_action = kNoKindAction;
  d.jump_action = kNoKindAction;
  d.warm_egg_end = WarmEggEnd;
  d.flying = PteraIsFlying;
  d.wing_length = WingLength;
  return d;
}

void Setup(EnemyWork* e) {
  PteraWork* w = Ptera(e);
  w->pitch_rate_limit = kPitchRateLimit;
  // A scale of 1.5 gives a wing length of 6.
  w->wing_length = kWingLengthPerScale * e->scale;
  w->water_height = kNoHeight;
  // The create started the motion that goes with the height.
  if (e->default_position.y != 0.0f) {
    // The action number is written directly, so no enter handler runs from here and the motion
    // already started is kept.
    e->task.group_byte2 = kPteraAerialIdle;
  } else {
    e->task.group_byte2 = kActIdle;
    EnemySnapToGround(e);
  }
}
}  // namespace

EnemyKindDesc PteraKindDesc() { return Descriptor(); }

// A start height of exactly zero means on the ground. Setup makes the same test to choose the
// action, and the two must agree or the motion will not fit the action.
int32_t PteraStartMotion(const EnemyWork* e) {
  return e->default_position.y != 0.0f ? kPteraMotAerialIdle : kPteraMotLandIdleA;
}

// During a damage reaction the answer is for the interrupted action and the phase it had reached.
// A hit in kLandTouching still counts as flying, one in kLandDown does not.
bool PteraIsFlying(const EnemyWork* e) {
  const int32_t a = EnemyAction(e);
  if (a == kActDamage) return FlyingAction(e->previous_action, e->previous_phase);
  return FlyingAction(a, e->phase);
}

// The heading has to be read before the orientation is cleared. Matrix and quaternion are both
// reset so that they agree, and the yaw is then put back. An unturned enemy has a yaw of 90 by
// this measure, hence the subtraction: 90 gives no turn and 120 gives 30.
void PteraLevelHeading(EnemyWork* e) {
  float f[3];
  ObjGetAxisZ(&e->task, f);
  const float h = VecYawDeg(f);
  zvMatIdentity(&e->task.orientation_matrix);
  zvQuatIdentity(&e->task.orientation);
  ObjRotateLocalY(&e->task, h - 90.0f);
}

// Ties the tables above together for the shared enemy code. The action set is one bit per action
// number, so only numbers below 32 fit. The row has space for one damage table and gets the ground
// one; the choice of the flying table is made in DamageEnter.
const DinoKind kPteraKindRow = {
    "Pteranodon",
    "PTERA",
    "PTERA_RARE",
    PteraUpdate,
    {kActions, kPteraActions},
    kMotionNames,
    kEvents,
    kMotionCount,
    kBones,
    2,
    (1u << kActIdle) | (1u << kActFidget) | (1u << kPteraAerialIdle) | (1u << kPteraWarmEggs),
    0.4f,
    kHitRarm | kHitRleg,
    kHitLarm | kHitLleg,
    kGroundDamage,
    kDieRows,
    {kFootDust, 0.0f, 0, 1},
    {kBodyDust, 0.0f, 0, 1},
    {0.0f, 0.0f, 0, 0},
    Setup,
};
