// Weapon and arm models: short-lived models put in front of the game camera
// while a player reloads or changes weapons (task group 7, kind 1), the
// per-player weapon change sequence that drives the change-out and
// change-in motions, the reload motion that holds the trigger back, and the
// arms model (kind 2) that raises a player's arm into view.
#pragma once
#include <cstdint>

#include "framework/task.h"

enum WeaponModelKind : uint8_t {
  kWeaponModelReload = 0,
  kWeaponModelChangeIn = 1,
  kWeaponModelChangeOut = 2,
  kWeaponModelKinds = 3,
};

struct WeaponModelObject {
  TaskObject task;
  uint8_t weapon;
  uint8_t model_kind;  // WeaponModelKind
  uint8_t player;
  uint8_t running;  // 1 from creation; a cleared slot reads 0
  uint8_t wrapped;  // the motion ran past its end and started again
};

struct ArmModelObject {
  TaskObject task;
  uint8_t side;   // 0 left (player 1), 1 right (player 2)
  uint8_t phase;  // 0 raising and holding, 1 lowering
  uint8_t wrapped;
  int32_t hold_frames;
};

constexpr int32_t kArmHoldFrames = 240;
// The reload model ends this many motion frames before its motion does.
constexpr float kReloadEndLead = 10.0f;

extern const char* const kWeaponModelNames[4];
extern const char* const kReloadMotionNames[6];
extern const char* const kChangeMotionNames[16];
extern const char* const kArmModelNames[2];
extern const char* const kArmMotionNames[4];

// Both players' entries emptied (game set-up: a cleared group leaves them
// pointing at slots that may be reused).
void WeaponModelTableReset();
// The player's latest weapon model, or null: an entry whose slot no longer
// holds a live weapon model of that player reads as null.
WeaponModelObject* WeaponModelOf(uint8_t player);

void StartReloadMotion(uint8_t weapon, uint8_t player);
int IsReloadMotionRunning(uint8_t player);
void WeaponModelFrameStep(uint8_t player);
void WeaponModelCreate(TaskObject* object);
void WeaponModelUpdate(TaskObject* object);
void WeaponModelDraw(TaskObject* object);
// Position := game camera position + forward x the camera's viewing axis +
// the offset turned from the camera's own axes (X to the picture's left,
// Y up, Z ahead) into world axes.
void PlaceModelAtCamera(TaskObject* object, const float offset[3], float forward);
void ArmModelCreate(TaskObject* object);
void ArmModelUpdate(TaskObject* object);
void CreateArmModel();
ArmModelObject* GetArmModel();
