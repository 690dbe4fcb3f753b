// The Velociraptor's tables, actions, update and bonus-stage services.
#include "enemy/kind_veloci.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "effect/particles.h"
#include "enemy/enemy_actions.h"
#include "enemy/enemy_ai_kind.h"
#include "enemy/enemy_ai_sense.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_hit.h"
#include "enemy/enemy_kind_desc.h"
#include "enemy/enemy_player_link.h"
#include "enemy/enemy_query.h"
#include "enemy/enemy_spawn.h"
#include "enemy/kind_helpers.h"
#include "enemy/kind_ovi.h"
#include "framework/player_walker.h"
#include "framework/stage_table.h"
#include "framework/walker_query.h"
#include "render/angle.h"
#include "render/camera_object.h"
#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/world_props.h"
#include "renderlib/scene/zv_math.h"
#include "sound/sound_manager.h"

namespace {
constexpr uint32_t kCollGroundFollow = 0x2;
constexpr float kPounceSpeed = 0.1f;
constexpr float kApproachTurnFrames = 26.0f;
constexpr float kApproachTurnDone = 5.0f;    // degrees
constexpr float kLeapSideDegrees = 20.0f;    // off the camera's line of sight
constexpr float kHoldGap = 0.2f;             // beyond the body length, in front of the player
constexpr float kClawTurnAtOnce = 3.0f;
constexpr int32_t kLeapSettleFrames = 30;    // the leap aims over all but its last 30 frames
constexpr int32_t kClawHitFrame = 25;
constexpr float kHoldOn = 20.0f, kHoldOff = -1.0f;
constexpr int32_t kBridgeStageKind = 3;
constexpr uint32_t kBridgeGround = 0x100;
constexpr float kFallGravity = 0.012f;
constexpr float kSplashHeight = -2.0f;
constexpr int32_t kFallCue = 15 * 256 + 0, kSplashCue = 13 * 256 + 14;
constexpr float kFallCueRange = 640.0f, kSplashRange = 120.0f;
constexpr int32_t kFallFadeFrames = 80;
constexpr int32_t kShakeApart = 10;      // frames between neighbours' shake starts
constexpr int32_t kShakeRedraws = 32;    // draws of a start frame before the last one is kept
enum Motion : int32_t {
  kMotRunDamage = 61,
  kMotRunDeath = 60,
  kMotDamageInJump = 59,
  kMotShake = 58,
  kMotScratchStart = 50,
  kMotScratchReturn = 52,
  kMotScratchFirst = 53,
  kMotScratchR = 54,
  kMotScratchL = 55,
  kMotScratchEnd = 56,
};

// Shared by every Velociraptor.
int32_t g_fall_calls = 0;
float g_last_shake_frame = -1.0f;

// The place in this list is the motion number used by the tables and requests below, so the dummy
// entries must stay to keep the later numbers right. VELOCI_JUMP_LANDING, for example, is 46, and
// VELOCI_SHAKE is 58, the value of kMotShake.
const char* const kMotionNames[] = {
    "VELOCI_IDLE_A", "VELOCI_IDLE_B", "VELOCI_IDLE_C", "dummy", "dummy", "dummy", "VELOCI_WALK", "VELOCI_WALK_STOP",
    "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "VELOCI_RUN", "VELOCI_RUN_STOP", "dummy", "dummy",
    "VELOCI_TURN_AROUND_R", "VELOCI_TURN_AROUND_L", "dummy", "dummy", "dummy", "VELOCI_TURN_R", "dummy", "dummy",
    "VELOCI_TURN_L", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "VELOCI_DMG_S_BODY_BACK",
    "VELOCI_DMG_S_BODY_FRONT", "dummy", "VELOCI_DMG_S_HEAD", "VELOCI_DMG_L_HEART_FALL", "VELOCI_DMG_L_BRAIN_FALL",
    "VELOCI_DMG_ACCUM_DIE", "dummy", "VELOCI_JUMP_BEFORE", "VELOCI_JUMP_UP_INTERPOLATION", "VELOCI_JUMP_UP",
    "VELOCI_JUMP_DOWN", "VELOCI_JUMP_DOWN_INTERPOLATION", "VELOCI_JUMP_LANDING", "VELOCI_EAT_START",
    "VELOCI_EAT_DURING", "VELOCI_EAT_END", "VELOCI_SCRATCH_START", "VELOCI_SCRATCH", "VELOCI_SCRATCH_RETURN",
    "VELOCI_SCRATCH_FIRST", "VELOCI_SCRATCH_R", "VELOCI_SCRATCH_L", "VELOCI_SCRATCH_END", "VELOCI_JUMP_RETURN",
    "VELOCI_SHAKE", "VELOCI_DMG_DURING_JUMP", "VELOCI_DMG_L_RUN_INST", "VELOCI_RUN_DMG", "motion_end",
};
constexpr uint32_t kMotionCount = sizeof kMotionNames / sizeof kMotionNames[0] - 1;
static_assert(kMotionCount == 62, "62 motions");

const char* const kBones[] = {"LfinB_eff", "RfinB_eff", "chest_eff", "Lleg_root",
                              "Rleg_root", "chest_bone2", "Lleg_bone1", "vel"};
enum Bone : int32_t { kFootL = 0, kFootR = 1, kChest = 2, kLegL = 3, kLegR = 4, kChest2 = 5, kLegL1 = 6, kRoot = 7 };

// Sheet 15 is the kind's own.
constexpr int32_t C(int32_t cue) { return 15 * 256 + cue; }
constexpr MotionEvent S(int32_t f, int32_t cue) { return MotionEvent{f, cue, 1.0f, -1, kEventSound}; }
constexpr MotionEvent FL(int32_t f) { return MotionEvent{f, 2057, 1.0f, kFootL, kEventFootFall}; }
constexpr MotionEvent FR(int32_t f) { return MotionEvent{f, 2057, 1.0f, kFootR, kEventFootFall}; }
constexpr MotionEvent Body(int32_t f, int32_t bone) { return MotionEvent{f, 2067, 1.0f, bone, kEventBodyFall}; }
constexpr MotionEvent Stamp(int32_t f) { return MotionEvent{f, 2063, 1.0f, kRoot, kEventTailStrike}; }
const MotionEvent kIdleB[] = {FL(45), S(60, C(3)), FR(150), S(175, C(3)), FL(180), FR(265)};
const MotionEvent kIdleC[] = {FL(40), S(95, C(3)), FR(166)};
const MotionEvent kWalk[] = {FL(14), FR(64)};
const MotionEvent kWalkStop[] = {FL(15), FR(64), FL(95)};
const MotionEvent kRun[] = {FL(11), FR(32)};
const MotionEvent kRunStop[] = {FL(11), FR(26)};
const MotionEvent kTurnAroundR[] = {FL(35), FR(150)};
const MotionEvent kTurnAroundL[] = {FL(34), FR(150)};
const MotionEvent kTurn[] = {FL(28), FR(56)};
const MotionEvent kHeartFall[] = {S(10, C(8)), Body(49, kLegL)};
const MotionEvent kBrainFall[] = {S(10, C(8)), Body(39, kLegR)};
const MotionEvent kAccumDie[] = {S(8, C(8)), FL(26), Body(70, kChest)};
const MotionEvent kJumpLanding[] = {Stamp(4)};
const MotionEvent kEatDuring[] = {FL(20), S(27, 2056), S(51, 2056), FR(93), S(102, 2056), S(123, 2056)};
const MotionEvent kScratchStart[] = {S(33, C(1)), Stamp(63)};
const MotionEvent kScratch[] = {S(75, C(1)), S(76, 2066), Stamp(147)};
const MotionEvent kScratchReturn[] = {Stamp(61)};
const MotionEvent kScratchFirst[] = {S(33, C(1))};
const MotionEvent kScratchSide[] = {S(14, C(1)), S(18, 2066)};
const MotionEvent kScratchEnd[] = {Stamp(24)};
const MotionEvent kJumpReturn[] = {Stamp(33)};
const MotionEvent kShakeEv[] = {FL(0), FR(10), FL(20), FR(30)};
const MotionEvent kRunInst[] = {S(1, C(8)), Body(16, kChest2), Body(44, kLegL1)};
const MotionEvent kRunDmg[] = {FL(3)};

template <size_t N>
constexpr MotionEventList Ev(const MotionEvent (&e)[N]) {
  return MotionEventList{e, static_cast<uint32_t>(N)};
}
constexpr MotionEventList kNone = {nullptr, 0};
// Indexed by motion number in step with kMotionNames, so a motion added or moved there needs the
// same change here. The two turns, 23 and 26, share kTurn, and the two side scratches, 54 and 55,
// share kScratchSide.
const MotionEventList kEvents[kMotionCount] = {
    kNone,          Ev(kIdleB),       Ev(kIdleC),      kNone,             kNone,             kNone,
    Ev(kWalk),      Ev(kWalkStop),    kNone,           kNone,             kNone,             kNone,
    kNone,          kNone,            Ev(kRun),        Ev(kRunStop),      kNone,             kNone,
    Ev(kTurnAroundR), Ev(kTurnAroundL), kNone,         kNone,             kNone,             Ev(kTurn),
    kNone,          kNone,            Ev(kTurn),       kNone,             kNone,             kNone,
    kNone,          kNone,            kNone,           kNone,             kNone,             kNone,
    kNone,          Ev(kHeartFall),   Ev(kBrainFall),  Ev(kAccumDie),     kNone,             kNone,
    kNone,          kNone,            kNone,           kNone,             Ev(kJumpLanding),  kNone,
    Ev(kEatDuring), kNone,            Ev(kScratchStart), Ev(kScratch),    Ev(kScratchReturn), Ev(kScratchFirst),
    Ev(kScratchSide), Ev(kScratchSide), Ev(kScratchEnd), Ev(kJumpReturn), Ev(kShakeEv),      kNone,
    Ev(kRunInst),   Ev(kRunDmg),
};

const EnemyDamageRow kDamageRows[] = {
    {kHitChest, 0, 34, 10.0f}, {kHitWaist, 0, 33, 10.0f}, {kHitHead, 0, 36, 10.0f}, {0, 0, 34, 10.0f}};
const EnemyDamageRow kDieRows[] = {{kHitHead, 0, 38, 10.0f}, {kHitChest, 0, 37, 10.0f}, {0, 0, 39, 10.0f}};
const EnemyDamageRow kDieInAir[] = {{0, 1, kMotDamageInJump, 10.0f}};
const EnemyDamageRow kDieRunning[] = {{0, 0, kMotRunDeath, 10.0f}};

const EnemyMoveParams kWalkMove = {0.02f, 5.0f, 6, 6, 6, 45.0f};
const EnemyMoveParams kRunMove = {0.02f, 5.0f, 14, 14, 14, 60.0f};

void ToIdle(EnemyWork* e) { EnemyChangeAction(e, kActIdle); }
void ToIdleAtEnd(EnemyWork* e) { EnemyActionAtMotionEnd(e, 0.0f, kActIdle); }
// Phase 0 of the jump plays the motion before the leap, so only phases 1 to 3 count. The callers
// first test that the previous action was the jump, since other actions number their phases
// differently.
bool Airborne(const EnemyWork* e) { return e->previous_phase >= 1 && e->previous_phase <= 3; }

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
void RunEnter(EnemyWork* e) { EnemyRunEnter(e, MotionRequest{0, 14, 10.0f}); }
void RunExec(EnemyWork* e) { KindMoveThenIdle(e, kRunMove, MotionRequest{1, 15, 0.0f}); }
void RotateEnter(EnemyWork* e) {
  static const MotionRequest r[kSides] = {{0, 23, 10.0f}, {0, 26, 10.0f}, {0, 23, 10.0f}};
  EnemyRotateEnter(e, 0.001f, 5.0f, 45.0f, r);
}
// It turns through the turn motion until a degree is left, then goes back
// to what it was doing, as the Pachycephalosaurus does: not at the turn
// motion's end.
void RotateExec(EnemyWork* e) { EnemyRotateThenResume(e, 0.02f); }

// The player's holder: the Velociraptor that holds him during a pounce.
EnemyWork* Holder() {
  const PlayerWalker* w = GetPlayerWalker();
  return w != nullptr ? w->seizing_enemy : nullptr;
}
void SetHolder(EnemyWork* e) {
  PlayerWalker* w = GetPlayerWalker();
  if (w != nullptr) w->seizing_enemy = e;
}
void SetCameraHold(float a, float b) {
  CameraObject* c = GetGameCamera();
  if (c == nullptr) return;
  c->look_at_hold[0] = a;
  c->look_at_hold[1] = b;
}
// Lets the player and the camera go, when it holds them.
void LetGo(EnemyWork* e) {
  // Only its own claim is cleared: a Velociraptor hurt elsewhere must not free the player from the
  // one that holds him. The camera is released on look_at alone, whoever the holder is.
  if (Holder() == e) SetHolder(nullptr);
  if (e->look_at) SetCameraHold(kHoldOff, kHoldOff);
}

// The camera's flat line of sight turned 20 degrees to the pounce side.
bool LeapDirection(const EnemyWork* e, float* dx, float* dz) {
  zvVec eye, facing;
  float fov;
  if (!EnemyGameCameraView(&eye, &facing, &fov)) return false;
  const zvAngle a = DegToAngle(Veloci(e)->pounce_side == 1 ? -kLeapSideDegrees : kLeapSideDegrees);
  const float c = zvCos(a), s = zvSin(a);
  // A flat turn by the signed angle: a camera facing (0, 1) in x and z gives about (-0.34, 0.94)
  // for side 0 and (0.34, 0.94) for side 1.
  float x = facing.x * c - facing.z * s, z = facing.x * s + facing.z * c;
  // A camera that looks up or down has a flat part shorter than 1, so the result is scaled back to
  // length 1. Looking straight down leaves no direction: false is returned and dx and dz stay
  // unset.
  const float len = sqrtf(x * x + z * z);
  if (!(len > 0.0f)) return false;
  *dx = x / len;
  *dz = z / len;
  return true;
}

// The leap's steps from where it is to the holding place in n frames.
void LeapSetUp(EnemyWork* e, int32_t n) {
  VelociWork* w = Veloci(e);
  // At least one frame, so that the divisions below still work at the end of the motion, when no
  // frames are left.
  const float frames = static_cast<float>(n < 1 ? 1 : n);
  const zvVec p = GetWalkerPosition();
  w->leap_offset = zvVec{e->task.position.x - p.x, e->task.position.y - p.y, e->task.position.z - p.z};
  float dx, dz;
  if (!LeapDirection(e, &dx, &dz)) {
    w->leap_offset_step = zvVec{0.0f, 0.0f, 0.0f};
    w->leap_heading_step = 0.0f;
    return;
  }
  // With a body length of 1.8 the reach is 2.0. An offset of 5.0 along the direction then changes
  // by (2.0 - 5.0) / 30 = -0.1 a frame over 30 frames. The height has no step.
  const float reach = e->body_length + kHoldGap;
  w->leap_offset_step =
      zvVec{(dx * reach - w->leap_offset.x) / frames, 0.0f, (dz * reach - w->leap_offset.z) / frames};
  const float back[3] = {-dx, 0.0f, -dz};
  w->leap_heading_step = AngleDiffDeg(VecYawDeg(back), EnemyFacingYaw(e)) / frames;
}

// The pounce: the leap onto the player when nobody holds him, it is in
// the camera's view and he is within its reach.
bool PounceTest(EnemyWork* e) {
  const EnemyWork* holder = Holder();
  // One attacker at a time: a holder that is no longer attacking does not block the next leap.
  if (holder != nullptr && VelociIsAttacking(holder)) return false;
  if (!e->appeared || !EnemyInCameraCone(e->task.position, -1.0f, -1.0f)) return false;
  if (!CheckPosInViewCone3D(&e->task, GetWalkerPosition(), e->attack_angle, e->attack_range)) return false;
  // The order counts. The leap motion is set first because its last frame gives the frame count,
  // and pounce_side is drawn before LeapSetUp because LeapDirection reads it. A last frame of 61
  // gives 61 - 1 - 30 = 30 frames.
  EnemyPlayRequest(e, MotionRequest{kPounceLeap, kMotScratchFirst, 0.0f});
  Veloci(e)->pounce_side = rand() % 2;
  LeapSetUp(e, GetMotionLastFrame(&e->task.model) - 1 - kLeapSettleFrames);
  if (e->look_at) SetCameraHold(kHoldOn, 0.0f);
  SetHolder(e);
  return true;
}

// Tries the leap at once; when it succeeds, PounceTest has already set the leap phase and the
// approach is left out. Otherwise the angle to the target is spread over the 26 turning frames, so
// 52 degrees gives 2 a step.
void PounceEnter(EnemyWork* e) {
  e->target_speed = e->speed = kPounceSpeed;
  if (PounceTest(e)) return;
  EnemyPlayRequest(e, MotionRequest{kPounceApproach, kMotScratchStart, 10.0f});
  e->target_angle = EnemyTargetAngle(&e->task, e->move_target);
  e->stop_attack_move = 0;
  e->turn_step = e->target_angle / kApproachTurnFrames;
}

// Where it holds on: in front of the player, the camera's way.
void HoldPlace(EnemyWork* e) {
  VelociWork* w = Veloci(e);
  const zvVec p = GetWalkerPosition();
  e->next_position = zvVec{p.x + w->leap_offset.x, p.y + w->leap_offset.y, p.z + w->leap_offset.z};
}

// Both running phases end in a PounceTest when their motion is done. Success goes on through leap,
// claw, let go and back to idle; failure stays in the approach, but in the run-out it gives up to
// idle. Damage or death can cut this short, which is why their enter functions call LetGo too.
void PounceExec(EnemyWork* e) {
  VelociWork* w = Veloci(e);
  const float frame = e->task.model.frame;
  switch (e->phase) {
    case kPounceApproach: {
      // A follower keeps aiming at where the player is now, but the counter bounds the chase: once
      // it passes its limit, the run-out takes over.
      if (e->attack_kind & kAttackFollowPlayer) {
        e->move_target = GetWalkerPosition();
        e->move_counter += 1;
        if (e->move_counter > e->move_counter_limit) e->phase = kPounceRunOut;
      }
      if (e->stop_attack_move) e->phase = kPounceRunOut;
      // The motion has two parts: it turns before frame 26 and runs from 26 to 63. The turn step
      // was fixed on entry, while the remaining angle is measured anew, so turning stops within 5
      // degrees of the target.
      if (frame < 26.0f) {
        e->target_angle = EnemyTargetAngle(&e->task, e->move_target);
        if (fabsf(e->target_angle) > kApproachTurnDone) ObjRotateLocalY(&e->task, e->turn_step);
      } else if (frame <= 63.0f && e->phase == kPounceApproach) {
        EnemyMoveRecord r;
        EnemySpeedUpStep(e, 0.02f, &r);
        if (r.distance <= e->arrive_distance) e->phase = kPounceRunOut;
      }
      if (EnemyMotionDone(e, 0.0f)) PounceTest(e);
      return;
    }
    case kPounceRunOut:
      if (frame >= 26.0f && frame <= 63.0f) EnemySpeedUpStep(e, 0.02f, nullptr);
      if (EnemyMotionDone(e, 0.0f) && !PounceTest(e)) ToIdle(e);
      return;
    case kPounceLeap:
      // Up to frame 30 it keeps its first offset from the player. After that the step is worked
      // out anew each update over the frames left, so it still arrives when the player moves or
      // the camera turns: with 10 frames left and 1.0 to go, it moves 0.1.
      if (frame >= static_cast<float>(kLeapSettleFrames)) {
        LeapSetUp(e, static_cast<int32_t>(static_cast<float>(GetMotionLastFrame(&e->task.model)) - frame));
        w->leap_offset.x += w->leap_offset_step.x;
        w->leap_offset.z += w->leap_offset_step.z;
        ObjRotateLocalY(&e->task, w->leap_heading_step);
      }
      HoldPlace(e);
      if (EnemyMotionDone(e, 0.0f))
        EnemyPlayRequest(e, MotionRequest{kPounceClaw, w->pounce_side == 1 ? kMotScratchR : kMotScratchL, 0.0f});
      return;
    case kPounceClaw: {
      float dx, dz;
      if (LeapDirection(e, &dx, &dz)) {
        const float reach = e->body_length + kHoldGap;
        w->leap_offset = zvVec{dx * reach, 0.0f, dz * reach};
        zvVec eye, facing;
        float fov;
        EnemyGameCameraView(&eye, &facing, &fov);
        // The leap turned to face back along its own slanted direction, but the claw faces
        // straight against the camera's line of sight.
        const float back[3] = {-facing.x, 0.0f, -facing.z};
        const float d = AngleDiffDeg(VecYawDeg(back), EnemyFacingYaw(e));
        // Up to 3 degrees off is left alone and more is corrected in one go, so 2.5 stays and 4 is
        // turned at once.
        if (fabsf(d) > kClawTurnAtOnce) ObjRotateLocalY(&e->task, d);
      }
      HoldPlace(e);
      if (frame == static_cast<float>(kClawHitFrame)) EnemyAttackHitPlayer(e);
      EnemyRequestAtMotionEnd(e, 0.0f, MotionRequest{kPounceLetGo, kMotScratchEnd, 0.0f});
      return;
    }
    case kPounceLetGo:
      if (!EnemyMotionDone(e, 0.0f)) return;
      EnemyPlayRequest(e, MotionRequest{kPounceBack, kMotScratchReturn, 0.0f});
      e->target_speed = kPounceSpeed;
      // The negative speed carries it backwards, off the player. LetGo comes only now, after the
      // let-go motion, so he stays held from the leap until this point.
      e->speed = -kPounceSpeed;
      LetGo(e);
      return;
    default:
      if (frame >= 20.0f && frame <= 63.0f) EnemySpeedDownStep(e, 0.02f, nullptr);
      ToIdleAtEnd(e);
      return;
  }
}

void JumpEnter(EnemyWork* e) {
  Veloci(e)->ground_follow = 1;
  // A hit in mid-air comes back here from DamageExec, so the jump goes on from its falling phase 3
  // instead of taking off again.
  if (e->previous_action == kActDamage)
    EnemyJumpEnter(e, MotionRequest{3, kRaptorMotJumpDown, 10.0f});
  else
    EnemyJumpEnter(e, MotionRequest{0, kRaptorMotJumpBefore, 10.0f});
  if (e->action_option == 1) e->turn_step = EnemyPerMotionFrame(e, e->target_angle);
}

void EatEnter(EnemyWork* e) { EnemyPlayRequest(e, MotionRequest{0, 47, 10.0f}); }
// Phase 1 has no way out here: it goes on eating until EatEnd asks for phase 2, whose motion ends
// in idle.
void EatExec(EnemyWork* e) {
  if (e->phase == 0)
    EnemyRequestAtMotionEnd(e, 0.0f, MotionRequest{1, 48, 0.0f});
  else if (e->phase == 2)
    ToIdleAtEnd(e);
}
// Handed out through VelociKindDesc. It acts only in phase 1, so a call while the start motion
// still plays changes nothing, and neither does a second call.
void EatEnd(EnemyWork* e) {
  if (EnemyAction(e) == kVelociEat && e->phase == 1) EnemyPlayRequest(e, MotionRequest{2, 49, 10.0f});
}

// A start frame of the shake motion at least ten frames from the last one
// chosen, so that neighbours shake out of step. A motion of fewer than two
// frames starts at 0; after a bounded number of draws the last one stands.
void ShakeEnter(EnemyWork* e) {
  EnemySetMotion(e, kMotShake, 10.0f);
  const int32_t last = GetMotionLastFrame(&e->task.model);
  int32_t f = 0;
  if (last >= 2) {
    f = rand() % (last - 1);
    for (int32_t i = 0; g_last_shake_frame >= 0.0f && i < kShakeRedraws; ++i) {
      // Both ends of the range are cut, because the last frames lie next to the first ones when
      // the motion goes round. With a last frame of 40 and 5 chosen before, a draw of 36 is 31
      // apart, above 29, and is drawn again; 20 is 15 apart and stays.
      const float apart = fabsf(static_cast<float>(f) - g_last_shake_frame);
      if (apart >= static_cast<float>(kShakeApart) && apart <= static_cast<float>(last - 11)) break;
      f = rand() % (last - 1);
    }
  }
  e->task.model.frame = static_cast<float>(f);
  g_last_shake_frame = static_cast<float>(f);
}
// It keeps shaking while the bridge's base falls, even past the motion's end, and goes idle at a
// motion end after that.
void ShakeExec(EnemyWork* e) {
  if (IsBridgeBaseFalling()) return;
  ToIdleAtEnd(e);
}

// The phase tells DamageExec how to go on: 1 falls, 0 waits for the motion's end. Letting go comes
// first, so a hit during the pounce frees the player and the camera.
void DamageEnter(EnemyWork* e) {
  LetGo(e);
  const int32_t before = e->previous_action;
  if (before == kVelociJump && Airborne(e)) {
    EnemyPlayRequest(e, MotionRequest{1, kMotDamageInJump, 10.0f});
    e->jump_speed = e->speed = 0.0f;
  } else if (before == kActRun) {
    EnemyPlayRequest(e, MotionRequest{0, kMotRunDamage, 10.0f});
  } else {
    EnemyPlayDamageRow(e, kDamageRows);
  }
}
void DamageExec(EnemyWork* e) {
  if (e->phase == 0) {
    EnemyActionAtMotionEnd(e, 0.0f, e->previous_action == kActRun ? kActRun : kActIdle);
  } else if (e->phase == 1) {
    // Landing wins over the motion's end. When the motion runs out in the air the jump takes over,
    // and JumpEnter sees the damage action and starts in its falling phase.
    if (EnemyJumpFly(e, &e->jump_speed, 0) == kJumpLanded)
      EnemyPlayRequest(e, MotionRequest{2, kRaptorMotJumpLanding, 0.0f});
    else
      EnemyActionAtMotionEnd(e, 0.0f, kVelociJump);
  } else {
    ToIdleAtEnd(e);
  }
}

void DieEnter(EnemyWork* e) {
  LetGo(e);
  const int32_t before = e->previous_action;
  // The part hit picks the motion, unless it dies in the air or running. The air is tested first,
  // so a rocket kill in mid-jump still flies down; on the ground a rocket uses the running death
  // even from a stand.
  const EnemyDamageRow* rows = kDieRows;
  if (before == kVelociJump && Airborne(e)) {
    rows = kDieInAir;
    e->jump_speed = e->speed = 0.0f;
  } else if (before == kActRun || e->rocket_kill) {
    rows = kDieRunning;
  }
  EnemyPlayDieRow(e, rows);
}
// Phase 1 plays the hit in the air and phase 2 the fall after it; touching the ground in either
// leads to motion 39 and phase 0. The corpse update runs in every phase, also while falling.
void DieExec(EnemyWork* e) {
  if (e->phase == 1) {
    if (EnemyJumpFly(e, &e->jump_speed, 0) == kJumpLanded)
      EnemyPlayRequest(e, MotionRequest{0, 39, 5.0f});
    else
      EnemyRequestAtMotionEnd(e, 0.0f, MotionRequest{2, kRaptorMotJumpDown, 0.0f});
  } else if (e->phase == 2) {
    if (EnemyJumpFly(e, &e->jump_speed, 0) == kJumpLanded) EnemyPlayRequest(e, MotionRequest{0, 39, 5.0f});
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

// Indexed by action number, so jump, eat and shake must stay at 13, 14 and 15 to match
// VelociAction. Rows 3 and 4 are both the run, and row 7 is the death, which the bonus stage also
// knows as 7.
const EnemyActionRow kActions[kVelociActions] = {
    {IdleEnter, EnemyIdleExec},  {FidgetEnter, ToIdleAtEnd},  {WalkEnter, WalkExec},
    {RunEnter, RunExec},         {RunEnter, RunExec},         {RotateEnter, RotateExec},
    {PounceEnter, PounceExec},   {DieEnter, DieExec},         {DamageEnter, DamageExec},
    {nullptr, nullptr},          {nullptr, ToIdle},           {LookBackEnter, ToIdleAtEnd},
    {MotionLoopEnter, MotionLoopExec}, {JumpEnter, RaptorJumpExec}, {EatEnter, EatExec},
    {ShakeEnter, ShakeExec},
};

bool OnBridgeStage() {
  const StageParams* s = CurrentStageParams();
  return s != nullptr && s->stage_kind == kBridgeStageKind;
}

// The fall off the bridge: gravity, the call while still above the water,
// the splash once below it. The delay runs down whatever happens; the call
// comes only from a live one that has not called, while fewer than ten
// calls were made in this fall.
void BridgeFall(EnemyWork* e) {
  VelociWork* w = Veloci(e);
  if (e->spawn_type != kSpawnSpecial || !w->bridge_fall || EnemyInAction(e, kVelociJump) || !OnBridgeStage() ||
      !CheckGroundAttrUnder(&e->task, kBridgeGround))
    return;
  // Speed 0 marks the first update of the fall, as VelociStartBridgeFall leaves it so; the next
  // statement takes it below 0.
  if (e->jump_speed == 0.0f)
    printf("BridgeFall: Velociraptor %d falls with the bridge from (%.1f, %.1f, %.1f)\n", e->id,
           e->task.position.x, e->task.position.y, e->task.position.z);
  // The speed grows by 0.012 an update: -0.012, then -0.024. If each step is taken, ten updates
  // drop it by 0.66. Only the height is written, so the sideways movement stays with the action.
  e->jump_speed -= kFallGravity;
  e->next_position.y = e->task.position.y + e->jump_speed;
  const zvVec& p = e->next_position;
  if (p.y >= kSplashHeight) {
    if (w->call_delay > 0) w->call_delay -= 1;
    // A delay of 5 runs out in the fifth update and calls in that same one.
    if (w->call_delay <= 0 && !w->called && EnemyAction(e) != kActDie && g_fall_calls < kVelociMaxFallCalls) {
      const int32_t voice = SoundPlay3D(kFallCue, 1.0f, p.x, p.y, p.z, kFallCueRange);
      if (voice >= 0) SoundFadeVoice(static_cast<uint32_t>(voice), 0.0f, kFallFadeFrames, true);
      // Counted and marked even when no voice started, so it doesn't try again on the next update.
      g_fall_calls += 1;
      w->called = 1;
    }
  } else if (!w->splashed) {
    SpawnWsmkExplosion(p.x, p.y, p.z, 0);
    w->splashed = 1;
    printf("BridgeFall: Velociraptor %d splashes into the water\n", e->id);
    SoundPlay3D(kSplashCue, 1.0f, p.x, p.y, p.z, kSplashRange);
  }
}

void VelociUpdate(EnemyWork* e) {
  EnemyThinkUpdate(e);
  if (!e->task.active) return;
  VelociWork* w = Veloci(e);
  // Worked out anew each update. A jumping or falling one must not follow the ground, which would
  // work against the height BridgeFall writes.
  if (!EnemyInAction(e, kVelociJump) && !w->bridge_fall && w->ground_follow)
    e->collision |= kCollGroundFollow;
  else
    e->collision &= ~kCollGroundFollow;
  BridgeFall(e);
  EnemyFireMotionEvents(e, &kVelociKindRow);
}

EnemyKindDesc Descriptor() {
  // Only the kind's own end functions: the others do nothing for it.
  EnemyKindDesc d = {};
  d.eat_action = kVelociEat;
  d.sleep_action = kNoKindAction;
  d.jump_action = kVelociJump;
  d.eat_end = EatEnd;
  return d;
}

void Setup(EnemyWork* e) {
  KindGroundFollowByPlacement(e, &Veloci(e)->ground_follow);
  UpdateModelPose(&e->task.model);
}
}  // namespace

EnemyKindDesc VelociKindDesc() { return Descriptor(); }

void VelociResetSoundCount() { g_fall_calls = 0; }
int32_t VelociSoundCount() { return g_fall_calls; }
void VelociResetShakeFrame() { g_last_shake_frame = -1.0f; }

// Only arms the fall; BridgeFall moves it on later updates. The kind is checked because the work
// area is read as VelociWork, and another kind keeps its own data there. The marks are cleared, so
// a second call starts the fall afresh.
void VelociStartBridgeFall(EnemyWork* e, int32_t call_delay) {
  if (e == nullptr || e->kind != kEnemyVeloci) return;
  VelociWork* w = Veloci(e);
  w->bridge_fall = 1;
  w->call_delay = call_delay;
  w->called = 0;
  w->splashed = 0;
  e->jump_speed = 0.0f;
}

const DinoKind kVelociKindRow = {
    "Velociraptor",
    "VELOCI",
    "VELOCI_RARE",
    VelociUpdate,
    {kActions, kVelociActions},
    kMotionNames,
    kEvents,
    kMotionCount,
    kBones,
    8,
    (1u << kActIdle) | (1u << kActFidget) | (1u << kVelociEat),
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
