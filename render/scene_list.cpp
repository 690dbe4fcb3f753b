/*
 * Turns the Lua lists under the data root into fixed tables of allocated strings, then fills the
 * model manager from one scene's rows on request. Reading and loading are separate steps:
 * LoadSceneList runs the list scripts and keeps only names, file paths, lighting and fog, while
 * LoadScene opens the model, motion and collision files. The tables are shared by all the
 * functions here and are cleared to zero whenever they are freed, so a null name or file marks the
 * end of what was read. LoadSceneList must therefore run before LoadScene can find a scene.
 */
#include "render/scene_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/data_root.h"
#include "framework/datafile.h"
#include "framework/lua_runner.h"
#include "framework/param_reader.h"
#include "render/chunk_file.h"
#include "render/scene_render.h"
#include "render/stage_hit.h"

namespace {

constexpr uint32_t kCellBytes = 256;

// The static rows take the first places in the model manager's tables, so LoadScene starts its own
// counts from these two counts.
StaticModelRow g_static_models[kMaxModels];
uint32_t g_static_model_count;
StaticMotionRow g_static_motions[kMaxMotions];
uint32_t g_static_motion_count;
SceneEntry g_scenes[kMaxScenes];

// The copy comes from malloc and belongs to the row it is stored in; FreeModelRows, FreeMotionRows
// or FreeSceneLists gives it back with free.
char* Copy(const char* text) {
  size_t n = strlen(text) + 1;
  char* s = static_cast<char*>(malloc(n));
  memcpy(s, text, n);
  return s;
}

// Runs root + relative path in a new state; false when it does not run.
bool RunList(lua_State** L, const char* path) {
  char full[256];
  if (!DataPath(full, sizeof full, path)) {
    printf("LoadSceneList: path %.64s... does not fit\n", path);
    return false;
  }
  return LuaRunFile(L, full) == 0;
}

// The cell's text; false when missing or empty.
bool Cell(lua_State* L, char* out, const char* table, int row, int col) {
  // Emptied first, so that a read which leaves the buffer alone counts as an empty cell and not as
  // the text of the row before.
  out[0] = '\0';
  LuaReadCellString(L, out, kCellBytes, table, row, col);
  return out[0] != '\0';
}

// The counterpart of Cell for lists whose entries are plain strings and not rows of columns.
bool Element(lua_State* L, char* out, const char* table, int index) {
  out[0] = '\0';
  LuaReadIndexString(L, out, kCellBytes, table, index);
  return out[0] != '\0';
}

// Takes the whole capacity and not just the filled rows: free does nothing on null, so empty rows
// cost nothing. Clearing the rows afterwards makes a second call harmless and leaves the table
// ready for a reader, which relies on the rows past its last one being zero.
void FreeModelRows(StaticModelRow* rows, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    free(rows[i].name);
    free(rows[i].file);
    free(rows[i].nodeNames);
  }
  memset(rows, 0, sizeof *rows * count);
}
void FreeMotionRows(StaticMotionRow* rows, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    free(rows[i].name);
    free(rows[i].file);
  }
  memset(rows, 0, sizeof *rows * count);
}

// Appends {name, file} rows of one opened list; the count written.
uint32_t ReadRows(lua_State* L, StaticMotionRow* rows, uint32_t capacity, const char* path, const char* table,
                  const char* terminator) {
  char name[kCellBytes], file[kCellBytes];
  uint32_t n = 0;
  for (int row = 0;; row++) {
    if (!Cell(L, name, table, row, 0)) {
      printf("ReadNamedFileList: %s: no \"%s\" row; the list stops at row %d\n", path, terminator, row + 1);
      break;
    }
    if (strcmp(name, terminator) == 0) break;
    // Tested after the terminator, so a list that fits exactly ends without a log line. With a
    // capacity of 256, rows 0 to 254 are stored and a 256th is refused, which keeps row 255 empty
    // as the end mark.
    if (n + 1 >= capacity) {
      printf("ReadNamedFileList: %s: more than %u rows; \"%s\" and the rest dropped\n", path, capacity - 1, name);
      break;
    }
    // A skipped row does not advance n, so the next good row takes its place; a stored row without
    // a file would end the list early for whoever walks it.
    if (!Cell(L, file, table, row, 1)) {
      printf("ReadNamedFileList: %s: row %d (\"%s\") has no file; skipped\n", path, row + 1, name);
      continue;
    }
    rows[n].name = Copy(name);
    rows[n].file = Copy(file);
    n++;
  }
  return n;
}

