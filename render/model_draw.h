// Model drawing: an instance's pose from its motion, its node and palette
// matrices in view space with culling and the distance fade, and drawing it
// at once or queueing it for the scene render's second pass and its
// depth-sorted translucent lists; the node position queries.
#pragma once
#include <cstdint>

#include "render/model_instance.h"
#include "renderlib/scene/zv_types.h"

struct ModelEntry;
struct InstanceWork;

// DrawModelInstance modes.
enum ModelDrawMode : uint8_t {
  kModelDrawAll = 0,         // every pass now
  kModelDrawSecondPass = 1,  // opaque and punch-through now, translucent meshes in the second pass
  kModelDrawOverlay = 2,     // the overlay translucent list
};
// DrawModelPasses bits.
enum ModelPassBit : uint32_t {
  kPassOpaque = 1,
  kPassPunch = 2,
  kPassTranslucent = 4,
};

enum TranslucentListId { kTranslucentFar = 0, kTranslucentNear = 1, kTranslucentOverlay = 2, kTranslucentLists = 3 };
constexpr uint32_t kSecondPassCapacity = 2048;
constexpr uint32_t kTranslucentCapacity = 1022;

struct InstanceQueue {
  ModelInstance* items[kSecondPassCapacity];
  uint32_t count;
  uint32_t capacity;
  uint32_t dropped;  // this frame, reported when the queue is emptied
};

void UpdateModelPose(ModelInstance* instance);
// 1 visible (drawn := 1, alpha stepped), 0 rejected.
int UpdateModelMatrices(ModelInstance* instance, const zvMatrix* orientation, const float position[3]);
int UpdateModelMatricesNoCull(ModelInstance* instance, const zvMatrix* orientation, const float position[3]);
int UpdateModelMatricesEx(ModelInstance* instance, const zvMatrix* orientation, const float position[3],
                          uint32_t cull);
void DrawModelInScene(ModelInstance* instance, uint8_t mode);
void DrawModelInViewport(ModelInstance* instance, uint8_t row, uint8_t mode);
void DrawModelInstance(ModelInstance* instance, int row, uint8_t mode);
void DrawModelInSceneAndShow(ModelInstance* instance, uint8_t mode);
void DrawModelPasses(ModelInstance* instance, ModelEntry* entry, InstanceWork* work, uint32_t passes);
// World position of the last node meeting the mask / of the named node at
// the last matrix update: 1, or 0 and out untouched when there is none.
int GetNodePosByFlag(const ModelInstance* instance, float out[3], uint32_t mask);
int GetNodePosByName(const ModelInstance* instance, float out[3], const char* name);
// The same for node n of the model.
int GetNodePosByIndex(const ModelInstance* instance, float out[3], int32_t node);
// Node n's view-space matrix of the last matrix update, or null when the
// instance holds no work or n is no node of its model.
const zvMatrix* GetNodeViewMatrix(const ModelInstance* instance, int32_t node);

// The scene render's queues. A full queue drops the instance; the drops of a
// frame are logged once when the queue is emptied.
InstanceQueue* GetSecondPassList();
InstanceQueue* GetTranslucentList(int list);
void EmptyModelQueues();
// Sorted by view depth, farthest (most negative) first; equal depths keep
// their arrival order. 0 when the list is full.
int InsertTranslucent(InstanceQueue* list, ModelInstance* instance);
int AppendSecondPass(ModelInstance* instance);
// The alpha step of one drawn frame: 0.05, or 0.1 at 30 frames a second.
float FadeStep();
// Fog of the instance's record when fog is applied (1), else 0.
int ApplyInstanceFog(const ModelInstance* instance);
void EndInstanceFog(int applied);
