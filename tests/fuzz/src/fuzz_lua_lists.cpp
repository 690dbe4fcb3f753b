// The Lua lists read at boot, scene load and stage start, one reader a
// run. Input: one selector byte, then the Lua text. The selector's low
// nibble picks the reader (below), bit 7 its variant.
//
//   0 model list (ReadModelList)            variant: 4 rows of room
//   1 motion list files (ReadMotionListFiles; an entry naming the input's
//     own path reads it again as a file of rows)      variant: 4 rows
//   2 material-motion list (ReadNamedFileList)        variant: 4 rows
//   3 collision list (ReadNamedFileList)              variant: 4 rows
//   4 scene list with every list of a scene (LoadSceneList: static model
//     and motion lists, scene_list, and each scene's model, motion,
//     material-motion, collision and light lists, all the input for the
//     scene "fuzz"), then LoadScene of the first scene
//   5 texture list (TextureListLoad; "tex/fuzz.dds" is a demo texture)
//                                                     variant: static table
//   6 sound areas (SoundAreaRead after the common sound-area definitions)
//   7 bonus stage enemy parameters (BonusLoadTimetable of the egg stage;
//     variant: the hunt stage)
//   8 staff roll (StaffRollLoadFile)
//   9 camera and demo scripts read as data: the demo parameters
//     (PlayDemoReadParam) and the camera start (CameraScriptRegister in
//     the free mode; variant: the model mode)
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <lua.hpp>

#include "framework/bonus_stage.h"
#include "framework/data_root.h"
#include "framework/lua_runner.h"
#include "framework/task.h"
#include "render/camera_object.h"
#include "render/camera_script.h"
#include "render/dds_texture.h"
#include "render/scene_list.h"
#include "render/texture_list.h"
#include "screen/play_demo.h"
#include "screen/staff_roll.h"
#include "sound/sound_area.h"
#include "tests/fuzz/src/fuzz_lua.h"
#include "tests/fuzz/src/fuzz_support.h"
#include "tests/fuzz/src/fuzz_texture_gl.h"

namespace {
const char kList[] = "lua/fuzz/list.lua";
const uint32_t kSmall = 4;

StaticModelRow g_models[kMaxModels];
StaticMotionRow g_motions[kMaxMotions];

void Copy(const char* relative, const char* to) {
  std::vector<uint8_t> bytes = FuzzReadFile(std::string(FuzzDemoRoot()) + relative);
  FuzzLuaWrite(to, bytes.data(), bytes.size());
}

bool Root() {
  FuzzLuaRoot();
  FuzzUseMemoryGL();
  Copy("lua/common_lua/common_sound_area_def.lua", "lua/common_lua/common_sound_area_def.lua");
  // The demo's scene lists, so that the motion list files they name are there.
  std::error_code error;
  std::filesystem::copy(std::string(FuzzDemoRoot()) + "lua/scene", FuzzLuaRoot() + "lua/scene",
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        error);
  if (error) FuzzFail("the demo scene lists do not copy: %s", error.message().c_str());
  Copy("texture/game/route_dot.dds", "tex/fuzz.dds");
  return true;
}

std::string Full(const char* relative) { return FuzzLuaRoot() + relative; }

void FreeModels(uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    free(g_models[i].name);
    free(g_models[i].file);
    free(g_models[i].nodeNames);
  }
  memset(g_models, 0, sizeof g_models);
}
void FreeMotions(uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    free(g_motions[i].name);
    free(g_motions[i].file);
  }
  memset(g_motions, 0, sizeof g_motions);
}
// Rows past the count a reader gave must be untouched.
void CheckMotionRows(uint32_t n, uint32_t capacity, const char* who) {
  if (n >= capacity) FuzzFail("%s: %u rows in room for %u", who, n, capacity);
  for (uint32_t i = 0; i < n; ++i)
    if (!g_motions[i].name || !g_motions[i].file) FuzzFail("%s: row %u without its strings", who, i);
  if (g_motions[n].file) FuzzFail("%s: row %u past the end has a file", who, n);
}

