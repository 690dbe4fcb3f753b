// The model manager: the one block of loaded models, motions and material
// motions, the instance work slots, and the current scene's lighting, fog,
// camera and collision meshes. Static models and motions take the first
// rows and stay for the run; a scene's follow them and go with ReleaseScene.
#pragma once
#include <cstdint>

#include "renderlib/gl/zv_texlist.h"
#include "renderlib/scene/zv_matanim.h"
#include "renderlib/scene/zv_motion.h"
#include "renderlib/scene/zv_object.h"
#include "renderlib/scene/zv_pose.h"
#include "renderlib/scene/zv_skin.h"
#include "renderlib/scene/zv_types.h"

constexpr uint32_t kMaxModels = 256;
constexpr uint32_t kMaxMotions = 1024;
constexpr uint32_t kMaxMaterialMotions = 512;
constexpr uint32_t kInstanceWorkSlots = 512;
constexpr uint32_t kMaxCollisionMeshes = 8;
constexpr uint32_t kSceneFogRecords = 5;
constexpr uint32_t kNameBytes = 64;

// Per-node attribute bits taken from substrings of node names.
enum HitZoneBit : uint32_t {
  kHitColl = 0x0001,   // "_Coll": a hit part; the others count only with it
  kHitVital = 0x0002,
  kHitHead = 0x0004,
  kHitNeck = 0x0008,
  kHitChest = 0x0010,
  kHitWaist = 0x0020,  // "_West"
  kHitLarm = 0x0040,
  kHitRarm = 0x0080,
  kHitLleg = 0x0100,
  kHitRleg = 0x0200,
  kHitTail = 0x0400,
  kHitFin = 0x0800,
  kHitHorn = 0x1000,
  kHitVdisp = 0x2000,
  kHitCdisp = 0x4000,
  kHitHard = 0x8000,
};
// The bits of one node name (null: 0).
uint32_t HitZoneBitsOf(const char* name);

struct ModelEntry {
  zvObject* object;      // the object that draws: base, or the material work copy
  zvObject* base;        // run-time copy made by the object set-up
  zvObject* other;       // while a work copy is in use, the base object; else null
  zvSkinInstance* skin;  // software-blending work
  zvTexList* texList;    // null without a texture-list chunk
  void* texListMemory;
  zvNodeNameList* nodeNames;  // null without a node-name file
  uint32_t* hitZones;         // one word per node
  // The material motion the work copy was made for: instances apply their
  // material motion only while it is this one.
  const zvMaterialMotion* copyMotion;
  char name[kNameBytes];  // empty: no model (missing or unreadable file)
};

// A node motion (motion) or a material motion (material); empty name when
// the file was missing or held no motion.
struct MotionEntry {
  zvMotion* motion;
  zvMaterialMotion* material;
  char name[kNameBytes];
  char baseName[kNameBytes];  // node motions: the file name after its last '/'
};

// The buffers of one model instance; free while palette is null.
struct InstanceWork {
  zvMatrix* palette;        // the object's palette size
  uint32_t* nodeFlags;      // node count, bit 0 culled
  zvPoseNode* blendPose;    // node count
  zvPoseNode* poseCopy;     // node count
  zvPoseNode* currentPose;  // node count
  zvMatrix* nodeMatrices;   // node count, view space of the last update
  zvMatrix* secondMatrices;  // node count
  // Bumped every time the slot is freed: an instance that remembers an
  // older generation no longer owns the slot.
  uint32_t generation;
};

// 36 floats: world ambient (3 + 1 zero), world lights 0 and 1 (direction 3,
// colour 4), object ambient (3 + 1 zero), object lights 0 and 1.
struct SceneLight {
  float direction[3];
  float colour[4];
};
struct SceneLighting {
  float worldAmbient[4];
  SceneLight world[2];
  float objectAmbient[4];
  SceneLight object[2];
};
static_assert(sizeof(SceneLighting) == 36 * 4, "scene lighting");

struct SceneFog {
  float colour[3];
  float zero;
  float start, end;  // linear fog distances
};

// One built collision object of the scene (0 ground triangles, 1 walls).
struct CollisionMesh {
  uint32_t kind;
  char name[kNameBytes];
  void* elements;
  uint32_t elementCount;
};

struct ModelManager {
  char sceneName[kNameBytes];
  ModelEntry models[kMaxModels];
  uint32_t modelCount;
  MotionEntry motions[kMaxMotions];
  uint32_t motionCount;
  MotionEntry materialMotions[kMaxMaterialMotions];
  uint32_t materialMotionCount;
  InstanceWork work[kInstanceWorkSlots];
  SceneLighting lighting;
  const void* camera;  // the current camera record
  CollisionMesh collision[kMaxCollisionMeshes];
  uint32_t collisionCount;
  zvMatrix view;
  zvMatrix projection;
  uint32_t fov;  // binary angle
  float aspect;
  SceneFog fog[kSceneFogRecords];
  float translucentSplitDepth;  // 20.0 after a scene load
  float dofFarDepth;            // 60.0 after a scene load
};

ModelManager* GetModelManager();
// Zeroes the block (render initialisation). Frees nothing.
void ClearModelManager();
uint32_t GetModelCount();

// Fills one row from the model file (and the node-name file, null for
// none). A missing file, a file without an object or one whose set-up
// fails leaves the row empty (a log line for the last two), so no instance
// binds to it.
void LoadModel(ModelEntry* entry, const char* modelPath, const char* nodeNamePath, const char* name);
// Frees everything the row holds and zeroes it.
void ReleaseModel(ModelEntry* entry);
// First loaded row with that name, or null (null name: null).
ModelEntry* FindModelByName(const char* name);

// Reads a motion file into a node-motion row (material false) or a material
// motion row (true); a missing file or one without its chunk leaves the row
// empty.
void LoadMotionEntry(MotionEntry* entry, const char* path, const char* name, bool material);

uint32_t CountStaticModels();
void LoadStaticModel(uint32_t n);
void ResetModelsToStatic();
void LoadStaticModels();
uint32_t CountStaticMotions();
void LoadStaticMotion(uint32_t n);
void ResetMotionsToStatic();
void LoadStaticMotions();

// Releases everything a scene brought: scene models and motions, every
// material motion, every instance work slot (static models' instances
// included), the material work copies of static models, and the scene's
// lighting, camera, collision meshes, matrices and fog.
void ReleaseScene();
