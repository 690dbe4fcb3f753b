/*
 * Runs the game camera as a task: every update moves the eye toward the walker, chooses a mode,
 * lets that mode turn the object toward look_at, and last derives the camera record from the
 * object's position and matrix. SetCameraMode runs a mode's enter function, which usually sets
 * look_at, and ChooseMode calls it again each frame to keep that point fresh. Shake belongs to one
 * camera, while the wobble is shared by all that go through UpdateCameraView. The follow and
 * turntable cameras use no modes and build their view with PlainView.
 */
#include "render/camera_object.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cabinet/meters.h"
#include "enemy/enemy_query.h"
#include "framework/bitset.h"
#include "framework/fade.h"
#include "framework/game_work.h"
#include "framework/stage_table.h"
#include "render/angle.h"
#include "framework/player_walker.h"
#include "render/camera_links.h"
#include "render/draw2d.h"
#include "render/render_init.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_quat.h"

namespace {

constexpr float kAspect = 1.3333334f;
constexpr float kNear = 0.01f, kFar = 10000.0f;
constexpr float kDegToAngle = 182.04443f;
constexpr float kShakeScale = 0.06f;
constexpr float kShakeSmoothing = 0.2f;
constexpr float kHeightEasing = 0.1f;
constexpr zvAngle kFollowFov = 10922;  // 60 degrees
constexpr zvAngle kTurntableFov = 14563;  // 80 degrees
constexpr uint32_t kTurntableEndFrame = 200;
constexpr int kTurntableFadeFrames = 60;
constexpr int kWobbleFrames = 120;
constexpr float kWobbleEasing = 0.01f;
constexpr int32_t kStageKindRing = 2;
// DebugSwitches bits the cameras read.
constexpr uint32_t kDebugCameraFollowOnly = 10;
constexpr uint32_t kDebugCameraUpGoal = 15;

// The running stage's game camera; moves into the game-play block with the
// game set-up.
CameraObject* g_game_camera;

// Shared by every camera: the slow sway of the ring-view stages.
struct CameraWobble {
  int counter;
  zvVec goal;
  zvVec wobble;
};
// The first 120 steps head for this starting goal; ResetCameraWobble restores the same values.
CameraWobble g_wobble = {0, {0.1f, 0.1f, 0.1f}, {0, 0, 0}};

PlayerWalker* Walker() { return CameraWalker(); }

void Axis(const CameraObject* c, zvVec* out) {
  float z[3];
  ObjGetAxisZ(&c->task, z);
  *out = {z[0], z[1], z[2]};
}

void SetEye(CameraObject* c, const zvVec& eye) {
  c->record.data.eye[0] = eye.x, c->record.data.eye[1] = eye.y, c->record.data.eye[2] = eye.z;
}
void SetTarget(zvCameraData* d, const zvVec& t) {
  d->look.target[0] = t.x, d->look.target[1] = t.y, d->look.target[2] = t.z;
}


// Eye at the position, target one unit along Z (plus extra y), up = Y axis.
void PlainView(CameraObject* c, float extra_y) {
  zvVec z;
  Axis(c, &z);
  SetEye(c, c->task.position);
  // extra_y moves the target alone, so it tilts the view while up stays the object's own Y axis.
  zvVec t = {c->task.position.x + z.x, c->task.position.y + z.y + extra_y, c->task.position.z + z.z};
  SetTarget(&c->record.data, t);
  float y[3];
  ObjGetAxisY(&c->task, y);
  memcpy(c->record.data.look.up, y, sizeof y);
}

// The offset is added along the world axes and is not turned with the walker's heading.
void WalkerCameraPosition(zvVec* out) {
  const PlayerWalker* w = Walker();
  *out = {w->task.position.x + w->camera_offset[0], w->task.position.y + w->camera_offset[1],
          w->task.position.z + w->camera_offset[2]};
}

// Rate rule of both axes.
float NextRate(float rate, float d, float a, float m, float s) {
  // d is the angle still to turn, a the width of the easing zone, m the top rate and s the gain
  // per frame. With a = 10, m = 4 and s = 0.1, a distant target raises the rate from 0 by 0.1 a
  // frame up to 4.
  if (d == 0.0f) return 0.0f;
  // Inside the zone the old rate no longer counts: a tenth of the remainder is turned each frame,
  // 1 degree at d = 10, so the turn settles without overshooting.
  if (fabsf(d) <= a) return 0.1f * d;
  if (d > a) return fminf(rate + s, m);
  return fmaxf(rate - s, -m);
}

void ClearRatesUnless(CameraObject* c, uint8_t mode) {
  // SetCameraMode stores previous_mode before it calls the enter function. Entering the same mode
  // again each frame therefore keeps the speed built up; clearing it every time would hold the
  // turn at its first step.
  if (c->previous_mode != mode) c->yaw_rate = c->pitch_rate = 0.0f;
}

// Enter functions of the modes.
void EnterFollow(CameraObject* c) {
  ClearRatesUnless(c, kCameraModeFollow);
  const PlayerWalker* w = Walker();
  // The point is at the camera's own height, so following also levels the view.
  c->look_at = {c->task.position.x + w->direction.x, c->task.position.y, c->task.position.z + w->direction.z};
}
void EnterAhead(CameraObject* c) {
  c->yaw_rate = 0.0f;
  zvVec z;
  Axis(c, &z);
  // Lies on the camera's present heading, so there is no yaw to make up and just the pitch levels
  // out.
  c->look_at = {c->task.position.x + z.x, c->task.position.y, c->task.position.z + z.z};
}
void EnterViewDrag(CameraObject* c) {
  ClearRatesUnless(c, kCameraModeViewDrag);
  PlayerWalker* w = Walker();
  // Writes to the walker as well: its look target is brought to camera height, so the drag turns
  // the view sideways rather than up or down.
  w->look_target.y = w->task.position.y + w->camera_offset[1];
  c->look_at = w->look_target;
}
void EnterRingView(CameraObject* c) {
  ClearRatesUnless(c, kCameraModeRingView);
  const PlayerWalker* w = Walker();
  // look_target is an offset from the camera here, whereas the view drag takes it as a point in
  // the world.
  zvVecAdd(&c->look_at, &c->task.position, &w->look_target);
}
void EnterShootPoint(CameraObject* c) {
  ClearRatesUnless(c, kCameraModeShootPoint);
  const ShootPoint* p = ShootPointFind(Walker()->shoot_point_id);
  // Values: the stand point, the look point, the radius.
  if (p != nullptr) c->look_at = {p->value[3], p->value[4], p->value[5]};
}
void EnterBridge(CameraObject* c) {
  c->yaw_rate = c->pitch_rate = 0.0f;
  const StageWalkParams* walk = CurrentStageWalkParams();
  if (walk == nullptr) return;
  c->task.position = {walk->bridge_camera_pos[0], walk->bridge_camera_pos[1], walk->bridge_camera_pos[2]};
  c->look_at = {walk->bridge_lookat_pos[0], walk->bridge_lookat_pos[1], walk->bridge_lookat_pos[2]};
  zvVec w, z;
  zvVecSub(&w, &c->look_at, &c->task.position);
  Axis(c, &z);
  const float wv[3] = {w.x, w.y, w.z}, zv[3] = {z.x, z.y, z.z};
  // The whole turn is made at once, since this mode has no frame function to finish it. Pitch goes
  // first, about the object's own X axis.
  ObjRotateLocalX(&c->task, AngleDiffDeg(VecElevationDeg(wv), VecElevationDeg(zv)));
  // The axis is read again because the pitch has just moved it.
  Axis(c, &z);
  const float zv2[3] = {z.x, z.y, z.z};
  ObjRotateWorldY(&c->task, AngleDiffDeg(VecYawDeg(wv), VecYawDeg(zv2)));
}

// From rest this reaches its top rate of 4 degrees a frame in 40 frames; TurnFast reaches 6 in 20.
void TurnSlow(CameraObject* c) { TurnTowardLookAt(c, 10.0f, 4.0f, 0.1f); }
void TurnFast(CameraObject* c) { TurnTowardLookAt(c, 10.0f, 6.0f, 0.3f); }

struct GameCameraModeRow {
  void (*enter)(CameraObject*);
  void (*frame)(CameraObject*);
};
// Indexed by the mode's value, so the order of rows matters. Lock-on has no enter function because
// LockOn sets look_at before it changes the mode.
const GameCameraModeRow kGameCameraModeTable[kCameraModeCount] = {
    {nullptr, nullptr},                // 0 at creation
    {EnterFollow, TurnSlow},           // 1 follow
    {nullptr, TurnSlow},               // 2 lock-on
    {EnterAhead, TurnSlow},            // 3 straight ahead
    {EnterViewDrag, TurnFast},         // 4 view drag
    {EnterRingView, TurnFast},         // 5 ring view
    {EnterShootPoint, TurnSlow},       // 6 shoot point
    {EnterBridge, nullptr},            // 7 bridge: the view stays
};

uint8_t Mode(const CameraObject* c) { return c->task.group_byte2; }

void RandomDirection(zvVec* out) {
  zvVec d = {static_cast<float>(rand() % 1000 - 500), static_cast<float>(rand() % 1000 - 500),
             static_cast<float>(rand() % 1000 - 500)};
  zvVecNormalize(out, &d);
}

void StepWobble() {
  const StageParams* p = CurrentStageParams();
  if (p == nullptr || p->stage_kind != kStageKindRing) {
    // Counter and goal are kept, so the sway resumes toward the old goal when a ring stage
    // returns.
    g_wobble.wobble = {0, 0, 0};
    return;
  }
  if (++g_wobble.counter > kWobbleFrames) {
    g_wobble.counter = 0;
    // rand() % 200 - 100 gives -100..99, so each component lies between -0.1 and 0.099.
    g_wobble.goal = {0.01f * static_cast<float>(rand() % 200 - 100) * 0.1f,
                     0.01f * static_cast<float>(rand() % 200 - 100) * 0.1f,
                     0.01f * static_cast<float>(rand() % 200 - 100) * 0.1f};
  }
  zvVec d;
  zvVecSub(&d, &g_wobble.goal, &g_wobble.wobble);
  // One percent of the gap closes per step, about 70 percent before the next goal is drawn, so the
  // sway has no sudden jumps.
  zvVecAddScaled(&g_wobble.wobble, &g_wobble.wobble, &d, kWobbleEasing);
}

// Lock-on upkeep of step 6.
void KeepLockOn(CameraObject* c) {
  const PlayerWalker* w = Walker();
  if (w->touch_mode == kTouchViewDrag) {
    c->lock_on_id = -1;
    EnemyClearOtherLookAt(-1);
    return;
  }
  const uint32_t n = CameraEnemyWalkCount();
  for (uint32_t i = 0; i < n; ++i) {
    EnemyWork* e = CameraEnemyAt(i);
    if (!CameraEnemyLive(e)) continue;
    // Without either mark an enemy can no longer hold the lock.
    if (e->look_at == 0 && e->touch_lock == 0) {
      if (c->lock_on_id == e->id) c->lock_on_id = -1;
    } else if (!CheckPosInViewCone(&c->task, e->task.position, 360.0f, w->view[kWalkerLookatRange])) {
      e->look_at = 0;
      e->touch_lock = 0;
      // Clearing the id lets the search below choose another marked enemy in the same call.
      c->lock_on_id = -1;
    }
  }
  if (EnemyFindLiveById(c->lock_on_id) == nullptr) {
    if (EnemyWork* e = EnemyFindNearestLookAt(&c->record)) c->lock_on_id = e->id;
  }
}

void LockOn(CameraObject* c, EnemyWork* target) {
  // Tested before SetCameraMode changes the mode: the rates restart on arrival from another mode
  // and carry on while the lock lasts.
  if (Mode(c) != kCameraModeLockOn) c->yaw_rate = c->pitch_rate = 0.0f;
  c->previous_look_at = c->look_at;
  EnemyGetLockPos(&target->task, &c->look_at);
  SetCameraMode(c, kCameraModeLockOn);
}

// Steps 1 to 9; returns with the mode chosen.
void ChooseMode(CameraObject* c) {
  EnemyWork* look = EnemyGetLookAt();
  // A negative limit means no limit to TurnTowardLookAt. Limits set elsewhere last only while the
  // looked-at enemy is of this kind and attacking.
  if (look == nullptr || look->kind != kEnemyVeloci || look->task.group_byte2 != kActAttack)
    c->elevation_limit = c->yaw_limit = -1.0f;
  const PlayerWalker* w = Walker();
  // A halt freezes position and mode, but the caller still runs the mode's turn and rebuilds the
  // view.
  if (w->task.group_byte1) return;  // halted
  if (Mode(c) != kCameraModeBridge) {
    const float old_y = c->task.position.y;
    WalkerCameraPosition(&c->task.position);
    // x and z follow the walker at once, and height closes a tenth of the gap per frame: from 1.0
    // toward 2.0 it goes to 1.1. This smooths steps in the ground.
    c->task.position.y = old_y + kHeightEasing * (c->task.position.y - old_y);
  }
  if (BitSetTest(DebugSwitches, kDebugCameraFollowOnly)) {
    SetCameraMode(c, kCameraModeFollow);
    return;
  }
  // Stands ahead of the bridge test, so a dying main target takes the camera out of the bridge
  // view too.
  if (EnemyWork* dying = EnemyFindDyingMainTarget()) {
    LockOn(c, dying);
    return;
  }
  // Also runs in bridge mode, so the lock is up to date when that mode ends.
  KeepLockOn(c);
  if (Mode(c) == kCameraModeBridge) return;
  if (w->touch_mode == kTouchViewDrag) {
    SetCameraMode(c, kCameraModeViewDrag);
    // Keeps the view where the drag left it: with no lock or shoot point, the free-look branch
    // below is taken instead of a return to follow.
    c->free_look = 1;
    return;
  }
  if (w->touch_mode == kTouchRing) {
    SetCameraMode(c, kCameraModeRingView);
    return;
  }
  if (EnemyWork* t = EnemyFindLiveById(c->lock_on_id)) {
    LockOn(c, t);
    return;
  }
  if (w->face_shoot_point) {
    SetCameraMode(c, kCameraModeShootPoint);
  } else if (c->free_look) {
    zvVec z;
    Axis(c, &z);
    // The mode stays as it was, so its own frame function does the turning, toward a level point
    // straight ahead.
    c->look_at = {c->task.position.x + z.x, c->task.position.y, c->task.position.z + z.z};
    c->yaw_rate = 0.0f;
  } else {
    SetCameraMode(c, kCameraModeFollow);
  }
}

}  // namespace

