// Task groups: ten fixed pools of task objects with kind tables.
#pragma once
#include <cstdint>

#include "render/model_instance.h"
#include "renderlib/scene/zv_types.h"

struct TaskObject;
typedef void (*TaskFunc)(TaskObject* object);

enum TaskGroupId : uint32_t {
  kGroupStageParts = 0,
  kGroupPlayer = 1,
  kGroupProjectiles = 2,
  kGroupEnemies = 3,
  kGroupEffects = 4,
  kGroupCameras = 5,
  kGroupSceneTasks = 6,
  kGroupProps = 7,
  kGroupOverlays = 8,
  kGroupSystem = 9,
  kTaskGroupCount = 10,
};

// The header every pooled object starts with; group data follows it.
struct TaskObject {
  uint8_t active;
  uint8_t group_byte1;  // enemies: dead flag
  uint8_t group_byte2;  // enemies: action flag
  uint8_t visible;
  uint32_t draw_layer;
  uint32_t group;
  uint32_t kind;
  TaskFunc update;
  TaskFunc draw;
  // Called only in the shadow pass, for the objects of draw layer 3.
  TaskFunc shadow_caster;
  ModelInstance model;
  TaskObject* link;
  uint32_t group_words[4];
  zvVec position;
  zvQuat orientation;
  zvMatrix orientation_matrix;
};

// Scene tasks (group 6) carry their own work after the header.
enum { kSceneTaskWorkSize = 1280 };
struct SceneTaskObject {
  TaskObject task;
  alignas(8) uint8_t work[kSceneTaskWorkSize];
};
// The work of a scene task as its kind's record.
template <class T>
T* SceneTaskWork(TaskObject* object) {
  static_assert(sizeof(T) <= kSceneTaskWorkSize, "scene task work too large");
  return reinterpret_cast<T*>(reinterpret_cast<SceneTaskObject*>(object)->work);
}

struct TaskKindEntry {
  int32_t kind;
  TaskFunc setup;
};

struct TaskGroup {
  uint32_t id;
  void* first;
  uint32_t element_size;
  uint32_t count;
  const TaskKindEntry* kinds;
  uint32_t kind_count;
  uint32_t default_layer;
};

const TaskGroup* GetTaskGroup(uint32_t group);
TaskObject* TaskGroupBase(uint32_t group);
// Object i of a group (no range check beyond the group's count: null).
TaskObject* TaskGroupObject(uint32_t group, uint32_t index);

// First free slot, cleared, active, default layer, identity orientation and
// the kind's set-up function as its update; null when the group is full.
// A kind missing from the group's table gets no set-up function.
TaskObject* CreateTask(uint32_t group, int32_t kind);
void DeleteTask(TaskObject* object);
void ClearTaskGroup(uint32_t group);
// Zeroes GameWork and DebugSwitches and clears all ten groups.
void ResetTaskSystem();
void UpdateTaskGroup(uint32_t group);

void SetTaskUpdate(TaskObject* object, TaskFunc fn);
void SetTaskDraw(TaskObject* object, TaskFunc fn);
void SetTaskPreDraw(TaskObject* object, TaskFunc fn);

// The set-up of kinds whose creator installs the functions itself.
void TaskEmptySetup(TaskObject* object);
