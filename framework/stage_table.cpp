/*
 * Fills an array of stage records from Lua files and answers lookups in it. StageDataInit loads
 * the common parameters, reads the stage list, then runs the per-stage readers, which find their
 * files by the record's name. The readers run a file in a Lua state, count rows, allocate zeroed
 * arrays and read the rows into them. The Current... getters ask the bound callback for the stage
 * id and search the table with it. Records own their names and arrays until StageDataRelease,
 * which also ends the life of the pointers handed out.
 */
#include "framework/stage_table.h"

#include <cstdio>
#include <cstring>

#include "framework/datafile.h"
#include "framework/game_param.h"
#include "framework/lua_runner.h"
#include "framework/param_reader.h"

namespace {
StageRecord* g_stages = nullptr;
// Counts the filled records only; the array behind g_stages may be longer when the list ended
// early.
uint32_t g_stage_count = 0;

int32_t NoStage() { return -1; }
int32_t NoPhase() { return 0; }
// These never hold null, since StageContextBind puts the defaults back for a null argument, so the
// getters call them unchecked.
int32_t (*g_current_stage_id)() = NoStage;
int32_t (*g_current_phase)() = NoPhase;

// Allocates count zeroed elements; null (with a log line) when that fails.
template <typename T>
T* AllocRows(uint32_t count, const char* what) {
  // An empty list also gives null, but without a log line. Callers treat both cases alike and set
  // their count to 0, so a count never goes with a null array.
  if (count == 0) return nullptr;
  T* rows = static_cast<T*>(MemAlloc(sizeof(T) * count));
  if (rows == nullptr) {
    printf("StageDataInit: no memory for %u %s\n", count, what);
    return nullptr;
  }
  memset(rows, 0, sizeof(T) * count);
  return rows;
}

// The copy belongs to the stage record and is freed in FreeRecord; the extra byte holds the
// terminator.
char* CopyName(const char* name) {
  size_t length = strlen(name);
  char* copy = static_cast<char*>(MemAlloc(length + 1));
  if (copy != nullptr) memcpy(copy, name, length + 1);
  return copy;
}

const char kStageListFile[] = "lua/stage/stage_list.lua";

// Row r of the stage list: its id (-1 at the list's end) and folder name.
int32_t ReadStageRow(lua_State* L, uint32_t r, char* name, size_t size) {
  // Set beforehand, so a row that delivers no id reads as the end of the list.
  int32_t id = -1;
  name[0] = '\0';
  const LuaFieldSlot slots[] = {
      {&id, kParamInt32, 4}, {name, kParamString, static_cast<uint32_t>(size)}, {nullptr, 0, 0}};
  LuaReadRecordList(L, "stage_list", slots, static_cast<int>(r));
  return id;
}

// Reads the stage list into the table. The state is closed on return.
void ReadStageList() {
  lua_State* L = nullptr;
  // StageDataInit has released the old table by now, so a list that does not load leaves no
  // stages.
  if (LuaRunDataFile(&L, 0, kStageListFile) != 0) return;
  uint32_t count = LuaListGlobalPresent(L, "StageDataInit", kStageListFile, "stage_list")
                       ? LuaCountRows(L, "stage_list", kParamInt32, kLuaListMax)
                       : 0;
  g_stages = AllocRows<StageRecord>(count, "stage records");
  if (g_stages == nullptr) count = 0;
  uint32_t filled = 0;
  for (uint32_t r = 0; r < count; ++r) {
    char name[256];
    int32_t id = ReadStageRow(L, r, name, sizeof name);
    // The first negative id ends the list even if rows follow: ids 5, 7, -1, 9 give two records.
    if (id < 0) break;
    StageRecord& record = g_stages[filled];
    record.id = id;
    record.name = CopyName(name);
    if (record.name == nullptr) {
      printf("StageDataInit: no memory for the name of stage %d\n", id);
      break;
    }
    // Counted only once the name is held, so the records within g_stage_count have a name.
    // StageFindByName passes it to strcmp without a check.
    ++filled;
  }
  g_stage_count = filled;
  LuaStateClose(&L);
}

void ReadStageParams(StageRecord* record) {
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, "lua/common_lua/common_def.lua") != 0) return;
  // Runs in the same state as common_def.lua, with 1 in place of 0, so both files must run before
  // the values are read. If either fails, the parameters keep the zeros from AllocRows.
  if (LuaRunDataFile(&L, 1, "lua/stage/%s/stage_param.lua", record->name) != 0) return;
  StageParams& p = record->params;
  const ParamDescriptor table[] = {
      {kParamString, "stage_scene", p.stage_scene, sizeof p.stage_scene},
      {kParamString, "stage_texture", p.stage_texture, sizeof p.stage_texture},
      {kParamWord, "stage_appearance_point", &p.stage_appearance_point, 4},
      {kParamWord, "stage_kind", &p.stage_kind, 4},
      {kParamWord, "stage_time_limit", &p.stage_time_limit, 4},
      {kParamWord, "stage_clear_main_target_kill_num", &p.stage_clear_main_target_kill_num, 4},
      {kParamWord, "stage_difficulty", &p.stage_difficulty, 4},
      {kParamWord, "stage_tree_hunting_clear_kill_num", &p.stage_tree_hunting_clear_kill_num,
       4},
  };
  for (const ParamDescriptor& d : table) ParamRead(L, &d);
  LuaStateClose(&L);
}

