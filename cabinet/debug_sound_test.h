// The developer's sound test: a chain of sequence-slot steps in text on
// monitor 0, driven by the debug pad (z select, x back, arrows), that plays
// any cue of any cue sheet with its controls, and a gun-speaker test that
// fires both players' shots and reloads and says random gun-speaker lines.
// No menu enters it; a developer installs DebugSoundTestStart on a slot.
#pragma once
#include <cstdint>

struct SequenceSlot;

void DebugSoundTestStart(SequenceSlot* slot);

// The menu record and its movement, for tests.
struct DebugMenu {
  int16_t value, cursor, range, count;
};
struct DebugMenuInput {
  uint32_t held;     // pad bits of this frame
  uint32_t pressed;  // newly pressed
};
// Moves by the pad: at the first frame of a press, then from the tenth held
// frame on every second frame; up/down stop at 0 and count - 1, left/right
// at 0 and range - 1. hold counts the frames the direction is held.
void DebugMenuMove(DebugMenu* menu, const DebugMenuInput& in, uint32_t* hold_ud, uint32_t* hold_lr);
// The step the chain is at (1-10), for tests.
int32_t DebugSoundTestStepNumber();
