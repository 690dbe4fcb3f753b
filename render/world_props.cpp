/*
 * Runs the rope bridge, the ground props and the stage map model as task objects. CreateRopeBridge
 * enters the base and ropes in one shared table, which the lookups and state queries read. Cutting
 * or dropping a part sets its flags and its sound; the part's own update then plays the fall,
 * clears a rope's attached bit and marks the part done. A cut rope therefore still counts as
 * attached until its next update. HideBridge replaces the standing parts with the end part, and
 * the debug functions drive the same calls from gun buttons.
 */
#include "render/world_props.h"

#include <cstdio>
#include <cstring>

#include "cabinet/gun_input.h"
#include "effect/world_icon.h"
#include "framework/stage_table.h"
#include "render/angle.h"
#include "render/camera_links.h"
#include "render/camera_object.h"
#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/scene_render.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_math.h"
#include "sound/sound_manager.h"

// Indexed by part number, so the rows must keep the order of the part constants.
const BridgePartDesc kBridgeParts[kBridgePartKinds] = {
    {"BRIDGE_BASE", "MOT_BRIDGE_BASE"},     {"BRIDGE_ROPE_A", "MOT_BRIDGE_ROPE_A"},
    {"BRIDGE_ROPE_B", "MOT_BRIDGE_ROPE_B"}, {"BRIDGE_ROPE_C", "MOT_BRIDGE_ROPE_C"},
    {"BRIDGE_ROPE_D", "MOT_BRIDGE_ROPE_D"}, {"BRIDGE_END", "MOT_BRIDGE_END"},
};

namespace {

constexpr uint32_t kRopeAttached = 1;
constexpr int32_t kBridgeCameraLead = 30;  // frames before the last rope's fall ends
constexpr int32_t kStageMapSlideFrames = 30;
constexpr float kStageMapZ = 24.0f;

// Parts lie in creation order, which shifts when one could not be made; index leads from a part
// number to its place in parts.
struct RopeBridge {
  PropObject* parts[kBridgeMaxParts];
  int32_t part_count;
  int32_t index[kBridgeMaxParts];  // by part number, -1 absent
  int32_t debug_next_rope;
};
RopeBridge g_bridge;

void ClearTables() {
  memset(&g_bridge, 0, sizeof g_bridge);
  // Zero would point at the first created part, so absent parts need -1.
  for (int32_t& i : g_bridge.index) i = -1;
}

bool IsRope(uint8_t part) { return part >= kBridgeRopeA && part <= kBridgeRopeD; }

PropObject* CreatePart(uint8_t part) {
  if (g_bridge.part_count >= kBridgeMaxParts) return nullptr;
  TaskObject* o = CreateTask(kGroupProps, kPropBridgePart);
  if (o == nullptr) {
    printf("CreateRopeBridge: prop group full, part %d missing\n", part);
    return nullptr;
  }
  // The casts between the two types need the task to be the first member of PropObject.
  PropObject* p = reinterpret_cast<PropObject*>(o);
  p->part_number = part;
  SetModel(&o->model, kBridgeParts[part].model);
  SetMotion(&o->model, kBridgeParts[part].motion);
  o->visible = 1;
  SetTaskUpdate(o, UpdateBridgePart);
  SetTaskDraw(o, DrawBridgePart);
  g_bridge.index[part] = g_bridge.part_count;
  g_bridge.parts[g_bridge.part_count++] = p;
  return p;
}

bool CollPoint(const PropObject* p, float out[3]) { return GetNodePosByFlag(&p->task.model, out, kHitColl) != 0; }

// Frames count from 0, so a motion of 120 frames ends at 119.
int32_t LastFrame(const PropObject* p) { return GetMotionLastFrame(&p->task.model) - 1; }

}  // namespace

void ResetRopeBridge() { ClearTables(); }

