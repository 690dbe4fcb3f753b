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

// One update of a part's motion and pose.
void UpdateStagePart(TaskObject* object);
void ShowStagePart(TaskObject* object);

// Draws of the parts (unless DebugSwitches hides the stage models): culled
// matrices, full alpha, translucent meshes in the second pass. The other
// parts also draw the collision views the debug switches ask for: mesh 0's
// triangles in their surface colours with white edges, and the walls as
// grey see-through panels.
void DrawStageBase(TaskObject* object);
void DrawStagePart(TaskObject* object);
// The bound model, or without one a 16 x 16 checkerboard of 16-unit squares
// over x and z from -128 to 128 at y 0.
void DrawCheckerFloor(TaskObject* object);
constexpr int kCheckerSquares = 16;
constexpr uint32_t kCheckerEven = 0x105010FFu, kCheckerOdd = 0x004000FFu;  // by row + column parity

// The collision view's colour of a surface flag word (RGBA, 0 to 1); black
// for a word that is not exactly one known flag.
void SurfaceViewColour(uint32_t surface, float rgba[4]);
