// The Pteranodon in the air: the flight step, the cruise-and-turn machine
// every flight runs on, fly, high-speed fly, flutter and the swoop attack.
#include <cmath>

#include "enemy/enemy_actions.h"
#include "enemy/enemy_ai_kind.h"
#include "enemy/enemy_ai_sense.h"
#include "enemy/enemy_frame.h"
#include "enemy/enemy_player_link.h"
#include "enemy/enemy_query.h"
#include "enemy/kind_ptera.h"
#include "framework/game_param.h"
#include "framework/walker_query.h"
#include "render/angle.h"

namespace {
constexpr float kAccel = 0.01f;  // share of the target speed a frame, every flight
constexpr float kHeadingGain = 0.03f, kPitchGain = 0.05f;
// With the heading gain of 0.03, the limit of 0.4 takes over from an error of about 13 degrees,
// and the flutter limit of 1.0 from about 33 degrees.
constexpr float kFlightTurnRate = 0.4f, kFlutterTurnRate = 1.0f;
constexpr float kReturnTurnGain = 0.025f;
constexpr float kPickHeight = 0.5f;       // above the player while it picks
constexpr float kPickTurnAtOnce = 3.0f;   // degrees of heading error it turns away at once
constexpr float kReturnTurnDone = 1.0f;   // degrees
constexpr int32_t kPeckHitFrame = 40;
enum MoveState : uint8_t { kCruise = 0, kTurnStart = 1, kTurning = 2, kTurnEnd = 3, kArriving = 4, kArrived = 5 };
enum FlyPhase : int32_t { kFlyGlide = 0, kFlyCruise = 1, kFlyEnd = 2 };
enum SwoopPhase : int32_t {
  kSwoopAim = 0,
  kSwoopCharge = 1,
  kSwoopClose = 2,
  kSwoopCloseEnd = 3,
  kSwoopPeck = 4,
  kSwoopReturn = 5,
  kSwoopReturnEnd = 6,
};
constexpr int32_t kAttackPick = 1;

// A flight's parameters: acceleration, turn threshold, the straight motion,
// the turn motions of each side (start, during, end; -1 none) and the most
// one turn motion turns.
struct FlightBlock {
  float accel, threshold;
  int32_t straight;
  // Cruise looks at right[kStart] and right[kEnd] to learn whether either side has a start or an
  // end motion, so left must carry its -1 entries in the same places.
  int32_t right[3], left[3];
  float most;
};
enum { kStart = 0, kDuring = 1, kEnd = 2 };
constexpr FlightBlock kFlyBlock = {kAccel, 10.0f, kPteraMotFlyA, {22, 23, 24}, {25, 26, 27}, 90.0f};
constexpr FlightBlock kHighSpeedBlock = {kAccel, 10.0f, kPteraMotHighSpeedA, {22, 23, 24}, {25, 26, 27}, 120.0f};
// The charge motion is both the straight and the turn motion. The -1 entries make Cruise pass
// directly from cruising to turning and back, without a start or an end motion.
constexpr FlightBlock kSwoopBlock = {kAccel, 20.0f, kPteraMotCharge, {-1, kPteraMotCharge, -1},
                                     {-1, kPteraMotCharge, -1}, 180.0f};
// PteraFlutterExec builds this each frame, because the motion depends on what PteraFlutterEnter
// picked for the damage level.
FlightBlock FlutterBlock(int32_t m) { return FlightBlock{kAccel, 10.0f, m, {-1, m, -1}, {-1, m, -1}, 180.0f}; }

float Clamp(float v, float limit) { return v > limit ? limit : (v < -limit ? -limit : v); }
float Dist3(const zvVec& a, const zvVec& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return sqrtf(dx * dx + dy * dy + dz * dz);
}

// Next position := position + facing x speed, inside the stage's half
// width and depth; true when the edge held it.
bool MoveAlongFacing(EnemyWork* e) {
  const CommonStageParam* s = GetCommonStageParam();
  const float hw = s->stage_map_width * 0.5f, hd = s->stage_map_height * 0.5f;
  float f[3];
  ObjGetAxisZ(&e->task, f);
  const float x = e->task.position.x + f[0] * e->speed, z = e->task.position.z + f[2] * e->speed;
  // Only next_position is written here; task.position stays, so an angle measured later in the
  // same frame is still taken from the old place. The height is not limited.
  e->next_position = zvVec{fminf(fmaxf(x, -hw), hw), e->task.position.y + f[1] * e->speed, fminf(fmaxf(z, -hd), hd)};
  // Clamping leaves a value inside the edge untouched, so an exact compare is enough. With a width
  // of 200, x = 100.4 is held at 100 and reports the edge, while x = 100 does not.
  return e->next_position.x != x || e->next_position.z != z;
}

// The straight move of a glide, stopped close to the player.
void Glide(EnemyWork* e) {
  // Callers run EnemySpeedChange just before this, so the zero is what this frame's move uses, and
  // the next speed change starts from it.
  if (e->player_distance < e->body_length) e->speed = 0.0f;
  MoveAlongFacing(e);
}

// Judged from next_position, so it has to run after the frame's move. A distance equal to
// arrive_distance counts here, while the tests on a PteraStep need a smaller one.
bool ArrivedAt(const EnemyWork* e) { return Dist3(e->next_position, e->move_target) <= e->arrive_distance; }

// Negative angles lie to the left; zero goes to the right.
const int32_t* Side(const FlightBlock& b, float angle) { return angle < 0.0f ? b.left : b.right; }

// The motion is set before the step is worked out, since the turn is spread over that motion's
// frames. With kFlyBlock an error of 150 degrees is cut to 90, and the rest is measured again
// later.
void StartTurn(EnemyWork* e, int32_t motion, float blend, float angle, const FlightBlock& b) {
  EnemySetMotion(e, motion, blend);
  e->turn_step = EnemyPerMotionFrame(e, Clamp(angle, b.most));
}

// One frame of the cruise-and-turn machine; its state is the move sub-state.
void Cruise(EnemyWork* e, const FlightBlock& b) {
  switch (e->move_substate) {
    case kCruise: {
      EnemySpeedChange(e, b.accel);
      const PteraStep r = PteraFlightStep(e);
      // Arrival is tested before the turn, so a target that is already reached never starts one.
      // The straight motion runs on and kArriving waits for its end.
      if (r.distance < e->arrive_distance) {
        e->move_substate = kArriving;
        return;
      }
      // A turn begins only when the straight motion has ended. Until then, and for errors up to
      // the threshold, the small steering of PteraFlightStep does the work.
      if (!EnemyMotionDone(e, 0.0f) || !(fabsf(r.angle) > b.threshold)) return;
      // Kept for the whole turn: the later states pick their side from this angle, so the turn
      // motions stay on one side even if the remaining error changes sign.
      e->target_angle = r.angle;
      const int32_t* side = Side(b, r.angle);
      if (b.right[kStart] < 0) {
        StartTurn(e, side[kDuring], 0.0f, r.angle, b);
        e->move_substate = kTurning;
      } else {
        StartTurn(e, side[kStart], 10.0f, r.angle, b);
        e->move_substate = kTurnStart;
      }
      return;
    }
    case kTurnStart: {
      // This state turns by the fixed step and glides along the facing, with no steering towards
      // the target and no change of pitch.
      ObjRotateLocalY(&e->task, e->turn_step);
      EnemySpeedChange(e, b.accel);
      Glide(e);
      if (!EnemyMotionDone(e, 0.0f)) return;
      // The error is measured afresh, as the start motion has already turned the body. If what is
      // left is within the threshold, the during motion is skipped.
      const float angle = EnemyTargetAngle(&e->task, e->move_target);
      const int32_t* side = Side(b, e->target_angle);
      if (fabsf(angle) <= b.threshold) {
        EnemySetMotion(e, side[kEnd], 0.0f);
        e->move_substate = kTurnEnd;
      } else {
        StartTurn(e, side[kDuring], 0.0f, angle, b);
        e->move_substate = kTurning;
      }
      return;
    }
    case kTurning: {
      // The turn step comes on top of the steering inside PteraFlightStep, so the heading can
      // change by more than the turn-rate limit here.
      ObjRotateLocalY(&e->task, e->turn_step);
      EnemySpeedChange(e, b.accel);
      const PteraStep r = PteraFlightStep(e);
      const int32_t* side = Side(b, e->target_angle);
      if (r.distance < e->arrive_distance) {
        // Where an end motion exists, it is started now and kArriving waits until it has played
        // out.
        if (b.right[kEnd] >= 0) EnemySetMotion(e, side[kEnd], 0.0f);
        e->move_substate = kArriving;
        return;
      }
      if (!EnemyMotionDone(e, 0.0f)) return;
      if (b.right[kEnd] < 0) {
        EnemySetMotion(e, b.straight, 0.0f);
        e->move_substate = ArrivedAt(e) ? kArriving : kCruise;
      } else {
        EnemySetMotion(e, side[kEnd], 0.0f);
        e->move_substate = kTurnEnd;
      }
      return;
    }
    case kTurnEnd:
      EnemySpeedChange(e, b.accel);
      Glide(e);
      if (!EnemyMotionDone(e, 0.0f)) return;
      EnemySetMotion(e, b.straight, 10.0f);
      // The glide of this state may have carried the body to the target, so arrival is checked
      // before cruising again.
      e->move_substate = ArrivedAt(e) ? kArriving : kCruise;
      return;
    case kArriving:
      EnemySpeedChange(e, b.accel);
      Glide(e);
      // kArrived does nothing more in this machine; the action that runs it has to notice the
      // state and move on.
      if (EnemyMotionDone(e, 0.0f)) e->move_substate = kArrived;
      return;
    default:
      return;
  }
}

// The end of a flight: aerial idle, or the FLY_END levelling when the
// script asked to keep flying.
void FinishFlight(EnemyWork* e, int32_t phase, float blend) {
  if (e->keep_flying == 0) {
    EnemyChangeAction(e, kPteraAerialIdle);
    return;
  }
  // The caller passes the phase because the levelling is phase 2 of the fly actions but phase 1 of
  // the flutter.
  EnemyPlayRequest(e, MotionRequest{phase, kPteraMotFlyEnd, blend});
  float f[3];
  ObjGetAxisZ(&e->task, f);
  // A nose 20 degrees up over a 40-frame motion gives 0.5 degrees a frame. A positive turn about
  // the side axis lowers the nose, which is why FlyEndExec adds this step while PteraFlightStep
  // negates its pitch.
  Ptera(e)->pitch_step = EnemyPerMotionFrame(e, VecElevationDeg(f));
}

// FLY_END: slowing down, the body levelled about its side axis.
void FlyEndExec(EnemyWork* e) {
  EnemySpeedChange(e, -kAccel);
  Glide(e);
  float x[3];
  ObjGetAxisX(&e->task, x);
  ObjRotateWorldAxis(&e->task, x, Ptera(e)->pitch_step);
  if (!EnemyMotionDone(e, 0.0f)) return;
  // Removes the pitch and roll that the stepwise levelling left over before the idle takes the
  // body.
  PteraLevelHeading(e);
  EnemyChangeAction(e, kPteraAerialIdle);
}

bool IsTurnStartOrEnd(int32_t m) {
  return m == kPteraMotTurnRStart || m == kPteraMotTurnREnd || m == kPteraMotTurnLStart || m == kPteraMotTurnLEnd;
}

void FlyEnterWith(EnemyWork* e, float target_speed, int32_t motion) {
  // Only the target is set, so the body accelerates from the speed it already had. The move
  // sub-state is set later, when the glide gives way to the cruise.
  e->target_speed = target_speed;
  e->turn_rate_limit = kFlightTurnRate;
  EnemyPlayRequest(e, MotionRequest{kFlyGlide, motion, 20.0f});
}

// The swoop's view of the game camera: its flat forward axis.
bool CameraForward(float out[3]) {
  zvVec eye, facing;
  float fov;
  if (!EnemyGameCameraView(&eye, &facing, &fov)) return false;
  // The vertical part counts in the length. With a camera looking 60 degrees down, the horizontal
  // part is 0.5, so PickPoint lies half a body length from the player.
  const float len = sqrtf(facing.x * facing.x + facing.y * facing.y + facing.z * facing.z);
  if (!(len > 0.0f)) return false;
  out[0] = facing.x / len, out[1] = facing.y / len, out[2] = facing.z / len;
  return true;
}
// The point in front of the player where the pick closes in.
zvVec PickPoint(const EnemyWork* e, const float forward[3]) {
  const zvVec p = GetWalkerPosition();
  return zvVec{p.x + forward[0] * e->body_length, p.y + kPickHeight, p.z + forward[2] * e->body_length};
}
// Degrees from the enemy's heading to the camera's backward heading.
float ToCameraBack(const EnemyWork* e, const float forward[3]) {
  // The result is the turn that makes the enemy face against the camera's view, ready to be
  // applied as a local heading turn.
  const float back[3] = {-forward[0], -forward[1], -forward[2]};
  return AngleDiffDeg(VecYawDeg(back), EnemyFacingYaw(e));
}

void Abort(EnemyWork* e) {
  // Besides broken-off swoops, the normal end of the return comes through here too.
  PteraLevelHeading(e);
  EnemyChangeAction(e, kPteraAerialIdle);
}

// A character target's position into the move target; false when the
// swoop was aborted (counter past its limit, target gone).
bool Track(EnemyWork* e) {
  // Without the follow flag the target stays the point already in move_target and no frames are
  // counted. After a false result the action has already changed, so callers must return at once.
  if (!(e->attack_kind & kAttackFollowPlayer)) return true;
  e->move_counter += 1;
  // A negative limit means no limit. With a limit of 60, the call that raises the counter to 61
  // aborts.
  if (e->move_counter_limit >= 0 && e->move_counter > e->move_counter_limit) {
    Abort(e);
    return false;
  }
  zvVec p;
  bool found;
  // A negative id stands for the player, tracked by the game camera's eye; other ids must belong
  // to a live enemy.
  if (e->attack_target_id < 0) {
    found = EnemyGameCameraEye(&p);
  } else {
    const EnemyWork* t = EnemyFindLiveById(e->attack_target_id);
    found = t != nullptr;
    if (found) p = t->task.position;
  }
  if (!found) {
    Abort(e);
    return false;
  }
  e->move_target = p;
  return true;
}

void ReturnSetUp(EnemyWork* e) {
  PteraWork* w = Ptera(e);
  e->target_angle = EnemyTargetAngle(&e->task, w->return_point);
  e->move_target = w->return_point;
  // A fixed fortieth of the angle: 120 degrees gives 3 a frame, so ReturnExec has used it up after
  // about 40 frames.
  e->turn_step = kReturnTurnGain * e->target_angle;
  // The speed jumps to its target, as ReturnExec never accelerates.
  e->target_speed = e->speed = e->run_speed;
  EnemyPlayRequest(e, MotionRequest{kSwoopReturn, kPteraMotChargeReturn, 10.0f});
}

bool PlayerInReach(const EnemyWork* e) {
  return CheckPosInViewCone3D(&e->task, GetWalkerPosition(), e->attack_angle, e->attack_range);
}

// The pick's approach to the point in front of the player over CHARGE_END.
void StartPick(EnemyWork* e, const float forward[3]) {
  PteraWork* w = Ptera(e);
  EnemyPlayRequest(e, MotionRequest{kSwoopClose, kPteraMotChargeEnd, 0.0f});
  const zvVec a = PickPoint(e, forward);
  // The offset is kept relative to the pick point, so that CloseInExec can shrink it to nothing
  // while the player and the camera move.
  w->pick_offset = zvVec{e->task.position.x - a.x, e->task.position.y - a.y, e->task.position.z - a.z};
  w->pick_offset_step = zvVec{EnemyPerMotionFrame(e, w->pick_offset.x), EnemyPerMotionFrame(e, w->pick_offset.y),
                              EnemyPerMotionFrame(e, w->pick_offset.z)};
  w->pick_heading_step = EnemyPerMotionFrame(e, ToCameraBack(e, forward));
}

void ChargeExec(EnemyWork* e) {
  if (e->stop_attack_move) {
    Abort(e);
    return;
  }
  if (!Track(e)) return;
  // Other variants hit by contact during the charge and turn back at once. The pick saves its hit
  // for the peck.
  if ((e->attack_kind & kAttackVariantMask) != kAttackPick && EnemyAttackHitPlayer(e)) {
    ReturnSetUp(e);
    return;
  }
  Cruise(e, kSwoopBlock);
  // The charge does not wait for kArrived, so the follow-up starts in the same frame the target is
  // reached.
  if (e->move_substate < kArriving) return;
  PteraLevelHeading(e);
  float forward[3];
  if ((e->attack_kind & kAttackVariantMask) == kAttackPick && CameraForward(forward) &&
      EnemyInCameraCone(e->task.position, -1.0f, -1.0f) && PlayerInReach(e))
    StartPick(e, forward);
  else
    ReturnSetUp(e);
}

void CloseInExec(EnemyWork* e) {
  PteraWork* w = Ptera(e);
  float forward[3];
  if (CameraForward(forward)) {
    const zvVec a = PickPoint(e, forward);
    // The frames left, at least one: the last frame would divide by zero.
    const float left = static_cast<float>(GetMotionLastFrame(&e->task.model) - 1) - e->task.model.frame;
    // Worked out again each frame from the frames left, so a camera that turns meanwhile is still
    // met at the end. An error of 30 degrees with 15 frames left gives 2 degrees.
    w->pick_heading_step = ToCameraBack(e, forward) / (left < 1.0f ? 1.0f : left);
    w->pick_offset.x -= w->pick_offset_step.x;
    w->pick_offset.y -= w->pick_offset_step.y;
    w->pick_offset.z -= w->pick_offset_step.z;
    ObjRotateLocalY(&e->task, w->pick_heading_step);
    // Placed from the present pick point plus the shrinking offset. Without a camera view, this
    // block is skipped and the motion just runs on.
    e->next_position = zvVec{a.x + w->pick_offset.x, a.y + w->pick_offset.y, a.z + w->pick_offset.z};
  }
  if (!EnemyMotionDone(e, 0.0f)) return;
  if (!Track(e)) return;
  EnemyPlayRequest(e, MotionRequest{kSwoopPeck, kPteraMotPeck, 10.0f});
}

void PeckExec(EnemyWork* e) {
  float forward[3];
  if (CameraForward(forward)) {
    const float d = ToCameraBack(e, forward);
    // Errors up to 3 degrees are left alone; a larger one is removed in a single frame.
    if (fabsf(d) > kPickTurnAtOnce) ObjRotateLocalY(&e->task, d);
    const zvVec p = GetWalkerPosition();
    e->next_position =
        zvVec{p.x + forward[0] * e->body_length, p.y + kPickHeight, p.z + forward[2] * e->body_length};
  }
  // The hit needs the motion frame to land exactly on 40. The return follows at the motion's end
  // whether it hit or not.
  if (e->task.model.frame == static_cast<float>(kPeckHitFrame)) EnemyAttackHitPlayer(e);
  if (EnemyMotionDone(e, 0.0f)) ReturnSetUp(e);
}

void ReturnExec(EnemyWork* e) {
  if (fabsf(e->target_angle) > kReturnTurnDone) {
    ObjRotateLocalY(&e->task, e->turn_step);
    e->target_angle -= e->turn_step;
  }
  const PteraStep r = PteraFlightStep(e);
  // The stage edge counts as arrival, since the body cannot get closer that way. The end phase
  // keeps flying the same step until the motion is over.
  if (e->phase == kSwoopReturn && (r.distance < e->arrive_distance || r.edge)) {
    e->phase = kSwoopReturnEnd;
    return;
  }
  // The end of the motion finishes the swoop in both phases, even if the return point was not
  // reached.
  if (EnemyMotionDone(e, 0.0f)) Abort(e);
}
}  // namespace

