// The game parameter files under "lua/common_lua/": each is run once, copied
// into a static block and closed. A missing file or key leaves zeros.
#pragma once
#include <cstdint>

// The rate and bonuses of the score (GetDistanceScoreRate).
struct GameScoreParam {
  float distance_score_rate;
  int32_t vital_bonus_point;
  int32_t rare_bonus_point;
  int32_t king_t_rex_bonus_point;
};

struct GameParam {
  uint32_t chance_num;
  uint32_t vitality;
  GameScoreParam score;
};

struct WeaponParam {
  uint32_t weapon_no;      // 0 shot gun, 1 rifle, 2 bow gun, 3 rocket launcher
  uint32_t attack_power;
  float range;
  float spread;
  uint32_t magazine_size;
  uint32_t rounds_per_pump;
  int32_t reserve;
  int32_t base_reserve;      // after the difficulty adjustment
  int32_t adjusted_reserve;  // after the operator's settings byte
  uint32_t cool_down_frames;
  uint32_t ready_frames;
  uint32_t alert_rate;
  uint32_t two_player_rate;
};

struct RocketParam {
  float speed;
  float gravity;
  uint32_t life;
  uint32_t straight_frames;
};

constexpr uint32_t kWeaponParamMax = 8;
constexpr uint32_t kBonusWeaponParamMax = 3;
constexpr uint32_t kDifficultyCount = 4;

struct WeaponParams {
  uint32_t count;
  WeaponParam rows[kWeaponParamMax];
  RocketParam rocket;
  // Per difficulty: attack power rate (percent), reserve adjustment of
  // weapon numbers 0 to 3.
  int32_t difficulty[kDifficultyCount][5];
  uint32_t bonus_count;
  WeaponParam bonus[kBonusWeaponParamMax];  // stage kinds 1, 2, 3
};

struct CommonStageParam {
  float disp_stage_x;
  float disp_stage_y;
  float disp_stage_width;
  float disp_stage_height;
  float stage_map_width;
  float stage_map_height;
  uint32_t default_score_point;
};

struct CommonPlayerParam {
  uint32_t chance_num;
  uint32_t vitality;
  float position[3];
  float drag_move_range;
  float shake_time;
  float speed_fast;
  float speed_slow;
  float danger_speed_rate;
  float change_speed_distance;
  uint32_t auto_move_time;
  float touch_off_auto_walk_range;
  float touch_off_auto_time_range;
  uint32_t touch_off_auto_walk_time;
  float camera_pos[3];
  float first_angle;
  float view_angle;
  float fan_range;
  float lookat_range;
  float angle_of_depression;
  float touch_in_limit_distance;   // no key fills it
  float touch_out_limit_distance;  // no key fills it
};

struct TitleRow {
  int32_t value[3];  // title id, threshold, direction
};

struct DefaultRanking {
  TitleRow* title_rows;
  uint32_t title_count;
  int32_t* rank_table;
  uint32_t rank_count;
};

struct ItemParam {
  int32_t item_get_stage[3];
  int32_t item_table[4][2];
  struct {
    uint32_t stage_kind;
    int32_t count;
  } item_get_condition[3];
};

// 0 ok, or 1 when the file did not run.
int GameParamLoad();
int WeaponParamLoad();
// The players' weapons look rows up by weapon number and bonus stage kind:
// 0 when the table holds the four weapons and the three bonus rows; else a
// log line, the table emptied and frame error 10 for the caller to raise.
int WeaponParamCheck();
constexpr int kWeaponTableError = 10;
int CommonStageParamLoad();
int CommonPlayerParamLoad();
int DefaultRankingLoad();
int ItemParamLoad();
// Frees the default ranking's tables (StageDataRelease calls it).
void CommonParamRelease();

GameParam* GetGameParam();
uint32_t GetChanceNum();
GameScoreParam* GetDistanceScoreRate();

uint32_t GetWeaponParamCount();
WeaponParam* GetWeaponParam(uint32_t index);
WeaponParams* GetWeaponParams();
// The bonus weapon row of the current stage's stage_kind (1 to 3), or null.
WeaponParam* BonusWeaponParamForStage();
// That row's weapon number, or -1.
int32_t BonusWeaponForStage();
RocketParam* GetRocketParam();
// Attack power rate of difficulty 0 to 3, -1 for another value.
int32_t DifficultyAttackRate(uint32_t difficulty);

CommonStageParam* GetCommonStageParam();
CommonPlayerParam* GetCommonPlayerParam();
DefaultRanking* GetDefaultRanking();
ItemParam* GetItemParam();
// item_table row 0 to 3 (two words), null for a larger index.
int32_t* GetItemTableEntry(uint32_t index);
