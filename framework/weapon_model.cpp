/*
 * Puts reload, weapon-change and arm models in front of the game camera and runs them until their
 * motions end. While a player's weapon_latch is set, WeaponModelFrameStep creates the change-out
 * model, waits for it to finish, then does the same with change-in. The models are tasks whose
 * updates place them at the camera, step the motion and delete the task at its end. g_table links
 * the two sides: creation stores a player's latest model, that model's update clears the entry,
 * and WeaponModelOf checks it for the sequence and the reload query.
 */
#include "framework/weapon_model.h"

#include <cstring>

#include "framework/player_record.h"
#include "framework/player_services.h"
#include "framework/player_walker.h"
#include "render/model_draw.h"
#include "render/camera_object.h"
#include "render/model_instance.h"
#include "render/scene_render.h"
#include "renderlib/scene/zv_math.h"
#include "sound/sound_voices.h"

const char* const kWeaponModelNames[4] = {"MDL_SHOT_GUN", "MDL_RIFLE", "MDL_BOW", "MDL_LAUNCHER"};
const char* const kReloadMotionNames[6] = {"MOT_SHOTGUN_RELOAD_L", "MOT_RIFLE_RELOAD_L", "MOT_BOW_RELOAD_L",
                                           "MOT_SHOTGUN_RELOAD_R", "MOT_RIFLE_RELOAD_R", "MOT_BOW_RELOAD_R"};
// Indexed by weapon, plus 4 for a change-out, plus 8 for player 2: weapon 1 going out for player 2
// gives 1 + 4 + 8 = 13, MOT_RIFLE_CHANGE_OUT_R. Reordering the names breaks WeaponModelFrameStep.
const char* const kChangeMotionNames[16] = {
    "MOT_SHOTGUN_CHANGE_IN_L",  "MOT_RIFLE_CHANGE_IN_L",  "MOT_BOW_CHANGE_IN_L",  "MOT_LAUNCHER_CHANGE_IN_L",
    "MOT_SHOTGUN_CHANGE_OUT_L", "MOT_RIFLE_CHANGE_OUT_L", "MOT_BOW_CHANGE_OUT_L", "MOT_LAUNCHER_CHANGE_OUT_L",
    "MOT_SHOTGUN_CHANGE_IN_R",  "MOT_RIFLE_CHANGE_IN_R",  "MOT_BOW_CHANGE_IN_R",  "MOT_LAUNCHER_CHANGE_IN_R",
    "MOT_SHOTGUN_CHANGE_OUT_R", "MOT_RIFLE_CHANGE_OUT_R", "MOT_BOW_CHANGE_OUT_R", "MOT_LAUNCHER_CHANGE_OUT_R",
};
const char* const kArmModelNames[2] = {"MDL_ARM_L", "MDL_ARM_R"};
const char* const kArmMotionNames[4] = {"MOT_LEFT_UP", "MOT_LEFT_DOWN", "MOT_RIGHT_UP", "MOT_RIGHT_DOWN"};

