/*
 * Walks an object's mesh sets in order and draws the meshes whose set matches the pass word. Each
 * draw function fills zvDrawCtx, records every mesh it takes there, runs the material hook and,
 * unless that returns zero, hands the lists to the mesh routines. Skin instances bring their own
 * vertex entries and borrow the object's primitive lists and materials. Except when several
 * instances are drawn together, an ArrayLock local to the call keeps vertex arrays locked across
 * neighbouring meshes of the same list.
 */
#include "renderlib/gl/zv_draw_object.h"

#include "renderlib/gl/zv_shader_select.h"
#include "renderlib/gl/zv_material.h"
#include "renderlib/gl/zv_mesh.h"
#include "renderlib/scene/zv_cull.h"
#include "renderlib/scene/zv_gl.h"

namespace {

zvMaterialHook g_hook;

// kZvPassAll shares no bit with the kinds or selectors, so it is swapped for this mask of all of
// them, 0x7 | 0x300.
constexpr uint32_t kAllRigidAndSkinned = 0x307;
constexpr uint32_t kMultiIndexKinds = 0xFF0000;

// The vertex list whose arrays are set up and locked; forgotten on every
// unlock so that the next mesh sets its arrays up again.
struct ArrayLock {
  int32_t index = -1;
  void Release() {
    if (index >= 0) zvGL.unlockArrays();
    index = -1;
  }
  // Sets up and locks the list unless it is the locked one.
  void Use(int32_t list, const zvVertexListEntry* entry, uint32_t mode, uint32_t options, bool skin) {
    // The index alone names the arrays, so one lock may serve only one object or skin instance.
    if (list == index) return;
    Release();
    if (skin)
      zvSetVertexArraysNoSkin(entry, mode);
    else
      zvSetVertexArrays(entry, mode, options);
    zvGL.lockArrays(0, entry->list->vertexCount);
    index = list;
  }
};

void BeginDraw(const zvObject* obj, const zvMatrix* nodeMatrices, uint32_t* nodeFlags, uint32_t pass, uint32_t mode,
               uint32_t options) {
  zvDrawContext& c = zvDrawCtx;
  c.object = obj;
  c.nodeMatrices = nodeMatrices;
  c.nodeFlags = nodeFlags;
  c.pass = pass;
  c.mode = mode;
  c.options = options;
  // -1 matches no index, so a hook comparing with the previous mesh cannot skip set-up on values
  // from an earlier call.
  c.prevMaterial = -1;
  c.prevVertexList = -1;
  zvGL.shadeModel(GL_SMOOTH);
  zvGL.polygonMode(GL_FRONT_AND_BACK, ((mode & kZvModeDebugColorMask) == 0x1000) ? GL_LINE : GL_FILL);
}

void BeginMesh(const zvObject* obj, const zvMesh& mesh, int32_t j, const zvVertexListEntry* entry) {
  zvDrawContext& c = zvDrawCtx;
  c.material = mesh.material;
  c.vertexList = mesh.vertexList;
  c.node = mesh.node;
  c.mesh = j;
  c.materialEntry = &obj->materials[mesh.material];
  c.vertexListEntry = entry;
  c.setUp = 0;
  // Cleared once per mesh, not per round of the repeat loop: a hook that sets it must clear it
  // again or return zero, or the mesh is drawn without end.
  c.repeat = 0;
}

bool Culled(const uint32_t* nodeFlags, const zvMesh& mesh) {
  return nodeFlags && (nodeFlags[mesh.node] & kZvNodeCulled);
}

// Runs the hook; true when the mesh is to be drawn.
bool SetUpMaterial(const zvMesh& mesh) {
  // A refused mesh leaves the previous indices alone, so they still name the last mesh whose state
  // was applied.
  if (!zvCallMaterialHook(&zvDrawCtx)) return false;
  zvDrawCtx.prevMaterial = mesh.material;
  zvDrawCtx.prevVertexList = mesh.vertexList;
  return true;
}

// One mesh of a rigid or skinned set of an object (zvDrawObject's table);
// noSkin: the whole-object draw under one modelview.
void DrawObjectMesh(const zvObject* obj, const zvMesh& mesh, bool skinnedSet, const zvMatrix* palette,
                    uint32_t mode, uint32_t options, ArrayLock* lock, bool noSkin) {
  const zvVertexListEntry* entry = &obj->vertexLists[mesh.vertexList];
  const zvPrimListEntry* prims = &obj->primLists[mesh.primList];
  if (entry->flags & kZvListPresent) {
    if (mode & (kZvModeNormalLines | kZvModeTangentLines)) {
      zvDrawMeshNormals(entry, prims, palette, mode, options);
    } else if (!noSkin && skinnedSet && !((options & kZvOptGpuBlend) && !(mode & kZvModeDebugColorMask))) {
      // Skinned sets come here without kZvOptGpuBlend, and also with it when a debug colour mode
      // is on. The lock is dropped first, so the next array draw sets its list up again.
      lock->Release();
      zvDrawMeshImmediate(entry, prims, palette, mode, options);
    } else {
      // The upload is tied to the option and not to the set, so rigid sets send their list's
      // palette too. It is repeated even for a list that is already locked.
      if (!noSkin && (options & kZvOptGpuBlend))
        zvUploadSkinPalette(palette, entry->list->palette, entry->list->paletteCount);
      lock->Use(mesh.vertexList, entry, mode, options, noSkin);
      zvDrawPrimList(prims, mode, options);
    }
  } else if (entry->flags & kMultiIndexKinds) {
    // Multi-index lists have lines for normals only; kZvModeTangentLines alone draws nothing for
    // them.
    if (!(mode & (kZvModeNormalLines | kZvModeTangentLines)))
      zvDrawMultiIndexList(entry, prims, palette, mode, options);
    else if (mode & kZvModeNormalLines)
      zvDrawMultiIndexListNormals(entry, prims, palette);
  }
}

const zvVertexListEntry* SkinEntry(const zvSkinInstance* inst, int32_t list) {
  // A skin entry has the vertex-list entry's layout.
  static_assert(sizeof(zvSkinEntry) == sizeof(zvVertexListEntry), "skin entry");
  // The assertion compares sizes only; the order of the fields must match as well for this cast to
  // hold.
  return reinterpret_cast<const zvVertexListEntry*>(&inst->entries[list]);
}

void DrawSkinMesh(const zvObject* obj, const zvMesh& mesh, const zvVertexListEntry* entry, uint32_t mode,
                  uint32_t options, ArrayLock* lock) {
  if (!(entry->flags & kZvListPresent)) return;
  const zvPrimListEntry* prims = &obj->primLists[mesh.primList];
  if (mode & (kZvModeNormalLines | kZvModeTangentLines)) {
    zvDrawMeshNormals(entry, prims, nullptr, mode, options);
    return;
  }
  // A null lock means the caller changes entries from draw to draw, so the arrays are set up each
  // time and not locked.
  if (lock) {
    lock->Use(mesh.vertexList, entry, mode, options, true);
  } else {
    zvSetVertexArraysNoSkin(entry, mode);
  }
  zvDrawPrimList(prims, mode, options);
}

// A set needs a kind and a selector in common with the pass. Pass 0x101 takes flags 0x101, but not
// 0x102 (no common kind) or 0x201 (no common selector).
bool ObjectSetTakesPart(uint32_t pass, uint32_t flags) {
  uint32_t m = pass & flags;
  return (m & kZvPassKinds) && (m & kZvPassSelectors);
}

// Only the pass's kind bits count here: pass 0x1 takes flags 0x201, and a set without
// kZvPassSkinned is left out whatever the pass says.
bool SkinSetTakesPart(uint32_t pass, uint32_t flags) {
  return (pass & flags & kZvPassKinds) && (flags & kZvPassSkinned);
}

void LoadModelview(const zvMatrix* m) {
  zvGL.matrixMode(GL_MODELVIEW);
  if (m)
    zvGL.loadMatrixf(m->m);
  else
    zvGL.loadIdentity();
}

}  // namespace