void SetCameraRecordDefaults(CameraObject* c, zvAngle fov) {
  // Eye, target and up are not filled in here; UpdateCameraView or PlainView must follow before
  // the record is used.
  c->record.type = kZvCameraUpVector;
  c->record.data.fov = fov;
  c->record.data.aspect = kAspect;
  c->record.data.near = kNear;
  c->record.data.far = kFar;
}

// The stage's angle is divided by the aspect ratio before conversion: 80 degrees becomes 60, or
// 10922 units.
zvAngle CameraFovOf(float view_angle) { return static_cast<zvAngle>(view_angle / kAspect * kDegToAngle); }

void ResetCameraWobble() { g_wobble = {0, {0.1f, 0.1f, 0.1f}, {0, 0, 0}}; }

CameraObject* GetGameCamera() {
  // A cleared group leaves the pointer behind: only a live kind-2 slot counts.
  CameraObject* c = g_game_camera;
  return c != nullptr && c->task.active && c->task.kind == kCameraGame ? c : nullptr;
}
void SetGameCamera(CameraObject* camera) { g_game_camera = camera; }

CameraObject* CreateGameCamera() {
  // The old camera goes first, which frees its slot in the group for the new one.
  if (CameraObject* old = GetGameCamera()) DeleteTask(&old->task);
  TaskObject* o = CreateTask(kGroupCameras, kCameraGame);
  if (o == nullptr) {
    printf("CreateGameCamera: camera group full\n");
    return nullptr;
  }
  GameCameraCreate(o);
  g_game_camera = AsCamera(o);
  return g_game_camera;
}