namespace {

constexpr float kWeaponForward = 0.65f;
constexpr float kArmForward = 0.5f;
constexpr float kArmBlendFrames = 10.0f;

// One row per model kind, searched in kind order.
struct WeaponModelKindRow {
  uint8_t kind;
  float offset[2][3];  // player 1, player 2
  float end_lead;      // frames before end - 1 at which the model ends
};
const WeaponModelKindRow kKindRows[kWeaponModelKinds] = {
    {kWeaponModelReload, {{0.4f, -0.3f, 0.0f}, {-0.4f, -0.3f, 0.0f}}, kReloadEndLead},
    {kWeaponModelChangeIn, {{0.35f, -0.1f, 0.0f}, {-0.35f, -0.1f, 0.0f}}, 0.0f},
    {kWeaponModelChangeOut, {{0.35f, -0.1f, 0.0f}, {-0.35f, -0.1f, 0.0f}}, 0.0f},
};
const float kArmOffsets[2][3] = {{0.5f, -0.17f, -0.27f}, {-0.5f, -0.17f, -0.27f}};

struct WeaponModelTable {
  WeaponModelObject* entry[2];
  ArmModelObject* arms;
};
WeaponModelTable g_table;

// The inverse of the game camera's view, without its translation: it turns
// camera axes into world axes.
void CameraOrientation(zvMatrix* out) {
  zvMatrix view, inverse;
  zvAngle fov = 0;
  float aspect = 0.0f;
  zvMatIdentity(out);
  if (GetCameraView(&fov, &aspect, &view, GameCameraRecord()) == 0) return;
  zvMatInverse(&inverse, &view);
  inverse.m[12] = inverse.m[13] = inverse.m[14] = 0.0f;
  zvMatCopy(out, &inverse);
}

// The game camera's own axes, no translation: Z its viewing direction, Y up
// and X = Y x Z, which points to the left of the picture. Offsets given in
// these axes put player 1's models (+X) on the left, player 2's on the right.
void GameCameraAxes(zvMatrix* out) {
  if (const CameraObject* c = GetGameCamera()) {
    zvMatCopy(out, &c->task.orientation_matrix);
    out->m[12] = out->m[13] = out->m[14] = 0.0f;
    return;
  }
  // Without a camera object: level axes along the walker's eye.
  float f[3];
  GameCameraForward(f);
  // X is world up crossed with Z: forward (0, 0, 1) gives X (1, 0, 0) and Y (0, 1, 0). A forward
  // pointing straight up or down leaves X without length, so a fixed X stands in.
  zvVec z = {f[0], f[1], f[2]}, x = {f[2], 0.0f, -f[0]}, y;
  if (zvVecNormalize(&x, &x) == 0) x = {1.0f, 0.0f, 0.0f};
  zvVecCross(&y, &z, &x);
  zvMatIdentity(out);
  out->m[0] = x.x, out->m[1] = x.y, out->m[2] = x.z;
  out->m[4] = y.x, out->m[5] = y.y, out->m[6] = y.z;
  out->m[8] = z.x, out->m[9] = z.y, out->m[10] = z.z;
}

void PlaceAtCameraStart(TaskObject* o) {
  float eye[3];
  GameCameraPosition(eye);
  o->position = {eye[0], eye[1], eye[2]};
  o->model.far_fade_distance = 10000.0f;
  o->model.near_fade_distance = 0.0f;
  CameraOrientation(&o->orientation_matrix);
}

WeaponModelObject* CreateWeaponModel(uint8_t weapon, uint8_t kind, uint8_t player, const char* motion) {
  TaskObject* o = CreateTask(kGroupProps, 1);
  if (o == nullptr) return nullptr;
  // The cast holds only while task is the first member of WeaponModelObject.
  WeaponModelObject* m = reinterpret_cast<WeaponModelObject*>(o);
  m->weapon = weapon;
  m->model_kind = kind;
  m->player = player;
  m->running = 1;
  SetModel(&o->model, kWeaponModelNames[weapon & 3]);
  SetMotion(&o->model, motion);
  // After SetModel, which starts the instance afresh.
  PlaceAtCameraStart(o);
  // The model this entry held before is not deleted here; it runs on to its own end, but lookups
  // now find the new one.
  g_table.entry[player & 1] = m;
  return m;
}

// Steps the motion and notes a wrap past its end, which ends the model at
// its next update as its end frame would.
uint8_t StepAndNoteWrap(ModelInstance* instance) {
  // A step from 58.5 to 0.5 counts as a wrap. Without it, a step that jumps over the end frame
  // would slip past the frame comparison and the motion would play again.
  float before = instance->frame;
  StepMotion(instance);
  return instance->frame < before ? 1 : 0;
}

float EndFrame(const ModelInstance* instance) { return static_cast<float>(GetMotionLastFrame(instance)) - 1.0f; }

bool IsWeaponModel(const TaskObject* o, uint8_t player) {
  const WeaponModelObject* m = reinterpret_cast<const WeaponModelObject*>(o);
  return o->active != 0 && o->group == kGroupProps && o->kind == 1 && m->player == player;
}

}  // namespace

