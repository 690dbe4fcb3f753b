/*
 * Takes a model instance from motion frame to drawn or queued geometry. UpdateModelPose fills the
 * instance's current pose, UpdateModelMatricesEx turns that pose into view-space node matrices,
 * palette, cull flags and fade alpha, and DrawModelInstance then either draws or queues. All three
 * share the InstanceWork buffers, so each step reads what the one before it left there, and a
 * frame needs them in that order. The queues are file-wide and hold instance pointers until
 * EmptyModelQueues resets them. The node position queries read the same node matrices and undo the
 * view stored with them.
 */
#include "render/model_draw.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/bitset.h"
#include "framework/game_work.h"
#include "render/model_manager.h"
#include "render/scene_render.h"
#include "renderlib/gl/zv_draw_object.h"
#include "renderlib/gl/zv_fog.h"
#include "renderlib/gl/zv_frustum.h"
#include "renderlib/gl/zv_texlist.h"
#include "renderlib/scene/zv_hierarchy.h"
#include "renderlib/scene/zv_matanim.h"
#include "renderlib/scene/zv_math.h"
#include "renderlib/scene/zv_nodename.h"
#include "renderlib/scene/zv_pose.h"
#include "renderlib/scene/zv_skin.h"

namespace {
constexpr uint32_t kCullOptions = 0x11;
constexpr uint32_t kStackDepth = 256;
constexpr uint32_t kModeTextured = 0x20000, kModeUntextured = 0x20800, kModeShadowed = 0x40000000;

struct ModelQueues {
  InstanceQueue second;
  InstanceQueue translucent[kTranslucentLists];
  zvMatStack stack;
  zvMatrix stackBuffer[kStackDepth + 1];
  bool stackReady;
};
ModelQueues g_queues = [] {
  ModelQueues q;
  memset(&q, 0, sizeof q);
  q.second.capacity = kSecondPassCapacity;
  for (InstanceQueue& t : q.translucent) t.capacity = kTranslucentCapacity;
  return q;
}();

// There is one matrix stack for the whole file, set up on first use and reset on every call, so a
// caller must finish with it before anyone calls this again.
zvMatStack* Stack() {
  if (!g_queues.stackReady) {
    zvMatStackInit(&g_queues.stack, g_queues.stackBuffer, kStackDepth);
    g_queues.stackReady = true;
  }
  zvMatStackReset(&g_queues.stack);
  return &g_queues.stack;
}

bool Ready(const ModelInstance* i) {
  return i && (i->flags & (kInstanceBound | kInstanceWorkHeld)) == (kInstanceBound | kInstanceWorkHeld) &&
         GetInstanceModel(i);
}

// Null covers three cases: no motion set, an index outside the manager's table, and a table slot
// whose motion is null. Callers then leave the pose alone or use the rest pose.
zvMotion* Motion(const ModelInstance* i) {
  if (!(i->flags & kInstanceMotionSet) || i->motion < 0 || static_cast<uint32_t>(i->motion) >= kMaxMotions)
    return nullptr;
  return GetModelManager()->motions[i->motion].motion;
}

// Only the counts are cleared; old pointers stay in items but lie past count and must not be read.
void Empty(InstanceQueue* q, const char* name) {
  if (q->dropped) printf("SceneRender: %s full, %u instances not drawn\n", name, q->dropped);
  q->count = 0;
  q->dropped = 0;
}

// Node matrix n's translation in world space through the inverse view.
void NodeWorld(const ModelInstance* i, const InstanceWork* w, int32_t n, float out[3]) {
  zvMatrix inverse;
  zvMatInverse(&inverse, &i->view_matrix);
  const zvVec p = {w->nodeMatrices[n].m[12], w->nodeMatrices[n].m[13], w->nodeMatrices[n].m[14]};
  zvVec r;
  zvVecTransformPoint(&r, &inverse, &p);
  out[0] = r.x, out[1] = r.y, out[2] = r.z;
}
}  // namespace

// A full fade takes about 20 updates, or about 10 in the 30 frame mode.
float FadeStep() { return BitSetTest(gGameWork.SettingsBits, kSetting30Fps) ? 0.1f : 0.05f; }

