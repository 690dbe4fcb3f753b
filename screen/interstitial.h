// Interstitial models (scene task 17): the 3D models the 2D result and
// title screens show in front of their pictures, kept in one module-wide
// list of up to 32 in creation order that the screens create, fly, turn and
// draw themselves.
#pragma once
#include <cstdint>

#include "renderlib/scene/zv_types.h"

struct TaskObject;

enum { kMaxInterstitialModels = 32, kInterstitialKinds = 11, kFlightPoints = 15 };

struct InterstitialWork {
  zvVec start;      // where the model was created: its flight starts there
  uint8_t set;      // 0 species; the stage_kind for bonus set models; 3 the bridge
  uint8_t arrived;  // 1 once its flight reached its target
};

struct InterstitialSpeciesRow {
  const char* model;
  const char* motion;
  zvVec position;
  float scale;
};
extern const InterstitialSpeciesRow kInterstitialSpecies[kInterstitialKinds];
// Flight targets: the centre table and the two players' tables.
extern const zvVec kFlightCentre[kFlightPoints];
extern const zvVec kFlightPlayer[2][kFlightPoints];

// The task kind's set-up: visible, motion stepped and pose updated each frame.
void InterstitialModelSetup(TaskObject* task);

// Forgets the list; the tasks stay (they go with task group 6).
void ClearInterstitialModels();
// Kinds 0 to 10 (10 the king); another kind creates nothing. Null when
// nothing was appended (a full list or no task).
TaskObject* CreateInterstitialModel(int kind);
TaskObject* CreateBonusTitleModel(int kind);
// The bonus set model of the current stage_kind (1 egg, 2 none, 3 bridge).
TaskObject* CreateBonusSetModel(const zvVec& position, float angle);
TaskObject* CreateBridgeModel(const zvVec& position, float yaw, float scale);
TaskObject* InterstitialModelAt(uint32_t i);
TaskObject* LastInterstitialModel();
uint32_t InterstitialModelCount();
// Flight of the last model: p = (total - t) / total; at p >= 1 it is marked
// arrived; target: point slot of player table set (mode 2) or the centre
// table. A total of 0 or a slot off the tables places it at its end.
void MoveLastInterstitialModel(int set, int mode, int slot, int t, int total);
bool InterstitialModelArrived(uint32_t i);
void DeleteInterstitialModels();
void TurnInterstitialModel(uint32_t i, float yaw_degrees);
// Models first .. end - 1 on a circle in the X-Z plane, model k at
// angle - k x 360 / (end - first) degrees.
void CircleInterstitialModels(const zvVec& centre, float angle, float radius, uint32_t first, uint32_t end);
void DrawInterstitialModels(int monitor);
void DrawBridgeModels(int monitor);
// On monitor 0, from the first model that has arrived (which 0) or not
// (which 1), that model and every later one.
void DrawInterstitialModelsFrom(int which);
// The list positions DrawInterstitialModelsFrom would draw: the first index,
// or the count when none.
uint32_t InterstitialDrawStart(int which);
