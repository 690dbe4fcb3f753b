// Sets up the background pieces of a stage as tasks, draws them, and adds developers' views of the
// collision meshes. The create functions hand a kind to CreatePart, which takes model, layer,
// flags and draw callback from kStageParts and the motion from the current scene's name. From then
// on the task's update moves the pose on and its draw callback computes matrices and draws. The
// checker floor is a task of its own that falls back to plain squares when its model is not bound.
// Debug switches are read at each draw, so they act at once.
#define GL_GLEXT_PROTOTYPES 1
#include "render/stage_parts.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "framework/bitset.h"
#include "framework/game_work.h"
#include "framework/task.h"
#include "render/collision.h"
#include "render/model_draw.h"
#include "render/model_instance.h"
#include "render/model_manager.h"
#include "render/render_init.h"
#include "render/scene_fence.h"
#include "render/scene_render.h"

namespace {

constexpr int kPartNameBytes = 32;
constexpr uint8_t kNoFog = 0xff;  // -1 as the instance's byte

struct StagePartDesc {
  int32_t kind;
  const char* model;
  const char* suffix;  // of the motion name
  uint32_t layer;
  uint8_t fog;
  uint8_t shadows;
  TaskFunc draw;
};
// A row's place here is also the second index of g_motionNames, so adding a part means widening
// that array too.
const StagePartDesc kStageParts[] = {
    {kStagePartSky, "STAGE_SKY", "_SKY", 2, kNoFog, 0, DrawStagePart},
    {kStagePartDistant, "STAGE_DISTANT", "_DISTANT", 2, 1, 0, DrawStagePart},
    {kStagePartBase, "STAGE_BASE", "_BASE", 4, 0, 1, DrawStageBase},
    {kStagePartSobj, "STAGE_SOBJ", "_SOBJ", 5, 0, 1, DrawStagePart},
    {kStagePartEffect, "STAGE_EFFECT", "_EFFECT", 5, kNoFog, 0, DrawStagePart},
};

// Rows in search order: jungle A, jungle B, meadow, ruins, bonus, opening.
struct StagePartMotionRow {
  const char* scene;
  const char* prefix;
};
const StagePartMotionRow kStagePartMotionTable[] = {
    {"jungle_a_01", "MOT_JU_A_1"}, {"jungle_a_02", "MOT_JU_A_2"}, {"jungle_a_03", "MOT_JU_A_3"},
    {"jungle_b_01", "MOT_JU_B_1"}, {"jungle_b_02", "MOT_JU_B_2"}, {"jungle_b_03", "MOT_JU_B_3"},
    {"meadow_01", "MOT_MEA_1"},    {"meadow_02", "MOT_MEA_2"},    {"meadow_03", "MOT_MEA_3"},
    {"ruins_01", "MOT_RUI_1"},     {"ruins_02", "MOT_RUI_2"},     {"ruins_03", "MOT_RUI_3"},
    {"bonus_01", "MOT_BONUS_1"},   {"bonus_02", "MOT_BONUS_2"},   {"bonus_03", "MOT_BONUS_3"},
    {"opening_01", "MOT_MEA_1"},  // the opening demo plays the first meadow's motions
};
static_assert(sizeof kStagePartMotionTable / sizeof kStagePartMotionTable[0] == 16, "16 scene rows");

// Names of the table, built once: five per row.
char g_motionNames[16][5][kPartNameBytes];

const StagePartDesc* DescOf(int32_t kind) {
  for (const StagePartDesc& d : kStageParts)
    if (d.kind == kind) return &d;
  return nullptr;
}

// The kind must have a row in kStageParts, as the lookup result is used unchecked. Without a
// manager, or for a scene outside the motion table, the part keeps its model but gets no motion
// here.
void CreatePart(TaskObject* o, int32_t kind) {
  const StagePartDesc* d = DescOf(kind);
  o->visible = 1;
  o->draw_layer = d->layer;
  SetTaskUpdate(o, UpdateStagePart);
  SetTaskDraw(o, d->draw);
  SetModel(&o->model, d->model);
  const ModelManager* m = GetModelManager();
  const char* motion = m != nullptr ? StagePartMotionName(m->sceneName, kind) : nullptr;
  if (motion != nullptr) SetMotion(&o->model, motion);
  SetMaterialMotion(&o->model, d->model);
  // After the binding, which starts the instance afresh.
  o->model.fog_record = d->fog;
  o->model.shadow_receive = d->shadows;
}

}  // namespace