void GameCameraCreate(TaskObject* o) {
  CameraObject* c = AsCamera(o);
  const PlayerWalker* w = Walker();
  SetCameraRecordDefaults(c, CameraFovOf(w->view[kWalkerViewAngle]));
  c->scene_up = {0.0f, 1.0f, 0.0f};
  o->visible = 0;
  o->draw_layer = 7;
  c->lock_on_id = -1;
  c->elevation_limit = c->yaw_limit = -1.0f;
  c->view_angle = w->view[kWalkerViewAngle];
  WalkerCameraPosition(&o->position);
  ObjRotateLocalY(o, w->view[kWalkerFirstAngle]);
  c->free_look = 1;
  // Gives the record a valid view before the first update runs.
  UpdateCameraView(c);
  SetTaskUpdate(o, UpdateGameCamera);
}

void UpdateGameCamera(TaskObject* o) {
  CameraObject* c = AsCamera(o);
  ChooseMode(c);
  const uint8_t mode = Mode(c);
  // The mode at creation and the bridge have no frame function, so the view simply holds.
  if (mode < kCameraModeCount && kGameCameraModeTable[mode].frame) kGameCameraModeTable[mode].frame(c);
  UpdateCameraView(c);
}

void StepCameraShake(CameraObject* c) {
  if (c->shake_frames_left != 0) {
    c->shake_frames_left -= 1;
    const int total = c->shake_total;
    // A new direction is drawn every third frame: with a total of 9, when 6, 3 and 0 frames are
    // left.
    const int k = total != 0 ? (total - c->shake_frames_left) % 3 : 0;
    if (k == 0) {
      zvVec d;
      RandomDirection(&d);
      // Fades in step with the frames left: strength 1 with 6 of 9 left gives 0.06 * 6 / 9 = 0.04.
      const float scale =
          total != 0 ? kShakeScale * c->shake_strength * static_cast<float>(c->shake_frames_left) / total : 0.0f;
      zvVecScale(&c->shake_offset, &d, scale);
    }
  } else {
    c->shake_offset = {0, 0, 0};
    c->shake_strength = 0.0f;
  }
  zvVec d;
  zvVecSub(&d, &c->shake_offset, &c->smoothed_shake);
  // A fifth of the gap closes per step, which softens the jumps between directions and lets the
  // shake die away after its last frame.
  zvVecAddScaled(&c->smoothed_shake, &c->smoothed_shake, &d, kShakeSmoothing);
}

