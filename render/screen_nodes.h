// The model seam of the whole-program tests: where the dinosaurs drawn in
// a frame stand on the game monitor, written beside the frame's screenshot.
#pragma once
#include <cstdint>

// One line "ScreenNodes: frame F MODEL X,Y X,Y ..." per enemy whose model
// was drawn last: the game-monitor pixel (640 x 480, y downward) of every
// node in front of the camera and inside the monitor. Nothing without a
// current camera.
void LogEnemyScreenNodes(uint64_t frame);