void UpdateModelPose(ModelInstance* i) {
  if (!Ready(i)) return;
  zvMotion* motion = Motion(i);
  if (!motion) return;
  ModelEntry* e = GetInstanceModel(i);
  InstanceWork* w = GetInstanceWork(i);
  if (i->frame < 0.0f) i->frame = 0.0f;
  if (i->material_frame < 0.0f) i->material_frame = 0.0f;
  const int32_t nodes = e->object->nodeCount;
  // A countdown that is not a whole number (or came in negative) ends once
  // it reaches 0 or less; NaN counts as finished.
  if (!(i->blend_frames > 0.0f)) {
    i->blend_frames = 0.0f;
    zvCalcMotionPose(w->currentPose, e->object, motion, i->frame);
  } else {
    // The new pose goes to a separate buffer because currentPose still holds the previous result,
    // which is the other input of the blend.
    zvCalcMotionPose(w->blendPose, e->object, motion, i->frame);
    // With blend_frames at 3, successive updates use t = 1/4, 1/3 and 1/2; the count is then 0 and
    // the next update takes the motion's pose directly.
    float t = 1.0f / (1.0f + i->blend_frames);
    if (t > 1.0f) t = 1.0f;
    zvBlendPoses(w->currentPose, w->currentPose, w->blendPose, nodes, t);
    i->blend_frames -= 1.0f;
    if (i->blend_frames < 0.0f) i->blend_frames = 0.0f;
  }
  memcpy(w->poseCopy, w->currentPose, sizeof(zvPoseNode) * static_cast<size_t>(nodes));
}

int UpdateModelMatricesEx(ModelInstance* i, const zvMatrix* orientation, const float position[3], uint32_t cull) {
  if (!i) return 0;
  // Cleared before any test, so every early return below leaves the instance marked as not drawn.
  i->drawn = 0;
  if (!Ready(i)) return 0;
  ModelEntry* e = GetInstanceModel(i);
  InstanceWork* w = GetInstanceWork(i);
  const ModelManager* mm = GetModelManager();
  zvMatrix world, mv;
  zvMatCopy(&world, orientation);
  const zvVec p = {position[0], position[1], position[2]};
  zvMatSetTrans(&world, &p);
  zvMatMulScale(&world, &world, i->scale, i->scale, i->scale);
  zvMatMultiply(&mv, &mm->view, &world);
  // Kept with the instance because the node queries must invert the view these matrices were built
  // with, even if the manager's view has changed since.
  i->view_matrix = mm->view;
  i->view_depth = mv.m[14];
  const float distance = std::sqrt(mv.m[12] * mv.m[12] + mv.m[13] * mv.m[13] + mv.m[14] * mv.m[14]);
  const uint32_t options = cull ? kCullOptions : 0;
  // Without culling no frustum test runs, so an instance with a near fade is rejected here once
  // its origin is level with or behind the camera (view z of 0 or more). Its node matrices are not
  // recalculated in that case.
  bool rejected = i->view_depth >= 0.0f && i->near_fade_distance != 0.0f && !cull;
  if (!rejected) {
    const int32_t nodes = e->object->nodeCount;
    // The distance cull below only ORs its bit in, so last frame's flags have to go first.
    memset(w->nodeFlags, 0, sizeof(uint32_t) * static_cast<size_t>(nodes));
    if (zvMotion* motion = Motion(i)) {
      zvCalcPoseSkinMatrices(w->palette, w->nodeFlags, e->object, w->currentPose, &mv, Stack(), options);
      zvCalcNodeMatricesPose(w->nodeMatrices, e->object, w->currentPose, &mv);
      if (cull && zvCheckObjectVisibleMotion(e->object, motion, i->frame, &mv) == kZvObjectOutside) rejected = true;
    } else {
      zvCalcNodeMatrices(w->nodeMatrices, e->object, &mv);
      // The node matrices are in view space already: no base, or the palette
      // would take the view twice.
      zvCalcSkinMatrices(w->palette, e->object, w->nodeMatrices, nullptr);
      zvCullNodes(w->nodeFlags, w->palette, e->object, options);
      // Crossing (0) and inside both draw; only outside is culled.
      bool visible = !(cull && zvCheckObjectVisible(e->object, &mv) == kZvObjectOutside);
      // Applies only to instances without a motion. With a distance of 50, a node at view z -60 is
      // flagged and one at -40 is not.
      if (i->node_cull_distance != 0.0f) {
        for (int32_t n = 0; n < nodes; ++n)
          if (w->nodeMatrices[n].m[14] < -i->node_cull_distance) w->nodeFlags[n] |= 1u;
      }
      if (!visible) rejected = true;
    }
  }
  if (rejected) {
    // A rejected instance does not step its alpha. It jumps to 1 or 0 by distance, and the next
    // visible update steps on from there.
    i->alpha = distance <= i->far_fade_distance ? 1.0f : 0.0f;
    return 0;
  }
  // A fade distance of 0 switches that fade off.
  const bool fading = (i->far_fade_distance != 0.0f && distance > i->far_fade_distance) ||
                      (i->near_fade_distance != 0.0f && distance < i->near_fade_distance);
  if (fading) {
    i->alpha -= FadeStep();
    // The instance keeps being drawn while it fades and stops only when a step takes alpha below
    // 0.
    if (i->alpha < 0.0f) {
      i->alpha = 0.0f;
      return 0;
    }
  } else {
    i->alpha += FadeStep();
    if (i->alpha > 1.0f) i->alpha = 1.0f;
  }
  i->drawn = 1;
  return 1;
}

