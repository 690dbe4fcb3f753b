/*
 * Keeps one module-wide list of 3D models that 2D screens place in front of their pictures. The
 * create functions go through Append, which makes a scene task, binds model and motion and adds
 * the task to the list; the caller then turns it where needed and settles its first pose. Screens
 * afterwards address models by list position or as the last one made, so creation order decides
 * what is flown, circled and drawn. Moving and turning only change the task's position and
 * orientation, which the draw functions turn into matrices for each monitor.
 */
#include "screen/interstitial.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "framework/stage_table.h"
#include "framework/task.h"
#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/scene_render.h"
#include "renderlib/scene/zv_math.h"
#include "screen/front_common.h"

// The row index is the kind the create functions take. Kind 4 also gets its own height and scale
// in CreateBonusTitleModel, so the rows cannot be reordered without changing that.
const InterstitialSpeciesRow kInterstitialSpecies[kInterstitialKinds] = {
    {"T_REX", "TREX_IDLE_A", {0, -0.1f, 0}, 0.2f},       {"STEGO", "STEGO_IDLE_A", {0, -0.1f, 0}, 0.2f},
    {"TRICERA", "TRI_IDLE_A", {0, -0.1f, 0}, 0.2f},      {"PTERA", "PTERA_AERIAL_IDLE", {0, -0.1f, 0}, 0.3f},
    {"OVI", "OVI_IDLE_A", {0, -0.1f, 0}, 0.5f},          {"VELOCI", "VELOCI_IDLE_A", {0, -0.1f, 0}, 0.5f},
    {"PACHYCE", "PACHYCE_IDLE_A", {0, -0.1f, 0}, 0.2f},  {"ANKYLO", "ANKYLO_IDLE_A", {0, -0.1f, 0}, 0.2f},
    {"APATO", "APA_IDLE_A", {0, -0.1f, 0}, 0.2f},        {"PARASAURO", "PARA_IDLE_A", {0, -0.1f, 0}, 0.2f},
    {"T_REX_KING", "TREX_IDLE_A", {0, -0.1f, 0}, 0.2f},
};

#define ROWS(x0, x1, x2, x3, x4, y, z) {x0, y, z}, {x1, y, z}, {x2, y, z}, {x3, y, z}, {x4, y, z}
// Slot = row x 5 + column: slot 7 is row 1, column 2, at (0, 0.7, -12).
const zvVec kFlightCentre[kFlightPoints] = {ROWS(-1.6f, -0.8f, 0.0f, 0.8f, 1.6f, 1.3f, -13.0f),
                                            ROWS(-1.6f, -0.8f, 0.0f, 0.8f, 1.6f, 0.7f, -12.0f),
                                            ROWS(-1.6f, -0.8f, 0.0f, 0.8f, 1.6f, 0.1f, -11.0f)};
// The second table is the first with x negated. In both, column 0 lies furthest from x = 0 and the
// slots run inward.
const zvVec kFlightPlayer[2][kFlightPoints] = {
    {ROWS(-4.0f, -3.2f, -2.4f, -1.6f, -0.8f, 1.3f, -13.0f), ROWS(-3.8f, -3.0f, -2.2f, -1.4f, -0.6f, 0.7f, -12.0f),
     ROWS(-3.6f, -3.0f, -2.2f, -1.4f, -0.6f, 0.1f, -11.0f)},
    {ROWS(4.0f, 3.2f, 2.4f, 1.6f, 0.8f, 1.3f, -13.0f), ROWS(3.8f, 3.0f, 2.2f, 1.4f, 0.6f, 0.7f, -12.0f),
     ROWS(3.6f, 3.0f, 2.2f, 1.4f, 0.6f, 0.1f, -11.0f)}};
#undef ROWS