PteraStep PteraFlightStep(EnemyWork* e) {
  float f[3];
  ObjGetAxisZ(&e->task, f);
  const float v[3] = {e->move_target.x - e->task.position.x, e->move_target.y - e->task.position.y,
                      e->move_target.z - e->task.position.z};
  // An error of 10 degrees turns 0.3, while 20 degrees would give 0.6 and is cut to 0.4 in a fly
  // action.
  const float heading = Clamp(kHeadingGain * AngleDiffDeg(VecYawDeg(v), VecYawDeg(f)), e->turn_rate_limit);
  const float pitch = Clamp(kPitchGain * (VecElevationDeg(v) - VecElevationDeg(f)), Ptera(e)->pitch_rate_limit);
  ObjRotateLocalY(&e->task, heading);
  float x[3];
  // The side axis is read after the heading turn, so that the pitch is applied about the new axis.
  ObjGetAxisX(&e->task, x);
  ObjRotateWorldAxis(&e->task, x, -pitch);
  PteraStep r;
  r.edge = MoveAlongFacing(e);
  r.distance = Dist3(e->next_position, e->move_target);
  r.angle = EnemyTargetAngle(&e->task, e->move_target);
  return r;
}

void PteraFlyEnter(EnemyWork* e) { FlyEnterWith(e, e->walk_speed, kPteraMotFlyC); }
void PteraHighSpeedFlyEnter(EnemyWork* e) { FlyEnterWith(e, e->run_speed, kPteraMotHighSpeedB); }

