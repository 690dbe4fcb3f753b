// Stand-in for the players' part of the game set-up and of the game-play
// frame, until the game-play step lands: the walker made at the stage's
// start, and each frame the shots, the hits, the weapons and the player,
// projectile, enemy and prop groups, seen through the game camera.
#pragma once

void PlayersStageStart();
void PlayersFrameUpdate();
