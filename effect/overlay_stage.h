// The overlays' share of a stage: what the game set-up makes (the HUD, the
// touch-panel map, the screen markers and the cut-in player, with the
// markers and the warning blink cleared), their once-a-frame update, and their end with the stage.
#pragma once

void OverlaysStageSetUp();
void OverlaysStageFrame();
void OverlaysStageEnd();
