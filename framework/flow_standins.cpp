// Stand-in for the game-play step until the game set-up and the game play
// land: it shows its name for a while and hands on, so that the whole phase
// chain runs.
#include "framework/flow_standins.h"

#include "effect/hud.h"
#include "effect/overlay_stage.h"
#include "framework/game_work.h"
#include "framework/play_frame_standin.h"
#include "framework/sequence.h"
#include "framework/stage_setup_standin.h"
#include "framework/task.h"
#include "screen/phases.h"
#include "sound/game_sound.h"

void GamePlayStep(SequenceSlot* slot) {
  StageSceneUpdateStandIn();
  PlayersFrameUpdate();
  UpdateTaskGroup(kGroupCameras);
  if (GetGameHud() == nullptr) OverlaysStageSetUp();
  OverlaysStageFrame();
  GameSoundUpdate();
  if (!PlaceholderPhase(slot, "GAME PLAY", false)) return;
  OverlaysStageEnd();
  StageCleanupStandIn();
  PhaseChange(StageResultPhase, kPhaseStageResult);
}