// Empties the arms pointer too. It only forgets the models and deletes no task.
void WeaponModelTableReset() { memset(&g_table, 0, sizeof g_table); }

WeaponModelObject* WeaponModelOf(uint8_t player) {
  WeaponModelObject* m = g_table.entry[player & 1];
  if (m == nullptr || !IsWeaponModel(&m->task, player & 1)) return nullptr;
  return m;
}

void StartReloadMotion(uint8_t weapon, uint8_t player) {
  // Weapon 3 has no reload motion. For the rest, player 1 with weapon 2 gives index 1 * 3 + 2 = 5,
  // MOT_BOW_RELOAD_R.
  if (weapon > 2 || player > 1) return;
  CreateWeaponModel(weapon, kWeaponModelReload, player, kReloadMotionNames[player * 3 + weapon]);
}

int IsReloadMotionRunning(uint8_t player) {
  const WeaponModelObject* m = WeaponModelOf(player);
  return m != nullptr && m->running != 0 && m->model_kind == kWeaponModelReload ? 1 : 0;
}

void WeaponModelFrameStep(uint8_t player) {
  PlayerWalker* walker = GetPlayerWalker();
  if (walker == nullptr || player > 1 || walker->weapon_latch[player] == 0) return;
  PlayerWeapons* w = &walker->weapons[player];
  // Looked up before the switch, so a model created in this call is first judged in the next one.
  const WeaponModelObject* m = WeaponModelOf(player);
  switch (w->change_state) {
    case 0: {
      uint8_t weapon = PreviousWeaponSlot(w)->weapon & 3;
      CreateWeaponModel(weapon, kWeaponModelChangeOut, player, kChangeMotionNames[weapon + 4 + 8 * player]);
      PlayWeaponExtraSound(player, weapon);
      w->trigger_enabled = 0;
      w->change_state = 1;
      break;
    }
    case 1:
      // A missing model or one of another kind also moves the sequence on, so a failed creation or
      // a reload that took over the entry cannot leave the player waiting with the trigger
      // disabled.
      if (m == nullptr || m->running == 0 || m->model_kind != kWeaponModelChangeOut) w->change_state = 2;
      break;
    case 2: {
      uint8_t weapon = GetCurrentWeaponSlot(w)->weapon & 3;
      CreateWeaponModel(weapon, kWeaponModelChangeIn, player, kChangeMotionNames[weapon + 8 * player]);
      w->change_state = 3;
      break;
    }
    case 3:
      if (m != nullptr && static_cast<int32_t>(m->task.model.frame) == 20)
        PlayWeaponExtraSound(player, GetCurrentWeaponSlot(w)->weapon);
      if (m == nullptr || m->running == 0 || m->model_kind != kWeaponModelChangeIn) w->change_state = 4;
      break;
    default:
      // Clearing the latch stops further steps; state 0 makes the next latch start with a
      // change-out.
      walker->weapon_latch[player] = 0;
      w->trigger_enabled = 1;
      w->change_state = 0;
      break;
  }
}

void WeaponModelCreate(TaskObject* o) {
  SetTaskUpdate(o, WeaponModelUpdate);
  SetTaskDraw(o, WeaponModelDraw);
}

