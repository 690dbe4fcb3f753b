// The opening demo (phase 2): the stage "opening_01" as a presentation, a
// model-and-motion camera riding the "cam" node of OP_A_MOD along OP_A_MOT
// while the stage's placements come to life; both monitors show the same
// picture. Also the scene camera the demos share.
#pragma once
#include <cstdint>

struct CameraObject;
struct SequenceSlot;

enum {
  kOpeningDemoSeed = 4473924,
  kOpeningDemoFadeInFrames = 30,
  kOpeningDemoEndFadeFrames = 30,   // white, after the presentation
  kOpeningDemoCoinFadeFrames = 10,  // black, on a coin
};

enum OpeningDemoDecision : uint8_t {
  kOpeningRunning = 0,
  kOpeningEnded = 1,  // the camera's motion reached its last frame
  kOpeningCoin = 3,
};

struct OpeningDemoState {
  CameraObject* camera;
  uint8_t decision;  // OpeningDemoDecision
  uint8_t step;      // 0 start the fade, 1 wait for it and leave
};

// A scene camera (camera group, kind 3) set up with InitSceneCamera; null,
// with a line naming the caller, when the camera group is full.
CameraObject* CreateDemoCamera(const char* who);
// Sets the walker's x and z to the camera's (either may be null).
void WalkerFollowCamera(const CameraObject* camera);

void OpeningDemoPhase(SequenceSlot* slot);
void OpeningDemoStep(SequenceSlot* slot);
const OpeningDemoState* GetOpeningDemoState();
