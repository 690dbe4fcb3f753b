/*
 * Opens, polls and closes the scene camera that plays a stage's start script. The script's end
 * flag carries the state between calls: 0 while running, 1 once ended, 2 after the end was logged.
 * Opening without a usable script sets it to 1 directly, so polling sees a finished camera.
 */
#include "screen/stage_start_camera.h"

#include <cstdio>

#include "framework/data_root.h"
#include "framework/frame_tick.h"
#include "framework/game_start.h"
#include "framework/lua_runner.h"
#include "framework/sequence.h"
#include "framework/game_play.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/camera_object.h"
#include "render/camera_script.h"

namespace {
enum { kEndLogged = 2 };

}  // namespace

CameraObject* StageStartCameraOpen(const StageRecord* stage, TaskObject* linked) {
  TaskObject* o = CreateTask(kGroupCameras, kCameraScene);
  if (o == nullptr) {
    printf("StageStartCameraOpen: camera group full\n");
    return nullptr;
  }
  CameraObject* c = AsCamera(o);
  InitSceneCamera(c);
  c->task.link = linked;
  // The null test comes first because the path is built from stage->name.
  if (stage == nullptr ||
      !CameraSetName(c, kCameraNameScript, "%slua/stage/%s/st_start_script.lua", DataRoot(), stage->name)) {
    printf("StageStartCameraOpen: no start script, the presentation ends at once\n");
    c->script.end_flag = 1;
    return c;
  }
  printf("StageStartCameraRun: %s from frame %llu\n", c->name[kCameraNameScript],
         static_cast<unsigned long long>(FrameTick()));
  CameraScriptStart(c, kCameraScriptFree, kScriptStateIdle);
  return c;
}

bool StageStartSceneUpdate() {
  // The scene runs before the test, so an error recorded during this frame already stops the
  // caller.
  StageSceneUpdate();
  return ScriptErrorText() == nullptr;
}

bool StageStartCameraRun(CameraObject* c) {
  if (c == nullptr) return true;
  if (c->script.end_flag == 0) return false;
  if (c->script.end_flag == 1) {
    c->script.end_flag = kEndLogged;
    printf("StageStartCameraRun: end camera at (%.2f, %.2f, %.2f) on frame %llu\n", c->script_position.x,
           c->script_position.y, c->script_position.z, static_cast<unsigned long long>(FrameTick()));
  }
  return true;
}

// A null camera, or a task that is inactive or of another kind, is left alone; the switch to the
// game camera, or to none, happens either way.
void StageStartCameraClose(CameraObject* c) {
  if (c != nullptr && c->task.active && c->task.kind == kCameraScene) {
    CameraScriptClose(c);
    DeleteTask(&c->task);
  }
  CameraObject* game = GetGameCamera();
  SetCamera(game != nullptr ? &game->record : nullptr);
}