namespace {

// 65536 units make a full turn: 65536 / 360 = 182.044. Units(20) gives 3640 once the cast drops
// the fraction.
constexpr float kDegreesToUnits = 182.04443f;

struct InterstitialList {
  uint32_t count;
  TaskObject* models[kMaxInterstitialModels];
  float yaw;
};
InterstitialList g_list;

InterstitialWork* Work(TaskObject* o) { return SceneTaskWork<InterstitialWork>(o); }

zvAngle Units(float degrees) { return static_cast<zvAngle>(degrees * kDegreesToUnits); }

// Turns the object by a matrix: about its own axes (after) or the world's
// (before).
void Turn(TaskObject* o, const zvMatrix& r, bool own) {
  // The product goes to a local matrix first because the orientation is also an input of the
  // multiplication.
  zvMatrix out;
  if (own) {
    zvMatMultiply(&out, &o->orientation_matrix, &r);
  } else {
    zvMatMultiply(&out, &r, &o->orientation_matrix);
  }
  o->orientation_matrix = out;
}

TaskObject* Append(const char* model, const char* motion, const zvVec& position, float scale, uint8_t set) {
  // Checked before the task is made, so a full list never leaves a task that no list position
  // refers to.
  if (g_list.count >= kMaxInterstitialModels) {
    printf("CreateInterstitialModel: the list is full (%d models)\n", kMaxInterstitialModels);
    return nullptr;
  }
  TaskObject* o = CreateTask(kGroupSceneTasks, kSceneInterstitialModel);
  if (o == nullptr) {
    printf("CreateInterstitialModel: task group 6 is full (model %s)\n", model);
    return nullptr;
  }
  InterstitialModelSetup(o);
  // A model missing from the data leaves the instance unbound: it draws
  // nothing and the screen goes on.
  if (FindModelByName(model) == nullptr) printf("CreateInterstitialModel: no model %s is loaded\n", model);
  SetModel(&o->model, model);
  SetMotion(&o->model, motion);
  o->model.scale = scale;
  o->position = position;
  // The start stays fixed while the position moves: each flight step interpolates from it afresh,
  // so the steps do not add up.
  Work(o)->start = position;
  Work(o)->set = set;
  Work(o)->arrived = 0;
  g_list.models[g_list.count++] = o;
  return o;
}

// Gives a new model a pose at creation, so it does not have to wait for its task's first update.
void Settle(TaskObject* o) {
  StepMotion(&o->model);
  UpdateModelPose(&o->model);
}

void DrawOne(TaskObject* o, int monitor) {
  const float p[3] = {o->position.x, o->position.y, o->position.z};
  UpdateModelMatricesNoCull(&o->model, &o->orientation_matrix, p);
  DrawModelInViewport(&o->model, static_cast<uint8_t>(monitor == 0 ? kViewMonitor0 : kViewMonitor1), kModelDrawAll);
}

// Sets the depth state the models need instead of relying on what earlier drawing left. Depth
// writes must be on for the models to hide one another.
void DepthOn() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
}

void InterstitialModelUpdate(TaskObject* o) {
  o->visible = 1;
  Settle(o);
}

}  // namespace

void InterstitialModelSetup(TaskObject* task) { SetTaskUpdate(task, InterstitialModelUpdate); }

// Needed once the task group has been cleared elsewhere: the list holds plain pointers and would
// go on naming tasks that are gone.
void ClearInterstitialModels() { g_list.count = 0; }

TaskObject* CreateInterstitialModel(int kind) {
  if (kind < 0 || kind >= kInterstitialKinds) return nullptr;
  const InterstitialSpeciesRow& r = kInterstitialSpecies[kind];
  TaskObject* o = Append(r.model, r.motion, r.position, r.scale, 0);
  if (o == nullptr) return nullptr;
  zvMatrix turn;
  zvMatRotY(&turn, Units(20.0f));
  // The second turn uses the world's X axis, so the tilt stays the same whatever angle the first
  // one gives.
  Turn(o, turn, true);
  zvMatRotX(&turn, Units(-20.0f));
  Turn(o, turn, false);
  Settle(o);
  return o;
}

TaskObject* CreateBonusTitleModel(int kind) {
  if (kind < 0 || kind >= kInterstitialKinds) return nullptr;
  const InterstitialSpeciesRow& r = kInterstitialSpecies[kind];
  // Kind 4 is drawn larger here, 0.7 against 0.5 in the table, and so sits 0.1 lower than the
  // others.
  const zvVec at = {r.position.x, kind == 4 ? -0.4f : -0.3f, r.position.z};
  TaskObject* o = Append(r.model, r.motion, at, kind == 4 ? 0.7f : r.scale, 0);
  if (o != nullptr) Settle(o);
  return o;
}

TaskObject* CreateBonusSetModel(const zvVec& position, float angle) {
  const StageParams* s = CurrentStageParams();
  const int32_t kind = s != nullptr ? s->stage_kind : 0;
  static const char* const kModels[4] = {nullptr, "EGG", "dummy", "BRIDGE_OBJ"};
  static const float kScales[4] = {0.0f, 1.2f, 1.0f, 0.112f};
  // Without stage parameters the kind is 0 and nothing is created, so the null name at index 0 is
  // never used. Kind 2 does take a list position, with the model "dummy".
  if (kind < 1 || kind > 3) return nullptr;
  TaskObject* o = Append(kModels[kind], "dummy", position, kScales[kind], static_cast<uint8_t>(kind));
  if (o == nullptr) return nullptr;
  zvMatrix turn;
  if (kind == 1) {
    zvMatRotZ(&turn, Units(angle));
    Turn(o, turn, true);
  } else if (kind == 3) {
    zvMatRotX(&turn, Units(-10.0f));
    Turn(o, turn, true);
    zvMatRotY(&turn, Units(angle));
    Turn(o, turn, true);
  }
  Settle(o);
  return o;
}