void CreateRopeBridge() {
  // Cleared before the stage test, so on a stage without a bridge the lookups return null and the
  // part count is 0.
  ClearTables();
  const StageParams* s = CurrentStageParams();
  if (s == nullptr || s->stage_kind != kStageKindBridge) return;
  // The end part is not made here; it comes with HideBridge.
  for (uint8_t part = kBridgeBase; part <= kBridgeRopeD; ++part) {
    PropObject* p = CreatePart(part);
    if (p == nullptr) continue;
    if (IsRope(part)) {
      p->status |= kRopeAttached;
      for (int32_t& m : p->marker_slots) m = -1;
    }
    // Posed at frame 0 now, because UpdateBridgePart leaves the base and ropes alone until they
    // fall.
    p->task.model.frame = 0.0f;
    UpdateModelPose(&p->task.model);
  }
}

PropObject* GetBridgePart(int part_number) {
  if (part_number < 0 || part_number >= kBridgePartKinds) return nullptr;
  const int32_t i = g_bridge.index[part_number];
  // Null covers both a number out of range and a part that was never made; callers must test for
  // it.
  return i >= 0 && i < g_bridge.part_count ? g_bridge.parts[i] : nullptr;
}

PropObject* GetBridgeRope(int i) { return i >= 0 && i < kBridgeRopes ? GetBridgePart(kBridgeRopeA + i) : nullptr; }

int GetBridgePartNumber(const PropObject* p) { return p != nullptr ? p->part_number : 0; }
int IsBridgeRopeAttached(const PropObject* p) { return p != nullptr && (p->status & kRopeAttached) != 0; }

// Starts the fall but leaves the attached bit to UpdateBridgePart, so CountBridgeRopesLeft drops
// with the rope's next update, not here.
void CutBridgeRope(PropObject* rope) {
  if (rope == nullptr) return;
  rope->falling = 1;
  rope->done = 0;
  rope->repeat_count = 1;
  if (!IsRope(rope->part_number)) return;
  // Each rope has its marker icon and, four slots on, its rope icon.
  const int icon = rope->part_number - kBridgeRopeA;
  HideWorldIcon(icon);
  HideWorldIconOffset(icon);
  // Preset to the task's position for a model on which CollPoint finds no node.
  float at[3] = {rope->task.position.x, rope->task.position.y, rope->task.position.z};
  CollPoint(rope, at);
  SoundPlay3D(kCueRopeCut, 1.0f, at[0], at[1], at[2], kBridgeSoundRange);
}

void StartBridgePartFall(PropObject* p, int repeat_count) {
  if (p == nullptr) return;
  p->falling = 1;
  p->done = 0;
  // Counts the plays of the fall motion; 0 and 1 both mean one play, and values above 255 do not
  // fit the byte.
  p->repeat_count = static_cast<uint8_t>(repeat_count);
}

void DropBridgeBase(int repeat_count) {
  PropObject* base = GetBridgePart(kBridgeBase);
  if (base == nullptr) return;
  StartBridgePartFall(base, repeat_count);
  // Set before frame 0 and without blending, so the drop plays from its start whatever pose the
  // base was in.
  base->task.model.frame = -1.0f;
  base->task.model.blend_frames = 0.0f;
  PlayBridgeSound(kCueBridgeBase, 0);
}

void HideBridge() {
  for (int part = kBridgeBase; part <= kBridgeRopeD; ++part)
    if (PropObject* p = GetBridgePart(part)) p->task.visible = 0;
  CreateBridgeEnd();
}

void CreateBridgeEnd() {
  PropObject* p = CreatePart(kBridgeEnd);
  if (p == nullptr) return;
  p->falling = 1;
  p->repeat_count = 1;
  // Stepped and posed at once, so the part has a pose even if it is drawn before its first update.
  StepMotion(&p->task.model);
  UpdateModelPose(&p->task.model);
  PlayBridgeSound(kCueBridgeEnd, 1);
}

int CountBridgeRopesLeft() {
  int n = 0;
  // A missing rope gives null, which IsBridgeRopeAttached counts as 0.
  for (int i = 0; i < kBridgeRopes; ++i) n += IsBridgeRopeAttached(GetBridgeRope(i));
  return n;
}

