// What the players ask of the game camera, each behind one call: the game
// camera's record while one runs, else a record that looks from the walker's
// eye along its walking direction (the GL tests and the players' unit tests
// run without camera objects).
#pragma once
#include <cstdint>

struct CameraObject;
struct CameraRecord;

const CameraRecord* GameCameraRecord();
void GameCameraPosition(float out[3]);
// The camera's viewing direction (unit).
void GameCameraForward(float out[3]);
// The game camera's view angle (full, degrees): its cone as the touch
// panel and the enemies see it; the walker's, which the camera takes,
// while none runs.
float GameCameraViewAngle();
// Field of view in binary angle units.
void SetGameCameraFov(int32_t fov);
// The running game camera's look direction and shake; nothing without one.
void SetGameCameraLookDir(const float direction[3]);
void StopGameCameraShake();
void StartGameCameraShake(float strength, int frames);

