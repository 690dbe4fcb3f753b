// The debug phases (4) that record a game's input into a demo capture file
// and play a file back into the same stage with the same seed: set-up from
// the header, 10 frames, a 30-frame fade-in, then from the frame after the
// next odd frame one record and one game frame a frame; a 120-frame fade-out
// when the records are done, the stage released and the slot idle.
#pragma once
#include <cstdint>

struct DemoInputBlock;
struct SequenceSlot;

enum {
  kDemoStartWaitFrames = 10,
  kDemoFadeInFrames = 30,
  kDemoFadeOutFrames = 120,
  kDemoChances = 5,
  kDemoErrorColumn = 33,  // "Memory Allocate Error !!" at cell (33, 20)
  kDemoErrorRow = 20,
  kDemoKeyColumn = 34,  // "Press [z] Key" at cell (34, 22)
  kDemoKeyRow = 22,
};

enum DemoPhaseStep : uint8_t {
  kDemoStepWait = 0,  // the 10 frames after the set-up
  kDemoStepOdd = 1,   // armed, waiting for an odd frame
  kDemoStepRun = 2,   // a record and a game frame each frame
  kDemoStepFade = 3,  // the records are done: fading out
  kDemoStepIdle = 4,
  kDemoStepError = 5,
};

struct DemoPhaseState {
  uint8_t replay;  // 0 capture, 1 replay
  uint8_t step;    // DemoPhaseStep
  uint32_t frames;
  const char* error;  // the error screen's first line
};

// The frame's live input: the touch record, its history entry of this
// frame and both players' gun records.
DemoInputBlock LiveInputBlock();

// Capture of the header's stage, players, weapons and frame count (the
// selection screen fills it); the seed is the clock's seconds.
void DemoCapturePhase(SequenceSlot* slot);
// Replay of the current File_No's file; a file that is refused (logged by
// the reader) leaves the phase on the error screen.
void DemoReplayPhase(SequenceSlot* slot);
const DemoPhaseState* GetDemoPhaseState();
