/*
 * Loads model and motion files into the rows of one global block and gives back what a scene added
 * to it. A load reads the whole file, extracts the wanted chunk into memory of its own, frees the
 * file and fills the row, with the name copied in near the end. Static tables fill the first rows,
 * and the counts are then set to the static totals so that scene rows can follow. ReleaseScene
 * relies on that split to tell which rows to free, and it also frees the instance work slots, so
 * instances must be bound again afterwards.
 */
#include "render/model_manager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/data_root.h"
#include "framework/datafile.h"
#include "render/chunk_file.h"
#include "render/dds_texture.h"
#include "render/model_instance.h"
#include "render/scene_list.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_nodename.h"
#include "renderlib/scene/zv_setup.h"

namespace {

ModelManager g_manager;

struct HitZoneName {
  const char* text;
  uint32_t bit;
};
// Matched as case-sensitive substrings, so one name can set several bits: "_Head_Hard_Coll" gives
// 0x0001 + 0x0004 + 0x8000 = 0x8005. A longer word such as "_Finger" also sets the "_Fin" bit.
const HitZoneName kHitZoneNames[] = {
    {"_Vital", kHitVital}, {"_Head", kHitHead}, {"_Neck", kHitNeck}, {"_Chest", kHitChest},
    {"_West", kHitWaist},  {"_Larm", kHitLarm}, {"_Rarm", kHitRarm}, {"_Lleg", kHitLleg},
    {"_Rleg", kHitRleg},   {"_Tail", kHitTail}, {"_Fin", kHitFin},   {"_Horn", kHitHorn},
    {"_Vdisp", kHitVdisp}, {"_Cdisp", kHitCdisp}, {"_Hard", kHitHard},
};

// Keeps at most 63 characters and the terminator. Lookups compare the stored text with the full
// name asked for, so a longer name would not be found.
void CopyName(char* dest, const char* name) {
  snprintf(dest, kNameBytes, "%s", name ? name : "");
}

const char* AfterLastSlash(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

void* Allocate(uint32_t bytes) { return calloc(1, bytes ? bytes : 1); }

// The material work copy of a static model goes with the scene whose
// material motion it was made for.
void DropMaterialCopy(ModelEntry* e) {
  // Without a copy, object is the base itself and must not be freed here.
  if (!e->other) return;
  free(e->object);
  e->object = e->other;
  e->other = nullptr;
  e->copyMotion = nullptr;
}

}  // namespace

uint32_t HitZoneBitsOf(const char* name) {
  if (!name || !strstr(name, "_Coll")) return 0;
  uint32_t bits = kHitColl;
  for (const HitZoneName& z : kHitZoneNames)
    if (strstr(name, z.text)) bits |= z.bit;
  return bits;
}

ModelManager* GetModelManager() { return &g_manager; }
// Slot generations return to 0 as well, so call this before anything is loaded or any instance is
// bound.
void ClearModelManager() { memset(&g_manager, 0, sizeof g_manager); }
uint32_t GetModelCount() { return g_manager.modelCount; }

void LoadModel(ModelEntry* entry, const char* modelPath, const char* nodeNamePath, const char* name) {
  uint32_t size = 0;
  char reason[96];
  void* file = DataFileLoadWithReason(modelPath, &size, reason, sizeof reason);
  if (!file) {
    printf("LoadModel: %s%s: %s; model \"%s\" not loaded\n", DataRoot(), modelPath ? modelPath : "", reason,
           name ? name : "");
    return;
  }
  // Lines name the file as the load did: root and all.
  char full[kDataPathMax];
  DataPath(full, sizeof full, modelPath);
  zvObject* located = nullptr;
  ModelTextureListDesc* texDesc = nullptr;
  LocateObjectChunks(&located, &texDesc, file, size, full);
  if (!located) {
    // A model file without its object is a missing model; every scene that
    // lists it tries again, so it is said once.
    char reason[160];
    snprintf(reason, sizeof reason, "holds no object; model \"%s\" not loaded", name ? name : "");
    DataFileSayOnce("LoadModel", full, reason, file, size);
    MemFree(file);
    free(texDesc);
    return;
  }
  // The located object and the texture description are blocks of their own, each freed separately,
  // so the file can go now.
  MemFree(file);
  // The draw path binds texture indices without a check: one past the
  // model's texture list makes the model unusable.
  const uint32_t textures = texDesc && texDesc->count > 0 ? static_cast<uint32_t>(texDesc->count) : 0;
  if (texDesc && !zvCheckObjectTextureIndices(located, textures, full)) {
    printf("LoadModel: model \"%s\" not loaded\n", name ? name : "");
    free(located);
    free(texDesc);
    return;
  }
  // A failure before this point leaves the row as it was; one after it leaves the row empty.
  ReleaseModel(entry);
  uint32_t setUpSize = zvCalcObjectSetUpSize(located, kZvSetUpClientSkinned);
  zvObject* base = static_cast<zvObject*>(Allocate(setUpSize));
  if (zvSetUpObject(base, located, kZvSetUpClientSkinned) == 0) {
    printf("LoadModel: %s: object set-up failed; model \"%s\" not loaded\n", full, name ? name : "");
    free(base);
    free(located);
    free(texDesc);
    return;
  }
  free(located);
  uint32_t skinSize = zvCalcSkinInstanceSize(base, 0);
  zvSkinInstance* skin = static_cast<zvSkinInstance*>(Allocate(skinSize));
  // A size of zero counts as failure, yet Allocate still returned a byte, so skin is freed either
  // way. The base is fully set up by now and must be released before its memory is freed.
  if (skinSize == 0 || zvSetUpSkinInstance(skin, base, 0) == 0) {
    printf("LoadModel: %s: skin set-up failed; model \"%s\" not loaded\n", full, name ? name : "");
    zvReleaseObject(base);
    free(base);
    free(skin);
    free(texDesc);
    return;
  }
  entry->object = entry->base = base;
  entry->skin = skin;

  if (texDesc) {
    char directory[256];
    const char* slash = strrchr(modelPath, '/');
    // The directory keeps its slash: "model/em/a.bin" gives length 9 and "model/em/". One that
    // would not fit with its terminator becomes empty.
    size_t dirLength = slash ? static_cast<size_t>(slash - modelPath) + 1 : 0;
    if (dirLength >= sizeof directory) dirLength = 0;
    memcpy(directory, modelPath, dirLength);
    directory[dirLength] = '\0';
    entry->texListMemory = Allocate(zvEstimateTexListSize(textures));
    zvInitTexList(&entry->texList, textures, entry->texListMemory);
    LoadModelTextures(directory, entry->texList, texDesc);  // a failed texture does not stop the model
    free(texDesc);
  }

  if (nodeNamePath) {
    uint32_t nnSize = 0;
    void* nn = DataFileLoad(nodeNamePath, &nnSize);
    if (nn) {
      LocateNodeNameChunk(&entry->nodeNames, nn, nnSize, nodeNamePath);
      MemFree(nn);
    }
  }
  uint32_t nodes = base->nodeCount > 0 ? static_cast<uint32_t>(base->nodeCount) : 0;
  // One 4-byte word per node, all zero when the node names are absent or could not be read.
  entry->hitZones = static_cast<uint32_t*>(Allocate(nodes * 4));
  for (uint32_t i = 0; i < nodes; i++)
    entry->hitZones[i] = entry->nodeNames ? HitZoneBitsOf(zvGetNodeName(entry->nodeNames, static_cast<int32_t>(i))) : 0;
  CopyName(entry->name, name);
}

void ReleaseModel(ModelEntry* e) {
  if (e->base) zvReleaseObject(e->base);
  if (e->other) free(e->object);  // the work copy shares the base's buffers
  free(e->base);
  // The textures go before texListMemory, the memory the list was set up in.
  if (e->texList) DeleteModelTextures(e->texList);
  free(e->texListMemory);
  free(e->skin);
  free(e->nodeNames);
  free(e->hitZones);
  memset(e, 0, sizeof *e);
}

// Stops at the first match, so a static model is found before a scene model of the same name, the
// reverse of SetModel.
ModelEntry* FindModelByName(const char* name) {
  if (!name) return nullptr;
  for (uint32_t i = 0; i < g_manager.modelCount && i < kMaxModels; i++)
    if (g_manager.models[i].object && strcmp(g_manager.models[i].name, name) == 0) return &g_manager.models[i];
  return nullptr;
}

void LoadMotionEntry(MotionEntry* entry, const char* path, const char* name, bool material) {
  uint32_t size = 0;
  char reason[96];
  void* file = DataFileLoadWithReason(path, &size, reason, sizeof reason);
  if (!file) {
    printf("LoadMotionEntry: %s%s: %s; \"%s\" not loaded\n", DataRoot(), path ? path : "", reason, name ? name : "");
    return;
  }
  // Reached only once the new file is in memory; a file that cannot be read leaves the old motion
  // in the row.
  free(entry->motion);
  free(entry->material);
  memset(entry, 0, sizeof *entry);
  char full[kDataPathMax];
  DataPath(full, sizeof full, path);
  if (material)
    zvLocateMaterialMotion(&entry->material, file, size, full);
  else
    LocateMotionChunk(&entry->motion, file, size, full);
  if (!entry->motion && !entry->material) {
    char reason[160];
    snprintf(reason, sizeof reason, "holds no %s; \"%s\" not loaded", material ? "material motion" : "motion",
             name ? name : "");
    // Takes the file's bytes, so it has to run before MemFree.
    DataFileSayOnce("LoadMotionEntry", full, reason, file, size);
    MemFree(file);
    return;
  }
  MemFree(file);
  CopyName(entry->name, name);
  if (!material) CopyName(entry->baseName, AfterLastSlash(path));
}

uint32_t CountStaticModels() {
  const StaticModelRow* rows = GetStaticModelRows();
  uint32_t n = 0;
  while (n < kMaxModels && rows[n].file) n++;
  return n;
}

void LoadStaticModel(uint32_t n) {
  if (n >= kMaxModels) return;
  const StaticModelRow& r = GetStaticModelRows()[n];
  if (r.file) LoadModel(&g_manager.models[n], r.file, r.nodeNames, r.name);
}

void ResetModelsToStatic() { g_manager.modelCount = GetStaticModelCount(); }

void LoadStaticModels() {
  // Table row n goes to manager row n even if an earlier load failed; the searches skip such a gap
  // because its object is null.
  for (uint32_t n = 0; n < CountStaticModels(); n++) LoadStaticModel(n);
  ResetModelsToStatic();
}

uint32_t CountStaticMotions() {
  const StaticMotionRow* rows = GetStaticMotionRows();
  uint32_t n = 0;
  while (n < kMaxMotions && rows[n].file) n++;
  return n;
}

void LoadStaticMotion(uint32_t n) {
  if (n >= kMaxMotions) return;
  const StaticMotionRow& r = GetStaticMotionRows()[n];
  if (r.file) LoadMotionEntry(&g_manager.motions[n], r.file, r.name, false);
}

void ResetMotionsToStatic() { g_manager.motionCount = GetStaticMotionCount(); }

void LoadStaticMotions() {
  for (uint32_t n = 0; n < CountStaticMotions(); n++) LoadStaticMotion(n);
  ResetMotionsToStatic();
}

void ReleaseScene() {
  ModelManager& m = g_manager;
  uint32_t staticModels = GetStaticModelCount();
  // Needs the old count, so it runs before modelCount is reset: with 40 static rows and a count of
  // 52, rows 40 to 51 are released.
  for (uint32_t i = staticModels; i < m.modelCount && i < kMaxModels; i++) ReleaseModel(&m.models[i]);
  // Done before the material motions are freed below, since copyMotion points at one of them.
  for (uint32_t i = 0; i < staticModels && i < kMaxModels; i++) DropMaterialCopy(&m.models[i]);
  m.modelCount = staticModels;

  uint32_t staticMotions = GetStaticMotionCount();
  for (uint32_t i = staticMotions; i < m.motionCount && i < kMaxMotions; i++) {
    // Node-motion rows are loaded with material false, so motion is the one block they own.
    free(m.motions[i].motion);
    memset(&m.motions[i], 0, sizeof m.motions[i]);
  }
  m.motionCount = staticMotions;
  // Goes over the whole table, not just materialMotionCount rows; free accepts the null pointers
  // of unused ones.
  for (uint32_t i = 0; i < kMaxMaterialMotions; i++) {
    free(m.materialMotions[i].material);
    memset(&m.materialMotions[i], 0, sizeof m.materialMotions[i]);
  }
  m.materialMotionCount = 0;

  // Slots in use change generation here, so GetInstanceWork answers null for the instances that
  // held them, and those stop being stepped until SetModel binds them again.
  for (uint32_t i = 0; i < kInstanceWorkSlots; i++) FreeInstanceWork(i);

  memset(&m.lighting, 0, sizeof m.lighting);
  // The camera record is not owned by the manager, so the pointer is dropped without a free.
  m.camera = nullptr;
  for (uint32_t i = 0; i < kMaxCollisionMeshes; i++) {
    free(m.collision[i].elements);
    memset(&m.collision[i], 0, sizeof m.collision[i]);
  }
  m.collisionCount = 0;
  memset(&m.view, 0, sizeof m.view);
  memset(&m.projection, 0, sizeof m.projection);
  m.fov = 0;
  m.aspect = 0.0f;
  memset(m.fog, 0, sizeof m.fog);
  m.translucentSplitDepth = 0.0f;
  m.dofFarDepth = 0.0f;
  FreeCollisionGrid();
}
