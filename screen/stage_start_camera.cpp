#include "screen/stage_start_camera.h"

#include <cstdio>
#include <cstring>

#include "framework/data_root.h"
#include "framework/frame_tick.h"
#include "framework/game_start.h"
#include "framework/lua_runner.h"
#include "framework/sequence.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/camera_script.h"
#include "render/model_manager.h"
#include "render/scene_list.h"
#include "render/stage_parts.h"
#include "render/world_props.h"

namespace {

CameraObject* g_start_camera;

CameraObject* StartCamera(const StageRecord* stage) {
  TaskObject* o = CreateTask(kGroupCameras, kCameraScene);
  if (o == nullptr) {
    printf("StageStartCameraRun: camera group full\n");
    return nullptr;
  }
  CameraObject* c = AsCamera(o);
  InitSceneCamera(c);
  if (!CameraSetName(c, kCameraNameScript, "%slua/stage/%s/st_start_script.lua", DataRoot(), stage->name)) {
    DeleteTask(o);
    return nullptr;
  }
  printf("StageStartCameraRun: %s from frame %llu\n", c->name[kCameraNameScript],
         static_cast<unsigned long long>(FrameTick()));
  CameraScriptStart(c, kCameraScriptFree, kScriptStateIdle);
  return c;
}

bool Alive(const CameraObject* c) { return c != nullptr && c->task.active && c->task.kind == kCameraScene; }

}  // namespace

int StageStartCameraRun() {
  const StageRecord* stage = CurrentStageRecord();
  if (stage == nullptr) return 1;
  if (!Alive(g_start_camera)) {
    g_start_camera = StartCamera(stage);
    if (g_start_camera == nullptr) return 1;
  }
  UpdateTaskGroup(kGroupStageParts);
  UpdateTaskGroup(kGroupCameras);
  if (ScriptErrorText() != nullptr) {
    SetSequenceStep(ScriptErrorStep);
    return 0;
  }
  if (g_start_camera->script.end_flag == 0) return 0;
  if (g_start_camera->script.end_flag == 1) {
    g_start_camera->script.end_flag = 2;
    printf("StageStartCameraRun: end camera at (%.2f, %.2f, %.2f) on frame %llu\n", g_start_camera->script_position.x,
           g_start_camera->script_position.y, g_start_camera->script_position.z,
           static_cast<unsigned long long>(FrameTick()));
  }
  return 1;
}

void StageStartCameraClose() {
  if (Alive(g_start_camera)) {
    CameraScriptClose(g_start_camera);
    DeleteTask(&g_start_camera->task);
  }
  g_start_camera = nullptr;
  CameraObject* game = GetGameCamera();
  SetCamera(game != nullptr ? &game->record : nullptr);
}
