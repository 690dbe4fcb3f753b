/*
 * Runs the common Lua parameter files and copies their tables into static blocks that the getters
 * hand out by pointer. Each loader clears its block, runs one file into its own Lua state, pulls
 * keys, rows or arrays out through the reader helpers and closes that state. Weapon rows are then
 * adjusted by the difficulty and the operator's settings, so the settings must be in place before
 * WeaponParamLoad. WeaponParamCheck belongs after that load and empties the row counts if the
 * table cannot be indexed by weapon number. Only the default ranking owns heap memory, which a
 * reload or CommonParamRelease frees.
 */
#include "framework/game_param.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cabinet/settings.h"
#include "framework/datafile.h"
#include "framework/lua_runner.h"
#include "framework/param_reader.h"
#include "framework/stage_table.h"

namespace {
// The getters return addresses inside these blocks, so a reload changes the values behind pointers
// that callers already hold.
GameParam g_game_param;
WeaponParams g_weapon_params;
CommonStageParam g_common_stage_param;
CommonPlayerParam g_common_player_param;
DefaultRanking g_default_ranking;
ItemParam g_item_param;

// Reads every descriptor of a table (missing keys keep their value).
void ReadDescriptors(lua_State* L, const ParamDescriptor* table, size_t count) {
  for (size_t i = 0; i < count; ++i) ParamRead(L, &table[i]);
}

// The WeaponParam columns of one row of `name`.
void ReadWeaponRow(lua_State* L, const char* name, int row, WeaponParam* w) {
  // The slots carry no key names, so their order is what ties a column to a field. The null entry
  // ends the list, because no length is passed. base_reserve and adjusted_reserve have no column;
  // WeaponParamLoad derives them.
  const LuaFieldSlot slots[] = {
      {&w->weapon_no, kParamWord, 4},       {&w->attack_power, kParamWord, 4},
      {&w->reserve, kParamWord, 4},         {&w->magazine_size, kParamWord, 4},
      {&w->rounds_per_pump, kParamWord, 4}, {&w->range, kParamFloat, 4},
      {&w->spread, kParamFloat, 4},         {&w->cool_down_frames, kParamWord, 4},
      {&w->ready_frames, kParamWord, 4},    {&w->alert_rate, kParamWord, 4},
      {&w->two_player_rate, kParamWord, 4}, {nullptr, 0, 0},
  };
  LuaReadRecordList(L, name, slots, row);
}

// The difficulty adjustment of a weapon's reserve; 0 when the difficulty or
// the weapon number has no entry.
int32_t ReserveAdjustment(uint32_t difficulty, uint32_t weapon_no) {
  // Column 0 of a difficulty row is the attack rate, so the reserve adjustments start at column 1:
  // weapon number 2 reads column 3. Both limits keep the index inside the 4 by 5 table.
  if (difficulty >= kDifficultyCount || weapon_no >= 4) return 0;
  return g_weapon_params.difficulty[difficulty][1 + weapon_no];
}

// The operator's reserve addition of weapon row n: settings byte 9 + n, 0
// past the end of the settings.
int32_t SettingsReserveAddition(uint32_t row) {
  // Indexed by row and not by weapon number: row 0 reads byte 9, and row 7, the last one kept,
  // reads byte 16.
  uint32_t index = 9 + row;
  if (index >= kGameSettingsSize) return 0;
  return GetGameSettings()[index];
}

// Callers compute in 64 bits and narrow here, so a large value sticks at the limit instead of
// wrapping. The ranking's 40,000,000 seconds times 60 would be 2,400,000,000 and is stored as
// 2,147,483,647.
int32_t ClampInt32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Clearing the whole block after the frees drops pointers and counts together, so no reader finds
// a count without its table and a second call frees nothing twice. On a first load MemFree is
// handed null pointers.
void FreeDefaultRanking() {
  MemFree(g_default_ranking.title_rows);
  MemFree(g_default_ranking.rank_table);
  memset(&g_default_ranking, 0, sizeof g_default_ranking);
}
}  // namespace

