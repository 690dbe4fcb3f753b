// Player-death scene parameters of a stage: camera positions and the
// placements with facing of the death-scene enemies (spawn type 1).
#pragma once
#include <cstdint>

struct DieScriptParam {
  uint32_t id;
  float x, y, z;
  float facing;  // degrees
  float angle2;  // degrees
  uint32_t key;
};

struct DeathCameraParams {
  uint32_t camera_count;
  float (*camera_pos)[3];
  uint32_t script_count;
  DieScriptParam* script_rows;
  uint32_t state;
  void* chosen_enemy;
  void* camera_object;
};

// Reads die_camera_pos and die_script_param of the stage's stage_param.lua.
// 0, or 1 when a file did not run.
int DieCameraLoad(const char* stage_name, void* camera_object);
void DieCameraRelease();
DeathCameraParams* GetDeathCameraParams();

// 1 and the position of the first row whose key matches, else 0 (out kept).
int DieScriptFindPos(float* out_xyz, uint32_t key);
// 1 and the facing angle of the row with that key, else 0.
int DieScriptFindAngle(float* out, uint32_t key);
// 1 and the second angle of the row with that id, else 0.
int DieScriptFindValue(float* out, uint32_t id);
// 1 and camera position `index` when below the count, else 0.
int DieCameraPos(float* out_xyz, uint32_t index);

void SetDeathCameraFlag(uint32_t word);
uint32_t GetDeathCameraFlag();

// The death scene. Neither has a caller: the reader never runs, so the
// block stays empty and both do nothing.
// The walker to camera position 0 on the ground, turned by the second angle
// of the script row whose id is the walker's target number; the camera
// object then looks at it.
void DeathCameraPlace();
// Every live death-scene enemy (spawn type 1) of the walker's target number
// appears, moves by the camera object's position onto the ground and turns
// to its row's facing angle (its row: key = enemy id); the first becomes the
// chosen enemy. Normal enemies (spawn type 0) are erased.
void DeathScenePlaceEnemies();
