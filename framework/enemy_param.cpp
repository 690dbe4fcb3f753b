/*
 * Reads a stage's enemy placements, stage objects and AI script texts from Lua data files and
 * hands them out to the game. EnemyParamLoad and StageObjParamLoad fill lists that belong to a
 * stage record, while the script texts sit in g_scripts, which owns them until EnemyScriptRelease.
 * EnemyScriptLoad takes its names from the current stage's placement list, so that list has to be
 * loaded first. The Stage accessors look the current record up again on each call and so follow a
 * change of stage.
 */
#include "framework/enemy_param.h"

#include <cstdio>
#include <cstring>

#include "enemy/enemy_script.h"
#include "framework/datafile.h"
#include "framework/param_reader.h"
#include "framework/stage_table.h"

namespace {
// The game phase of the bonus stage's play.
constexpr int32_t kPhaseBonusStage = 19;

// Indexed by EnemyPlacement::kind, so the order is part of the data format.
const char* const kKindParamFiles[kEnemyKindCount] = {
    "lua/kind_param/Tyrannosaurus.lua",      "lua/kind_param/Stegosaurus.lua",
    "lua/kind_param/Triceratops.lua",        "lua/kind_param/Pteranodon.lua",
    "lua/kind_param/Oviraptor.lua",          "lua/kind_param/Velociraptor.lua",
    "lua/kind_param/Pachycephalosaurus.lua", "lua/kind_param/Ankylosaurus.lua",
    "lua/kind_param/Apatosaurus.lua",        "lua/kind_param/Parasaurolophus.lua",
};

// Used entries are packed at the front and the rest stay zeroed; an empty name marks an unused
// entry.
struct ScriptTable {
  char stage_name[128];
  uint32_t count;  // entries allocated (the stage's placement count)
  EnemyScriptBuffer* entries;
};
ScriptTable g_scripts;

// The column table of an enemy_param row, pointing into p.
void PlacementSlots(EnemyPlacement* p, LuaFieldSlot* slots) {
  // Rows stand in Lua column order, which is not the struct's order: column 2 is spawn_type and
  // column 3 kind, though kind comes first in the struct. The null row ends the table.
  const LuaFieldSlot table[kEnemyPlacementColumns + 1] = {
      {&p->id, kParamWord, 4},
      {&p->spawn_type, kParamWord, 4},
      {&p->kind, kParamWord, 4},
      {&p->sub_kind, kParamWord, 4},
      {&p->pos[0], kParamFloat, 4},
      {&p->pos[1], kParamFloat, 4},
      {&p->pos[2], kParamFloat, 4},
      {&p->heading, kParamFloat, 4},
      {p->script_name, kParamString, sizeof p->script_name},
      {&p->group_no, kParamWord, 4},
      {&p->member_no, kParamWord, 4},
      {&p->target_no, kParamWord, 4},
      {&p->life, kParamWord, 4},
      {&p->scale, kParamFloat, 4},
      {&p->weight, kParamFloat, 4},
      {&p->view_angle, kParamFloat, 4},
      {&p->view_range, kParamFloat, 4},
      {&p->spare_18, kParamFloat, 4},
      {&p->draw_distance, kParamFloat, 4},
      {&p->caution_near_distance, kParamFloat, 4},
      {&p->caution_shot_factor, kParamFloat, 4},
      {&p->spare_22, kParamFloat, 4},
      {&p->caution_far_distance, kParamFloat, 4},
      {&p->avoid_look_ahead, kParamFloat, 4},
      {&p->avoid_radius, kParamFloat, 4},
      {&p->spare_26, kParamFloat, 4},
      {&p->appear_mode, kParamInt32, 4},
      {nullptr, 0, 0},
  };
  memcpy(slots, table, sizeof table);
}

// The nine values of the kind's "parameter" table appended to the row.
void ReadKindParams(EnemyPlacement* p) {
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, "%s", kKindParamFiles[p->kind]) != 0) return;
  // Writes nine floats in a row from walk_speed to approach_factor, so these fields must stay
  // adjacent and in the file's order.
  LuaReadFloatArray(L, &p->walk_speed, "parameter", kKindParamCount);
  LuaStateClose(&L);
}

// Also finds names whose file could not be read, so EnemyScriptLoad tries a bad name only once.
EnemyScriptBuffer* FindScript(const char* name) {
  for (uint32_t i = 0; i < g_scripts.count; ++i) {
    EnemyScriptBuffer* e = &g_scripts.entries[i];
    if (e->name[0] != '\0' && strcmp(e->name, name) == 0) return e;
  }
  return nullptr;
}

StageRecord* CurrentRecord() { return CurrentStageRecord(); }
}  // namespace

const char* KindParamFile(int kind) {
  return kind >= 0 && kind < kEnemyKindCount ? kKindParamFiles[kind] : nullptr;
}