void SceneLists(const uint8_t* text, size_t size) {
  const char* files[] = {
      "lua/scene/scene_list.lua",           "lua/scene/static_model_list.lua",
      "lua/scene/static_motion_list.lua",   "lua/scene/fuzz/model_list.lua",
      "lua/scene/fuzz/motion_list.lua",     "lua/scene/fuzz/mate_motion_list.lua",
      "lua/scene/fuzz/colision_file.lua",   "lua/scene/fuzz/light_param.lua",
  };
  for (const char* f : files) FuzzLuaWrite(f, text, size);
  LoadSceneList();
  if (CountScenes() > 0) LoadScene(GetSceneTable()[0].name);
  ReleaseScene();
  FreeSceneLists();
}

void Textures(bool stat) {
  TextureListLoad(stat ? kTextureListStatic : kTextureListScene, kList);
  if (stat) FreeTextureTable(GetStaticTextureTable(), sizeof(TextureTable));
  else FreeSceneTextures();
}

void SoundAreas() {
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, "lua/common_lua/common_sound_area_def.lua") == 0 &&
      LuaRunDataFile(&L, 1, "%s", kList) == 0) {
    SoundAreaRead(L);
    const SoundAreaTables* t = GetSoundAreas();
    for (uint32_t i = 0; i < t->area_count; ++i)
      for (float x : {-10.0f, 0.0f, 10.0f}) (void)SoundAreaContains(&t->areas[i], x, 0.0f, x * 0.5f);
  }
  LuaStateClose(&L);
  SoundAreaFree();
}

void Timetable(bool hunt) {
  BonusStateClear();
  BonusLoadTimetable(hunt ? 2 : 1);
  BonusStateClear();
}

void StaffRoll() {
  static SceneTaskObject task;
  memset(&task, 0, sizeof task);
  StaffRollLoadFile(&task.task, kList);
  StaffRollFree();
}

void CameraScript(bool model) {
  const std::string path = Full(kList);
  (void)PlayDemoReadParam(path.c_str());
  static CameraObject camera;
  memset(&camera, 0, sizeof camera);
  camera.script_mode = model ? kCameraScriptModel : kCameraScriptFree;
  CameraScriptRegister(&camera, path.c_str());
  CameraScriptClose(&camera);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool root = Root();
  (void)root;
  if (size < 1) return -1;
  const uint8_t reader = data[0] & 0x0F;
  const bool variant = data[0] & 0x80;
  const uint8_t* text = data + 1;
  const size_t length = size - 1;
  if (reader > 9 || !FuzzLuaIsData(text, length)) return -1;
  if (reader == 4) {
    SceneLists(text, length);
    return 0;
  }
  if (reader == 7) {
    FuzzLuaWrite(variant ? "lua/stage/bonus_02/enemy_param.lua" : "lua/stage/bonus_01/enemy_param.lua", text,
                 length);
    Timetable(variant);
    return 0;
  }
  FuzzLuaWrite(kList, text, length);
  uint32_t n = 0;
  switch (reader) {
    case 0:
      n = ReadModelList(g_models, variant ? kSmall : kMaxModels, kList);
      if (n >= (variant ? kSmall : kMaxModels) || g_models[n].file) FuzzFail("ReadModelList: %u rows", n);
      FreeModels(n);
      break;
    case 1:
      n = ReadMotionListFiles(g_motions, variant ? kSmall : kMaxMotions, kList);
      CheckMotionRows(n, variant ? kSmall : kMaxMotions, "ReadMotionListFiles");
      FreeMotions(n);
      break;
    case 2:
    case 3:
      n = ReadNamedFileList(g_motions, variant ? kSmall : kMaxMotions, kList,
                            reader == 2 ? "motion_list" : "colision_list", reader == 2 ? "MOT_END" : "COLISION_END");
      CheckMotionRows(n, variant ? kSmall : kMaxMotions, "ReadNamedFileList");
      FreeMotions(n);
      break;
    case 5: Textures(variant); break;
    case 6: SoundAreas(); break;
    case 8: StaffRoll(); break;
    case 9: CameraScript(variant); break;
  }
  return 0;
}