// The block is cleared before the file runs, so after a failed run the getters give zeros and not
// the values of an earlier load.
int GameParamLoad() {
  memset(&g_game_param, 0, sizeof g_game_param);
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, "lua/common_lua/game_param.lua") != 0) return 1;
  GameParam& p = g_game_param;
  const ParamDescriptor table[] = {
      {kParamWord, "chance_num", &p.chance_num, 4},
      {kParamWord, "vitality", &p.vitality, 4},
      {kParamFloat, "distance_score_rate", &p.score.distance_score_rate, 4},
      {kParamInt32, "vital_bonus_point", &p.score.vital_bonus_point, 4},
      {kParamInt32, "rare_bonus_point", &p.score.rare_bonus_point, 4},
      {kParamInt32, "king_t_rex_bonus_point", &p.score.king_t_rex_bonus_point, 4},
  };
  ReadDescriptors(L, table, sizeof table / sizeof table[0]);
  return LuaStateClose(&L);
}

int WeaponParamLoad() {
  WeaponParams& w = g_weapon_params;
  memset(&w, 0, sizeof w);
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, "lua/common_lua/weapon_param.lua") != 0) return 1;
  // These rows must be read before the weapon rows, since ReserveAdjustment takes its values from
  // them in the loop below.
  for (uint32_t d = 0; d < kDifficultyCount; ++d)
    LuaReadIntRow(L, w.difficulty[d], "difficulty_attack_pow_rate", static_cast<int>(d), 5);

  uint32_t rows = LuaCountRows(L, "weapon_param", kParamFloat, kLuaListMax);
  // The count may exceed the array, and the log line gives the number found before it is cut to
  // the eight rows that fit.
  if (rows > kWeaponParamMax) {
    printf("WeaponParamLoad: %u weapon rows, the first %u kept\n", rows, kWeaponParamMax);
    rows = kWeaponParamMax;
  }
  // The difficulty is sampled at load time, so a later change of the setting reaches the reserves
  // only through another load.
  uint32_t difficulty = GetGameSettings()[kSettingDifficulty];
  for (uint32_t r = 0; r < rows; ++r) {
    WeaponParam* row = &w.rows[r];
    ReadWeaponRow(L, "weapon_param", static_cast<int>(r), row);
    int64_t reserve = int64_t{row->reserve} + ReserveAdjustment(difficulty, row->weapon_no);
    // The floor applies to the difficulty step alone, before the operator's addition. A file
    // reserve of 20 with an adjustment of -25 gives base_reserve 0, and a settings byte of 3 then
    // gives a reserve of 3, not -2.
    if (reserve < 0) reserve = 0;
    row->base_reserve = ClampInt32(reserve);
    reserve = int64_t{row->base_reserve} + SettingsReserveAddition(r);
    // This overwrites the value read from the file, so the adjustments cannot be applied again
    // without reading the row again.
    row->reserve = ClampInt32(reserve);
    row->adjusted_reserve = row->reserve;
  }
  // Set after the rows are complete; until then GetWeaponParam returns null for every index.
  w.count = rows;

  // This list has no null entry at its end, because LuaReadArray is told the length; a new field
  // needs the 4 below raised as well.
  const LuaFieldSlot rocket[] = {
      {&w.rocket.speed, kParamFloat, 4},
      {&w.rocket.gravity, kParamFloat, 4},
      {&w.rocket.life, kParamWord, 4},
      {&w.rocket.straight_frames, kParamWord, 4},
  };
  LuaReadArray(L, "rocket_param", 4, rocket);

  // Bonus rows get neither the difficulty adjustment nor the operator's addition: their reserve
  // stays as read, and base_reserve and adjusted_reserve stay 0.
  uint32_t bonus = LuaCountRows(L, "bonus_stage_weapon_param", kParamFloat, kLuaListMax);
  if (bonus > kBonusWeaponParamMax) bonus = kBonusWeaponParamMax;
  for (uint32_t r = 0; r < bonus; ++r)
    ReadWeaponRow(L, "bonus_stage_weapon_param", static_cast<int>(r), &w.bonus[r]);
  w.bonus_count = bonus;
  return LuaStateClose(&L);
}

