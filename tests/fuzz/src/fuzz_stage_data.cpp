// The stage files: one stage, "fuzz", whose every per-stage file and every
// kind parameter file is the input, read by the stage table's start-up
// (stage, player, walk, shoot-point, enemy and object parameters) and by
// the death camera. The stage list is a fixed one naming that stage, unless
// the input defines its own list (it is run after the fixed one).
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/death_camera.h"
#include "framework/enemy_param.h"
#include "framework/stage_table.h"
#include "tests/fuzz/src/fuzz_lua.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLuaRoot();
  if (!FuzzLuaIsData(data, size)) return -1;
  const char* files[] = {
      "lua/stage/fuzz/stage_param.lua",       "lua/stage/fuzz/enemy_param.lua",
      "lua/stage/fuzz/player_param.lua",      "lua/stage/fuzz/auto_walk_param.lua",
      "lua/stage/fuzz/stage_obj_param.lua",   "lua/stage/fuzz/shoot_point_param.lua",
  };
  for (const char* f : files) FuzzLuaWrite(f, data, size);
  for (int kind = 0; kind < kEnemyKindCount; ++kind) FuzzLuaWrite(KindParamFile(kind), data, size);
  std::string list = "stage_list = { { 1, \"fuzz\" }, { -1, \"\" } }\n";
  list.append(reinterpret_cast<const char*>(data), size);
  FuzzLuaWrite("lua/stage/stage_list.lua", reinterpret_cast<const uint8_t*>(list.data()), list.size());
  StageDataInit();
  StageDataRelease();
  DieCameraLoad("fuzz", nullptr);
  float xyz[3];
  DieCameraPos(xyz, 0);
  DieScriptFindPos(xyz, 1);
  DieCameraRelease();
  return 0;
}
