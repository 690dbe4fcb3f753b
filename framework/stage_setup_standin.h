// Stand-in for the game set-up and the stage select until they land: the
// stage select takes a fixed stage, and the set-up brings up only what
// shows the stage: the background colours, the scene with its five model
// parts, the stage textures and a fixed view from the stage's first start
// position in place of the game camera.
#pragma once
#include <cstdint>

// The stage the stage select stand-in takes (--stage); -1 (the default):
// the first stage of the stage order that is not cleared yet.
void SetStageChoiceStandIn(int32_t stage);
// Makes the chosen stage the current one.
void ChooseStageStandIn();
// Scene, stage parts, textures and view of the current stage.
void StageSetUpStandIn();
// One frame of the stage without play: the stage parts' updates.
void StageSceneUpdateStandIn();
// Releases the stage again (parts, scene, textures, view).
void StageCleanupStandIn();