void CameraUpVector(CameraObject* c, float up[3]) {
  if (!BitSetTest(DebugSwitches, kDebugCameraUpGoal)) {
    up[0] = 0.0f, up[1] = 1.0f, up[2] = 0.0f;
    return;
  }
  zvVec& u = c->up_goal;
  // Adds a tenth of the vector itself and a tenth of straight up, so up_goal rights itself over
  // the frames: (1, 0, 0) becomes about (0.996, 0.091, 0).
  zvVec v = {u.x + 0.1f * u.x, u.y + 0.1f * (u.y + 1.0f), u.z + 0.1f * u.z};
  zvVecNormalize(&u, &v);
  up[0] = u.x, up[1] = u.y, up[2] = u.z;
}

void UpdateCameraView(CameraObject* c) {
  StepCameraShake(c);
  SetEye(c, c->task.position);
  zvVec z, look;
  Axis(c, &z);
  zvVecNormalize(&z, &z);
  zvVecAdd(&look, &c->task.position, &z);
  StepWobble();
  zvVec target = look;
  // Shake and wobble move the target and not the eye, so the view swings while the camera stays in
  // place.
  zvVecAdd(&target, &target, &c->smoothed_shake);
  zvVecAdd(&target, &target, &g_wobble.wobble);
  SetTarget(&c->record.data, target);
  CameraUpVector(c, c->record.data.look.up);
  c->view_copy = c->record.data;
  // The copy is made first and then gets the steady target, so readers of GetGameCameraData see
  // neither shake nor wobble.
  SetTarget(&c->view_copy, look);
}

