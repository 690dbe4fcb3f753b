// World props with behaviour of their own: the rope bridge of the bridge
// bonus stage (stage kind 3) in task group 7, the ground prop of the debug
// model viewer, and the stage map model (a scene task).
#pragma once
#include <cstdint>

#include "framework/task.h"

// An object of task group 7. Bridge parts use the fields after the header.
struct PropObject {
  TaskObject task;
  uint32_t status;  // bit 0: a rope still attached
  int32_t marker_slots[3];
  uint8_t part_number;   // 0 base, 1 to 4 ropes A to D, 5 end
  uint8_t repeat_count;  // plays of the fall motion (0 and 1: once)
  uint8_t falling;
  uint8_t done;
  uint8_t all_ropes_down;
  uint32_t camera_switched;
};

enum PropKind : int32_t {
  kPropGround = 3,
  kPropBridgePart = 4,
};

enum BridgePart : uint8_t {
  kBridgeBase = 0,
  kBridgeRopeA = 1,
  kBridgeRopeD = 4,
  kBridgeEnd = 5,
  kBridgePartKinds = 6,
};
enum { kBridgeMaxParts = 32, kBridgeRopes = 4 };
enum BridgeCue : int32_t { kCueRopeCut = 2102, kCueBridgeEnd = 2103, kCueBridgeBase = 2104 };
constexpr float kBridgeSoundRange = 160.0f;
constexpr int32_t kStageKindBridge = 3;

// Model and motion of each part number.
struct BridgePartDesc {
  const char* model;
  const char* motion;
};
extern const BridgePartDesc kBridgeParts[kBridgePartKinds];

// Only on a stage of kind 3: the base and the four ropes (attached),
// visible and posed at the start of their motions. A part whose object
// cannot be created is missing.
void CreateRopeBridge();
void CutBridgeRope(PropObject* rope);
void DropBridgeBase(int repeat_count);
void HideBridge();
void CreateBridgeEnd();
int CountBridgeRopesLeft();
// Rope i (0 to 3) when present; else null.
PropObject* GetBridgeRope(int i);
PropObject* GetBridgePart(int part_number);
int GetBridgePartNumber(const PropObject* part);
int IsBridgeRopeAttached(const PropObject* part);
int IsBridgeBaseFalling();
int IsBridgeBaseDone();
int IsBridgeEndDone();
int IsBridgeEndFalling();
// 1 when every rope that was made is done (a rope that could not be made
// counts for none); 0 without a bridge.
int AllBridgeRopesDone();
// At the current camera's eye, or at the mean _Coll point of the present
// ropes; with no rope present, at the camera too.
void PlayBridgeSound(int32_t cue, int at_camera);
void StartBridgePartFall(PropObject* part, int repeat_count);
void ResetRopeBridge();
void UpdateBridgePart(TaskObject* object);
void DrawBridgePart(TaskObject* object);
// Debug reactions to either player's newly pressed trigger or pump.
void DebugCutBridgeRopes();
void DebugHideBridge();
void DebugDropBridgeBase();

// The ground prop (kind 3) and its model binding.
void GroundPropCreate(TaskObject* object);
void UpdateGroundProp(TaskObject* object);
void DrawProp(TaskObject* object);
// Visible; each name that is not null or empty is bound.
void SetObjectModel(TaskObject* object, const char* model, const char* motion, const char* material_motion);

// The stage map model (scene task kind 19): group word 0 active, word 1
// slide frames.
enum { kSceneTaskStageMap = 19 };
TaskObject* CreateStageMapModel();
void StageMapModelCreate(TaskObject* object);
void UpdateStageMapModel(TaskObject* object);
void DrawStageMapModel(TaskObject* object);
