// The bonus stage start (phase 18): the bonus stage's start script over the
// live stage under a fade overlay (scene task 26), ended by the script or
// by any start, then a 30-frame fade into the bonus stage (phase 19).
#pragma once
#include <cstdint>

struct CameraObject;
struct SequenceSlot;
struct TaskObject;

enum { kSceneTaskFadeOverlay = 26 };

// The fade overlay's work: running, alpha 0 to 1, the fade's frames.
struct FadeOverlayScreenWork {
  uint32_t flags;  // bit 0 running
  float alpha;
  float frames;
};

struct BonusStageStartState {
  CameraObject* camera;
  TaskObject* overlay;
  uint32_t decided;
  uint8_t step;  // 0 deciding, 1 fading out
  uint8_t camera_in_use;
};

// Set-up of scene task 26: work cleared, the task visible.
void FadeOverlayScreen(TaskObject* task);
void FadeOverlayStart(TaskObject* task, int frames);
bool FadeOverlayDone(TaskObject* task);
void FadeOverlayUpdate(TaskObject* task);
// Monitor 0 only: black with the overlay's alpha while it runs.
void FadeOverlayDraw(TaskObject* task);
FadeOverlayScreenWork* FadeOverlayWork(TaskObject* task);

// Init of phase 18, then BonusStageStartStep.
void BonusStageStartPhase(SequenceSlot* slot);
void BonusStageStartStep(SequenceSlot* slot);
// The parts a phase skeleton calls: decided once the script has ended or
// on a start; the exit once the overlay and monitor 1's fade are done.
bool BonusStageStartDecide(bool start_pressed);
bool BonusStageStartExit();
const BonusStageStartState* GetBonusStageStartState();