// The row pointer is overwritten without being freed, so a record that already holds rows goes
// through EnemyParamFree first. If the stage's own file does not run, the list is left as it was.
int EnemyParamLoad(StageRecord* record, const char* stage_name) {
  EnemyPlacementList& list = record->enemies;
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, "lua/common_lua/common_def.lua") != 0) return 1;
  if (LuaRunDataFile(&L, 1, "lua/stage/%s/enemy_param.lua", stage_name) != 0) return 0;
  uint32_t count = LuaCountRows(L, "enemy_param", kParamFloat, kLuaListMax);
  if (count > 0) {
    list.rows = static_cast<EnemyPlacement*>(MemAlloc(sizeof(EnemyPlacement) * count));
    if (list.rows == nullptr) {
      printf("EnemyParamLoad: %s: no memory for %u placements\n", stage_name, count);
      count = 0;
    }
  }
  // r walks the Lua rows and kept is the next place to write. With three rows of which the second
  // has kind 12, the third lands in rows[1] and the count becomes 2.
  uint32_t kept = 0;
  for (uint32_t r = 0; r < count; ++r) {
    EnemyPlacement* p = &list.rows[kept];
    // The place may still hold a dropped row. The zeros also remain as the kind parameters when
    // the kind file does not run.
    memset(p, 0, sizeof *p);
    LuaFieldSlot slots[kEnemyPlacementColumns + 1];
    PlacementSlots(p, slots);
    LuaReadRecordList(L, "enemy_param", slots, static_cast<int>(r));
    // Has to come before ReadKindParams, which indexes kKindParamFiles with the kind unchecked.
    if (p->kind < 0 || p->kind >= kEnemyKindCount) {
      printf("EnemyParamLoad: %s row %u (id %d): kind %d outside 0 to 9, row dropped\n",
             stage_name, r + 1, p->id, p->kind);
      continue;
    }
    ReadKindParams(p);
    ++kept;
  }
  // Keeps a count of 0 paired with null rows, also when every row was dropped.
  if (kept == 0) {
    MemFree(list.rows);
    list.rows = nullptr;
  }
  list.count = kept;
  list.active_count = kept;
  return LuaStateClose(&L);
}

void EnemyParamFree(EnemyPlacementList* list) {
  MemFree(list->rows);
  memset(list, 0, sizeof *list);
}

// Works like EnemyParamLoad, but drops nothing: Lua row r is always rows[r].
int StageObjParamLoad(StageObjectList* list, const char* stage_name) {
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, "lua/common_lua/common_def.lua") != 0) return 1;
  if (LuaRunDataFile(&L, 1, "lua/stage/%s/stage_obj_param.lua", stage_name) != 0) return 0;
  const char* name = "stage_obj_param";
  uint32_t count = LuaCountRows(L, name, kParamInt32, kLuaListMax);
  if (count > 0) {
    list->rows = static_cast<StageObject*>(MemAlloc(sizeof(StageObject) * count));
    if (list->rows == nullptr) {
      printf("StageObjParamLoad: %s: no memory for %u objects\n", stage_name, count);
      count = 0;
    } else {
      memset(list->rows, 0, sizeof(StageObject) * count);
    }
  }
  for (uint32_t r = 0; r < count; ++r) {
    StageObject* o = &list->rows[r];
    // The type is read alone first because it decides whether the other columns are read; for
    // other types they keep the zeros from the memset.
    LuaReadCellInt(L, &o->type, name, static_cast<int>(r), 0);
    if (o->type != 0) continue;
    // The null slot holds the place of the type column, already read, so that egg_no lines up with
    // column 2.
    const LuaFieldSlot slots[] = {
        {nullptr, 0, 0},          {&o->egg_no, kParamInt32, 4},
        {&o->value[0], kParamFloat, 4}, {&o->value[1], kParamFloat, 4},
        {&o->value[2], kParamFloat, 4}, {&o->value[3], kParamFloat, 4},
    };
    LuaReadRow(L, name, static_cast<int>(r), 6, slots);
  }
  list->count = count;
  return LuaStateClose(&L);
}

void StageObjParamFree(StageObjectList* list) {
  MemFree(list->rows);
  memset(list, 0, sizeof *list);
}

