// The scene render and the camera projection.
#pragma once

// Draws and shows one frame of the scene.
void SceneRender();
// Rebuilds the perspective projection of the current camera.
void SetCameraProjection();
