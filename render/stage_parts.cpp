#include "render/stage_parts.h"

#include <cstdio>
#include <cstring>

#include "framework/task.h"
#include "render/model_instance.h"
#include "render/model_manager.h"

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
};
const StagePartDesc kStageParts[] = {
    {kStagePartSky, "STAGE_SKY", "_SKY", 2, kNoFog, 0},
    {kStagePartDistant, "STAGE_DISTANT", "_DISTANT", 2, 1, 0},
    {kStagePartBase, "STAGE_BASE", "_BASE", 4, 0, 1},
    {kStagePartSobj, "STAGE_SOBJ", "_SOBJ", 5, 0, 1},
    {kStagePartEffect, "STAGE_EFFECT", "_EFFECT", 5, kNoFog, 0},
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

void CreatePart(TaskObject* o, int32_t kind) {
  const StagePartDesc* d = DescOf(kind);
  o->visible = 1;
  o->draw_layer = d->layer;
  SetTaskUpdate(o, UpdateStagePart);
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

void CheckerFloorCreate(TaskObject* o) {
  SetTaskUpdate(o, ShowStagePart);
  SetModel(&o->model, "STAGE_BASE");
}

void ShowStagePart(TaskObject* o) { o->visible = 1; }

void UpdateStagePart(TaskObject* o) { StepMotion(&o->model); }
