/*
 * Holds one stage's player-death data in a single global block and uses it to set up the death
 * scene. DieCameraLoad empties the block, runs the Lua scripts and fills two row arrays; the
 * lookups then search those arrays by index, key or id. The two placement functions join the rows
 * with the player walker, the enemy pool and the camera object given at load, so they depend on a
 * load having come first.
 */
#include "framework/death_camera.h"

#include <cstdio>
#include <cstring>

#include "enemy/enemy_spawn.h"
#include "enemy/enemy_work.h"
#include "framework/datafile.h"
#include "framework/lua_runner.h"
#include "framework/param_reader.h"
#include "framework/player_record.h"
#include "framework/player_walker.h"
#include "render/angle.h"
#include "render/camera_object.h"

namespace {
DeathCameraParams g_death;

void ReadCameraRows(lua_State* L, const char* stage_name) {
  uint32_t count = LuaCountRows(L, "die_camera_pos", kParamFloat, kLuaListMax);
  if (count == 0) return;
  g_death.camera_pos = static_cast<float(*)[3]>(MemAlloc(sizeof(float[3]) * count));
  if (g_death.camera_pos == nullptr) {
    printf("DieCameraLoad: %s: no memory for %u camera rows\n", stage_name, count);
    return;
  }
  // MemAlloc hands out uninitialised memory; zeroed first, a field the reader leaves unwritten is
  // 0.
  memset(g_death.camera_pos, 0, sizeof(float[3]) * count);
  for (uint32_t r = 0; r < count; ++r) {
    float* pos = g_death.camera_pos[r];
    const LuaFieldSlot slots[] = {
        {nullptr, 0, 0},
        {&pos[0], kParamFloat, 4},
        {&pos[1], kParamFloat, 4},
        {&pos[2], kParamFloat, 4},
    };
    LuaReadRow(L, "die_camera_pos", static_cast<int>(r), 4, slots);
  }
  // Set last: after an empty list or a failed allocation the count stays 0, and DieCameraPos
  // refuses each index instead of reading through a null pointer.
  g_death.camera_count = count;
}

void ReadScriptRows(lua_State* L, const char* stage_name) {
  uint32_t count = LuaCountRows(L, "die_script_param", kParamFloat, kLuaListMax);
  if (count == 0) return;
  g_death.script_rows = static_cast<DieScriptParam*>(MemAlloc(sizeof(DieScriptParam) * count));
  if (g_death.script_rows == nullptr) {
    printf("DieCameraLoad: %s: no memory for %u script rows\n", stage_name, count);
    return;
  }
  memset(g_death.script_rows, 0, sizeof(DieScriptParam) * count);
  for (uint32_t r = 0; r < count; ++r) {
    DieScriptParam& p = g_death.script_rows[r];
    const LuaFieldSlot slots[] = {
        {&p.id, kParamWord, 4},     {&p.x, kParamFloat, 4},      {&p.y, kParamFloat, 4},
        {&p.z, kParamFloat, 4},     {&p.facing, kParamFloat, 4}, {&p.angle2, kParamFloat, 4},
        {&p.key, kParamWord, 4},    {nullptr, 0, 0},
    };
    LuaReadRecordList(L, "die_script_param", slots, static_cast<int>(r));
  }
  // As with the camera rows, the count follows the filled array, so the searches never walk a null
  // one.
  g_death.script_count = count;
}

// Keys may repeat; the first row in script order wins.
const DieScriptParam* FindByKey(uint32_t key) {
  for (uint32_t i = 0; i < g_death.script_count; ++i)
    if (g_death.script_rows[i].key == key) return &g_death.script_rows[i];
  return nullptr;
}
}  // namespace

int DieCameraLoad(const char* stage_name, void* camera_object) {
  DieCameraRelease();
  lua_State* L = nullptr;
  int result = LuaRunDataFile(&L, 0, "lua/common_lua/common_def.lua");
  // The root ends with '/', so the stage path holds a double slash.
  if (result == 0) result = LuaRunDataFile(&L, 1, "/lua/stage/%s/stage_param.lua", stage_name);
  if (result == 0) {
    ReadCameraRows(L, stage_name);
    ReadScriptRows(L, stage_name);
    LuaStateClose(&L);
  }
  // Must follow DieCameraRelease, which clears this field too. It is stored even when a script
  // failed, so the camera is known while both counts are 0.
  g_death.camera_object = camera_object;
  return result;
}

