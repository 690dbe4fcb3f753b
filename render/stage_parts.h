// The stage's scenery as five task objects of task group 0: ground, stage
// objects, distant landscape, sky and effects, each bound to its fixed model
// name of the scene, with its draw layer, fog record and shadow reception,
// playing the scene's motion for the part.
#pragma once
#include <cstdint>

struct TaskObject;

enum StagePartKind : int32_t {
  kStagePartChecker = 0,
  kStagePartSky = 1,
  kStagePartDistant = 2,
  kStagePartBase = 3,
  kStagePartSobj = 4,
  kStagePartEffect = 5,
};

// The motion of the part (kind 1 to 5) in the scene: "<prefix>_SKY" and so
// on; null for a scene without a row or another kind.
const char* StagePartMotionName(const char* scene, int32_t kind);

// Set-ups of kinds 1 to 5: visible, layer, fog record, shadow byte, update,
// the part's model, its node motion when the current scene has a row, and
// its material motion.
void StageSkyCreate(TaskObject* object);
void StageDistantCreate(TaskObject* object);
void StageBaseCreate(TaskObject* object);
void StageSobjCreate(TaskObject* object);
void StageEffectCreate(TaskObject* object);
// Kind 0 (no code creates it): shown, bound to "STAGE_BASE".
void CheckerFloorCreate(TaskObject* object);

// One update of a part's motion.
void UpdateStagePart(TaskObject* object);
void ShowStagePart(TaskObject* object);
