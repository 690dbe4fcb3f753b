/*
 * Walks the enemy group and prints, for each drawn model, the pixels its nodes project to, so the
 * result depends on which camera is current at the call.
 */
#include "render/screen_nodes.h"

#include <cstdio>
#include <string>

#include "framework/task.h"
#include "render/angle.h"
#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/scene_render.h"

void LogEnemyScreenNodes(uint64_t frame) {
  const CameraRecord* camera = GetCurrentCamera();
  if (camera == nullptr) return;
  const TaskGroup* group = GetTaskGroup(kGroupEnemies);
  for (uint32_t k = 0; group != nullptr && k < group->count; ++k) {
    const TaskObject* o = TaskGroupObject(kGroupEnemies, k);
    if (o == nullptr || !o->active || !o->visible || !o->model.drawn) continue;
    const ModelEntry* e = GetInstanceModel(&o->model);
    if (e == nullptr || e->object == nullptr) continue;
    // The line starts before any node is tested, so an enemy wholly off the monitor still prints
    // its frame and name.
    std::string line = "ScreenNodes: frame " + std::to_string(frame) + " " + e->name;
    for (int32_t n = 0; n < e->object->nodeCount; ++n) {
      float world[3], screen[3], view_z = 0.0f;
      if (!GetNodePosByIndex(&o->model, world, n) || !ProjectToScreen(screen, &view_z, world, camera)) continue;
      // The view looks down negative z, hence zero or more is not in front. Upper bounds are
      // exclusive: 639.9 prints as 639, 640.0 is dropped.
      if (view_z >= 0.0f || screen[0] < 0.0f || screen[0] >= 640.0f || screen[1] < 0.0f || screen[1] >= 480.0f)
        continue;
      line += " " + std::to_string(static_cast<int>(screen[0])) + "," + std::to_string(static_cast<int>(screen[1]));
    }
    printf("%s\n", line.c_str());
  }
  fflush(stdout);
}