// Safe to repeat, since the pointers are null after the first call and free ignores null. Row
// pointers taken earlier through GetDeathCameraParams dangle afterwards.
void DieCameraRelease() {
  MemFree(g_death.camera_pos);
  MemFree(g_death.script_rows);
  memset(&g_death, 0, sizeof g_death);
}

DeathCameraParams* GetDeathCameraParams() { return &g_death; }

int DieScriptFindPos(float* out_xyz, uint32_t key) {
  const DieScriptParam* p = FindByKey(key);
  if (p == nullptr) return 0;
  out_xyz[0] = p->x;
  out_xyz[1] = p->y;
  out_xyz[2] = p->z;
  return 1;
}

int DieScriptFindAngle(float* out, uint32_t key) {
  const DieScriptParam* p = FindByKey(key);
  if (p == nullptr) return 0;
  *out = p->facing;
  return 1;
}

// Matches on id, not on key as the two lookups above do, and gives angle2.
int DieScriptFindValue(float* out, uint32_t id) {
  for (uint32_t i = 0; i < g_death.script_count; ++i) {
    if (g_death.script_rows[i].id == id) {
      *out = g_death.script_rows[i].angle2;
      return 1;
    }
  }
  return 0;
}

int DieCameraPos(float* out_xyz, uint32_t index) {
  if (index >= g_death.camera_count) return 0;
  memcpy(out_xyz, g_death.camera_pos[index], sizeof(float[3]));
  return 1;
}

void SetDeathCameraFlag(uint32_t word) { g_death.state = word; }
uint32_t GetDeathCameraFlag() { return g_death.state; }

void DeathCameraPlace() {
  PlayerWalker* w = GetPlayerWalker();
  float pos[3];
  if (w == nullptr || !DieCameraPos(pos, 0)) return;
  w->task.position = zvVec{pos[0], pos[1], pos[2]};
  // The order matters: the camera target below is copied from the position after this snap, so it
  // has the ground height and not the row's.
  PlayerSnapToGround(&w->task);
  float angle = 0.0f;
  // The angle is passed as the turn itself, while the enemies below turn by the difference from
  // their present yaw. Without a matching row the walker keeps its facing.
  if (DieScriptFindValue(&angle, static_cast<uint32_t>(w->target_number))) ObjRotateWorldY(&w->task, angle);
  if (g_death.camera_object != nullptr) {
    const float at[3] = {w->task.position.x, w->task.position.y, w->task.position.z};
    SetCameraLookAt(static_cast<CameraObject*>(g_death.camera_object), at);
  }
}

void DeathScenePlaceEnemies() {
  const PlayerWalker* w = GetPlayerWalker();
  // With no script rows it returns before anything changes: normal enemies stay visible and the
  // earlier chosen enemy is kept.
  if (w == nullptr || g_death.script_count == 0) return;
  const TaskObject* camera = static_cast<const TaskObject*>(g_death.camera_object);
  g_death.chosen_enemy = nullptr;
  for (uint32_t i = 0; i < EnemyScanCount(); ++i) {
    EnemyWork* e = EnemySlot(i);
    if (e == nullptr || !e->task.active || e->task.group_byte1) continue;
    if (e->spawn_type == kSpawnNormal) {
      EnemySetAppear(e, 0);
      continue;
    }
    if (e->spawn_type != kSpawnDeathScene || e->target_no != w->target_number) continue;
    EnemySetAppear(e, 1);
    // The enemy's own position counts as an offset from the camera: x 2 with the camera at x 10
    // becomes 12. Each call adds again.
    if (camera != nullptr) {
      e->task.position.x += camera->position.x;
      e->task.position.y += camera->position.y;
      e->task.position.z += camera->position.z;
    }
    EnemySnapToGround(e);
    float facing = 0.0f;
    if (DieScriptFindAngle(&facing, static_cast<uint32_t>(e->id)))
      ObjRotateWorldY(&e->task, AngleDiffDeg(facing, ObjYawDeg(&e->task)));
    // Slots are walked upwards, so the lowest matching slot is chosen.
    if (g_death.chosen_enemy == nullptr) g_death.chosen_enemy = e;
  }
}
