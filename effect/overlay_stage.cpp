// The overlay tasks of a stage.
#include "effect/overlay_stage.h"

#include <cstdio>

#include "effect/hud.h"
#include "effect/script_sprite.h"
#include "effect/target_marker.h"
#include "framework/game_work.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/dds_texture.h"
#include "render/texture_list.h"

namespace {
enum { kKindHud = 4, kKindTouchMap = 5, kKindMarkers = 14 };

// Stand-in: the game set-up's scene load is not in the program yet; until
// it is, the overlay sheets and the stage map are loaded here (the first
// stage's map while the stand-in play flow picks no stage).
void LoadOverlayTextures() {
  LoadTextureList("lua/texture/texture_list_game_common.lua");
  const StageParams* s = CurrentStageParams();
  if (s == nullptr && StageCount() > 0) s = &StageRecordAt(0)->params;
  if (s == nullptr || s->stage_texture[0] == 0) return;
  char path[256];
  if (snprintf(path, sizeof path, "lua/texture/stage/texture_list_%s.lua", s->stage_texture) >=
      static_cast<int>(sizeof path)) {
    printf("OverlaysStageSetUp: stage texture name %.32s... does not fit\n", s->stage_texture);
    return;
  }
  LoadTextureList(path);
}

void DeleteKind(int32_t kind) {
  const TaskGroup* g = GetTaskGroup(kGroupSceneTasks);
  for (uint32_t i = 0; g && i < g->count; ++i) {
    TaskObject* o = TaskGroupObject(kGroupSceneTasks, i);
    if (o->active && static_cast<int32_t>(o->kind) == kind) DeleteTask(o);
  }
}
}  // namespace

void OverlaysStageSetUp() {
  LoadOverlayTextures();
  ClearTargetMarkers();
  ResetWarningBlink();
  TaskObject* created[3] = {CreateTask(kGroupSceneTasks, kKindHud), CreateTask(kGroupSceneTasks, kKindTouchMap),
                            CreateMarkerTask()};
  for (TaskObject* o : created)
    if (o == nullptr) printf("OverlaysStageSetUp: scene task group full\n");
}

void OverlaysStageFrame() { UpdateTaskGroup(kGroupSceneTasks); }

void OverlaysStageEnd() {
  DeleteKind(kKindHud);
  DeleteKind(kKindTouchMap);
  DeleteKind(kKindMarkers);
  FreeSceneTextures();
}