void WeaponModelUpdate(TaskObject* o) {
  WeaponModelObject* m = reinterpret_cast<WeaponModelObject*>(o);
  CameraOrientation(&o->orientation_matrix);
  for (const WeaponModelKindRow& row : kKindRows) {
    if (row.kind != m->model_kind) continue;
    // With a last motion frame of 60, a change model ends at frame 59 and a reload model at 59 -
    // 10 = 49. The frame tested is the one the previous update reached.
    if (m->wrapped != 0 || o->model.frame >= EndFrame(&o->model) - row.end_lead) {
      // A newer model may already own the entry; clearing it then would hide that model from
      // WeaponModelOf.
      if (g_table.entry[m->player & 1] == m) g_table.entry[m->player & 1] = nullptr;
      DeleteTask(o);
      return;
    }
    PlaceModelAtCamera(o, row.offset[m->player & 1], kWeaponForward);
    break;
  }
  o->visible = 1;
  m->wrapped = StepAndNoteWrap(&o->model);
  UpdateModelPose(&o->model);
}

void WeaponModelDraw(TaskObject* o) {
  const float p[3] = {o->position.x, o->position.y, o->position.z};
  UpdateModelMatricesNoCull(&o->model, &o->orientation_matrix, p);
  DrawModelInViewport(&o->model, kViewScene, 0);
}

void PlaceModelAtCamera(TaskObject* o, const float offset[3], float forward) {
  float eye[3];
  GameCameraPosition(eye);
  zvMatrix axes;
  GameCameraAxes(&axes);
  const zvVec off = {offset[0], offset[1], offset[2]};
  zvVec turned;
  // The axes carry no translation, so this only turns the offset; the eye position is added once,
  // below.
  zvVecTransformPoint(&turned, &axes, &off);
  const float* z = &axes.m[8];
  o->position = {eye[0] + forward * z[0] + turned.x, eye[1] + forward * z[1] + turned.y,
                 eye[2] + forward * z[2] + turned.z};
}

void CreateArmModel() {
  int playing = CountPlayingPlayers();
  TaskObject* o = CreateTask(kGroupProps, 2);
  g_table.arms = reinterpret_cast<ArmModelObject*>(o);
  if (o == nullptr) return;
  ArmModelObject* a = g_table.arms;
  // With nobody playing the arms take player 1's side.
  uint8_t side = 0;
  const PlayerRecord* p2 = GetPlayerRecord(1);
  // Only player 2 playing alone gets the right arm; with both playing, the left one is used.
  if (playing == 1 && p2 != nullptr && (p2->flags & kPlayerPlaying) != 0) side = 1;
  a->side = side;
  a->phase = 0;
  a->hold_frames = kArmHoldFrames;
  SetModel(&o->model, kArmModelNames[side]);
  SetMotion(&o->model, kArmMotionNames[2 * side]);
  PlaceAtCameraStart(o);
}

ArmModelObject* GetArmModel() { return g_table.arms; }

void ArmModelCreate(TaskObject* o) {
  SetTaskUpdate(o, ArmModelUpdate);
  // The weapon draw reads only TaskObject fields, so it serves the arms as well.
  SetTaskDraw(o, WeaponModelDraw);
}

void ArmModelUpdate(TaskObject* o) {
  ArmModelObject* a = reinterpret_cast<ArmModelObject*>(o);
  bool at_end = a->wrapped != 0 || o->model.frame >= EndFrame(&o->model);
  // The end of the motion deletes the arms only when lowering. In phase 0 it starts the hold: the
  // motion is no longer stepped, so at_end stays true while hold_frames counts down from 240, one
  // per update.
  if (at_end && a->phase == 1) {
    if (g_table.arms == a) g_table.arms = nullptr;
    DeleteTask(o);
    return;
  }
  CameraOrientation(&o->orientation_matrix);
  PlaceModelAtCamera(o, kArmOffsets[a->side & 1], kArmForward);
  o->visible = 1;
  if (!at_end) {
    a->wrapped = StepAndNoteWrap(&o->model);
    UpdateModelPose(&o->model);
    return;
  }
  if (a->hold_frames == 0) {
    a->phase = 1;
    // A wrap noted while raising would otherwise end the lowering motion at the next update.
    a->wrapped = 0;
    SetMotionBlend(&o->model, kArmMotionNames[1 + 2 * a->side], kArmBlendFrames);
  } else {
    a->hold_frames -= 1;
  }
}
