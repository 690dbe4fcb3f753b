/*
 * Loads the sound sheets and sound areas of a stage, and answers where a point lies, what a line
 * of points sounds like from the camera, and how much ground stands between the camera and a
 * sound. SoundAreaLoad runs the Lua scripts and SoundAreaRead turns their lists into g_areas,
 * which the queries then use. That table owns the shapes while areas and line sources merely point
 * into them, so those pointers end with SoundAreaFree. PlayLineSource also keeps its voice there
 * between calls and is meant to be called again on each update.
 */
#include "sound/sound_area.h"

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "enemy/enemy_spawn.h"
#include "framework/enemy_param.h"
#include "framework/lua_runner.h"
#include "framework/param_reader.h"
#include "framework/stage_table.h"
#include "render/angle.h"
#include "render/stage_hit.h"
#include "renderlib/scene/zv_math.h"
#include "sound/game_sound.h"
#include "sound/sound_log.h"
#include "sound/sound_manager.h"

namespace {
// Indexed by EnemySpeciesIndex; the sheet number is kFirstSpeciesSheet plus the same index, so the
// order must agree with it.
const char* const kSpeciesSheets[11] = {"sound/tyl.csf", "sound/ste.csf", "sound/trk.csf", "sound/ptl.csf",
                                        "sound/ovi.csf", "sound/vlk.csf", "sound/pcc.csf", "sound/ank.csf",
                                        "sound/apt.csf", "sound/prs.csf", "sound/kng.csf"};
const int32_t kStageSheet = 8;
const int32_t kFirstSpeciesSheet = 10;
const int32_t kPteranodonSpecies = 3;
const int32_t kPteranodonStage = 102;
SoundAreaTables g_areas;

// The first match wins, so of two areas with the same id the later one gets no shape.
SoundArea* AreaById(int32_t id) {
  for (uint32_t i = 0; i < g_areas.area_count; ++i) {
    if (g_areas.areas[i].id == id) return &g_areas.areas[i];
  }
  return nullptr;
}

// A global list's row as a table on the stack; false (nothing pushed) when
// it is not one.
bool PushRow(lua_State* L, const char* list, uint32_t row) {
  LuaRawGetGlobal(L, list);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  // Lua rows count from 1. Removing the list from under the row leaves one value on the stack, so
  // the caller pops once.
  lua_rawgeti(L, -1, int(row) + 1);
  lua_remove(L, -2);
  if (lua_istable(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

// Reads from the table on top of the stack and leaves the stack as it was. A missing value gives
// 0, which present tells apart from a real 0.
float Element(lua_State* L, int index, bool* present) {
  lua_rawgeti(L, -1, index);
  *present = lua_isnumber(L, -1) != 0;
  float v = *present ? float(lua_tonumber(L, -1)) : 0.0f;
  lua_pop(L, 1);
  return v;
}
}  // namespace

SoundAreaTables* GetSoundAreas() { return &g_areas; }

// The area list must be read first, because the circle and point rows find their area by id. An
// area that no row names keeps a null shape and contains nothing.
void SoundAreaRead(lua_State* L) {
  SoundAreaFree();
  uint32_t n = LuaCountRows(L, "sound_area_param_list", kParamInt32, kLuaListMax);
  g_areas.areas = static_cast<SoundArea*>(calloc(n ? n : 1, sizeof(SoundArea)));
  g_areas.area_count = n;
  for (uint32_t i = 0; i < n; ++i) {
    int32_t row[3] = {0, 0, 0};
    LuaReadIntRow(L, row, "sound_area_param_list", int(i), 3);
    g_areas.areas[i] = SoundArea{row[0], row[1], row[2], kShapeEllipse, nullptr};
  }
  n = LuaCountRows(L, "circle_param_list", kParamInt32, kLuaListMax);
  g_areas.ellipses = static_cast<SoundEllipse*>(calloc(n ? n : 1, sizeof(SoundEllipse)));
  g_areas.ellipse_count = n;
  for (uint32_t i = 0; i < n; ++i) {
    float row[6] = {};
    LuaReadFloatRow(L, row, "circle_param_list", int(i), 6);
    g_areas.ellipses[i] = SoundEllipse{row[1], row[2], row[3], row[4], row[5]};
    SoundArea* a = AreaById(int32_t(row[0]));
    if (a) {
      a->shape_kind = kShapeEllipse;
      a->shape = &g_areas.ellipses[i];
    }
  }
  n = LuaCountRows(L, "point_param_list", kParamInt32, kLuaListMax);
  g_areas.points = static_cast<SoundPoints*>(calloc(n ? n : 1, sizeof(SoundPoints)));
  g_areas.point_count = n;
  for (uint32_t i = 0; i < n; ++i) {
    if (!PushRow(L, "point_param_list", i)) continue;
    int length = int(lua_objlen(L, -1));
    // A row is an id followed by x, z pairs: length 7 gives 3 points, and length 6 gives 2 with
    // the odd value left out.
    uint32_t count = length > 1 ? uint32_t(length - 1) / 2 : 0;
    SoundPoints& p = g_areas.points[i];
    p.xz = static_cast<float*>(calloc(count ? 2 * count : 1, sizeof(float)));
    bool present = false;
    int32_t id = int32_t(Element(L, 1, &present));
    for (uint32_t k = 0; k < count; ++k) {
      bool has_x = false, has_z = false;
      float x = Element(L, int(2 * k + 2), &has_x);
      float z = Element(L, int(2 * k + 3), &has_z);
      // A pair with a missing half is skipped and the next one takes its place, so p.count may end
      // below count but the stored points have no gaps.
      if (!has_x || !has_z) continue;
      p.xz[2 * p.count] = x;
      p.xz[2 * p.count + 1] = z;
      p.count += 1;
    }
    lua_pop(L, 1);
    SoundArea* a = AreaById(id);
    // The points stay in the table even without an area, and SoundAreaFree releases them by
    // point_count.
    if (!a) continue;
    a->shape = &p;
    if (a->kind == kAreaLine5 || a->kind == kAreaLine6) {
      a->shape_kind = kShapeLine;
      // There is one slot per line kind, so with several areas of a kind the last one read
      // supplies the points.
      g_areas.lines[a->kind - kAreaLine5] = SoundLineSource{&p, -1, -1};
    } else {
      a->shape_kind = kShapePolygon;
    }
  }
}

// The first script has to run before the stage's own, as both share the state L. GameSoundReset
// comes last and runs even when the stage has no area script.
void SoundAreaLoad() {
  SoundLoadSheet(kStageSheet, "sound/stg.csf");
  uint32_t placements = StageEnemyList() ? StageEnemyCount() : 0;
  for (uint32_t i = 0; i < placements; ++i) {
    const EnemyPlacement* row = StageEnemyRow(i);
    int32_t species = row ? EnemySpeciesIndex(row->kind, row->sub_kind) : -1;
    if (species >= 0 && species <= 10) SoundLoadSheet(kFirstSpeciesSheet + species, kSpeciesSheets[species]);
  }
  // This stage gets the sheet even if its placements do not list the species.
  if (StageCurrentId() == kPteranodonStage) {
    SoundLoadSheet(kFirstSpeciesSheet + kPteranodonSpecies, kSpeciesSheets[kPteranodonSpecies]);
  }
  SoundAreaFree();
  const StageRecord* stage = CurrentStageRecord();
  lua_State* L = nullptr;
  if (stage && stage->name && LuaRunDataFile(&L, 0, "lua/common_lua/common_sound_area_def.lua") == 0 &&
      LuaRunDataFile(&L, 1, "lua/stage/%s/sound_area_param.lua", stage->name) == 0) {
    SoundAreaRead(L);
  }
  LuaStateClose(&L);
  GameSoundReset();
}

void SoundAreaFree() {
  for (SoundLineSource& line : g_areas.lines) {
    // Done before the memset, which would lose the voice numbers and leave the sounds without an
    // owner.
    if (line.voice >= 0) SoundStopVoice(uint32_t(line.voice));
  }
  // Every table goes, the shapes no area named included.
  for (uint32_t i = 0; i < g_areas.point_count; ++i) free(g_areas.points[i].xz);
  free(g_areas.points);
  free(g_areas.ellipses);
  free(g_areas.areas);
  memset(&g_areas, 0, sizeof g_areas);
  // Voice 0 is a valid number, so the zeros of the memset must be replaced by -1 for "none".
  g_areas.lines[0].voice = g_areas.lines[1].voice = -1;
  g_areas.lines[0].cue = g_areas.lines[1].cue = -1;
}

void SoundAreaRelease() {
  SoundUnloadSheet(kStageSheet);
  for (int32_t s = 0; s <= 10; ++s) SoundUnloadSheet(kFirstSpeciesSheet + s);
  SoundAreaFree();
}

// Works on the ground plane; the height is ignored. A line shape contains nothing.
bool SoundAreaContains(const SoundArea* area, float x, float, float z) {
  if (!area || !area->shape) return false;
  if (area->shape_kind == kShapeEllipse) {
    const SoundEllipse* e = static_cast<const SoundEllipse*>(area->shape);
    // The point is turned back by the ellipse's rotation, so its axes line up with u and v. With
    // radii 10 and 5, an offset of (6, 3) gives 0.36 + 0.36 = 0.72, inside; (8, 4) gives 1.28,
    // outside.
    zvAngle b = -zvAngle(DegToAngle(e->rotation));
    float s = zvSin(b), c = zvCos(b);
    float dx = x - e->x, dz = z - e->z;
    float u = dx * c - s * dz;
    float v = c * dz + dx * s;
    return u * u / (e->rx * e->rx) + v * v / (e->rz * e->rz) < 1.0f;
  }
  if (area->shape_kind != kShapePolygon) return false;
  const SoundPoints* p = static_cast<const SoundPoints*>(area->shape);
  int c = 0;
  for (uint32_t i = 0; i < p->count; ++i) {
    uint32_t j = (i + 1) % p->count;
    float ax = p->xz[2 * i], az = p->xz[2 * i + 1];
    float bx = p->xz[2 * j], bz = p->xz[2 * j + 1];
    // The strict test also leaves out edges with ax equal to bx, which would divide by zero below.
    bool between = (ax < x && x < bx) || (bx < x && x < ax);
    if (!between) continue;
    float zc = az + (bz - az) * (x - ax) / (bx - ax);
    // Each crossing adds a sign from the edge's direction and the side the point is on. In the
    // square (0,0), (4,0), (4,4), (0,4) the point (2, 2) gets -1 twice, so c is -2, inside; (2, 6)
    // gets -1 and +1, so 0, outside. The opposite winding gives +2.
    c += ((z <= zc) == (bx > ax)) ? 1 : -1;
  }
  return c == 2 || c == -2;
}

// Blends the points within range into one apparent source and keeps a single voice on it. A nearer
// point weighs more: w is 1 at the ear and falls to 0 at range. A negative dist means that no
// point was in range.
void PlayLineSource(int32_t source, int32_t cue, float range, float volume) {
  if (source != kAreaLine5 && source != kAreaLine6) return;
  SoundLineSource& line = g_areas.lines[source - kAreaLine5];
  SoundListener ear;
  if (!line.points || !SoundGetListener(&ear)) return;
  float dist = -1.0f, dir = 0.0f, acc = 0.0f;
  for (uint32_t i = 0; i < line.points->count; ++i) {
    const float v[3] = {line.points->xz[2 * i] - ear.eye[0], 0.0f, line.points->xz[2 * i + 1] - ear.eye[2]};
    float d = std::sqrt(v[0] * v[0] + v[2] * v[2]);
    if (!(d < range)) continue;
    float a = VecYawDeg(v);
    float w = (range - d) / range;
    acc += w;
    if (dist < 0.0f) {
      dir = a;
      dist = d;
      continue;
    }
    // Takes the short way round: from 350 to 10 degrees the difference becomes +20, not -340. With
    // weights 0.5 and 0.25, dir moves by 20 * 0.25 / 0.75 to about 356.7.
    float diff = a - dir;
    if (diff > 180.0f) diff -= 360.0f;
    if (diff < -180.0f) diff += 360.0f;
    dir += diff * w / acc;
    if (dir >= 360.0f) dir -= 360.0f;
    if (dir < 0.0f) dir += 360.0f;
    // Further points pull the source closer: 80 units and a second point of weight 0.25 give 60.
    dist = (1.0f - w) * dist;
  }
  // A voice that another play took since (its cue ended or it was stolen)
  // is not this source's any more: start anew.
  if (line.voice >= 0 && SoundGetVoiceCue(uint32_t(line.voice)) != line.cue) line.voice = -1;
  if (dist >= 0.0f) {
    zvAngle b = DegToAngle(dir);
    float x = ear.eye[0] + zvCos(b) * dist, z = ear.eye[2] + zvSin(b) * dist;
    if (line.voice < 0) {
      line.voice = SoundPlay3D(cue, volume, x, 0.0f, z, range);
      // Remembered so that the next call can tell whether the voice still belongs to this source;
      // a failed play leaves -1 and is tried again.
      line.cue = line.voice >= 0 ? cue : -1;
    } else {
      SoundUpdateVoice3D(uint32_t(line.voice), x, 0.0f, z, range);
    }
  } else if (line.voice >= 0) {
    SoundStopVoice(uint32_t(line.voice));
    line.voice = -1;
  }
}

// Gives 0 for a clear path up to 1 for a fully blocked one, and 1 for a sound at or beyond range.
// Without a listener it gives 0.
float SoundOcclusionFactor(float x, float y, float z, float range) {
  SoundListener ear;
  if (!SoundGetListener(&ear)) return 0.0f;
  const zvVec e = {ear.eye[0], ear.eye[1], ear.eye[2]};
  const zvVec p = {x, y, z};
  float dx = x - e.x, dy = y - e.y, dz = z - e.z;
  if (!(std::sqrt(dx * dx + dy * dy + dz * dz) < range)) return 1.0f;
  const StageHitMask* mask = GetStageHitMask(kHitKindCamera);
  uint32_t ground = mask ? mask->ground : 0;
  zvVec from_eye, from_point;
  // One ray goes from each end, so the two hits are the near and far faces of what lies between.
  // If either misses, the path counts as clear.
  if (StageRayHitPoint(&from_eye, &e, &p, ground) != kStageHitFound ||
      StageRayHitPoint(&from_point, &p, &e, ground) != kStageHitFound) {
    return 0.0f;
  }
  float hx = from_eye.x - from_point.x, hy = from_eye.y - from_point.y, hz = from_eye.z - from_point.z;
  // The gap between the hits stands for the thickness: 10 units with a range of 50 give 0.2.
  float f = std::sqrt(hx * hx + hy * hy + hz * hz) / range;
  return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
}