void SetCameraMode(CameraObject* c, uint8_t mode) {
  if (mode >= kCameraModeCount) return;
  // Must come before the enter call, whose function compares previous_mode with its own mode.
  c->previous_mode = Mode(c);
  c->task.group_byte2 = mode;
  if (kGameCameraModeTable[mode].enter) kGameCameraModeTable[mode].enter(c);
}

void SetGameCameraBridgeMode() {
  if (CameraObject* c = GetGameCamera()) SetCameraMode(c, kCameraModeBridge);
}

void SetCameraFreeLook(uint8_t flag) {
  if (CameraObject* c = GetGameCamera()) c->free_look = flag;
}

void ResetGameCamera() {
  CameraObject* c = GetGameCamera();
  if (c == nullptr) return;
  // The turn below is added to the present orientation, so without this reset the first angle
  // would pile onto the old heading. Mode, rates and lock are left alone.
  c->task.orientation = zvQuat{0, 0, 0, 1};
  zvMatIdentity(&c->task.orientation_matrix);
  WalkerCameraPosition(&c->task.position);
  ObjRotateLocalY(&c->task, Walker()->view[kWalkerFirstAngle]);
  c->free_look = 1;
  UpdateCameraView(c);
}

void CameraLockOnTarget(EnemyWork* enemy) {
  CameraObject* c = GetGameCamera();
  if (c == nullptr) return;
  const uint8_t m = Mode(c);
  // A lock is taken only from the creation, follow and straight-ahead modes, and not for an enemy
  // already marked. The mode itself changes at the next ChooseMode.
  if (enemy != nullptr && (m == 0 || m == 1 || m == 3) && enemy->touch_lock == 0) {
    c->lock_on_id = enemy->id;
    enemy->touch_lock = 1;
  }
  // Free look ends even when no lock was taken.
  c->free_look = 0;
}