// Copies the common values, so CommonPlayerParamLoad must have run. The start positions and the
// two bridge vectors have no common value here and stay zero until the stage's file supplies them.
// first_angle is set only here, as ReadWalkParams does not read it from the stage's file.
void SetWalkDefaults(StageWalkParams* w) {
  const CommonPlayerParam* c = GetCommonPlayerParam();
  w->vitality = static_cast<int32_t>(c->vitality);
  w->drag_move_range = c->drag_move_range;
  w->shake_time = c->shake_time;
  w->speed_fast = c->speed_fast;
  w->speed_slow = c->speed_slow;
  w->danger_speed_rate = c->danger_speed_rate;
  w->change_speed_distance = c->change_speed_distance;
  w->auto_move_time = static_cast<int32_t>(c->auto_move_time);
  w->touch_off_auto_walk_range = c->touch_off_auto_walk_range;
  w->touch_off_auto_time_range = c->touch_off_auto_time_range;
  w->touch_off_auto_walk_time = static_cast<int32_t>(c->touch_off_auto_walk_time);
  memcpy(w->camera_pos, c->camera_pos, sizeof w->camera_pos);
  w->first_angle = c->first_angle;
  w->view_angle = c->view_angle;
  w->fan_range = c->fan_range;
  w->lookat_range = c->lookat_range;
  w->angle_of_depression = c->angle_of_depression;
  w->touch_in_limit_distance = c->touch_in_limit_distance;
  w->touch_out_limit_distance = c->touch_out_limit_distance;
}

void ReadWalkParams(StageRecord* record) {
  StageWalkParams& w = record->walk;
  // Done before the stage's file runs, so a stage whose file does not load still has the common
  // walking values, though no start positions.
  SetWalkDefaults(&w);
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, "lua/stage/%s/player_param.lua", record->name) != 0) return;
  const ParamDescriptor table[] = {
      {kParamWord, "vitality", &w.vitality, 4},
      {kParamFloat, "drag_move_range", &w.drag_move_range, 4},
      {kParamFloat, "shake_time", &w.shake_time, 4},
      {kParamFloat, "speed_fast", &w.speed_fast, 4},
      {kParamFloat, "speed_slow", &w.speed_slow, 4},
      {kParamFloat, "danger_speed_rate", &w.danger_speed_rate, 4},
      {kParamFloat, "change_speed_distance", &w.change_speed_distance, 4},
      {kParamWord, "auto_move_time", &w.auto_move_time, 4},
      {kParamFloat, "touch_off_auto_walk_range", &w.touch_off_auto_walk_range, 4},
      {kParamFloat, "touch_off_auto_time_range", &w.touch_off_auto_time_range, 4},
      {kParamWord, "touch_off_auto_walk_time", &w.touch_off_auto_walk_time, 4},
      {kParamFloat, "view_angle", &w.view_angle, 4},
      {kParamFloat, "fan_range", &w.fan_range, 4},
      {kParamFloat, "lookat_range", &w.lookat_range, 4},
      {kParamFloat, "angle_of_depression", &w.angle_of_depression, 4},
      {kParamFloat, "touch_in_limit_distance", &w.touch_in_limit_distance, 4},
      {kParamFloat, "touch_out_limit_distance", &w.touch_out_limit_distance, 4},
  };
  for (const ParamDescriptor& d : table) ParamRead(L, &d);
  LuaReadFloatArray(L, w.camera_pos, "camera_pos", 3);
  LuaReadFloatArray(L, w.bridge_camera_pos, "bridge_camera_pos", 3);
  LuaReadFloatArray(L, w.bridge_lookat_pos, "bridge_lookat_pos", 3);

  uint32_t count = LuaCountRows(L, "position_list", kParamInt32, kLuaListMax);
  w.position_list = AllocRows<StagePosition>(count, "start positions");
  if (w.position_list == nullptr) count = 0;
  for (uint32_t r = 0; r < count; ++r) {
    StagePosition& p = w.position_list[r];
    // A row is an id and four floats. SetStartView takes value[0] as x, value[2] as z and value[3]
    // as the angle in degrees.
    const LuaFieldSlot slots[] = {
        {&p.id, kParamInt32, 4},         {&p.value[0], kParamFloat, 4},
        {&p.value[1], kParamFloat, 4},   {&p.value[2], kParamFloat, 4},
        {&p.value[3], kParamFloat, 4},   {nullptr, 0, 0},
    };
    LuaReadRecordList(L, "position_list", slots, static_cast<int>(r));
  }
  w.position_count = count;
  LuaStateClose(&L);
}

