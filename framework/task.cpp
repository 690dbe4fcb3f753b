#include "framework/task.h"

#include <cstring>

#include "cabinet/debug_tools.h"
#include "enemy/egg.h"
#include "enemy/enemy_kinds.h"
#include "effect/damage_overlay.h"
#include "effect/effect_group.h"
#include "effect/overlay_kinds.h"
#include "enemy/enemy_work.h"
#include "framework/game_work.h"
#include "framework/lua_runner.h"
#include "framework/player_walker.h"
#include "framework/rocket.h"
#include "framework/weapon_model.h"
#include "render/camera_object.h"
#include "render/stage_parts.h"
#include "render/world_props.h"
#include "screen/screen_kinds.h"

GameWork gGameWork;
uint32_t DebugSwitches[kDebugSwitchWords];

void TaskEmptySetup(TaskObject*) {}

namespace {

// The pools. Groups whose objects are not written yet hold plain headers;
// each takes its own element type when its objects land.
TaskObject g_stage_parts[8];
PlayerWalker g_player[8];
RocketWork g_projectiles[32];
EnemyWork g_enemies[128];
EffectObject g_effects[256];
CameraObject g_cameras[8];
SceneTaskObject g_scene_tasks[32];
// Props of every kind share the group: eggs, the weapon and arm models, the
// ground prop and the bridge parts; a slot fits the largest record.
union PropSlot {
  TaskObject task;
  EggWork egg;
  PropObject prop;
  WeaponModelObject weapon;
  ArmModelObject arms;
};
PropSlot g_props[16];
// The overlays keep their work after the header, as the scene tasks do.
SceneTaskObject g_overlays[8];
TaskObject g_system[16];

// Kind tables. A null set-up stands for a kind whose code is not in the
// program yet: such an object is created but never updated.
const TaskKindEntry kStagePartKinds[] = {
    {0, CheckerFloorCreate}, {1, StageSkyCreate},  {2, StageDistantCreate},
    {3, StageBaseCreate},    {4, StageSobjCreate}, {5, StageEffectCreate},
};
const TaskKindEntry kPlayerKinds[] = {
    {0, FreeMovePlayerCreate},  // debug free-move player
    {1, PlayerWalkerCreate},  // player walker
};
const TaskKindEntry kProjectileKinds[] = {
    {0, RocketCreate},  // rocket
};
const TaskKindEntry kEnemyKinds[] = {
    {0, EnemyKindCreate}, {1, EnemyKindCreate}, {2, EnemyKindCreate}, {3, EnemyKindCreate},
    {4, EnemyKindCreate}, {5, EnemyKindCreate}, {6, EnemyKindCreate}, {7, EnemyKindCreate},
    {8, EnemyKindCreate}, {9, EnemyKindCreate},
};
const TaskKindEntry kCameraKinds[] = {
    {0, FollowCameraCreate},     // follow camera
    {1, TurntableCameraCreate},  // turntable camera
    {2, GameCameraCreate},       // game camera
    {3, TaskEmptySetup},  // scene and script cameras: set up by their creator
};
const TaskKindEntry kSceneTaskKinds[] = {
    {0, LogoScreenInit},  {1, TitleScreenInit},  {2, StageSelectScreenInit},  {3, WeaponSelectScreenInit},
    {4, GameHudInit},  {5, TouchPanelMapInit},
    {6, nullptr},  {7, nullptr},  {9, BonusTitleScreenInit},  {10, nullptr}, {11, StillImageScreenInit},
    {12, TaskEmptySetup},  // weapon models: the list's operations step and draw them
    {13, TaskEmptySetup},  // weapon select prompt: set up by its creator
    {14, MarkerInit}, {15, CutInInit}, {16, nullptr}, {17, InterstitialModelSetup}, {18, nullptr},
    {19, StageMapModelCreate}, {20, nullptr}, {8, nullptr},  {21, nullptr}, {22, TipsScreen}, {23, nullptr},
    {24, ScriptSpriteInit}, {25, nullptr}, {26, nullptr},
};
const TaskKindEntry kPropKinds[] = {
    {0, EggCreate},          // egg
    {1, WeaponModelCreate},  // weapon model
    {2, ArmModelCreate},     // arms model
    {3, GroundPropCreate},   // ground prop
    {4, TaskEmptySetup},  // rope bridge parts: set up by their creator
};
const TaskKindEntry kOverlayKinds[] = {
    {0, ContinueInit},          // continue
    {1, JoinInInit},            // join-in
    {2, NameEntryOverlayInit},  // name entry
    {3, GameOverTimerInit},     // game-over timer
};
const TaskKindEntry kSystemKinds[] = {
    {0, TaskEmptySetup},
    {1, nullptr},  // processing-time meter display
    {2, nullptr},  // touch and mouse cursor marker
};

#define POOL(id, array, kinds, layer) \
  {id, array, sizeof(array[0]), sizeof(array) / sizeof(array[0]), kinds, sizeof(kinds) / sizeof(kinds[0]), layer}

const TaskGroup kTaskGroups[kTaskGroupCount] = {
    POOL(0, g_stage_parts, kStagePartKinds, 4), POOL(1, g_player, kPlayerKinds, 3),
    POOL(2, g_projectiles, kProjectileKinds, 3), POOL(3, g_enemies, kEnemyKinds, 3),
    POOL(4, g_effects, kEffectClassTable, 6),        POOL(5, g_cameras, kCameraKinds, 0),
    POOL(6, g_scene_tasks, kSceneTaskKinds, 8), POOL(7, g_props, kPropKinds, 3),
    POOL(8, g_overlays, kOverlayKinds, 8),      POOL(9, g_system, kSystemKinds, 9),
};
#undef POOL

TaskObject* ObjectAt(const TaskGroup& g, uint32_t index) {
  return reinterpret_cast<TaskObject*>(static_cast<uint8_t*>(g.first) + static_cast<size_t>(index) * g.element_size);
}

void SetIdentity(TaskObject* o) {
  o->orientation = zvQuat{0.0f, 0.0f, 0.0f, 1.0f};
  for (int i = 0; i < 16; ++i) o->orientation_matrix.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Close the object's script state, release its model instance, zero it.
void ReleaseObject(const TaskGroup& g, TaskObject* o) {
  if (g.id == kGroupEnemies) LuaStateClose(&reinterpret_cast<EnemyWork*>(o)->lua);
  if (g.id == kGroupCameras) LuaStateClose(&reinterpret_cast<CameraObject*>(o)->lua);
  ClearModelInstance(&o->model);
  memset(static_cast<void*>(o), 0, g.element_size);
}

}  // namespace

const TaskGroup* GetTaskGroup(uint32_t group) {
  return group < kTaskGroupCount ? &kTaskGroups[group] : nullptr;
}

TaskObject* TaskGroupBase(uint32_t group) {
  const TaskGroup* g = GetTaskGroup(group);
  return g ? ObjectAt(*g, 0) : nullptr;
}

TaskObject* TaskGroupObject(uint32_t group, uint32_t index) {
  const TaskGroup* g = GetTaskGroup(group);
  if (g == nullptr || index >= g->count) return nullptr;
  return ObjectAt(*g, index);
}

TaskObject* CreateTask(uint32_t group, int32_t kind) {
  const TaskGroup* g = GetTaskGroup(group);
  if (g == nullptr || g->count == 0) return nullptr;
  for (uint32_t i = 0; i < g->count; ++i) {
    TaskObject* o = ObjectAt(*g, i);
    if (o->active) continue;
    memset(static_cast<void*>(o), 0, g->element_size);
    o->active = 1;
    o->draw_layer = g->default_layer;
    SetIdentity(o);
    o->group = g->id;
    o->kind = static_cast<uint32_t>(kind);
    for (uint32_t k = 0; k < g->kind_count; ++k) {
      if (g->kinds[k].kind == kind) {
        o->update = g->kinds[k].setup;
        break;
      }
    }
    return o;
  }
  return nullptr;
}

void DeleteTask(TaskObject* object) {
  if (object == nullptr || !object->active) return;
  const TaskGroup* g = GetTaskGroup(object->group);
  if (g == nullptr) return;
  ReleaseObject(*g, object);
}

void ClearTaskGroup(uint32_t group) {
  const TaskGroup* g = GetTaskGroup(group);
  if (g == nullptr) return;
  for (uint32_t i = 0; i < g->count; ++i) ReleaseObject(*g, ObjectAt(*g, i));
}

void ResetTaskSystem() {
  memset(static_cast<void*>(&gGameWork), 0, sizeof gGameWork);
  memset(DebugSwitches, 0, sizeof DebugSwitches);
  for (uint32_t g = 0; g < kTaskGroupCount; ++g) ClearTaskGroup(g);
}

void UpdateTaskGroup(uint32_t group) {
  const TaskGroup* g = GetTaskGroup(group);
  if (g == nullptr) return;
  for (uint32_t i = 0; i < g->count; ++i) {
    TaskObject* o = ObjectAt(*g, i);
    if (o->active && o->update) o->update(o);
  }
}

void SetTaskUpdate(TaskObject* object, TaskFunc fn) { object->update = fn; }
void SetTaskDraw(TaskObject* object, TaskFunc fn) { object->draw = fn; }
void SetTaskPreDraw(TaskObject* object, TaskFunc fn) { object->shadow_caster = fn; }