int IsBridgeBaseFalling() {
  const PropObject* p = GetBridgePart(kBridgeBase);
  return p != nullptr && p->falling;
}
int IsBridgeBaseDone() {
  const PropObject* p = GetBridgePart(kBridgeBase);
  return p != nullptr && p->done;
}
int IsBridgeEndDone() {
  const PropObject* p = GetBridgePart(kBridgeEnd);
  return p != nullptr && p->done;
}
int IsBridgeEndFalling() {
  const PropObject* p = g_bridge.part_count >= kBridgePartKinds ? GetBridgePart(kBridgeEnd) : nullptr;
  return p != nullptr && p->falling;
}

int AllBridgeRopesDone() {
  // No bridge at all (another stage kind) is not a bridge whose ropes are down.
  if (g_bridge.part_count == 0) return 0;
  for (int i = 0; i < kBridgeRopes; ++i) {
    const int32_t at = g_bridge.index[kBridgeRopeA + i];
    // A rope that could not be made (the prop group full) is not waited for.
    if (at < 0) continue;
    if (at >= g_bridge.part_count || !g_bridge.parts[at]->done) return 0;
  }
  return 1;
}

// Plays at the mean of the ropes' collision points, or of their positions where a model has none:
// ropes at x -4 and 10 give x 3. With at_camera set no rope is summed, so the camera's eye is
// used; without a camera the sound stays at the origin.
void PlayBridgeSound(int32_t cue, int at_camera) {
  float at[3] = {0, 0, 0};
  int ropes = 0;
  if (!at_camera) {
    for (int i = 0; i < kBridgeRopes; ++i) {
      const PropObject* r = GetBridgeRope(i);
      float p[3];
      if (r == nullptr) continue;
      if (!CollPoint(r, p)) p[0] = r->task.position.x, p[1] = r->task.position.y, p[2] = r->task.position.z;
      for (int k = 0; k < 3; ++k) at[k] += p[k];
      ++ropes;
    }
  }
  if (ropes > 0) {
    for (float& v : at) v /= static_cast<float>(ropes);
  } else if (const CameraRecord* c = GetCurrentCamera()) {
    // No rope to average (or asked for the camera): at the listener.
    for (int k = 0; k < 3; ++k) at[k] = c->data.eye[k];
  }
  SoundPlay3D(cue, 1.0f, at[0], at[1], at[2], kBridgeSoundRange);
}

void UpdateBridgePart(TaskObject* o) {
  PropObject* p = reinterpret_cast<PropObject*>(o);
  ModelInstance* i = &o->model;
  const int32_t last = LastFrame(p);
  // With a last frame of 119 the camera switches at frame 89. The flag is set further down, so the
  // switch comes at the earliest on the update after the last rope lets go, and camera_switched
  // keeps a part from asking twice.
  if (p->all_ropes_down && !p->camera_switched && i->frame >= static_cast<float>(last - kBridgeCameraLead)) {
    SetGameCameraBridgeMode();
    p->camera_switched = 1;
  }
  // The base and ropes rest until falling is set; the end part, numbered after them, plays from
  // its creation until done.
  if (p->part_number <= kBridgeRopeD) {
    if (!p->falling) return;
    if (IsRope(p->part_number)) p->status &= ~kRopeAttached;
    // Runs after this rope's own bit is cleared, so the last rope to go sees a count of 0 and
    // takes the flag itself.
    if (CountBridgeRopesLeft() == 0 && !p->all_ropes_down) p->all_ropes_down = 1;
  } else if (p->done) {
    return;
  }
  StepMotion(i);
  UpdateModelPose(i);
  if (i->frame < static_cast<float>(last)) return;
  // With repeat_count 3, the first two updates that reach the last frame lower it to 2 and 1; the
  // third ends the fall and sets done.
  if (p->repeat_count <= 1) {
    p->repeat_count = 0;
    p->falling = 0;
    p->done = 1;
  } else {
    p->repeat_count -= 1;
  }
}