// Reads a waypoint's links (row elements 7, 8 ...) into a new array.
void ReadWaypointLinks(lua_State* L, int row, AutoWalkParam* p, const char* stage) {
  // The limit keeps the writes to slots below inside the array, which has room for 6 + 64 entries.
  if (p->link_count > kAutoWalkLinkMax) {
    printf("StageDataInit: %s waypoint %d: %u links, cut to %u\n", stage, p->id,
           p->link_count, kAutoWalkLinkMax);
    p->link_count = kAutoWalkLinkMax;
  }
  if (p->link_count == 0) return;
  p->links = static_cast<int32_t*>(MemAlloc(sizeof(int32_t) * p->link_count));
  if (p->links == nullptr) {
    printf("StageDataInit: %s waypoint %d: no memory for its links\n", stage, p->id);
    // link_count has to match the array, so that nobody walks a null links pointer.
    p->link_count = 0;
    return;
  }
  // The first six slots stay null because ReadAutoWalk has already read those elements. With two
  // links, slots 6 and 7 are filled and the row is read to a length of 8.
  LuaFieldSlot slots[6 + kAutoWalkLinkMax] = {};
  for (uint32_t i = 0; i < p->link_count; ++i) {
    // AutoWalkParamFind answers null for -1, so a link that was not written leads to no waypoint.
    p->links[i] = -1;
    slots[6 + i] = {&p->links[i], kParamInt32, 4};
  }
  LuaReadRow(L, "auto_walk_param_list", row, 6 + p->link_count, slots);
}

void ReadAutoWalk(StageRecord* record) {
  AutoWalkList& a = record->auto_walk;
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, "lua/stage/%s/auto_walk_param.lua", record->name) != 0) return;
  uint32_t ends = LuaCountArray(L, "auto_walk_end_id", kLuaListMax);
  a.end_ids = AllocRows<int32_t>(ends, "route end ids");
  if (a.end_ids == nullptr) ends = 0;
  if (ends > 0) LuaReadIntArray(L, a.end_ids, "auto_walk_end_id", ends);
  a.end_id_count = ends;

  uint32_t count = LuaCountRows(L, "auto_walk_param_list", kParamInt32, kLuaListMax);
  a.rows = AllocRows<AutoWalkParam>(count, "waypoints");
  if (a.rows == nullptr) count = 0;
  for (uint32_t r = 0; r < count; ++r) {
    AutoWalkParam& p = a.rows[r];
    // Rows vary in length, so they are read in two passes: the six fixed elements here, of which
    // the last is link_count, then that many ids in ReadWaypointLinks.
    const LuaFieldSlot slots[] = {
        {&p.id, kParamInt32, 4}, {&p.x, kParamFloat, 4},     {&p.y, kParamFloat, 4},
        {&p.z, kParamFloat, 4},  {&p.value, kParamFloat, 4}, {&p.link_count, kParamWord, 4},
        {nullptr, 0, 0},
    };
    LuaReadRecordList(L, "auto_walk_param_list", slots, static_cast<int>(r));
    ReadWaypointLinks(L, static_cast<int>(r), &p, record->name);
  }
  a.count = count;
  LuaStateClose(&L);
}