void zvSetMaterialHook(zvMaterialHook hook) { g_hook = hook; }
zvMaterialHook zvGetMaterialHook() { return g_hook; }
int32_t zvCallMaterialHook(zvDrawContext* ctx) { return g_hook ? g_hook(ctx) : zvSetUpMeshMaterial(ctx); }

void zvDrawObject(const zvObject* obj, const zvMatrix* nodeMatrices, uint32_t* nodeFlags, uint32_t pass,
                  uint32_t mode, uint32_t options) {
  if ((mode & kZvModeDrawNothing) || obj->meshSetCount <= 0) return;
  BeginDraw(obj, nodeMatrices, nodeFlags, pass, mode, options);
  uint32_t select = pass == kZvPassAll ? kAllRigidAndSkinned : pass;
  ArrayLock lock;
  for (int32_t s = 0; s < obj->meshSetCount; s++) {
    const zvMeshSet& set = obj->meshSets[s];
    if (!ObjectSetTakesPart(select, set.flags)) continue;
    zvDrawCtx.meshSet = s;
    bool skinned = (set.flags & kZvPassSkinned) != 0;
    // Skinned vertices are placed by the palette, so one identity load serves the set; rigid
    // meshes load their own matrix below.
    if (skinned) LoadModelview(nullptr);
    for (int32_t j = 0; j < set.meshCount; j++) {
      const zvMesh& mesh = set.meshes[j];
      if (Culled(nodeFlags, mesh)) continue;
      BeginMesh(obj, mesh, j, &obj->vertexLists[mesh.vertexList]);
      // The matrix goes by mesh.matrix, while culling goes by mesh.node; the two are separate
      // indices.
      if (set.flags & kZvPassRigid) LoadModelview(&nodeMatrices[mesh.matrix]);
      do {
        if (!SetUpMaterial(mesh)) break;
        DrawObjectMesh(obj, mesh, skinned, nodeMatrices, mode, options, &lock, false);
      } while (zvDrawCtx.repeat != 0);
    }
  }
  // ArrayLock has no destructor, so without this the arrays would stay locked after the return.
  lock.Release();
}

