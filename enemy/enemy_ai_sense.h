// What an enemy's script can see of its world: the player and the camera,
// walls and ground obstacles, its place in the player's view, other enemies
// and its group, the caution conditions, the camera's look-at claim, sounds
// and the debug log.
#pragma once
#include <cstdint>
#include <lua.hpp>

#include "enemy/enemy_work.h"

// Caution conditions 0 far, 1 near, 2 hit this frame, 3 shot at within the
// weapon's reach; any other number is never true.
bool EnemyCheckCaution(const EnemyWork* enemy, int32_t n);
// The point within the game camera's cone of the full angle and, for a
// range of 0 or more, that horizontal distance of the eye; false without a
// camera. A negative angle means the camera's own field of view.
bool EnemyInCameraCone(const zvVec& point, float angle, float range);

// check_division_to_dir's answer: the distance to where the way along the
// direction enters the circle, or a negative value for "not in the way".
float EnemyDivisionDistance(const EnemyWork* enemy, float angle, float distance, float x, float z, float radius);

int Ai_get_current_data_folder_path(lua_State* L);
int Ai_get_player_pitch_angle(lua_State* L);
int Ai_get_stage_wh(lua_State* L);
int Ai_get_game_main_frame(lua_State* L);
int Ai_get_target_dir_dis_pos_from_player(lua_State* L);
int Ai_check_target_in_view_range(lua_State* L);
int Ai_check_in_player_view(lua_State* L);
int Ai_check_view_point_in_player_view(lua_State* L);
int Ai_check_in_range_from_player(lua_State* L);
int Ai_check_wall_to_pos(lua_State* L);
int Ai_check_wall_to_dir(lua_State* L);
int Ai_check_grand_obstacle_to_pos(lua_State* L);
int Ai_check_grand_obstacle_to_dir(lua_State* L);
int Ai_check_obstacle_to_pos_from_player(lua_State* L);
int Ai_check_obstacle_to_dir_from_player(lua_State* L);
int Ai_check_obstacle_to_player_from_lock_pos(lua_State* L);
int Ai_check_pos_coll_water(lua_State* L);
int Ai_check_division_to_dir(lua_State* L);
int Ai_check_enemy_work_ID(lua_State* L);
int Ai_check_now_status_damage(lua_State* L);
int Ai_check_vital_die_enemy(lua_State* L);
int Ai_get_vital_die_enemy_id(lua_State* L);
int Ai_get_now_player(lua_State* L);
int Ai_check_palyer_now_move(lua_State* L);
int Ai_check_player_damage(lua_State* L);
int Ai_get_player_end_status(lua_State* L);
int Ai_check_touch_lock_enemy(lua_State* L);
int Ai_set_effective_look_at(lua_State* L);
int Ai_check_effective_look_at(lua_State* L);
int Ai_check_other_enemy_effective_look_at(lua_State* L);
int Ai_set_disable_effective_look_at(lua_State* L);
int Ai_clear_look_at_flag(lua_State* L);
int Ai_check_look_at_main_enemy(lua_State* L);
int Ai_check_caution_condition(lua_State* L);
int Ai_set_effective_caution(lua_State* L);
int Ai_set_invalid_caution(lua_State* L);
int Ai_get_caution_type(lua_State* L);
int Ai_check_group_member(lua_State* L);
int Ai_get_group_member_pos(lua_State* L);
int Ai_get_group_member_life(lua_State* L);
int Ai_get_group_member_enemy_id(lua_State* L);
int Ai_set_group_member_reference_info(lua_State* L);
int Ai_get_group_member_reference_info(lua_State* L);
int Ai_get_group_member_num(lua_State* L);
int Ai_get_appear_group_member_num(lua_State* L);
int Ai_play_sound_effect(lua_State* L);
int Ai_play_notice_se(lua_State* L);
int Ai_debug_log_print(lua_State* L);
int Ai_end_die_script(lua_State* L);