// When the script does not run, the entry keeps the zero lighting and fog that FreeSceneLists
// left.
void ReadLighting(SceneEntry* s, const char* path) {
  lua_State* L = nullptr;
  if (!RunList(&L, path)) return;
  SceneLighting& l = s->lighting;
  struct Array {
    float* dest;
    const char* name;
    uint32_t count;
  };
  // Pairs each destination with the Lua array it is read from. Directions have three numbers and
  // colours four, and the count must not exceed the destination's size.
  const Array arrays[] = {
      {l.worldAmbient, "worldAmbient_col", 4},     {l.world[0].direction, "world0_dir", 3},
      {l.world[0].colour, "world0_col", 4},        {l.world[1].direction, "world1_dir", 3},
      {l.world[1].colour, "world1_col", 4},        {l.objectAmbient, "objectAmbient_col", 4},
      {l.object[0].direction, "object0_dir", 3},   {l.object[0].colour, "object0_col", 4},
      {l.object[1].direction, "object1_dir", 3},   {l.object[1].colour, "object1_col", 4},
  };
  for (const Array& a : arrays) LuaReadFloatArray(L, a.dest, a.name, a.count);
  l.worldAmbient[3] = 0.0f;  // only the colour of the ambient arrays is kept
  l.objectAmbient[3] = 0.0f;
  for (uint32_t f = 0; f < kSceneFogRecords; f++) {
    char name[8];
    snprintf(name, sizeof name, "fog%u", f + 1);
    float v[5] = {0, 0, 0, 0, 0};  // start, end, red, green, blue
    LuaReadFloatArray(L, v, name, 5);
    // The script's order differs from the record's: 10, 50, 0.5, 0.6, 0.7 is stored as colour 0.5,
    // 0.6, 0.7, then 0, then start 10 and end 50.
    s->fog[f] = {{v[2], v[3], v[4]}, 0.0f, v[0], v[1]};
  }
  LuaStateClose(&L);
}

// For a scene named "abc" and the file "model_list.lua" this gives "lua/scene/abc/model_list.lua",
// relative to the data root.
void ScenePath(char* out, size_t size, const SceneEntry& s, const char* file) {
  snprintf(out, size, "lua/scene/%s/%s", s.name, file);
}

// Reads a model or motion file into the next row of a table that still has
// room; the row counts whether or not its file loads.
bool TableFull(uint32_t count, uint32_t capacity, const char* what, const char* scene, const char* row) {
  // The count is also the index of the next free row, so a count equal to the capacity would write
  // past the table. Unlike the list readers, this lets the last row be used.
  if (count < capacity) return false;
  printf("LoadScene: %s: %s table full (%u rows); \"%s\" and the rest dropped\n", scene, what, capacity, row);
  return true;
}

// Kind 0 builds triangles for the ground, any other kind builds wall segments. The object and the
// file are both released after the build, the object with free and the file with MemFree, so the
// mesh must not point into either.
void LoadCollision(ModelManager* m, const SceneEntry& s, uint32_t row, uint32_t kind) {
  const StaticMotionRow& r = s.collision[row];
  uint32_t size = 0;
  void* file = DataFileLoad(r.file, &size);
  if (file) {
    char full[kDataPathMax];
    DataPath(full, sizeof full, r.file);
    zvObject* object = nullptr;
    LocateObjectChunks(&object, nullptr, file, size, full);
    CollisionMesh* mesh = &m->collision[m->collisionCount];
    if (object) {
      mesh->kind = kind;
      if (kind == 0)
        BuildCollisionTriangles(mesh, object);
      else
        BuildWallSegments(mesh, object);
      snprintf(mesh->name, sizeof mesh->name, "%s", r.name);
      free(object);
    } else {
      char reason[160];
      snprintf(reason, sizeof reason, "holds no object; collision \"%s\" left empty", r.name);
      DataFileSayOnce("LoadScene", full, reason, file, size);
    }
    MemFree(file);
  }
  // Counted even when the file is missing or holds no object, so the walls keep their place after
  // the ground.
  m->collisionCount++;
}

}  // namespace

uint32_t ReadModelList(StaticModelRow* rows, uint32_t capacity, const char* path) {
  lua_State* L = nullptr;
  if (!RunList(&L, path)) return 0;
  char name[kCellBytes], file[kCellBytes], nodes[kCellBytes];
  uint32_t n = 0;
  for (int row = 0;; row++) {
    if (!Cell(L, name, "model_list", row, 0)) {
      printf("ReadModelList: %s: no \"MDL_END\" row; the list stops at row %d\n", path, row + 1);
      break;
    }
    if (strcmp(name, "MDL_END") == 0) break;
    if (n + 1 >= capacity) {
      printf("ReadModelList: %s: more than %u models; \"%s\" and the rest dropped\n", path, capacity - 1, name);
      break;
    }
    if (!Cell(L, file, "model_list", row, 1)) {
      printf("ReadModelList: %s: row %d (\"%s\") has no model file; skipped\n", path, row + 1, name);
      continue;
    }
    // A missing node-name cell is not an error: it gives null just as "dummy" does, and the row is
    // kept.
    bool hasNodes = Cell(L, nodes, "model_list", row, 2) && strcmp(nodes, "dummy") != 0;
    rows[n].name = Copy(name);
    rows[n].file = Copy(file);
    rows[n].nodeNames = hasNodes ? Copy(nodes) : nullptr;
    n++;
  }
  LuaStateClose(&L);
  return n;
}

