// The stage table: one record per stage_list row, filled from the stage's
// own parameter files at start-up and kept until shutdown.
#pragma once
#include <cstdint>

#include "framework/enemy_param.h"

enum { kStageTargetSlots = 7 };  // main-target kills a stage can ask for

struct StageParams {
  char stage_scene[128];
  char stage_texture[128];
  int32_t stage_kind;  // 0 normal, 1 to 3 bonus stage kinds
  int32_t stage_time_limit;  // seconds
  int32_t stage_appearance_point;
  int32_t main_target_species;  // derived from the placements; 10 the king
  int32_t main_target_num;      // derived
  int32_t stage_clear_main_target_kill_num;
  int32_t stage_difficulty;
  int32_t stage_tree_hunting_clear_kill_num;
};

// A start place of the walker: a position and an angle.
struct StagePosition {
  int32_t id;
  float value[4];
};

// Walking and view values of a stage (defaults from common_player_param).
struct StageWalkParams {
  int32_t vitality;
  StagePosition* position_list;
  uint32_t position_count;
  float drag_move_range;
  float shake_time;
  float speed_fast;
  float speed_slow;
  float danger_speed_rate;
  float change_speed_distance;
  int32_t auto_move_time;
  float touch_off_auto_walk_range;
  float touch_off_auto_time_range;
  int32_t touch_off_auto_walk_time;
  float camera_pos[3];
  float first_angle;
  float view_angle;
  float fan_range;
  float lookat_range;
  float angle_of_depression;
  float touch_in_limit_distance;
  float touch_out_limit_distance;
  float bridge_camera_pos[3];
  float bridge_lookat_pos[3];
};

// One waypoint of the stage's route graph.
struct AutoWalkParam {
  int32_t id;
  float x, y, z;
  float value;
  uint32_t link_count;
  int32_t* links;  // link_count ids, -1 where none was written
};

struct AutoWalkList {
  uint32_t count;
  uint32_t end_id_count;
  int32_t* end_ids;
  AutoWalkParam* rows;
};

struct ShootPoint {
  int32_t id;
  float value[7];
};

struct ShootPointList {
  ShootPoint* rows;
  uint32_t count;
};

struct StageRecord {
  int32_t id;
  char* name;  // also the stage's folder below "lua/stage/"
  EnemyPlacementList enemies;
  StageWalkParams walk;
  StageParams params;
  AutoWalkList auto_walk;
  StageObjectList objects;
  ShootPointList shoot_points;
};

// Most links one waypoint may carry.
constexpr uint32_t kAutoWalkLinkMax = 64;

// Where the current stage id and the current game phase come from (GameWork).
// Unbound: no current stage (-1) and phase 0.
void StageContextBind(int32_t (*current_stage_id)(), int32_t (*current_phase)());
int32_t StageCurrentId();
int32_t StageCurrentPhase();

// Whether the stage list (lua/stage/stage_list.lua) has a row of this id,
// read apart from the table: 1 it has, 0 it has not, -1 the list does not
// load (LuaRun says why).
int StageListFind(int32_t id);

void StageDataInit();
void StageDataRelease();

uint32_t StageCount();
StageRecord* StageRecordAt(uint32_t index);
StageRecord* StageFindById(int32_t id);
StageRecord* StageFindByName(const char* name);
const char* StageNameById(int32_t id);

StageRecord* CurrentStageRecord();
StageWalkParams* CurrentStageWalkParams();
StageParams* CurrentStageParams();
AutoWalkList* CurrentAutoWalkList();
AutoWalkParam* AutoWalkParamFind(int32_t id);
ShootPointList* CurrentShootPointList();
ShootPoint* ShootPointFind(int32_t id);

// The main-target rule over a record's normal placements (run by
// StageDataInit after the placements are read).
void StageDeriveMainTarget(StageRecord* record);
// The species of a kind and sub-kind: the kind, or 10 for the king.
int32_t StageSpeciesIndex(int32_t kind, int32_t sub_kind);