// Builds prefix plus suffix, so jungle_a_01 and the sky part give MOT_JU_A_1_SKY. A scene and kind
// lead to one fixed buffer and the same text, so pointers handed out earlier stay valid and the
// caller frees nothing. The scene name must match exactly; an unknown scene or kind gives null.
const char* StagePartMotionName(const char* scene, int32_t kind) {
  if (scene == nullptr || DescOf(kind) == nullptr) return nullptr;
  int slot = 0;
  for (const StagePartDesc& d : kStageParts) {
    if (d.kind == kind) break;
    slot++;
  }
  for (size_t row = 0; row < sizeof kStagePartMotionTable / sizeof kStagePartMotionTable[0]; row++) {
    if (strcmp(kStagePartMotionTable[row].scene, scene) != 0) continue;
    char* name = g_motionNames[row][slot];
    snprintf(name, kPartNameBytes, "%s%s", kStagePartMotionTable[row].prefix, DescOf(kind)->suffix);
    return name;
  }
  return nullptr;
}

void StageSkyCreate(TaskObject* o) { CreatePart(o, kStagePartSky); }
void StageDistantCreate(TaskObject* o) { CreatePart(o, kStagePartDistant); }
void StageBaseCreate(TaskObject* o) { CreatePart(o, kStagePartBase); }
void StageSobjCreate(TaskObject* o) { CreatePart(o, kStagePartSobj); }
void StageEffectCreate(TaskObject* o) { CreatePart(o, kStagePartEffect); }

// Visibility is not set here but by ShowStagePart, the first time the task updates.
void CheckerFloorCreate(TaskObject* o) {
  SetTaskUpdate(o, ShowStagePart);
  SetTaskDraw(o, DrawCheckerFloor);
  SetModel(&o->model, "STAGE_BASE");
}

void ShowStagePart(TaskObject* o) { o->visible = 1; }

void UpdateStagePart(TaskObject* o) {
  StepMotion(&o->model);
  UpdateModelPose(&o->model);
}

namespace {

bool StageModelsHidden() { return BitSetTest(DebugSwitches, kDebugHideStageModels) != 0; }

// Matrices with culling; a visible part is drawn at full strength, its
// translucent meshes in the second pass.
int DrawPartModel(TaskObject* o, bool draw) {
  const float position[3] = {o->position.x, o->position.y, o->position.z};
  // When this fails nothing is drawn, and the drawn flag and alpha keep their old values.
  if (!UpdateModelMatrices(&o->model, &o->orientation_matrix, position)) return 0;
  o->model.drawn = 1;
  o->model.alpha = 1.0f;
  if (draw) DrawModelInScene(&o->model, kModelDrawSecondPass);
  return 1;
}

// The flat-colour state of the developers' views: the scene region, the
// view matrix, no textures or lighting, depth tested and written.
void BeginDebugView(bool cull) {
  SetViewport(kViewScene);
  // The manager is used without a check, so a debug view needs one to exist.
  SetDefaultGLState(&GetModelManager()->view);
  ResetTextureUnits(nullptr);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_LIGHTING);
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_DEPTH_TEST);
  // With LEQUAL the outlines can still appear where their depth equals that of the filled
  // triangles drawn just before.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  if (cull) glEnable(GL_CULL_FACE);
  else glDisable(GL_CULL_FACE);
}

// Lighting, alpha test and textures stay off after this, so whatever draws next must set the state
// it needs.
void EndDebugView() {
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void Vertex(const zvVec& v) { glVertex3f(v.x, v.y, v.z); }

void DrawCollisionTriangles() {
  const CollisionMesh& mesh = GetModelManager()->collision[0];
  if (mesh.kind != kCollisionTriangles || mesh.elements == nullptr) return;
  const CollisionTriangle* t = static_cast<const CollisionTriangle*>(mesh.elements);
  SceneFenceNoteDraw();
  glBegin(GL_TRIANGLES);
  for (uint32_t k = 0; k < mesh.elementCount; ++k) {
    float rgba[4];
    SurfaceViewColour(t[k].surface, rgba);
    glColor4fv(rgba);
    Vertex(t[k].v0);
    Vertex(t[k].v1);
    Vertex(t[k].v2);
  }
  glEnd();
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  SceneFenceNoteDraw();
  // Face culling affects polygons but not lines, so a triangle seen from behind loses its fill and
  // keeps its outline.
  glBegin(GL_LINES);
  for (uint32_t k = 0; k < mesh.elementCount; ++k) {
    const zvVec* corners[3] = {&t[k].v0, &t[k].v1, &t[k].v2};
    for (int e = 0; e < 3; ++e) {
      Vertex(*corners[e]);
      // The remainder closes the loop: after corner 2 comes corner 0.
      Vertex(*corners[(e + 1) % 3]);
    }
  }
  glEnd();
}

void DrawWallSegments() {
  const CollisionMesh& mesh = GetModelManager()->collision[1];
  if (mesh.kind != kCollisionWalls || mesh.elements == nullptr) return;
  const WallSegment* w = static_cast<const WallSegment*>(mesh.elements);
  // Walls are still tested against the depth of the scene but do not write their own, so one wall
  // cannot hide another. The mask has to be back on afterwards for later drawing and for depth
  // clears, which obey it too.
  glDepthMask(GL_FALSE);
  glColor4f(0.2f, 0.2f, 0.2f, 0.2f);
  SceneFenceNoteDraw();
  glBegin(GL_QUADS);
  for (uint32_t k = 0; k < mesh.elementCount; ++k) {
    // One quad a side, so the face culling leaves one of them either way.
    glVertex3f(w[k].x0, -100.0f, w[k].z0);
    glVertex3f(w[k].x1, -100.0f, w[k].z1);
    glVertex3f(w[k].x1, 100.0f, w[k].z1);
    glVertex3f(w[k].x0, 100.0f, w[k].z0);
    glVertex3f(w[k].x1, -100.0f, w[k].z1);
    glVertex3f(w[k].x0, -100.0f, w[k].z0);
    glVertex3f(w[k].x0, 100.0f, w[k].z0);
    glVertex3f(w[k].x1, 100.0f, w[k].z1);
  }
  glEnd();
  glDepthMask(GL_TRUE);
}

}  // namespace