void PteraFlyExec(EnemyWork* e) {
  const bool fast = EnemyAction(e) == kPteraHighSpeedFly;
  switch (e->phase) {
    case kFlyGlide: {
      EnemySpeedChange(e, kAccel);
      const PteraStep r = PteraFlightStep(e);
      if (!EnemyMotionDone(e, 0.0f)) return;
      if (r.distance < e->arrive_distance || r.edge) {
        FinishFlight(e, kFlyEnd, 5.0f);
        return;
      }
      EnemySetMotion(e, fast ? kPteraMotHighSpeedA : kPteraMotFlyA, 0.0f);
      e->move_substate = kCruise;
      e->phase = kFlyCruise;
      return;
    }
    case kFlyCruise: {
      Cruise(e, fast ? kHighSpeedBlock : kFlyBlock);
      // While a turn start or end motion plays, the flight waits for kArrived so that the motion
      // is not cut off; other motions may be left at kArriving.
      const uint8_t done = IsTurnStartOrEnd(e->motion_no) ? kArrived : kArriving;
      if (e->move_substate >= done) FinishFlight(e, kFlyEnd, 10.0f);
      return;
    }
    case kFlyEnd:
      FlyEndExec(e);
      return;
    default:
      return;
  }
}

void PteraFlutterEnter(EnemyWork* e) {
  static const MotionRequest kLevel0[3] = {{0, 5, 10.0f}, {0, 5, 10.0f}, {0, 5, 10.0f}};
  static const MotionRequest kLevel1[3] = {{0, 10, 10.0f}, {0, 11, 10.0f}, {0, 10, 10.0f}};
  static const MotionRequest kLevel2[3] = {{0, 12, 10.0f}, {0, 13, 10.0f}, {0, 12, 10.0f}};
  static const MotionRequest kLevel3[3] = {{0, 14, 10.0f}, {0, 15, 10.0f}, {0, 14, 10.0f}};
  static const MotionRequest* const kByLevel[4] = {kLevel0, kLevel1, kLevel2, kLevel3};
  const MotionRequest* r = EnemyDamageLevelRequestPtr(e, kByLevel);
  // Without a request no motion is started and flutter_motion keeps its earlier value.
  if (r != nullptr) {
    EnemyPlayRequest(e, *r);
    Ptera(e)->flutter_motion = r->motion;
  }
  // Cruise runs from the first frame of this action, so its state must be reset here and not after
  // a glide.
  e->move_substate = kCruise;
  e->target_speed = e->walk_speed;
  e->turn_rate_limit = kFlutterTurnRate;
}

