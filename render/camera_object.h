// Camera objects of task group 5: the game camera with its modes, lock-on,
// eased turns and shake, the debug follow and turntable cameras, and the
// fields the camera scripts drive (camera_script.h).
#pragma once
#include <cstdint>

#include <lua.hpp>

#include "framework/task.h"
#include "render/scene_render.h"

struct EnemyWork;

enum CameraKind : int32_t {
  kCameraFollow = 0,
  kCameraTurntable = 1,
  kCameraGame = 2,
  kCameraScene = 3,
};

enum GameCameraMode : uint8_t {
  kCameraModeIdle = 0,
  kCameraModeFollow = 1,
  kCameraModeLockOn = 2,
  kCameraModeAhead = 3,
  kCameraModeViewDrag = 4,
  kCameraModeRingView = 5,
  kCameraModeShootPoint = 6,
  kCameraModeBridge = 7,
  kCameraModeCount = 8,
};

// Room for any path below the data root (the Lua runner's path limit).
enum { kCameraNameBytes = 256 };

struct CameraFadeWork {
  zvVec pending_position;  // y >= 1000: keep the current one
  zvVec pending_look_at;
  int32_t frames;
};
struct CameraModelWork {
  int32_t playing;
  int32_t finished;
  int32_t blur;
  int32_t shadow;
};

struct CameraScriptWork {
  int32_t end_flag;
  zvVec move_step;  // holds the target until the move starts
  int32_t move_counter;
  int32_t move_frames;
  float move_speed;
  int32_t wait;
  float bob_offset;
  float bob_height;
  float bob_step;
  int32_t bob_flag;
  float aim_x[2];
  float aim_y[2];
  union {
    CameraFadeWork fade;    // mode 1
    CameraModelWork model;  // mode 2
  };
  int32_t blur_flag;
};

struct CameraObject {
  TaskObject task;  // group_byte2: game camera mode, or script state
  zvVec script_position;
  CameraRecord record;
  zvVec up_goal;
  float yaw_rate;
  float pitch_rate;
  float view_angle;
  zvVec scene_up;
  zvVec look_at;
  zvVec previous_look_at;
  zvVec look_direction;
  lua_State* lua;  // script cameras' state, closed by DeleteTask
  int32_t lock_on_id;  // enemy ID, -1 none
  float shake_strength;
  uint16_t shake_frames_left;
  zvVec shake_offset;
  zvVec smoothed_shake;
  int16_t shake_total;
  uint8_t previous_mode;
  uint8_t free_look;
  uint8_t script_mode;  // 0 none, 1 camera script, 2 model-and-motion script
  zvCameraData view_copy;
  float elevation_limit;  // degrees, negative: none
  float yaw_limit;
  // Set by a Velociraptor that holds the camera's look-at during its pounce
  // (20 and 0 while it holds, -1 when it lets go); the camera's to read.
  float look_at_hold[2];
  // Mode 1: script path; mode 2: model name, motion name, script path.
  char name[3][kCameraNameBytes];
  CameraScriptWork script;
};

inline CameraObject* AsCamera(TaskObject* o) { return reinterpret_cast<CameraObject*>(o); }

// The game camera of the running stage (null when none).
CameraObject* GetGameCamera();
void SetGameCamera(CameraObject* camera);
// CreateTask(5, 2) with the walker's values; null when the group is full.
CameraObject* CreateGameCamera();

// Kind set-ups and per-frame updates.
void FollowCameraCreate(TaskObject* object);
void TurntableCameraCreate(TaskObject* object);
void GameCameraCreate(TaskObject* object);
void UpdateGameCamera(TaskObject* object);
void UpdateFollowCamera(TaskObject* object);
void UpdateTurntableCamera(TaskObject* object);
void DrawDebugCameraMarker(TaskObject* object);

// Shake, eye, target, up and the unshaken view copy of the game camera.
void UpdateCameraView(CameraObject* camera);
// The shake and its smoothing of one frame (shared with script cameras).
void StepCameraShake(CameraObject* camera);
// Up (0, 1, 0), or the eased up goal while debug bit 15 is on.
void CameraUpVector(CameraObject* camera, float up[3]);

// Previous mode := mode, mode := m, the mode's enter function (also when m
// is the current mode). Modes past 7 are ignored.
void SetCameraMode(CameraObject* camera, uint8_t mode);
void SetGameCameraBridgeMode();
void SetCameraFreeLook(uint8_t flag);
void ResetGameCamera();
void CameraLockOnTarget(EnemyWork* enemy);
// Eased, rate-limited turn toward the look-at point: within A degrees a
// tenth of the rest, beyond it the rate grows by S a frame up to M.
void TurnTowardLookAt(CameraObject* camera, float a, float m, float s);

// A request no stronger than what remains of the running shake is ignored;
// a negative strength (far explosions) starts nothing.
void StartCameraShake(CameraObject* camera, float strength, int frames);
void StopCameraShake(CameraObject* camera);
void SetCameraLookDir(CameraObject* camera, const float direction[3]);
void SetCameraLookAt(CameraObject* camera, const float point[3]);
void SaveCameraLookAt(CameraObject* camera, const float point[3]);
void SetCameraUp(CameraObject* camera, const float up[3]);
// The game camera's last unshaken view (zeros without a game camera).
void GetGameCameraData(zvCameraData* out);

// Type 383, the field of view, the 4:3 aspect, near 0.01 and far 10000.
void SetCameraRecordDefaults(CameraObject* camera, zvAngle fov);
// FOV of a vertical view angle in degrees over the 4:3 aspect.
zvAngle CameraFovOf(float view_angle);
// The wobble shared by all cameras (stage kind 2); for tests.
void ResetCameraWobble();