// Row r must hold weapon number r for the first four rows, so that a weapon number can serve
// directly as a row index. Further rows may hold any number. The load caps the bonus rows at
// three, so the test on them asks for exactly three.
int WeaponParamCheck() {
  WeaponParams& w = g_weapon_params;
  bool numbered = w.count >= 4;
  for (uint32_t r = 0; numbered && r < 4; ++r) numbered = w.rows[r].weapon_no == r;
  if (numbered && w.bonus_count >= kBonusWeaponParamMax) return 0;
  printf("WeaponParamCheck: %u weapon rows and %u bonus rows, need weapons 0 to 3 in order and %u bonus rows\n",
         w.count, w.bonus_count, kBonusWeaponParamMax);
  // With both counts at 0, GetWeaponParam and BonusWeaponParamForStage return null, though the row
  // data itself stays in the block.
  w.count = 0;
  w.bonus_count = 0;
  return kWeaponTableError;
}

int CommonStageParamLoad() {
  CommonStageParam& p = g_common_stage_param;
  memset(&p, 0, sizeof p);
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, "lua/common_lua/common_stage_param.lua") != 0) return 1;
  const ParamDescriptor table[] = {
      {kParamFloat, "disp_stage_x", &p.disp_stage_x, 4},
      {kParamFloat, "disp_stage_y", &p.disp_stage_y, 4},
      {kParamFloat, "disp_stage_width", &p.disp_stage_width, 4},
      {kParamFloat, "disp_stage_height", &p.disp_stage_height, 4},
      {kParamFloat, "stage_map_width", &p.stage_map_width, 4},
      {kParamFloat, "stage_map_height", &p.stage_map_height, 4},
      {kParamWord, "default_score_point", &p.default_score_point, 4},
  };
  ReadDescriptors(L, table, sizeof table / sizeof table[0]);
  return LuaStateClose(&L);
}

int CommonPlayerParamLoad() {
  CommonPlayerParam& p = g_common_player_param;
  memset(&p, 0, sizeof p);
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, "lua/common_lua/common_player_param.lua") != 0) return 1;
  const ParamDescriptor table[] = {
      {kParamWord, "chance_num", &p.chance_num, 4},
      {kParamWord, "vitality", &p.vitality, 4},
      {kParamFloat, "drag_move_range", &p.drag_move_range, 4},
      {kParamFloat, "shake_time", &p.shake_time, 4},
      {kParamFloat, "speed_fast", &p.speed_fast, 4},
      {kParamFloat, "speed_slow", &p.speed_slow, 4},
      {kParamFloat, "danger_speed_rate", &p.danger_speed_rate, 4},
      {kParamFloat, "change_speed_distance", &p.change_speed_distance, 4},
      {kParamWord, "auto_move_time", &p.auto_move_time, 4},
      {kParamFloat, "touch_off_auto_walk_range", &p.touch_off_auto_walk_range, 4},
      {kParamFloat, "touch_off_auto_time_range", &p.touch_off_auto_time_range, 4},
      {kParamWord, "touch_off_auto_walk_time", &p.touch_off_auto_walk_time, 4},
      {kParamFloat, "first_angle", &p.first_angle, 4},
      {kParamFloat, "view_angle", &p.view_angle, 4},
      {kParamFloat, "fan_range", &p.fan_range, 4},
      {kParamFloat, "lookat_range", &p.lookat_range, 4},
      {kParamFloat, "angle_of_depression", &p.angle_of_depression, 4},
  };
  ReadDescriptors(L, table, sizeof table / sizeof table[0]);
  // Vectors go through the array reader, as the descriptors above each fill a single value of 4
  // bytes.
  LuaReadFloatArray(L, p.position, "position", 3);
  LuaReadFloatArray(L, p.camera_pos, "camera_pos", 3);
  return LuaStateClose(&L);
}