int UpdateModelMatrices(ModelInstance* i, const zvMatrix* r, const float p[3]) { return UpdateModelMatricesEx(i, r, p, 1); }
int UpdateModelMatricesNoCull(ModelInstance* i, const zvMatrix* r, const float p[3]) {
  return UpdateModelMatricesEx(i, r, p, 0);
}

// Pass the result to EndInstanceFog, so that fog is switched off only when it was switched on
// here. A record number at or past kSceneFogRecords means no fog.
int ApplyInstanceFog(const ModelInstance* i) {
  if (!BitSetTest(gGameWork.SettingsBits, kSettingFog) || i->fog_record >= kSceneFogRecords) return 0;
  const SceneFog& f = GetModelManager()->fog[i->fog_record];
  zvSetFogLinear(f.start, f.end);
  zvSetFogColor(f.colour[0], f.colour[1], f.colour[2]);
  zvSetFogEnable(1);
  return 1;
}

void EndInstanceFog(int applied) {
  if (applied) zvSetFogEnable(0);
}

// Overlay mode is tested first, so it queues whatever the alpha. The drawn flag is not looked at
// here; a caller that wants rejected instances skipped must test it.
void DrawModelInstance(ModelInstance* i, int row, uint8_t mode) {
  if (!Ready(i)) return;
  if (mode == kModelDrawOverlay) {
    InsertTranslucent(&g_queues.translucent[kTranslucentOverlay], i);
    return;
  }
  if (i->alpha < 1.0f) {
    // With a split depth of 20, an instance at view depth -10 goes to the near list and one at -30
    // to the far list.
    const bool near = i->view_depth >= -GetModelManager()->translucentSplitDepth;
    InsertTranslucent(&g_queues.translucent[near ? kTranslucentNear : kTranslucentFar], i);
    return;
  }
  const int fog = ApplyInstanceFog(i);
  SetViewport(row);
  // The queue keeps the pointer, so the instance and its work must stay valid until the second
  // pass has used them.
  if (mode != kModelDrawAll) AppendSecondPass(i);
  DrawModelPasses(i, GetInstanceModel(i), GetInstanceWork(i),
                  mode != kModelDrawAll ? kPassOpaque | kPassPunch : kPassOpaque | kPassPunch | kPassTranslucent);
  EndInstanceFog(fog);
}

void DrawModelInScene(ModelInstance* i, uint8_t mode) { DrawModelInstance(i, kViewScene, mode); }
void DrawModelInViewport(ModelInstance* i, uint8_t row, uint8_t mode) { DrawModelInstance(i, row, mode); }
void DrawModelInSceneAndShow(ModelInstance* i, uint8_t mode) {
  DrawModelInScene(i, mode);
  BlitTargetRegion(kViewMonitor0, kViewScene, 1.0f);
}