// Releasing first ends the life of all texts handed out by EnemyScriptFind. It also clears the
// stage name, so the name is stored after it. stage_name is only recorded; the scripts come from
// the current stage's list.
void EnemyScriptLoad(const char* stage_name) {
  EnemyScriptRelease();
  snprintf(g_scripts.stage_name, sizeof g_scripts.stage_name, "%s",
           stage_name != nullptr ? stage_name : "");
  EnemyPlacementList* list = StageEnemyList();
  if (list == nullptr || list->count == 0) return;
  // One entry per placement is the most that distinct names can need, so next cannot run past the
  // array.
  g_scripts.entries =
      static_cast<EnemyScriptBuffer*>(MemAlloc(sizeof(EnemyScriptBuffer) * list->count));
  if (g_scripts.entries == nullptr) {
    printf("EnemyScriptLoad: no memory for %u scripts\n", list->count);
    return;
  }
  // FindScript and EnemyScriptRelease walk all count entries, so names and buffers must be zero
  // before count is set.
  memset(g_scripts.entries, 0, sizeof(EnemyScriptBuffer) * list->count);
  g_scripts.count = list->count;
  uint32_t next = 0;
  for (uint32_t i = 0; i < list->count; ++i) {
    const char* name = list->rows[i].script_name;
    // Placements naming a, b, a fill two entries; the third is skipped as already present.
    if (name[0] == '\0' || FindScript(name) != nullptr) continue;
    // The name goes into a path below lua/enemy_AI/: nothing that leaves it.
    if (!EnemyScriptNameOk(name)) {
      printf("EnemyScriptLoad: script name \"%.64s\" refused\n", name);
      continue;
    }
    // The entry is taken before the file is read. If reading fails, it keeps its name with size 0,
    // which EnemyScriptFind passes over.
    EnemyScriptBuffer* e = &g_scripts.entries[next++];
    snprintf(e->name, sizeof e->name, "%s", name);
    char path[256];
    int n = snprintf(path, sizeof path, "lua/enemy_AI/%s.lua", name);
    uint32_t size = 0;
    void* buffer = nullptr;
    // Stays as the reported fault when the path does not fit and no load is tried.
    DataFileFault fault = kDataFilePathTooLong;
    if (n >= 0 && static_cast<size_t>(n) < sizeof path) buffer = DataFileLoadChecked(path, &size, &fault);
    if (buffer == nullptr) {
      printf("EnemyScriptLoad: cannot read lua/enemy_AI/%s.lua: %s\n", name, DataFileFaultText(fault));
      continue;
    }
    e->buffer = static_cast<char*>(buffer);
    e->size = size;
  }
}

// The chunk only borrows the text: it is valid until the next EnemyScriptLoad or
// EnemyScriptRelease.
void EnemyScriptFind(LuaChunk* chunk) {
  chunk->buffer = nullptr;
  chunk->size = 0;
  if (chunk->name == nullptr) return;
  for (uint32_t i = 0; i < g_scripts.count; ++i) {
    const EnemyScriptBuffer& e = g_scripts.entries[i];
    if (e.size != 0 && strcmp(e.name, chunk->name) == 0) {
      chunk->buffer = e.buffer;
      chunk->size = e.size;
      return;
    }
  }
}

// The texts go before the array, since the array holds the only pointers to them that are kept
// here.
void EnemyScriptRelease() {
  for (uint32_t i = 0; i < g_scripts.count; ++i) MemFree(g_scripts.entries[i].buffer);
  MemFree(g_scripts.entries);
  memset(&g_scripts, 0, sizeof g_scripts);
}

// Can stop at the first empty name because EnemyScriptLoad fills entries without gaps.
uint32_t EnemyScriptLoadedCount() {
  uint32_t count = 0;
  while (count < g_scripts.count && g_scripts.entries[count].name[0] != '\0') ++count;
  return count;
}

const char* EnemyScriptStageName() { return g_scripts.stage_name; }

EnemyPlacementList* StageEnemyList() {
  StageRecord* r = CurrentRecord();
  return r != nullptr ? &r->enemies : nullptr;
}

uint32_t StageEnemyCount() {
  EnemyPlacementList* list = StageEnemyList();
  if (list == nullptr) return 0;
  return StageCurrentPhase() == kPhaseBonusStage ? list->active_count : list->count;
}

uint32_t StageEnemyRows() {
  EnemyPlacementList* list = StageEnemyList();
  return list != nullptr ? list->count : 0;
}

// Checked against count, not active_count, so inactive rows can be reached too.
EnemyPlacement* StageEnemyRow(uint32_t index) {
  EnemyPlacementList* list = StageEnemyList();
  if (list == nullptr || index >= list->count) return nullptr;
  return &list->rows[index];
}

// With duplicate ids the first row wins.
EnemyPlacement* StageEnemyFindById(int32_t id) {
  EnemyPlacementList* list = StageEnemyList();
  if (list == nullptr) return nullptr;
  for (uint32_t i = 0; i < list->count; ++i)
    if (list->rows[i].id == id) return &list->rows[i];
  return nullptr;
}

// Changes what StageEnemyCount returns in the bonus stage phase only; the rows and count stay as
// they are.
void SetStageEnemyActiveCount(uint32_t count) {
  EnemyPlacementList* list = StageEnemyList();
  if (list != nullptr) list->active_count = count;
}

uint32_t StageObjCount() {
  StageRecord* r = CurrentRecord();
  return r != nullptr ? r->objects.count : 0;
}

StageObject* StageObjList() {
  StageRecord* r = CurrentRecord();
  return r != nullptr ? r->objects.rows : nullptr;
}