int DefaultRankingLoad() {
  // Frees the tables of an earlier load first; their pointers are about to be replaced and nothing
  // else here keeps them.
  FreeDefaultRanking();
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, "lua/common_lua/default_ranking.lua") != 0) return 1;
  DefaultRanking& d = g_default_ranking;
  uint32_t titles = LuaCountRows(L, "title_param", kParamInt32, kLuaListMax);
  if (titles > 0) {
    d.title_rows = static_cast<TitleRow*>(MemAlloc(titles * sizeof(TitleRow)));
    if (d.title_rows == nullptr) {
      printf("DefaultRankingLoad: no memory for %u title rows\n", titles);
      // A failed allocation is treated as an empty table: the loop and the scaling below are
      // skipped, title_count becomes 0, and the rank table is still read.
      titles = 0;
    }
  }
  for (uint32_t r = 0; r < titles; ++r) {
    memset(&d.title_rows[r], 0, sizeof(TitleRow));
    LuaReadIntRow(L, d.title_rows[r].value, "title_param", static_cast<int>(r), 3);
  }
  // The first row's second value is given in seconds.
  if (titles > 0) d.title_rows[0].value[1] = ClampInt32(d.title_rows[0].value[1] * int64_t{60});
  d.title_count = titles;

  uint32_t ranks = LuaCountArray(L, "rank_table", kLuaListMax);
  if (ranks > 0) {
    d.rank_table = static_cast<int32_t*>(MemAlloc(ranks * sizeof(int32_t)));
    if (d.rank_table == nullptr) {
      printf("DefaultRankingLoad: no memory for %u ranks\n", ranks);
      ranks = 0;
    } else {
      // MemAlloc's memory is cleared first, so an entry that the reader leaves alone reads as 0.
      memset(d.rank_table, 0, ranks * sizeof(int32_t));
      LuaReadIntArray(L, d.rank_table, "rank_table", ranks);
    }
  }
  d.rank_count = ranks;
  return LuaStateClose(&L);
}

int ItemParamLoad() {
  ItemParam& p = g_item_param;
  memset(&p, 0, sizeof p);
  lua_State* L = nullptr;
  if (LuaRunDataFile(&L, 0, "lua/common_lua/item_param.lua") != 0) return 1;
  LuaReadIntArray(L, p.item_get_stage, "item_get_stage", 3);
  for (int r = 0; r < 4; ++r) LuaReadIntRow(L, p.item_table[r], "item_table", r, 2);
  // The row counts here are fixed by the struct and not counted in the file; the cleared block
  // supplies zeros for what is not read.
  for (int r = 0; r < 3; ++r) {
    const LuaFieldSlot slots[] = {
        {&p.item_get_condition[r].stage_kind, kParamWord, 4},
        {&p.item_get_condition[r].count, kParamInt32, 4},
    };
    LuaReadRow(L, "item_get_condition", r, 2, slots);
  }
  return LuaStateClose(&L);
}

void CommonParamRelease() { FreeDefaultRanking(); }

GameParam* GetGameParam() { return &g_game_param; }
uint32_t GetChanceNum() { return g_game_param.chance_num; }
GameScoreParam* GetDistanceScoreRate() { return &g_game_param.score; }

uint32_t GetWeaponParamCount() { return g_weapon_params.count; }
// Checked against the rows loaded, not the array size, so unused rows are not handed out.
WeaponParam* GetWeaponParam(uint32_t index) {
  return index < g_weapon_params.count ? &g_weapon_params.rows[index] : nullptr;
}
WeaponParams* GetWeaponParams() { return &g_weapon_params; }

WeaponParam* BonusWeaponParamForStage() {
  StageParams* params = CurrentStageParams();
  if (params == nullptr) return nullptr;
  int32_t kind = params->stage_kind;
  // A kind past the rows read would be a zeroed row: none.
  if (kind < 1 || kind > static_cast<int32_t>(g_weapon_params.bonus_count)) return nullptr;
  // Stage kinds start at 1 and the array at 0, so kind 3 takes bonus[2]. Kind 0 was turned away
  // above.
  return &g_weapon_params.bonus[kind - 1];
}

// Weapon number 0 is valid, so the lack of a row needs the separate value -1.
int32_t BonusWeaponForStage() {
  WeaponParam* row = BonusWeaponParamForStage();
  return row != nullptr ? static_cast<int32_t>(row->weapon_no) : -1;
}

RocketParam* GetRocketParam() { return &g_weapon_params.rocket; }

int32_t DifficultyAttackRate(uint32_t difficulty) {
  if (difficulty >= kDifficultyCount) return -1;
  return g_weapon_params.difficulty[difficulty][0];
}

CommonStageParam* GetCommonStageParam() { return &g_common_stage_param; }
CommonPlayerParam* GetCommonPlayerParam() { return &g_common_player_param; }
DefaultRanking* GetDefaultRanking() { return &g_default_ranking; }
ItemParam* GetItemParam() { return &g_item_param; }

// The pointer leads to the two values of that row; entries beyond [1] belong to the next row.
int32_t* GetItemTableEntry(uint32_t index) {
  return index < 4 ? g_item_param.item_table[index] : nullptr;
}
