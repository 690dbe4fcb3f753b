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