void SurfaceViewColour(uint32_t surface, float rgba[4]) {
  struct Row {
    uint32_t flag;
    float colour[3];
  };
  static const Row kRows[] = {
      {0x002, {1, 1, 1}},       {0x004, {1, 0, 0}},     {0x008, {0, 0, 1}},       {0x010, {0, 1, 0}},
      {0x020, {0.5f, 0.5f, 1}}, {0x040, {0, 1, 1}},     {0x080, {1, 0, 1}},       {0x100, {1, 0.5f, 0}},
      {0x200, {0, 0.5f, 0}},    {0x400, {0.5f, 1, 1}},  {0x800, {1, 0.5f, 1}},
  };
  rgba[0] = rgba[1] = rgba[2] = 0.0f;
  rgba[3] = 1.0f;
  for (const Row& r : kRows) {
    // The whole value is compared, not single bits: 0x004 is red, but a surface with two flags,
    // such as 0x006, matches no row and stays black.
    if (r.flag != surface) continue;
    memcpy(rgba, r.colour, sizeof r.colour);
    return;
  }
}

void DrawStageBase(TaskObject* o) {
  if (StageModelsHidden()) return;
  DrawPartModel(o, true);
}

// The debug views do not depend on the models being shown, so hiding the models leaves the
// collision meshes in plain sight. Triangles come before walls because they write depth, which
// then hides the wall parts behind them.
void DrawStagePart(TaskObject* o) {
  if (!StageModelsHidden()) DrawPartModel(o, true);
  const bool triangles = BitSetTest(DebugSwitches, kDebugShowCollision) != 0;
  const bool walls = BitSetTest(DebugSwitches, kDebugShowWalls) != 0;
  if (!triangles && !walls) return;
  BeginDebugView(true);
  if (triangles) DrawCollisionTriangles();
  if (walls) DrawWallSegments();
  EndDebugView();
}

void DrawCheckerFloor(TaskObject* o) {
  const bool bound = GetInstanceModel(&o->model) != nullptr;
  if (bound) {
    DrawPartModel(o, true);
    return;
  }
  // Culling is off, so the squares can be seen from below as well.
  BeginDebugView(false);
  SceneFenceNoteDraw();
  glBegin(GL_QUADS);
  for (int row = 0; row < kCheckerSquares; ++row) {
    for (int column = 0; column < kCheckerSquares; ++column) {
      const uint32_t c = ((row + column) & 1) ? kCheckerOdd : kCheckerEven;
      // The packed colour holds red in its top byte, then green and blue. The lowest byte is
      // ignored and alpha is fixed at 1.
      glColor4f(static_cast<float>(c >> 24) / 255.0f, static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                static_cast<float>((c >> 8) & 0xFF) / 255.0f, 1.0f);
      // Squares are 16 units wide and start at -128, so column 3 runs from -80 to -64.
      const float x0 = -128.0f + 16.0f * static_cast<float>(column), z0 = -128.0f + 16.0f * static_cast<float>(row);
      glVertex3f(x0, 0.0f, z0);
      glVertex3f(x0, 0.0f, z0 + 16.0f);
      glVertex3f(x0 + 16.0f, 0.0f, z0 + 16.0f);
      glVertex3f(x0 + 16.0f, 0.0f, z0);
    }
  }
  glEnd();
  EndDebugView();
}
