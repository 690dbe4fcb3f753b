// The start of a stage: the set-up of the scene and every object of play,
// the script-error gate and the start wait before the stage-start phase.
#pragma once

struct SequenceSlot;

// End sub-state 0, the random generator seeded anew, the game-play block
// cleared, GameSetup, then ScriptErrorGate as the running step.
void GameStart(SequenceSlot* slot);
// The stage's scene, the walker and the game camera riding on it, the
// HUD, the touch-panel map, the markers, the cut-in player, the stage model
// parts, the effect classes, the textures, the eggs and the time limit. A
// full group leaves that object out (with a line) and the set-up goes on.
void GameSetup();
// The enemies of the fixed spawn types (0, 5, 6, 7, 8, 4), the walker's
// target number and the players' stage statistics.
void SpawnFixedStageGroups();
// GameSetup followed by SpawnFixedStageGroups (the demo capture and replay).
void GameSetupFixedSpawn();
// With a recorded script error the step becomes ScriptErrorStep; otherwise it
// waits 10 updates and enters the stage-start phase (11) with both screens
// fading in.
void ScriptErrorGate(SequenceSlot* slot);
// Keeps the frame on the error screen: FrameErrorCode 10 at every update.
void ScriptErrorStep(SequenceSlot* slot);