void PteraFlutterExec(EnemyWork* e) {
  if (e->phase != 0) {
    FlyEndExec(e);
    return;
  }
  Cruise(e, FlutterBlock(Ptera(e)->flutter_motion));
  if (e->move_substate >= kArriving) FinishFlight(e, 1, 10.0f);
}

void PteraSwoopEnter(EnemyWork* e) {
  // A failed track has already changed the action; going on would start the charge over it.
  if (!Track(e)) return;
  const float angle = EnemyTargetAngle(&e->task, e->move_target);
  // Where the swoop begins is where ReturnSetUp sends the body back to.
  Ptera(e)->return_point = e->task.position;
  // Hits do not interrupt the attack; the update opens the gate again once
  // the action is over.
  e->damage_gate = -1;
  e->stop_attack_move = 0;
  e->target_speed = e->full_run_speed;
  EnemyPlayRequest(e, MotionRequest{kSwoopAim, kPteraMotChargeBefore, 10.0f});
  // The whole angle is spread over the CHARGE_BEFORE motion just started, with no limit on the
  // step.
  e->turn_step = EnemyPerMotionFrame(e, angle);
}

void PteraSwoopExec(EnemyWork* e) {
  switch (e->phase) {
    case kSwoopAim:
      ObjRotateLocalY(&e->task, e->turn_step);
      if (!EnemyMotionDone(e, 0.0f)) return;
      EnemyPlayRequest(e, MotionRequest{kSwoopCharge, kPteraMotCharge, 0.0f});
      e->move_substate = kCruise;
      // The charge starts at full speed at once, without the usual acceleration.
      e->speed = e->target_speed;
      return;
    case kSwoopCharge:
      ChargeExec(e);
      return;
    case kSwoopClose:
    case kSwoopCloseEnd:
      CloseInExec(e);
      return;
    case kSwoopPeck:
      PeckExec(e);
      return;
    case kSwoopReturn:
    case kSwoopReturnEnd:
      ReturnExec(e);
      return;
    default:
      return;
  }
}
