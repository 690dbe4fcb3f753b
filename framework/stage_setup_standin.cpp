/*
 * Shows the current stage without play. StageSetUpStandIn empties the task groups, loads the scene
 * and textures named in the stage's parameters and points the camera from the first start
 * position. StageSceneUpdateStandIn then runs the stage part tasks once per call, and
 * StageCleanupStandIn undoes the set-up. Both ends share kClearOrder for the groups and g_view for
 * the camera. The stage table must be filled and a current stage bound first.
 */
#include "framework/stage_setup_standin.h"

#include <cmath>
#include <cstdio>

#include "framework/game_work.h"
#include "framework/stage_progress.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/dds_texture.h"
#include "render/model_manager.h"
#include "render/scene_list.h"
#include "render/scene_render.h"
#include "render/stage_hit.h"
#include "render/texture_list.h"

namespace {
// The order in which the game set-up empties the groups.
const uint32_t kClearOrder[] = {5, 0, 1, 2, 3, 7, 4, 6};
// Static, so the address given to SetCamera stays valid after SetStartView returns.
CameraRecord g_view;

// A full turn is 65536 units, so 60 degrees become about 10922.7.
constexpr float kDegreesToUnits = 182.04443f;
constexpr float kLookDistance = 10.0f, kLookDown = 1.0f;

// From the first start position at eye height, along its angle and a
// little down, so that the ground fills the lower half and the sky the top.
void SetStartView() {
  const StageWalkParams* walk = CurrentStageWalkParams();
  float x = 0.0f, z = 0.0f, angle = 0.0f, eye = 1.7f, fov = 60.0f;
  if (walk != nullptr) {
    // Without a start position the view stays at the origin with angle 0.
    if (walk->position_count > 0) {
      x = walk->position_list[0].value[0];
      z = walk->position_list[0].value[2];
      angle = walk->position_list[0].value[3];
    }
    eye = walk->camera_pos[1];
    if (walk->view_angle > 0.0f) fov = walk->view_angle;
  }
  float ground = 0.0f;
  if (StageGroundHeightAny(x, z, &ground, nullptr) != kStageHitFound) ground = 0.0f;
  const float heading = angle * 3.14159265f / 180.0f;
  g_view = CameraRecord{};
  g_view.type = kZvCameraUpVector;
  g_view.data.fov = static_cast<zvAngle>(fov * kDegreesToUnits);
  g_view.data.aspect = 640.0f / 480.0f;
  g_view.data.near = 0.01f;
  g_view.data.far = 10000.0f;
  g_view.data.eye[0] = x;
  g_view.data.eye[1] = ground + eye;
  g_view.data.eye[2] = z;
  // Angle 0 looks along +z and 90 along +x; 1 down over 10 ahead tilts the view about 5.7 degrees.
  g_view.data.look.target[0] = x + kLookDistance * sinf(heading);
  g_view.data.look.target[1] = ground + eye - kLookDown;
  g_view.data.look.target[2] = z + kLookDistance * cosf(heading);
  g_view.data.look.up[0] = 0.0f;
  g_view.data.look.up[1] = 1.0f;
  g_view.data.look.up[2] = 0.0f;
  SetCamera(&g_view);
}
}  // namespace

void StageSetUpStandIn() {
  SetScreenBgColor(0xccccccffu, 0);
  SetScreenBgColor(0x808080ffu, 1);
  for (uint32_t group : kClearOrder) ClearTaskGroup(group);
  const StageParams* params = CurrentStageParams();
  // By now the groups are already empty, so an unknown stage leaves no parts, and no view is set.
  if (params == nullptr) {
    printf("StageSetUpStandIn: stage %d is not in the stage list\n", gGameWork.stage_progress.current_stage);
    return;
  }
  LoadScene(params->stage_scene);
  for (int32_t kind = 1; kind <= 5; ++kind) CreateTask(kGroupStageParts, kind);
  TextureListLoad(kTextureListScene, "lua/texture/texture_list_game_common.lua");
  char path[256];
  snprintf(path, sizeof path, "lua/texture/stage/texture_list_%s.lua", params->stage_texture);
  TextureListLoad(kTextureListScene, path);
  SetStartView();
}

void StageSceneUpdateStandIn() { UpdateTaskGroup(kGroupStageParts); }

void StageCleanupStandIn() {
  for (uint32_t group : kClearOrder) ClearTaskGroup(group);
  FreeSceneTextures();
  ReleaseScene();
  SetCamera(nullptr);
}