void TurnTowardLookAt(CameraObject* c, float a, float m, float s) {
  zvVec wv, zv;
  zvVecSub(&wv, &c->look_at, &c->task.position);
  Axis(c, &zv);
  const float w[3] = {wv.x, wv.y, wv.z}, z[3] = {zv.x, zv.y, zv.z};
  float e = VecElevationDeg(w);
  // Limits the elevation aimed at, measured from the horizon.
  if (c->elevation_limit >= 0.0f) e = fmaxf(-c->elevation_limit, fminf(e, c->elevation_limit));
  c->pitch_rate = NextRate(c->pitch_rate, AngleDiffDeg(e, VecElevationDeg(z)), a, m, s);
  ObjRotateLocalX(&c->task, c->pitch_rate);
  float d = AngleDiffDeg(VecYawDeg(w), VecYawDeg(z));
  // Limits the remaining turn and not the heading, which slows the camera: with a = 10, a limit of
  // 5 holds the rate to 0.5.
  if (c->yaw_limit >= 0.0f) d = fmaxf(-c->yaw_limit, fminf(d, c->yaw_limit));
  c->yaw_rate = NextRate(c->yaw_rate, d, a, m, s);
  // Yaw is about the world's Y axis and pitch about the object's X, which together bring in no
  // roll.
  ObjRotateWorldY(&c->task, c->yaw_rate);
}

void StartCameraShake(CameraObject* c, float s, int n) {
  // Written as a negated comparison so that NaN is turned away along with negative strengths.
  if (c == nullptr || !(s >= 0.0f)) return;
  zvVec d;
  RandomDirection(&d);
  if (c->shake_total != 0) {
    // A running shake gives way only to one stronger than what is left of it: strength 2 with 10
    // of 20 frames left counts as 1.
    const float remaining = static_cast<float>(c->shake_frames_left) / c->shake_total * c->shake_strength;
    if (!(s > remaining)) return;
  }
  c->shake_strength = s;
  // n must fit in 16 signed bits, since both counters are narrowed from it and the fade divides
  // one by the other.
  c->shake_frames_left = static_cast<uint16_t>(n);
  c->shake_total = static_cast<int16_t>(n);
  zvVecScale(&c->shake_offset, &d, kShakeScale * s);
}