void DrawModelPasses(ModelInstance* i, ModelEntry* e, InstanceWork* w, uint32_t passes) {
  if (!e || !w || !e->object) return;
  // The material motion is written into the model entry's object, which instances of the same
  // model share, so it is applied again at each draw with this instance's frame.
  if (const zvMaterialMotion* mm = GetInstanceMaterialMotion(i))
    zvApplyMaterialMotion(e->object, e->base, mm, i->material_frame);
  uint32_t mode = kModeUntextured;
  if (e->texList) {
    zvSetTexList(e->texList);
    mode = kModeTextured;
  }
  if (BitSetTest(gGameWork.SettingsBits, kSettingShadowRequest) && i->shadow_receive) mode |= kModeShadowed;
  ApplySceneLights(&GetModelManager()->lighting, i->light_set);
  // Must come before the pass loop, as the skin draws below use the vertices blended here from
  // this instance's palette.
  if (e->skin) zvCalcBlendedVertices(e->skin, w->palette, 0);
  // The three arrays are read with the same index: kPassPunch, for example, selects 260 for the
  // object and 4 for the skin. Their order is also the drawing order.
  const uint32_t bits[3] = {kPassOpaque, kPassPunch, kPassTranslucent};
  const uint32_t objectPass[3] = {257, 260, 258}, skinPass[3] = {1, 4, 2};
  for (int k = 0; k < 3; ++k) {
    if (!(passes & bits[k])) continue;
    // Rigid sets draw with their node matrix (view space).
    zvDrawObject(e->object, w->nodeMatrices, w->nodeFlags, objectPass[k], mode, 0);
    if (e->skin) zvDrawSkinInstance(e->skin, nullptr, w->nodeFlags, skinPass[k], mode, 0);
  }
}

int GetNodePosByFlag(const ModelInstance* i, float out[3], uint32_t mask) {
  const ModelEntry* e = GetInstanceModel(i);
  const InstanceWork* w = GetInstanceWork(i);
  if (!e || !w || !e->hitZones) return 0;
  int32_t last = -1;
  for (int32_t n = 0; n < e->object->nodeCount; ++n)
    if (e->hitZones[n] & mask) last = n;
  if (last < 0) return 0;
  NodeWorld(i, w, last, out);
  return 1;
}

int GetNodePosByIndex(const ModelInstance* i, float out[3], int32_t node) {
  const ModelEntry* e = GetInstanceModel(i);
  const InstanceWork* w = GetInstanceWork(i);
  if (!e || !w || !e->object || node < 0 || node >= e->object->nodeCount) return 0;
  NodeWorld(i, w, node, out);
  return 1;
}

int GetNodePosByName(const ModelInstance* i, float out[3], const char* name) {
  const ModelEntry* e = GetInstanceModel(i);
  const InstanceWork* w = GetInstanceWork(i);
  if (!e || !w || !e->nodeNames || !name) return 0;
  const int32_t n = zvFindNodeByName(e->nodeNames, name);
  // The name table is separate from the object, so the index is checked against the node count
  // before it reaches nodeMatrices.
  if (n < 0 || n >= e->object->nodeCount) return 0;
  NodeWorld(i, w, n, out);
  return 1;
}

// The pointer leads into the instance's own work, and the next matrix update overwrites what it
// shows.
const zvMatrix* GetNodeViewMatrix(const ModelInstance* i, int32_t node) {
  const ModelEntry* e = GetInstanceModel(i);
  const InstanceWork* w = GetInstanceWork(i);
  if (!e || !w || !e->object || node < 0 || node >= e->object->nodeCount) return nullptr;
  return &w->nodeMatrices[node];
}

InstanceQueue* GetSecondPassList() { return &g_queues.second; }
InstanceQueue* GetTranslucentList(int list) {
  return list >= 0 && list < kTranslucentLists ? &g_queues.translucent[list] : nullptr;
}

void EmptyModelQueues() {
  Empty(&g_queues.second, "second pass list");
  // Must stay in the order of TranslucentListId, which indexes it.
  const char* names[kTranslucentLists] = {"far translucent list", "near translucent list",
                                          "overlay translucent list"};
  for (int l = 0; l < kTranslucentLists; ++l) Empty(&g_queues.translucent[l], names[l]);
}

int InsertTranslucent(InstanceQueue* q, ModelInstance* i) {
  if (q->count >= q->capacity) {
    ++q->dropped;
    return 0;
  }
  // Into depths -50, -30, -10 a new -30 goes to index 2, behind the equal one. The depth is read
  // only now; a later matrix update does not move the entry.
  uint32_t at = 0;
  while (at < q->count && q->items[at]->view_depth <= i->view_depth) ++at;
  memmove(&q->items[at + 1], &q->items[at], sizeof(q->items[0]) * (q->count - at));
  q->items[at] = i;
  ++q->count;
  return 1;
}

// Entries keep the order of the calls; nothing is sorted here.
int AppendSecondPass(ModelInstance* i) {
  InstanceQueue* q = &g_queues.second;
  if (q->count >= q->capacity) {
    ++q->dropped;
    return 0;
  }
  q->items[q->count++] = i;
  return 1;
}