uint32_t ReadNamedFileList(StaticMotionRow* rows, uint32_t capacity, const char* path, const char* table,
                           const char* terminator) {
  lua_State* L = nullptr;
  if (!RunList(&L, path)) return 0;
  uint32_t n = ReadRows(L, rows, capacity, path, table, terminator);
  LuaStateClose(&L);
  return n;
}

// Works in two steps: the names of the list files are gathered and the outer Lua state closed,
// then each file is read in a state of its own.
uint32_t ReadMotionListFiles(StaticMotionRow* rows, uint32_t capacity, const char* path) {
  lua_State* L = nullptr;
  if (!RunList(&L, path)) return 0;
  char files[kMaxMotionListFiles][kCellBytes];
  uint32_t fileCount = 0;
  char entry[kCellBytes];
  for (int i = 0;; i++) {
    if (!Element(L, entry, "motion_list", i)) {
      printf("ReadMotionListFiles: %s: no \"dummy\" entry; the list stops at entry %d\n", path, i + 1);
      break;
    }
    if (strcmp(entry, "dummy") == 0) break;
    if (fileCount == kMaxMotionListFiles) {
      printf("ReadMotionListFiles: %s: more than %u motion lists; \"%s\" and the rest dropped\n", path,
             kMaxMotionListFiles, entry);
      break;
    }
    snprintf(files[fileCount++], kCellBytes, "%s", entry);
  }
  LuaStateClose(&L);
  uint32_t n = 0;
  // Each file gets only the room that is left. With a capacity of 100 and 60 rows from the first
  // file, the second is given 40 and stores at most 39; the total of 99 then ends the loop, with
  // the last row still empty.
  for (uint32_t f = 0; f < fileCount && n + 1 < capacity; f++)
    n += ReadNamedFileList(rows + n, capacity - n, files[f], "motion_list", "MOT_END");
  return n;
}

// The old strings are freed first because the reader overwrites the row pointers without looking
// at them.
uint32_t LoadStaticModelList() {
  FreeModelRows(g_static_models, kMaxModels);
  g_static_model_count = ReadModelList(g_static_models, kMaxModels, "lua/scene/static_model_list.lua");
  return g_static_model_count;
}

uint32_t LoadStaticMotionList() {
  FreeMotionRows(g_static_motions, kMaxMotions);
  g_static_motion_count = ReadMotionListFiles(g_static_motions, kMaxMotions, "lua/scene/static_motion_list.lua");
  return g_static_motion_count;
}

void FreeSceneLists() {
  FreeModelRows(g_static_models, kMaxModels);
  FreeMotionRows(g_static_motions, kMaxMotions);
  g_static_model_count = g_static_motion_count = 0;
  for (SceneEntry& s : g_scenes) {
    free(s.name);
    FreeModelRows(s.models, kMaxModels);
    FreeMotionRows(s.motions, kMaxMotions);
    FreeMotionRows(s.materialMotions, kSceneMaterialRows);
    FreeMotionRows(s.collision, kSceneCollisionRows);
  }
  // Also clears the names, lighting and fog, so the scene table ends at its first entry until it
  // is read again.
  memset(g_scenes, 0, sizeof g_scenes);
}

