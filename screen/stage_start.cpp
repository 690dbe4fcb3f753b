/*
 * Runs a stage's opening presentation and hands over to play. The phase function zeroes the shared
 * state, creates a briefing task and a camera, then installs the step function. Each step takes
 * the decision, updates the scene and the camera, and moves from running through fade requested to
 * fading out. In that last state the exit is polled until the fades end; it then tears the
 * presentation down and installs play.
 */
#include "screen/stage_start.h"

#include <cstdio>
#include <cstring>

#include "cabinet/gun_input.h"
#include "cabinet/settings.h"
#include "cabinet/touch_panel.h"
#include "enemy/enemy_spawn.h"
#include "framework/fade.h"
#include "framework/frame_tick.h"
#include "framework/game_play.h"
#include "framework/game_start.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/sequence.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "screen/stage_start_camera.h"
#include "screen/target_briefing.h"
#include "sound/game_sound.h"

namespace {
enum { kPlayingEntryState = 3 };
const int32_t kPresentationSpawns[] = {3, -1};

StageStartState g_stage_start;

bool StageClearedThisGame() { return gGameWork.stage_progress.stages_played > 0; }
}  // namespace


void StageStartPhase(SequenceSlot*) {
  memset(&g_stage_start, 0, sizeof g_stage_start);
  printf("Phase: %d STAGE START\n", gGameWork.current_phase);
  fflush(stdout);
  TaskObject* briefing = CreateTask(kGroupSceneTasks, kSceneTaskTargetBriefing);
  if (briefing == nullptr) printf("StageStartPhase: scene task group full, no briefing\n");
  else TargetBriefingScreenInit(briefing);
  g_stage_start.briefing = briefing;
  g_stage_start.camera = StageStartCameraOpen(CurrentStageRecord(), briefing);
  EnemySpawnGroups(kPresentationSpawns);
  if (briefing != nullptr) TargetBriefingLoadTextures(briefing);
  PlayStageStartJingle();
  SetSequenceStep(StageStartStep);
}

// The decision latches: once it leaves running, later calls return it unchanged. A missing
// briefing counts as done, so the fade is requested on the first step. With stages_played at 0 a
// start press is ignored until the briefing is done; at 1 or more it cuts the presentation short.
StageStartDecision StageStartDecide(bool start_pressed) {
  StageStartState& s = g_stage_start;
  if (s.decision == kStageStartRunning) {
    const bool done = s.briefing == nullptr || TargetBriefingDone(s.briefing);
    if (done || (StageClearedThisGame() && start_pressed)) s.decision = kStageStartFadeRequested;
  }
  return static_cast<StageStartDecision>(s.decision);
}

bool StageStartExit() {
  StageStartState& s = g_stage_start;
  if (s.briefing != nullptr && !TargetBriefingFadedOut(s.briefing)) return false;
  if (FadeIsBusy(1)) return false;
  // Closing the camera before the briefing is deleted leaves no live camera linked to a deleted
  // task.
  StageStartCameraClose(s.camera);
  ClearTaskGroup(kGroupEnemies);
  if (s.briefing != nullptr) DeleteTask(s.briefing);
  GamePlayStateHead& head = gGameWork.play.head;
  head.play_start_frame = head.frames;
  head.banner_end_frame = head.frames;
  // Wipes the camera and briefing pointers, so it has to come after both are released.
  memset(&s, 0, sizeof s);
  SpawnFixedStageGroups();
  FadeIn(kStageStartFadeFrames, 0);
  FadeIn(kStageStartFadeFrames, 1);
  EndStageStartJingle();
  printf("StageStartExit: play from frame %llu\n", static_cast<unsigned long long>(FrameTick() + 1));
  PhaseChange(GamePlayStep, kPhaseGamePlay);
  return true;
}

void StageStartStep(SequenceSlot*) {
  StageStartState& s = g_stage_start;
  StageStartDecide(AnyStartPressed());
  // A script error keeps the decision as it stands but holds back the camera, the fade and the
  // exit.
  if (!StageStartSceneUpdate()) return;
  StageStartCameraRun(s.camera);
  switch (s.decision) {
    case kStageStartFadeRequested:
      if (s.briefing != nullptr) TargetBriefingFadeOut(s.briefing, kStageStartFadeFrames);
      FadeOut(kStageStartFadeFrames, 1);
      s.decision = kStageStartFadingOut;
      break;
    case kStageStartFadingOut:
      StageStartExit();
      break;
    default:
      break;
  }
}

const StageStartState* GetStageStartState() { return &g_stage_start; }
CameraObject* StageStartCamera() { return g_stage_start.camera; }
bool StageStartCameraInUse() { return g_stage_start.camera_in_use != 0; }
