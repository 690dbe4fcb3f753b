// Scene lists: the static model and motion lists, the scene table read
// from "lua/scene/" at boot, and LoadScene, which makes one scene current in
// the model manager.
#pragma once
#include <cstdint>

#include "render/model_manager.h"

// Rows of the lists; the strings are allocated when a list is read and stay
// until the lists are read again. A row without a file ends a list.
struct StaticModelRow {
  char* name;
  char* file;
  char* nodeNames;  // null: no node-name file ("dummy")
};
struct StaticMotionRow {
  char* name;
  char* file;
};

constexpr uint32_t kMaxScenes = 256;
constexpr uint32_t kSceneMaterialRows = 256;
constexpr uint32_t kSceneCollisionRows = 256;
constexpr uint32_t kMaxMotionListFiles = 32;

struct SceneEntry {
  char* name;  // null ends the table
  SceneLighting lighting;
  StaticModelRow models[kMaxModels];
  StaticMotionRow motions[kMaxMotions];
  StaticMotionRow materialMotions[kSceneMaterialRows];
  StaticMotionRow collision[kSceneCollisionRows];  // rows 0 (ground) and 1 (walls) are used
  SceneFog fog[kSceneFogRecords];
};

// Every list of every scene, once at boot (again frees the previous lists).
void LoadSceneList();
// Frees every list string and empties the lists and the table.
void FreeSceneLists();
// Makes the named scene current: ReleaseScene, then its lighting, models,
// motions, material motions, collision meshes and fog. Rows are loaded in
// order up to the model and motion tables' capacity (the rest is logged and
// dropped); rows whose files are missing still take their place.
void LoadScene(const char* name);

SceneEntry* GetSceneTable();
uint32_t CountScenes();
const StaticModelRow* GetStaticModelRows();
uint32_t GetStaticModelCount();
const StaticMotionRow* GetStaticMotionRows();
uint32_t GetStaticMotionCount();

// The readers fill at most capacity - 1 rows, so a row without a file always
// ends what they wrote; a list longer than that is cut with a log line.
// Paths are relative to the data root. Each returns the rows written.
// {name, model file, node-name file} rows up to "MDL_END".
uint32_t ReadModelList(StaticModelRow* rows, uint32_t capacity, const char* path);
// The list `motion_list` of motion list files (up to "dummy"), each holding
// {name, file} rows up to "MOT_END", appended in order.
uint32_t ReadMotionListFiles(StaticMotionRow* rows, uint32_t capacity, const char* path);
// One file of {name, file} rows in table `table` up to terminator.
uint32_t ReadNamedFileList(StaticMotionRow* rows, uint32_t capacity, const char* path, const char* table,
                           const char* terminator);
uint32_t LoadStaticModelList();
uint32_t LoadStaticMotionList();
