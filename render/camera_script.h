// Camera scripts: scene cameras (kind 3) driven by a Lua script once a
// frame, either moving freely (mode 1: stage starts, play demos) or riding
// the "cam" node of an animated model (mode 2: the opening demo), with their
// move, wait and fade state machine and the functions the scripts call.
#pragma once
#include <cstdint>

#include <lua.hpp>

#include "render/camera_object.h"

enum CameraScriptMode : uint8_t {
  kCameraScriptNone = 0,
  kCameraScriptFree = 1,
  kCameraScriptModel = 2,
};

enum CameraScriptState : uint8_t {
  kScriptStateIdle = 0,
  kScriptStateIdle1 = 1,
  kScriptStateModelMotion = 2,
  kScriptStateMoving = 3,
  kScriptStateFading = 4,
  kScriptStateCount = 5,
};

// Name field slots.
enum CameraNameSlot { kCameraNameScript = 0, kCameraNameModel = 0, kCameraNameMotion = 1, kCameraNameModelScript = 2 };

// Fills a name field with a bounded format: 1, or 0 with a log line and the
// field left empty when the text does not fit.
int CameraSetName(CameraObject* camera, int slot, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Kind-3 set-up from the walker's view angle: at the origin looking along
// +z, no update or draw until a script starts.
void InitSceneCamera(CameraObject* camera);
// Mode 1 or 2 with the first state (mode 2); any other mode only makes the
// camera current.
void CameraScriptStart(CameraObject* camera, uint8_t mode, uint8_t state);
// Runs the file in a new state kept in the camera, reads start_camera_param
// (mode 1) and registers the functions of the camera's mode: the number of
// functions registered, or -1 when the file did not run (error recorded).
int CameraScriptRegister(CameraObject* camera, const char* path);
void RunCameraScript(TaskObject* object);
void UpdateModelCameraScript(TaskObject* object);
void CameraScriptClose(CameraObject* camera);
void StartCameraScriptMotion(CameraObject* camera);
void SetGunPosFromScript(CameraObject* camera);
void TurnCameraToLookAt(CameraObject* camera, int smooth);
void UpdateScriptCameraView(CameraObject* camera);
void SetCameraScriptState(CameraObject* camera, uint8_t state);

// A number as an integer, truncated toward zero; NaN gives 0 and values
// beyond the 32-bit range the nearest end.
int32_t TruncToInt(double value);

// The line hook's copy of the last line run, and the camera running a script.
int CameraScriptLastLine();
CameraObject* CameraScriptRunning();

// The functions of the Lua interface, registered as globals.
struct CameraScriptFunction {
  const char* name;
  lua_CFunction fn;
};
extern const CameraScriptFunction kCameraScriptCommon[];
extern const int kCameraScriptCommonCount;
extern const CameraScriptFunction kCameraScriptFreeApi[];
extern const int kCameraScriptFreeApiCount;
extern const CameraScriptFunction kCameraScriptModelApi[];
extern const int kCameraScriptModelApiCount;

// The fade of set_target_pos_and_fade_in_out: both screens fade out, the
// pending position and look-at point are taken, both fade in, and the state
// before the fade comes back.
void CameraScriptFadeInOut(CameraObject* camera);
// The walker's route shown while a play-demo move runs.
void CameraScriptSteerWalker(CameraObject* camera);
