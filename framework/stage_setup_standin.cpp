#include "framework/stage_setup_standin.h"

#include "framework/game_work.h"
#include "framework/stage_progress.h"

namespace {
int32_t g_choice = -1;
}  // namespace

void SetStageChoiceStandIn(int32_t stage) { g_choice = stage; }

void ChooseStageStandIn() {
  int32_t stage = g_choice;
  if (stage < 0) {
    stage = kStageOrder[0];
    for (int32_t id : kStageOrder) {
      if (IsStageCleared(id)) continue;
      stage = id;
      break;
    }
  }
  gGameWork.stage_progress.current_stage = stage;
}
