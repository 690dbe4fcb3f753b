// Stage sounds: the stage sheet and the species sheets of a stage, the
// sound areas read from the stage's Lua files (warning areas, line sources
// such as a river, plain areas) with their ellipse and polygon shapes, the
// line-source ambience that follows the camera, and the occlusion of 3D
// sounds behind stage geometry.
#pragma once
#include <cstdint>

struct SoundEllipse {
  float x, z;    // centre
  float rx, rz;  // radii along the turned x and z axes
  float rotation;  // degrees
};

struct SoundPoints {
  uint32_t count;
  float* xz;  // count {x, z} pairs, owned
};

enum SoundAreaKind : int32_t {
  kAreaWarnA = 0,  // cue 784
  kAreaWarnB = 1,  // cue 785
  kAreaLine5 = 5,
  kAreaLine6 = 6,
};
enum SoundShapeKind : int32_t { kShapeEllipse = 0, kShapePolygon = 1, kShapeLine = 2 };

struct SoundArea {
  int32_t id;
  int32_t kind;
  int32_t link;
  int32_t shape_kind;
  void* shape;  // SoundEllipse or SoundPoints, null when no row named it
};

struct SoundLineSource {
  SoundPoints* points;
  int32_t voice;  // -1 none
  int32_t cue;    // the cue it plays on that voice
};

struct SoundAreaTables {
  uint32_t area_count;
  SoundArea* areas;
  uint32_t ellipse_count;
  SoundEllipse* ellipses;
  uint32_t point_count;
  SoundPoints* points;
  SoundLineSource lines[2];  // line sources 5 and 6
};

SoundAreaTables* GetSoundAreas();

// Stage set-up: sheets, areas and the game-sound state.
void SoundAreaLoad();
// Reads the areas from a Lua state holding the three lists (tests).
struct lua_State;
void SoundAreaRead(lua_State* L);
// Unloads the stage and species sheets and frees every table.
void SoundAreaRelease();
// Frees the area tables only.
void SoundAreaFree();

bool SoundAreaContains(const SoundArea* area, float x, float y, float z);
// Line source 5 or 6.
void PlayLineSource(int32_t source, int32_t cue, float range, float volume);
// 0 (clear) .. 1 (behind stage geometry, or out of range).
float SoundOcclusionFactor(float x, float y, float z, float range);