void ReadShootPoints(StageRecord* record) {
  ShootPointList& s = record->shoot_points;
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, "lua/stage/%s/shoot_point_param.lua", record->name) != 0) return;
  uint32_t count = LuaCountRows(L, "shoot_point_list", kParamInt32, kLuaListMax);
  s.rows = AllocRows<ShootPoint>(count, "shoot points");
  if (s.rows == nullptr) count = 0;
  uint32_t filled = 0;
  for (uint32_t r = 0; r < count; ++r) {
    ShootPoint& p = s.rows[filled];
    // The id and seven floats take eight slots; the ninth stays null and closes the list.
    LuaFieldSlot slots[9] = {{&p.id, kParamInt32, 4}};
    for (int i = 0; i < 7; ++i) slots[1 + i] = {&p.value[i], kParamFloat, 4};
    LuaReadRecordList(L, "shoot_point_list", slots, static_cast<int>(r));
    // A negative id ends the list, and its row is left out of the count.
    if (p.id < 0) break;
    ++filled;
  }
  s.count = filled;
  LuaStateClose(&L);
}

void FreeRecord(StageRecord* record) {
  EnemyParamFree(&record->enemies);
  MemFree(record->name);
  AutoWalkList& a = record->auto_walk;
  // The link arrays go before the rows, since the pointers to them are stored in the rows.
  for (uint32_t i = 0; i < a.count; ++i) MemFree(a.rows[i].links);
  MemFree(a.rows);
  MemFree(a.end_ids);
  StageObjParamFree(&record->objects);
  MemFree(record->shoot_points.rows);
  MemFree(record->walk.position_list);
  // Clears the freed pointers and the counts, so nothing in the record refers to released memory.
  memset(record, 0, sizeof *record);
}
}  // namespace

// Uses a Lua state of its own and leaves the table alone, so it also works before StageDataInit. A
// negative id gives 0, since the loop stops at a negative row before comparing.
int StageListFind(int32_t id) {
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, kStageListFile) != 0) return -1;
  uint32_t count = LuaCountRows(L, "stage_list", kParamInt32, kLuaListMax);
  int found = 0;
  for (uint32_t r = 0; r < count && found == 0; ++r) {
    char name[256];
    int32_t row_id = ReadStageRow(L, r, name, sizeof name);
    if (row_id < 0) break;
    found = row_id == id;
  }
  LuaStateClose(&L);
  return found;
}

void StageContextBind(int32_t (*current_stage_id)(), int32_t (*current_phase)()) {
  g_current_stage_id = current_stage_id != nullptr ? current_stage_id : NoStage;
  g_current_phase = current_phase != nullptr ? current_phase : NoPhase;
}
int32_t StageCurrentId() { return g_current_stage_id(); }
int32_t StageCurrentPhase() { return g_current_phase(); }

// Only kind 0 with sub-kind 1 becomes 10; kind 0 with sub-kind 2 stays 0, and kind 3 with sub-kind
// 1 stays 3.
int32_t StageSpeciesIndex(int32_t kind, int32_t sub_kind) {
  return kind == 0 && sub_kind == 1 ? 10 : kind;
}

// Takes the highest target_no among placements of spawn_type 0 as the main target and limits the
// kills asked for to the number of placements sharing it. With target numbers 1, 3, 3 and a kill
// number of 9, the number is first cut to 7, then to 2.
void StageDeriveMainTarget(StageRecord* record) {
  // The HUD has seven target slots per stage.
  if (record->params.stage_clear_main_target_kill_num > kStageTargetSlots) {
    printf("StageDeriveMainTarget: %s: stage_clear_main_target_kill_num %d, at most %d\n",
           record->name ? record->name : "?",
           record->params.stage_clear_main_target_kill_num, kStageTargetSlots);
    record->params.stage_clear_main_target_kill_num = kStageTargetSlots;
  }
  const EnemyPlacementList& list = record->enemies;
  const EnemyPlacement* best = nullptr;
  for (uint32_t i = 0; i < list.count; ++i) {
    const EnemyPlacement* p = &list.rows[i];
    if (p->spawn_type != 0) continue;
    // The strict comparison keeps the first placement on a tie, and that one decides the species.
    if (best == nullptr || p->target_no > best->target_no) best = p;
  }
  // Without a normal placement, or with 0 as the highest number, the derived fields stay untouched
  // and only the slot limit has applied.
  if (best == nullptr || best->target_no == 0) return;
  StageParams& params = record->params;
  params.main_target_species = StageSpeciesIndex(best->kind, best->sub_kind);
  params.main_target_num = best->target_no;
  int32_t count = 0;
  for (uint32_t i = 0; i < list.count; ++i) {
    const EnemyPlacement& p = list.rows[i];
    if (p.spawn_type == 0 && p.target_no == best->target_no) ++count;
  }
  if (params.stage_clear_main_target_kill_num > count)
    params.stage_clear_main_target_kill_num = count;
}