void LoadSceneList() {
  FreeSceneLists();
  LoadStaticModelList();
  LoadStaticMotionList();

  lua_State* L = nullptr;
  uint32_t count = 0;
  if (RunList(&L, "lua/scene/scene_list.lua")) {
    char name[kCellBytes];
    for (int i = 0;; i++) {
      if (!Element(L, name, "scene_list", i)) {
        printf("LoadSceneList: scene_list has no \"scene_end\"; it stops at entry %d\n", i + 1);
        break;
      }
      if (strcmp(name, "scene_end") == 0) break;
      // Stops at kMaxScenes - 1 names, 255 of 256, so that a null name always follows the last
      // scene.
      if (count + 1 >= kMaxScenes) {
        printf("LoadSceneList: more than %u scenes; \"%s\" and the rest dropped\n", kMaxScenes - 1, name);
        break;
      }
      g_scenes[count++].name = Copy(name);
    }
    LuaStateClose(&L);
  }
  char path[256];
  // A scene whose list does not run stays in the table with those rows empty; the other lists are
  // still read.
  for (uint32_t i = 0; i < count; i++) {
    ScenePath(path, sizeof path, g_scenes[i], "model_list.lua");
    ReadModelList(g_scenes[i].models, kMaxModels, path);
  }
  for (uint32_t i = 0; i < count; i++) {
    ScenePath(path, sizeof path, g_scenes[i], "motion_list.lua");
    ReadMotionListFiles(g_scenes[i].motions, kMaxMotions, path);
  }
  for (uint32_t i = 0; i < count; i++) {
    ScenePath(path, sizeof path, g_scenes[i], "mate_motion_list.lua");
    ReadNamedFileList(g_scenes[i].materialMotions, kSceneMaterialRows, path, "motion_list", "MOT_END");
  }
  for (uint32_t i = 0; i < count; i++) {
    // The spelling of the file, table and terminator names here has to match the data.
    ScenePath(path, sizeof path, g_scenes[i], "colision_file.lua");
    ReadNamedFileList(g_scenes[i].collision, kSceneCollisionRows, path, "colision_list", "COLISION_END");
  }
  for (uint32_t i = 0; i < count; i++) {
    ScenePath(path, sizeof path, g_scenes[i], "light_param.lua");
    ReadLighting(&g_scenes[i], path);
  }
}

void LoadScene(const char* name) {
  // A new scene starts with no low-resolution picture mixed in.
  SetLowResMixFactor(1.0f);
  // Done before the name is looked up, so an unknown or null name still resets the mix factor and
  // releases the old scene, and then returns without loading another.
  ReleaseScene();
  SceneEntry* s = nullptr;
  for (uint32_t i = 0; i < kMaxScenes && g_scenes[i].name && name; i++)
    if (strcmp(g_scenes[i].name, name) == 0) {
      s = &g_scenes[i];
      break;
    }
  if (!s) return;
  ModelManager* m = GetModelManager();
  m->lighting = s->lighting;

  // Scene models follow the static ones: with 10 static rows, the scene's first model goes to
  // index 10.
  m->modelCount = g_static_model_count;
  for (uint32_t i = 0; i < kMaxModels && s->models[i].file; i++) {
    const StaticModelRow& r = s->models[i];
    if (TableFull(m->modelCount, kMaxModels, "model", s->name, r.name)) break;
    LoadModel(&m->models[m->modelCount], r.file, r.nodeNames, r.name);
    m->modelCount++;
  }
  m->motionCount = g_static_motion_count;
  for (uint32_t i = 0; i < kMaxMotions && s->motions[i].file; i++) {
    const StaticMotionRow& r = s->motions[i];
    if (TableFull(m->motionCount, kMaxMotions, "motion", s->name, r.name)) break;
    LoadMotionEntry(&m->motions[m->motionCount], r.file, r.name, false);
    m->motionCount++;
  }
  // The count is not set here, unlike the two above; rows are appended from the value it already
  // holds.
  for (uint32_t i = 0; i < kSceneMaterialRows && s->materialMotions[i].file; i++) {
    const StaticMotionRow& r = s->materialMotions[i];
    if (TableFull(m->materialMotionCount, kMaxMaterialMotions, "material motion", s->name, r.name)) break;
    LoadMotionEntry(&m->materialMotions[m->materialMotionCount], r.file, r.name, true);
    m->materialMotionCount++;
  }
  // The position in the list decides the kind: the first stored row is the ground, the second the
  // walls, and the walls are loaded only when there is a first row.
  if (s->collision[0].file) {
    LoadCollision(m, *s, 0, 0);
    if (s->collision[1].file) LoadCollision(m, *s, 1, 1);
  }
  snprintf(m->sceneName, sizeof m->sceneName, "%s", s->name);
  memcpy(m->fog, s->fog, sizeof m->fog);
  // Starting distances for the depth of field, which SceneRender's pass divides into steps of (60
  // - 20) * 0.25 = 10, laying its layers at 60, 50, 40, 30 and 20.
  m->translucentSplitDepth = 20.0f;
  m->dofFarDepth = 60.0f;
  BuildCollisionGrid();
}

// Gives the live table, not a copy; the strings in it are freed by the next LoadSceneList or
// FreeSceneLists.
SceneEntry* GetSceneTable() { return g_scenes; }

// Counts up to the first null name, so it gives 0 before the lists are read and after they are
// freed.
uint32_t CountScenes() {
  uint32_t n = 0;
  while (n < kMaxScenes && g_scenes[n].name) n++;
  return n;
}

// The array itself stays in place, but its strings last only until the static list is loaded again
// or the lists are freed.
const StaticModelRow* GetStaticModelRows() { return g_static_models; }
uint32_t GetStaticModelCount() { return g_static_model_count; }
const StaticMotionRow* GetStaticMotionRows() { return g_static_motions; }
uint32_t GetStaticMotionCount() { return g_static_motion_count; }
