// Enemy placements of a stage with the per-kind parameters, the enemy AI
// script texts, and the stage objects (egg records).
#pragma once
#include <cstdint>

#include "framework/lua_runner.h"

struct StageRecord;

// One row of a stage's enemy_param table (67 words). Lua columns in brackets.
struct EnemyPlacement {
  int32_t id;          // [1] also the row terminator: negative ends the list
  int32_t kind;        // [3] EnemyKind 0 to 9
  int32_t spawn_type;  // [2] EnemySpawnType, 0 normal
  int32_t sub_kind;    // [4] 1 with kind 0: the king Tyrannosaurus
  float pos[3];        // [5..7]
  float heading;       // [8] degrees
  char script_name[128];  // [9] file below "lua/enemy_AI/" without ".lua"
  int32_t group_no;    // [10]
  int32_t member_no;   // [11]
  int32_t target_no;   // [12] main-target numbering
  int32_t life;        // [13]
  float scale;         // [14]
  float weight;        // [15] kilograms
  float spare_18;      // [18]
  float draw_distance; // [19]
  float caution_near_distance;  // [20]
  float caution_shot_factor;    // [21]
  float spare_22;               // [22]
  float caution_far_distance;   // [23]
  float avoid_look_ahead;       // [24]
  float avoid_radius;           // [25]
  float view_angle;             // [16]
  float view_range;             // [17]
  float spare_26;               // [26]
  int32_t appear_mode;          // [27]
  // The kind file's "parameter" elements 1 to 9.
  float walk_speed;
  float run_speed;
  float full_run_speed;
  float reference_weight;
  float shake_radius_factor;
  float body_length;
  float attack_range;
  float attack_angle;
  float approach_factor;
};
static_assert(sizeof(EnemyPlacement) == 67 * 4, "placement row is 67 words");

constexpr int kEnemyKindCount = 10;
constexpr int kEnemyPlacementColumns = 27;
constexpr int kKindParamCount = 9;

struct EnemyPlacementList {
  uint32_t active_count;
  uint32_t count;
  EnemyPlacement* rows;
};

// One stage_obj_param row; rows whose type is not 0 keep only the type.
struct StageObject {
  int32_t type;    // [1]
  int32_t egg_no;  // [2]
  float value[4];  // [3..6]
};

struct StageObjectList {
  uint32_t count;
  StageObject* rows;
};

struct EnemyScriptBuffer {
  char name[128];
  uint32_t size;
  char* buffer;
};

// The kind parameter file of a kind (0 to 9), or null.
const char* KindParamFile(int kind);

// Reads the stage's enemy_param.lua and the kind parameters into the record.
// 0, or 1 when common_def.lua did not run.
int EnemyParamLoad(StageRecord* record, const char* stage_name);
// Reads the stage's stage_obj_param.lua (global stage_obj_param) into list.
int StageObjParamLoad(StageObjectList* list, const char* stage_name);
// Frees what EnemyParamLoad / StageObjParamLoad allocated.
void EnemyParamFree(EnemyPlacementList* list);
void StageObjParamFree(StageObjectList* list);

// Reads the AI scripts named by the current stage's placements, once per name.
void EnemyScriptLoad(const char* stage_name);
// Fills chunk->buffer and chunk->size for chunk->name (null and 0 when the
// name is not loaded).
void EnemyScriptFind(LuaChunk* chunk);
void EnemyScriptRelease();
// Distinct script names loaded by EnemyScriptLoad (read or not).
uint32_t EnemyScriptLoadedCount();
// The stage the scripts were loaded for ("" when none).
const char* EnemyScriptStageName();

// Current-stage accessors (null or 0 when the current stage is unknown).
EnemyPlacementList* StageEnemyList();
// The row count; during the bonus stage phase (19) the active count.
uint32_t StageEnemyCount();
uint32_t StageEnemyRows();
EnemyPlacement* StageEnemyRow(uint32_t index);
EnemyPlacement* StageEnemyFindById(int32_t id);
void SetStageEnemyActiveCount(uint32_t count);
uint32_t StageObjCount();
StageObject* StageObjList();