// The order matters: SetWalkDefaults needs the common player values, the per-stage readers need
// the names from the stage list, and StageDeriveMainTarget needs both the stage parameters and the
// enemy placements. Releasing first lets a second call rebuild the table without leaking the old
// one.
void StageDataInit() {
  StageDataRelease();
  GameParamLoad();
  CommonPlayerParamLoad();
  CommonStageParamLoad();
  DefaultRankingLoad();
  ItemParamLoad();

  ReadStageList();
  for (uint32_t i = 0; i < g_stage_count; ++i) {
    StageRecord* record = &g_stages[i];
    ReadStageParams(record);
    EnemyParamLoad(record, record->name);
    ReadWalkParams(record);
    ReadAutoWalk(record);
    StageObjParamLoad(&record->objects, record->name);
    ReadShootPoints(record);
    StageDeriveMainTarget(record);
  }
}

// Can be called on an empty table, as the loop checks g_stages and the count is 0. Record, row and
// name pointers obtained earlier must not be used afterwards.
void StageDataRelease() {
  // Records past the filled count are still zero.
  for (uint32_t i = 0; g_stages != nullptr && i < g_stage_count; ++i) FreeRecord(&g_stages[i]);
  MemFree(g_stages);
  g_stages = nullptr;
  g_stage_count = 0;
  CommonParamRelease();
}

uint32_t StageCount() { return g_stage_count; }

// An index at or past the count gives null, so callers can loop over StageCount() directly.
StageRecord* StageRecordAt(uint32_t index) {
  return index < g_stage_count ? &g_stages[index] : nullptr;
}

// If two rows share an id, the earlier one is found.
StageRecord* StageFindById(int32_t id) {
  for (uint32_t i = 0; i < g_stage_count; ++i)
    if (g_stages[i].id == id) return &g_stages[i];
  return nullptr;
}

StageRecord* StageFindByName(const char* name) {
  if (name == nullptr) return nullptr;
  for (uint32_t i = 0; i < g_stage_count; ++i)
    if (strcmp(g_stages[i].name, name) == 0) return &g_stages[i];
  return nullptr;
}

// The string is the record's own, not a copy, so the caller must not free it.
const char* StageNameById(int32_t id) {
  StageRecord* record = StageFindById(id);
  return record != nullptr ? record->name : nullptr;
}

// Looked up afresh on every call, so a change of the bound stage id takes effect at once. Null
// when no stage is bound or the id is not in the table; the getters below pass that null on.
StageRecord* CurrentStageRecord() { return StageFindById(StageCurrentId()); }

StageWalkParams* CurrentStageWalkParams() {
  StageRecord* r = CurrentStageRecord();
  return r != nullptr ? &r->walk : nullptr;
}

StageParams* CurrentStageParams() {
  StageRecord* r = CurrentStageRecord();
  return r != nullptr ? &r->params : nullptr;
}

AutoWalkList* CurrentAutoWalkList() {
  StageRecord* r = CurrentStageRecord();
  return r != nullptr ? &r->auto_walk : nullptr;
}

AutoWalkParam* AutoWalkParamFind(int32_t id) {
  AutoWalkList* list = CurrentAutoWalkList();
  // -1 marks a link that was not written, so it is refused before the search.
  if (list == nullptr || id == -1) return nullptr;
  for (uint32_t i = 0; i < list->count; ++i)
    if (list->rows[i].id == id) return &list->rows[i];
  return nullptr;
}

ShootPointList* CurrentShootPointList() {
  StageRecord* r = CurrentStageRecord();
  return r != nullptr ? &r->shoot_points : nullptr;
}

// Needs no test for -1, because ReadShootPoints stores no negative ids and the search then ends in
// null.
ShootPoint* ShootPointFind(int32_t id) {
  ShootPointList* list = CurrentShootPointList();
  if (list == nullptr) return nullptr;
  for (uint32_t i = 0; i < list->count; ++i)
    if (list->rows[i].id == id) return &list->rows[i];
  return nullptr;
}
