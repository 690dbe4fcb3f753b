// The stage start (phase 11): the stage's start camera script over the
// live stage while the target briefing presents the main target, then a
// 30-frame fade into play (phase 12).
#pragma once
#include <cstdint>

struct CameraObject;
struct SequenceSlot;
struct TaskObject;

// StageStartState::decision.
enum StageStartDecision : uint8_t {
  kStageStartRunning = 0,
  kStageStartFadeRequested = 1,
  kStageStartFadingOut = 2,
};

struct StageStartState {
  CameraObject* camera;  // the presentation camera
  TaskObject* briefing;
  uint8_t decision;
  uint8_t camera_in_use;  // cleared when the presentation starts and ends
};

enum { kStageStartFadeFrames = 30 };

// Init of phase 11: camera and briefing, the start script, the stage's
// placements of spawn type 3, the briefing's textures and the jingle; then
// StageStartStep.
void StageStartPhase(SequenceSlot* slot);
// Every frame: the decision, the stage's frame, the fade-out, the exit.
void StageStartStep(SequenceSlot* slot);

// The parts a phase skeleton calls. Decide: the decision byte after this
// frame's test (the briefing done, or a start when a stage has been cleared
// in this game). Exit: true once the fades are over and play is installed.
StageStartDecision StageStartDecide(bool start_pressed);
bool StageStartExit();

const StageStartState* GetStageStartState();
CameraObject* StageStartCamera();
// Always false: the screen markers follow the game camera.
bool StageStartCameraInUse();

