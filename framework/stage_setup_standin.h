// Stand-in for the game set-up until it lands: the set-up brings up only
// what shows the stage: the background colours, the scene with its five model
// parts, the stage textures and a fixed view from the stage's first start
// position in place of the game camera.
#pragma once
#include <cstdint>

// Scene, stage parts, textures and view of the current stage.
void StageSetUpStandIn();
// One frame of the stage without play: the stage parts' updates.
void StageSceneUpdateStandIn();
// Releases the stage again (parts, scene, textures, view).
void StageCleanupStandIn();
