/*
 * Runs the presentation that precedes the bonus stage, along with the black overlay that covers it
 * at the end. BonusStageStartPhase sets up overlay, camera, spawns and voice, then makes
 * BonusStageStartStep the sequence step. The step moves from deciding to fading, and
 * BonusStageStartExit holds the phase until both fades are finished. All of them share
 * g_bonus_start, which the set-up and the exit both clear.
 */
#include "screen/bonus_stage_start.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "effect/overlay_links.h"
#include "enemy/enemy_spawn.h"
#include "framework/fade.h"
#include "framework/bonus_stage.h"
#include "framework/game_work.h"
#include "framework/player_entry.h"
#include "framework/sequence.h"
#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/draw2d.h"
#include "render/scene_render.h"
#include "screen/stage_start.h"
#include "screen/stage_start_camera.h"
#include "sound/sound_voices.h"

namespace {
enum { kOverlayRunning = 1, kBonusStartFadeFrames = 30 };
const int32_t kPresentationSpawns[] = {3, -1};

BonusStageStartState g_bonus_start;
}  // namespace

FadeOverlayScreenWork* FadeOverlayWork(TaskObject* task) { return SceneTaskWork<FadeOverlayScreenWork>(task); }

void FadeOverlayScreen(TaskObject* task) {
  memset(FadeOverlayWork(task), 0, sizeof(FadeOverlayScreenWork));
  task->visible = 1;
  SetTaskUpdate(task, FadeOverlayUpdate);
  SetTaskDraw(task, FadeOverlayDraw);
}

void FadeOverlayStart(TaskObject* task, int frames) {
  FadeOverlayScreenWork* w = FadeOverlayWork(task);
  w->flags |= kOverlayRunning;
  // Zero or fewer frames starts at full alpha, so FadeOverlayDone is true at once and the update
  // never divides by zero.
  w->alpha = frames > 0 ? 0.0f : 1.0f;
  w->frames = static_cast<float>(frames);
}

bool FadeOverlayDone(TaskObject* task) { return FadeOverlayWork(task)->alpha >= 1.0f; }

void FadeOverlayUpdate(TaskObject* task) {
  FadeOverlayScreenWork* w = FadeOverlayWork(task);
  if (!(w->flags & kOverlayRunning) || w->frames <= 0.0f) return;
  // Clamping to exactly 1.0 is what lets FadeOverlayDone succeed; 30 frames add 1/30 per update.
  w->alpha = w->alpha + 1.0f / w->frames < 1.0f ? w->alpha + 1.0f / w->frames : 1.0f;
}

void FadeOverlayDraw(TaskObject* task) {
  const FadeOverlayScreenWork* w = FadeOverlayWork(task);
  if (!(w->flags & kOverlayRunning)) return;
  BeginOverlay2D(kViewMonitor0);
  // Only the low byte of the colour is set: alpha 0.5 gives 127.5, which rounds to 128.
  FillRect(0, 0, 640, 480, 0.0f, static_cast<uint32_t>(std::lround(w->alpha * 255.0f)));
  SetCameraProjection();
}

void BonusStageStartPhase(SequenceSlot*) {
  memset(&g_bonus_start, 0, sizeof g_bonus_start);
  printf("Phase: %d BONUS STAGE START\n", gGameWork.current_phase);
  fflush(stdout);
  TaskObject* overlay = CreateTask(kGroupSceneTasks, kSceneTaskFadeOverlay);
  if (overlay == nullptr) printf("BonusStageStartPhase: scene task group full, no fade overlay\n");
  else FadeOverlayScreen(overlay);
  g_bonus_start.overlay = overlay;
  g_bonus_start.camera = StageStartCameraOpen(CurrentStageRecord(), overlay);
  EnemySpawnGroups(kPresentationSpawns);
  PlayStageNameVoice(gGameWork.stage_progress.current_stage);
  SetSequenceStep(BonusStageStartStep);
}

// The decision latches, so one press is enough. The camera call stands first in the condition
// because a start press would otherwise skip it; it keeps running through the fade too.
bool BonusStageStartDecide(bool start_pressed) {
  BonusStageStartState& s = g_bonus_start;
  // A camera that could not be made has nothing to wait for.
  if (StageStartCameraRun(s.camera) || start_pressed) s.decided = 1;
  return s.decided != 0;
}

bool BonusStageStartExit() {
  BonusStageStartState& s = g_bonus_start;
  if (s.overlay != nullptr && !FadeOverlayDone(s.overlay)) return false;
  if (FadeIsBusy(1)) return false;
  // The camera was opened with the overlay, so it is closed before the overlay task is deleted.
  StageStartCameraClose(s.camera);
  ClearTaskGroup(kGroupEnemies);
  if (s.overlay != nullptr) DeleteTask(s.overlay);
  memset(&s, 0, sizeof s);
  FadeIn(kBonusStartFadeFrames, 0);
  FadeIn(kBonusStartFadeFrames, 1);
  gGameWork.play.head.play_start_frame = gGameWork.play.head.frames;
  PhaseChange(BonusStageStart, kPhaseBonusStage);
  return true;
}

void BonusStageStartStep(SequenceSlot*) {
  BonusStageStartState& s = g_bonus_start;
  if (!StageStartSceneUpdate()) return;
  if (!BonusStageStartDecide(AnyStartPressed())) return;
  // The step value keeps the fades from restarting every frame; the exit is first tried on the
  // next call.
  if (s.step == 0) {
    if (s.overlay != nullptr) FadeOverlayStart(s.overlay, kBonusStartFadeFrames);
    FadeOut(kBonusStartFadeFrames, 1);
    s.step = 1;
    return;
  }
  BonusStageStartExit();
}

const BonusStageStartState* GetBonusStageStartState() { return &g_bonus_start; }