void DrawProp(TaskObject* o) {
  const float at[3] = {o->position.x, o->position.y, o->position.z};
  // Draws only when the matrix update returns nonzero.
  if (UpdateModelMatrices(&o->model, &o->orientation_matrix, at)) DrawModelInScene(&o->model, kModelDrawAll);
}

void DrawBridgePart(TaskObject* o) { DrawProp(o); }

namespace {
bool NewlyPressed(uint32_t bits) {
  for (int p = 0; p < 2; ++p)
    if (GetGunInput(p)->pressed & bits) return true;
  return false;
}
}  // namespace

void DebugCutBridgeRopes() {
  if (!NewlyPressed(kGunTrigger)) return;
  CutBridgeRope(GetBridgeRope(g_bridge.debug_next_rope));
  // Moves on even if the rope was missing, and wraps to the first after the last.
  g_bridge.debug_next_rope = (g_bridge.debug_next_rope + 1) % kBridgeRopes;
}
void DebugHideBridge() {
  if (NewlyPressed(kGunPump)) HideBridge();
}
void DebugDropBridgeBase() {
  if (NewlyPressed(kGunTrigger)) DropBridgeBase(3);
}

// A null or empty name leaves that slot of the model as it was, so callers can set just some of
// the three.
void SetObjectModel(TaskObject* o, const char* model, const char* motion, const char* material_motion) {
  o->visible = 1;
  if (model != nullptr && model[0] != '\0') SetModel(&o->model, model);
  if (motion != nullptr && motion[0] != '\0') SetMotion(&o->model, motion);
  if (material_motion != nullptr && material_motion[0] != '\0') SetMaterialMotion(&o->model, material_motion);
}

void GroundPropCreate(TaskObject* o) {
  SetTaskUpdate(o, UpdateGroundProp);
  SetTaskDraw(o, DrawProp);
}

void UpdateGroundProp(TaskObject* o) {
  float h = 0.0f;
  // Follows the ground under its x and z; where none is found, the prop keeps its last height.
  if (StageGroundHeightAny(o->position.x, o->position.z, &h, nullptr) == kStageHitFound) o->position.y = h;
  StepMotion(&o->model);
  UpdateModelPose(&o->model);
}

TaskObject* CreateStageMapModel() {
  TaskObject* o = CreateTask(kGroupSceneTasks, kSceneTaskStageMap);
  if (o == nullptr) return nullptr;
  StageMapModelCreate(o);
  return o;
}

void StageMapModelCreate(TaskObject* o) {
  // Word 0 is the slide's running flag and word 1 its updates left; the model starts at rest with
  // the full 30.
  o->group_words[0] = 0;
  o->group_words[1] = kStageMapSlideFrames;
  o->position = {0.0f, -0.3f, kStageMapZ};
  SetModel(&o->model, "MDL_STAGE_MAP");
  ObjRotateLocalY(o, 40.0f);
  ObjRotateWorldX(o, -30.0f);
  SetTaskUpdate(o, UpdateStageMapModel);
  SetTaskDraw(o, DrawStageMapModel);
}

void UpdateStageMapModel(TaskObject* o) {
  o->visible = 1;
  // While word 0 is nonzero, word 1 drops by one each update; on reaching 0 it clears word 0 and
  // the model stays where the slide ended.
  if (o->group_words[0] == 0) return;
  if (o->group_words[1] > 0) o->group_words[1] -= 1;
  if (o->group_words[1] == 0) o->group_words[0] = 0;
}

void DrawStageMapModel(TaskObject* o) {
  // The turns add to the present orientation, so each draw starts again from identity; otherwise
  // the model would keep spinning.
  o->orientation = zvQuat{0, 0, 0, 1};
  zvMatIdentity(&o->orientation_matrix);
  // The slide runs from z 24 with 30 updates left, through 22 with 10 left, to 21 with none.
  o->position.z = kStageMapZ - 0.1f * static_cast<float>(kStageMapSlideFrames - static_cast<int32_t>(o->group_words[1]));
  ObjRotateLocalY(o, 40.0f);
  ObjRotateWorldX(o, -30.0f);
  DrawProp(o);
}