void StopCameraShake(CameraObject* c) {
  c->shake_strength = 0.0f;
  c->shake_frames_left = 0;
  // A zero total makes the next StartCameraShake skip its comparison. smoothed_shake is not
  // cleared, so the view eases back instead of snapping.
  c->shake_total = 0;
  c->shake_offset = {0, 0, 0};
}

void SetCameraLookDir(CameraObject* c, const float d[3]) {
  const zvVec v = {d[0], d[1], d[2]};
  // Sets the vector that CameraUpVector rights again, and leaves look_at untouched.
  zvVecNormalize(&c->up_goal, &v);
}
void SetCameraLookAt(CameraObject* c, const float p[3]) { c->look_at = {p[0], p[1], p[2]}; }
void SaveCameraLookAt(CameraObject* c, const float p[3]) { c->previous_look_at = {p[0], p[1], p[2]}; }
void SetCameraUp(CameraObject* c, const float u[3]) { c->scene_up = {u[0], u[1], u[2]}; }

void GetGameCameraData(zvCameraData* out) {
  if (const CameraObject* c = GetGameCamera()) *out = c->view_copy;
  else memset(out, 0, sizeof *out);
}

void FollowCameraCreate(TaskObject* o) {
  CameraObject* c = AsCamera(o);
  ObjRotateLocalY(o, 180.0f);
  SetCameraRecordDefaults(c, kFollowFov);
  // Replaces kFollowFov at once and is read again on each update, so a changed value shows while
  // running.
  c->record.data.fov = GetDebugFov();
  PlainView(c, GetDebugEyeOffset());
  o->draw_layer = 7;
  o->visible = 1;
  SetTaskUpdate(o, UpdateFollowCamera);
  SetTaskDraw(o, DrawDebugCameraMarker);
}

void UpdateFollowCamera(TaskObject* o) {
  CameraObject* c = AsCamera(o);
  if (o->link != nullptr) {
    o->position = {o->link->position.x, o->link->position.y + 1.5f, o->link->position.z};
    // Position follows the link at once while the heading closes a tenth of the gap. The blend
    // does not keep unit length, hence the normalising, and PlainView needs the rebuilt matrix.
    zvQuatLerp(&o->orientation, &o->orientation, &o->link->orientation, 0.1f);
    zvQuatNormalize(&o->orientation, &o->orientation);
    zvMatFromQuat(&o->orientation_matrix, &o->orientation);
  }
  PlainView(c, GetDebugEyeOffset());
  c->record.data.fov = GetDebugFov();
}

void DrawDebugCameraMarker(TaskObject* o) {
  Begin2D();
  // Drawn over whatever is there, without leaving a trace in the depth buffer.
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_FALSE);
  SetViewport(kViewMonitor1);
  // Maps 256 world units to the full screen with the origin in the middle: x = 128 falls on 640.
  FillRectCentered(320.0f + 640.0f * o->position.x / 256.0f, 240.0f + 480.0f * o->position.z / 256.0f, 24.0f, 24.0f,
                   1.0f, 0xFF0000FFu);
  SetCameraProjection();
}

void TurntableCameraCreate(TaskObject* o) {
  CameraObject* c = AsCamera(o);
  SetCameraRecordDefaults(c, kTurntableFov);
  // Set before PlainView, which takes the eye from the position.
  o->position.y = 1.8f;
  PlainView(c, 0.0f);
  SetTaskUpdate(o, UpdateTurntableCamera);
}

void UpdateTurntableCamera(TaskObject* o) {
  CameraObject* c = AsCamera(o);
  ObjRotateLocalY(o, 1.0f);
  PlainView(c, 0.0f);
  if (gGameWork.play.head.frames == kTurntableEndFrame) {
    FadeInScreen0(kTurntableFadeFrames);
    CameraObject* game = GetGameCamera();
    // The game camera, or none, takes over before the task is deleted, so the current camera does
    // not point at a deleted task's record.
    SetCamera(game != nullptr ? &game->record : nullptr);
    DeleteTask(o);
  }
}
