// The start of a stage: set-up, the script-error gate and the start wait.
#pragma once

struct SequenceSlot;

// Clears the game-play block, sets the stage up and installs ScriptErrorGate.
void GameStart(SequenceSlot* slot);
// With a recorded script error the step becomes ScriptErrorStep; otherwise it
// waits 10 updates and enters the stage-start phase (11) with both screens
// fading in.
void ScriptErrorGate(SequenceSlot* slot);
// Keeps the frame on the error screen: FrameErrorCode 10 at every update.
void ScriptErrorStep(SequenceSlot* slot);