void zvDrawObjectWithMatrix(const zvObject* obj, const zvMatrix* modelview, uint32_t* nodeFlags, uint32_t pass,
                            uint32_t mode, uint32_t options) {
  if ((mode & kZvModeDrawNothing) || obj->meshSetCount <= 0) return;
  BeginDraw(obj, nullptr, nodeFlags, pass, mode, options);
  uint32_t select = pass == kZvPassAll ? kAllRigidAndSkinned : pass;
  LoadModelview(modelview);
  ArrayLock lock;
  for (int32_t s = 0; s < obj->meshSetCount; s++) {
    const zvMeshSet& set = obj->meshSets[s];
    if (!ObjectSetTakesPart(select, set.flags)) continue;
    zvDrawCtx.meshSet = s;
    for (int32_t j = 0; j < set.meshCount; j++) {
      const zvMesh& mesh = set.meshes[j];
      if (Culled(nodeFlags, mesh)) continue;
      BeginMesh(obj, mesh, j, &obj->vertexLists[mesh.vertexList]);
      do {
        if (!SetUpMaterial(mesh)) break;
        DrawObjectMesh(obj, mesh, false, nullptr, mode, options, &lock, true);
      } while (zvDrawCtx.repeat != 0);
    }
  }
  lock.Release();
}

void zvDrawSkinInstance(const zvSkinInstance* inst, const zvMatrix* modelview, uint32_t* nodeFlags, uint32_t pass,
                        uint32_t mode, uint32_t options) {
  const zvObject* obj = inst->object;
  if ((mode & kZvModeDrawNothing) || obj->meshSetCount <= 0) return;
  BeginDraw(obj, nullptr, nodeFlags, pass, mode, options);
  // Selector bits are not needed, as SkinSetTakesPart ignores them in the pass.
  uint32_t select = pass == kZvPassAll ? kZvPassKinds : pass;
  LoadModelview(modelview);
  ArrayLock lock;
  for (int32_t s = 0; s < obj->meshSetCount; s++) {
    const zvMeshSet& set = obj->meshSets[s];
    if (!SkinSetTakesPart(select, set.flags)) continue;
    zvDrawCtx.meshSet = s;
    for (int32_t j = 0; j < set.meshCount; j++) {
      const zvMesh& mesh = set.meshes[j];
      if (Culled(nodeFlags, mesh)) continue;
      const zvVertexListEntry* entry = SkinEntry(inst, mesh.vertexList);
      BeginMesh(obj, mesh, j, entry);
      do {
        if (!SetUpMaterial(mesh)) break;
        DrawSkinMesh(obj, mesh, entry, mode, options, &lock);
      } while (zvDrawCtx.repeat != 0);
    }
  }
  lock.Release();
}

void zvDrawSkinInstances(const zvSkinInstance* const* insts, const zvMatrix* const* modelviews,
                         uint32_t* const* nodeFlags, uint32_t pass, uint32_t mode, uint32_t options, int32_t count) {
  if (count < 1) return;
  // Materials, sets and primitive lists come from this one object, so every instance must belong
  // to it.
  const zvObject* obj = insts[0]->object;
  if ((mode & kZvModeDrawNothing) || obj->meshSetCount <= 0) return;
  BeginDraw(obj, nullptr, nodeFlags ? nodeFlags[0] : nullptr, pass, mode, options);
  uint32_t select = pass == kZvPassAll ? kZvPassKinds : pass;
  LoadModelview(nullptr);
  for (int32_t s = 0; s < obj->meshSetCount; s++) {
    const zvMeshSet& set = obj->meshSets[s];
    if (!SkinSetTakesPart(select, set.flags)) continue;
    zvDrawCtx.meshSet = s;
    for (int32_t j = 0; j < set.meshCount; j++) {
      const zvMesh& mesh = set.meshes[j];
      BeginMesh(obj, mesh, j, SkinEntry(insts[0], mesh.vertexList));
      do {
        // The hook runs once per round for all instances, with the context showing instance 0's
        // entry and flags, and even when every instance is culled.
        if (!SetUpMaterial(mesh)) break;
        for (int32_t k = 0; k < count; k++) {
          if (nodeFlags && Culled(nodeFlags[k], mesh)) continue;
          if (modelviews && modelviews[k]) LoadModelview(modelviews[k]);
          DrawSkinMesh(obj, mesh, SkinEntry(insts[k], mesh.vertexList), mode, options, nullptr);
        }
      } while (zvDrawCtx.repeat != 0);
    }
  }
}
