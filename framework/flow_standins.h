// Stand-in for the game-play step until the game set-up and the game play
// land: the stage plays for a while and hands on to the stage result.
#pragma once

struct SequenceSlot;

// Stage play (phase 12).
void GamePlayStep(SequenceSlot* slot);