TaskObject* CreateBridgeModel(const zvVec& position, float yaw, float scale) {
  TaskObject* o = Append("BRIDGE_OBJ", "dummy", position, scale, 3);
  if (o == nullptr) return nullptr;
  zvMatrix turn;
  zvMatRotX(&turn, Units(-10.0f));
  Turn(o, turn, true);
  zvMatRotY(&turn, Units(yaw));
  Turn(o, turn, true);
  Settle(o);
  return o;
}

TaskObject* InterstitialModelAt(uint32_t i) { return i < g_list.count ? g_list.models[i] : nullptr; }
TaskObject* LastInterstitialModel() { return g_list.count > 0 ? g_list.models[g_list.count - 1] : nullptr; }
uint32_t InterstitialModelCount() { return g_list.count; }

// t counts down: with total 60 and t 45, p is 15 / 60 = 0.25. From a start height of -0.1 to
// centre slot 2 at 1.3, y becomes -0.1 + 1.4 x 0.25 = 0.25. Appending another model ends the
// control over this one.
void MoveLastInterstitialModel(int set, int mode, int slot, int t, int total) {
  TaskObject* o = LastInterstitialModel();
  if (o == nullptr) return;
  if (slot < 0) slot = 0;
  if (slot >= kFlightPoints) slot = kFlightPoints - 1;
  const zvVec& target = mode == 2 ? kFlightPlayer[set == 1 ? 1 : 0][slot] : kFlightCentre[slot];
  float p = total > 0 ? static_cast<float>(total - t) / static_cast<float>(total) : 1.0f;
  if (p >= 1.0f) {
    p = 1.0f;
    Work(o)->arrived = 1;
  }
  const zvVec& s = Work(o)->start;
  o->position = {s.x + (target.x - s.x) * p, s.y + (target.y - s.y) * p, s.z + (target.z - s.z) * p};
}

bool InterstitialModelArrived(uint32_t i) { return i < g_list.count && Work(g_list.models[i])->arrived != 0; }

void DeleteInterstitialModels() {
  for (uint32_t i = 0; i < g_list.count; ++i) DeleteTask(g_list.models[i]);
  g_list.count = 0;
}

void TurnInterstitialModel(uint32_t i, float yaw_degrees) {
  TaskObject* o = InterstitialModelAt(i);
  if (o == nullptr) return;
  // Overwrites the orientation instead of multiplying into it: repeated calls do not add up, and a
  // tilt given at creation is lost.
  zvMatRotY(&o->orientation_matrix, Units(yaw_degrees));
  g_list.yaw = yaw_degrees;
}

void CircleInterstitialModels(const zvVec& centre, float angle, float radius, uint32_t first, uint32_t end) {
  // Clamped before the step is worked out, so the circle is divided among models that exist; the
  // next test also rules out a division by zero.
  if (end > g_list.count) end = g_list.count;
  if (end <= first) return;
  const float step = 360.0f / static_cast<float>(end - first);
  for (uint32_t i = first; i < end; ++i) {
    // With four models and angle 0 the step is 90, giving 0, -90, -180 and -270 degrees. Heights
    // stay as they are, since centre.y is not read.
    const float a = (angle - static_cast<float>(i - first) * step) * 3.14159265f / 180.0f;
    TaskObject* o = g_list.models[i];
    o->position.x = centre.x + cosf(a) * radius;
    o->position.z = centre.z + sinf(a) * radius;
  }
}

void DrawInterstitialModels(int monitor) {
  DepthOn();
  for (uint32_t i = 0; i < g_list.count; ++i) DrawOne(g_list.models[i], monitor);
}

void DrawBridgeModels(int monitor) {
  DepthOn();
  for (uint32_t i = 0; i < g_list.count; ++i)
    if (Work(g_list.models[i])->set == 3) DrawOne(g_list.models[i], monitor);
}

// Only the starting position is tested. With arrived flags 1, 1, 0, a which of 0 starts at 0 and
// takes in all three; a which of 1 starts at 2.
uint32_t InterstitialDrawStart(int which) {
  for (uint32_t i = 0; i < g_list.count; ++i) {
    const bool arrived = Work(g_list.models[i])->arrived != 0;
    if (which == 0 ? arrived : !arrived) return i;
  }
  return g_list.count;
}

void DrawInterstitialModelsFrom(int which) {
  DepthOn();
  for (uint32_t i = InterstitialDrawStart(which); i < g_list.count; ++i) DrawOne(g_list.models[i], 0);
}
