// The common parameter files: the input stands for each of them in turn
// and every loader reads it (each takes the globals it knows), then the
// cabinet's default-ranking read and the release.
#include <cstdint>

#include "cabinet/ranking.h"
#include "framework/game_param.h"
#include "tests/fuzz/src/fuzz_lua.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLuaRoot();
  if (!FuzzLuaIsData(data, size)) return -1;
  const char* files[] = {
      "lua/common_lua/game_param.lua",          "lua/common_lua/weapon_param.lua",
      "lua/common_lua/common_stage_param.lua",  "lua/common_lua/common_player_param.lua",
      "lua/common_lua/default_ranking.lua",     "lua/common_lua/item_param.lua",
  };
  for (const char* f : files) FuzzLuaWrite(f, data, size);
  GameParamLoad();
  WeaponParamLoad();
  CommonStageParamLoad();
  CommonPlayerParamLoad();
  DefaultRankingLoad();
  ItemParamLoad();
  RankingLoadDefaults();
  CommonParamRelease();
  return 0;
}
