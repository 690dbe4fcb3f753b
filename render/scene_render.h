// The scene render and the camera projection.
#pragma once
#include <cstdint>

// Draws and shows one frame of the scene.
void SceneRender();
// Rebuilds the perspective projection of the current camera.
void SetCameraProjection();
// Fade colour of a screen (0xRRGGBBAA, default 0), laid over the screen's
// picture by every SceneRender; screens other than 0 and 1 are ignored.
void SetScreenFadeColor(uint32_t rgba, uint8_t screen);
uint32_t GetScreenFadeColor(uint8_t screen);
