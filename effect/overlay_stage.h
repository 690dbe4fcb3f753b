// The overlays' share of a stage: what the game set-up makes (the HUD, the
// touch-panel map and the screen markers, with the markers and the warning
// blink cleared), their once-a-frame update, and their end with the stage.
#pragma once

void OverlaysStageSetUp();
void OverlaysStageFrame();
void OverlaysStageEnd();
